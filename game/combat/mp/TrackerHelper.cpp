/*
 * Answers a bot script's questions about the match and carries out its orders by sending messages
 * back to the actor. begin() sorts the level's items into lists by kind and reachability;
 * getStatus() queries those lists and the players, while act() picks a destination and hands it
 * over as "trackerGoto". Two orders rely on an earlier query: isThereAnyGoalToTakeover and
 * isEnemyInSight store the actor that goForGoalTakeOver and attackEnemyInsight then use. update()
 * refreshes the mine flags, raises the jump and punch messages and reports when all goals are
 * taken.
 */
#include "game/combat/mp/TrackerHelper.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/anim/Animate.h"
#include "engine/app/MiscINI.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <cmath>
#include <cstdlib>

E_TYPE_IMPL(eTrackerHelper, Gadget, 0xFAB12823, TYPE_CLASS, eTrackerHelper::handler, nullptr, 0)

int eTrackerHelper::BeginRefCount = 0;
// kindOf() returns the position in this table plus one, and fileItems() switches on that number by
// name, so the order must stay in step with the kind constants. "PatrolPoint", at index 3, is kind
// 4.
const char* const eTrackerHelper::interestingStuphKinds[8] = {"PowerUpBase",    "MPGoal",   "MPGoalTarget",
                                                              "PatrolPoint",    "MineFieldPoint", "GigotMP",
                                                              "MPButtonVarns", "MPButton"};

namespace
{
// Larger than any distance expected in a level, so the first usable candidate always replaces it.
const float kFar = 1e14f;
const float kEyeHeight = 128.0f;
const float kSightRange = 512.0f;
const float kMineRange = 250.0f;
const float kMineJump = 300.0f;
const float kMineWait = 40.0f;
const float kPunchReach = 140.0f;
const float kPunchHeight = 64.0f;

eTrackerHelper* self(eObject* o)
{
    return static_cast<eTrackerHelper*>(static_cast<Gadget*>(o));
}

// Accepts null and answers false for it, so callers can pass an item's actor unchecked.
bool shown(Actor* a)
{
    return a && a->isVisible() && a->isEnabled();
}

float distance(const ePoint3& a, const ePoint3& b)
{
    return (a - b).length();
}

// Walks the scene depth first, adding a node before its children. The two type tests are
// independent, so an actor that is also a group is both added and searched.
void collectActors(eNode* n, eArray<Actor*>& out)
{
    if (!n)
        return;
    if (n->instanceOf(&Actor::_TypeInfo))
        out.add(static_cast<Actor*>(n));
    if (n->instanceOf(&eGroup::_TypeInfo))
    {
        eGroup* g = static_cast<eGroup*>(n);
        for (int i = 0; i < g->numChildren(); ++i)
            collectActors(g->getIthChild(i), out);
    }
}

// The first mine overlapping the box within range of p (range <= 0: any).
Actor* mineIn(eALBox* box, const ePoint3& p, float range)
{
    if (!box)
        return nullptr;
    for (int i = 0; i < box->colliders.length(); ++i)
    {
        eNode* n = box->colliders[i];
        if (!n || !n->instanceOf(&Actor::_TypeInfo))
            continue;
        Actor* a = static_cast<Actor*>(n);
        if (!a->isKindOf("Mine"))
            continue;
        // With a range of 0 or less the distance is not computed, so p can be anything;
        // checkMines() uses this for the mine fields.
        if (range <= 0.0f || distance(a->worldSRP.position, p) < range)
            return a;
    }
    return nullptr;
}

// The result stays 0 if eGetNumber() writes nothing. A limit of 0 makes the near queries answer
// no, since no distance is below 0.
float floatArg(eObject* argument)
{
    float v = 0.0f;
    eGetNumber(argument, v);
    return v;
}

Gadget* gadgetArg(eRefCounter* v)
{
    return v && v->instanceOf(&Gadget::_TypeInfo) ? static_cast<Gadget*>(v) : nullptr;
}

// Caps the viewport count so that loops over players never ask for an index beyond MAX_VIEWPORTS.
int players()
{
    return theMPGame.numViewports < eMPGame::MAX_VIEWPORTS ? theMPGame.numViewports : int(eMPGame::MAX_VIEWPORTS);
}

// This table only announces the messages to the "enum" request. act() compares the names itself,
// so a new message has to be added in both places.
const char* const kMessages[] = {"goForNextPatrolPoint", "goForWeapon",       "goForGoal",
                                 "goForButton",          "goForPatrolPoints", "goForEnergy",
                                 "goForOpponent",        "goToGoalDestinationPoint", "goToMineField",
                                 "selectMPGoal",         "selectBestWeapon",  "attackEnemyInsight"};
} // namespace

