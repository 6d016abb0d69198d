// A physically moved character held to its route: moves along it, roll-backs,
// checkpoints and restarts, and the physics' hooks that reach it.
#include "RouteWorld.h"

#include "game/gadgets/routes/SplineExtension.h"
#include "game/physics/BasePhysics.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

namespace
{
const char* const kLedge = "  gadget eSplineExtension ledge\n";

// A ledge of 300 along +y.
eSpline3D* ledge()
{
    return polyline(straightKeys(4));
}
} // namespace

TEST(SplineExtension, MovesAlongTheRoute)
{
    RouteWorld w(kLedge, ledge());
    eSplineExtension* g = w.gadget<eSplineExtension>();
    g->setAtTime(0.5f);

    // Across the route: nothing changes.
    ePoint3 p(3.0f, 150.0f, 9.0f);
    g->translate(p, ePoint3(10.0f, 0.5f, 0.0f));
    EXPECT_EQ(g->time, 0.5f);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 150.0f);

    // Along it by 30: a tenth of the route; z is the physics' own.
    g->translate(p, ePoint3(0.0f, 30.0f, -4.0f));
    EXPECT_NEAR(g->time, 0.6f, 0.001f);
    EXPECT_NEAR(p.y, 180.0f, 0.3f);
    EXPECT_EQ(p.z, 9.0f);
    EXPECT_FLOAT_EQ(g->prevTime, g->time - 0.00001f);

    // Past the end: the end and its point.
    g->translate(p, ePoint3(0.0f, 500.0f, 0.0f));
    EXPECT_EQ(g->prevTime, 1.0f - 0.00001f);
    EXPECT_EQ(p.y, 300.0f);

    // Backward past the start: the start, and the time just below it.
    g->setAtTime(0.1f);
    g->translate(p, ePoint3(0.0f, -500.0f, 0.0f));
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(g->prevTime, 0.0f);
    EXPECT_EQ(g->time, -0.00001f);
    EXPECT_LE(g->lastSteps, 10000);
}

TEST(SplineExtension, RollsBackTwice)
{
    RouteWorld w(kLedge, ledge());
    eSplineExtension* g = w.gadget<eSplineExtension>();
    g->time = 0.5f;
    g->prevTime = 0.4f;
    g->backTime = 0.3f;
    ePoint3 p(0.0f, 0.0f, 5.0f);
    g->rollBack(p);
    EXPECT_EQ(g->time, 0.4f);
    EXPECT_NEAR(p.y, 120.0f, 0.01f);
    g->rollBack(p);
    EXPECT_EQ(g->time, 0.3f);
    EXPECT_NEAR(p.y, 90.0f, 0.01f);
    EXPECT_EQ(p.z, 5.0f);
}

// A restart returns to the last checkpoint, or just past the start without
// one; the physics reaches the gadget through its hooks.
TEST(SplineExtension, RestartsFromTheCheckpoint)
{
    RouteWorld w(kLedge, ledge());
    eSplineExtension* g = w.gadget<eSplineExtension>();
    ASSERT_NE(eBasePhysics::_Hooks.splineTranslate, nullptr);
    ASSERT_NE(eBasePhysics::_Hooks.splineRollBack, nullptr);
    ePoint3 p(0.0f);
    eBasePhysics::_Hooks.splineTranslate(g, p, ePoint3(0.0f, 60.0f, 0.0f));
    EXPECT_NEAR(g->time, 0.2f, 0.001f);
    g->sendv(g, "enableMovement");
    EXPECT_TRUE(g->getStatus(eString("isMovementEnabled"), nullptr));

    g->restart();
    EXPECT_EQ(g->time, 0.00001f);
    EXPECT_NEAR(w.actor->getLocalPos().y, 0.003f, 1e-4f);
    EXPECT_FALSE(g->getStatus(eString("isMovementEnabled"), nullptr));

    eBasePhysics::_Hooks.splineTranslate(g, p, ePoint3(0.0f, 90.0f, 0.0f));
    const float checkpoint = g->time;
    bool committed = false;
    for (eCommitable* c : w.app->commitables)
        if (c == static_cast<eCommitable*>(g))
        {
            c->commit();
            committed = true;
        }
    ASSERT_TRUE(committed);
    eBasePhysics::_Hooks.splineTranslate(g, p, ePoint3(0.0f, 90.0f, 0.0f));
    eBasePhysics::_Hooks.splineRollBack(g, p);
    g->restart();
    EXPECT_EQ(g->time, checkpoint);
    EXPECT_NEAR(w.actor->getLocalPos().y, 90.0f, 0.3f);
    EXPECT_EQ(w.actor->getPos().y, w.actor->getLocalPos().y);

    // Ended, it leaves the application's commitables.
    w.actor->end();
    w.begun = false;
    for (eCommitable* c : w.app->commitables)
        EXPECT_NE(c, static_cast<eCommitable*>(g));
}

// The route is set once: a second one is ignored.
TEST(SplineExtension, TakesOneSpline)
{
    RouteWorld w("  gadget eSplineExtension ledge\n  prop ledge.useDefaultSpline = false\n", ledge());
    eSplineExtension* g = w.gadget<eSplineExtension>();
    ASSERT_EQ(g->spline.get(), nullptr);
    g->sendr(g, "setSpline", w.node);
    EXPECT_EQ(g->spline.get(), w.node);
    EXPECT_EQ(g->time, 0.00001f);
    eRef<eBezierSplineNode> other = new eBezierSplineNode();
    other->addSpline(polyline(straightKeys(2)));
    EXPECT_EQ(g->sendr(g, "setSpline", other.get()), 1);
    EXPECT_EQ(g->spline.get(), w.node);
}
