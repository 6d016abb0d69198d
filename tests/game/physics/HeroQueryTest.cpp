// The character query over small worlds: its boxes, the vertical trace's
// zones and surfaces, the shape's slices against walls and their edge
// tables, the surface types it marks, and corrupt meshes and surface words.
#include "HeroWorld.h"

#include "engine/collision/DebugState.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/Cloner.h"
#include "engine/core/Gadget.h"
#include "engine/core/Plane.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using MS = eMaterialService;

void expectPoint(const ePoint3& a, const ePoint3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

int sliceEdges(const eTavikIA& q, int slice)
{
    return q.getSliceEdgeCount(slice);
}

} // namespace

TEST(HeroShape, EditingGivesSlicesAndBoxes)
{
    eRef<eHShape> s = defaultShape();
    EXPECT_EQ(s->sliceCount, 3);
    EXPECT_EQ(s->editing, 0);
    EXPECT_FLOAT_EQ(s->totalH(), 115.0f);
    EXPECT_FLOAT_EQ(s->maxR(), 30.0f);
    EXPECT_FLOAT_EQ(s->sliceBottoms[0], 15.0f);
    EXPECT_FLOAT_EQ(s->sliceBottoms[1], 40.0f);
    EXPECT_FLOAT_EQ(s->sliceBottoms[2], 95.0f);
    EXPECT_FLOAT_EQ(s->getIthSliceR1(0), 0.0f);
    EXPECT_FLOAT_EQ(s->getIthSliceR2(0), 30.0f);
    EXPECT_FLOAT_EQ(s->getIthSliceR2(2), 0.0f);
    EXPECT_TRUE(s->isBoxBoundDirty());
    expectPoint(s->getBoxBound().min, ePoint3(-32.0f, -32.0f, 13.0f));
    expectPoint(s->getBoxBound().max, ePoint3(32.0f, 32.0f, 117.0f));
    // The shape is never hit by queries.
    eTavikIA q;
    EXPECT_EQ(s->isect(q), 0);

    eCloner cloner;
    eRef<eHShape> copy = static_cast<eHShape*>(s->clone(cloner));
    EXPECT_FLOAT_EQ(copy->totalH(), 115.0f);
    EXPECT_FLOAT_EQ(copy->sliceBottoms[2], 95.0f);
    EXPECT_NE(eTypeInfo::getTypeInfoByName("eHShape"), nullptr);
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eSCylinder")->UID, 0xccccc0u);
}

TEST(HeroQuery, BoxesAroundThePosition)
{
    HeroWorld w;
    eTavikIA& q = w.query;
    q.setPosition(w.feet);
    const eBox3 shape = q.getHShapeBox(), all = q.getBox(), trace = q.getTraceBox();
    expectPoint(shape.min - w.feet, ePoint3(-32.0f, -32.0f, 13.0f));
    expectPoint(shape.max - w.feet, ePoint3(32.0f, 32.0f, 117.0f));
    expectPoint(all.min - w.feet, ePoint3(-32.0f, -32.0f, -100.0f));
    expectPoint(all.max - w.feet, ePoint3(32.0f, 32.0f, 200.0f));
    EXPECT_NEAR(trace.max.x - trace.min.x, 0.2f, 1e-4f);
    EXPECT_NEAR(trace.max.y - trace.min.y, 0.2f, 1e-4f);
    EXPECT_FALSE(w.shape->isBoxBoundDirty()); // recomputed once, on demand
}

