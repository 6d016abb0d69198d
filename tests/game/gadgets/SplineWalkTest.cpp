// Walkers on their routes: moving by speed and by root motion, the ends of
// open and looped routes, turning and leaning, placing by position, distance
// and fraction through the arc-length table or without it, and the two-body
// walker's second body.
#include "RouteWorld.h"

#include "engine/anim/Ctrl.h"
#include "engine/core/MathFuncs.h"
#include "game/gadgets/routes/DoubleSplineWalk.h"
#include "game/gadgets/routes/SplineWalk.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

namespace
{
const char* const kWalk = "  gadget eSplineWalk walk\n"
                          "  prop walk.useDummy = false\n"
                          "  prop walk.useGravity = false\n";

std::string walkWith(const char* more)
{
    return std::string(kWalk) + more;
}

// Root motion of a fixed step every update.
struct RootMotion : eCtrl<eSRP>
{
    explicit RootMotion(const ePoint3& s) : step(s) {}
    eSRP getValue(float) override { return eSRP(eCtorIDENTITY); }
    using eCtrl<eSRP>::getValue;
    eSRP getDelta(eAnimate*) override { return eSRP(eQuat::identityQuat, step, 1.0f); }
    eSRP getDelta(eAnimState*) override { return eSRP(eQuat::identityQuat, step, 1.0f); }
    ePoint3 step;
};

float degreesBetween(const eQuat& a, const eQuat& b)
{
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = d > 1.0f ? 1.0f : d;
    return 2.0f * std::acos(d) * 180.0f / 3.14159265f;
}

bool finite(const ePoint3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A zigzag route: keys alternately 150 left and right, 100 apart.
std::vector<ePoint3> zigzag(int n)
{
    std::vector<ePoint3> v;
    for (int i = 0; i < n; ++i)
        v.push_back(ePoint3(i % 2 ? 150.0f : -150.0f, 100.0f * float(i), 0.0f));
    return v;
}
} // namespace

// Speed 32 a frame walks an open route of 200 in 7 updates, then reports its
// end on every update; stopped at 0 it reports the beginning every update.
TEST(SplineWalk, WalksAnOpenRouteAndReportsItsEnds)
{
    RouteWorld w(walkWith("  prop walk.isLooped = false\n"), polyline(straightKeys(3)));
    eSplineWalk* g = w.gadget<eSplineWalk>();
    MessageCounter* ends = w.count("reachedEnd");
    MessageCounter* begins = w.count("reachedBegin");
    w.frames(6);
    EXPECT_LT(g->time, 1.0f);
    EXPECT_NEAR(g->distance, 192.0f, 1e-3f);
    EXPECT_EQ(ends->count, 0);
    w.frames(4);
    EXPECT_EQ(g->time, 1.0f);
    EXPECT_EQ(ends->count, 4);
    EXPECT_NEAR(w.actor->getLocalPos().y, 200.0f, 0.5f);

    g->speed.set(0.0f);
    g->setAtTime(0.0f);
    w.frames(3);
    EXPECT_EQ(begins->count, 3);
    EXPECT_EQ(ends->count, 4);
}

// A looped walk over an open route (ends 1.5 apart) starts over at the
// beginning, at rest, in the update that wraps; ends 0.5 apart count as
// closed and the walk goes on past the seam.
TEST(SplineWalk, WrapsLoopedRoutes)
{
    for (float gap : {1.5f, 0.5f})
    {
        RouteWorld w(kWalk, polyline({ePoint3(0.0f, 0.0f, 0.0f), ePoint3(0.0f, 100.0f, 0.0f),
                                      ePoint3(100.0f, 100.0f, 0.0f), ePoint3(gap, 0.0f, 0.0f)}));
        eSplineWalk* g = w.gadget<eSplineWalk>();
        MessageCounter* ends = w.count("reachedEnd");
        float last = 0.0f;
        int wrapped = 0;
        for (int i = 0; i < 20 && !wrapped; ++i)
        {
            w.frames(1);
            if (g->time < last)
                wrapped = i;
            last = g->time;
        }
        ASSERT_GT(wrapped, 0) << gap;
        EXPECT_EQ(ends->count, 1) << gap;
        if (gap > 1.0f)
        {
            EXPECT_EQ(g->time, 0.0f);
            EXPECT_EQ(g->distance, 0.0f);
            EXPECT_EQ(w.actor->getLocalPos().x, 0.0f);
            EXPECT_EQ(w.actor->getLocalPos().y, 0.0f);
            EXPECT_EQ(g->prevVelocity.norm(), 0.0f);
            EXPECT_EQ(g->w0 + g->w1 + g->w2 + g->leanAngle + g->leanSpeed, 0.0f);
        }
        else
        {
            EXPECT_GT(g->time, 0.0f);
            EXPECT_GT(g->distance, 300.0f);
        }
    }
}

// Turning: the actor turns toward the route even when it does not move, a
// fixed fraction per update, or damped by integrating an angular velocity.
TEST(SplineWalk, TurnsTowardTheRoute)
{
    RouteWorld w(walkWith("  prop walk.zOffset = 7\n"), polyline(straightKeys(3)));
    eSplineWalk* g = w.gadget<eSplineWalk>();
    g->speed.set(0.0f);
    const eQuat away = buildQuat(ePoint3(0.0f, 0.0f, 1.0f), 3.14159265f / 2.0f);
    w.actor->setRot(away);
    w.frames(1);
    EXPECT_EQ(g->time, 0.0f);
    EXPECT_EQ(w.actor->getLocalPos().z, 7.0f);
    EXPECT_NEAR(degreesBetween(w.actor->getLocalRot(), away), 0.2f * 90.0f, 1.0f);

    g->integrateRotation = true;
    w.actor->setRot(away);
    eQuat before = away;
    float largest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        w.frames(1);
        largest = std::max(largest, degreesBetween(w.actor->getLocalRot(), before));
        before = w.actor->getLocalRot();
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LT(largest, 10.0f);
    EXPECT_LT(degreesBetween(w.actor->getLocalRot(), splineHeadingRotation(3.14159f)), 10.0f);
}

// A paused clock measures no velocity: nothing turns into NaN.
TEST(SplineWalk, PausedClockLeavesNoNaN)
{
    RouteWorld w(walkWith("  prop walk.integrateRotation = true\n"), polyline(zigzag(4)));
    eSplineWalk* g = w.gadget<eSplineWalk>();
    w.frames(2);
    w.step(3, 0.0f);
    w.frames(2);
    EXPECT_TRUE(finite(g->prevVelocity));
    EXPECT_TRUE(finite(w.actor->getLocalPos()));
    EXPECT_TRUE(std::isfinite(w.actor->getLocalRot().w));
    EXPECT_TRUE(std::isfinite(g->w0 + g->w1 + g->w2));
}

// In strafe mode root motion against the route's direction walks backward.
TEST(SplineWalk, StrafesBackwardByRootMotion)
{
    for (float dir : {1.0f, -1.0f})
    {
        RouteWorld w("  gadget eSplineWalk walk\n  prop walk.useGravity = false\n  prop walk.strafeMode = true\n"
                     "  prop walk.isLooped = false\n",
                     polyline(straightKeys(3)));
        eSplineWalk* g = w.gadget<eSplineWalk>();
        g->setAtTime(0.5f);
        w.actor->setRot(eQuat::identityQuat);
        w.actor->worldSRP.rotation = eQuat::identityQuat;
        w.actor->setSRPCtrl(new RootMotion(ePoint3(0.0f, 5.0f * dir, 0.0f)));
        g->update(w.actor->getAnimate());
        if (dir > 0.0f)
            EXPECT_GT(g->time, 0.5f);
        else
            EXPECT_LT(g->time, 0.5f);
        EXPECT_NEAR(std::fabs(g->time - 0.5f) * 200.0f, 5.0f, 0.2f);
    }
}

// Two lean bones lean into the zigzag's turns, never beyond 30 degrees; a
// bone that is not there stops the walker at begin.
TEST(SplineWalk, LeansBonesIntoTurns)
{
    RouteWorld w(walkWith("  prop walk.animBoneName1 = \"spine\"\n  prop walk.animBoneName2 = \"neck\"\n"
                          "  prop walk.speed = 90\n"),
                 polyline(zigzag(8)), false);
    eTransform* spine = new eTransform(eString("spine"), w.actor);
    new eTransform(eString("neck"), spine);
    w.begin();
    eSplineWalk* g = w.gadget<eSplineWalk>();
    ASSERT_TRUE(g->leanBonesFound);
    EXPECT_EQ(g->leanBone1->getName(), "");
    float widest = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        w.frames(1);
        ASSERT_LE(std::fabs(g->leanAngle), 0.5235988f);
        widest = std::max(widest, std::fabs(g->leanAngle));
        EXPECT_LE(degreesBetween(g->leanBone1->getLocalRot(), g->leanRest1), 15.01f);
    }
    EXPECT_GT(widest, 0.05f);

