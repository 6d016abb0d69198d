// The sphere push-out against floors, walls, harmful surfaces and analytic
// shapes around the small character world.
#include "HeroWorld.h"

#include "game/physics/SphereResponse.h"
#include "engine/scene/CylNode.h"

#include <gtest/gtest.h>

namespace
{
ePoint3 respond(HeroWorld& w, float radius, const ePoint3& rel, eSphereResponseIA& q)
{
    q.initialize(radius, w.feet + rel);
    q.setNotifier(w.hero);
    q.iterateColliders(w.box);
    q.computeResponse();
    return q.getResponse();
}

ePoint3 respond(HeroWorld& w, float radius, const ePoint3& rel)
{
    eSphereResponseIA q;
    return respond(w, radius, rel, q);
}

struct Counter : eResponseItemProcessor
{
    int items = 0;
    void processResponseItem(eResponseItem*) override { ++items; }
};
} // namespace

// A sphere sunk 5 into a floor rises 5 along the face normal, one resting on
// it stays, one below the plane within reach goes to the front side; an
// edge or corner contact pushes along the face normal.
TEST(SphereResponse, FloorsPushAlongTheirNormal)
{
    struct Row
    {
        const char* what;
        ePoint3 centre; // relative to the feet; the floor at 0, half size 200
        ePoint3 push;
    };
    const Row rows[] = {
        {"sunk 5", ePoint3(0.0f, 0.0f, 25.0f), ePoint3(0.0f, 0.0f, 5.0f)},
        {"resting", ePoint3(0.0f, 0.0f, 30.0f), ePoint3(0.0f)},
        {"clear", ePoint3(0.0f, 0.0f, 40.0f), ePoint3(0.0f)},
        {"below the plane", ePoint3(0.0f, 0.0f, -10.0f), ePoint3(0.0f, 0.0f, 40.0f)},
        // Past the floor's edge by 10, sunk 10: the reach is sqrt(30^2 - 10^2).
        {"over the edge", ePoint3(210.0f, 0.0f, 20.0f), ePoint3(0.0f, 0.0f, 28.2843f - 20.0f)},
    };
    for (const Row& r : rows)
    {
        HeroWorld w;
        w.floor(0.0f);
        const ePoint3 p = respond(w, 30.0f, r.centre);
        EXPECT_NEAR(p.x, r.push.x, 1e-3f) << r.what;
        EXPECT_NEAR(p.y, r.push.y, 1e-3f) << r.what;
        EXPECT_NEAR(p.z, r.push.z, 1e-3f) << r.what;
    }
}

// Two facing walls squeezing the sphere: the second push loses its part
// along the first, so the response does not cancel.
TEST(SphereResponse, OppositeWallsDoNotCancel)
{
    HeroWorld w;
    // Walls at x = +25 (facing -x) and x = -20 (facing +x).
    w.wall(ePoint3(25.0f, 200.0f, 0.0f), ePoint3(25.0f, -200.0f, 0.0f));
    w.wall(ePoint3(-20.0f, -200.0f, 0.0f), ePoint3(-20.0f, 200.0f, 0.0f));
    eSphereResponseIA q;
    const ePoint3 p = respond(w, 30.0f, ePoint3(0.0f, 0.0f, 100.0f), q);
    EXPECT_GE(q.itemCount(), 2);
    EXPECT_GT(p.length(), 1.0f);
    // The farther wall (x = +25, 5 sunk) is applied first.
    EXPECT_NEAR(p.x, -5.0f, 1e-3f);
}

// Harmful surfaces are found and marked touched but never push; excluded
// ones are not found at all.
TEST(SphereResponse, HarmfulSurfacesAreTouchedWithoutPush)
{
    HeroWorld w;
    w.floor(0.0f, eMaterialService::HURT_LAVA);
    eSphereResponseIA q;
    EXPECT_EQ(respond(w, 30.0f, ePoint3(0.0f, 0.0f, 25.0f), q).length(), 0.0f);
    EXPECT_TRUE(q._materials.ifTouchMaterial(int(eMaterialService::HURT_LAVA)));

    eSphereResponseIA excluded;
    excluded._materials.setIfCheckMaterial(int(eMaterialService::HURT_LAVA), false);
    respond(w, 30.0f, ePoint3(0.0f, 0.0f, 25.0f), excluded);
    EXPECT_FALSE(excluded._materials.ifTouchMaterial(int(eMaterialService::HURT_LAVA)));
}

// Sixteen items are kept; the processor sees every contact.
TEST(SphereResponse, KeepsSixteenItemsAndTellsTheProcessorOfAll)
{
    HeroWorld w;
    for (int i = 0; i < 20; ++i)
        w.floor(-2.0f - 0.1f * float(i));
    eSphereResponseIA q;
    Counter c;
    q.setResponseItemProcessor(&c);
    const ePoint3 p = respond(w, 30.0f, ePoint3(0.0f, 0.0f, 25.0f), q);
    EXPECT_EQ(q.itemCount(), eSphereResponseIA::MAX_ITEMS);
    EXPECT_EQ(c.items, 40); // two triangles each
    EXPECT_GT(p.z, 0.0f);
}

// Cylinder nodes stand on their base and push sideways from their axis;
// sphere nodes push from their centre and record the alignment with the
// query's direction.
TEST(SphereResponse, AnalyticShapesPush)
{
    HeroWorld w;
    eSRP place(eCtorIDENTITY);
    w.shapeNode<eCylNode>(place, 20.0f, 100.0f, 0);
    eSphereResponseIA q;
    q._direction = ePoint3(1.0f, 0.0f, 0.0f);
    ePoint3 p = respond(w, 30.0f, ePoint3(45.0f, 0.0f, 50.0f), q);
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_NEAR(q.item(0).alignment, 1.0f, 1e-5f);
    // Over the top, sunk 10 into it.
    p = respond(w, 30.0f, ePoint3(0.0f, 0.0f, 120.0f));
    EXPECT_NEAR(p.z, 10.0f, 1e-3f);

    HeroWorld s;
    s.shapeNode<eSphNode>(place, 20.0f, 0.0f, 0);
    p = respond(s, 30.0f, ePoint3(0.0f, 40.0f, 0.0f));
    EXPECT_NEAR(p.y, 10.0f, 1e-3f);
    // Coinciding centres: a contact, no push.
    eSphereResponseIA c;
    EXPECT_EQ(respond(s, 30.0f, ePoint3(0.0f), c).length(), 0.0f);
    EXPECT_TRUE(c.isCollision());
}