TEST(HeroQuery, NothingMet)
{
    HeroWorld w;
    w.run();
    eTavikIA& q = w.query;
    EXPECT_EQ(q.getGroundType(), -1);
    EXPECT_EQ(q.getCeilType(), -1);
    expectPoint(q.getGroundNormal(), ePoint3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(q.getEdgeCount(), 0);
    EXPECT_EQ(q.getGroundOwner(), nullptr);
    ePoint3 c;
    EXPECT_FALSE(q.getCeilPoint(c));
    q.computeGroundResponse(w.feet, -1.0f, -1, 20.0f);
    q.computeCeilResponse(w.feet);
    q.computeWallResponse(w.feet, ePoint3(0.0f));
    expectPoint(q.getGroundResponse(), ePoint3(0.0f));
    expectPoint(q.getCeilResponse(), ePoint3(0.0f));
    expectPoint(q.getResponse(), ePoint3(0.0f));
    EXPECT_EQ(q.getGroundType(), -1);
}

TEST(HeroQuery, TraceZones)
{
    struct Case
    {
        const char* what;
        std::vector<float> floors;
        std::vector<float> ceilings;
        float ground; // relative height, or NAN for none
        float ceiling;
    } cases[] = {
        {"the highest floor at or below 30", {-25.0f, -10.0f}, {}, -10.0f, NAN},
        {"the lowest ceiling", {}, {90.0f, 70.0f}, NAN, 70.0f},
        {"30 is ground", {30.0f}, {}, 30.0f, NAN},
        {"60 is ceiling", {}, {60.0f}, NAN, 60.0f},
        {"beyond the trace", {-101.0f}, {201.0f}, NAN, NAN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        for (float z : c.floors)
            w.floor(z);
        for (float z : c.ceilings)
            w.floor(z, 0, 200.0f, true);
        w.run();
        ePoint3 ceil;
        if (std::isnan(c.ground))
        {
            EXPECT_EQ(w.query.getGroundType(), -1);
        }
        else
        {
            EXPECT_EQ(w.query.getGroundType(), 0);
            EXPECT_EQ(w.query._groundFound, eTavikIA::WALKABLE);
            EXPECT_NEAR(w.query._groundPoint.z, w.feet.z + c.ground, 1e-3f);
            EXPECT_NE(w.query.getGroundOwner(), nullptr);
        }
        EXPECT_EQ(w.query.getCeilPoint(ceil), !std::isnan(c.ceiling));
        if (!std::isnan(c.ceiling))
        {
            EXPECT_NEAR(ceil.z, w.feet.z + c.ceiling, 1e-3f);
        }
        // Flat floors are left to the trace.
        EXPECT_EQ(w.query._shapeTriCount, 0);
        EXPECT_EQ(w.query.getEdgeCount(), 0);
    }

    // A point between 30 and 60 is a middle hit, reported as the ground type.
    HeroWorld m;
    m.floor(45.0f, MS::ICE);
    m.run();
    EXPECT_EQ(m.query._middleFound, eTavikIA::WALKABLE);
    EXPECT_EQ(m.query.getGroundType(), int(MS::ICE));
    m.query.computeGroundResponse(m.feet, 0.0f, 0, 15.0f);
    expectPoint(m.query.getGroundResponse(), ePoint3(0.0f, 0.0f, 0.0f)); // 45 is beyond a step of 30
}

TEST(HeroQuery, SlopesBySurface)
{
    // A slope through the point 5 below the feet with normal z 0.5 (60 deg).
    const float t = std::tan(60.0f * float(M_PI) / 180.0f);
    auto slope = [t](HeroWorld& w, unsigned int surface) {
        w.mesh({ePoint3(-100, -100, -5 - 100 * t), ePoint3(100, -100, -5 + 100 * t), ePoint3(100, 100, -5 + 100 * t),
                ePoint3(-100, -100, -5 - 100 * t), ePoint3(100, 100, -5 + 100 * t),
                ePoint3(-100, 100, -5 - 100 * t)},
               surface);
    };
    HeroWorld swamp, plain;
    slope(swamp, MS::SWAMP_FLOOR);
    slope(plain, MS::NORMAL);
    swamp.run();
    plain.run();
    EXPECT_EQ(swamp.query._groundFound, eTavikIA::WALKABLE);
    EXPECT_EQ(plain.query._groundFound, eTavikIA::STEEP);
    EXPECT_NEAR(plain.query.getGroundNormal().z, 0.5f, 1e-4f);

    // Falling onto the steep one at vz -20: a slide of 15 down the slope.
    plain.query.computeGroundResponse(plain.feet, -20.0f, -1, 20.0f);
    const ePoint3 r = plain.query.getGroundResponse();
    EXPECT_NEAR(std::sqrt(r.norm()), 15.0f, 1e-3f);
    EXPECT_LT(r.z, 0.0f);
    EXPECT_LT(r.x, 0.0f); // downhill
    EXPECT_EQ(plain.query.getGroundType(), -5);
}

TEST(HeroQuery, RampsAreTracedAndTested)
{
    // A 20 degree ramp rising in +x through the feet.
    HeroWorld w;
    const float t = std::tan(20.0f * float(M_PI) / 180.0f);
    w.mesh({ePoint3(-100, -100, -100 * t), ePoint3(100, -100, 100 * t), ePoint3(100, 100, 100 * t),
            ePoint3(-100, -100, -100 * t), ePoint3(100, 100, 100 * t), ePoint3(-100, 100, -100 * t)});
    w.run();
    EXPECT_GT(w.query._shapeTriCount, 0);
    EXPECT_GT(w.query._traceTriCount, 0);
    EXPECT_EQ(w.query._groundFound, eTavikIA::WALKABLE);
    EXPECT_NEAR(w.query._groundPoint.z, w.feet.z, 1e-3f);
}

TEST(HeroQuery, WallsAndSlices)
{
    // Walls facing the feet diagonally, at a distance d from the axis: a
    // diagonal wall's triangles reach into the shape's box even at 33.
    struct Case
    {
        const char* what;
        float d;
        bool slice0, slice1, slice2;
        float push;
    } cases[] = {
        {"33 away: the cylinder slice only (30 + 5)", 33.0f, false, true, false, 0.0f},
        {"36 away: nothing", 36.0f, false, false, false, 0.0f},
        {"10 away: every slice, pushed 20", 10.0f, true, true, true, 20.0f},
    };
    const ePoint3 out = ePoint3(1.0f, 1.0f, 0.0f).normalize(), along(out.y, -out.x, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        w.wall(out * c.d + along * 100.0f, out * c.d - along * 100.0f);
        w.run();
        EXPECT_EQ(sliceEdges(w.query, 0) > 0, c.slice0);
        EXPECT_EQ(sliceEdges(w.query, 1) > 0, c.slice1);
        EXPECT_EQ(sliceEdges(w.query, 2) > 0, c.slice2);
        w.query.computeWallResponse(w.feet, ePoint3(0.0f));
        expectPoint(w.query.getResponse(), out * -c.push);
        EXPECT_FALSE(w.query.isAcuteEdgesSet());
    }
    // A wall across an axis at 33 stays outside the shape's box (32).
    HeroWorld w;
    w.wall(ePoint3(33.0f, -100.0f, 0.0f), ePoint3(33.0f, 100.0f, 0.0f));
    w.run();
    EXPECT_EQ(w.query.getEdgeCount(), 0);
}

TEST(HeroQuery, SteepAndLevelSides)
{
    // Triangles in the plane x = 10 inside the cylinder slice: the side from
    // a to b is the only one that is not nearly vertical.
    struct Case
    {
        const char* what;
        float rise;
        bool edge;
    } cases[] = {
        {"level", 0.0f, true},
        {"rising 1 over 1", 1.0f, true},
        {"rising 3 over 1", 3.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        eTavikIA& q = w.query;
        q._skipSteepEdges = 0;
        q.setPosition(w.feet);
        q.beginIsect();
        const ePoint3 base = w.feet + ePoint3(0.0f, 0.0f, 50.0f);
        const ePoint3 a = base + ePoint3(10.0f, -0.5f, 0.0f), b = base + ePoint3(10.0f, 0.5f, c.rise);
        const ePoint3 top = base + ePoint3(10.0f, 0.0f, 40.0f);
        ePlane plane(ePoint3(-1.0f, 0.0f, 0.0f), 0.0f);
        q.hshapeTri(a, b, top, plane);
        EXPECT_EQ(q.getSliceEdgeCount(1) > 0, c.edge);
    }
}

TEST(HeroQuery, HurtingAndPassableSurfaces)
{
    struct Case
    {
        const char* what;
        unsigned int surface;
        bool blocks;
        bool hurts;
    } cases[] = {
        {"NORMAL", MS::NORMAL, true, false},
        {"HURT_OBJECT blocks and hurts", MS::HURT_OBJECT, true, true},
        {"HURT_GROUND only hurts", MS::HURT_GROUND, false, true},
        {"HURT_LAVA only hurts", MS::HURT_LAVA, false, true},
        {"water is passed", 0x1000000au, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        w.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), c.surface);
        w.run();
        EXPECT_EQ(w.query.getEdgeCount() > 0, c.blocks);
        EXPECT_EQ(w.hero->hurts > 0, c.hurts);
        // Touched in every case, blocking or not.
        EXPECT_TRUE(w.query.materials().ifTouchMaterial(int(c.surface)));
        EXPECT_EQ(w.query.materials().ifAnyHurtObjectFound(),
                  c.surface == MS::HURT_OBJECT || c.surface == MS::HURT_GROUND);
    }
    // Standing on water when the history says so.
    HeroWorld s;
    s.query.initialize(s.hero, true, false);
    s.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), 0x1000000au);
    s.run();
    EXPECT_GT(s.query.getEdgeCount(), 0);
}

