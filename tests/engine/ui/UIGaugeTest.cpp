// Gauge modifiers rewriting their geo sets.
#include "engine/core/Cloner.h"
#include "engine/scene/GeoSet.h"
#include "support/TestSupport.h"
#include "engine/ui/UIGauges.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each test hands a gauge modifier a geo set, sets its fields, calls evalState and reads the
// rewritten vertices back through the three accessors here. Most modifiers build their own set
// with createGeoSet, while the pie needs one from plainGeoSet. Rewriting hangs on the modifier's
// dirty flag, so several tests raise it by hand after changing a field, and others leave it down
// to see the old geometry stay. The strip tests sum triangle areas instead, which catches a wrong
// vertex order that single positions would miss.
ePoint3 P(eGeoSet* g, int i)
{
    return g->getPointArray()->items[i];
}
ePoint2 UV(eGeoSet* g, int i)
{
    return g->getTexCoordArray(0)->items[i];
}
eRGBAColor C(eGeoSet* g, int i)
{
    return g->getColorArray()->items[i];
}
// The area the geo set's triangles cover, walked as drawing walks them.
struct AreaSum : eTriAction
{
    float area = 0.0f;
    // Looks the corners up and forwards to the overload below, so triangles reported by index and
    // by position add to the same sum.
    void process(eGeoSet* g, int i0, int i1, int i2) override
    {
        process(g, P(g, i0), P(g, i1), P(g, i2));
    }
    void process(eGeoSet*, const ePoint3& a, const ePoint3& b, const ePoint3& c) override
    {
        const ePoint3 u = b - a, v = c - a;
        // Half the length of the cross product. It is unsigned, so the alternating winding of a
        // strip does not cancel out, and overlapping triangles count twice. Legs of 64 and 48 give
        // 1536.
        area += 0.5f * std::sqrt((u.y * v.z - u.z * v.y) * (u.y * v.z - u.z * v.y) +
                                 (u.z * v.x - u.x * v.z) * (u.z * v.x - u.x * v.z) +
                                 (u.x * v.y - u.y * v.x) * (u.x * v.y - u.y * v.x));
    }
};
float coveredArea(eGeoSet* g)
{
    AreaSum sum;
    g->processTriAction(&sum);
    return sum.area;
}
// A geo set of n points and colours, as the users of the pie make it.
eGeoSet* plainGeoSet(int n)
{
    // Returned as a raw pointer; the callers put it straight into an eRef, which keeps it alive.
    eGeoSet* g = new eGeoSet();
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS);
    g->setVertexCount(n);
    g->endEdit();
    return g;
}
} // namespace

TEST(UIGauge, ColouredBarSpansAndColours)
{
    struct Case
    {
        int anchored;
        float value;
        float left, right; // x of vertex 0 and vertex 1
        eRGBAColor end;    // colour of vertex 1
    };
    // The full bar is 128 wide, starting at 0 when anchored and at -64 otherwise. Value 50
    // unanchored ends at -64 + 64 = 0, and its colour is halfway from red to green, with 127.5 cut
    // to 127.
    const Case cases[] = {
        {1, 0.0f, 0.0f, 0.0f, {255, 0, 0, 255}},
        {1, 100.0f, 0.0f, 128.0f, {0, 255, 0, 255}},
        {0, 100.0f, -64.0f, 64.0f, {0, 255, 0, 255}},
        {0, 50.0f, -64.0f, 0.0f, {127, 127, 0, 255}},
    };
    for (const Case& c : cases)
    {
        eRef<eBarMeshModyfier> bar = new eBarMeshModyfier();
        bar->anchored = c.anchored;
        bar->value = c.value;
        eRef<eGeoSet> g = bar->createGeoSet();
        bar->evalState(g.get());
        EXPECT_EQ(P(g.get(), 0).x, c.left) << c.value;
        EXPECT_EQ(P(g.get(), 1).x, c.right) << c.value;
        EXPECT_EQ(P(g.get(), 3).y - P(g.get(), 1).y, 48.0f);
        const eRGBAColor e = C(g.get(), 3);
        EXPECT_EQ(int(e.r), int(c.end.r)) << c.value;
        EXPECT_EQ(int(e.g), int(c.end.g)) << c.value;
        EXPECT_EQ(int(e.a), int(c.end.a)) << c.value;
        // The left edge keeps the low colour.
        EXPECT_EQ(int(C(g.get(), 2).r), 255);
        EXPECT_FALSE(bar->dirty);
        // Not dirty: a new value waits for the next request.
        bar->value = 20.0f;
        bar->evalState(g.get());
        // A rewrite at 20 would put this edge at 25.6 anchored or -38.4 unanchored, which matches
        // no case, so the check cannot pass by chance.
        EXPECT_EQ(P(g.get(), 1).x, c.right);
    }
}

