// Sphere and cylinder queries: the triangle, sphere and cylinder routines
// with their boundary cases, and the queries run over meshes.
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Plane.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"
#include "engine/collision/MeshFixture.h"

#include <cmath>
#include <vector>

namespace {

// Records every contact, both forms of hit.
template <class Base>
class Recording : public Base
{
public:
    using Base::Base;
    int hit(const ePoint3& p, eGeometry*, int tri, ePlane& plane) override
    {
        points.push_back(p);
        tris.push_back(tri);
        planes.push_back(plane);
        this->contact = 1;
        return answer;
    }
    int hit(const ePoint3& p) override
    {
        points.push_back(p);
        this->contact = 1;
        return answer;
    }
    std::vector<ePoint3> points;
    std::vector<int> tris;
    std::vector<ePlane> planes;
    int answer = 0;
};
using SphereRec = Recording<eSphereIsectAction>;
using CylRec = Recording<eCylinderIsectAction>;

eQuat tilt(float radians)
{
    return eQuat(std::sin(radians * 0.5f), 0.0f, 0.0f, std::cos(radians * 0.5f));
}

// An analytic node under its own transform, reached by scene walks.
template <class N>
N* nodeUnder(eGroup* parent, const eSRP& world, float radius, float height = 0.0f)
{
    eTransform* place = new eTransform(eString("place"), parent);
    place->localSRP = world;
    place->worldSRP = world;
    N* n = new N();
    n->radius = radius;
    if constexpr (requires { n->height; })
        n->height = height;
    place->attachChild1(n);
    n->setNoCollisionFlags(eNode::COLLIDE_ALL);
    return n;
}

// A cylinder node of height 4 lying horizontally, its middle at (0, 0, 1).
eSRP lyingAtHeight1()
{
    const eQuat q = tilt(float(M_PI / 2));
    return eSRP(q, ePoint3(0, 0, 1) - q * ePoint3(0, 0, 2), 1.0f);
}

} // namespace

