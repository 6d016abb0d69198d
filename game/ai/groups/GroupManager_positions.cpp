// The group manager's places for enemies: a randomised search for a goto
// target on a ring around the hero or ahead of the enemy, rejecting
// candidates outside the factory's box, on the hero's path, crowded by other
// enemies, out of the camera's view or off the enemy's mesh; thrown coins
// (places a thrown object marks for the next few requests); re-targeting of
// enemies on meshes next to the hero's; and sending an enemy to a free
// navigation point of its mesh.
#include "game/ai/groups/GroupManager.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/flock/FlockEx.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/navi/NaviPoint.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Random.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"

#include <cmath>

namespace
{
constexpr float kRadiansPerDegree = 0.0174533f;
// Squared, because it is compared with norm(), which the code here uses as a squared length; the
// real clearance is 320.
constexpr float kClearance2 = 320.0f * 320.0f;

// Whether the actor carries a flock controller; the class is looked up by
// name, so an engine without one treats every actor as without.
bool hasFlockController(Actor* a)
{
    // The lookup runs once, on the first call, and its result is kept, including a null one.
    static const eTypeInfo* flock = eTypeInfo::getTypeInfoByName("eFlockEx");
    return flock && findGadgetIndex(a, flock) >= 0;
}
} // namespace

// Draws up to 50 random candidates and returns the first that passes every test. On failure out is
// left untouched; that happens too with no hero or when the enemy has no mesh. The flags switch
// single tests on, so a caller that gets false can try again with fewer demands.
bool eGroupManager::calculateNewPos(Actor* a, ePoint3& out, unsigned int away, bool aroundHero, bool spread,
                                    bool roomAround, bool allowQ12, bool allowQ48, bool heroZone)
{
    Actor* hero = eCurrentHero();
    eNaviMesh* mesh = actorMesh(a);
    if (!a || !hero)
        return false;
    const ePoint3 e = a->getPos();
    const ePoint3 h = hero->getPos();
    Actor* factory = a->getOwner();
    Actor* hero0 = heroActor(0);
    const bool inBox = hero0 && isPosInsideBox(hero0->getPos(), factory, 0.0f);
    const bool onHeroMesh = mesh == eFlockEx::_HeroNaviInfo._mesh;
    float surround = 1020.0f, close = 220.0f, minDist = 320.0f, maxDist = 620.0f;
    if (Gadget* g = enemyGadget(a, groupInfoIdx, &eGroupInfo::_TypeInfo))
    {
        const eGroupInfo* gi = static_cast<eGroupInfo*>(g);
        // The group info's distances replace the defaults only when its findGoodShotPos is set.
        if (gi->findGoodShotPos)
        {
            surround = gi->surroundZone;
            close = gi->closeZone;
            minDist = gi->minDistToNextPos;
            maxDist = gi->maxDistToNextPos;
        }
    }
    const eGroupEnemyInfo* record = findInfo(a);
    const ePoint3 moveDir = record ? record->moveDir : ePoint3(0.0f, 0.0f, 0.0f);
    // The orientation test can reject something only if one of the two flags is off, so it is
    // skipped when both are on.
    const bool orient = !(allowQ12 && allowQ48) && hasFlockController(a);
    static const ePoint3 kRoom[8] = {ePoint3(200, 0, 0),    ePoint3(0, 200, 0),     ePoint3(-200, 0, 0),
                                     ePoint3(0, -200, 0),   ePoint3(200, 200, 0),   ePoint3(200, -200, 0),
                                     ePoint3(-200, 200, 0), ePoint3(-200, -200, 0)};

    for (int attempt = 0; attempt < 50; ++attempt)
    {
        ePoint3 c;
        if (aroundHero)
        {
            const float angle = eRnd::ranf() * 360.0f * kRadiansPerDegree;
            const ePoint3 d(std::cos(angle), std::sin(angle), 0.0f);
            // The radius runs from close to surround: with the defaults and a draw of 0.5 the
            // candidate lies 220 + 800 * 0.5 = 620 from the hero.
            c = h + d * (close + (surround - close) * eRnd::ranf());
        }
        else
        {
            const float angle = eRnd::ranf() * 360.0f * kRadiansPerDegree;
            const ePoint3 r(std::cos(angle), std::sin(angle), 0.0f);
            const ePoint3 t = (h - e).normalize();
            const ePoint3 base = away == 0 ? t : -t;
            const ePoint3 p = moveDir.norm() == 0.0f ? r : moveDir.normalize();
            // The heading mixes 0.33 towards or away from the hero, 0.2 chance and 0.47 of the
            // last movement; with no last movement chance gets 0.67. Normalising keeps the weights
            // from changing the step length, which is 470 for the defaults and a draw of 0.5.
            const ePoint3 n = (base * 0.33f + r * 0.2f + p * 0.47f).normalize();
            c = e + n * (minDist + (maxDist - minDist) * eRnd::ranf());
        }
        if (orient)
        {
            int q = 0;
            eFlockEx::checkOrientation(a, c, q);
            if ((!allowQ12 && (q == 1 || q == 2)) || (!allowQ48 && (q == 4 || q == 8)))
                continue;
        }
        // This moves the candidate, so it has to come before the distance tests below. A hero
        // outside the box makes the allowed area 200 narrower on each side.
        if (factory)
            clampToGizmoPart(a, c, inBox ? 0.0f : 200.0f);
        const float dH = dist(c, h), dE = dist(c, e);
        // The ring limits apply only while the enemy shares the hero's mesh and the hero is inside
        // the factory's box.
        if (heroZone && onHeroMesh && inBox && !(close < dH && dH < surround))
            continue;
        if (!aroundHero && !(minDist < dE && dE < maxDist))
            continue;
        if (!clearOfHero(e, c, h))
            continue;
        // Both measures start at 100 and only go down, so asking for 100 means that not a single
        // listed neighbour may be near the place or the way to it.
        if (spread && (calculateDispersionInPt(a, c) < 100.0f || calculateDispersionInPath(a, e, c) < 100.0f))
            continue;
        if (!posInsideCameraViewCone(a, c))
            continue;
        if (!mesh)
            continue;
        ePoint3 clamped;
        if (!mesh->isOnNaviMesh2D(clamped, c))
            continue;
        // The point the mesh hands back becomes the answer, and the room test below is made around
        // it.
        c = clamped;
        if (roomAround)
        {
            bool room = true;
            // Probes 200 along each axis and the four corners, about 283 away; one probe off the
            // mesh rejects the place.
            for (const ePoint3& o : kRoom)
            {
                ePoint3 ignored;
                if (!mesh->isOnNaviMesh2D(ignored, c + o))
                {
                    room = false;
                    break;
                }
            }
            if (!room)
                continue;
        }
        out = c;
        return true;
    }
    return false;
}