TEST(UIGauge, GrowingBarAndItsMissingMaximum)
{
    eRef<eVerticalBarModifier> bar = new eVerticalBarModifier();
    bar->anchored = 1;
    bar->value = 5.0f;
    eRef<eGeoSet> g = bar->createGeoSet();
    // No maximum yet: the geometry stays and the request waits.
    bar->evalState(g.get());
    // The request survives the missing maximum, which is why setting maxValue below needs no new
    // dirty flag.
    EXPECT_TRUE(bar->dirty);
    EXPECT_EQ(P(g.get(), 0).y, 0.0f);
    bar->maxValue = 10.0f;
    bar->evalState(g.get());
    // 5 of 10 is half of the height 48, measured towards negative y, while the width stays at the
    // full 128.
    EXPECT_EQ(P(g.get(), 0).y, -24.0f);
    EXPECT_EQ(P(g.get(), 1).x, 128.0f);
    bar->horizontal = true;
    bar->dirty = true;
    bar->evalState(g.get());
    // Horizontal growth moves the fraction to the width: half of 128 is 64, and the height is
    // whole again.
    EXPECT_EQ(P(g.get(), 1).x, 64.0f);
    EXPECT_EQ(P(g.get(), 3).y, 48.0f);
}

TEST(UIGauge, TexturedBarCutsItsTextureAndFrozenKeepsIt)
{
    eRef<eTexturedBarModifier> bar = new eTexturedBarModifier();
    eRef<eGeoSet> g = bar->createGeoSet();
    // createGeoSet already delivers the full-width bar, before any evalState.
    EXPECT_EQ(P(g.get(), 1).x, 64.0f);
    // The setter is enough to get a rewrite; no dirty flag is raised by hand here.
    bar->setValue(50.0f);
    bar->evalState(g.get());
    EXPECT_EQ(P(g.get(), 0).x, -64.0f);
    EXPECT_EQ(P(g.get(), 1).x, 0.0f);
    // The texture is cut with the bar rather than squeezed into it: half the width shows u from 0
    // to 0.5.
    EXPECT_EQ(UV(g.get(), 1).x, 0.5f);
    EXPECT_EQ(UV(g.get(), 3).x, 0.5f);
    EXPECT_EQ(UV(g.get(), 2).y, 1.0f);
    EXPECT_EQ(int(C(g.get(), 0).a), 255);
    // The offset waits for the next rewrite.
    bar->setOffset(ePoint3(10.0f, 0.0f, 5.0f));
    EXPECT_EQ(P(g.get(), 0).x, -64.0f);
    bar->frozen = true;
    bar->setValue(10.0f);
    bar->evalState(g.get());
    // Value 10 would have moved this edge to -64 + 12.8 = -51.2.
    EXPECT_EQ(P(g.get(), 1).x, 0.0f);
    // A clone thaws.
    eCloner cloner;
    eRef<eTexturedBarModifier> copy = static_cast<eTexturedBarModifier*>(bar->clone(cloner));
    EXPECT_FALSE(copy->frozen);
    EXPECT_EQ(copy->value, 10.0f);
    copy->evalState(g.get());
    // The copy carries the offset along with the value and writes into the same geo set: -64 + 10
    // = -54.
    EXPECT_EQ(P(g.get(), 0).x, -54.0f);
    EXPECT_EQ(P(g.get(), 0).z, 5.0f);
}

