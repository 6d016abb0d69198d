// The gameplay probes and the nearest-hit tracers, run as the game runs
// them: over the colliders that a hero's axis-list box lists, with floors,
// ceilings and walls on the broad phase.
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/Probes.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Scene.h"
#include "support/TestSupport.h"
#include "engine/collision/MeshFixture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

eMaterial* surface(unsigned int value, unsigned short sound = 0)
{
    eMaterial* m = new eMaterial();
    m->physicProp.surface = value;
    m->physicProp.sound = sound;
    return m;
}

// A scene with a hero whose box covers the region of the probes.
struct World
{
    eRef<eScene> scene = new eScene;
    eRef<eNode> hero = new eNode(eString("hero"), scene);
    eALBox* box = nullptr;

    eTriMesh* floorAt(float z, eMaterial* m = nullptr) { return boxedMeshOf(scene, floorSquare(5.0f, z), m); }
    eTriMesh* wallAtX(float x, eMaterial* m)
    {
        return boxedMeshOf(scene, triangles({ePoint3(x, -5, -5), ePoint3(x, 5, -5), ePoint3(x, 0, 10)}), m);
    }
    // Places the hero's box last, so that its colliders are listed.
    eALBox* place(const ePoint3& centre = ePoint3(0.0f), float half = 8.0f)
    {
        box = new eALBox(hero, eBox3(ePoint3(900.0f) - ePoint3(half), ePoint3(900.0f) + ePoint3(half)));
        box->kind = eALBox::KIND_INTERACTIVE;
        box->setPos(centre);
        return box;
    }
};

} // namespace

TEST(VerticalProbe, FloorsAndCeilings)
{
    // The defaults with nothing around.
    {
        World w;
        eVerticalTrace t;
        t.setPtFromToRef(ePoint3(0, 0, 1), 5, -5, 0);
        t.iterateColliders(w.place());
        EXPECT_EQ(t.floorSurface, -1);
        expectNear(t.floorPoint, ePoint3(0, 0, 6));
        expectNear(t.ceilPoint, ePoint3(0, 0, -4));
    }
    // Floors at -1 and 0 and ceilings at 3 and 4, made in either order:
    // the highest floor and the lowest ceiling win.
    for (bool reversed : {false, true})
    {
        World w;
        const float up[4] = {-1, 0, 3, 4}, down[4] = {4, 3, 0, -1};
        for (float z : reversed ? down : up)
            w.floorAt(z, z == 0 ? surface(7, 0x1234) : nullptr);
        eALBox* box = w.place();
        ASSERT_EQ(box->colliders.count, 4);
        eVerticalTrace t;
        t.setPtFromToRef(ePoint3(0.3f, 0.2f, 1), 5, -5, 0);
        t.iterateColliders(box);
        EXPECT_NEAR(t.floorPoint.z, 0.0f, 1e-6f) << reversed;
        EXPECT_NEAR(t.ceilPoint.z, 3.0f, 1e-6f) << reversed;
        EXPECT_EQ(t.floorSurface, 7);
        EXPECT_EQ(t.floorSound, 0x1234);
        EXPECT_EQ(t.ceilSurface, 0); // no material
        EXPECT_NEAR(std::fabs(t.floorNormal.z), 1.0f, 1e-6f);
        EXPECT_GE(t.floorTri, 0);
        EXPECT_NE(t.floorGeometry, nullptr);
    }
}