// Projects the hero onto the line from e to c and refuses only if he is within 320 of it and the
// foot lies between the ends. For e at 0, c at 600 along x and the hero at (300, 100), the foot is
// (300, 0) and the path is refused. A hero at (700, 0) lies beyond c, so the path is accepted.
bool eGroupManager::clearOfHero(const ePoint3& e, const ePoint3& c, const ePoint3& h)
{
    const ePoint3 ec = c - e;
    const float len2 = ec.norm();
    // A path of no length has no line to project onto, and the division below would be by zero.
    if (len2 == 0.0f)
        return true;
    const ePoint3 q = e + ec * (((h - e) % ec) / len2);
    return !((h - q).norm() < kClearance2 && ((e - q) % (c - q)) < 0.0f);
}

bool eGroupManager::calculateAllocatedPos(Actor* a, ePoint3& out, unsigned int away)
{
    return calculateNewPos(a, out, away, false, true, true, true, true, true);
}

// The ring form of the search; away is passed on but has no effect, as only the other form reads
// it.
bool eGroupManager::calculatePosInCVC(Actor* a, ePoint3& out, unsigned int away)
{
    return calculateNewPos(a, out, away, true, true, true, true, true, true);
}

// Gives the enemy a goto offer and announces it at once. A thrown coin's place is used first, then
// the search. On success whatever coin the record held is overwritten; on failure it stays as it
// was.
bool eGroupManager::requestNewPos(Actor* a, int, bool aroundHero, unsigned int away, bool roomAround, bool allowQ12,
                                  bool allowQ48, bool heroZone)
{
    eGroupEnemyInfo* r = findInfo(a);
    if (!r)
        return false;
    ePoint3 pos;
    bool thrown = false;
    if (thrownCoins > 0 && !coinPositions.empty())
    {
        const ePoint3 l = coinPositions.back();
        if (eNaviMesh* mesh = actorMesh(a))
        {
            ePoint3 c = l;
            // The boundary point found must lie within 100 of the thrown coin, otherwise the
            // normal search runs. The enemy is sent to the coin's own position, and the remaining
            // number drops only when the coin is really used.
            if (mesh->moveToBoundary(c, l, false, false, true) != -1 && dist(c, l) < 100.0f)
            {
                pos = l;
                --thrownCoins;
                thrown = true;
            }
        }
    }
    // Spread is passed as false, so places found here may be close to other enemies.
    if (!thrown && !calculateNewPos(a, pos, away, aroundHero, false, roomAround, allowQ12, allowQ48, heroZone))
        return false;
    r->allocatedPos = pos;
    r->coinState = COIN_OFFERED;
    r->coinKind = COIN_GOTO;
    r->offerTime = now() + 5.0f;
    sendv(a, thrown ? "hasGotoThrownCoin" : "hasGotoCoin");
    return true;
}