TEST(UIGauge, CutQuad)
{
    eRef<eTrivialMeshModifier> quad = new eTrivialMeshModifier();
    eRef<eGeoSet> g = quad->createGeoSet();
    quad->value = 0.5f;
    quad->evalState(g.get());
    EXPECT_EQ(P(g.get(), 0).y, 24.0f);
    EXPECT_EQ(P(g.get(), 3).y, 48.0f);
    EXPECT_EQ(UV(g.get(), 1).y, 0.5f);
    EXPECT_EQ(UV(g.get(), 3).y, 1.0f);
    quad->value = 0.99f;
    quad->dirty = true;
    quad->evalState(g.get());
    // The cut stays where 0.5 put it although a rewrite was requested, so it is the value 0.99
    // that leaves the geometry alone.
    EXPECT_EQ(P(g.get(), 0).y, 24.0f);
}

TEST(UIGauge, PieSweeps)
{
    eRef<eFanMeshModyfier> pie = new eFanMeshModyfier();
    pie->segments = 4;
    // Segments share no vertices: 4 triangles of 3 make 12.
    eRef<eGeoSet> g = plainGeoSet(12);
    pie->evalState(g.get());
    // Sweep 0: every rim point on (0, radius).
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(P(g.get(), 3 * i + 1).x, 0.0f, 1e-4f);
        EXPECT_NEAR(P(g.get(), 3 * i + 1).y, 51.2f, 1e-4f);
    }
    EXPECT_EQ(int(C(g.get(), 0).g), 255);
    EXPECT_EQ(int(C(g.get(), 0).a), 255);
    pie->sweep = 360.0f;
    pie->dirty = true;
    pie->evalState(g.get());
    // Closed: the last triangle ends where the first began.
    EXPECT_NEAR(P(g.get(), 3 * 3 + 1).x, P(g.get(), 2).x, 1e-3f);
    EXPECT_NEAR(P(g.get(), 3 * 3 + 1).y, P(g.get(), 2).y, 1e-3f);
    // Vertex 3i + 2 starts segment i and 3i + 1 ends it, 90 degrees further. Vertex 8 therefore
    // lies half a turn from the top, and vertex 5 a quarter turn, on the negative x side.
    EXPECT_NEAR(P(g.get(), 3 * 2 + 2).y, -51.2f, 1e-3f);
    EXPECT_NEAR(P(g.get(), 3 * 1 + 2).x, -51.2f, 1e-3f);
    for (int k = 0; k < 12; ++k)
    {
        const eRGBAColor c = C(g.get(), k);
        EXPECT_EQ(int(c.r), 255);
        EXPECT_EQ(int(c.g), 0);
        EXPECT_EQ(int(c.a), 0);
    }
}

TEST(UIGauge, RingTexturesAlongTheArc)
{
    eRef<eCircularMeshModifier> ring = new eCircularMeshModifier();
    eRef<eGeoSet> g = ring->createGeoSet();
    const int N = g->getNumVerts();
    // 16 segments need 17 pairs of an inner and an outer vertex. The test stops here on another
    // count, because the indices below are taken from N.
    ASSERT_EQ(N, 34);
    ring->innerRadius = 10.0f;
    ring->outerRadius = 20.0f;
    ring->endAngle = 90.0f;
    ring->fullAngle = 180.0f;
    ring->evalState(g.get());
    EXPECT_EQ(UV(g.get(), 0).x, 0.0f);
    // The arc uses 90 / 180 = 0.5 of the texture. The last vertex takes step 32 of 33, not 33, so
    // u ends near 0.485 instead of 0.5.
    EXPECT_FLOAT_EQ(UV(g.get(), N - 1).x, 0.5f * float(N - 2) / float(N - 1));
    EXPECT_EQ(UV(g.get(), N - 1).y, 1.0f);
    EXPECT_EQ(UV(g.get(), N - 2).y, 0.0f);
    EXPECT_NEAR(P(g.get(), 1).y, 20.0f, 1e-4f);
    EXPECT_NEAR(ring->endPoint.x, 10.0f, 1e-3f);
    EXPECT_EQ(ring->endPoint.w, 1.0f);
    // No span to the full angle: left as it is.
    ring->fullAngle = 0.0f;
    ring->endAngle = 45.0f;
    ring->evalState(g.get());
    EXPECT_FLOAT_EQ(UV(g.get(), N - 1).x, 0.5f * float(N - 2) / float(N - 1));
}