eTrackerHelper::eTrackerHelper()
    : powerUpManagerIndex(-1), enemyInSight(nullptr), goalToTakeover(nullptr), followedOpponent(nullptr),
      patrolIndex(0), varnsDefend(false), deathMatch(false), lastChoice(-1), mineJumpTimer(0.0f),
      enableMineJumpChecking(false), enableTrackerProcessing(false)
{
}

eTrackerHelper::~eTrackerHelper() = default;

int eTrackerHelper::handler(eObject* o, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eTrackerHelper T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            for (const char* m : kMessages)
                e->enumMsg(m, nullptr);
            e->enumMsg("selectWeapon", &Gadget::_TypeInfo);
            e->enumMsg("goForGoalTakeOver", nullptr);
            e->enumEvent("allGoalsTaken", nullptr);
            e->enumEvent("punchOpponent", nullptr);
            for (const char* s : {"isDeathMatch", "isAnyAliveOpponent", "amIDefender", "isEnemyInSight"})
                e->enumStatus(s, nullptr);
            e->enumStatus("isNearWeapon", &eFloat::_TypeInfo);
            e->enumStatus("isNearEnergy", &eFloat::_TypeInfo);
            for (const char* s : {"isThereAnyReachableWeapon", "hasEnoughWeapon", "hasGoal", "arePatrolPoints",
                                  "areMineFields", "hasAnyWeapon", "isThereAnyGoalToTake"})
                e->enumStatus(s, nullptr);
            e->enumStatus("hasWeapon", &Gadget::_TypeInfo);
            e->enumStatus("isThereAnyGoalToTakeover", nullptr);
            e->enumStatus("energyLessThan", &eFloat::_TypeInfo);
            for (const char* s : {"isAnyTargetReachable", "isAnyButtonReachable", "isFollowedOpponentAlive"})
                e->enumStatus(s, nullptr);
            e->enumAutoBProp3("enableMineJumpChecking", E_OFFSETOF(T, enableMineJumpChecking), true);
            e->enumAutoBProp3("enableTrackerProcessing", E_OFFSETOF(T, enableTrackerProcessing), true);
        }
        return eObject::handler(o, msg);
    }
    // Messages that act() does not recognise go on to the base handler.
    if (o && self(o)->act(msg))
        return 1;
    return eObject::handler(o, msg);
}

// Returns true for every message it recognises, even when nothing could be done, for example
// because the bot has no manager or no item qualified. The handler then reports the message as
// handled.
bool eTrackerHelper::act(eMsg* msg)
{
    if (msg->equals("goForOpponent"))
        goForOpponent();
    else if (msg->equals("goForGoalTakeOver"))
    {
        // The goal was stored by the last isThereAnyGoalToTakeover query; without a successful one
        // there is nothing to go to and the message has no effect.
        if (goalToTakeover)
            sendGoto(goalToTakeover);
    }
    else if (msg->equals("goForButton"))
        goFor(isVarns() ? varnsButtons : buttons);
    else if (msg->equals("selectWeapon"))
    {
        // A message without a gadget as its parameter passes null on to selectWeapon().
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
        if (ePowerUpManagerMP* m = managerMPOf(actor))
            m->selectWeapon(gadgetArg(v));
    }
    else if (msg->equals("selectMPGoal"))
    {
        if (ePowerUpManagerMP* m = managerMPOf(actor))
            m->selectWeapon(3);
    }
    else if (msg->equals("goForNextPatrolPoint"))
        goForNextPatrolPoint();
    else if (msg->equals("selectBestWeapon"))
    {
        if (ePowerUpManagerMP* m = managerMPOf(actor))
            m->selectBestWeapon();
    }
    else if (msg->equals("goForWeapon"))
        goFor(weapons);
    else if (msg->equals("goForEnergy"))
        goFor(energyItems);
    else if (msg->equals("goToMineField"))
        goToMineField();
    else if (msg->equals("goForGoal"))
        goFor(reachableGoals);
    else if (msg->equals("goToGoalDestinationPoint"))
        goFor(reachableGoalTargets);
    else if (msg->equals("attackEnemyInsight"))
    {
        // Uses the opponent stored by the last successful isEnemyInSight query. Recording it as
        // followed makes isFollowedOpponentAlive refer to this opponent from now on.
        if (enemyInSight && actor)
        {
            eRefMsg m(eString("setLeader"), enemyInSight);
            send(actor, &m);
            followedOpponent = enemyInSight;
        }
    }
    else
        return false;
    return true;
}

