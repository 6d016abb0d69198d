// Triangle box trees and the segment tracer: the tree fixtures, the
// tracer's table of triangle, sphere and cylinder crossings, the scene walk
// with its pruning, and a large random mesh checked against brute force.
#include "engine/core/MathFuncs.h"
#include "engine/collision/Tracer.h"
#include "engine/core/Plane.h"
#include "engine/core/Random.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "support/TestSupport.h"
#include "engine/collision/MeshFixture.h"

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace {

struct Hit
{
    ePoint3 point;
    ePlane plane;
    int tri;
    eGeometry* geo;
};

// Records every crossing and goes on.
class RecordingTracer : public eTracer
{
public:
    int hit(const ePoint3& p, eGeometry* geo, int tri, ePlane& plane) override
    {
        hits.push_back({p, plane, tri, geo});
        contact = 1;
        return answer;
    }
    std::vector<Hit> hits;
    int answer = 0;
};

// Keeps the crossing nearest to the start, in world coordinates.
class NearestTracer : public eTracer
{
public:
    int hit(const ePoint3& p, eGeometry*, int tri, ePlane&) override
    {
        const ePoint3 w = objectTransform * p;
        const float d = (w - from).norm();
        if (d < best)
        {
            best = d;
            bestTri = tri;
        }
        contact = 1;
        return 0;
    }
    float best = 1e30f;
    int bestTri = -1;
};

void collectLeaves(const eGeoArray<eABB>* tree, std::set<unsigned>& leaves)
{
    for (int i = 0; i < tree->count; ++i)
        for (unsigned c : {tree->items[i].child0, tree->items[i].child1})
            if (c & 0x80000000u)
                leaves.insert(c & 0x7fffffffu);
}

} // namespace

TEST(BoxTree, SmallFixtures)
{
    // Two triangles: one node over two leaves.
    eRef<eGeoSet> two = triangles({ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0), ePoint3(5, 0, 0),
                                   ePoint3(6, 0, 0), ePoint3(5, 1, 0)});
    two->buildAB();
    ASSERT_NE(two->abArray.get(), nullptr);
    ASSERT_EQ(two->abArray->count, 1);
    std::set<unsigned> leaves;
    const eABB& root = two->abArray->items[0];
    EXPECT_EQ(std::set<unsigned>({root.child0, root.child1}), std::set<unsigned>({0x80000000u, 0x80000003u}));
    EXPECT_EQ(root.min[0], -2.0f); // triangle boxes widened by 1, the node by 1 more
    EXPECT_EQ(root.max[0], 8.0f);

    // Strips of 5 and 4: triangles at odd places are flipped.
    std::vector<ePoint3> pts;
    for (int i = 0; i < 9; ++i)
        pts.push_back(ePoint3(float(i), float(i & 1), 0.0f));
    eRef<eGeoSet> strips = triangles(pts);
    strips->stripLength = new eIndexArray(2);
    strips->stripLength->items[0] = 5;
    strips->stripLength->items[1] = 4;
    strips->buildAB();
    ASSERT_EQ(strips->abArray->count, 4);
    collectLeaves(strips->abArray, leaves);
    EXPECT_EQ(leaves, std::set<unsigned>({0u, 1u | 0x40000000u, 2u, 5u, 6u | 0x40000000u}));

    // A cube-shaped cloud splits on x.
    eRef<eGeoSet> cube = triangles({ePoint3(0, 0, 0), ePoint3(0.5f, 0, 0), ePoint3(0, 0.5f, 0), ePoint3(9, 9, 9),
                                    ePoint3(8.5f, 9, 9), ePoint3(9, 8.5f, 9), ePoint3(9, 0, 0), ePoint3(8.5f, 0, 0),
                                    ePoint3(9, 0.5f, 0)});
    cube->buildAB();
    // x splits {0} from {9, 9}; the second node then splits on y or z.
    const eABB& top = cube->abArray->items[0];
    EXPECT_EQ(top.child0, 0x80000000u);

    // One triangle, or none: no tree.
    eRef<eGeoSet> one = triangles({ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});
    one->abArray = new eGeoArray<eABB>(1);
    one->buildAB();
    EXPECT_EQ(one->abArray.get(), nullptr);
}

