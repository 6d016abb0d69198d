// eZunKiller: the enemy's side of melee combat, one on every enemy actor.
// It hears the heroes' attack announcements ("hero_starts_attack") and
// raises "startingAnyAttack" and the kind's event; it decides whether an
// attack that reached the enemy ("attacked_by_tavik", from the hero's attack
// sphere) lands, which needs the enemy in front of the hero unless the kind
// is TAIL or JUMP or side checks are skipped; it hurts a touching hero that
// is not attacking through the hero's power-up manager ("death_type",
// "decrease_energy_position", "decrease_energy") and raises "hit"; and it
// answers the enemy script's questions about the heroes' attacks.
//
// It keeps the hero killer of every player slot, found at begin; the hero
// that attacked last is `lastAttacker`, read by the enemy controllers.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

#include <cstdint>

class eEnemyKiller;
class eGroupCtrl;

class eZunKiller : public Gadget
{
    E_TYPE(eZunKiller)
    E_HANDLER(eZunKiller)
public:
    enum : int32_t
    {
        Hurt_FALLBACK = 1,
        Hurt_SPLASH = 2
    };

    eZunKiller();
    ~eZunKiller() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void leave(State*) override {}
    void update(eAnimate*) override {}
    void restart() override;

    virtual void combatResolver(Actor* hero);
    virtual void checkIfZunHit(eEnemyKiller* killer);
    // The announcement of a hero's attack of kind k by sender; 1 when taken.
    int heroStartsAttack(int k, eObject* sender);

    // The script methods.
    int getAttackFlags() { return int(receivedAttack & 0xFFFF0000u); }
    int getAttackStrength() { return int(receivedAttack & 0xFFFFu); }
    void setAttackStrength(int v) { receivedAttack = uint32_t(v); }
    void printAttackInfo(eString name);
    void showPac() { showPacPending = true; }
    ePoint3 getPos();

    // The hero killer of the player slot that decides the steering test.
    eEnemyKiller* steeringKiller() const;

    float energyDecrease;
    bool canHurt;
    bool forceHurt;
    bool skipSideCheck;
    int32_t hurtType;
    bool allowLeaderContactsOnly;
    bool showPacPending;
    Actor* lastAttacker; // not counted
    uint32_t receivedAttack;
    eEnemyKiller* heroKillers[8];
    eGroupCtrl* groupCtrl;
    bool isBlocking;
};

extern unsigned int eZunKiller_ClassID;

// The console's conversion of a non-negative float product to a 32-bit
// unsigned value: negative or NaN gives 0, beyond 2^32 - 1 saturates.
uint32_t eFloatToUint(float f);

// Installs the enemy controllers' view of an enemy's combat state (the
// last attacker); called by the module's registration.
void installZunKiller();
