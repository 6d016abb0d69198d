/*
 * Shares a fight out among many enemies: it assigns them to player slots, keeps the semaphores and
 * attack quotas, and tracks when combat begins and ends. In every sub-step preUpdate refreshes
 * each hero's mesh, evens out the enemies, groups actors by mesh and rebuilds the list of active
 * enemies. postUpdate then works on that list, updates the coins and sends the combat messages.
 * The active list holds indices into enemyInfos, so the two must be cleared together or the
 * indices point at nothing. Enemies join through registerActor, and the per-enemy gadgets call the
 * rest with their actor and slot.
 */
#include "game/ai/groups/GroupManager.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/flock/FlockEx.h"
#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/navi/NaviWorld.h"
#include "game/ai/enemies/ActorHelpers.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/classes/StaticPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

E_TYPE_IMPL(eGroupManager, Gadget, 0xfa9283, TYPE_CLASS, &eGroupManager::handler, nullptr, 0)

eGroupManager theGroupManager;

namespace
{
// Attack quota for each player slot: two attackers at once for slots 0 and 1, ten for the others.
const int32_t kDefaultAttackers[eGroupManager::MAX_HEROES] = {2, 2, 10, 10, 10, 10, 10, 10};
// Local forward axis, the -Y direction, which timeToRotate turns by the hero's rotation.
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

template <class T>
bool contains(const std::vector<eRef<T>>& v, T* x)
{
    for (const eRef<T>& r : v)
        if (r.get() == x)
            return true;
    return false;
}

// Removes element i by moving the last one into its place.
template <class V>
void removeSwap(V& v, size_t i)
{
    // The order of the elements is lost, and index i now holds a different element. A loop that
    // removes while walking must therefore test i again before moving on.
    v[i] = v.back();
    v.pop_back();
}
} // namespace

eGroupManager::eGroupManager()
    : attackersNow{}, attackersAmount{}, attackersCount(0), naviMeshHelperIdx(-1), groupInfoIdx(-1),
      traceGadgetIdx(-1), lastDeadEnemyPos(0.0f, 0.0f, 0.0f), thrownCoins(0), latTime(-1.0f), combat(false),
      begun(false)
{
    // Fills the table from which restart and restoreDefaultAttackersAmount copy. The working
    // quotas in attackersAmount start at 0.
    for (int h = 0; h < MAX_HEROES; ++h)
        defaultAttackersAmount[h] = kDefaultAttackers[h];
    setName(eString("theGroupManager"));
}

eGroupManager::~eGroupManager() = default;

// Exposes to scripts the methods that take no enemy gadget, such as the attacker count and the
// threat; all else goes to the base handler.
int eGroupManager::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            enumMethod<&eGroupManager::getNowAttackingNum>(e, "getNowAttackingNum", &_TypeInfo);
            enumMethod<&eGroupManager::getLastDeadEnemyPos>(e, "getLastDeadEnemyPos", &_TypeInfo);
            enumMethod<&eGroupManager::setLastDeadEnemyPos>(e, "setLastDeadEnemyPos", &_TypeInfo);
            enumMethod<&eGroupManager::getLastCoinPos>(e, "getLastCoinPos", &_TypeInfo);
            enumMethod<&eGroupManager::setLastCoinPos>(e, "setLastCoinPos", &_TypeInfo);
            enumMethod<&eGroupManager::getAllocatedPos>(e, "getAllocatedPos", &_TypeInfo);
            enumMethod<&eGroupManager::calculateThreatForHero>(e, "calculateThreatForHero", &_TypeInfo);
        }
        return eObject::handler(self, msg);
    }
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// Lifecycle

void eGroupManager::clearHeroes()
{
    for (eGroupHeroInfo& hi : heroInfo)
    {
        hi.enemies.clear();
        hi.factories.clear();
        hi.naviInfo = eNaviInfo();
    }
}

void eGroupManager::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    clearHeroes();
    // begun makes sure that the post-update callback is added once, even if begin runs again
    // without an end in between.
    if (eApplication::_Current && !begun)
    {
        eApplication::_Current->addPostUpdateCallback(this);
        begun = true;
    }
    // Unresolved indices make the next registerActor look the gadgets up again.
    naviMeshHelperIdx = groupInfoIdx = traceGadgetIdx = -1;
    latTime = -1.0f;
    thrownCoins = 0;
}