TEST(VerticalProbe, SurfaceFilters)
{
    // A surface at 0.5 over the ground at 0; which probe passes through.
    struct Case
    {
        const char* what;
        unsigned int surface;
        bool hero;
        bool ignoreWater;
        float floor;
    } cases[] = {
        {"water seen", 0x10000000, false, false, 0.5f},
        {"water ignored", 0x10000000, false, true, 0.0f},
        {"hurt, no response: plain probe", 0x20000010, false, false, 0.5f},
        {"hurt, no response: hero probe", 0x20000010, true, false, 0.0f},
        {"other hurt: hero probe", 0x20000001, true, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        World w;
        w.floorAt(0.0f);
        w.floorAt(0.5f, surface(c.surface));
        eALBox* box = w.place();
        eHeroVerticalTrace hero;
        eVerticalTrace plain;
        eVerticalTrace& t = c.hero ? hero : plain;
        t.ignoreWater = c.ignoreWater;
        t.setPtFromToRef(ePoint3(0.3f, 0.2f, 1), 5, -5, 0);
        t.iterateColliders(box);
        EXPECT_NEAR(t.floorPoint.z, c.floor, 1e-6f) << c.what;
    }
}

TEST(GroundProbe, HighestHitAndFindFloor)
{
    World w;
    w.floorAt(-2.0f);
    w.floorAt(-1.0f);
    w.floorAt(-0.5f, surface(0x10000000)); // water is never ground
    eALBox* box = w.place();
    ePoint3 out;
    EXPECT_TRUE(eGroundTest::findFloor(out, ePoint3(1, 1, 0), 0.1f, w.hero, 0));
    expectNear(out, ePoint3(1, 1, -1));
    // Masked out: nothing below.
    for (int i = 0; i < box->colliders.count; ++i)
        box->colliders[i]->setNoCollisionFlags(0x20);
    EXPECT_FALSE(eGroundTest::findFloor(out, ePoint3(1, 1, 0), 0.1f, w.hero, 0x20));
    expectNear(out, ePoint3(1, 1, 0));

    // Without a box: the point unchanged, the warning once a run.
    eGroundTest::_Warned = false;
    eRef<eNode> loose = new eNode(eString("loose"), w.scene);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eGroundTest::findFloor(out, ePoint3(4, 5, 6), 1.0f, loose, 0));
    EXPECT_FALSE(eGroundTest::findFloor(out, ePoint3(4, 5, 6), 1.0f, nullptr, 0));
    const std::string said = testing::internal::GetCapturedStdout();
    expectNear(out, ePoint3(4, 5, 6));
    EXPECT_NE(said.find("eGroundTest needs eALBox.\nalboxOwner: '"), std::string::npos) << said;
    EXPECT_EQ(said.find("eGroundTest needs eALBox."), said.rfind("eGroundTest needs eALBox.")) << said;
    EXPECT_NE(FATAL_TEXT(eGroundTest::checkALBox(loose)).find("eGroundTest needs eALBox.\nactor: '"),
              std::string::npos);
}

TEST(ClimbProbe, NearestClimbableWall)
{
    for (bool reversed : {false, true})
    {
        World w;
        // A plain wall nearest, then climbable walls at 3 and 4.
        w.wallAtX(2.0f, surface(5));
        w.wallAtX(reversed ? 4.0f : 3.0f, surface(2));
        w.wallAtX(reversed ? 3.0f : 4.0f, surface(2));
        w.wallAtX(1.0f, nullptr); // no material: never a wall
        eALBox* box = w.place();
        eClimbWallChecker c;
        c.visitAll = 1;
        c.climbOnly = 1;
        c.setFromTo(ePoint3(0, 0, 1), ePoint3(10, 0, 1));
        c.iterateColliders(box);
        ASSERT_TRUE(c.found);
        expectNear(c.wallPoint, ePoint3(3, 0, 1));
        // Facing the wall's normal toward the probe (-x): a quarter turn.
        EXPECT_NEAR(std::fabs(c.wallYaw.z), std::sqrt(0.5f), 1e-3f);
        EXPECT_NEAR(std::fabs(c.wallYaw.w), std::sqrt(0.5f), 1e-3f);

        eClimbWallChecker any;
        any.visitAll = 1;
        any.setFromTo(ePoint3(0, 0, 1), ePoint3(10, 0, 1));
        any.iterateColliders(box);
        expectNear(any.wallPoint, ePoint3(2, 0, 1));
    }
    // A horizontal climbable surface moves the point but not the yaw.
    World w;
    w.floorAt(0.0f, surface(2));
    eClimbWallChecker c;
    c.visitAll = 1;
    c.setFromTo(ePoint3(0.3f, 0.2f, 1), ePoint3(0.3f, 0.2f, -1));
    c.iterateColliders(w.place());
    ASSERT_TRUE(c.found);
    EXPECT_NEAR(c.wallPoint.z, 0.0f, 1e-6f);
    EXPECT_EQ(c.wallYaw.w, 1.0f);
}

