// The camera's geometry query: triangles clipped to the wedge between eye and
// target, sorted to either side of the line of sight, and the deflection of
// round shapes near that line.
#include "engine/collision/MeshFixture.h"
#include "game/camera/CameraIsect.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {
// Eye 200 behind the target, looking along +y at height 50: the camera's
// right (+side) is -x.
const ePoint3 kEye(0.0f, -200.0f, 50.0f);
const ePoint3 kTarget(0.0f, 0.0f, 50.0f);

struct Query
{
    eCameraIsectAction& q = g_cameraIsect.action;
    eRef<eScene> scene = new eScene;

    Query()
    {
        q._rdTuning = false;
        q.recomputeClipPlanes(kEye, kTarget, 1.0f);
        q.resetResults();
        q._meshToWorld = eSRP(eCtorIDENTITY);
    }
    // Offers every triangle of a triangle list to the query.
    void offer(const std::vector<ePoint3>& points)
    {
        eTriMesh* m = meshOf(scene, triangles(points));
        for (int i = 0; i + 2 < int(points.size()); i += 3)
            q.processTri(m, i, i + 1, i + 2);
    }
};
} // namespace

TEST(CameraIsect, ClipPlanesFaceIntoTheWedge)
{
    Query t;
    // A point on the line of sight between eye and target is inside all six.
    const ePoint3 mid(0.0f, -100.0f, 50.0f);
    for (int i = 0; i < eCameraIsectAction::NumClipPlanes; ++i)
        EXPECT_GT(t.q._clipPlanes[i].distance(mid), 0.0f) << i;
    EXPECT_NEAR(t.q._nearMargin, 30.0f, 1e-6f);
    EXPECT_LT(t.q._side.x, -0.99f);
    t.q._rdTuning = true;
    t.q.recomputeClipPlanes(kEye, kTarget, 0.5f);
    EXPECT_NEAR(t.q._nearMargin, 36.0f, 1e-6f);
    EXPECT_NEAR(t.q._nearBandPlane.distance(kEye), 60.0f - 36.0f, 1e-3f);
}

TEST(CameraIsect, TrianglesAreClippedAndSortedBySide)
{
    {
        Query t; // wholly inside, left of the line of sight
        t.offer({ePoint3(2, -100, 48), ePoint3(5, -100, 48), ePoint3(2, -100, 52)});
        ASSERT_EQ(t.q._numPolys, 1);
        EXPECT_EQ(t.q._polys[0].planeMask, 0u);
        EXPECT_EQ(t.q._numPolysInside, 1);
        EXPECT_EQ(t.q._clipMask, 0);
        EXPECT_EQ(t.q._numLeftPolys, 1);
        EXPECT_EQ(t.q._numRightPolys, 0);
        EXPECT_EQ(t.q._numVerts, 3);
    }
    {
        Query t; // crosses only the Right plane (x = -29)
        t.offer({ePoint3(-20, -100, 48), ePoint3(-40, -100, 48), ePoint3(-20, -100, 52)});
        ASSERT_EQ(t.q._numPolys, 1);
        EXPECT_EQ(t.q._clipMask, 4);
        EXPECT_EQ(t.q._numPolysInside, 0);
        EXPECT_EQ(t.q._numRightPolys, 1);
        EXPECT_EQ(t.q._numLeftPolys, 0);
        const auto& p = t.q._polys[0];
        EXPECT_EQ(p.count, 4);
        EXPECT_EQ(p.first, 9 - 6);
        for (int k = 0; k < p.count; ++k)
            EXPECT_GE(p.vertices[p.first + k].x, -29.0f - 1e-3f);
    }
    {
        Query t; // a wall across the line of sight
        t.offer({ePoint3(-100, -100, 0), ePoint3(100, -100, 0), ePoint3(0, -100, 200)});
        ASSERT_EQ(t.q._numPolys, 1);
        EXPECT_EQ(t.q._numStraddling, 1);
        EXPECT_EQ(t.q._numLeftPolys, 1);
        EXPECT_EQ(t.q._numRightPolys, 1);
        EXPECT_EQ(t.q._clipMask & 0xF, 0xF);
        EXPECT_NEAR(std::fabs(t.q._polys[0].plane.n.y), 1.0f, 1e-5f);
    }
    {
        Query t; // behind the eye, beyond the target: clipped away
        t.offer({ePoint3(-5, -300, 50), ePoint3(5, -300, 50), ePoint3(0, -300, 55),
                 ePoint3(-5, 20, 50), ePoint3(5, 20, 50), ePoint3(0, 20, 55)});
        EXPECT_EQ(t.q._numPolys, 0);
        EXPECT_EQ(t.q._numTris, 2);
    }
}

