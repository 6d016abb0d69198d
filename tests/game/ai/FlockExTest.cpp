// The flock controller on a square mesh: enemies of one compiled script
// with their group gadgets and eFlockEx, heroes in the player slots.
#include "game/ai/GroupWorld.h"

#include "game/ai/flock/FlockEx.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Spline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
std::string flockBody(const std::string& props)
{
    return "  float _radius\n  gadget eFlockEx flock\n" + props;
}

eFlockEx* flock(Actor* a)
{
    return GroupWorld::gadget<eFlockEx>(a);
}

void setRadius(Actor* a, float r)
{
    ASSERT_GT(a->fields.count, 0);
    a->fields[0].f = r;
}

// n updates of the helpers and the flock controllers.
void run(GroupWorld& w, int n)
{
    for (int i = 0; i < n; ++i)
    {
        w.subStep();
        for (eRef<Actor>& a : w.enemies)
            if (eFlockEx* f = flock(a.get()))
                f->update(&w.clock);
        for (eRef<Actor>& a : w.enemies)
            a->prevWorldSRP = a->worldSRP, a->worldSRP = a->localSRP;
    }
}
} // namespace

// With a fixed speed the enemy closes on the hero along the line to it and
// turns towards its way by 0.3 of the gap per update.
TEST(FlockEx, WalksToTheHero)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.forceSpeed = 50.0\n  prop flock.separation = 0.0\n"));
    w.addHero(ePoint3(500.0f, 1500.0f, 0.0f));
    Actor* e = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    eFlockEx* f = flock(e);
    ASSERT_NE(f, nullptr);
    run(w, 6);
    const ePoint3 p = e->getLocalPos();
    EXPECT_NEAR(p.x, 500.0f, 0.5f);
    EXPECT_GT(p.y, 600.0f);
    EXPECT_NEAR(f->dir.y, 1.0f, 1e-3f);
    // The facing is (0, -1, 0) turned by the heading; after six updates of
    // 0.3 it is most of the way round to +y.
    const ePoint3 fwd = e->getLocalRot() * ePoint3(0.0f, -1.0f, 0.0f);
    EXPECT_GT(fwd.y, 0.5f);
    EXPECT_EQ(status(f, "isMakingProgress"), 1);
}

// Without a tracked actor the default target stops the update; the speed
// message then gives 0.
TEST(FlockEx, NoHeroNoMotion)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.forceSpeed = 50.0\n"));
    Actor* e = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    run(w, 3);
    EXPECT_NEAR(e->getLocalPos().y, 500.0f, 1e-3f);
    flock(e)->recalcSpeedToHeroFromAnim();
    EXPECT_EQ(flock(e)->forceSpeed, 0.0f);
}