// Returns the fight to its start but keeps the registrations: enemies, factories and their records
// stay, and the semaphores stay defined with all states cleared.
void eGroupManager::restart()
{
    attackersAmount[0] = defaultAttackersAmount[0];
    attackersAmount[1] = defaultAttackersAmount[1];
    for (int32_t& n : attackersNow)
        n = 0;
    for (eGroupSemaphore& s : semaphores)
        for (uint8_t& st : s.states)
            st = 0;
    clearHeroes();
    coinLog.entries.clear();
    // Only the coin state and the per-fight values are reset. The attack range and canGoto keep
    // what registerActor copied.
    for (eGroupEnemyInfo& r : enemyInfos)
    {
        r.coinState = COIN_FREE;
        r.coinKind = COIN_GOTO;
        r.offerTime = 0.0f;
        r.reminderTime = 0.0f;
        r.keepAway = 1;
        r.moveDir = ePoint3(0.0f, 0.0f, 0.0f);
        r.canAttack = true;
    }
    activeEnemies.clear();
    notifications.clear();
    attackersCount = 0;
    lastDeadEnemyPos = ePoint3(0.0f, 0.0f, 0.0f);
    combat = false;
    latTime = -1.0f;
    thrownCoins = 0;
    coinPositions.clear();
}

// Drops all lists and takes the callback back before the base ends, so the application no longer
// calls postUpdate on this object. Clearing begun lets a later begin add it again.
void eGroupManager::end(Actor* a, State* s)
{
    clearHeroes();
    semaphores.clear();
    enemies.clear();
    factories.clear();
    coinLog.entries.clear();
    enemyInfos.clear();
    activeEnemies.clear();
    notifications.clear();
    naviInfos.clear();
    coinPositions.clear();
    if (eApplication::_Current && begun)
        eApplication::_Current->removePostUpdateCallback(this);
    begun = false;
    Gadget::end(a, s);
}

// ---------------------------------------------------------------------------
// Lookups

float eGroupManager::now()
{
    eScene* s = eScene::current();
    return s ? s->getTime() : 0.0f;
}

// Length of the scene's current step, or 0 without a scene; timeToRotate checks for 0 before
// dividing by it.
float eGroupManager::sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->getAnimate()->getDelta() : 0.0f;
}

// Null for a slot that is negative, beyond MAX_HEROES or without a viewport. Methods that stop on
// a null result can therefore use h as an index into heroInfo afterwards.
Actor* eGroupManager::heroActor(int h)
{
    if (h < 0 || h >= MAX_HEROES || h >= theMPGame.numViewports)
        return nullptr;
    return theMPGame.getPlayer(h);
}

// The pointer goes into a vector, so it is valid only until registerActor adds another record or
// end clears them.
eGroupEnemyInfo* eGroupManager::findInfo(Actor* a)
{
    for (eGroupEnemyInfo& r : enemyInfos)
        if (r.actor.get() == a)
            return &r;
    return nullptr;
}

const eGroupEnemyInfo* eGroupManager::findInfo(Actor* a) const
{
    // Reuses the search above; it changes nothing, so dropping const for the call has no effect on
    // the object.
    return const_cast<eGroupManager*>(this)->findInfo(a);
}

const eActorNaviInfo* eGroupManager::findNaviEntry(Actor* a) const
{
    for (const eActorNaviInfo& n : naviInfos)
        if (contains(n.actors, a))
            return &n;
    return nullptr;
}

// The index was found on one enemy and is applied to all, so both range and type are checked. An
// enemy with its gadgets in another order yields nullptr, not the wrong object.
Gadget* eGroupManager::enemyGadget(Actor* a, int index, const eTypeInfo* type) const
{
    if (!a || index < 0 || index >= a->gadgets.length())
        return nullptr;
    Gadget* g = a->gadgets[index].get();
    return g && g->instanceOf(type) ? g : nullptr;
}

eNaviMesh* eGroupManager::actorMesh(Actor* a) const
{
    Gadget* g = enemyGadget(a, naviMeshHelperIdx, &eNaviMeshHelper::_TypeInfo);
    return g ? static_cast<eNaviMeshHelper*>(g)->locator.getMesh() : nullptr;
}

