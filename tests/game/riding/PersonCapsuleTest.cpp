// The person capsule: built in the main world's static space under its
// name and the horse-body material, it follows the actor's pose 100 units
// up and is switched with the actor's visibility at each physics step.
#include "engine/script/support/CompileSupport.h"

#include "engine/collision/OdeWorld.h"
#include "game/riding/ImitOdeHuman.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

namespace
{
struct PersonWorld : ScriptActorWorld
{
    PersonWorld()
    {
        if (!compileActor("actor Person {\n  gadget eImitOdeHuman human\n}\n"))
            return;
        actor->setInitialPos(ePoint3(30.0f, -20.0f, 5.0f));
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(30.0f, -20.0f, 5.0f), 1.0f);
        begin();
    }
    eImitOdeHuman* human() const { return gadget<eImitOdeHuman>(); }
};

ePoint3 geomPos(dxGeom* g)
{
    const dReal* p = dGeomGetPosition(g);
    return ePoint3(float(p[0]), float(p[1]), float(p[2]));
}
} // namespace

TEST(PersonCapsule, FollowsTheActorAndItsVisibility)
{
    PersonWorld w;
    eImitOdeHuman* h = w.human();
    ASSERT_NE(h, nullptr);
    dxGeom* g = h->humanGeom;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dGeomGetClass(g), dCapsuleClass);
    dReal r = 0, len = 0;
    dGeomCapsuleGetParams(g, &r, &len);
    EXPECT_EQ(r, 40.0);
    EXPECT_EQ(len, 200.0);
    EXPECT_EQ(dGeomGetSpace(g), theOdeWorld.staticSpace);
    EXPECT_EQ(dGeomGetBody(g), nullptr);
    EXPECT_EQ(eOdeWorld::getMaterialBits(g), 0x200000u);
    bool named = false;
    for (int i = 0; i < theOdeWorld.bodyCount; ++i)
        named |= theOdeWorld.bodies[i].geom == g && theOdeWorld.bodies[i].name == eString("geomHuman");
    EXPECT_TRUE(named);

    // Restart places it; a physics step follows the moved actor.
    ePoint3 p = geomPos(g);
    EXPECT_NEAR(p.x, 30.0f, 1e-4f);
    EXPECT_NEAR(p.z, 105.0f, 1e-4f);
    w.actor->localSRP.position = ePoint3(100.0f, 0.0f, 0.0f);
    h->calcLoads(1.0f, &theOdeWorld);
    EXPECT_NEAR(geomPos(g).x, 100.0f, 1e-4f);
    EXPECT_TRUE(dGeomIsEnabled(g));

    // Hidden, then disabled: off at the next step; back on when both are set.
    w.actor->setVisible(false);
    EXPECT_TRUE(dGeomIsEnabled(g));
    h->calcLoads(1.0f, &theOdeWorld);
    EXPECT_FALSE(dGeomIsEnabled(g));
    w.actor->setVisible(true);
    w.actor->setEnable(false);
    h->calcLoads(1.0f, &theOdeWorld);
    EXPECT_FALSE(dGeomIsEnabled(g));
    w.actor->setEnable(true);
    h->calcLoads(1.0f, &theOdeWorld);
    EXPECT_TRUE(dGeomIsEnabled(g));

    // Lying down (90 degrees about x): the axis turns from z to y about the
    // point 100 above the actor.
    const float s = std::sqrt(0.5f);
    w.actor->localSRP.rotation = eQuat(s, 0.0f, 0.0f, s);
    h->calcLoads(1.0f, &theOdeWorld);
    dMatrix3 m;
    std::copy(dGeomGetRotation(g), dGeomGetRotation(g) + 12, m);
    // The capsule's axis is its local z: the third column.
    EXPECT_NEAR(std::fabs(m[2 * 4 + 2]), 0.0, 1e-4);
    EXPECT_NEAR(std::fabs(m[1 * 4 + 2]), 1.0, 1e-4);
    EXPECT_NEAR(geomPos(g).z, 100.0f, 1e-4f);
}
