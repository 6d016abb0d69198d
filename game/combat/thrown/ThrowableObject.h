// eThrowableObject: an object another actor throws (an egg, a stone, a
// bullet). The sweep, water, rolling and events stay the ball's; this class
// decides the launch velocity (aimed at a target, at a player in front, at
// the leader, or along a fixed or turned direction) and, by default, flies
// the object as a rigid body with mass, centre of gravity and inertia
// (fourth-order Runge-Kutta on the body-axis equations of motion), answering
// a contact with an impulse at the contact point.
//
// The thrower drives it through messages sent to the object's actor:
// "aim_to", "eagle", "position", "powerL", "powerZ", "numThrowedEgss", then
// "throw" with a power.
//
// Body orientation q maps body axes to world axes through R(q); an actor's
// rotation Q and q relate by q = (Q.x, Q.y, Q.z, -Q.w). A body whose state
// blows up (too fast, spinning too fast, a jump, or any non-finite value)
// is reported on standard output and frozen until its next throw.
#pragma once

#include "game/combat/thrown/SphereBasedPhysics.h"

class eEggTarget;

class eThrowableObject : public eSphereBasedPhysics
{
    E_TYPE(eThrowableObject)
    E_HANDLER(eThrowableObject)
public:
    eThrowableObject();

    bool isReplicable() override { return false; }
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override { Gadget::end(actor, state); }
    void restart() override;

    void setForceVector(ePoint3 v) override { baseThrowVector = v; }
    void calcLoads(float fraction, float h, int n) override;
    ePoint3 integrate(ePoint3 position, float h) override;
    void responseCollision(ePoint3 response, ePoint3 position) override;
    bool testIdleCondition() override;

    virtual void throwObject(float power);
    virtual void computeInertiaTensor();
    virtual void initialConditions();

    // R(q)^T p and R(q) p.
    static ePoint3 worldToLocal(const eQuat& q, ePoint3 p);
    static ePoint3 localToWorld(const eQuat& q, ePoint3 p);

    // The derivatives the two Runge-Kutta passes integrate; the context is
    // the object.
    static void dynamicEquations6RHS(float* dydt, const float* y, float t, void* context);
    static void kinematicEquations7RHS(float* dydt, const float* y, float t, void* context);

    // Shared by every instance; each begin sets it to 0.
    static float CurrentCircularAngle;

    float autoTargetingRange;
    bool enableAutotargetingAtStart;
    bool enableDirRandomRot;
    bool useHeroRotationAsForceVector;
    bool inheritThrowerVelocity;
    ePoint3 baseThrowVector;
    Actor* thrower; // not counted
    ePoint3 forcedRotationAxis;
    bool forceRotationAxis;
    float powerScaleMaxDist;
    float powerScaleFactor;
    bool scalePower;
    float targetZRange;
    bool heroForceVector;
    Actor* touchActor;      // not counted
    eEggTarget* aimTarget;  // not counted
    bool useRigidBodyDynamics;
    bool autoSetInertia;
    ePoint3 throwStartPosition;
    eQuat throwRotation;
    ePoint3 initialAngVelocity;
    float bodyLoad[6];
    ePoint3 bodyVelocity;
    ePoint3 bodyAngVelocity;
    float mass;
    ePoint3 centerGravity;
    float IxCG, IyCG, IzCG;
    float IxyCG, IxzCG, IyzCG;
    float massMatrix[36];
    float invMassMatrix[36];
    eQuat bodyOrientation;
    float invInertia[9];
    float collisionDumpCoefficient;
    bool crashed;
    float powerL;
    float powerZ;
    float timeToGetTarget;
    bool calculateVelocityPower;
    bool isControlledByThrower;
    bool canAlignRotToVel;
    bool landAt45Angle;
    bool aimToLeader;
    float heightAimOnLeader;
    bool setVelocityInAimToLeader;
    bool aimed;
    float circularStep;
    bool enableCircularThrow;
    Actor* homingTarget; // not counted
    bool homingStopped;
    bool continueTargeting;

private:
    // The steps of a throw, in order: the object leaves the thrower's hand
    // (rotation, rolling, no longer carried); the direction (turned at
    // random or round a circle, the thrower's or the hero's heading, or
    // away from the hero); aimed at the start (at the egg target alone, at
    // a player ahead and where he will be, or turned to a player in sight
    // with the power scaled by his distance); the speed (the power, or
    // computed to reach a point at powerL and powerZ, landing at 45 degrees
    // when asked); last, aimed at the leader.
    void leaveThrowersHand();
    ePoint3 throwDirection(bool single);
    void aimAtEggTarget(ePoint3& v, float power, float g);
    void aimAtPlayerAhead(ePoint3& v, float power, float g);
    void turnToPlayerInSight(ePoint3& v, float& power);
    void launchSpeed(ePoint3& v, float power, float g);
    void aimAtLeader(ePoint3& v, float power, float g);

public:
    // The listeners' and messages' entry points.
    void setThrower(Actor* a) { thrower = a; }
    void setPosition(eNode* transform);
    void setNumThrowed(float n);
    void touch(eObject* sender);
};

extern unsigned int eThrowableObject_ClassID;