// The first matching name in table order decides the kind; 0 means the actor is of no interest,
// which fileItems() uses to drop it.
int eTrackerHelper::kindOf(Actor* a)
{
    for (int k = 0; k < 8; ++k)
        if (a->isKindOf(interestingStuphKinds[k]))
            return k + 1;
    return 0;
}

bool eTrackerHelper::isVarns() const
{
    return actor && (actor->isKindOf("Obrunt") || actor->isKindOf("Orvald"));
}

// The bot defends when its side and the setting agree, in both directions: a Varns bot with
// varnsDefend on, or any other bot with it off (false == false).
bool eTrackerHelper::amIDefender() const
{
    return isVarns() == varnsDefend;
}

// Tries the cached index first and falls back to a search of the actor's gadgets. Null means no
// actor or no manager, and callers have to check for it.
ePowerUpManagerMP* eTrackerHelper::managerMPOf(Actor* a) const
{
    if (!a)
        return nullptr;
    // The index was read on player 0; another hero may carry its gadgets in
    // another order, so the gadget found there is checked before use.
    if (powerUpManagerIndex >= 0 && powerUpManagerIndex < a->gadgets.length())
        if (Gadget* g = a->gadgets[powerUpManagerIndex].get(); g && g->instanceOf(&ePowerUpManagerMP::_TypeInfo))
            return static_cast<ePowerUpManagerMP*>(g);
    const int i = findGadgetIndex(a, &ePowerUpManagerMP::_TypeInfo);
    return i >= 0 ? static_cast<ePowerUpManagerMP*>(a->gadgets[i].get()) : nullptr;
}

int eTrackerHelper::energyOf(Actor* a) const
{
    // A player without a manager has no energy to fight with.
    const ePowerUpManagerMP* m = managerMPOf(a);
    return m ? m->getEnergy() : 0;
}

// The count is raised before fileItems() runs, because that function compares it with 1 to decide
// on the log report. If there is no player 0 the index stays -1 and managerMPOf() searches every
// time.
void eTrackerHelper::begin(Actor* a, State* s)
{
    ++BeginRefCount;
    Gadget::begin(a, s);
    Actor* first = players() > 0 ? theMPGame.getPlayer(0) : nullptr;
    powerUpManagerIndex = first ? findGadgetIndex(first, &ePowerUpManagerMP::_TypeInfo) : -1;
    // atoi() reads only numbers, so "1" turns the setting on while a word such as "true" counts as
    // 0, as does a missing entry.
    varnsDefend = std::atoi(theMiscINI.getProp(eString("varnsDefend"), "0")) != 0;
    deathMatch = std::atoi(theMiscINI.getProp(eString("deathMatch"), "0")) != 0;
    fileItems();
}