TEST(HeroQuery, ExcludedSurfaces)
{
    // Excluded from both: the mesh is not even counted.
    HeroWorld both;
    both.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), MS::ICE);
    both.floor(-5.0f, MS::ICE);
    both.query.materials().setIfCheckMaterial(int(MS::ICE), false);
    both.query.materials().setIfTraceMaterial(int(MS::ICE), false);
    const int meshes = g_collisionDebug.shapeMeshTests;
    both.run();
    EXPECT_EQ(g_collisionDebug.shapeMeshTests, meshes);
    EXPECT_EQ(both.query.getEdgeCount(), 0);
    EXPECT_EQ(both.query.getGroundType(), -1);

    // Out of the shape test only: still stood on.
    HeroWorld check;
    check.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), MS::ICE);
    check.floor(-5.0f, MS::ICE);
    check.query.materials().setIfCheckMaterial(int(MS::ICE), false);
    check.run();
    EXPECT_EQ(check.query.getEdgeCount(), 0);
    EXPECT_EQ(check.query.getGroundType(), int(MS::ICE));

    // The history's hurting-object switch leaves both tests.
    HeroWorld hurt;
    hurt.query.initialize(hurt.hero, false, true);
    hurt.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), MS::HURT_OBJECT);
    hurt.run();
    EXPECT_EQ(hurt.query.getEdgeCount(), 0);
    EXPECT_EQ(hurt.hero->hurts, 0);
    // Clearing the touched bits keeps the exclusions.
    hurt.query.materials().clearMaterials();
    EXPECT_NE(hurt.query.materials().flagsOf(MS::HURT_OBJECT) & MS::NO_CHECK, 0);
}

