// eSphereBasedPhysics: moves its actor as a ball. A point mass with a
// collision sphere, pulled down by gravity, swept through the level with the
// shared sphere query, bounced with restitution and friction, slowed, lifted
// and bobbed by water, and turned as if it rolled. Nothing moves until the
// script sends "start"; the script hears "splash", "contact",
// "finishedPhysic" and "fallInInfinity".
//
// Subclasses (thrown objects, fragments) replace the motion through the
// virtual hooks calcLoads, integrate, responseCollision and
// testIdleCondition. Main thread only: every instance sweeps with one
// static query, one test after another.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"

#include <cstdint>

class eSphereResponseIA;

class eSphereBasedPhysics : public Gadget
{
    E_TYPE(eSphereBasedPhysics)
    E_HANDLER(eSphereBasedPhysics)
public:
    eSphereBasedPhysics();

    void begin(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    virtual void setForceVector(ePoint3 v) { velocity = v; }
    virtual void calcLoads(float, float, int) {}
    // Semi-implicit Euler: the velocity first, then the position.
    virtual ePoint3 integrate(ePoint3 position, float h);
    virtual void responseCollision(ePoint3, ePoint3) {}
    virtual bool testIdleCondition();

    void setGravityFactor(float v) { gravityFactor = v; }
    void setDumpFactor(float v) { dumpFactor = v; }
    void setRotationAttenuation(float v) { rotationAttenuation = v; }

    // The actor's position (its local one: parent inheritance is off) and
    // its setter, which also marks the sphere bound dirty.
    ePoint3 actorPos() const;
    void setActorPos(const ePoint3& p);
    void setActorRot(const eQuat& q);
    // The surface words of the two kinds of water the sweep reports.
    static const int kKillWater = 0x30000009;
    static const int kGiraffeWater = 0x1000000A;

    int32_t numQuants;
    float radius;
    bool notifyContact;
    float gravityFactor;
    float displacementFactor;
    bool enableRotation;
    float dumpFactor;
    ePoint3 collisionOffset;
    float coeffRestitution;
    float frictionImpulse;
    ePoint3 velocity;
    ePoint3 rollAxis;
    float rollAngle;
    eQuat contactOrientation;
    bool inWater;
    bool active;
    bool bobbing;
    float bobPhase;
    float waterLevel;
    float rollEnergy;
    float rotationAttenuation;
    float rotationEnergyLoss;
    bool contact;
    bool canCollideOthers;
    bool canCollideEnemies;
    bool fallInWater;

    static eSphereResponseIA& _ia();

protected:
    // Sends the named event to the actor.
    void raise(const char* name);
};

extern unsigned int eSphereBasedPhysics_ClassID;

// A unit vector of v; a zero vector stays zero.
ePoint3 eSafeNormalize(const ePoint3& v);
// The rotation about a unit axis by an angle in degrees, through the
// engine's 16-bit angle (65,536 to a turn).
eQuat eQuatFromDegrees(const ePoint3& axis, float degrees);