    RouteWorld bad(walkWith("  prop walk.animBoneName1 = \"x\"\n"), polyline(straightKeys(2)), false);
    EXPECT_EQ(firstLine(FATAL_TEXT(bad.begin())), "xform 'x' not found.");
    bad.begun = false;
}

// Placing through the arc-length table agrees with sampling the curve.
TEST(SplineWalk, PlacesByFractionDistanceAndPosition)
{
    RouteWorld w(walkWith("  prop walk.useLookup = true\n"), polyline(zigzag(5)));
    eSplineWalk* g = w.gadget<eSplineWalk>();
    const float L = g->getSplineLength();
    g->sendv(g, "generateLookups");
    ASSERT_EQ(g->lookups.length(), 10001);
    EXPECT_EQ(g->lookups[10000], L);

    g->setAtPercent(0.0f);
    EXPECT_EQ(g->time, 0.0f);
    g->sendf(g, "setAtPercent", 1.0f);
    EXPECT_EQ(g->time, 1.0f);
    for (float d : {0.5f, 37.0f, L / 3.0f, 0.9f * L})
    {
        g->useLookup = true;
        const float table = g->getTimeOfGivenDistant(d);
        g->useLookup = false;
        EXPECT_NEAR(table, g->getTimeOfGivenDistant(d), 1.0f / 10000.0f + 1e-6f) << d;
    }
    g->useLookup = false;
    EXPECT_EQ(g->getTimeOfGivenDistantFromTheEndOfSpline(0.0f), 1.0f - 1.0f / 10000.0f);

    g->setAtPos(L + 50.0f);
    EXPECT_EQ(g->time, 1.0f);
    EXPECT_EQ(g->distance, L);
    g->setAtPos(100.0f);
    const float t = g->time;
    const ePoint3 p = w.actor->getLocalPos();
    g->setAtDistance(g->distance + 0.0005f);
    EXPECT_EQ(g->time, t);
    EXPECT_EQ(w.actor->getLocalPos().x, p.x);
    g->setAtDistance(g->distance + 50.0f);
    EXPECT_GT(g->time, t);

    // The walked fraction, with the table and by 10-unit steps without it.
    g->setAtTime(0.5f);
    g->useLookup = true;
    const float fraction = g->getPercent();
    g->useLookup = false;
    EXPECT_NEAR(g->getPercent(), fraction, 20.0f / L);
}