TEST(SphereQuery, TriangleCases)
{
    eRef<eScene> s = new eScene;
    // A large triangle around the origin in the plane z = 0.
    eTriMesh* big = meshOf(s, triangles({ePoint3(-10, -10, 0), ePoint3(20, -10, 0), ePoint3(-10, 20, 0)}));
    eTriMesh* small = meshOf(s, triangles({ePoint3(-0.5f, -0.5f, 0), ePoint3(0.5f, -0.5f, 0), ePoint3(0, 0.5f, 0)}));
    eTriMesh* degenerate =
        meshOf(s, triangles({ePoint3(1, 1, 0), ePoint3(1, 1 + 5e-7f, 0), ePoint3(-10, 20, 0)}));
    eTriMesh* collinear = meshOf(s, triangles({ePoint3(-0.5f, 0, 0), ePoint3(0, 0, 0), ePoint3(0.5f, 0, 0)}));
    const eSRP I(eCtorIDENTITY);
    struct Case
    {
        const char* what;
        eTriMesh* mesh;
        ePoint3 centre;
        bool contact;
        ePoint3 point;
    } cases[] = {
        {"face, 1.005 above", big, ePoint3(0, 0, 1.005f), true, ePoint3(0, 0, 0)},
        {"face, 1.02 above", big, ePoint3(0, 0, 1.02f), false, ePoint3(0)},
        {"face, below", big, ePoint3(0, 0, -0.5f), true, ePoint3(0, 0, 0)},
        {"holds every corner", small, ePoint3(0, 0, 0.1f), true, ePoint3(0, 0, 0.1f)},
        // Over the edge y = -10 from outside: the projection onto the edge.
        {"edge", big, ePoint3(0, -10.5f, 0.5f), true, ePoint3(0, -10, 0)},
        {"edge, too far", big, ePoint3(0, -11.5f, 0.5f), false, ePoint3(0)},
        {"corners A and B coincide", degenerate, ePoint3(1, 1, 0.1f), false, ePoint3(0)},
        // Distinct corners on one line: no plane, no contact (not the centre).
        {"collinear corners", collinear, ePoint3(0, 0, 0.1f), false, ePoint3(0)},
    };
    for (const Case& c : cases)
    {
        SphereRec q(1.0f, c.centre);
        const int r = sphere_vertices(q, 1.0f, c.centre, c.mesh, I, 0, 1, 2);
        EXPECT_EQ(r, c.contact ? 1 : 0) << c.what;
        ASSERT_EQ(q.points.size(), c.contact ? 1u : 0u) << c.what;
        if (c.contact)
        {
            expectNear(q.points[0], c.point, 1e-4f);
            EXPECT_EQ(q.tris[0], 0);
            EXPECT_NEAR(std::fabs(q.planes[0].n.z), 1.0f, 1e-6f);
        }
    }

    // Two corners inside: where the line from the outer corner toward the
    // middle of the others enters the widened sphere.
    eTriMesh* two = meshOf(s, triangles({ePoint3(-0.5f, 0, 0), ePoint3(0.5f, 0, 0), ePoint3(0, 5, 0)}));
    SphereRec q(1.0f, ePoint3(0));
    ASSERT_EQ(sphere_vertices(q, 1.0f, ePoint3(0), two, I, 0, 1, 2), 1);
    expectNear(q.points[0], ePoint3(0, 1.01f, 0), 1e-4f);
    // One corner inside: from the middle of the other two toward it.
    eTriMesh* one = meshOf(s, triangles({ePoint3(0, 0.5f, 0), ePoint3(-3, 5, 0), ePoint3(3, 5, 0)}));
    SphereRec q1(1.0f, ePoint3(0));
    ASSERT_EQ(sphere_vertices(q1, 1.0f, ePoint3(0), one, I, 0, 1, 2), 1);
    expectNear(q1.points[0], ePoint3(0, 1.01f, 0), 1e-4f);
}

TEST(SphereQuery, SpheresAndCylinders)
{
    SphereRec q;
    EXPECT_EQ(sphere_sphere(q, 1.0f, ePoint3(0), 1.0f, ePoint3(2, 0, 0)), 0); // strict
    EXPECT_EQ(sphere_sphere(q, 1.0f, ePoint3(0), 1.0f, ePoint3(1.99f, 0, 0)), 1);
    expectNear(q.points.back(), ePoint3(-0.99f, 0, 0)); // on the far sphere's surface
    EXPECT_EQ(sphere_sphere(q, 1.0f, ePoint3(0), 1.0f, ePoint3(0)), 1); // same centre

    // Upright cylinder of radius 1, height 2 centred at the origin: the
    // sphere exactly 1 above its top over the axis touches; touching counts.
    struct Case
    {
        ePoint3 sphere;
        int contact;
    } cases[] = {
        {ePoint3(0, 0, 2), 1},        {ePoint3(0, 0, 2.01f), 0}, {ePoint3(0, 0, -2), 1},
        {ePoint3(2, 0, 0), 1},        {ePoint3(2.01f, 0, 0), 0}, {ePoint3(1.5f, 0, 1.5f), 1},
        {ePoint3(1.9f, 0, 1.9f), 0},
    };
    for (const Case& c : cases)
    {
        SphereRec r;
        EXPECT_EQ(cylinder_sphere(r, 1.0f, 2.0f, ePoint3(0), 1.0f, c.sphere), c.contact) << c.sphere;
        if (c.contact)
            expectNear(r.points[0], c.sphere);
    }
    // The node form: base at z = 0 under T, scaled by 2 (radius 2, height 4
    // in the world); the contact is the centre in the node's frame.
    const eSRP T(eQuat(0, 0, 0, 1), ePoint3(10, 0, 0), 2.0f);
    SphereRec o;
    EXPECT_EQ(ocylinder_sphere(o, T, 1.0f, 2.0f, ePoint3(10, 0, 5), 1.0f), 1);
    expectNear(o.points[0], ePoint3(0, 0, 2.5f));
    EXPECT_EQ(ocylinder_sphere(o, T, 1.0f, 2.0f, ePoint3(10, 0, 5.1f), 1.0f), 0);
    EXPECT_EQ(ocylinder_sphere(o, T, 1.0f, 2.0f, ePoint3(13, 0, 1), 1.0f), 1);
    EXPECT_EQ(ocylinder_sphere(o, T, 1.0f, 2.0f, ePoint3(13.1f, 0, 1), 1.0f), 0);
}

