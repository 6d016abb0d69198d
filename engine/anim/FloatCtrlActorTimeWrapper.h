// eFloatCtrlActorTimeWrapper: a float controller that follows an actor's own
// animation. Whatever time it is asked for, it answers its inner
// controller's value for the actor's animation player, that is for the
// tracks the actor plays and blends right now. Texture transforms hold such
// wrappers so that a texture animates in step with the actor wearing it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/anim/Ctrl.h"

class ePivot;

class eFloatCtrlActorTimeWrapper : public eCtrl<float>
{
    E_TYPE(eFloatCtrlActorTimeWrapper)
public:
    eFloatCtrlActorTimeWrapper();
    eFloatCtrlActorTimeWrapper(eFloatCtrlActorTimeWrapper& source, eCloner& cloner);
    ~eFloatCtrlActorTimeWrapper() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // t is not used: the inner controller's value for the actor's player
    // (no player without an actor).
    float getValue(float t) override;
    using eCtrl<float>::getValue;

    // The actor (a script actor, which is a pivot; not counted) and the
    // wrapped controller.
    ePivot* actor;
    eRef<eCtrl<float>> inner;

private:
    bool readingInner; // while its record reads the inner controller
};

extern unsigned int eFloatCtrlActorTimeWrapper_ClassID;

// The clone rule of texture transforms: null for null, a copy through the
// cloner for an actor-time wrapper, the controller itself otherwise.
eCtrl<float>* cloneFloatCtrl(eCtrl<float>* ctrl, eCloner& cloner);