// The plain repulsion: a unit push within 1, 1/L beyond; nothing alone.
TEST(FlockEx, PlainRepulsion)
{
    const float rows[][2] = {{0.5f, 1.0f}, {4.0f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& r : rows)
    {
        GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.useOldSeparation = true\n"));
        Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
        eFlockEx* f = flock(a);
        EXPECT_NEAR(f->getSeparationVector(ePoint3()).length(), 0.0f, 1e-6f) << "alone";
        Actor* b = w.addEnemy(ePoint3(500.0f - r[0], 500.0f, 0.0f));
        GroupWorld::place(a, ePoint3(500.0f, 500.0f, 0.0f));
        GroupWorld::place(b, ePoint3(500.0f - r[0], 500.0f, 0.0f));
        const ePoint3 s = f->getSeparationVector(ePoint3());
        EXPECT_NEAR(s.x, r[1], 1e-4f) << r[0];
        EXPECT_NEAR(s.y, 0.0f, 1e-5f);
    }
}

// The obstacle search: neighbours too high or too far are ignored; two
// circles closer than 2r merge through their far rims; one behind is
// dropped unless the enemy faces its target.
TEST(FlockEx, ObstacleSearch)
{
    GroupWorld w(squareOf(4000.0f), flockBody(""));
    Actor* me = w.addEnemy(ePoint3(1000.0f, 1000.0f, 0.0f));
    Actor* o1 = w.addEnemy(ePoint3(1000.0f, 900.0f, 0.0f));
    Actor* o2 = w.addEnemy(ePoint3(1000.0f, 840.0f, 0.0f));
    setRadius(me, 20.0f);
    setRadius(o1, 30.0f);
    setRadius(o2, 30.0f);
    GroupWorld::place(me, ePoint3(1000.0f, 1000.0f, 0.0f)); // faces -y: the others lie ahead
    GroupWorld::place(o1, ePoint3(1000.0f, 900.0f, 0.0f));
    GroupWorld::place(o2, ePoint3(1000.0f, 840.0f, 0.0f));
    eFlockEx* f = flock(me);
    ePoint3 c;
    float r = 0.0f;
    // me's own circle (rim 0) stays best: o1's rim is 70 away with a gap of
    // 50 >= 2r, and o2 lies inside neither and no nearer.
    f->findNearestObstacle(c, r);
    EXPECT_NEAR(r, 20.0f, 1e-3f);

    // Nearer than 2r: o1 merges with me through the far rims.
    GroupWorld::place(o1, ePoint3(1000.0f, 950.0f, 0.0f)); // gap 0
    f->findNearestObstacle(c, r);
    // Far rims: me's at y = 1020, o1's at 920: centre 970, radius 50.
    EXPECT_NEAR(c.y, 970.0f, 1e-2f);
    EXPECT_NEAR(r, 50.0f, 1e-2f);

    // Too high: o1 is ignored.
    GroupWorld::place(o1, ePoint3(1000.0f, 950.0f, 201.0f));
    f->findNearestObstacle(c, r);
    EXPECT_NEAR(r, 20.0f, 1e-3f);

    // With invertDir the enemy looks backwards: the merged circle ahead is
    // dropped, unless the enemy faces its target.
    GroupWorld::place(o1, ePoint3(1000.0f, 950.0f, 0.0f));
    f->invertDir = true;
    f->findNearestObstacle(c, r);
    EXPECT_EQ(r, 0.0f);
    f->useETargetingFuncionality = true;
    f->findNearestObstacle(c, r);
    EXPECT_NEAR(r, 50.0f, 1e-2f);
}

// Obstacle avoidance: a lone enemy gets nothing; inside the grown circle
// heading at its centre the push goes sideways, at the centre none.
TEST(FlockEx, AvoidanceInsideTheCircle)
{
    GroupWorld w(squareOf(4000.0f), flockBody(""));
    Actor* me = w.addEnemy(ePoint3(1000.0f, 1000.0f, 0.0f));
    setRadius(me, 20.0f);
    eFlockEx* f = flock(me);
    const ePoint3 p1(1000.0f, 1000.0f, 0.0f);
    EXPECT_NEAR(f->getSeparationVector(p1, ePoint3(1000.0f, 0.0f, 0.0f), ePoint3(0.0f, -1.0f, 0.0f)).length(), 0.0f,
                1e-6f);

    Actor* o = w.addEnemy(ePoint3(1000.0f, 960.0f, 0.0f));
    setRadius(o, 30.0f);
    GroupWorld::place(me, p1);
    GroupWorld::place(o, ePoint3(1000.0f, 975.0f, 0.0f)); // rims overlap: merged circle round both
    ePoint3 c;
    float r = 0.0f;
    f->findNearestObstacle(c, r);
    ASSERT_GT(r, 0.0f);
    // Heading straight at the centre: the push is sideways, on the side the
    // heading leans to.
    const ePoint3 toCentre = (c - p1).normalize() + ePoint3(0.01f, 0.0f, 0.0f);
    const ePoint3 s = f->getSeparationVector(p1, ePoint3(1000.0f, 0.0f, 0.0f), toCentre);
    EXPECT_NEAR(s.y, 0.0f, 1e-3f);
    EXPECT_GT(s.x, 0.0f);
}

// Navigation points: a point is reached within the step plus 3, snapped
// onto and marked taken; the next free one is taken next; none left stops
// the enemy. Ending one of two walkers keeps the table for the other.
TEST(FlockEx, NavigationPoints)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.gotoNaviPoint = true\n  prop flock.forceSpeed = 100.0\n"
                                              "  prop flock.separation = 0.0\n"));
    eRef<eTransform> p1 = new eTransform(), p2 = new eTransform();
    p1->setName("DestPoint01");
    p2->setName("DestPoint02");
    w.scene->attachChild(p1.get(), -1);
    w.scene->attachChild(p2.get(), -1);
    GroupWorld::place(p1.get(), ePoint3(600.0f, 500.0f, 0.0f));
    GroupWorld::place(p2.get(), ePoint3(1500.0f, 500.0f, 0.0f));
    eFlockEx::_naviTable.clear();
    w.addHero(ePoint3(100.0f, 100.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(550.0f, 500.0f, 0.0f));
    Actor* b = w.addEnemy(ePoint3(1800.0f, 1800.0f, 0.0f));
    ASSERT_EQ(eFlockEx::_naviTable.size(), 2u);
    eFlockEx* f = flock(a);
    f->useNaviPtFromNmh = false;
    flock(b)->useNaviPtFromNmh = false;
    run(w, 1);
    // 50 away, step 100: reached and snapped.
    EXPECT_NEAR(a->getLocalPos().x, 600.0f, 1e-3f);
    EXPECT_FALSE(eFlockEx::_naviTable[0]->available);
    run(w, 1);
    EXPECT_EQ(f->currentNavi, eFlockEx::_naviTable[1].get());

    // b ends: a still reads its point (the table stays while a walks it).
    b->end();
    EXPECT_EQ(eFlockEx::_naviTable.size(), 2u);
    run(w, 2);
    EXPECT_GT(a->getLocalPos().x, 600.0f);

    // None free: no motion.
    eFlockEx::_naviTable[1]->available = false;
    const ePoint3 before = a->getLocalPos();
    run(w, 1);
    EXPECT_NEAR((a->getLocalPos() - before).length(), 0.0f, 1e-3f);
    EXPECT_EQ(f->currentNavi, nullptr);
}

