// The group manager's coins: permissions to walk to an allocated place
// (goto) or to attack the hero (attack, attack2), offered to one enemy at a
// time once per sub-step, under quotas that keep a few enemies attacking, a
// few more walking and the others waiting. The enemy's script takes and
// gives them back through its eGroupCtrl.
#include "game/ai/groups/GroupManager.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>

namespace
{
// The hero's own forward axis; checkProperOrientation turns it by the hero's rotation to get his
// facing in the world.
const ePoint3 kForward(0.0f, -1.0f, 0.0f);

// A mask of 1 is a wildcard that accepts every value, not a test of bit 0. Other masks match on
// any shared bit, so 0xc accepts 4, 8 or 12, and a mask of 0 matches nothing.
bool maskMatches(uint32_t mask, uint32_t v)
{
    return mask == 1 || (v & mask) != 0;
}
} // namespace

void eEvEntries::add(const eEvHistoryEntry& e)
{
    // The oldest entry goes first, which keeps the list in time order; the backward search and the
    // age cut-off in estimateHeroDanger depend on that order.
    if (entries.size() >= size_t(kMax))
        entries.erase(entries.begin());
    entries.push_back(e);
}

// Finds the n-th newest entry that passes all four masks; n of 0 counts as 1. On failure it
// returns 0 and leaves out untouched, so callers must test the result before reading the entry.
int eEvEntries::findLastEntryByStAndKnd(uint32_t a, uint32_t b, uint32_t c, uint32_t d, eEvHistoryEntry& out,
                                        uint32_t n) const
{
    const uint32_t want = n < 1 ? 1 : n;
    uint32_t found = 0;
    for (size_t i = entries.size(); i-- > 0;)
    {
        const eEvHistoryEntry& e = entries[i];
        // The counter sits last in the chain, so it advances only for entries that pass every
        // mask.
        if (maskMatches(a, e.oldState) && maskMatches(b, e.oldKind) && maskMatches(c, e.newState) &&
            maskMatches(d, e.newKind) && ++found == want)
        {
            out = e;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// What an enemy's script asks

int eGroupManager::notify(int kind, Actor* a, int)
{
    // Only kind 6 leaves a notification; other kinds are accepted and ignored with the same result
    // of 1. Key 8 with value 1 is what updateActorCoins sums to detect danger.
    if (kind == 6)
    {
        eGroupNotification n;
        n.key = 8;
        n.value = 1;
        n.time = now();
        n.actor = a;
        notifications.push_back(n);
    }
    return 1;
}

// Moves a record to a new state and kind and logs the change; the old values must be copied before
// they are overwritten. Offers made by updateActorCoins and requestNewPos write the record
// directly, so they leave no log entry. The returned time lets relieveCoin set its delay from the
// same instant.
float eGroupManager::changeCoin(Actor* a, eGroupEnemyInfo& r, int32_t state, int32_t kind)
{
    eEvHistoryEntry e;
    e.actor = a;
    e.time = now();
    e.oldState = uint32_t(r.coinState);
    e.oldKind = uint32_t(r.coinKind);
    e.newState = uint32_t(state);
    e.newKind = uint32_t(kind);
    r.coinState = state;
    r.coinKind = kind;
    coinLog.add(e);
    return e.time;
}

// Takes up a coin that is on offer; for an unknown enemy or a coin in another state nothing
// changes, and the result is still 1.
int eGroupManager::overtakeCoin(Actor* a, int)
{
    eGroupEnemyInfo* r = findInfo(a);
    if (!r || r->coinState != COIN_OFFERED)
        return 1;
    // The heading towards the place is kept because calculateNewPos gives moveDir the largest
    // weight in its next search.
    if (r->coinKind == COIN_GOTO)
        r->moveDir = (r->allocatedPos - a->getPos()).normalize();
    else
    {
        r->keepAway = 0;
        // One distant approaching enemy is sent to lean away instead.
        if (Actor* hero = eCurrentHero())
            for (eGroupEnemyInfo& o : enemyInfos)
                if (&o != r && o.keepAway == 0 && dist(o.actor->getPos(), hero->getPos()) > 270.0f)
                {
                    o.keepAway = 1;
                    o.moveDir = (o.actor->getPos() - hero->getPos()).normalize();
                    break;
                }
        // A zero heading makes the next place search use a random direction in its stead.
        r->moveDir = ePoint3(0.0f, 0.0f, 0.0f);
    }
    changeCoin(a, *r, COIN_TAKEN, r->coinKind);
    return 1;
}

int eGroupManager::relieveCoin(Actor* a, int)
{
    eGroupEnemyInfo* r = findInfo(a);
    if (!r)
        return 1;
    // Backdating by 10 matters because a free enemy becomes needy only when the time is past
    // offerTime. Relieved at 500, it gets 490 and can qualify on the next step.
    r->offerTime = changeCoin(a, *r, COIN_FREE, r->coinKind) - 10.0f;
    return 1;
}

// Takes an attack coin without a prior offer. The count is raised at once so that
// canAttackBeOvertaken sees this attacker before updateActorCoins next rebuilds the number.
int eGroupManager::overtakeAttack(Actor* a, int)
{
    eGroupEnemyInfo* r = findInfo(a);
    if (!r)
        return 1;
    changeCoin(a, *r, COIN_TAKEN, COIN_ATTACK);
    ++attackersCount;
    return 1;
}

int eGroupManager::setCanAttack(Actor* a, int, bool b)
{
    if (eGroupEnemyInfo* r = findInfo(a))
        r->canAttack = b;
    return 1;
}

// x is a percentage of tolerated danger: 25 allows a takeover while the estimate is below 0.25. An
// x of 0 refuses every time, since the estimate is not negative.
bool eGroupManager::canAttackBeOvertaken(Actor* a, int, float x)
{
    x = std::clamp(x, 0.0f, 100.0f);
    return attackersCount <= 10 && checkProperOrientation(a) && estimateHeroDanger() < x / 100.0f;
}

// Adds 0.02 for each matching log entry of the last 1200 and 0.1 for each active enemy within 286
// of the hero. Five entries and three close enemies give 0.1 + 0.3 = 0.4. The sum is not capped at
// 1.
float eGroupManager::estimateHeroDanger()
{
    const float t = now();
    int m = 0;
    eEvHistoryEntry e;
    // Raising n walks back from the newest match; as the log is in time order, the first entry
    // older than 1200 ends the count.
    for (uint32_t n = 1; coinLog.findLastEntryByStAndKnd(1, 0xc, 2, 1, e, n) && !(t - e.time > 1200.0f); ++n)
        ++m;
    int k = 0;
    if (Actor* hero = eCurrentHero())
        for (int i : activeEnemies)
            if (dist(enemyInfos[size_t(i)].actor->getPos(), hero->getPos()) < 286.0f)
                ++k;
    const float near = activeEnemies.empty() ? 0.0f : 0.4f * (0.25f * float(k));
    return 0.6f * (40.0f * float(m) / 1200.0f) + near;
}

bool eGroupManager::checkProperOrientation(Actor* a)
{
    Actor* hero = eCurrentHero();
    if (!hero || !a)
        return false;
    const ePoint3 f = (hero->getRot() * kForward).normalize();
    const ePoint3 v = (a->getPos() - hero->getPos()).normalize();
    // The limit is about 103 degrees to either side of the hero's facing, so enemies slightly
    // behind his shoulders still pass. Without the clamp, rounding could push the dot product past
    // 1 and acos would return NaN.
    return std::acos(std::clamp(f % v, -1.0f, 1.0f)) < 1.7951958f;
}

bool eGroupManager::isAttackGood(Actor* a)
{
    Actor* hero = eCurrentHero();
    if (!hero)
        return false;
    // A hero standing on the enemy's own mesh is enough, whatever the distance. Otherwise the
    // attack range from the group info decides, and an enemy without that gadget is refused.
    if (eNaviMesh* mesh = actorMesh(a))
    {
        ePoint3 c;
        if (mesh->isOnNaviMesh2D(c, hero->getPos()))
            return true;
    }
    Gadget* g = enemyGadget(a, groupInfoIdx, &eGroupInfo::_TypeInfo);
    return g && dist(hero->getPos(), a->getPos()) < static_cast<eGroupInfo*>(g)->attackRng;
}

// ---------------------------------------------------------------------------
// Sorting

int eGroupManager::compare_ActorsByAttack(Actor* a, Actor* b)
{
    // Returns -1 when a scores higher, which puts the best candidate first. Nearness weighs 0.3,
    // having been in the newest matching log entry 0.1, and chance 0.6. At distances 300 and 500,
    // nearness is 1 for a and 1 - 200/800 = 0.75 for b, a lead of only 0.075 before chance.
    Actor* hero = eCurrentHero();
    const ePoint3 h = hero ? hero->getPos() : ePoint3(0.0f, 0.0f, 0.0f);
    const float da = dist(a->getPos(), h), db = dist(b->getPos(), h);
    eEvHistoryEntry e;
    Actor* last = coinLog.findLastEntryByStAndKnd(1, 0xc, 2, 1, e, 1) ? e.actor : nullptr;
    const float s = std::fabs(da + db), m = std::min(da, db);
    const float nearA = s < 0.1f ? 1.0f : 1.0f - (da - m) / s;
    const float nearB = std::fabs(da - db) < 0.1f ? 1.0f : 1.0f - (db - m) / s;
    const float r1 = eRnd::ranf();
    const float r2 = eRnd::ranf();
    const float scoreA = 0.3f * nearA + 0.1f * (a == last ? 1.0f : 0.0f) + 0.6f * r1;
    const float scoreB = 0.3f * nearB + 0.1f * (b == last ? 1.0f : 0.0f) + 0.6f * r2;
    return scoreB < scoreA ? -1 : (scoreB == scoreA ? 0 : 1);
}

// Ranks by how far each distance is from 420, on either side: an enemy at 400 (off by 20) comes
// before one at 470 (off by 50).
int eGroupManager::compare_ActorsByAttack2(Actor* a, Actor* b)
{
    Actor* hero = eCurrentHero();
    const ePoint3 h = hero ? hero->getPos() : ePoint3(0.0f, 0.0f, 0.0f);
    const float ka = std::fabs(dist(a->getPos(), h) - 420.0f), kb = std::fabs(dist(b->getPos(), h) - 420.0f);
    return ka < kb ? -1 : (ka == kb ? 0 : 1);
}

// ---------------------------------------------------------------------------
// The coin step

void eGroupManager::updateAttackAssignments()
{
    // Keeps ten active enemies with keepAway 0 if there are enough. With 7 such and 5 others,
    // min(3, 5) = 3 are switched over. Only when ten are already there can the rare one-for-one
    // swap happen.
    std::vector<eGroupEnemyInfo*> zero, other;
    for (int i : activeEnemies)
    {
        eGroupEnemyInfo& r = enemyInfos[size_t(i)];
        (r.keepAway == 0 ? zero : other).push_back(&r);
    }
    if (zero.size() < 10)
    {
        const size_t n = std::min(10 - zero.size(), other.size());
        for (size_t i = 0; i < n; ++i)
            other[i]->keepAway = 0;
        return;
    }
    if (eRnd::ranf() < 0.001f && !other.empty())
    {
        other[0]->keepAway = 0;
        zero[0]->keepAway = 1;
    }
}

// Sets y, the goto coins to give, and z, the attack coins. With nF 6, freeAtk 3, gotoN 0, holders
// 1 and maxAtk 3, y = min(max(3, 4), 2) = 2 and z = min(4, 2) = 2. Either can come out negative
// when coins already out exceed the limit; the loops that use them then give nothing.
void eGroupManager::coinQuotas(int nF, int freeAtk, int gotoN, int holders, int maxAtk, int& y, int& z)
{
    y = std::min(std::max(nF - freeAtk, eFloatToInt(2.0f * float(nF) / 3.0f)), 2 - gotoN);
    z = std::min(nF - y, maxAtk - holders);
    // One goto coin becomes an attack coin when nobody attacks.
    if (z == 0 && holders == 0 && y > 0 && freeAtk > 0)
    {
        z = 1;
        --y;
    }
}

void eGroupManager::updateActorCoins()
{
    updateAttackAssignments();
    const float t = now();

    // Notifications age out after 1000.
    int dangerSum = 0;
    for (size_t i = 0; i < notifications.size();)
    {
        if (t - notifications[i].time > 1000.0f)
        {
            // The last notification fills the gap, so the index must stay put for that one to be
            // checked too.
            notifications[i] = notifications.back();
            notifications.pop_back();
            continue;
        }
        if (notifications[i].key == 8)
            dangerSum += notifications[i].value;
        ++i;
    }
    const bool danger = dangerSum != 0 && heroInfo[0].enemies.size() > 1;

    // Classification.
    std::vector<Actor*> needy;
    int gotoN = 0, holders = 0, freeAtk = 0;
    for (int i : activeEnemies)
    {
        eGroupEnemyInfo& r = enemyInfos[size_t(i)];
        Actor* a = r.actor.get();
        if (!a->isEnabled())
            continue;
        if (r.coinState == COIN_OFFERED)
        {
            // Withdraws an untaken offer, either because danger arose before its delay ran out or
            // because its event was sent less than 1 ago. An event sent at 100 sets reminderTime
            // to 101; a step at 100.5 that still finds the coin on offer frees it and makes the
            // enemy needy again.
            if ((danger && t <= r.offerTime) || r.reminderTime >= t)
            {
                r.coinState = COIN_FREE;
                needy.push_back(a);
                continue;
            }
            const char* event = r.coinKind == COIN_GOTO     ? "hasGotoCoin"
                                : r.coinKind == COIN_ATTACK ? "hasAttackCoin"
                                : r.coinKind == COIN_ATTACK2 ? "hasAttack2Coin"
                                                             : nullptr;
            // Attack offers and goto offers from outside the ring search are only written when
            // made; their event goes out here, on a later step, once offerTime has passed.
            if (event && t > r.offerTime)
            {
                r.reminderTime = t + 1.0f;
                sendv(a, event);
            }
            if (r.coinKind == COIN_GOTO)
                ++gotoN;
            else
                ++holders;
        }
        else if (r.coinState == COIN_TAKEN)
        {
            if (r.coinKind == COIN_GOTO)
                ++gotoN;
            else
                ++holders;
        }
        else if (r.coinState == COIN_FREE)
        {
            // An enemy out of view or still waiting is not needy but does count in freeAtk, so
            // freeAtk can exceed the number of needy enemies.
            if (posInsideCameraViewCone(a, a->getPos()) && t > r.offerTime)
                needy.push_back(a);
            if (r.canAttack)
                ++freeAtk;
        }
    }
    const int nF = int(needy.size());

    // Goto coins inside the camera's view, announced at once.
    for (Actor* a : needy)
    {
        eGroupEnemyInfo* r = findInfo(a);
        ePoint3 p;
        if (calculatePosInCVC(a, p, unsigned(r->keepAway)))
        {
            r->coinState = COIN_OFFERED;
            r->coinKind = COIN_GOTO;
            r->allocatedPos = p;
            sendv(a, "hasGotoCoin");
        }
    }

    // Quotas.
    int maxAtk = 10;
    // The first active enemy's group info sets the limit for the whole step; 10 stands when there
    // is none.
    if (!activeEnemies.empty())
        if (Gadget* g = enemyGadget(enemyInfos[size_t(activeEnemies[0])].actor.get(), groupInfoIdx,
                                    &eGroupInfo::_TypeInfo))
            maxAtk = static_cast<eGroupInfo*>(g)->maxToAttack;
    int y = 0, z = 0;
    coinQuotas(nF, freeAtk, gotoN, holders, maxAtk, y, z);
    // The attack2 coin comes out of the attack quota: with z of 3 under danger, one attack2 and up
    // to two attack coins are given.
    const int d2 = danger ? std::min(1, z) : 0;

    // The attack2 coin goes to the enemy nearest to 420 from the hero.
    if (d2 > 0 && nF > 1)
    {
        Actor* x = nullptr;
        for (const eGroupNotification& n : notifications)
            if (n.key == 8)
            {
                x = n.actor;
                break;
            }
        bool removed = false;
        // The enemy that raised the alarm is taken out while the attack2 coin is assigned, so it
        // cannot receive it, and is put back afterwards to compete for the other coins.
        for (size_t i = 0; i < needy.size(); ++i)
            if (needy[i] == x)
            {
                needy[i] = needy.back();
                needy.pop_back();
                removed = true;
                break;
            }
        sortActors(needy, [this](Actor* a, Actor* b) { return compare_ActorsByAttack2(a, b); });
        if (!needy.empty())
        {
            Actor* b = needy[0];
            needy[0] = needy.back();
            needy.pop_back();
            // Clearing the list uses up the alarm, so one alarm does not bring a new attack2 coin
            // on every step.
            notifications.clear();
            eGroupEnemyInfo* r = findInfo(b);
            r->coinState = COIN_OFFERED;
            r->coinKind = COIN_ATTACK2;
            r->offerTime = t + 2.0f;
        }
        if (removed)
            needy.push_back(x);
    }

    // Attack coins.
    sortActors(needy, [this](Actor* a, Actor* b) { return compare_ActorsByAttack(a, b); });
    int given = 0;
    // Enemies that fail the tests do not use up quota; the loop goes on to the next best one.
    for (size_t i = 0; i < needy.size() && given < z - d2; ++i)
    {
        Actor* a = needy[i];
        eGroupEnemyInfo* r = findInfo(a);
        if (posInsideCameraViewCone(a, a->getPos()) && r->canAttack && isAttackGood(a))
        {
            r->coinState = COIN_OFFERED;
            r->coinKind = COIN_ATTACK;
            r->offerTime = t + 2.0f;
            ++given;
        }
    }

    // Goto coins elsewhere.
    int gotos = 0;
    for (size_t i = 0; i < needy.size() && gotos < y; ++i)
    {
        Actor* a = needy[i];
        eGroupEnemyInfo* r = findInfo(a);
        // Skips enemies that got a coin from the view search or the attack loop above.
        if (!r->canGoto || r->coinState == COIN_OFFERED)
            continue;
        ePoint3 p;
        if (calculateAllocatedPos(a, p, unsigned(r->keepAway)))
        {
            r->coinState = COIN_OFFERED;
            r->coinKind = COIN_GOTO;
            r->allocatedPos = p;
            r->offerTime = t + 5.0f;
            ++gotos;
        }
    }
    // Rebuilt from the records each step, which replaces the increments made by overtakeAttack; a
    // coin taken that way by an active, enabled enemy is by then among the holders.
    attackersCount = given + holders;
}