TEST(Tracer, TrianglesSpheresAndCylinders)
{
    eRef<eScene> s = new eScene;
    // Both windings of one horizontal triangle around the origin.
    for (bool flipped : {false, true})
    {
        const ePoint3 a(-1, -1, 0), b(2, -1, 0), c(-1, 2, 0);
        eTriMesh* mesh = meshOf(s, flipped ? triangles({a, c, b}) : triangles({a, b, c}));
        RecordingTracer t;
        t.trace(mesh, ePoint3(0, 0, 1), ePoint3(0, 0, -1));
        ASSERT_EQ(t.hits.size(), 1u) << flipped;
        expectNear(t.hits[0].point, ePoint3(0, 0, 0));
        EXPECT_EQ(t.hits[0].tri, 0);
        EXPECT_EQ(t.hits[0].geo, mesh);
        EXPECT_NEAR(std::fabs(t.hits[0].plane.n.z), 1.0f, 1e-6f);
        EXPECT_TRUE(t.isCollision() == false); // only the broad-phase walk sets it
        EXPECT_EQ(t.contact, 1);

        RecordingTracer onPlane;
        onPlane.trace(mesh, ePoint3(0, 0, 1), ePoint3(0, 0, 0)); // ends on the plane
        EXPECT_TRUE(onPlane.hits.empty());
        RecordingTracer edge;
        edge.trace(mesh, ePoint3(0.5f, -1, 1), ePoint3(0.5f, -1, -1)); // on the edge a-b
        EXPECT_EQ(edge.hits.size(), 1u);
        RecordingTracer outside;
        outside.trace(mesh, ePoint3(1.5f, 1.5f, 1), ePoint3(1.5f, 1.5f, -1));
        EXPECT_TRUE(outside.hits.empty());
        mesh->detach();
    }

    // A sphere of radius 1: the far root first, each with its outward normal.
    RecordingTracer sph;
    sph.setFromTo(ePoint3(-2, 0, 0), ePoint3(2, 0, 0));
    sph.localizeShapeBound();
    sph.isectSphere(1.0f, nullptr);
    ASSERT_EQ(sph.hits.size(), 2u);
    expectNear(sph.hits[0].point, ePoint3(1, 0, 0));
    expectNear(sph.hits[0].plane.n, ePoint3(1, 0, 0));
    expectNear(sph.hits[1].point, ePoint3(-1, 0, 0));
    expectNear(sph.hits[1].plane.n, ePoint3(-1, 0, 0));
    RecordingTracer still; // a zero-length segment meets nothing
    still.setFromTo(ePoint3(1, 0, 0), ePoint3(1, 0, 0));
    still.localizeShapeBound();
    still.isectSphere(1.0f, nullptr);
    EXPECT_TRUE(still.hits.empty());

    // A cylinder of radius 1 from z = 0 to 2: caps top first, no side hit
    // along the axis, a rim point is not a cap hit.
    RecordingTracer cyl;
    cyl.setFromTo(ePoint3(0.5f, 0, 5), ePoint3(0.5f, 0, -5));
    cyl.localizeShapeBound();
    cyl.isectCylinder(1.0f, 2.0f, nullptr);
    ASSERT_EQ(cyl.hits.size(), 2u);
    expectNear(cyl.hits[0].point, ePoint3(0.5f, 0, 2));
    expectNear(cyl.hits[0].plane.n, ePoint3(0, 0, 1));
    expectNear(cyl.hits[1].point, ePoint3(0.5f, 0, 0));
    expectNear(cyl.hits[1].plane.n, ePoint3(0, 0, -1));
    RecordingTracer rim;
    rim.setFromTo(ePoint3(1, 0, 5), ePoint3(1, 0, 1));
    rim.localizeShapeBound();
    rim.isectCylinder(1.0f, 2.0f, nullptr);
    EXPECT_TRUE(rim.hits.empty());
    RecordingTracer side;
    side.setFromTo(ePoint3(-3, 0, 1), ePoint3(3, 0, 1));
    side.localizeShapeBound();
    side.isectCylinder(1.0f, 2.0f, nullptr);
    ASSERT_EQ(side.hits.size(), 2u);
    expectNear(side.hits[0].point, ePoint3(1, 0, 1));
    expectNear(side.hits[0].plane.n, ePoint3(1, 0, 0));
    // The first hit that answers non-zero ends the test with that answer.
    RecordingTracer stop;
    stop.answer = 2;
    stop.setFromTo(ePoint3(-3, 0, 1), ePoint3(3, 0, 1));
    stop.localizeShapeBound();
    EXPECT_EQ(stop.isectCylinder(1.0f, 2.0f, nullptr), 2);
    EXPECT_EQ(stop.hits.size(), 1u);
}