// Works in two passes: it first gathers every actor of a known kind, then tests each for
// reachability and files it. The gathered list stays in scene order and is used again for the
// report.
void eTrackerHelper::fileItems()
{
    // A second begin files the level afresh rather than twice.
    for (ItemList* l : {&reachableGoals, &patrolPoints, &mineFields, &energyItems, &weapons, &reachableGoalTargets,
                        &goalTargets, &goals, &buttons, &varnsButtons})
        l->empty();
    ItemList found;
    eArray<Actor*> actors;
    collectActors(eScene::current(), actors);
    for (int i = 0; i < actors.length(); ++i)
        if (const int k = kindOf(actors[i]))
        {
            eRef<eStuffItemInfo> item = new eStuffItemInfo();
            item->actor = actors[i];
            item->kind = k;
            found.add(item);
        }
    for (int i = 0; i < found.length(); ++i)
    {
        eStuffItemInfo* item = found[i].get();
        const ePoint3 P = item->actor->worldSRP.position;
        ePoint3 Q = P;
        // Q starts at the item and is moved by the navigation world; how far it ends up from P
        // decides whether the item counts as reachable.
        theNaviWorld.moveToBoundary(Q, P, false, false);
        Q.z += 64.0f;
        const bool wide = item->kind == GOAL_TARGET || item->kind == VARNS_BUTTON || item->kind == BUTTON;
        // The 64 added to Q.z shifts the height window: the boundary point may lie up to 164 below
        // the item but less than 36 above it. One 50 above gives 114 and fails; one 150 below
        // gives 86 and passes. Goal targets and buttons are allowed 290 in the plane, the other
        // kinds less than 1.
        item->reachable = length2D(Q - P) < (wide ? 290.0f : 1.0f) && std::fabs(Q.z - P.z) < 100.0f;
        // Weapons, patrol points and mine fields are dropped when unreachable. The other kinds are
        // kept regardless, so code that reads their lists has to look at the flag itself where it
        // matters.
        switch (item->kind)
        {
        case POWER_UP:
            if (item->reachable)
                weapons.add(found[i]);
            break;
        case GOAL:
            // Goals and goal targets go into a full list, which checkGoals() needs to judge the
            // match, and into a reachable one used for choosing destinations.
            goals.add(found[i]);
            if (item->reachable)
                reachableGoals.add(found[i]);
            break;
        case GOAL_TARGET:
            goalTargets.add(found[i]);
            if (item->reachable)
                reachableGoalTargets.add(found[i]);
            break;
        case PATROL_POINT:
            if (item->reachable)
                patrolPoints.add(found[i]);
            break;
        case MINE_FIELD:
            if (item->reachable)
                mineFields.add(found[i]);
            break;
        case ENERGY:
            // Kept even when unreachable; goFor() and anyNear() test the flag before using an
            // entry.
            energyItems.add(found[i]);
            break;
        case VARNS_BUTTON:
            varnsButtons.add(found[i]);
            logStream() << " MPButtonVarns " << eendl;
            break;
        default:
            buttons.add(found[i]);
            break;
        }
    }
    // Only the helper that brings the count to 1 writes the report, so several bots in one level
    // do not each repeat it. Unreachable items are marked in the error colour.
    if (BeginRefCount == 1)
    {
        std::ostream& o = logStream();
        o << "================== ITEM INFO ========================================" << eendl;
        for (int i = 0; i < found.length(); ++i)
        {
            const eStuffItemInfo* item = found[i].get();
            if (!item->reachable)
                o << ered;
            o << i << "  Stuph actor " << item->actor->getName().c_str() << " isEatable " << (item->reachable ? 1 : 0)
              << enormal << eendl;
        }
        o << "NUM PATROL POINTS " << patrolPoints.length() << eendl;
        o << "NUM MINE FIELDS   " << mineFields.length() << eendl;
        o << "NUM GOALS         " << goals.length() << eendl;
        o << "NUM GOALS TARGETS " << goalTargets.length() << eendl;
        o << "=====================================================================" << eendl;
    }
}

// Balances the increment in begin(); a missed call would keep the count from returning to 1 and
// suppress later reports.
void eTrackerHelper::end(Actor* a, State* s)
{
    Gadget::end(a, s);
    --BeginRefCount;
}

// Clears what was learnt during play but keeps the item lists, which are rebuilt only by begin().
void eTrackerHelper::restart()
{
    enemyInSight = goalToTakeover = followedOpponent = nullptr;
    patrolIndex = 0;
    lastChoice = -1;
    mineJumpTimer = 0.0f;
}

// The helper does not move the actor itself; it names the target in a message and leaves the
// walking to whoever handles "trackerGoto".
void eTrackerHelper::sendGoto(Actor* target)
{
    if (!actor || !target)
        return;
    eRefMsg m(eString("trackerGoto"), target);
    send(actor, &m);
}

// Picks the nearest shown item by straight-line distance among those with a path. lastChoice is an
// index into the list passed in, or -1 when nothing qualifies, in which case no message is sent.
void eTrackerHelper::goFor(const ItemList& list)
{
    lastChoice = -1;
    if (!actor)
        return;
    const ePoint3 me = actor->worldSRP.position;
    float best = kFar;
    for (int i = 0; i < list.length(); ++i)
    {
        const eStuffItemInfo* item = list[i].get();
        if (!item->reachable || !shown(item->actor))
            continue;
        const ePoint3 at = item->actor->worldSRP.position;
        const float d = distance(at, me);
        // The distance test comes first so that the path query is made only for items that could
        // win. With items at 300, 100 and 200, all with a path, the third is never queried.
        if (d < best && theNaviWorld.isReachable(me, at, false))
        {
            best = d;
            lastChoice = i;
        }
    }
    if (lastChoice >= 0)
        sendGoto(list[lastChoice]->actor);
}

