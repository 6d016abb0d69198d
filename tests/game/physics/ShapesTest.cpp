// The character query against cylinder and sphere nodes and the collision
// gadgets of actors.
#include "HeroWorld.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/core/Gadget.h"

#include <gtest/gtest.h>

namespace {

using MS = eMaterialService;

eQuat tiltX(float radians)
{
    return eQuat(std::sin(radians * 0.5f), 0.0f, 0.0f, std::cos(radians * 0.5f));
}

// A cylinder node that counts the "destroy" messages it is sent.
class DestroyableCyl : public eCylNode
{
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("destroy"))
        {
            ++destroys;
            return 1;
        }
        return eCylNode::vhandler(msg);
    }
    int destroys = 0;
};

} // namespace

TEST(HeroShapes, CylinderNodes)
{
    // Upright, radius 10, 35 from the axis: one edge at its surface for the
    // cylinder slice and one for the lower cone.
    HeroWorld w;
    w.shapeNode<eCylNode>(eSRP(eQuat(0, 0, 0, 1), ePoint3(35.0f, 0.0f, 0.0f), 1.0f), 10.0f, 200.0f, MS::NORMAL);
    w.run();
    ASSERT_EQ(w.query.getActorEdgeCount(), 2);
    EXPECT_EQ(eTavikIA::_actorEdge[0].flags, eEdge::IN_USE | eEdge::CYLINDER);
    EXPECT_EQ(eTavikIA::_actorEdge[1].flags, eEdge::IN_USE | eEdge::LOWER_CONE);
    w.query.computeWallResponse(w.feet, ePoint3(0.0f));
    EXPECT_NEAR(w.query.getResponse().x, -5.0f, 1e-3f); // 25 to the surface, radius 30
    EXPECT_NEAR(w.query.getResponse().y, 0.0f, 1e-3f);

    // Tilted about x, leaning over the feet: tests along the tilt and across
    // it are added.
    HeroWorld t;
    const eQuat q = tiltX(0.4f);
    t.shapeNode<eCylNode>(eSRP(q, ePoint3(0.0f, -60.0f, -20.0f), 1.0f), 10.0f, 200.0f, MS::NORMAL);
    t.run();
    EXPECT_GE(t.query.getActorEdgeCount(), 3);

    // Standing on top of a short one: the trace meets its cap.
    HeroWorld top;
    top.shapeNode<eCylNode>(eSRP(eQuat(0, 0, 0, 1), ePoint3(0.0f, 0.0f, -30.0f), 1.0f), 50.0f, 25.0f, MS::ICE);
    top.run();
    EXPECT_EQ(top.query.getGroundType(), int(MS::ICE));
    EXPECT_NEAR(top.query._groundPoint.z, top.feet.z - 5.0f, 1e-3f);
}

TEST(HeroShapes, DestroyableCylinderUnderAJumpAttack)
{
    const eTavikIA::Hooks saved = eTavikIA::_Hooks;
    eTavikIA::_Hooks.isJumpAttacking = [](Gadget*) { return true; };
    eRef<Gadget> killer = new Gadget();
    HeroWorld w;
    w.query.setEnemyKiller(killer);
    DestroyableCyl* c = w.shapeNode<DestroyableCyl>(eSRP(eQuat(0, 0, 0, 1), ePoint3(35.0f, 0.0f, 0.0f), 1.0f), 10.0f,
                                                    200.0f, MS::DESTROYABLE);
    w.run();
    EXPECT_EQ(w.query.getActorEdgeCount(), 0);
    EXPECT_EQ(c->destroys, 1);
    eTavikIA::_Hooks = saved;
}

