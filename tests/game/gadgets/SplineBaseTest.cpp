// An actor placed on its route: finding the route, placing by time and key,
// and the statuses about the end and the key passed.
#include "RouteWorld.h"

#include "engine/core/String2.h"
#include "game/gadgets/routes/SplineBase.h"
#include "engine/script/actor/Actor.h"

#include <gtest/gtest.h>

namespace
{
const char* const kBase = "  gadget eSplineBase path\n";

int status(eSplineBase* g, const char* name, const char* arg)
{
    eRef<eString2> s = new eString2(eString(arg));
    return g->getStatus(eString(name), s.get());
}
} // namespace

// The route is found through the "#" groups up to "route", whose spline's
// name begins with the group's in another case; the actor stands at time 0.
TEST(SplineBase, FindsTheRouteAndAnswersItsStatuses)
{
    RouteWorld w(kBase, polyline(straightKeys(3), {"#a", "#b", "#c"}));
    eSplineBase* g = w.gadget<eSplineBase>();
    ASSERT_EQ(g->spline.get(), w.node);
    EXPECT_EQ(w.actor->getLocalPos().y, 0.0f);

    EXPECT_TRUE(status(g, "isAtNavi", "#a")); // a span from exactly 0 names the first key
    g->setAtTime(0.9999999f);
    EXPECT_FALSE(g->getStatus(eString("isAtEnd"), nullptr));
    g->setAtTime(1.0f);
    EXPECT_TRUE(g->getStatus(eString("isAtEnd"), nullptr));

    g->setAtTime(0.1f);
    g->time = 0.2f; // moved inside the first segment
    EXPECT_TRUE(status(g, "isAtNavi", ""));
    g->time = 0.6f; // into the second
    EXPECT_TRUE(status(g, "isAtNavi", "#b"));
    EXPECT_TRUE(status(g, "isAtNaviStartsWith", "#"));
    EXPECT_TRUE(status(g, "isAtNaviContaining", "b"));
    EXPECT_FALSE(status(g, "isAtNaviContaining", "c"));

    // Script times outside the route name its end keys, never a key past them.
    g->prevTime = 0.5f;
    g->time = 7.0f;
    EXPECT_TRUE(status(g, "isAtNavi", "#c"));
    g->prevTime = -3.0f;
    g->time = -2.0f;
    EXPECT_TRUE(status(g, "isAtNavi", "") || status(g, "isAtNavi", "#a"));
}

TEST(SplineBase, PlacesAtKeys)
{
    RouteWorld w(kBase, polyline(straightKeys(5), {"#a", "#b", "#b", "#d", "#e"}));
    eSplineBase* g = w.gadget<eSplineBase>();
    g->sendr(g, "setAtNavi", new eString2(eString("#b")));
    EXPECT_EQ(g->time, 0.25f); // the first of the two
    EXPECT_NEAR(w.actor->getLocalPos().y, 100.0f, 1e-3f);
    // Facing along +y: the modelled front (-y) turned half a turn.
    EXPECT_NEAR(std::fabs(w.actor->getLocalRot().z), 1.0f, 1e-3f);
    g->sendr(g, "setAtNavi", new eString2(eString("#e")));
    EXPECT_EQ(g->time, 1.0f);
    EXPECT_EQ(firstLine(FATAL_TEXT(g->setAtNavi(eString("x")))), "No navi point with name (x) !");

    // One key has no span: it stands at time 0.
    g->spline = new eBezierSplineNode();
    g->spline->addSpline(polyline({ePoint3(5.0f, 0.0f, 0.0f)}, {"only"}));
    g->setAtNavi(eString("only"));
    EXPECT_EQ(g->time, 0.0f);
    g->spline = new eBezierSplineNode();
    EXPECT_EQ(firstLine(FATAL_TEXT(g->setAtNavi(eString("only")))), "No spline defined !");
}

TEST(SplineBase, SetsTheSplineByMessage)
{
    RouteWorld w("  gadget eSplineBase path\n  prop path.useDefaultSpline = false\n",
                 polyline(straightKeys(2)));
    eSplineBase* g = w.gadget<eSplineBase>();
    EXPECT_EQ(g->spline.get(), nullptr);
    g->setAtTime(0.5f); // no spline: only the times
    EXPECT_EQ(g->time, 0.5f);

    g->sendr(g, "setSpline", w.node);
    EXPECT_EQ(g->spline.get(), w.node);
    EXPECT_EQ(g->time, 0.0f);
    const unsigned int count = w.node->_refHeader;
    g->setAtTime(0.5f);
    g->sendr(g, "setSpline", w.node); // the node in use: same count, back at 0
    EXPECT_EQ(w.node->_refHeader, count);
    EXPECT_EQ(g->time, 0.0f);
    EXPECT_EQ(w.actor->getLocalPos().y, 0.0f);
}

// The spline begin chose is not held: once freed it reads as null, and a
// restart leaves the gadget without a spline instead of using freed memory.
TEST(SplineBase, ForgetsAFreedInitialSpline)
{
    RouteWorld w(kBase, polyline(straightKeys(2)));
    eSplineBase* g = w.gadget<eSplineBase>();
    EXPECT_EQ(g->getInitialSpline(), w.node);
    eRef<eBezierSplineNode> other = new eBezierSplineNode();
    other->addSpline(polyline(straightKeys(3)));
    g->setSpline(other.get());
    w.route->detachChild(w.node); // the last reference goes
    EXPECT_EQ(g->getInitialSpline(), nullptr);
    g->restart();
    EXPECT_EQ(g->spline.get(), nullptr);
}

TEST(SplineBase, BeginErrors)
{
    struct Row
    {
        const char* gadgets;
        bool renameSpline;
        const char* text;
    };
    const Row rows[] = {
        {"  gadget eSplineBase path\n", true, "Cannot find spline attached to actor 'walker'"},
        {"  gadget eSplineBase path\n  prop path.takeSplineFromCtrl = true\n", false,
         "Cannot find pathConstrainCtrl attached to actor 'walker'"},
    };
    for (const Row& r : rows)
    {
        RouteWorld w(r.gadgets, polyline(straightKeys(2)), false);
        if (r.renameSpline)
            w.node->setName("PATH_01");
        EXPECT_EQ(firstLine(FATAL_TEXT(w.begin())), r.text) << r.gadgets;
        w.begun = false;
    }
}