// Looks for the nearest field without a mine, relying on the flags checkMines() keeps and on the
// reachability found at begin, with no new path query. Unlike goFor(), it tells the script when
// there is no such field.
void eTrackerHelper::goToMineField()
{
    lastChoice = -1;
    if (!actor)
        return;
    const ePoint3 me = actor->worldSRP.position;
    float best = kFar;
    for (int i = 0; i < mineFields.length(); ++i)
    {
        const eStuffItemInfo* item = mineFields[i].get();
        if (item->mined || !item->reachable || !shown(item->actor))
            continue;
        const float d = distance(item->actor->worldSRP.position, me);
        if (d < best)
        {
            best = d;
            lastChoice = i;
        }
    }
    if (lastChoice < 0)
    {
        eMsg failed{eString("goToMineFieldFailed")};
        send(actor, &failed);
        return;
    }
    sendGoto(mineFields[lastChoice]->actor);
}

// Searches forward from the point after the current one and wraps around. With 3 points and
// patrolIndex 2, the first candidate is (2 + 1 + 0) % 3 = 0. After a restart the index is 0, so
// point 1 is tried first; a single point is chosen again each time.
void eTrackerHelper::goForNextPatrolPoint()
{
    const int n = patrolPoints.length();
    if (n == 0)
        return;
    for (int k = 0; k < n; ++k)
    {
        const int c = (patrolIndex + 1 + k) % n;
        if (patrolPoints[c]->reachable)
        {
            patrolIndex = c;
            break;
        }
    }
    if (patrolIndex >= 0 && patrolIndex < n)
        sendGoto(patrolPoints[patrolIndex]->actor);
}

// An opponent is another player who is not paired with the bot and still has energy, so a defeated
// player or one without a manager does not count.
bool eTrackerHelper::isOpponent(Actor* a) const
{
    return a && a != actor && !isActorPair(a, actor) && energyOf(a) > 0;
}

// Chooses the nearest living opponent by straight line, with no test for sight or a path. If there
// is none, the opponent followed so far stays recorded.
void eTrackerHelper::goForOpponent()
{
    if (!actor)
        return;
    const ePoint3 me = actor->worldSRP.position;
    float best = 1e13f;
    Actor* chosen = nullptr;
    for (int i = 0; i < players(); ++i)
    {
        Actor* a = theMPGame.getPlayer(i);
        if (!isOpponent(a))
            continue;
        const float d = distance(a->worldSRP.position, me);
        if (d < best)
        {
            best = d;
            chosen = a;
        }
    }
    if (!chosen)
        return;
    followedOpponent = chosen;
    sendGoto(chosen);
}

// Does not look at the reachable flag, because the lists given to it hold only items that passed
// that test. The path is queried from where the bot stands now, so the answer can change as it
// moves.
bool eTrackerHelper::anyReachable(const ItemList& list) const
{
    if (!actor)
        return false;
    const ePoint3 me = actor->worldSRP.position;
    for (int i = 0; i < list.length(); ++i)
    {
        Actor* a = list[i]->actor;
        if (shown(a) && theNaviWorld.isReachable(me, a->worldSRP.position, false))
            return true;
    }
    return false;
}

// The flag is tested here because the energy list also holds unreachable items. The limit is
// exclusive: an item exactly d away is not near.
bool eTrackerHelper::anyNear(const ItemList& list, float d) const
{
    if (!actor)
        return false;
    for (int i = 0; i < list.length(); ++i)
    {
        const eStuffItemInfo* item = list[i].get();
        if (item->reachable && shown(item->actor) && distance(item->actor->worldSRP.position, actor->worldSRP.position) < d)
            return true;
    }
    return false;
}

