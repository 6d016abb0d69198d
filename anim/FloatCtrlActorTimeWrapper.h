// eFloatCtrlActorTimeWrapper: a float controller that follows an actor's own
// animation. Whatever time it is asked for, it answers its inner
// controller's value for the actor's animation player, that is for the
// tracks the actor plays and blends right now. Texture transforms hold such
// wrappers so that a texture animates in step with the actor wearing it.
#pragma once

#include "core/Ref.h"
#include "scene/AnimServices.h"

class eNode;

class eFloatCtrlActorTimeWrapper : public eCtrl<float>
{
    E_TYPE(eFloatCtrlActorTimeWrapper)
public:
    eFloatCtrlActorTimeWrapper();
    eFloatCtrlActorTimeWrapper(eFloatCtrlActorTimeWrapper& source, eCloner& cloner);
    ~eFloatCtrlActorTimeWrapper() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    // t is not used.
    float getValue(float t) override;
    // The player's own position: the same value as getValue(float).
    float getValue(eAnimate* clock) override;

    // How an actor's animation player is reached; the script runtime, which
    // owns actors, installs it. Without it (or without an actor) the inner
    // controller is evaluated with no player.
    static eAnimate* (*_ActorPlayer)(eNode* actor);

    // The actor (a script actor node; not counted) and the wrapped controller.
    eNode* actor;
    eRef<eCtrl<float>> inner;
};

extern unsigned int eFloatCtrlActorTimeWrapper_ClassID;
