// eMoveTo: flies its actor to a target actor without any collision: the
// power-up's collector (or the hero, or the observer when there is no hero)
// along the straight line, with a speed changing linearly over maxTime,
// turning toward the direction of flight, optionally spiralling round the
// path and shrinking as it arrives. Arrival, overshoot and time-out all end
// the flight with "targetReached". It is how collected items fly to the
// player; it is never replicated.
//
// eGoUpAndDown: throws its actor straight up and lets it fall back under a
// constant acceleration for maxTime (a bobbing or hopping object), then
// raises "stopped".
//
// Both advance with the actor's animation step.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class ePowerUp;
class eTransform;

class eMoveTo : public Gadget
{
    E_TYPE(eMoveTo)
    E_HANDLER(eMoveTo)
public:
    eMoveTo();
    ~eMoveTo() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isReplicable() override { return false; }

    void start();
    // The actor flown to this step, or null.
    Actor* targetActor() const;
    // The target's node (an actor or the observer), or null.
    eTransform* targetNode() const;
    // The current speed.
    float speed() const;

    float maxTime;
    float time;
    float initialVelocity;
    float endVelocity;
    float notifyDistance;
    float initialDist;
    float moveToZOffset;
    float minDistScale;
    bool useDistanceScale;
    bool allowOscilation;
    bool started;
    bool worldPosKnown;
    ePowerUp* powerUp; // a gadget of the same state

private:
    void reached();
};

class eGoUpAndDown : public Gadget
{
    E_TYPE(eGoUpAndDown)
    E_HANDLER(eGoUpAndDown)
public:
    eGoUpAndDown();
    ~eGoUpAndDown() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void startActivity();

    bool active;
    float startVelocity;
    float gravity;
    float time;
    float maxTime;
    ePoint3 basePos;
};

extern unsigned int eMoveTo_ClassID;
extern unsigned int eGoUpAndDown_ClassID;
