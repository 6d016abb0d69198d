// eEnemyKiller: the hero's side of melee combat, one on every hero actor.
// It holds the hero's current attack (kind, strength word, time window and
// its clock), the actors the hero's collision shape touched in its latest
// pass, and the feedback of the last hit. "startAttack" arms one
// announcement: at the next update every touched enemy that wants attack
// messages hears "hero_starts_attack" with the kind. The attack sphere then
// delivers the hits and reads the feedback (hitLanded, showContact).
//
// The enemy list is refilled by the hero shape on each of its passes, so it
// holds plain pointers for the span of one pass.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"

#include <cstdint>

class eParentListener;
class ePadGadget;
class ePowerUpManager;
class eZunKiller;

class eEnemyKiller : public Gadget
{
    E_TYPE(eEnemyKiller)
    E_HANDLER(eEnemyKiller)
public:
    enum : int32_t
    {
        NONE = 0,
        PUNCH = 1,
        LEFT_HAND = 2,
        RIGHT_HAND = 3,
        LEFT_LEG = 4,
        RIGHT_LEG = 5,
        TAIL = 6,
        LEG = 7,
        JUMP = 8,
        ROLL = 9,
        INFINITY_ROLL = 10,
        STEALTH = 11,
        MONUMENT = 12,
        BLOCK = 13
    };

    eEnemyKiller();
    ~eEnemyKiller() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void leave(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    void addEnemy(Actor* a) { enemies.add(a); }
    void releaseEnemies() { enemies.empty(); }
    bool isAttacking() const { return attackType >= PUNCH && attackType <= INFINITY_ROLL; }
    bool isJumpAttacking() const { return attackType == JUMP; }
    bool isBlock() const { return attackType == BLOCK; }
    bool isInAttackTime() const;
    void startAttack();
    void clearLastEnemy() { lastEnemy = nullptr; }
    bool isLastEnemyBlocking();
    void setAttackStrengthMultiplier(float m) { attackStrengthMultiplier = m; }

    int32_t attackType;
    uint32_t attackStrength;
    int32_t receivedHurtType;
    float startFrame;
    float endFrame;
    float attackTime;
    eArray<Actor*> enemies;
    eZunKiller* lastEnemy;
    bool attackStarted, hitLanded, showContact;
    ePowerUpManager* powerUpManager;
    eParentListener* parentListener;
    ePadGadget* padGadget;
    bool canAttackLeader;
    float attackStrengthMultiplier;
};

extern unsigned int eEnemyKiller_ClassID;

// Installs the hero shape's and the walking controller's view of the hero's
// killer (the enemy list, whether it attacks); called by the module's
// registration.
void installEnemyKiller();