TEST(HeroShapes, SphereNodes)
{
    struct Case
    {
        const char* what;
        ePoint3 centre;
        float radius;
        int edges;
    } cases[] = {
        {"at head height, over the upper cone", ePoint3(15.0f, 0.0f, 120.0f), 15.0f, 1},
        {"just clear of the upper cone", ePoint3(20.0f, 0.0f, 120.0f), 15.0f, 0},
        {"inside the cylinder slice's height", ePoint3(40.0f, 0.0f, 67.0f), 15.0f, 1},
        {"far above", ePoint3(0.0f, 0.0f, 180.0f), 10.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        w.shapeNode<eSphNode>(eSRP(eQuat(0, 0, 0, 1), c.centre, 1.0f), c.radius, 0.0f, MS::NORMAL);
        w.run();
        EXPECT_EQ(w.query.getActorEdgeCount(), c.edges);
    }
    // Standing on a sphere.
    HeroWorld s;
    s.shapeNode<eSphNode>(eSRP(eQuat(0, 0, 0, 1), ePoint3(0.0f, 0.0f, -50.0f), 1.0f), 45.0f, 0.0f, MS::NORMAL);
    s.run();
    EXPECT_EQ(s.query._groundFound, eTavikIA::WALKABLE);
    EXPECT_NEAR(s.query._groundPoint.z, s.feet.z - 5.0f, 1e-3f);
}

TEST(HeroShapes, NoResponseSphereBehindAWall)
{
    // A HURT_NO_RESPONSE sphere counts only when the line from above the
    // character reaches it.
    for (bool wall : {false, true})
    {
        SCOPED_TRACE(wall ? "behind a wall" : "in sight");
        HeroWorld w;
        w.shapeNode<eSphNode>(eSRP(eQuat(0, 0, 0, 1), ePoint3(40.0f, 0.0f, 67.0f), 1.0f), 15.0f, 0.0f,
                              MS::HURT_NO_RESPONSE);
        if (wall)
            w.wall(ePoint3(25.0f, 100.0f, 0.0f), ePoint3(25.0f, -100.0f, 0.0f), MS::NORMAL, -50.0f, 250.0f);
        w.run();
        EXPECT_EQ(w.query.materials().ifTouchMaterial(int(MS::HURT_NO_RESPONSE)), !wall);
        EXPECT_EQ(w.hero->hurts > 0, !wall);
    }
}

TEST(HeroShapes, CollisionGadgets)
{
    HeroWorld w;
    eTavikIA& q = w.query;
    eRef<eTransform> place = new eTransform(eString("place"), nullptr);
    eRef<eCollisionCylinder> c = new eCollisionCylinder();
    c->node = place;
    c->heroResponse = true;
    c->r = 10.0f;
    c->h = 20.0f;
    // Its top 10 above the lower cone's apex (15 above the feet), 15 away.
    place->worldSRP = eSRP(eQuat(0, 0, 0, 1), w.feet + ePoint3(15.0f, 0.0f, 15.0f), 1.0f);
    q.setPosition(w.feet);
    q.beginIsect();
    q.isectCylinderChecker(c);
    ASSERT_EQ(q.getActorEdgeCount(), 1);
    EXPECT_NEAR(eTavikIA::_actorEdge[0].edgeR, 12.0f, 1e-4f);
    EXPECT_EQ(c->heroActor, w.hero);

    // Overlapping the cylinder slice: an edge at its surface.
    place->worldSRP.position = w.feet + ePoint3(35.0f, 0.0f, 60.0f);
    q.beginIsect();
    q.isectCylinderChecker(c);
    ASSERT_EQ(q.getActorEdgeCount(), 1);
    q.closeIsect(0);
    q.computeWallResponse(w.feet, ePoint3(0.0f));
    EXPECT_NEAR(q.getResponse().x, -5.0f, 1e-3f);

    // One that can be stood on, under the feet.
    c->canStandOn = true;
    place->worldSRP.position = w.feet + ePoint3(5.0f, 0.0f, -20.0f);
    q.beginIsect();
    q.isectCylinderChecker(c);
    q.closeIsect(0);
    EXPECT_EQ(q._groundFound, eTavikIA::WALKABLE);
    EXPECT_NEAR(q._groundPoint.z, w.feet.z - 10.0f, 1e-3f);

    // A sphere gadget level with the cylinder slice.
    eRef<eCollisionSphere> s = new eCollisionSphere();
    s->node = place;
    s->heroResponse = true;
    s->r = 10.0f;
    place->worldSRP.position = w.feet + ePoint3(35.0f, 0.0f, 60.0f);
    q.beginIsect();
    q.isectSphereChecker(s);
    EXPECT_EQ(q.getActorEdgeCount(), 1);
}