TEST(HeroQuery, DestroyableMeshes)
{
    // Only DESTROYABLE touched: its index is NORMAL's.
    HeroWorld w;
    w.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), MS::DESTROYABLE);
    w.run();
    EXPECT_GT(w.query.getEdgeCount(), 0);
    EXPECT_TRUE(w.query.materials().ifTouchMaterial(int(MS::NORMAL)));

    // A jump-attacking character passes through (a stand-in answers for the
    // attack gadget).
    const eTavikIA::Hooks saved = eTavikIA::_Hooks;
    static bool jumping = false;
    eTavikIA::_Hooks.isJumpAttacking = [](Gadget*) { return jumping; };
    eRef<Gadget> killer = new Gadget();
    w.query.setEnemyKiller(killer);
    jumping = true;
    w.run();
    EXPECT_EQ(w.query.getEdgeCount(), 0);
    jumping = false;
    w.run();
    EXPECT_GT(w.query.getEdgeCount(), 0);
    eTavikIA::_Hooks = saved;
}

TEST(HeroQuery, EdgeTablesKeepTheirLimits)
{
    // 40 separate wall pieces round the feet in the cylinder slice: each
    // gives edges, the slice keeps 32.
    HeroWorld w;
    std::vector<ePoint3> fence;
    for (int i = 0; i < 40; ++i)
    {
        const float a = float(i) * float(2.0 * M_PI / 40.0), b = a + 0.1f;
        const ePoint3 p(25.0f * std::cos(a), 25.0f * std::sin(a), 0.0f), q(25.0f * std::cos(b), 25.0f * std::sin(b), 0.0f);
        for (const ePoint3& v : {p + ePoint3(0, 0, 50), q + ePoint3(0, 0, 50), q + ePoint3(0, 0, 80), p + ePoint3(0, 0, 50),
                                 q + ePoint3(0, 0, 80), p + ePoint3(0, 0, 80)})
            fence.push_back(v);
    }
    w.mesh(fence);
    w.run();
    EXPECT_EQ(w.query.getSliceEdgeCount(1), 32);

    // The actor-edge table: the seventeenth is dropped with "overrun".
    eTavikIA& q = w.query;
    q.setPosition(w.feet);
    q.beginIsect();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 17; ++i)
    {
        eEdge e = eTavikIA::createEdge(ePoint3(1.0f, 0.0f, 0.0f), w.feet + ePoint3(float(-i), 0.0f, 0.0f), 0.0f, 30.0f);
        q.addEdge(e);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "overrun\n");
    EXPECT_EQ(q.getActorEdgeCount(), 16);
    q.closeIsect(0);
    EXPECT_EQ(q.getEdgeCount(), 16);
    // Sorted farthest first.
    for (int i = 1; i < q.getEdgeCount(); ++i)
        EXPECT_GE(std::fabs(q.getEdge(i - 1).distance(w.feet)), std::fabs(q.getEdge(i).distance(w.feet)));
}