TEST(EdgeProbe, EdgeRanges)
{
    struct Case
    {
        const char* what;
        ePoint3 a, b;
        bool accepted;
    } cases[] = {
        {"spans the probe", ePoint3(-12, 0.5f, 0), ePoint3(12, 0.5f, 0), true},
        {"short on one side", ePoint3(-9, 0.5f, 0), ePoint3(12, 0.5f, 0), false},
        {"beyond maxDist", ePoint3(-12, 2, 0), ePoint3(12, 2, 0), false},
        {"along the probe's y", ePoint3(0, -12, 0), ePoint3(0, 12, 0), false},
    };
    for (const Case& c : cases)
    {
        eRef<eGeoEdge> node = new eGeoEdge();
        node->edges = new eGeoArray<ePoint4>(2);
        node->edges->items[0] = ePoint4(c.a.x, c.a.y, c.a.z, 1);
        node->edges->items[1] = ePoint4(c.b.x, c.b.y, c.b.z, 1);
        eEdgeIsectAction e;
        e.maxDist = 1.0f;
        EXPECT_EQ(e.isectGeoEdges(node), c.accepted ? eIsectAction::STOP : eIsectAction::GO_ON) << c.what;
        EXPECT_EQ(e.found, c.accepted ? 1 : 0) << c.what;
        if (!c.accepted)
            continue;
        expectNear(e.edgePoint, ePoint3(0, 0.5f, 0));
        // The normal points back at the probe's origin; the ends follow it.
        expectNear(e.edgeNormal, ePoint3(0, -1, 0));
        expectNear(e.edgeStart, c.b);
        EXPECT_EQ(e.edgeNode, node.get());
    }
}

// An edge under an actor is never a ledge; the same edge under a plain
// transform is.
TEST(EdgeProbe, ActorsAnswerNothing)
{
    for (bool underActor : {true, false})
    {
        eRef<ePivot> holder = new ePivot();
        holder->setNoCollisionFlags(eNode::COLLIDE_ALL);
        eGeoEdge* node = new eGeoEdge();
        node->edges = new eGeoArray<ePoint4>(2);
        node->edges->items[0] = ePoint4(-12, 0.5f, 0, 1);
        node->edges->items[1] = ePoint4(12, 0.5f, 0, 1);
        holder->attachChild1(node);
        node->setNoCollisionFlags(eNode::COLLIDE_ALL);
        eEdgeIsectAction e;
        e.maxDist = 1.0f;
        const int r = underActor ? e.isectActor(holder) : e.isectPivot(holder);
        EXPECT_EQ(r, underActor ? eIsectAction::GO_ON : eIsectAction::STOP) << underActor;
        EXPECT_EQ(e.found, underActor ? 0 : 1) << underActor;
    }
}

TEST(ClosestTracer, NearestAdmittedHit)
{
    World w;
    w.floorAt(0.0f, surface(3));
    w.floorAt(-1.0f);
    w.floorAt(2.0f, surface(0x10000000)); // water: passed through
    eALBox* box = w.place();
    eClosestDistanceTracer t(0);
    EXPECT_NEAR(t.perform(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, -5)), 5.0f, 1e-5f);
    EXPECT_FALSE(t.test(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, -5)));
    // Ending on the floor is not a hit; nothing at all gives the length.
    eClosestDistanceTracer end(0);
    EXPECT_TRUE(end.test(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, 0)));
    EXPECT_NEAR(end.perform(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, 3)), 2.0f, 1e-6f);
}

