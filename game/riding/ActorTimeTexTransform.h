// Texture scrolling on an actor's own clock. eActorTimeTexTransformCtrl is a
// float controller whose value is its actor's outer animation clock;
// eInstallActorTimeTexTransformCtrl puts one such controller into the U or
// V offset of a mesh's animated texture transform, so the texture scrolls
// at the actor's pace: it stops while the actor's outer clock is paused and
// follows the player's rate.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class Actor;
class eNode;
class eTexTransform;
class eTriMesh;

class eActorTimeTexTransformCtrl : public eCtrl<float>
{
    E_TYPE(eActorTimeTexTransformCtrl)
public:
    eActorTimeTexTransformCtrl();
    ~eActorTimeTexTransformCtrl() override;

    // t is not used: the outer clock of the actor's animation player (0
    // without an actor).
    float getValue(float t) override;
    using eCtrl<float>::getValue;

    Actor* actor; // not counted: the actor owns the gadget that made this
};

class eInstallActorTimeTexTransformCtrl : public Gadget
{
    E_TYPE(eInstallActorTimeTexTransformCtrl)
    E_HANDLER(eInstallActorTimeTexTransformCtrl)
public:
    eInstallActorTimeTexTransformCtrl();
    ~eInstallActorTimeTexTransformCtrl() override;

    void begin(Actor* actor, State* state) override;

    // The mesh's first texture's U (V) offset follows the actor's clock.
    // Fatal when the node is not a mesh with a material whose first
    // texture has an animated transform; no node changes nothing.
    void installUCtrl(eNode* node);
    void installVCtrl(eNode* node);

    // One controller for every mesh this gadget installs it on.
    eRef<eActorTimeTexTransformCtrl> ctrl;

private:
    eTexTransform* transformOf(eNode* node);
};

extern unsigned int eActorTimeTexTransformCtrl_ClassID;
extern unsigned int eInstallActorTimeTexTransformCtrl_ClassID;