// ---------------------------------------------------------------------------
// Registration and heroes

void eGroupManager::registerActor(Actor* a)
{
    if (!a || contains(enemies, a))
        return;
    enemies.push_back(a);
    // The first enemy to register fixes the gadget indices for all, so enemies are expected to
    // carry these gadgets at the same positions.
    if (naviMeshHelperIdx < 0 && groupInfoIdx < 0)
    {
        naviMeshHelperIdx = findGadgetIndex(a, &eNaviMeshHelper::_TypeInfo);
        if (naviMeshHelperIdx < 0)
            error("eNaviMeshHelper not found in enemy.");
        groupInfoIdx = findGadgetIndex(a, &eGroupInfo::_TypeInfo);
        if (groupInfoIdx < 0)
            error("eGroupInfo not found in enemy.");
        // The trace gadget's class lies above this module; its index stays
        // unresolved and its tests are skipped.
        traceGadgetIdx = -1;
    }
    eGroupEnemyInfo r;
    r.actor = a;
    // Copies the settings as they are at this moment. An enemy without the info gadget keeps the
    // defaults of the record.
    if (Gadget* g = enemyGadget(a, groupInfoIdx, &eGroupInfo::_TypeInfo))
    {
        eGroupInfo* gi = static_cast<eGroupInfo*>(g);
        r.canAttack = gi->canAttack;
        r.canGoto = gi->canGoto;
        r.attackRng = gi->attackRng;
    }
    enemyInfos.push_back(r);
}

void eGroupManager::registerEFactory(Actor* f)
{
    if (f && !contains(factories, f))
        factories.push_back(f);
}

// Tests p against the box given by fields 7 to 9 of f, widened by m on every side. An actor that
// is null, has too few fields or has no positive x and y size sets no limit, so the answer is 1.
int eGroupManager::isPosInsideBox(const ePoint3& p, Actor* f, float m)
{
    if (!f || f->fields.count < 10)
        return 1;
    const float sx = f->fields[7].f, sy = f->fields[8].f, sz = f->fields[9].f;
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return 1;
    // Moves p into the box's own axes, so a rotated box can be compared with plain half sizes. For
    // a size of 400 and m = 50, |l.x| may be up to 250.
    const ePoint3 l = f->getLocalRot().inverse() * (p - f->getLocalPos());
    return std::fabs(l.x) <= sx * 0.5f + m && std::fabs(l.y) <= sy * 0.5f + m && std::fabs(l.z) <= sz * 0.5f + m ? 1
                                                                                                                : 0;
}

// A slot without a player is outside, even where the box sets no limit.
int eGroupManager::isHeroInsideBox(int h, Actor* f, float m)
{
    Actor* hero = heroActor(h);
    return hero ? isPosInsideBox(hero->getPos(), f, m) : 0;
}

// Compares mesh pointers only, so a null mesh matches a slot whose hero has no mesh.
bool eGroupManager::matchHeroNmesh(int h, eNaviMesh* mesh) const
{
    return h >= 0 && h < MAX_HEROES && heroInfo[h].naviInfo._mesh == mesh;
}

eNaviInfo eGroupManager::getHeroNaviInfo(int h) const
{
    return h >= 0 && h < MAX_HEROES ? heroInfo[h].naviInfo : eNaviInfo();
}

// Out-of-range slots are ignored, which lets callers pass -1 for an enemy without a hero.
void eGroupManager::unassignFromHero(int h, eGroupCtrl* c)
{
    if (h < 0 || h >= MAX_HEROES)
        return;
    std::vector<eRef<eGroupCtrl>>& v = heroInfo[h].enemies;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == c)
        {
            removeSwap(v, i);
            return;
        }
}

// Counts the hero's enemies that are owned by f, or all of them when f is null.
int eGroupManager::getEnemiesNumberFromEF(int h, Actor* f) const
{
    if (h < 0 || h >= MAX_HEROES)
        return 0;
    if (!f)
        return int(heroInfo[h].enemies.size());
    int n = 0;
    for (const eRef<eGroupCtrl>& c : heroInfo[h].enemies)
        if (c->getActor() && c->getActor()->getOwner() == f)
            ++n;
    return n;
}