bool eTrackerHelper::isAnyButtonReachable() const
{
    if (!actor)
        return false;
    const ItemList& list = isVarns() ? varnsButtons : buttons;
    const ePoint3 me = actor->worldSRP.position;
    for (int i = 0; i < list.length(); ++i)
    {
        Actor* a = list[i]->actor;
        if (!shown(a) || !theNaviWorld.isReachable(me, a->worldSRP.position, false))
            continue;
        // The first shown button with a path settles the answer. With four navigation tables that
        // is enough; otherwise passage 0 decides, and a defender gets yes while it is open, the
        // other side while it is closed.
        if (theNaviWorld._numNaviTables == 4)
            return true;
        const bool open = theNaviWorld.getPassage(0);
        return amIDefender() ? open : !open;
    }
    return false;
}

// Looks for a goal that has been moved and left lying: less than 1 of movement since its previous
// position and more than 10 from where it started. One still moving, or back at its start, is
// passed over. The stored goal is cleared first, so a failed query also cancels goForGoalTakeOver.
bool eTrackerHelper::isThereAnyGoalToTakeover()
{
    goalToTakeover = nullptr;
    for (int i = 0; i < goals.length(); ++i)
    {
        Actor* g = goals[i]->actor;
        if (!shown(g))
            continue;
        const bool still = distance(g->worldSRP.position, g->prevWorldSRP.position) < 1.0f;
        if (still && distance(g->worldSRP.position, g->getInitialPos()) > 10.0f)
        {
            goalToTakeover = g;
            return true;
        }
    }
    return false;
}

// Tests distance only, with no trace for walls, and takes the first opponent in player order
// rather than the nearest. The distance runs from an eye 128 up to the other's position, so on
// level ground the reach is about 496, not 512.
bool eTrackerHelper::isEnemyInSight()
{
    if (!actor)
        return false;
    const ePoint3 eye = actor->worldSRP.position + ePoint3(0.0f, 0.0f, kEyeHeight);
    for (int i = 0; i < players(); ++i)
    {
        Actor* a = theMPGame.getPlayer(i);
        if (!a || !a->isEnabled() || !isOpponent(a))
            continue;
        if (distance(a->worldSRP.position, eye) < kSightRange)
        {
            enemyInSight = a;
            return true;
        }
    }
    return false;
}

bool eTrackerHelper::isAnyAliveOpponent() const
{
    for (int i = 0; i < players(); ++i)
        if (isOpponent(theMPGame.getPlayer(i)))
            return true;
    return false;
}

// Queries about weapons and goals answer 0 when the bot has no manager. Names not known here go to
// the base class.
int eTrackerHelper::getStatus(const eString& name, eObject* argument)
{
    ePowerUpManagerMP* mine = managerMPOf(actor);
    if (name == "isAnyAliveOpponent")
        return isAnyAliveOpponent();
    // With nobody followed yet the answer is yes; only a followed opponent whose energy has run
    // out gives no.
    if (name == "isFollowedOpponentAlive")
        return !followedOpponent || energyOf(followedOpponent) > 0;
    if (name == "isDeathMatch")
        return deathMatch;
    if (name == "energyLessThan")
        return float(energyOf(actor)) < floatArg(argument);
    if (name == "isAnyTargetReachable")
        return anyReachable(reachableGoalTargets);
    if (name == "isThereAnyReachableWeapon")
        return anyReachable(weapons);
    if (name == "isThereAnyGoalToTake")
        return anyReachable(reachableGoals);
    if (name == "isAnyButtonReachable")
        return isAnyButtonReachable();
    if (name == "isThereAnyGoalToTakeover")
        return isThereAnyGoalToTakeover();
    // Yes as soon as one field is free of mines. The flags are refreshed by checkMines(), so they
    // only stay current while enableTrackerProcessing is on.
    if (name == "areMineFields")
    {
        for (int i = 0; i < mineFields.length(); ++i)
            if (!mineFields[i]->mined)
                return 1;
        return 0;
    }
    if (name == "hasWeapon")
        return mine && mine->hasWeapon(argument && argument->instanceOf(&Gadget::_TypeInfo)
                                           ? static_cast<Gadget*>(argument)
                                           : nullptr);
    if (name == "arePatrolPoints")
        return patrolPoints.length() > 0;
    if (name == "hasGoal")
        return mine && mine->hasGoal();
    if (name == "amIDefender")
        return amIDefender();
    if (name == "isEnemyInSight")
        return isEnemyInSight();
    if (name == "hasAnyWeapon")
        return mine && mine->getNumOwnedWeapons() >= 1;
    if (name == "hasEnoughWeapon")
        return mine && mine->getNumOwnedWeapons() >= 2;
    if (name == "isNearEnergy")
        return anyNear(energyItems, floatArg(argument));
    if (name == "isNearWeapon")
        return anyNear(weapons, floatArg(argument));
    return Gadget::getStatus(name, argument);
}

