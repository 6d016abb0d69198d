// eGroupCtrl: an enemy's front end of the group manager (theGroupManager).
// When it begins it registers its actor with the manager; from then on the
// enemy's script takes and gives back coins, asks for new positions,
// defines and sets the per-hero semaphores ("atak"), changes its hero's
// attackers amount and asks shared state through its statuses, messages and
// methods. It remembers the hero (a player slot, -1 none) the enemy is
// assigned to, and whether the enemy attacks or is dead. The enemy's
// eNaviMeshHelper picks the hero through chooseHero every update.
//
// The gadget is not replicated: on a network client the manager does not
// run, and the statuses answer from an idle manager.
#pragma once

#include "engine/core/Gadget.h"

#include <cstdint>

class eNaviMesh;

class eGroupCtrl : public Gadget
{
    E_TYPE(eGroupCtrl)
    E_HANDLER(eGroupCtrl)
public:
    eGroupCtrl();
    ~eGroupCtrl() override;

    bool isReplicable() override { return false; }
    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate*) override {}
    void restart() override;

    int chooseHero(eNaviMesh* mesh);
    void updateAttackersAmountAndSemaState(bool heroOnMesh);
    void checkEnemyIsRedundantAttacker();
    void sendSetAttackSemaphoreF();
    void enemyReassignedTo(int h) { hero = h; }
    int getDesolatedSide();

    // The script methods.
    void setIsAttacking(bool on) { attacking = on; }
    void die();
    void reborn() { dead = false; }
    void incAttackersAmount();
    void restoreDefaultAttackersAmount();
    int timeToRotate();
    int calcFuzzyDelay();

    int32_t hero;   // player slot of the assigned hero, -1 none
    bool attacking; // "setIsAttacking"
    bool dead;      // "die" .. "reborn"
    bool useGlobalGM; // a script property that nothing reads
};

extern unsigned int eGroupCtrl_ClassID;
