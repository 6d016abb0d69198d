// eTrackerHelper: what a computer-played multiplayer character knows of the
// level and how it acts. At begin it files, once, the actors that matter in
// a match (weapons' power-ups, goals and their targets, patrol points, mine
// fields, energy food, buttons), each marked reachable or not over the
// navigation meshes. The bot's script asks its statuses and sends its
// go-for messages; a go-for picks one target (as a rule the nearest
// reachable one) and sends "trackerGoto" with it to the bot's own actor,
// where its follower walks it there. On its own (on a network server, or
// in a local game) it jumps the bot over mines in its way, raises
// "punchOpponent" for an opponent in front of it and "allGoalsTaken" once
// no goal is left.
//
// The decisions are the script's; this gadget supplies facts and actions.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class ePowerUpManager;
class ePowerUpManagerMP;

// One filed actor.
class eStuffItemInfo : public eRefCounter
{
public:
    Actor* actor = nullptr; // not counted
    int kind = 0;           // 1..8, the place in the kinds table plus 1
    bool reachable = false;
    bool mined = false; // mine fields only: a mine lies on it
};

class eTrackerHelper : public Gadget
{
    E_TYPE(eTrackerHelper)
    E_HANDLER(eTrackerHelper)
public:
    typedef eArray<eRef<eStuffItemInfo>> ItemList;

    enum Kind
    {
        POWER_UP = 1,
        GOAL,
        GOAL_TARGET,
        PATROL_POINT,
        MINE_FIELD,
        ENERGY,
        VARNS_BUTTON,
        BUTTON
    };

    eTrackerHelper();
    ~eTrackerHelper() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // Acts on a message of the script interface; false for other names.
    bool act(eMsg* msg);

    // The kind of an actor by its script class; 0 for none.
    static int kindOf(Actor* a);
    bool isVarns() const;
    bool amIDefender() const;

    ItemList reachableGoals, patrolPoints, mineFields, energyItems, weapons, reachableGoalTargets, goalTargets, goals,
        buttons, varnsButtons;
    int powerUpManagerIndex;
    Actor* enemyInSight;     // not counted
    Actor* goalToTakeover;   // not counted
    Actor* followedOpponent; // not counted
    int patrolIndex;
    bool varnsDefend;
    bool deathMatch;
    int lastChoice;
    float mineJumpTimer;
    bool enableMineJumpChecking;
    bool enableTrackerProcessing;

    static int BeginRefCount;
    static const char* const interestingStuphKinds[8];

private:
    void fileItems();
    void sendGoto(Actor* target);
    void goFor(const ItemList& list);
    void goToMineField();
    void goForNextPatrolPoint();
    void goForOpponent();
    bool anyReachable(const ItemList& list) const;
    bool anyNear(const ItemList& list, float distance) const;
    bool isAnyButtonReachable() const;
    bool isThereAnyGoalToTakeover();
    bool isEnemyInSight();
    bool isAnyAliveOpponent() const;
    // A player that is no ally and still has energy.
    bool isOpponent(Actor* a) const;
    void checkMines(float dt);
    void punchOpponents();
    void checkGoals();
    // The power-up manager of an actor: the gadget at the index read from
    // player 0 when it is one, otherwise looked up on that actor.
    ePowerUpManagerMP* managerMPOf(Actor* a) const;
    int energyOf(Actor* a) const;

};

extern unsigned int eTrackerHelper_ClassID;
