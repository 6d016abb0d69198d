// Places round the hero: the search's ring, its clearance from the hero and
// from other enemies, thrown coins, the factory box, enemies on a mesh next
// to the hero's, and free navigation points.
#include "game/ai/GroupWorld.h"

#include "game/ai/flock/FlockEx.h"
#include "game/ai/navi/NaviPoint.h"
#include "engine/core/MathFuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// With "findGoodShotPos" false the ring round the hero spans 220..1020
// whatever the zone properties say; with it set the properties hold.
TEST(GroupPositions, RingFollowsFindGoodShotPos)
{
    GroupWorld w(squareOf(8000.0f));
    const ePoint3 h(4000.0f, 4000.0f, 0.0f);
    w.addHero(h);
    Actor* e = w.addEnemy(ePoint3(4600.0f, 4000.0f, 0.0f));
    eGroupInfo* info = GroupWorld::gadget<eGroupInfo>(e);
    info->closeZone = 3000.0f;
    info->surroundZone = 3500.0f;
    w.subStep();
    for (int pass = 0; pass < 2; ++pass)
    {
        info->findGoodShotPos = pass == 1;
        const float lo = pass == 1 ? 3000.0f : 220.0f, hi = pass == 1 ? 3500.0f : 1020.0f;
        float dmin = 1e9f, dmax = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            ePoint3 p;
            ASSERT_TRUE(theGroupManager.calculateNewPos(e, p, 0, true, false, false, true, true, false));
            const float d = dist2D(p, h);
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
            EXPECT_TRUE(theGroupManager.posInsideCameraViewCone(e, p));
        }
        EXPECT_GE(dmin, lo - 0.01f);
        EXPECT_LE(dmax, hi + 0.01f);
        EXPECT_LT(dmin, lo + 0.15f * (hi - lo)) << "the ring is used down to its inner edge";
        EXPECT_GT(dmax, hi - 0.15f * (hi - lo));
    }
}

// The walk may not pass within 320 of the hero; the nearest point counts only
// strictly between the ends.
TEST(GroupPositions, HeroClearance)
{
    const ePoint3 e(0.0f, 0.0f, 0.0f), c(1000.0f, 0.0f, 0.0f);
    struct Row
    {
        ePoint3 h;
        bool clear;
    };
    const Row rows[] = {
        {ePoint3(500.0f, 319.0f, 0.0f), false},
        {ePoint3(500.0f, 321.0f, 0.0f), true},
        {ePoint3(-100.0f, 10.0f, 0.0f), true},  // behind the start
        {ePoint3(1100.0f, 10.0f, 0.0f), true},  // beyond the end
        {ePoint3(500.0f, 0.0f, 319.0f), false}, // measured in space
    };
    for (const Row& r : rows)
        EXPECT_EQ(eGroupManager::clearOfHero(e, c, r.h), r.clear) << r.h;
    EXPECT_TRUE(eGroupManager::clearOfHero(e, e, e)) << "no walk at all";
}