TEST(SphereQuery, MeshWalkAndVisitAll)
{
    eRef<eScene> s = new eScene;
    eTransform* place = new eTransform(eString("place"), s);
    place->worldSRP = place->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(100, 0, 0), 2.0f);
    // Two stacked floors 0.5 apart (in the mesh's frame), each two triangles.
    std::vector<ePoint3> pts;
    for (float z : {0.0f, 0.5f})
        for (const ePoint3& p : {ePoint3(-5, -5, z), ePoint3(5, -5, z), ePoint3(5, 5, z), ePoint3(-5, -5, z),
                                 ePoint3(5, 5, z), ePoint3(-5, 5, z)})
            pts.push_back(p);
    eGeoSet* g = triangles(pts);
    g->buildAB();
    meshOf(place, g);

    // World: floors at z = 0 and 1; a sphere of radius 1 at z = 0.5 meets
    // both floors' triangles under it.
    SphereRec all(1.0f, ePoint3(100, 0, 0.5f));
    all.visitAll = 1;
    all.action(s);
    EXPECT_EQ(all.points.size(), 4u);
    for (const ePoint3& p : all.points)
        EXPECT_NEAR(p.x, 100.0f, 1e-4f);
    // The local box is the sphere carried into the frame of scale 2.
    expectNear(all.localBox.min, ePoint3(-0.5f, -0.5f, -0.25f));
    expectNear(all.localBox.max, ePoint3(0.5f, 0.5f, 0.75f));

    SphereRec first(1.0f, ePoint3(100, 0, 0.5f));
    first.action(s);
    EXPECT_EQ(first.points.size(), 1u); // the mesh is finished at its first contact
    EXPECT_EQ(first.contact, 1);

    SphereRec none(1.0f, ePoint3(100, 0, 3.1f));
    none.visitAll = 1;
    none.action(s);
    EXPECT_TRUE(none.points.empty());
}