// The timer is clamped to exactly 0, which is what makes the equality test below valid. After a
// jump it starts at 40, so at a delta of 1 the next jump can come 40 updates later.
void eTrackerHelper::checkMines(float dt)
{
    mineJumpTimer -= dt;
    if (mineJumpTimer < 0.0f)
        mineJumpTimer = 0.0f;
    if (mineJumpTimer == 0.0f && enableMineJumpChecking)
        if (Actor* mine = mineIn(actor->getALBox(), actor->worldSRP.position, kMineRange))
        {
            mineJumpTimer = kMineWait;
            const ePoint3 F = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
            // The landing point is measured from the mine, not from the bot: with a mine 100
            // straight ahead the bot is told to land 400 ahead. The local reference keeps the
            // point alive while the message is sent.
            eRef<eFloatTriple> to = new eFloatTriple(mine->worldSRP.position + F * kMineJump);
            eRefMsg m(eString("jumpToSpecifiedPoint"), to.get());
            send(actor, &m);
        }
    for (int i = 0; i < mineFields.length(); ++i)
    {
        eStuffItemInfo* field = mineFields[i].get();
        // Recomputed for every field on each call, so a field becomes free again once its mine is
        // gone.
        field->mined = mineIn(field->actor->getALBox(), ePoint3(0.0f), 0.0f) != nullptr;
    }
}

// Sends one "punchOpponent" for each opponent that is close, at a similar height and roughly in
// front, so two of them in reach give two messages in the same update.
void eTrackerHelper::punchOpponents()
{
    const ePoint3 me = actor->worldSRP.position;
    const ePoint3 F = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    for (int i = 0; i < players(); ++i)
    {
        Actor* x = theMPGame.getPlayer(i);
        if (!x || !x->isEnabled() || !isOpponent(x))
            continue;
        const ePoint3 at = x->worldSRP.position;
        if (std::fabs(at.z - me.z) > kPunchHeight || !(distance(at, me) < kPunchReach))
            continue;
        const ePoint3 v = (at - me).normalize();
        const float delta = std::fabs(std::atan2(v.y, v.x) * 57.2958f - std::atan2(F.y, F.x) * 57.2958f);
        // Accepts opponents within 50 degrees of the facing on either side. The second test
        // handles the jump at 180 degrees: directions of 175 and -175 differ by 350 in numbers but
        // only by 10 in fact.
        if (delta < 50.0f || delta > 310.0f)
        {
            eMsg m{eString("punchOpponent")};
            send(actor, &m);
            // The script may detach the gadget while handling the punch, so the loop stops if the
            // actor is gone.
            if (!actor)
                return;
        }
    }
}

void eTrackerHelper::checkGoals()
{
    // Without goals or targets the loops below would leave taken true and report a win at once.
    if (goals.length() == 0 || goalTargets.length() == 0)
        return;
    bool taken = true;
    // With a single target the goals themselves decide: all of them must be disabled. With
    // several, every target must be hidden or disabled.
    if (goalTargets.length() == 1)
    {
        for (int i = 0; i < goals.length() && taken; ++i)
            taken = !goals[i]->actor->isEnabled();
    }
    else
    {
        for (int i = 0; i < goalTargets.length() && taken; ++i)
            taken = !shown(goalTargets[i]->actor);
    }
    if (taken)
    {
        eMsg m{eString("allGoalsTaken")};
        // Sent on every update for as long as the condition holds, so the receiver must cope with
        // repeats.
        send(actor, &m);
    }
}

void eTrackerHelper::update(eAnimate* clock)
{
    // The machine that decides the match acts for the bot: a network
    // match's server or the one machine of a local game; a network client
    // waits for what the server does.
    if (!actor || theMPGame.isMPClient())
        return;
    // The switch covers mines and punches only; the goal check below runs either way.
    if (enableTrackerProcessing)
    {
        checkMines(clock ? clock->getDelta() : 0.0f);
        punchOpponents();
        if (!actor)
            return;
    }
    checkGoals();
}