// An unknown enemy gets the origin, which cannot be told apart from a place that happens to be
// there.
ePoint3 eGroupManager::getAllocatedPos(Actor* a)
{
    const eGroupEnemyInfo* r = findInfo(a);
    return r ? r->allocatedPos : ePoint3(0.0f, 0.0f, 0.0f);
}

bool eGroupManager::posInsideCameraViewCone(Actor*, const ePoint3& p)
{
    return eFlockEx::posInsideCameraViewCone(p, 50.0f);
}

// Pulls p into the owner's box, whose full side lengths are in fields 7 to 9. With a side of 1000
// and a margin of 200, hx is 300, so a local x of 450 becomes 300. Height is compared but not
// changed. False means that p was already inside or that the owner has no usable box.
bool eGroupManager::clampToGizmoPart(Actor* a, ePoint3& p, float margin)
{
    Actor* f = a ? a->getOwner() : nullptr;
    if (!f || f->fields.count < 10)
        return false;
    const float sx = f->fields[7].f, sy = f->fields[8].f, sz = f->fields[9].f;
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return false;
    const eQuat rot = f->getLocalRot();
    const ePoint3 origin = f->getLocalPos();
    // In the owner's frame the box is aligned with the axes, so each coordinate can be limited
    // separately before p is rotated back.
    ePoint3 l = rot.inverse() * (p - origin);
    const float hx = sx * 0.5f - margin, hy = sy * 0.5f - margin, hz = sz * 0.5f;
    if (std::fabs(l.x) <= hx && std::fabs(l.y) <= hy && std::fabs(l.z) <= hz)
        return false;
    l.x = l.x > hx ? hx : (l.x < -hx ? -hx : l.x);
    l.y = l.y > hy ? hy : (l.y < -hy ? -hy : l.y);
    p = rot * l + origin;
    return true;
}

// Starts at 100 and takes off an equal share for each other listed actor within 320 of p. The
// share divides by the whole list, which may include the enemy itself: with four listed and two
// close by, the result is 50. An enemy without an entry counts as uncrowded.
float eGroupManager::calculateDispersionInPt(Actor* a, const ePoint3& p) const
{
    const eActorNaviInfo* entry = findNaviEntry(a);
    if (!entry)
        return 100.0f;
    const float share = 100.0f / float(entry->actors.size());
    float d = 100.0f;
    for (const eRef<Actor>& o : entry->actors)
        if (o.get() != a && (o->getPos() - p).norm() < kClearance2)
            d -= share;
    return d;
}

float eGroupManager::calculateDispersionInPath(Actor* a, const ePoint3& from, const ePoint3& to) const
{
    const eActorNaviInfo* entry = findNaviEntry(a);
    if (!entry)
        return 100.0f;
    const ePoint3 seg = to - from;
    const float len2 = seg.norm();
    if (len2 == 0.0f)
        return 100.0f;
    const float share = 100.0f / float(entry->actors.size());
    float d = 100.0f;
    for (const eRef<Actor>& o : entry->actors)
    {
        if (o.get() == a)
            continue;
        const ePoint3 op = o->getPos();
        // The same test as in clearOfHero: an actor counts only if it is beside the stretch
        // between the ends. Five listed actors with one beside the path give 80, which
        // calculateNewPos refuses.
        const ePoint3 q = from + seg * (((op - from) % seg) / len2);
        if ((op - q).norm() < kClearance2 && ((from - q) % (to - q)) < 0.0f)
            d -= share;
    }
    return d;
}