TEST(CylinderQuery, TriangleCases)
{
    eRef<eScene> s = new eScene;
    const eSRP I(eCtorIDENTITY);
    // Radius 1, height 2, centred at the origin.
    auto run = [&](const std::vector<ePoint3>& tri, CylRec& q) {
        eTriMesh* m = meshOf(s, triangles(tri));
        return cylinder_vertices(q, 1.0f, 2.0f, ePoint3(0), m, I, 0, 1, 2);
    };
    {
        CylRec above, below;
        EXPECT_EQ(run({ePoint3(-9, -9, 1.1f), ePoint3(9, -9, 1.1f), ePoint3(0, 9, 3)}, above), 0);
        EXPECT_EQ(run({ePoint3(-9, -9, -1.1f), ePoint3(9, -9, -1.1f), ePoint3(0, 9, -3)}, below), 0);
        EXPECT_TRUE(above.points.empty() && below.points.empty());
    }
    {
        // A large floor crossing the height: one face contact on the axis.
        CylRec q;
        EXPECT_EQ(run({ePoint3(-50, -50, 0.3f), ePoint3(50, -50, 0.3f), ePoint3(0, 50, 0.3f)}, q), 1);
        ASSERT_EQ(q.points.size(), 1u);
        expectNear(q.points[0], ePoint3(0, 0, 0.3f));
    }
    {
        // A floor rising along x (normal tilted toward -x): the contact lies
        // at distance r from the axis crossing, uphill.
        const float k = 0.5f;
        CylRec q;
        EXPECT_EQ(run({ePoint3(-50, -50, -50 * k), ePoint3(50, -50, 50 * k), ePoint3(0, 50, 0)}, q), 1);
        ASSERT_EQ(q.points.size(), 1u);
        const float L = k / std::sqrt(1 + k * k);
        expectNear(q.points[0], ePoint3(1.0f / std::sqrt(1 + k * k), 0, L), 1e-4f);
        EXPECT_GT(q.points[0].x, 0.0f);
    }
    {
        // A corner inside the cylinder: that corner and the wall crossings
        // of its edges; no face contact.
        CylRec q;
        EXPECT_EQ(run({ePoint3(0.2f, 0, 0), ePoint3(5, -3, 0), ePoint3(5, 3, 0)}, q), 1);
        ASSERT_EQ(q.points.size(), 3u);
        expectNear(q.points[0], ePoint3(0.2f, 0, 0));
        for (size_t i = 1; i < q.points.size(); ++i)
            EXPECT_NEAR(q.points[i].x * q.points[i].x + q.points[i].y * q.points[i].y, 1.0f, 1e-4f);
    }
    {
        // A wall spanning the whole height is clipped at exactly -/+1.
        CylRec q;
        EXPECT_EQ(run({ePoint3(0.5f, -5, -5), ePoint3(0.5f, 5, -5), ePoint3(0.5f, 0, 20)}, q), 1);
        bool top = false, bottom = false;
        for (const ePoint3& p : q.points)
        {
            EXPECT_LE(std::fabs(p.z), 1.0f + 1e-5f);
            top |= std::fabs(p.z - 1.0f) < 1e-5f;
            bottom |= std::fabs(p.z + 1.0f) < 1e-5f;
            EXPECT_NEAR(p.x, 0.5f, 1e-5f);
        }
        EXPECT_TRUE(top && bottom);
    }
}

TEST(CylinderQuery, CylindersAndOrientedCylinders)
{
    CylRec q;
    EXPECT_EQ(cylinder_cylinder(q, 1.0f, 2.0f, ePoint3(0), 1.0f, 2.0f, ePoint3(2, 0, 0)), 0); // side by side
    EXPECT_EQ(cylinder_cylinder(q, 1.0f, 2.0f, ePoint3(0), 1.0f, 2.0f, ePoint3(1.9f, 0, 0)), 1);
    EXPECT_EQ(cylinder_cylinder(q, 1.0f, 2.0f, ePoint3(0), 1.0f, 2.0f, ePoint3(0, 0, 2)), 0); // stacked
    EXPECT_EQ(cylinder_cylinder(q, 1.0f, 2.0f, ePoint3(0), 1.0f, 2.0f, ePoint3(0, 0, 1.9f)), 1);

    // Both tilted the same way (within the 0.999 cosine): taken as upright
    // boxes at their bases, so these two meet even though tilted 1.5 apart.
    const eSRP T1(tilt(0.6f), ePoint3(0, 0, 0), 1.0f), T2(tilt(0.62f), ePoint3(1.5f, 0, 0), 1.0f);
    CylRec p;
    EXPECT_EQ(ocylinder_ocylinder(p, T1, 1.0f, 2.0f, T2, 1.0f, 2.0f, nullptr), 1);
    expectNear(p.points[0], ePoint3(0, 0, 1));
    const eSRP T3(tilt(0.6f), ePoint3(2.0f, 0, 0), 1.0f);
    EXPECT_EQ(ocylinder_ocylinder(p, T1, 1.0f, 2.0f, T3, 1.0f, 2.0f, nullptr), 0);

    // Crossing at right angles: an upright cylinder and a lying one whose
    // base lies inside it. Contact comes through hit; the answer is 1 only when hit says so.
    const eSRP up(eQuat(0, 0, 0, 1), ePoint3(0, 0, 0), 1.0f);
    const eSRP lying(tilt(float(M_PI / 2)), ePoint3(0.5f, 0, 2), 1.0f);
    CylRec quiet;
    EXPECT_EQ(ocylinder_ocylinder(quiet, up, 1.0f, 4.0f, lying, 1.0f, 6.0f, nullptr), 0);
    EXPECT_FALSE(quiet.points.empty());
    CylRec loud;
    loud.answer = 1;
    EXPECT_EQ(ocylinder_ocylinder(loud, up, 1.0f, 4.0f, lying, 1.0f, 6.0f, nullptr), 1);
    EXPECT_EQ(loud.points.size(), 1u);
    const eSRP far(tilt(float(M_PI / 2)), ePoint3(30, 0, 1), 1.0f);
    CylRec none;
    EXPECT_EQ(ocylinder_ocylinder(none, up, 1.0f, 4.0f, far, 1.0f, 6.0f, nullptr), 0);
    EXPECT_TRUE(none.points.empty());
}