// Two enemies on one mesh: a neighbour within 320 of the point (or of the
// path) takes half of the dispersion away.
TEST(GroupPositions, DispersionCountsNeighbours)
{
    GroupWorld w(squareOf(4000.0f));
    w.addHero(ePoint3(500.0f, 500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(1000.0f, 1000.0f, 0.0f));
    w.addEnemy(ePoint3(2000.0f, 1000.0f, 0.0f));
    EXPECT_FLOAT_EQ(theGroupManager.calculateDispersionInPt(a, ePoint3(2000.0f, 1300.0f, 0.0f)), 100.0f)
        << "in no entry yet";
    w.subStep();
    eGroupManager& m = theGroupManager;
    EXPECT_FLOAT_EQ(m.calculateDispersionInPt(a, ePoint3(2000.0f, 1319.0f, 0.0f)), 50.0f);
    EXPECT_FLOAT_EQ(m.calculateDispersionInPt(a, ePoint3(2000.0f, 1321.0f, 0.0f)), 100.0f);
    EXPECT_FLOAT_EQ(m.calculateDispersionInPath(a, ePoint3(1000.0f, 1300.0f, 0.0f), ePoint3(3000.0f, 1300.0f, 0.0f)),
                    50.0f);
    EXPECT_FLOAT_EQ(m.calculateDispersionInPath(a, ePoint3(2500.0f, 1300.0f, 0.0f), ePoint3(3000.0f, 1300.0f, 0.0f)),
                    100.0f)
        << "the nearest point lies before the path";
}

// A thrown coin answers five requests, then the search takes over; a coin
// far from the requester's mesh is never used and not spent.
TEST(GroupPositions, ThrownCoins)
{
    GroupWorld w(squareOf(4000.0f), "  int _thrown\n  int _goto\n"
                                    "  when me.hasGotoThrownCoin() { _thrown = _thrown + 1 }\n"
                                    "  when me.hasGotoCoin() { _goto = _goto + 1 }\n");
    ASSERT_TRUE(w.compiled->ok());
    w.addHero(ePoint3(1000.0f, 2000.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(1600.0f, 2000.0f, 0.0f));
    w.subStep();
    eGroupManager& m = theGroupManager;
    EXPECT_TRUE(m.getLastCoinPos() == ePoint3(0.0f, 0.0f, 0.0f)) << "no coin yet";
    const ePoint3 coin(2500.0f, 2100.0f, 0.0f);
    m.setLastCoinPos(coin);
    EXPECT_EQ(m.thrownCoins, 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(status(GroupWorld::ctrl(e), "requestNewPos"), 1) << i;
        EXPECT_TRUE(m.getAllocatedPos(e) == coin) << i;
    }
    EXPECT_EQ(m.thrownCoins, 0);
    EXPECT_EQ(GroupWorld::record(e)->coinState, COIN_OFFERED);
    EXPECT_EQ(GroupWorld::record(e)->coinKind, COIN_GOTO);
    EXPECT_EQ(status(GroupWorld::ctrl(e), "requestNewPos"), 1);
    EXPECT_FALSE(m.getAllocatedPos(e) == coin) << "the search's own place";
    const int32_t* cells = &e->fields[w.compiled->field("_thrown")].i;
    EXPECT_EQ(cells[0], 5);

    // Far off the mesh: the search answers and the coin stays.
    m.setLastCoinPos(ePoint3(9000.0f, 2000.0f, 0.0f));
    EXPECT_EQ(status(GroupWorld::ctrl(e), "requestNewPos"), 1);
    EXPECT_EQ(m.thrownCoins, 5);
    EXPECT_EQ(m.coinPositions.size(), 2u);
    for (int i = 0; i < 6; ++i)
        m.setLastCoinPos(ePoint3(float(i), 0.0f, 0.0f));
    EXPECT_EQ(m.coinPositions.size(), 5u);
    EXPECT_TRUE(m.getLastCoinPos() == ePoint3(5.0f, 0.0f, 0.0f));
}

// The factory box pulls a point 300 beyond its edge to 200 inside with
// margin 200, in the factory's own frame; without a box nothing moves.
TEST(GroupPositions, ClampToFactoryBox)
{
    GroupWorld w(squareOf(4000.0f));
    const float s = std::sin(0.25f * 3.14159265f), c = std::cos(0.25f * 3.14159265f);
    eRef<Actor> factory = makeFactory(ePoint3(2000.0f, 2000.0f, 0.0f), 1000.0f, 600.0f, 400.0f);
    GroupWorld::place(factory.get(), ePoint3(2000.0f, 2000.0f, 0.0f), eQuat(0.0f, 0.0f, s, c)); // 90 degrees
    Actor* e = w.addEnemy(ePoint3(2000.0f, 2000.0f, 0.0f), factory.get());
    const eQuat rot = factory->getLocalRot();
    auto world = [&](float x, float y, float z) { return rot * ePoint3(x, y, z) + factory->getLocalPos(); };
    ePoint3 p = world(800.0f, 100.0f, 50.0f);
    EXPECT_TRUE(eGroupManager::clampToGizmoPart(e, p, 200.0f));
    expectNear(p, world(300.0f, 100.0f, 50.0f), 0.01f);
    p = world(100.0f, -100.0f, 350.0f); // outside only in height: z is kept
    EXPECT_TRUE(eGroupManager::clampToGizmoPart(e, p, 0.0f));
    expectNear(p, world(100.0f, -100.0f, 350.0f), 0.01f);
    p = world(250.0f, 50.0f, 0.0f);
    EXPECT_FALSE(eGroupManager::clampToGizmoPart(e, p, 200.0f));
    EXPECT_TRUE(eGroupManager::isPosInsideBox(world(699.0f, 0.0f, 0.0f), factory.get(), 200.0f));
    EXPECT_FALSE(eGroupManager::isPosInsideBox(world(701.0f, 0.0f, 0.0f), factory.get(), 200.0f));
    factory->fields[8].f = 0.0f; // no box
    p = world(5000.0f, 0.0f, 0.0f);
    EXPECT_FALSE(eGroupManager::clampToGizmoPart(e, p, 0.0f));
    EXPECT_TRUE(eGroupManager::isPosInsideBox(p, factory.get(), 0.0f));
}

// The hero just off the enemies' mesh: enemies near it are sent round the
// hero with "dangerFromHero", except those whose last coin was a goto coin.
TEST(GroupPositions, AdjacentMeshSendsEnemiesRoundTheHero)
{
    NaviCacheModel model = squareOf(1000.0f);
    addCells(model, "naviMeshYard", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, 1500.0f, 0.0f, 0, 1300.0f,
             -1500.0f);
    GroupWorld w(model, "  int _danger\n  when me.dangerFromHero() { _danger = _danger + 1 }\n");
    ASSERT_TRUE(w.compiled->ok());
    w.addHero(ePoint3(900.0f, 500.0f, 0.0f));
    Actor* attacker = w.addEnemy(ePoint3(1450.0f, 500.0f, 0.0f));
    Actor* walker = w.addEnemy(ePoint3(1450.0f, 700.0f, 0.0f));
    w.subStep();
    eGroupManager& m = theGroupManager;
    ASSERT_NE(m.actorMesh(attacker), m.heroInfo[0].naviInfo._mesh);
    m.overtakeAttack(attacker, 0);
    GroupWorld::record(walker)->coinKind = COIN_GOTO;
    const ePoint3 before = m.getAllocatedPos(walker);
    m.handleAdjacentNMs();
    eGroupEnemyInfo* r = GroupWorld::record(attacker);
    EXPECT_EQ(r->coinState, COIN_TAKEN);
    EXPECT_EQ(r->coinKind, COIN_GOTO);
    EXPECT_GT(dist2D(r->allocatedPos, ePoint3(900.0f, 500.0f, 0.0f)), 219.0f);
    EXPECT_EQ(attacker->fields[w.compiled->field("_danger")].i, 1);
    EXPECT_EQ(walker->fields[w.compiled->field("_danger")].i, 0);
    EXPECT_TRUE(m.getAllocatedPos(walker) == before);
}

// Navigation points: one within 50.1 of the enemy is never chosen; a far one
// is chosen on some calls (a coin toss each time) and then counts as taken
// for the other enemies.
TEST(GroupPositions, SendToFreeNavigationPoint)
{
    GroupWorld w(squareOf(4000.0f), "  int _sent\n  when nmh.gotoNaviPtFromNmh() { _sent = _sent + 1 }\n");
    ASSERT_TRUE(w.compiled->ok());
    w.addHero(ePoint3(500.0f, 500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(2000.0f, 2000.0f, 0.0f));
    Actor* b = w.addEnemy(ePoint3(2500.0f, 2500.0f, 0.0f));
    w.subStep();
    eNaviMesh* mesh = theGroupManager.actorMesh(a);
    ASSERT_NE(mesh, nullptr);
    eRef<eNaviPoint> near = new eNaviPoint();
    GroupWorld::place(near.get(), ePoint3(2050.0f, 2000.0f, 0.0f));
    mesh->_naviPoints.add(near.get());
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(theGroupManager.sendToNmPt(a));
    eRef<eNaviPoint> far = new eNaviPoint();
    GroupWorld::place(far.get(), ePoint3(3000.0f, 3000.0f, 0.0f));
    mesh->_naviPoints.add(far.get());
    int yes = 0;
    for (int i = 0; i < 40; ++i)
        yes += theGroupManager.sendToNmPt(a) ? 1 : 0;
    EXPECT_GT(yes, 5);
    EXPECT_LT(yes, 35);
    EXPECT_EQ(GroupWorld::helper(a)->naviPoint, far.get());
    EXPECT_EQ(a->fields[w.compiled->field("_sent")].i, yes);
    for (int i = 0; i < 20; ++i)
        if (theGroupManager.sendToNmPt(b))
        {
            EXPECT_EQ(GroupWorld::helper(b)->naviPoint, near.get()) << "the far point is a's";
        }
    mesh->_naviPoints.empty();
}