// Counts h's enemies from the factories that slots h and o share. The result -1 means that they
// share none and must not be balanced, while 0 means a shared factory without enemies. If no
// factory is registered at all, every enemy counts.
int eGroupManager::getEnemiesNumberFromCommonEF(int h, int o) const
{
    if (factories.empty())
        return int(heroInfo[h].enemies.size());
    int sum = 0;
    bool common = false;
    for (const eRef<Actor>& f : heroInfo[h].factories)
        if (contains(heroInfo[o].factories, f.get()))
        {
            common = true;
            sum += getEnemiesNumberFromEF(h, f.get());
        }
    return common ? sum : -1;
}

// Picks the hero on the mesh, and inside the box of the enemy's owner, who has the fewest enemies
// from that owner. A tie goes to the lower slot, because a later one must be strictly smaller. The
// enemy is entered in the winner's list; the caller stores the slot.
int eGroupManager::chooseHero(eNaviMesh* mesh, eGroupCtrl* c)
{
    Actor* f = c && c->getActor() ? c->getActor()->getOwner() : nullptr;
    int best = -1, bestN = 0;
    for (int i = 0; i < MAX_HEROES; ++i)
    {
        if (heroInfo[i].naviInfo._mesh != mesh || !isHeroInsideBox(i, f, 0.0f))
            continue;
        const int n = getEnemiesNumberFromEF(i, f);
        if (best < 0 || n < bestN)
        {
            best = i;
            bestN = n;
        }
    }
    if (best >= 0)
        heroInfo[best].enemies.push_back(c);
    return best;
}

// ---------------------------------------------------------------------------
// Each sub-step

void eGroupManager::preUpdate()
{
    if (theMPGame.isMPClient())
        return;
    reassignEnemies();
    reassignActorsToNMs();
    activeEnemies.clear();
    for (const eActorNaviInfo& n : naviInfos)
    {
        // Every mesh has a single entry in naviInfos, so the search can stop after the one under
        // the hero.
        if (n.mesh != eFlockEx::_HeroNaviInfo._mesh)
            continue;
        for (const eRef<Actor>& a : n.actors)
            if (a->isEnabled())
                for (size_t i = 0; i < enemyInfos.size(); ++i)
                    if (enemyInfos[i].actor.get() == a.get())
                    {
                        activeEnemies.push_back(int(i));
                        break;
                    }
        break;
    }
    if (Actor* hero = eCurrentHero())
        for (size_t i = 0; i < enemyInfos.size(); ++i)
        {
            const eGroupEnemyInfo& r = enemyInfos[i];
            // Enemies on other meshes join if the hero is within their attack range. The search
            // keeps out those already added, which would otherwise be counted twice in the
            // attacker count and the threat.
            if (std::find(activeEnemies.begin(), activeEnemies.end(), int(i)) != activeEnemies.end())
                continue;
            if (r.actor->isEnabled() && dist(r.actor->getPos(), hero->getPos()) < r.attackRng)
                activeEnemies.push_back(int(i));
        }
}

// Releases the enemies of each factory whose box the hero has left, then rebuilds his factory
// list. The release must come first, as it needs the old list.
void eGroupManager::updateHeroEFactories(int h)
{
    eGroupHeroInfo& hi = heroInfo[h];
    Actor* hero = heroActor(h);
    for (const eRef<Actor>& f : hi.factories)
    {
        if (hero && isPosInsideBox(hero->getPos(), f.get(), 0.0f))
            continue;
        for (size_t i = 0; i < hi.enemies.size();)
        {
            Actor* a = hi.enemies[i]->getActor();
            // After a removal i stays in place, because the last element has moved into it.
            if (a && a->getOwner() == f.get())
                removeSwap(hi.enemies, i);
            else
                ++i;
        }
    }
    hi.factories.clear();
    if (!hero)
        return;
    for (const eRef<Actor>& f : factories)
        if (isPosInsideBox(hero->getPos(), f.get(), 0.0f))
            hi.factories.push_back(f);
}

