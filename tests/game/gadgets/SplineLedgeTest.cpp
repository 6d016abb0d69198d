// A walking character held to a ledge: the walking physics' steps reach the
// route through the hooks the spline extension installs.
#include "../physics/ControllerWorld.h"
#include "RouteWorld.h"

#include "game/gadgets/routes/SplineExtension.h"

#include <gtest/gtest.h>

TEST(SplineExtension, HoldsAWalkingCharacterToItsLedge)
{
    const char* const source = "actor Walker {\n"
                               "  gadget eHistory hist\n"
                               "  gadget ePadGadget pad\n"
                               "  gadget eWalkingPhysics phys\n"
                               "  gadget eSplineExtension ledge\n"
                               "  prop ledge.useDefaultSpline = false\n"
                               "}\n";
    ControllerWorld w(source, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 3000.0f);
    w.wall(ePoint3(300.0f, -1000.0f, 0.0f), ePoint3(300.0f, 1000.0f, 0.0f), -10.0f, 400.0f);
    w.begin();
    // The ledge runs diagonally in x and y.
    eRef<eBezierSplineNode> ledge = new eBezierSplineNode();
    ledge->addSpline(polyline({ePoint3(0.0f), ePoint3(1000.0f, 1000.0f, 0.0f), ePoint3(2000.0f, 2000.0f, 0.0f)}));
    eSplineExtension* g = w.gadget<eSplineExtension>();
    g->sendr(g, "setSpline", ledge.get());
    w.physics()->sendr(w.physics(), "setSplineExtension", g);
    // Facing along the ledge, the character walks into a wall across it: the
    // wall's push, which alone would slide it off the diagonal, is taken
    // along the route instead.
    ControllerWorld::stick(0.0f, 1.0f);
    w.frames(20);
    EXPECT_EQ(g->time, 0.00001f) << "no wall yet: the physics hands the route nothing";
    w.frames(40);
    const ePoint3 p = w.position();
    EXPECT_NE(g->time, 0.00001f);
    EXPECT_NEAR(p.x, p.y, 1.0f);
    EXPECT_LT(p.x, 300.0f);
}
