// eJumpPhysics: the airborne controller of characters on foot. The script
// switches to a state carrying it for jumps, falls, the knock-back after a
// hit, the jump down from a height ("enterZeskok") and the lift toward a
// climbable wall. The stick steers the horizontal velocity and the facing,
// gravity and drag pull the character down (or the animation's root motion
// drives the height while gravity is 0), and the collision response of
// ePhysics lands it. A ring of the last ten vertical speeds tells scripts
// whether the character has come to rest. While the actor's strafe target
// is active, the facing is the target's heading.
#pragma once

#include "game/physics/BasePhysics.h"

class ePowerUpManager;
class eStrafeTarget;

class eJumpPhysics : public ePhysics
{
    E_TYPE(eJumpPhysics)
    E_HANDLER(eJumpPhysics)
public:
    enum
    {
        SOFT_LOCK_FRAMES = 10
    };

    eJumpPhysics();
    ~eJumpPhysics() override;

    void begin(Actor* actor, State* state) override;
    // Lets go of the attacker and the power-up manager.
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    ePoint3 padResponse() override;
    virtual bool detectClimbWall();

    void clearSoftLockVelocities();
    float getAverageSoftLockVelocity() const;
    bool isByWall() { return byWall; }
    // The knock-back from the last attacker the power-up manager knows of.
    void startHit();
    // The facing toward the attacker, flattened onto the ground.
    void startAlign();
    // The jump down from a height: the first free direction with ground in
    // reach, else straight up.
    void enterZeskok();

    bool useAnalog;
    bool scaling;
    bool timing;
    float scaleTime;
    float jumpTime;
    float deltaScale;
    bool rotationEnabled;
    float softLockVelocities[SOFT_LOCK_FRAMES];
    int softLockCount;
    ePowerUpManager* powerUpManager; // a gadget of the same state
    // A gadget of the same state; while it is active it gives the facing.
    eStrafeTarget* strafeTarget;
    eRef<Actor> hitSource;           // counted: the attacker may end first
    bool isHit;
    eQuat alignRotation;
    bool byWall;
    // The direction enterZeskok took last, in the actor's frame.
    ePoint3 zeskokDirection;

private:
    ePoint3 padResponseNoCollision(const ePoint3& groundPoint);
    ePoint3 padResponseHit();
};

extern unsigned int eJumpPhysics_ClassID;