TEST(HeroQuery, EdgeSortKeepsTies)
{
    eEdge edges[5];
    eEdge::centerCompare = ePoint3(0.0f);
    const float d[5] = {10.0f, 20.0f, 10.0f, 5.0f, 20.0f};
    for (int i = 0; i < 5; ++i)
    {
        edges[i] = eTavikIA::createEdge(ePoint3(0.0f, 1.0f, 0.0f), ePoint3(float(i), d[i], 0.0f), 0.0f, float(i));
        if (i == 3)
            edges[i].flags = 0; // not in use: after every edge in use
    }
    eTavikIA_sortEdges(edges, 5);
    const float order[5] = {1, 4, 0, 2, 3}; // ties keep their order
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(edges[i].edgeR, order[i]) << i;
    EXPECT_EQ(eEdge::compare(edges[0], edges[1]), 0);
}

TEST(HeroQuery, CorruptMeshesAndSurfaceWords)
{
    HeroWorld w;
    // An index stream that points past the vertices.
    eTriMesh* m = w.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f));
    eGeoSet* g = m->getGeoSet();
    eIndexArray* idx = new eIndexArray(6);
    const unsigned short bad[6] = {0, 1, 2, 3, 4, 999};
    for (int i = 0; i < 6; ++i)
        idx->items[i] = bad[i];
    g->setIndexArray(idx);
    w.run();
    EXPECT_GT(w.query.getEdgeCount(), 0); // the first triangle still counts

    // A surface word beyond the table: NORMAL, warned once.
    HeroWorld s;
    s.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f), 0x0FFFFFF0u);
    eMaterialService::_WarnedBadIndex = false;
    testing::internal::CaptureStdout();
    s.run();
    s.run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not known"), std::string::npos);
    EXPECT_EQ(out.find("not known"), out.rfind("not known"));
    EXPECT_TRUE(s.query.materials().ifTouchMaterial(int(MS::NORMAL)));
    EXPECT_GT(s.query.getEdgeCount(), 0);
}

TEST(HeroQuery, ActorMeshesOnly)
{
    // A wall of the static world and one carried by another actor.
    HeroWorld w;
    w.wall(ePoint3(20.0f, -100.0f, 0.0f), ePoint3(20.0f, 100.0f, 0.0f));
    Actor* other = new Actor();
    other->attachTo(w.scene, -1);
    other->worldSRP.position = ePoint3(0.0f); // the wall's points are world points
    other->setNoCollisionFlags(eNode::COLLIDE_ALL);
    new eALBox(other, eBox3(w.feet - ePoint3(100.0f), w.feet + ePoint3(100.0f)));
    eTriMesh* carried = w.wall(ePoint3(-100.0f, 20.0f, 0.0f), ePoint3(100.0f, 20.0f, 0.0f));
    carried->getALBox()->removeFromAxisList();
    carried->setALBox(nullptr);
    eRef<eTriMesh> hold = carried;
    w.scene->detachChild(carried);
    other->attachChild(carried, -1);

    w.run();
    EXPECT_GT(w.query.getEdgeCount(), 0);
    bool towardsY = false, towardsX = false;
    for (int i = 0; i < w.query.getEdgeCount(); ++i)
    {
        towardsX |= std::fabs(w.query.getEdge(i).a.x - w.feet.x - 20.0f) < 1e-3f;
        towardsY |= std::fabs(w.query.getEdge(i).a.y - w.feet.y - 20.0f) < 1e-3f;
    }
    EXPECT_TRUE(towardsX && towardsY);

    w.query._actorMeshesOnly = 1;
    w.run();
    EXPECT_GT(w.query.getEdgeCount(), 0);
    for (int i = 0; i < w.query.getEdgeCount(); ++i)
        EXPECT_NEAR(w.query.getEdge(i).a.y - w.feet.y, 20.0f, 1e-3f);
}
