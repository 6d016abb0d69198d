// eWaterBullet: the gadget of a timed projectile. "start" sends it along its
// orientation with a speed that changes linearly from initialVelocity to
// endVelocity over liveTime frames; it may aim once at its target, steer
// toward it every update, or follow a spline ("splineMode") in x and y.
// Each update's move is tested against the scene, by a swept sphere (up to
// four positions, the last one step beyond the move) or by a segment
// trace, and the flight ends with "finished" (out of time, or a contact
// that is not an actor), "actorContact" (the sphere met an actor), each
// contact announced first by "anyContact". A mesh whose material is marked
// destructible (bit 31 of its collision kind) is sent "destroy" by the
// sphere; material kind 3 is not tested at all.
//
// The glove bullet derives from it and changes only collisionCheck.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/String.h"
#include "game/combat/thrown/EggTarget.h"
#include "engine/core/WeakHandle.h"

class eBezierSplineNode;

class eWaterBullet : public Gadget
{
    E_TYPE(eWaterBullet)
    E_HANDLER(eWaterBullet)
public:
    eWaterBullet();

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // --- After the gadget's operations ---
    // Tests the move delta from `from` and answers the displacement to make.
    virtual ePoint3 collisionCheck(ePoint3 from, ePoint3 delta);

    void setTarget(eEggTarget* t) { target = t; }
    eEggTarget* getTarget() const { return target.get(); }
    Actor* getEagle() const { return eagle.get(); }
    void setEagle(Actor* a) { eagle = a; }
    // The rotation that turns the model's front (-y) along d: identity for a
    // d of length 0.001 or less, only the pitch for a vertical d.
    static eQuat computeRotation(const ePoint3& d);
    // Raises the event name and ends the flight.
    void sendDieNotify(const eString& name);
    void start();
    void setOrientationOffset(float degrees);
    void takeOrientation(const eQuat& q);

    eWeakHandle<eEggTarget> target;
    eQuat orientation;
    float speed;
    float initialVelocity;
    float endVelocity;
    float liveTime;
    float flightTime;
    bool active;
    bool enableRotation;
    eWeakHandle<Actor> eagle;
    float radius;
    float zOffset;
    bool autoTargeting;
    bool autoTargetingAtStart;
    bool aimedAtStart;
    bool align;
    eWeakHandle<eBezierSplineNode> spline;
    eString splineName;
    bool splineMode;
    float splineParam;
    bool useTraceLineCollisions;
    bool setProcessAllCheckers;

protected:
    // The sphere sweep and the trace of the water bullet's own check.
    ePoint3 sphereCheck(const ePoint3& from, const ePoint3& delta);
    ePoint3 traceCheck(const ePoint3& from, const ePoint3& delta);
    void raise(const char* name);
};

extern unsigned int eWaterBullet_ClassID;
