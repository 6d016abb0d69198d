// Vertical traces through triangle bins against the tree walk: the same
// hits in the same order, on a terrain with stacked and touching triangles,
// at triangle corners, edges, box borders and cell borders; and the tree
// walk wherever the bins cannot promise that.
#include "engine/collision/Probes.h"
#include "engine/collision/TriangleBins.h"
#include "engine/core/Plane.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"
#include "engine/collision/MeshFixture.h"

#include <cmath>
#include <vector>

namespace {

struct Hit
{
    ePoint3 point;
    float plane[4];
    int tri;
    bool operator==(const Hit& o) const
    {
        return point.x == o.point.x && point.y == o.point.y && point.z == o.point.z && tri == o.tri &&
               plane[0] == o.plane[0] && plane[1] == o.plane[1] && plane[2] == o.plane[2] && plane[3] == o.plane[3];
    }
};

// Records every crossing, then keeps the floor as the vertical trace does.
class RecordingTrace : public eVerticalTrace
{
public:
    int hit(const ePoint3& p, eGeometry* geo, int tri, ePlane& plane) override
    {
        hits.push_back({p, {plane.n.x, plane.n.y, plane.n.z, plane.d}, tri});
        return eVerticalTrace::hit(p, geo, tri, plane);
    }
    std::vector<Hit> hits;
};

std::vector<Hit> trace(eTriMesh* mesh, const eTriangleBins* bins, const ePoint3& p)
{
    RecordingTrace t;
    t.setNoCollideMask(0);
    t.setPtFromToRef(p, 100.0f, -100.0f, 100.0f);
    if (bins)
        t.traceObjectBinned(mesh, *bins);
    else
        t.traceObject(mesh);
    EXPECT_EQ(t.objectsTraced, 1);
    return t.hits;
}

// A bumpy 12 x 12 terrain of quads, with a second coplanar copy of some
// quads (ties in height) and a few tilted triangles standing over it.
eGeoSet* terrain()
{
    std::vector<ePoint3> pts;
    auto h = [](int x, int y) { return float((x * 7 + y * 3) % 5) * 0.5f; };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const ePoint3 a(4.0f * x, 4.0f * y, h(x, y)), b(4.0f * x + 4, 4.0f * y, h(x + 1, y)),
                c(4.0f * x + 4, 4.0f * y + 4, h(x + 1, y + 1)), d(4.0f * x, 4.0f * y + 4, h(x, y + 1));
            for (const ePoint3& q : {a, b, c, a, c, d})
                pts.push_back(q);
            if ((x + y) % 5 == 0)
                for (const ePoint3& q : {a, b, c})
                    pts.push_back(q);
        }
    for (int i = 0; i < 6; ++i)
        for (const ePoint3& q : {ePoint3(6.0f * i + 1, 5, 1), ePoint3(6.0f * i + 9, 7, 6), ePoint3(6.0f * i + 3, 20, 3)})
            pts.push_back(q);
    eGeoSet* g = triangles(pts);
    g->buildAB();
    return g;
}

} // namespace

TEST(TriangleBins, VerticalTracesHitWhatTheTreeWalkHitsInItsOrder)
{
    eRef<eScene> s = new eScene;
    eGeoSet* g = terrain();
    eTriMesh* mesh = meshOf(s, g);
    eTriangleBins bins(mesh);
    ASSERT_TRUE(bins.fits(mesh));
    ASSERT_GT(bins.side(), 4);

    // Corners, edges and box borders of every triangle, a step either side
    // of them, the cell borders, points off the terrain and random points.
    std::vector<ePoint3> at;
    for (int i = 0; i < g->pointArray->count; ++i)
    {
        const ePoint3 v = g->pointArray->items[i];
        for (float dx : {-1.0f, 0.0f, 1.0f, 2.0f})
            for (float e : {-1.0f, 0.0f, 1.0f})
            {
                const float x = v.x + dx, y = v.y + dx * 0.5f;
                at.push_back(ePoint3(std::nextafter(x, x + e), y, 10.0f));
                at.push_back(ePoint3(x, std::nextafter(v.y + dx, v.y + dx + e), 10.0f));
            }
    }
    const float lo = -1.0f, width = 50.0f; // the triangle boxes span -1 to 49
    for (int k = 0; k <= bins.side(); ++k)
        for (float e : {-1.0f, 0.0f, 1.0f})
        {
            const float b = lo + width * float(k) / float(bins.side());
            at.push_back(ePoint3(std::nextafter(b, b + e), 13.0f, 10.0f));
            at.push_back(ePoint3(21.0f, std::nextafter(b, b + e), 10.0f));
            at.push_back(ePoint3(b, b, 10.0f));
        }
    for (const ePoint3& p : {ePoint3(-30, 5, 0), ePoint3(70, 70, 0), ePoint3(NAN, 3, 0)})
        at.push_back(p);
    eRnd::randomSeed = 99;
    for (int i = 0; i < 2000; ++i)
        at.push_back(ePoint3(eRnd::uniformf(-2, 50), eRnd::uniformf(-2, 50), eRnd::uniformf(-5, 5)));

    int hits = 0;
    for (const ePoint3& p : at)
    {
        const std::vector<Hit> walked = trace(mesh, nullptr, p), binned = trace(mesh, &bins, p);
        ASSERT_TRUE(walked == binned) << p.x << " " << p.y;
        hits += int(walked.size());
    }
    EXPECT_GT(hits, int(at.size()));
}

TEST(TriangleBins, TheTreeWalkWhereBinsCannotAnswer)
{
    eRef<eScene> s = new eScene;
    const ePoint3 p(13.0f, 17.0f, 10.0f);

    // A turned frame: the segment is not vertical in the mesh's frame.
    eTransform* turned = new eTransform(eString("turned"), s);
    turned->worldSRP.rotation = eQuat(0.2f, 0.0f, 0.0f, 0.98f);
    eTriMesh* tilted = meshOf(turned, terrain());
    eTriangleBins tiltedBins(tilted);
    EXPECT_TRUE(trace(tilted, nullptr, p) == trace(tilted, &tiltedBins, p));

    // A damaged tree whose root does not hold its children.
    eGeoSet* g = terrain();
    g->abArray->items[0].max[0] = 10.0f;
    eTriMesh* damaged = meshOf(s, g);
    eTriangleBins damagedBins(damaged);
    EXPECT_FALSE(damagedBins.fits(damaged));
    const std::vector<Hit> walked = trace(damaged, nullptr, p);
    EXPECT_TRUE(walked.empty());
    EXPECT_TRUE(trace(damaged, &damagedBins, p) == walked);

    // Bins of a geo set the mesh no longer has.
    eTriMesh* mesh = meshOf(s, terrain());
    eTriangleBins stale(mesh);
    EXPECT_TRUE(stale.fits(mesh));
    mesh->setGeoSet(floorSquare(100.0f, 50.0f));
    EXPECT_FALSE(stale.fits(mesh));
    const std::vector<Hit> now = trace(mesh, &stale, p);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(now[0].point.z, 50.0f, 1e-4f);
}