// gotoInitialPos snaps onto the initial position once within reach.
TEST(FlockEx, InitialPosition)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.gotoInitialPos = true\n  prop flock.forceSpeed = 100.0\n"
                                              "  prop flock.separation = 0.0\n"));
    w.addHero(ePoint3(100.0f, 100.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    GroupWorld::place(a, ePoint3(560.0f, 500.0f, 0.0f));
    run(w, 1);
    EXPECT_NEAR(a->getLocalPos().x, 500.0f, 1e-3f);
    EXPECT_NEAR(a->getLocalPos().y, 500.0f, 1e-3f);
}

// The progress window keeps ten samples at most, dropping a zero first;
// "isMakingProgress" is false only with ten all below 1.
TEST(FlockEx, ProgressWindow)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.forceSpeed = 0.5\n  prop flock.separation = 0.0\n"));
    w.addHero(ePoint3(500.0f, 1500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    eFlockEx* f = flock(a);
    run(w, 9);
    EXPECT_EQ(status(f, "isMakingProgress"), 1);
    run(w, 6);
    EXPECT_EQ(f->progressWindow.size(), 10u);
    EXPECT_EQ(status(f, "isMakingProgress"), 0);
}

// The jump's start velocity: the arc that covers the distance at initSpeed
// and passes jumpH (clamped to 20..100) above the hero.
TEST(FlockEx, JumpVelocity)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.initSpeed = 10.0\n  prop flock.jumpH = 500.0\n"));
    w.addHero(ePoint3(800.0f, 900.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    eFlockEx* f = flock(a);
    f->calcInitVelocity();
    // D = (300, 400, 0), d = 500.
    EXPECT_NEAR(f->jumpVelocity.x, 6.0f, 1e-4f);
    EXPECT_NEAR(f->jumpVelocity.y, 8.0f, 1e-4f);
    EXPECT_NEAR(f->jumpVelocity.z, 10.0f * 100.0f / 500.0f + 0.5f * 500.0f / 10.0f, 1e-3f);
    // On the hero's spot the velocity stays as it was.
    GroupWorld::place(a, ePoint3(800.0f, 900.0f, 0.0f));
    f->calcInitVelocity();
    EXPECT_NEAR(f->jumpVelocity.x, 6.0f, 1e-4f);
}

// Gliding at the tracked actor slows within 400 and stops on it; hops with
// no speed never advance; repeated swoops keep one spline node.
TEST(FlockEx, FlightModes)
{
    GroupWorld w(squareOf(4000.0f), flockBody("  prop flock.forceSpeed = 100.0\n  prop flock.separation = 0.0\n"));
    Actor* h = w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(1000.0f, 2000.0f, 0.0f));
    eFlockEx* f = flock(a);
    f->freeFall2Hero = true;
    f->forceField = 0.0f;
    f->useZOffsetInterpolation = false;
    const ePoint3 before = a->getPos();
    run(w, 1);
    const float moved = (a->getLocalPos() - before).length();
    EXPECT_NEAR(moved, 100.0f, 0.5f);
    GroupWorld::place(a, h->getPos());
    run(w, 1);
    EXPECT_NEAR((a->getLocalPos() - h->getPos()).length(), 0.0f, 1e-3f);
    f->freeFall2Hero = false;

    f->freeFall = true;
    GroupWorld::place(a, ePoint3(1000.0f, 1500.0f, 300.0f));
    const int nodes = eBezierSplineNode::_InstanceCount;
    for (int i = 0; i < 4; ++i)
    {
        f->spline = nullptr;
        run(w, 1);
        ASSERT_TRUE(f->spline);
    }
    EXPECT_EQ(eBezierSplineNode::_InstanceCount, nodes + 1);
    EXPECT_EQ(status(f, "splFinished"), 0);
    f->freeFall = false;

    f->useGravity = true;
    f->forceSpeed = 0.0f;
    f->spline = nullptr;
    const ePoint3 l = a->getLocalPos();
    run(w, 3);
    EXPECT_NEAR((a->getLocalPos() - l).length(), 0.0f, 1e-3f);
}

// The statuses read from the controller and the group manager.
TEST(FlockEx, Statuses)
{
    GroupWorld w(squareOf(2000.0f), flockBody(""));
    w.addHero(ePoint3(600.0f, 500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    eFlockEx* f = flock(a);
    run(w, 1);
    GroupWorld::place(a, ePoint3(500.0f, 500.0f, 0.0f));
    EXPECT_EQ(statusF(f, "heroInside2D", 100.0f), 1); // exactly at the radius
    EXPECT_EQ(statusF(f, "heroInside2D", 99.0f), 0);
    EXPECT_EQ(status(f, "trackerIsLastAttacker"), 0); // no eZunKiller
    EXPECT_EQ(status(f, "splFinished"), 1);
    EXPECT_EQ(statusF(f, "atHeight", 0.0f), 1);
    EXPECT_EQ(status(f, "heroReachableNM"), 1);
    // Without an observer the eye stands 470 behind the hero along +x.
    EXPECT_NEAR(eFlockEx::calculateFakeCameraEye().x, 600.0f - 470.0f, 1e-3f);
    // The mean height of four samples on the flat mesh.
    EXPECT_NEAR(f->getAvNM_Z(ePoint3(1000.0f, 1000.0f, 50.0f), 100.0f), 0.0f, 1e-3f);
}

// The actor must hang straight under the scene.
TEST(FlockEx, IntermediateTransformStops)
{
    GroupWorld w(squareOf(2000.0f), flockBody(""));
    eRef<eTransform> mid = new eTransform();
    mid->setName("mid");
    w.scene->attachChild(mid.get(), -1);
    eRef<Actor> a = new Actor();
    a->setName("lost");
    a->setScript(w.compiled->script);
    a->setupFields(true);
    a->activeStates[0] = w.compiled->script;
    a->activeStateCount = 1;
    mid->attachChild(a.get(), -1);
    const std::string text = FATAL_TEXT(a->begin());
    const std::string want = "Aktor o nazwie 'lost' jest pod\xB3\xB9" "czona do PO\x8CREDNIEJ TRANSFORMACJI o nazwie 'mid'.";
    EXPECT_NE(text.find(want), std::string::npos) << text;
    a->disposeFields();
    mid->detachChild(a.get());
}

// A guide node with "-x": the enemy travels along the node's +x while its
// direction after placement is the node's -x.
TEST(FlockEx, GuideNodeAxis)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.forceSpeed = 20.0\n  prop flock.separation = 0.0\n"
                                              "  prop flock.nodeName = \"guide\"\n"));
    eRef<eTransform> guide = new eTransform();
    guide->setName("guide");
    w.scene->attachChild(guide.get(), -1);
    GroupWorld::place(guide.get(), ePoint3(100.0f, 100.0f, 0.0f));
    w.addHero(ePoint3(500.0f, 1500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    run(w, 4);
    EXPECT_GT(a->getLocalPos().x, 540.0f);
    EXPECT_NEAR(a->getLocalPos().y, 500.0f, 1.0f);
    EXPECT_NEAR(flock(a)->dir.x, -1.0f, 1e-4f);
    w.scene->detachChild(guide.get());
}

// traceHeroSpeed with the tracked actor close keeps the speed at -1: the
// enemy steps back one unit per second.
TEST(FlockEx, TraceHeroSpeedStepsBack)
{
    GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.traceHeroSpeed = true\n  prop flock.separation = 0.0\n"));
    w.addHero(ePoint3(500.0f, 485.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f));
    run(w, 3);
    EXPECT_NEAR(a->getLocalPos().y, 503.0f, 0.05f);
}

// The owner's box: a point outside only in height counts as clamped and
// keeps its place; outside in the plane it is pulled onto the box.
TEST(FlockEx, ClampedToGizmo)
{
    GroupWorld w(squareOf(2000.0f), flockBody(""));
    eRef<Actor> box = makeFactory(ePoint3(500.0f, 500.0f, 0.0f), 400.0f, 200.0f, 100.0f);
    Actor* a = w.addEnemy(ePoint3(500.0f, 500.0f, 0.0f), box.get());
    eFlockEx* f = flock(a);
    struct Row
    {
        ePoint3 p, expect;
        bool clamped;
    };
    const Row rows[] = {
        {ePoint3(550.0f, 520.0f, 10.0f), ePoint3(550.0f, 520.0f, 10.0f), false},
        {ePoint3(550.0f, 520.0f, 80.0f), ePoint3(550.0f, 520.0f, 80.0f), true},
        {ePoint3(800.0f, 700.0f, 0.0f), ePoint3(700.0f, 600.0f, 0.0f), true},
    };
    for (const Row& r : rows)
    {
        ePoint3 p = r.p;
        EXPECT_EQ(f->clampedToGizmo(p), r.clamped) << r.p.x << " " << r.p.z;
        EXPECT_NEAR((p - r.expect).length(), 0.0f, 1e-3f);
    }
    EXPECT_EQ(status(f, "isHeroInsideMyBox"), 0); // no hero
}

// A hop draws five numbers per knot (u1..u5, in that order) from the shared
// sequence: each knot goes 250..500 in x and y, towards the tracked actor
// when u < 0.7, and k = zOffset + 100 u3 (+ 20) above the mesh.
TEST(FlockEx, HopKnotsFromTheSequence)
{
    GroupWorld w(squareOf(4000.0f), flockBody("  prop flock.useGravity = true\n  prop flock.forceSpeed = 100.0\n"
                                              "  prop flock.zOffset = 10.0\n  prop flock.separation = 0.0\n"));
    w.addHero(ePoint3(1500.0f, 1500.0f, 0.0f));
    Actor* a = w.addEnemy(ePoint3(1000.0f, 1000.0f, 0.0f));
    eFlockEx* f = flock(a);
    w.subStep();
    eRnd::randomSeed = 18;
    f->update(&w.clock);
    ASSERT_TRUE(f->spline);
    ASSERT_EQ(f->spline->numKnots(), 3);

    uint32_t seed = 18;
    auto draw = [&seed] {
        seed = seed * 214013u + 2531011u;
        return float(seed) * 2.3283064365386963e-10f;
    };
    ePoint3 p(1000.0f, 1000.0f, 0.0f);
    for (int k = 1; k < 3; ++k)
    {
        const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw(), u5 = draw();
        const float sx = u1 < 0.7f ? 1.0f : -1.0f, sy = u2 < 0.7f ? 1.0f : -1.0f;
        p.y += sy * (250.0f + 250.0f * u4);
        p.x += sx * (250.0f + 250.0f * u5);
        const ePoint3 knot = f->spline->knots[k].pos;
        EXPECT_NEAR(knot.x, p.x, 1e-2f) << k;
        EXPECT_NEAR(knot.y, p.y, 1e-2f) << k;
        EXPECT_NEAR(knot.z, 10.0f + 100.0f * u3 + 20.0f, 1e-2f) << k;
    }
    EXPECT_EQ(eRnd::randomSeed, seed);
}

// A swoop with the tracked actor straight below goes down to the ground
// and back up to the start height; a hop whose first knot leaves the mesh
// starts no flight and leaves the enemy in place.
TEST(FlockEx, SwoopStraightDownAndHopOffTheMesh)
{
    {
        GroupWorld w(squareOf(2000.0f), flockBody("  prop flock.freeFall = true\n  prop flock.forceSpeed = 50.0\n"
                                                  "  prop flock.separation = 0.0\n"));
        w.addHero(ePoint3(1000.0f, 1000.0f, 0.0f));
        Actor* a = w.addEnemy(ePoint3(1000.0f, 1000.0f, 0.0f));
        GroupWorld::place(a, ePoint3(1000.0f, 1000.0f, 300.0f));
        eFlockEx* f = flock(a);
        run(w, 1);
        ASSERT_TRUE(f->spline);
        ASSERT_EQ(f->spline->numKnots(), 3);
        const float z[3] = {300.0f, 0.0f, 300.0f};
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(f->spline->knots[k].pos.x, 1000.0f, 1e-3f);
            EXPECT_NEAR(f->spline->knots[k].pos.y, 1000.0f, 1e-3f);
            EXPECT_NEAR(f->spline->knots[k].pos.z, z[k], 1e-3f) << k;
        }
    }
    {
        GroupWorld w(squareOf(400.0f), flockBody("  prop flock.useGravity = true\n  prop flock.forceSpeed = 50.0\n"
                                                 "  prop flock.separation = 0.0\n"));
        w.addHero(ePoint3(350.0f, 350.0f, 0.0f));
        Actor* a = w.addEnemy(ePoint3(200.0f, 200.0f, 0.0f));
        eFlockEx* f = flock(a);
        const ePoint3 before = a->getLocalPos();
        run(w, 2);
        EXPECT_FALSE(f->spline);
        EXPECT_NEAR(length2D(a->getLocalPos() - before), 0.0f, 1e-3f);
    }
}

// Wherever the update's new position comes from, an enemy of a factory
// stays inside the factory's box: a sidestep that still leaves the box at a
// corner, a navigation point beyond the box's side and a hop whose knots lie
// beyond it each end on the box's edge, with the clamped flag set. (The
// tracked hero stands in the box: a factory's enemies track no other.)
TEST(FlockEx, StaysInsideItsOwnersBox)
{
    struct Case
    {
        const char* what;
        const char* props;
        ePoint3 enemy, hero;
        void (*setup)(eFlockEx*);
    };
    const Case cases[] = {
        {"sidestep", "  prop flock.forceSpeed = 50.0\n  prop flock.separation = 0.0\n", ePoint3(695, 595, 0),
         ePoint3(699, 599, 0), [](eFlockEx*) {}},
        {"arrival", "  prop flock.gotoNaviPoint = true\n  prop flock.forceSpeed = 50.0\n  prop flock.separation = 0.0\n",
         ePoint3(690, 500, 0), ePoint3(400, 450, 0), [](eFlockEx* f) { f->useNaviPtFromNmh = false; }},
        {"flight", "  prop flock.useGravity = true\n  prop flock.forceSpeed = 100.0\n  prop flock.separation = 0.0\n",
         ePoint3(500, 500, 0), ePoint3(400, 450, 0), [](eFlockEx*) {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GroupWorld w(squareOf(2000.0f), flockBody(c.props));
        // The box: x 300..700, y 400..600 round (500, 500).
        eRef<Actor> box = makeFactory(ePoint3(500.0f, 500.0f, 0.0f), 400.0f, 200.0f, 100.0f);
        eRef<eTransform> point = new eTransform();
        point->setName("DestPoint01");
        w.scene->attachChild(point.get(), -1);
        GroupWorld::place(point.get(), ePoint3(720.0f, 500.0f, 0.0f));
        eFlockEx::_naviTable.clear();
        w.addHero(c.hero);
        Actor* a = w.addEnemy(c.enemy, box.get());
        eFlockEx* f = flock(a);
        c.setup(f);
        bool clamped = false;
        for (int i = 0; i < 6; ++i)
        {
            run(w, 1);
            const ePoint3 p = a->getLocalPos();
            EXPECT_LE(std::fabs(p.x - 500.0f), 200.0f + 1e-3f) << i << ": " << p.x << " " << p.y;
            EXPECT_LE(std::fabs(p.y - 500.0f), 100.0f + 1e-3f) << i << ": " << p.x << " " << p.y;
            clamped = clamped || status(f, "isMyPosClampedToGizmo") == 1;
        }
        EXPECT_TRUE(clamped);
        w.scene->detachChild(point.get());
    }
}