TEST(CameraIsect, SixtyNinthPolygonIsIgnored)
{
    Query t;
    std::vector<ePoint3> pts;
    for (int i = 0; i < 69; ++i)
    {
        const float y = -150.0f + float(i);
        pts.insert(pts.end(), {ePoint3(2, y, 48), ePoint3(5, y, 48), ePoint3(2, y, 52)});
    }
    t.offer(pts);
    EXPECT_EQ(t.q._numTris, 69);
    EXPECT_EQ(t.q._numPolys, 68);
    EXPECT_EQ(t.q._numLeftPolys, 68);
    EXPECT_TRUE(eCameraIsectAction::_overflowReported);
}

TEST(CameraIsect, TriangleNumbersOutsideTheMeshAreSkipped)
{
    Query t;
    eGeoSet* g = triangles({ePoint3(2, -100, 48), ePoint3(5, -100, 48), ePoint3(2, -100, 52)});
    eRef<eIndexArray> idx(new eIndexArray(3));
    idx->items[0] = 0;
    idx->items[1] = 1;
    idx->items[2] = 7; // no such vertex
    g->setIndexArray(idx);
    eTriMesh* m = meshOf(t.scene, g);
    t.q.processTri(m, 0, 1, 2);
    t.q.processTri(m, 1, 2, 3); // past the index list
    EXPECT_EQ(t.q._numPolys, 0);
    idx->items[2] = 2;
    t.q.processTri(m, 0x40000000, 2, 1); // reversed winding
    ASSERT_EQ(t.q._numPolys, 1);
    EXPECT_GT(t.q._polys[0].plane.n.y, 0.99f);
}

TEST(CameraIsect, SpheresNearTheLineOfSightDeflect)
{
    struct Case
    {
        ePoint3 centre;
        float radius;
        bool deflects;
    };
    const Case cases[] = {
        {ePoint3(-10, -100, 50), 20.0f, true},  // right of the line: pushes along -side
        {ePoint3(0, -100, 60), 20.0f, true},    // above it: pitches
        {ePoint3(-10, -250, 50), 20.0f, false}, // behind the eye
        {ePoint3(-10, -20, 50), 20.0f, false},  // within 29 of the target
        {ePoint3(0, -100, 50), 20.0f, false},   // on the line itself
        {ePoint3(-30, -100, 50), 20.0f, false}, // too far off the line
    };
    for (const Case& c : cases)
    {
        Query t;
        t.q.responseSphere(c.centre, c.radius);
        const bool any = t.q._yawDeflection != 0.0f || t.q._pitchDeflection != 0.0f;
        EXPECT_EQ(any, c.deflects) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    }
    Query t;
    t.q.responseSphere(ePoint3(-10, -100, 50), 20.0f);
    // Offset (-10, 0, 0) is +10 along side; weight sqrt(0.5 * 0.5).
    EXPECT_NEAR(t.q._yawDeflection, 10.0f * 20.0f * 0.5f / 100.0f, 1e-4f);
    EXPECT_NEAR(t.q._pitchDeflection, 0.0f, 1e-5f);
}

TEST(CameraIsect, ClipMaskText)
{
    using C = eCameraIsectAction;
    EXPECT_STREQ(C::clipMaskToString((1 << C::Bottom) | (1 << C::Right) | (1 << C::Near)), "B_R_N_");
    EXPECT_STREQ(C::clipMaskToString(0), "______");
    EXPECT_STREQ(C::clipMaskToString(0x3F), "BTRLNF");
}

TEST(CameraIsect, PolygonSetClippingAndExtremes)
{
    Query t;
    t.offer({ePoint3(-100, -100, 0), ePoint3(100, -100, 0), ePoint3(0, -100, 200)});
    ASSERT_EQ(t.q._numPolys, 1);
    // Keep only the part left of x = 0 (the -side half).
    const ePlane half(ePoint3(1, 0, 0), 0.0f);
    t.q.clipPolySetToPlane(nullptr, 1, half);
    EXPECT_GE(t.q.findMinDistToPlane(nullptr, 1, half), -1e-4f);
    EXPECT_GT(t.q.findMaxDistToPlane(t.q._leftPolys, 1, half), 20.0f);
    const ePlane far(ePoint3(-1, 0, 0), -1000.0f);
    t.q.clipPolySetToPlane(t.q._rightPolys, 1, far);
    EXPECT_EQ(t.q._polys[0].count, 0);
    EXPECT_EQ(t.q.findMinDistToPlane(nullptr, 1, half), 3.37e38f);
    EXPECT_EQ(t.q.findMaxDistToPlane(nullptr, 1, half), -3.37e38f);
}