// First refreshes every player's mesh and lists, then moves enemies from heroes with too many to
// heroes with fewer.
void eGroupManager::reassignEnemies()
{
    const int players = std::min(std::min(theMPGame.numPlayers, theMPGame.numViewports), int(MAX_HEROES));
    for (int h = 0; h < players; ++h)
    {
        eGroupHeroInfo& hi = heroInfo[h];
        Actor* hero = heroActor(h);
        if (hero && hero->isEnabled())
        {
            bool onGround = false;
            const eNaviInfo info = theNaviWorld.testGround(onGround, hero->getPos(), false);
            // On an unchanged mesh the assignments are kept and only the factories are updated. A
            // change of mesh drops both lists; the factories are found again on the next pass,
            // when old and new mesh agree.
            if (info._mesh == hi.naviInfo._mesh)
                updateHeroEFactories(h);
            else
            {
                hi.enemies.clear();
                hi.factories.clear();
            }
            hi.naviInfo = info;
        }
        else
        {
            hi.enemies.clear();
            hi.factories.clear();
            hi.naviInfo = eNaviInfo();
        }
    }

    // Balancing between heroes on one mesh. The average is taken over every
    // partner's enemies (with two heroes exactly as a pair of them is
    // counted; with more, each partner's share is summed in).
    bool done[MAX_HEROES] = {};
    // Each pass gathers the later slots that share both mesh and factories with slot a. Marking
    // them done keeps the same group from being balanced twice.
    for (int a = 0; a < MAX_HEROES; ++a)
    {
        if (done[a])
            continue;
        int count = 1, total = 0;
        bool first = true;
        for (int b = a + 1; b < MAX_HEROES; ++b)
        {
            if (heroInfo[b].naviInfo._mesh != heroInfo[a].naviInfo._mesh)
                continue;
            const int n = getEnemiesNumberFromCommonEF(a, b);
            if (n < 0)
                continue;
            ++count;
            const int nb = getEnemiesNumberFromCommonEF(b, a);
            total = first ? n + nb : total + nb;
            first = false;
            done[b] = true;
        }
        if (count <= 1)
            continue;
        for (int b = a; b < MAX_HEROES; ++b)
        {
            if (heroInfo[b].naviInfo._mesh != heroInfo[a].naviInfo._mesh)
                continue;
            const int nb = getEnemiesNumberFromCommonEF(b, a);
            // The 1 added before the division rounds an average of two heroes up. With 5 and 2
            // enemies it is (7 + 1) / 2 = 4; the hero with 5 reaches 4 + 1 and gives one, which
            // leaves 4 and 3. With 3 and 2 the average is 3 and nobody moves, so enemies do not
            // swing back and forth.
            const int avg = (total + 1) / count;
            if (nb < avg + 1)
                continue;
            int t = -1, tn = 0;
            for (int c = 0; c < MAX_HEROES; ++c)
            {
                if (heroInfo[c].naviInfo._mesh != heroInfo[a].naviInfo._mesh)
                    continue;
                // The receiver is the slot with the fewest enemies among those sharing a factory
                // with b; -1 results are passed over.
                const int n = getEnemiesNumberFromCommonEF(c, b);
                if (n >= 0 && (t < 0 || n < tn))
                {
                    t = c;
                    tn = n;
                }
            }
            if (t >= 0)
                reassignSingleEnemy(t, b);
        }
    }
}

// Moves one enemy per call, the nearest to the new hero among those not attacking, so a running
// attack is not torn away from its hero.
void eGroupManager::reassignSingleEnemy(int to, int from)
{
    Actor* target = heroActor(to);
    // The balancing can pick a slot without a player, or the giver itself; in both cases nobody is
    // moved.
    if (!target || to == from)
        return;
    std::vector<eRef<eGroupCtrl>>& v = heroInfo[from].enemies;
    float best = 3.37e38f;
    int pick = -1;
    for (size_t i = 0; i < v.size(); ++i)
    {
        if (v[i]->attacking || !v[i]->getActor())
            continue;
        const float d = dist(v[i]->getActor()->getLocalPos(), target->getLocalPos());
        if (d < best)
        {
            best = d;
            pick = int(i);
        }
    }
    if (pick < 0)
        return;
    // A copy of the reference, needed because removeSwap overwrites this slot of the vector.
    eRef<eGroupCtrl> c = v[size_t(pick)];
    removeSwap(v, size_t(pick));
    heroInfo[to].enemies.push_back(c);
    // Keeps the gadget's own slot in step with the list it is now in; its later requests are made
    // with that slot.
    c->enemyReassignedTo(to);
}

