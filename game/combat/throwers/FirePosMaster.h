// eFirePosMaster: brings a character's right arm into its firing pose and
// swings it towards the best target in view. While active, the bones
// "RightArm", "RightForeArm" and "RightHand" blend from their own animation
// into the pose of the actor's animation "fire_pos" (each through an
// eFirePosCtrl put in front of the bone's multi-track controller), and the
// arm's extra-rotation controller turns it, within 30 degrees of the
// actor's facing, towards the cheapest enabled egg target. Deactivated (by
// message, or by itself after `timeToDeactivate` frames) the pose blends
// back out and the extra rotation returns to none.
//
// The per-frame aiming runs after the scene update as a post-update
// callback of the application: registered at begin, removed at end and,
// should end never run, by the destructor. An actor without "fire_pos"
// keeps its bones' own animation (the blend has no pose to go to).
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class Actor;
class eExtraRotMultiCtrl;
class eTransform;
template <class C>
class eMultiCtrl;

class eFirePosMaster : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eFirePosMaster)
    E_HANDLER(eFirePosMaster)
public:
    eFirePosMaster();
    ~eFirePosMaster() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void postUpdate() override;

    // The owner of the cheapest enabled target within reach and inside the
    // actor's 30-degree cone; null when there is none.
    Actor* findTarget();

    eExtraRotMultiCtrl* armRotCtrl; // held by the bone
    eTransform* arm;                // "RightArm"; not counted
    float blendFactorIn;            // frames to blend the pose in
    float blendFactorOut;           // frames to blend it out
    bool active;
    int firePoseAnim;     // index of "fire_pos" in the actor's tracks, -1 for none
    float firePoseTime;   // where the pose is sampled; runs while active
    float timeLeft;       // frames until the gadget deactivates itself
    float timeToDeactivate;
    float aimAngle;       // degrees, kept in [-30, 30]

private:
    void releaseCtrls();

    eRef<eCtrlBase> ctrls[3]; // the bones' blends this master drives
    bool registered;
};

// The blend of one bone between its own animation and the fire pose. It
// wraps the bone's multi-track controller; b is the blend position, eased
// by a sine while the master is active and by one minus a cosine while it
// is not, so the weight is continuous at either end.
class eFirePosCtrl : public eCtrl<eSRP>
{
public:
    eFirePosCtrl(eMultiCtrl<eCtrl<eSRP>>* wrapped, eFirePosMaster* master);
    ~eFirePosCtrl() override;

    bool isAnimated() override { return true; }
    eSRP getValue(float t) override;
    eSRP getValue(eAnimate* clock) override;
    using eCtrl<eSRP>::getDelta;

    // The weight of the fire pose at blend position b for the master's
    // state.
    static float blendWeight(float b, bool active);

    eRef<eMultiCtrl<eCtrl<eSRP>>> wrapped;
    // Not counted; the master clears it at end and when destroyed (the
    // bones may outlive the gadget), and a later begin adopts the blend
    // again. Without a master the bone keeps its own animation.
    eFirePosMaster* master;
    float b;
};

extern unsigned int eFirePosMaster_ClassID;