TEST(Tracer, SceneWalkPrunesAndWorksInEachObjectsFrame)
{
    eRef<eScene> s = new eScene;
    eTransform* place = new eTransform(eString("place"), s);
    place->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(10, 0, 0), 2.0f);
    place->worldSRP = place->localSRP;
    eTriMesh* mesh =
        meshOf(place, triangles({ePoint3(-1, -1, 0), ePoint3(1, -1, 0), ePoint3(0, 1, 0)}));
    const ePoint3 from(10, 0, 5), to(10, 0, -5);
    {
        RecordingTracer t;
        t.trace(s, from, to);
        ASSERT_EQ(t.hits.size(), 1u);
        expectNear(t.hits[0].point, ePoint3(0, 0, 0)); // in the mesh's frame
        expectNear(t.objectTransform * t.hits[0].point, ePoint3(10, 0, 0));
        EXPECT_EQ(t.traces, 1);
        // Not cleaned: a second trace keeps the first run's contact.
        t.hits.clear();
        t.trace(s, ePoint3(50, 50, 5), ePoint3(50, 50, -5));
        EXPECT_TRUE(t.hits.empty());
        EXPECT_EQ(t.contact, 1);
        t.clean();
        EXPECT_EQ(t.contact, 0);
    }
    struct Prune
    {
        const char* what;
        void (*set)(eTriMesh*, eTransform*, RecordingTracer&);
    } prunes[] = {
        {"collision word 0xFF", [](eTriMesh* m, eTransform*, RecordingTracer&) { m->noCollisionFlags = 0xFF; }},
        {"masked out", [](eTriMesh* m, eTransform*, RecordingTracer& t) {
             m->noCollisionFlags = 0x20;
             t.setNoCollideMask(0x20);
         }},
        {"collision flag clear", [](eTriMesh* m, eTransform*, RecordingTracer&) { m->flags &= ~0x8u; }},
        {"ignored node", [](eTriMesh*, eTransform* p, RecordingTracer& t) { t.ignoreNode = p; }},
        {"parent scale 0", [](eTriMesh*, eTransform* p, RecordingTracer&) { p->worldSRP.scale = 0.0f; }},
        {"used through a gadget", [](eTriMesh* m, eTransform*, RecordingTracer&) { m->flags |= 0x80000u; }},
    };
    for (const Prune& p : prunes)
    {
        const unsigned short word = mesh->noCollisionFlags;
        const unsigned int flags = mesh->flags;
        const eSRP srp = place->worldSRP;
        RecordingTracer t;
        p.set(mesh, place, t);
        t.trace(s, from, to);
        EXPECT_TRUE(t.hits.empty()) << p.what;
        mesh->noCollisionFlags = word;
        mesh->flags = flags;
        place->worldSRP = srp;
    }
}

TEST(Tracer, AnalyticNodesInTheirParentsFrame)
{
    eRef<eScene> s = new eScene;
    eTransform* place = new eTransform(eString("place"), s);
    place->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(10, 0, 0), 2.0f);
    place->worldSRP = place->localSRP;
    eSphNode* sph = new eSphNode();
    sph->radius = 1.0f;
    place->attachChild1(sph);
    sph->setNoCollisionFlags(eNode::COLLIDE_ALL);
    {
        RecordingTracer t;
        t.trace(s, ePoint3(5, 0, 0), ePoint3(15, 0, 0));
        ASSERT_EQ(t.hits.size(), 2u);
        // The far root first; points in the node's frame, no triangle.
        expectNear(t.hits[0].point, ePoint3(1, 0, 0));
        expectNear(t.objectTransform * t.hits[0].point, ePoint3(12, 0, 0));
        EXPECT_EQ(t.hits[0].geo, sph);
        EXPECT_EQ(t.hits[0].tri, -1);
        RecordingTracer past; // outside the node's box: pruned
        past.trace(s, ePoint3(5, 5, 0), ePoint3(15, 5, 0));
        EXPECT_TRUE(past.hits.empty());
    }
    sph->detach();
    eCylNode* cyl = new eCylNode();
    cyl->radius = 1.0f;
    cyl->height = 2.0f;
    place->attachChild1(cyl);
    cyl->setNoCollisionFlags(eNode::COLLIDE_ALL);
    RecordingTracer down;
    down.trace(s, ePoint3(11, 0, 10), ePoint3(11, 0, -10));
    ASSERT_EQ(down.hits.size(), 2u);
    expectNear(down.objectTransform * down.hits[0].point, ePoint3(11, 0, 4)); // the top cap first
    expectNear(down.objectTransform * down.hits[1].point, ePoint3(11, 0, 0));
    EXPECT_EQ(down.hits[0].geo, cyl);
    place->worldSRP.scale = 0.0f;
    RecordingTracer flat;
    flat.trace(s, ePoint3(11, 0, 10), ePoint3(11, 0, -10));
    EXPECT_TRUE(flat.hits.empty());
}