// Places each enemy that has a parent and no entry yet under the mesh it stands on. Enemies
// already listed are skipped, so the ground test runs for newcomers only. Those without a mesh
// share one entry with a null mesh.
void eGroupManager::reassignActorsToNMs()
{
    for (const eRef<Actor>& a : enemies)
    {
        if (!a->getParent() || findNaviEntry(a.get()))
            continue;
        bool onGround = false;
        const eNaviInfo info = theNaviWorld.testGround(onGround, a->getPos(), false);
        eActorNaviInfo* entry = nullptr;
        for (eActorNaviInfo& n : naviInfos)
            if (n.mesh == info._mesh)
            {
                entry = &n;
                break;
            }
        if (!entry)
        {
            naviInfos.emplace_back();
            // Taken after the insertion, since growing the vector may move its elements.
            entry = &naviInfos.back();
            entry->mesh = info._mesh;
        }
        entry->actors.push_back(a);
    }
}

// Updates the coins before counting attackers, so the count reflects this step's changes. The
// combat messages go out only when the state flips, not in every step.
void eGroupManager::postUpdate()
{
    if (enemyInfos.empty())
        return;
    handleAdjacentNMs();
    updateActorCoins();
    const int n = getNowAttackingNum();
    if (!combat && n > 0)
    {
        combat = true;
        for (int i : activeEnemies)
            sendv(enemyInfos[size_t(i)].actor.get(), "combatStarted");
    }
    else if (combat && n == 0)
    {
        // Having no attacker is not enough to end combat, as there are pauses between attacks. It
        // also takes an empty active list, no hero mesh, no hero, or a hero more than 200 units
        // from the mesh.
        bool finished = activeEnemies.empty() || !eFlockEx::_HeroNaviInfo._mesh;
        if (!finished)
        {
            // Without a current hero nobody fights: combat is over.
            Actor* hero = eCurrentHero();
            if (!hero)
                finished = true;
            else
            {
                // c starts at the hero, so if the call leaves it alone the distance is 0 and
                // combat goes on.
                ePoint3 c = hero->getPos();
                const ePoint3 h = hero->getPos();
                eFlockEx::_HeroNaviInfo._mesh->moveToBoundary(c, h, false, false, true);
                finished = dist(c, h) > 200.0f;
            }
        }
        if (finished)
        {
            combat = false;
            for (int i : activeEnemies)
                sendv(enemyInfos[size_t(i)].actor.get(), "combatFinished");
        }
    }
}