void eGroupManager::setLastCoinPos(ePoint3 p)
{
    if (coinPositions.size() >= 5)
        coinPositions.erase(coinPositions.begin());
    coinPositions.push_back(p);
    // The number starts again at 5 with each throw and does not add up, so five requests may use
    // the newest position. Older positions are stored but not read by requestNewPos.
    thrownCoins = 5;
    for (int i : activeEnemies)
        sendv(enemyInfos[size_t(i)].actor.get(), "coinThrown");
}

ePoint3 eGroupManager::getLastCoinPos()
{
    return coinPositions.empty() ? ePoint3(0.0f, 0.0f, 0.0f) : coinPositions.back();
}

void eGroupManager::handleAdjacentNMs()
{
    Actor* hero = eCurrentHero();
    if (!hero)
        return;
    const ePoint3 h = hero->getPos();
    for (int m = 0; m < theNaviWorld._meshes.count; ++m)
    {
        eNaviMesh* mesh = theNaviWorld._meshes[m];
        ePoint3 c = h;
        const int b = mesh->moveToBoundary(c, h, false, false, true);
        const float d = dist2D(c, h);
        // A mesh the hero is practically standing at, within 0.1, is left out, as is one 700 or
        // more away.
        if (b == -1 || !(0.1f < d && d < 700.0f))
            continue;
        for (const eActorNaviInfo& n : naviInfos)
        {
            if (n.mesh != mesh)
                continue;
            // A copy: the search below may not change the list, but the
            // records it finds are written.
            const std::vector<eRef<Actor>> actors = n.actors;
            for (const eRef<Actor>& a : actors)
            {
                eGroupEnemyInfo* r = findInfo(a.get());
                // The reach grows with the gap to the mesh: at d of 300, enemies closer than 500
                // to the hero are moved. A goto kind stays in the record even after relieveCoin,
                // so such an enemy is left alone until it gets another kind of coin.
                if (!r || dist2D(a->getPos(), h) >= 200.0f + d || r->coinKind == COIN_GOTO)
                    continue;
                ePoint3 p;
                if (calculateNewPos(a.get(), p, 1, true, false, true, true, true, true))
                {
                    r->allocatedPos = p;
                    // The coin goes straight to taken, without an offer, so the enemy need not
                    // call overtakeCoin.
                    r->coinState = COIN_TAKEN;
                    r->coinKind = COIN_GOTO;
                    sendv(a.get(), "dangerFromHero");
                }
            }
            break;
        }
    }
}

bool eGroupManager::sendToNmPt(Actor* a)
{
    if (naviMeshHelperIdx < 0)
        return false;
    eNaviMesh* mesh = actorMesh(a);
    if (!mesh)
        return false;
    eNaviMeshHelper* mine = static_cast<eNaviMeshHelper*>(enemyGadget(a, naviMeshHelperIdx, &eNaviMeshHelper::_TypeInfo));
    std::vector<eTransform*> taken;
    // Points that other enemies' helpers already hold are gathered first, so that two enemies are
    // not sent to the same one.
    for (const eRef<Actor>& o : enemies)
        if (o.get() != a)
            if (Gadget* g = enemyGadget(o.get(), naviMeshHelperIdx, &eNaviMeshHelper::_TypeInfo))
                if (eTransform* t = static_cast<eNaviMeshHelper*>(g)->naviPoint)
                    taken.push_back(t);
    const ePoint3 e = a->getPos();
    for (int i = 0; i < mesh->_naviPoints.count; ++i)
    {
        eNaviPoint* p = mesh->_naviPoints[i];
        if (!p || dist2D(p->getPos(), e) < 50.1f)
            continue;
        bool isTaken = false;
        for (eTransform* t : taken)
            isTaken = isTaken || t == p;
        // Each suitable point is also passed over by chance about half the time, which varies the
        // choice. False therefore does not mean that no point is free, and a later call may
        // succeed.
        if (isTaken || !(eRnd::ranf() < 0.5f) || !isPosInsideBox(p->getPos(), a->getOwner(), 0.0f))
            continue;
        mine->gotoNaviPt(p);
        return true;
    }
    return false;
}
