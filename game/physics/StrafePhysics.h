// Strafing: a character that keeps facing a point (or keeps a fixed heading)
// while the stick moves it forwards, backwards and sideways.
//
// eStrafeTarget says which heading the strafing character must have: its
// initial one while "constrain" is set, else a turn of at most actorYawStep
// per unit of step time toward the centre object the multi-target thrower
// hands over with "strafe_center". It holds the centre counted and drops it
// at restart and end, so a centre that ends during a level leaves nothing
// behind.
//
// eStrafePhysics is the ground controller: its pad response turns the stick
// into a translation in the character's own frame (a sideways move wins
// over forward and backward, which then only drift the character at
// floatVelocity) and takes the heading from the strafe target.
//
// eStrafeJumpPhysics is the jump controller whose facing is the strafe
// target's heading outright, for jumps made while strafing.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "game/physics/JumpPhysics.h"

class eStrafeTarget : public Gadget
{
    E_TYPE(eStrafeTarget)
    E_HANDLER(eStrafeTarget)
public:
    eStrafeTarget();
    ~eStrafeTarget() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate*) override {}
    void restart() override;

    // The heading the character must have at the end of a step of length dt.
    eQuat getStrafeRotation(float dt);
    bool isActive() const { return active; }
    void setCenter(Gadget* c) { center = c; }

    eRef<Gadget> center; // the object to face; its actor's position is aimed at
    eQuat rotation;
    bool active;
    bool constrain;
    float actorYawStep;
};

class eStrafePhysics : public ePhysics
{
    E_TYPE(eStrafePhysics)
    E_HANDLER(eStrafePhysics)
public:
    enum : unsigned int
    {
        MOVE_FORWARD = 1,
        MOVE_BACKWARD = 2,
        MOVE_LEFT = 4,
        MOVE_RIGHT = 8
    };

    eStrafePhysics();
    ~eStrafePhysics() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;
    ePoint3 padResponse() override;

    // The smoothed translation of the fluent mode, in the character's frame.
    ePoint3 computeFulentTranslation(float dt);
    // The raw stick's yaw in degrees (not turned by the camera).
    float computeStickYaw() const;
    void acquireActorYaw();

    bool useDummy;
    unsigned int moveFlags;
    float velocity;
    float floatVelocity;
    eStrafeTarget* strafeTarget; // a gadget of the same actor
    bool useFluentMode;
    float moveYaw;
    float directionYawVel;
    bool dirChanged;
    float dirChangedTime;
    float dirChangedMaxTime;
    float targetingRotInterpFactor;
};

class eStrafeJumpPhysics : public eJumpPhysics
{
    E_TYPE(eStrafeJumpPhysics)
public:
    eStrafeJumpPhysics();
    ~eStrafeJumpPhysics() override;

    void begin(Actor* actor, State* state) override;
    ePoint3 padResponse() override;
};

// A rotation about +z by `degrees`, quantised to 1/65536 of a turn.
eQuat strafeYawQuat(float degrees);

extern unsigned int eStrafeTarget_ClassID;
extern unsigned int eStrafePhysics_ClassID;
extern unsigned int eStrafeJumpPhysics_ClassID;