TEST(CylinderQuery, MeshWalk)
{
    eRef<eScene> s = new eScene;
    meshOf(s, floorSquare(20.0f, 0.0f));
    CylRec standing(1.0f, 2.0f, ePoint3(3, 3, 0.9f));
    standing.visitAll = 1;
    standing.action(s);
    ASSERT_FALSE(standing.points.empty());
    for (const ePoint3& p : standing.points)
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    CylRec flying(1.0f, 2.0f, ePoint3(3, 3, 1.2f));
    flying.action(s);
    EXPECT_TRUE(flying.points.empty());
}

// The queries meeting cylinder and sphere nodes through a scene walk: one
// node per scene, the query's shape moved across its boundary.
TEST(ShapeQueries, AnalyticNodes)
{
    const eQuat I(0, 0, 0, 1);
    struct Case
    {
        const char* what;
        bool sphereNode;        // else a cylinder node
        eSRP world;             // the node's parent transform
        float radius, height;   // the node's
        bool sphereQuery;       // else an upright cylinder of radius 1, height 2
        ePoint3 centre;         // the query's
        bool contact;
    } cases[] = {
        // A sphere node's radius follows |scale|: 1 x 2 here.
        {"sphere/sphere node, scaled, near", true, eSRP(I, ePoint3(10, 0, 0), 2.0f), 1, 0, true, ePoint3(12.9f, 0, 0), true},
        {"sphere/sphere node, scaled, apart", true, eSRP(I, ePoint3(10, 0, 0), 2.0f), 1, 0, true, ePoint3(13.1f, 0, 0), false},
        {"sphere/sphere node, negative scale", true, eSRP(I, ePoint3(10, 0, 0), -2.0f), 1, 0, true, ePoint3(12.9f, 0, 0), true},
        {"sphere/sphere node, zero scale", true, eSRP(I, ePoint3(10, 0, 0), 0.0f), 1, 0, true, ePoint3(10, 0, 0), false},
        // A cylinder node from z 0 to 2.
        {"sphere/cylinder node, over the top", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, true, ePoint3(0, 0, 2.95f), true},
        {"sphere/cylinder node, above", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, true, ePoint3(0, 0, 3.05f), false},
        {"sphere/cylinder node, beside", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, true, ePoint3(1.9f, 0, 1), true},
        {"sphere/cylinder node, lying", false, lyingAtHeight1(), 0.5f, 4, true,
         ePoint3(0, 0, 2.4f), true},
        {"sphere/cylinder node, lying, over", false, lyingAtHeight1(), 0.5f, 4, true,
         ePoint3(0, 0, 2.6f), false},
        // The cylinder query takes a sphere node's radius unscaled.
        {"cylinder/sphere node, near", true, eSRP(I, ePoint3(5, 0, 1), 2.0f), 1, 0, false, ePoint3(6.9f, 0, 1), true},
        {"cylinder/sphere node, unscaled radius", true, eSRP(I, ePoint3(5, 0, 1), 2.0f), 1, 0, false, ePoint3(7.5f, 0, 1), false},
        {"cylinder/cylinder node, side by side", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, false, ePoint3(1.9f, 0, 1), true},
        {"cylinder/cylinder node, apart", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, false, ePoint3(2.1f, 0, 1), false},
        {"cylinder/cylinder node, stacked", false, eSRP(I, ePoint3(0), 1.0f), 1, 2, false, ePoint3(0, 0, 2.9f), true},
        // Tilted within the 0.999 cosine: tested as an upright box.
        {"cylinder/cylinder node, nearly upright", false, eSRP(tilt(0.04f), ePoint3(0), 1.0f), 1, 2, false,
         ePoint3(1.9f, 0, 1), true},
        // Lying across the query's axis, crossing it; then beside it.
        {"cylinder/cylinder node, crossing", false, lyingAtHeight1(), 0.5f, 4,
         false, ePoint3(0, 0, 1), true},
        {"cylinder/cylinder node, crossing, aside", false, lyingAtHeight1(), 0.5f,
         4, false, ePoint3(3, 0, 1), false},
        // Coincident bases with the node lying: no direction from one base
        // to the other, so the traced wall line takes any across the axis.
        {"cylinder/cylinder node, lying at the same base", false,
         eSRP(tilt(float(M_PI / 2)), ePoint3(0, 0, 0), 1.0f), 0.5f, 4, false, ePoint3(0, 0, 1), true},
    };
    for (const Case& c : cases)
    {
        eRef<eScene> s = new eScene;
        eGeometry* node = c.sphereNode ? static_cast<eGeometry*>(nodeUnder<eSphNode>(s, c.world, c.radius))
                                       : nodeUnder<eCylNode>(s, c.world, c.radius, c.height);
        std::vector<ePoint3> points;
        bool any = false;
        if (c.sphereQuery)
        {
            SphereRec q(1.0f, c.centre);
            q.action(s);
            points = q.points;
            any = q.contact;
        }
        else
        {
            CylRec q(1.0f, 2.0f, c.centre);
            q.action(s);
            points = q.points;
            any = q.contact;
        }
        EXPECT_EQ(any, c.contact) << c.what;
        for (const ePoint3& p : points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
        (void)node;
    }
}

TEST(ShapeQueries, NodePruningAndTouchNotice)
{
    eRef<eScene> s = new eScene;
    eCylNode* cyl = nodeUnder<eCylNode>(s, eSRP(eCtorIDENTITY), 1.0f, 2.0f);
    // Masked out or switched off: never tested.
    cyl->setNoCollisionFlags(eNode::NO_HERO);
    CylRec masked(1.0f, 2.0f, ePoint3(0, 0, 1));
    masked.setNoCollideMask(eNode::NO_HERO);
    masked.action(s);
    EXPECT_FALSE(masked.contact);
    cyl->setNoCollisionFlags(eNode::COLLIDE_ALL);
    // A stale box bound is rebuilt before the box test.
    cyl->radius = 3.0f;
    cyl->flags |= eNode::BOX_DIRTY;
    SphereRec wide(1.0f, ePoint3(3.5f, 0, 1));
    wide.action(s);
    EXPECT_TRUE(wide.contact);
    EXPECT_FALSE(cyl->flags & eNode::BOX_DIRTY);
    // The sphere-node tests are counted with the gadget ones.
    nodeUnder<eSphNode>(s, eSRP(eCtorIDENTITY), 1.0f);
    const int before = g_collisionDebug.sphereTests;
    SphereRec count(1.0f, ePoint3(0, 0, 1));
    count.visitAll = 1;
    count.action(s);
    EXPECT_EQ(g_collisionDebug.sphereTests, before + 1);
}