// The strips the gauges build are drawn over their vertices in order: each
// gauge covers the area its shape has.
TEST(UIGauge, StripsCoverTheirShapes)
{
    eRef<eBarMeshModyfier> bar = new eBarMeshModyfier();
    bar->value = 50.0f;
    eRef<eGeoSet> g = bar->createGeoSet();
    bar->evalState(g.get());
    EXPECT_FLOAT_EQ(coveredArea(g.get()), 64.0f * 48.0f);

    eRef<eTexturedBarModifier> textured = new eTexturedBarModifier();
    textured->value = 25.0f;
    g = textured->createGeoSet();
    // The value was set before createGeoSet, which applies it, so no evalState is needed: a
    // quarter of 128 is 32.
    EXPECT_FLOAT_EQ(coveredArea(g.get()), 32.0f * 48.0f);

    eRef<eTrivialMeshModifier> cut = new eTrivialMeshModifier();
    cut->value = 0.5f;
    g = cut->createGeoSet();
    cut->evalState(g.get());
    EXPECT_FLOAT_EQ(coveredArea(g.get()), 128.0f * 24.0f);

    // A half ring: 16 segments of the annulus between radii 10 and 20.
    eRef<eCircularMeshModifier> ring = new eCircularMeshModifier();
    g = ring->createGeoSet();
    ring->innerRadius = 10.0f;
    ring->outerRadius = 20.0f;
    ring->endAngle = ring->fullAngle = 180.0f;
    ring->evalState(g.get());
    // A triangle with two sides r and an angle of 11.25 degrees has the area wedge * r * r, so
    // each segment covers wedge * (400 - 100). The sum is about 468.2; the true half annulus,
    // about 471.2, would fail the tolerance.
    const float wedge = 0.5f * std::sin(float(M_PI) / 16.0f);
    EXPECT_NEAR(coveredArea(g.get()), 16.0f * wedge * (400.0f - 100.0f), 0.01f);
}

TEST(UIGauge, WritesStayInsideASmallGeoSet)
{
    eRef<eCircularMeshModifier> ring = new eCircularMeshModifier();
    eRef<eGeoSet> g = ring->createGeoSet();
    // 64 segments would take 130 vertices, and the set has 34.
    ring->segments = 64; // more than the set holds
    ring->outerRadius = 1.0f;
    ring->endAngle = ring->fullAngle = 90.0f;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ring->evalState(g.get());
    // The second run checks that the warning is not repeated: one is expected over both.
    ring->evalState(g.get());
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    size_t warnings = 0;
    for (size_t at = out.find("fewer vertices"); at != std::string::npos; at = out.find("fewer vertices", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << out;
    eRef<eFanMeshModyfier> pie = new eFanMeshModyfier(); // 32 segments
    eRef<eGeoSet> small = plainGeoSet(6);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pie->evalState(small.get());
    // The captured text is dropped, so the test does not depend on whether the pie warns. It would
    // need 96 vertices and has 6.
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // The request counts as done even though the set is too small for the whole pie.
    EXPECT_FALSE(pie->dirty);
}
