// eWalkingPhysics: the ground locomotion of characters on foot. It replaces
// only the pad response of ePhysics: the stick becomes a speed range (0
// stand, 1 slow side-step, 2 fast, 3 backing up), a velocity and a facing;
// characters swim in deep water; a small melee mode attacks the best enemy
// in front and blocks facing the attacker.
//
// Two input models: the default one (testPadResponse, while "testResponse"
// is true) drives the velocity against quadratic drag toward the range's
// target speed; the older one moves along the stick's direction by an
// eased speed and the animation's root motion when attacking.
//
// The enemy list belongs to a higher module and is read through Hooks (none
// while unset); the attacker comes from the state's power-up manager and the
// current animation state from the actor's player.
#pragma once

#include "game/physics/BasePhysics.h"

class ePowerUpManager;

class eWalkingPhysics : public ePhysics
{
    E_TYPE(eWalkingPhysics)
    E_HANDLER(eWalkingPhysics)
public:
    enum
    {
        RANGE_STAND = 0,
        RANGE_SLOW = 1,
        RANGE_FAST = 2,
        RANGE_BACK = 3
    };

    eWalkingPhysics();
    ~eWalkingPhysics() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void restart() override;
    ePoint3 padResponse() override;

    ePoint3 testPadResponse();
    void enterWalk();
    float getVelocityPercent();
    void enterAttacking();
    void isUnderAttackInBlock();
    Actor* findBestEnemy();
    void swimming(ePoint3& position);
    eQuat integrateRotBiPed(const eQuat& current, const eQuat& target);
    // The turn toward (or away from) the attacker, or the start rotation
    // without one.
    eQuat rotationTowardAttacker() const;
    // The sender of the last positioned attack, or null.
    Actor* lastAttacker() const;
    // The time and length in frames of the actor's newest animation state;
    // false while nothing plays.
    bool animStateTime(float& time, float& length) const;
    // The older model's debug graph (debug key 0x5c at 2 of its 13 counts):
    // the speed, the distance of the frame and the eased stick, each scaled
    // by 20.
    void plotWalk(float distance, float h, float stickScale) const;

    bool useAnalog;
    bool doNotMove;
    bool walkToStand;
    int velocityRange;
    float slowModeStickRange;
    float minFastRate, maxFastRate;
    int currVelocityRange;
    float speed;
    float easeTime;
    float easeMaxTime, easeFrom;
    bool usePrevSRPToQuant;
    bool isAttack, isBlock;
    bool attackStarted;
    eQuat attackRotation;
    bool isAlignInBlock;
    eRef<Actor> target; // counted: an enemy may end during the level
    // The state's power-up manager, which records the last attacker; set
    // from begin to end.
    ePowerUpManager* powerUpManager = nullptr;
    float maxDistToEnemyCatch;
    bool isBiPed, isBraking;
    bool testResponse;

    // cos 75 degrees: the widest angle at which an enemy can be chosen.
    static const float findBestEnemy_minCosAngle;

    // What walking reads of the systems above it. Unset: no enemies.
    struct Hooks
    {
        // The actor's enemy list (its enemy killer); false without one.
        bool (*enemies)(Actor* actor, eArray<Actor*>& out) = nullptr;
    };
    static Hooks _Hooks;

    // The last frame sent "swimOutOfWater".
    bool swimOutSent;
};

// The default model's speed range after one frame: from `range`, with the
// stick's length, its angle in degrees (0 forward, +-180 back) and whether
// it is idle; stop is set when the character enters the back range and
// loses its horizontal speed once.
int eWalkingPhysics_stepRange(int range, float length, float angle, bool idle, bool& stop);

extern unsigned int eWalkingPhysics_ClassID;