// A sphere node of radius 1 at (0, 0, 2) over a floor at 0, each on the
// broad phase: the distance tracer stops at the sphere, the texture tracer
// passes it and reports the floor.
TEST(ClosestTracer, SphereNodesCountForDistanceNotForTextures)
{
    eBitmap* bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
    eRef<eMaterial> textured = new eMaterial(new eTexture(bitmap));
    World w;
    eTriMesh* floor = w.floorAt(0.0f, textured.get());
    eTransform* holder = new eTransform(eString("ball"), w.scene);
    holder->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(0, 0, 2), 1.0f);
    holder->worldSRP = holder->localSRP;
    eSphNode* ball = new eSphNode();
    ball->radius = 1.0f;
    holder->attachChild1(ball);
    ball->setNoCollisionFlags(eNode::COLLIDE_ALL);
    eALBox* ballBox = new eALBox(holder, eBox3(ePoint3(900.0f), ePoint3(902.0f)));
    ballBox->setPos(ePoint3(0, 0, 2));
    eALBox* box = w.place();

    eClosestDistanceTracer d(0);
    EXPECT_NEAR(d.perform(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, -5)), 5.0f - 2.0f - std::sqrt(1.0f - 0.13f),
                1e-4f);
    eTexCoordTracer t(0);
    t.perform(box, ePoint3(0.3f, 0.2f, 5), ePoint3(0.3f, 0.2f, -5));
    EXPECT_EQ(t.hitGeometry, floor);
    expectNear(t.hitPoint, ePoint3(0.3f, 0.2f, 0));
}

TEST(ClosestTracer, TextureCoordinatesUnderAPoint)
{
    eBitmap* bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
    eRef<eMaterial> textured = new eMaterial(new eTexture(bitmap));
    // One triangle with (u, v) = (x, y) / 4 and upward normals, either as
    // float arrays or as a packed stream.
    const ePoint3 corners[3] = {ePoint3(0, 0, 0), ePoint3(4, 0, 0), ePoint3(0, 4, 0)};
    for (bool packed : {false, true})
    {
        World w;
        eGeoSet* g = triangles({corners[0], corners[1], corners[2]});
        g->setNumTexCoordArrays(1);
        if (!packed)
        {
            g->texCoordArray[0] = new eTexCoordArray(3);
            g->normalArray = new e3fXArray(3);
            for (int i = 0; i < 3; ++i)
            {
                g->texCoordArray[0]->items[i] = ePoint2(corners[i].x / 4, corners[i].y / 4);
                g->normalArray->items[i] = ePoint3(0, 0, 1);
            }
        }
        else
        {
            unsigned char bytes[3 * 18] = {};
            for (int i = 0; i < 3; ++i)
            {
                unsigned char* v = bytes + 18 * i;
                v[8] = 64; // normal z = 1 with 6 fraction bits
                const short uv[2] = {short(corners[i].x / 4 * 1024), short(corners[i].y / 4 * 1024)};
                std::memcpy(v + 10, uv, sizeof uv);
            }
            g->setPackedVertexData(1, 18, 0, bytes, nullptr);
        }
        boxedMeshOf(w.scene, g, textured);
        eALBox* box = w.place();
        eTexCoordTracer t(0);
        t.perform(box, ePoint3(1, 2, 5), ePoint3(1, 2, -5));
        ASSERT_EQ(t.texCoordCount, 1) << packed;
        EXPECT_NEAR(t.texCoords[0].x, 0.25f, 1e-5f);
        EXPECT_NEAR(t.texCoords[0].y, 0.5f, 1e-5f);
        expectNear(t.hitPoint, ePoint3(1, 2, 0));
        expectNear(t.hitNormal, ePoint3(0, 0, 1));
        EXPECT_EQ(t.hitMaterial, textured.get());

    }
    // An untextured surface above ends the search with no coordinates.
    {
        World w;
        boxedMeshOf(w.scene, floorSquare(5.0f, 0.0f), textured);
        boxedMeshOf(w.scene, floorSquare(5.0f, 1.0f), surface(1));
        eTexCoordTracer u(0);
        u.perform(w.place(), ePoint3(1, 2, 5), ePoint3(1, 2, -5));
        EXPECT_EQ(u.texCoordCount, 0);
        EXPECT_NEAR(u.bestDistSq, 16.0f, 1e-4f);
    }
    // A degenerate triangle weighs its first corner only.
    expectNear(eTexCoordTracer::calculateBarycoord(ePoint3(1, 1, 1), ePoint3(0), ePoint3(0), ePoint3(0)),
               ePoint3(1, 0, 0));
}