TEST(Tracer, DamagedTreesAreWalkedSafely)
{
    eRef<eScene> s = new eScene;
    eGeoSet* g = triangles({ePoint3(-1, -1, 0), ePoint3(1, -1, 0), ePoint3(0, 1, 0), ePoint3(-1, -1, 1),
                            ePoint3(1, -1, 1), ePoint3(0, 1, 1)});
    g->buildAB();
    eTriMesh* mesh = meshOf(s, g);
    // A node that names itself, one beyond the table and a triangle beyond
    // the vertices: the walk skips them instead of looping or reading past.
    eABB& root = g->abArray->items[0];
    const unsigned keep = root.child1;
    root.child1 = 0;
    RecordingTracer loop;
    loop.trace(mesh, ePoint3(0, 0, 5), ePoint3(0, 0, -5));
    EXPECT_EQ(loop.hits.size(), 1u);
    root.child1 = 7;
    root.child0 = 0x80000000u | 300;
    RecordingTracer beyond;
    beyond.trace(mesh, ePoint3(0, 0, 5), ePoint3(0, 0, -5));
    EXPECT_TRUE(beyond.hits.empty());
    root.child1 = keep;

    // Without a tree only the first triangle counts; without triangles
    // nothing is read.
    g->abArray = nullptr;
    RecordingTracer first;
    first.trace(mesh, ePoint3(0, 0, 5), ePoint3(0, 0, -5));
    EXPECT_EQ(first.hits.size(), 1u);
    EXPECT_NEAR(first.hits[0].point.z, 0.0f, 1e-6f);
    g->setVertexCount(2);
    RecordingTracer none;
    none.trace(mesh, ePoint3(0, 0, 5), ePoint3(0, 0, -5));
    EXPECT_TRUE(none.hits.empty());
}

TEST(Tracer, RandomMeshTreeContainsItsTrianglesAndFindsTheNearestHit)
{
    eRnd::randomSeed = 1234;
    auto r = [](float a, float b) { return eRnd::uniformf(a, b); };
    const int n = 10000;
    std::vector<ePoint3> pts;
    for (int i = 0; i < n; ++i)
    {
        const ePoint3 c(r(-100, 100), r(-100, 100), r(-100, 100));
        for (int k = 0; k < 3; ++k)
            pts.push_back(c + ePoint3(r(-4, 4), r(-4, 4), r(-4, 4)));
    }
    eRef<eScene> s = new eScene;
    eGeoSet* g = triangles(pts);
    g->buildAB();
    ASSERT_EQ(g->abArray->count, n - 1);

    // Every node contains the boxes of the triangles below it, with at
    // least 1.0 to spare (triangle boxes are themselves widened by 1).
    const eGeoArray<eABB>* tree = g->abArray;
    std::vector<int> seen(size_t(n), 0);
    std::function<void(unsigned, std::vector<int>&)> check = [&](unsigned ref, std::vector<int>& path) {
        if (ref & 0x80000000u)
        {
            const int tri = int(ref & 0x3fffffffu) / 3;
            ++seen[size_t(tri)];
            eBox3 box;
            ASSERT_TRUE(eGeoSet_triBox(g, ref & 0x7fffffffu, box));
            for (int node : path)
                for (int a = 0; a < 3; ++a)
                {
                    ASSERT_LE(tree->items[node].min[a], box.min[a] - 1.0f);
                    ASSERT_GE(tree->items[node].max[a], box.max[a] + 1.0f);
                }
            return;
        }
        path.push_back(int(ref));
        check(tree->items[ref].child0, path);
        check(tree->items[ref].child1, path);
        path.pop_back();
    };
    std::vector<int> path;
    check(0, path);
    for (int k : seen)
        ASSERT_EQ(k, 1);

    eTriMesh* mesh = meshOf(s, g);
    for (int q = 0; q < 200; ++q)
    {
        const ePoint3 from(r(-120, 120), r(-120, 120), 150.0f);
        const ePoint3 to(r(-120, 120), r(-120, 120), -150.0f);
        NearestTracer t;
        t.visitAll = 1;
        t.setFromTo(from, to);
        t.traceObject(mesh);
        // Brute force: every triangle through the same test.
        NearestTracer all;
        all.setFromTo(from, to);
        all.localizeShapeBound();
        for (int tri = 0; tri < n; ++tri)
            all.processTri(mesh, 3 * tri, 0, 0);
        ASSERT_EQ(t.bestTri, all.bestTri) << q;
        ASSERT_EQ(t.best, all.best) << q;
    }
}