// Projecting a point onto the route ahead: never into the first 250 units,
// and a malformed route ends within the step bound with a time on the route.
TEST(SplineWalk, ProjectsAPointOntoTheRoute)
{
    RouteWorld w(kWalk, polyline({ePoint3(0.0f, 0.0f, 0.0f), ePoint3(0.0f, 300.0f, 0.0f),
                                  ePoint3(0.0f, 600.0f, 0.0f), ePoint3(0.0f, 900.0f, 0.0f)}));
    eSplineWalk* g = w.gadget<eSplineWalk>();
    EXPECT_EQ(g->integrate(ePoint3(0.0f, -500.0f, 0.0f)), g->getTimeOfGivenDistant(250.0f));
    const float t = g->integrate(ePoint3(40.0f, 500.0f, 0.0f));
    EXPECT_NEAR(g->spline->getValue(t).y, 500.0f, 3.0f);

    const ePoint3 o(0.0f), far(0.0f, 400.0f, 0.0f);
    RouteWorld bad(kWalk, polyline({o, o, o, far, far}));
    eSplineWalk* b = bad.gadget<eSplineWalk>();
    const float r = b->integrate(ePoint3(0.0f, 5000.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_GE(r, 0.0f);
    EXPECT_LE(r, 1.0f);
    EXPECT_LE(b->lastIntegrateSteps, 10000);

    // A route of no length has walked nothing.
    RouteWorld none(kWalk, polyline({o, o}));
    EXPECT_EQ(none.gadget<eSplineWalk>()->getPercent(), 0.0f);
}

// The cart behind its horse faces along a straight route; restart sends its
// aim search back to the beginning.
TEST(DoubleSplineWalk, SecondBodyFacesAlongTheRoute)
{
    RouteWorld w("  gadget eDoubleSplineWalk walk\n  prop walk.useDummy = false\n  prop walk.useGravity = false\n",
                 polyline(straightKeys(8)), false);
    eTransform* cart = new eTransform(eString("+kon"), w.actor);
    cart->localSRP = eSRP(buildQuat(ePoint3(0.0f, 0.0f, 1.0f), 1.0f), ePoint3(0.0f, 60.0f, 0.0f), 1.0f);
    w.begin();
    eDoubleSplineWalk* g = w.gadget<eDoubleSplineWalk>();
    ASSERT_EQ(g->secondBody, cart);
    w.frames(3);
    EXPECT_GT(g->secondTime, g->time);
    // Its forward axis (-y) turned by the cart and then by the actor: +y.
    const ePoint3 f = w.actor->getLocalRot() * (cart->getLocalRot() * ePoint3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(f.y, 1.0f, 1e-3f);
    g->restart();
    EXPECT_EQ(g->secondTime, 0.0f);

    RouteWorld bad("  gadget eDoubleSplineWalk walk\n  prop walk.useGravity = false\n  prop walk.secondBodyName = \"x\"\n",
                   polyline(straightKeys(2)), false);
    EXPECT_EQ(firstLine(FATAL_TEXT(bad.begin())), "Transform 'x' not found.");
    bad.begun = false;
}