// Counts active, enabled enemies that hold a taken coin of either attack kind; an offered coin
// does not count yet.
int eGroupManager::getNowAttackingNum()
{
    int n = 0;
    for (int i : activeEnemies)
    {
        const eGroupEnemyInfo& r = enemyInfos[size_t(i)];
        if (r.actor->isEnabled() && r.coinState == COIN_TAKEN &&
            (r.coinKind == COIN_ATTACK || r.coinKind == COIN_ATTACK2))
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Semaphores and attackers

void eGroupManager::setSemaphore(const eString& name, int h, bool state)
{
    if (h < 0 || h >= MAX_HEROES)
    {
        char line[512];
        std::snprintf(line, sizeof line, "WARNING: no leader for setSemaphore( sn='%s', state=%i )\n", name.c_str(),
                      int(state));
        logStream() << ered << line << enormal;
        return;
    }
    for (eGroupSemaphore& s : semaphores)
    {
        if (!(s.name == name))
            continue;
        bool st = state;
        if (name == "atak")
        {
            // With a quota of 2, the first true call makes the count 1 and the state stays 0, the
            // second makes it 2 and the state 1. One false call brings it back to 1 and frees the
            // semaphore. The count never drops below 0 here.
            if (state)
                ++attackersNow[h];
            else if (attackersNow[h] > 0)
                --attackersNow[h];
            st = attackersNow[h] >= attackersAmount[h];
        }
        s.states[h] = st ? 1 : 0;
        return;
    }
    eGroupSemaphore s;
    s.name = name;
    s.states[h] = state ? 1 : 0;
    semaphores.push_back(s);
}

int eGroupManager::getSemaphore(const eString& name, int h) const
{
    // Checked before the lookup, so a caller without a hero gets "taken" even for a name that was
    // never defined.
    if (h == -1)
        return 1;
    for (const eGroupSemaphore& s : semaphores)
        if (s.name == name)
            return h >= 0 && h < MAX_HEROES ? s.states[h] : 0;
    errorf("Try to get semaphore %s state, but semaphore is not defined! (idx=%i)", name.c_str(), h);
}

// Recomputes "atak" after the quota has changed, since otherwise the state would wait for the next
// setSemaphore. If it is not defined yet, nothing happens.
void eGroupManager::update_AttackSemaState(int h)
{
    if (h < 0 || h >= MAX_HEROES)
        return;
    for (eGroupSemaphore& s : semaphores)
        if (s.name == "atak")
        {
            s.states[h] = attackersNow[h] >= attackersAmount[h] ? 1 : 0;
            return;
        }
}

void eGroupManager::restoreDefaultAttackersAmount(int h)
{
    if (h >= 0 && h < MAX_HEROES)
        attackersAmount[h] = defaultAttackersAmount[h];
}

// A negative n stands for the raised quota of 10. Callers should follow up with
// update_AttackSemaState.
void eGroupManager::setAttackersAmount(int h, int n)
{
    if (h >= 0 && h < MAX_HEROES)
        attackersAmount[h] = n < 0 ? 10 : n;
}

// Rank 1 is the nearest attacker. Only others that are attacking count, and one at the same
// distance goes ahead of c. Without a hero or actor the rank is 1.
int eGroupManager::getPosInAttackersDistRank(eGroupCtrl* c, int h) const
{
    Actor* hero = heroActor(h);
    if (!hero || !c || !c->getActor())
        return 1;
    const float d = dist(hero->getPos(), c->getActor()->getPos());
    int rank = 1;
    for (const eRef<eGroupCtrl>& o : heroInfo[h].enemies)
        if (o.get() != c && o->attacking && o->getActor() && dist(hero->getPos(), o->getActor()->getPos()) <= d)
            ++rank;
    return rank;
}

// Counts all of the hero's other enemies that are as near or nearer, attacking or not. With a
// quota of 2, one such enemy gives 2 >= 2 and c may attack; two give 2 >= 3 and it may not.
// Without a hero nobody is refused.
bool eGroupManager::enemyCanAttackHero(eGroupCtrl* c, int h) const
{
    Actor* hero = heroActor(h);
    if (!hero || !c || !c->getActor())
        return true;
    const float d = dist(hero->getPos(), c->getActor()->getPos());
    int k = 0;
    for (const eRef<eGroupCtrl>& o : heroInfo[h].enemies)
        if (o.get() != c && o->getActor() && dist(hero->getPos(), o->getActor()->getPos()) <= d)
            ++k;
    return attackersAmount[h] >= k + 1;
}

void eGroupManager::checkEveryEnemyIsRedundantAttacker(int h)
{
    // The ranks are computed and not acted on: each enemy acts on its own
    // check (eGroupCtrl::checkEnemyIsRedundantAttacker).
    if (h < 0 || h >= MAX_HEROES)
        return;
    for (const eRef<eGroupCtrl>& c : heroInfo[h].enemies)
        if (c->attacking)
            (void)getPosInAttackersDistRank(c.get(), h);
}

// ---------------------------------------------------------------------------
// Queries

int eGroupManager::anyGet(const eString& path) const
{
    for (const eRef<Actor>& a : enemies)
        if (a->isInState(path.c_str()))
            return 1;
    return 0;
}

int eGroupManager::meGet(Actor* a, const eString& path)
{
    return a && a->isInState(path.c_str()) ? 1 : 0;
}

// Tells on which side of the line through p along d the point q lies. With p at the origin and d =
// (1, 0), q = (5, 3) compares 0 <= -3, which is false, and gives -1; q = (5, -3) gives 1. Points
// on the line count as 1.
int eGroupManager::checkSide(const ePoint3& p, const ePoint3& d, const ePoint3& q)
{
    const ePoint3 b = p + d;
    return (q.x - p.x) * (p.y - b.y) <= (q.y - p.y) * (p.x - b.x) ? 1 : -1;
}

// Returns the side with fewer of the hero's enemies, with the same signs as checkSide; 0 means a
// tie or no hero. The asking enemy and those attacking are left out.
int eGroupManager::getDesolatedSide(eGroupCtrl* c) const
{
    const int h = c ? c->hero : -1;
    Actor* hero = heroActor(h);
    if (!hero)
        return 0;
    const ePoint3 p = hero->getPos();
    // Direction used when the hero has no observer; otherwise the observer's view, flattened to
    // the ground, decides what counts as left and right.
    ePoint3 d(1.0f, 0.0f, 0.0f);
    if (eObserver* o = getObserverFromActor(hero))
    {
        d = ePoint3(o->dir.x, o->dir.y, 0.0f);
        d = d.normalize();
    }
    int left = 0, right = 0;
    for (const eRef<eGroupCtrl>& o : heroInfo[h].enemies)
    {
        if (!o->getActor() || o->getActor() == c->getActor() || o->attacking)
            continue;
        if (checkSide(p, d, o->getActor()->getPos()) == -1)
            ++left;
        else
            ++right;
    }
    return left > right ? 1 : (left == right ? 0 : -1);
}

// Looks for an active enemy other than a that holds a taken attack coin. The slot is ignored, so
// an attack on any hero counts.
int eGroupManager::isHeroAttackedByOther(Actor* a, int) const
{
    for (int i : activeEnemies)
    {
        const eGroupEnemyInfo& r = enemyInfos[size_t(i)];
        if (r.actor.get() != a && r.coinState == COIN_TAKEN &&
            (r.coinKind == COIN_ATTACK || r.coinKind == COIN_ATTACK2))
            return 1;
    }
    return 0;
}

int eGroupManager::timeToRotate(Actor* a, int) const
{
    Actor* hero = eCurrentHero();
    const float step = sceneStep();
    if (!hero || !a || step == 0.0f)
        return 0;
    const ePoint3 f = (hero->getRot() * kForward).normalize();
    const ePoint3 v = (a->getPos() - hero->getPos()).normalize();
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN, hence the clamp.
    const float angle = std::acos(std::clamp(f % v, -1.0f, 1.0f));
    return eFloatToInt(2.0f * (60.0f / step) * (angle / 3.14159265f));
}

float eGroupManager::calculateThreatForHero()
{
    Actor* hero = eCurrentHero();
    if (!hero)
        return 0.0f;
    float threat = 0.0f;
    for (int i : activeEnemies)
    {
        const float d = std::clamp(dist(enemyInfos[size_t(i)].actor->getPos(), hero->getPos()), 250.0f, 800.0f);
        // Each active enemy adds up to 0.1: the full value at 250 units or nearer, 0.05 at 525 and
        // nothing from 800 on. Ten enemies close by give 1.
        threat += 0.1f * (1.0f - (d - 250.0f) / 550.0f);
    }
    return threat;
}

int eGroupManager::setLAT()
{
    latTime = now();
    return 1;
}

// Tells whether more than x scene steps have passed since the stored time. With a step of 1/60 s,
// x = 30 means half a second. The first call after a reset finds -1, stores the time and answers 1
// at once; later calls do not move the time, which setLAT does.
int eGroupManager::canAnt(float x)
{
    if (latTime == -1.0f)
    {
        latTime = now();
        return 1;
    }
    return now() - latTime > x * sceneStep() ? 1 : 0;
}

// There is no delay: the answer is 0 for every actor.
int eGroupManager::calcFuzzyDelay(Actor*) const
{
    return 0;
}

// ---------------------------------------------------------------------------
// Registration

unsigned int groupManagerRegistration()
{
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    theStaticPool.registerGadget("theGroupManager", &theGroupManager);
    return eGroupManager::_TypeInfo.UID;
}

// Hooks preUpdate into the game application. postUpdate takes another way, through the callback
// that begin adds, so both must be in place for a full step.
void installGroupManager()
{
    eGameApplication::_Hooks.groupManagerPreUpdate = [] { theGroupManager.preUpdate(); };
}
