// Shadow volumes: the packed table, the per-frame display list, the clipping
// of vertex rays to the frustum and the mesh limits.
#include "engine/render/RenderSupport.h"

#include "engine/core/Matrix.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/Skinning.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A geo set of the given points and an indexed triangle list.
eGeoSet* mesh(const std::vector<ePoint3>& pts, const std::vector<int>& idx)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(int(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i)
        g->pointArray->items[i] = pts[i];
    eIndexArray* ia = new eIndexArray(int(idx.size()));
    for (size_t i = 0; i < idx.size(); ++i)
        ia->items[i] = (unsigned short)idx[i];
    g->indexArray = ia;
    return g;
}

int be16(const unsigned char* p)
{
    return (p[0] << 8) | p[1];
}

// The quad and cap index lists of a volume's display list.
struct Parsed
{
    std::vector<int> quads, caps;
};
Parsed parse(const eShadowVolumeList& l)
{
    const unsigned char* p = static_cast<const unsigned char*>(l.list);
    int i = 0;
    while (p[i] == 0 && p[i + 1] != GFX_QUADS)
        ++i;
    Parsed r;
    const int nq = be16(p + i + 2);
    i += 4;
    for (int k = 0; k < nq; ++k, i += 2)
        r.quads.push_back(be16(p + i));
    EXPECT_EQ(p[i + 1], GFX_TRIANGLES);
    const int nc = be16(p + i + 2);
    i += 4;
    for (int k = 0; k < nc; ++k, i += 2)
        r.caps.push_back(be16(p + i));
    for (; i < l.size; ++i)
        EXPECT_EQ(p[i], 0) << i;
    return r;
}

struct ShadowFixture : ::testing::Test
{
    eDrawContext* saved = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();

    void SetUp() override
    {
        skinning_init();
        skinning_startFrame();
        g_triSet.skinnedVertsActiveBuffer = nullptr;
        eDrawContext::_Current = dc;
        // A frustum with nothing outside it, unless a test narrows it.
        for (ePoint4& p : dc->frustumPlanes)
            p = ePoint4(0, 0, 0, 1);
        theViewLightPos = ePoint3(0, 0, 0);
    }
    void TearDown() override
    {
        eDrawContext::_Current = saved;
        skinning_startFrame();
    }
};
} // namespace

TEST_F(ShadowFixture, OneLitTriangleWithOpenEdges)
{
    // Counter-clockwise seen from the light at the origin.
    eRef<eGeoSet> g = mesh({ePoint3(0, 0, -10), ePoint3(1, 0, -10), ePoint3(0, 1, -10)}, {0, 1, 2});
    eSVTri tri = {{0, 1, 2}, {0, 0, 0}, {0, 0, 0, 0}};
    void* packed = buildWiiShadowVolume(g, &tri);
    const unsigned char* pk = static_cast<const unsigned char*>(packed);
    EXPECT_EQ(pk[0], 0);
    EXPECT_EQ(pk[2], 2);
    const eShadowVolumeList l = processWiiShadowVolume(g, packed, eMatrix4::identityMatrix);
    EXPECT_EQ(l.size, 64);
    const Parsed p = parse(l);
    // Edges made first come last.
    EXPECT_EQ(p.quads, (std::vector<int>{5, 4, 0, 1, 3, 2, 4, 5, 1, 0, 2, 3}));
    EXPECT_EQ(p.caps, (std::vector<int>{4, 2, 0, 1, 3, 5}));

    // The far points lie four light distances behind the vertices.
    const auto* nf = static_cast<const eNearFarData*>(static_cast<const void*>(g_skinning.outVertsBuffer));
    EXPECT_EQ(nf[1].farPoint.x, 5.0f);
    EXPECT_EQ(nf[1].farPoint.z, -50.0f);
    freeWiiShadowVolume(packed);
}

TEST_F(ShadowFixture, SilhouettesClippingAndEmptyLists)
{
    // Two triangles sharing edge (1, 2): both lit, then the later one facing away.
    eRef<eGeoSet> g = mesh({ePoint3(0, 0, -10), ePoint3(1, 0, -10), ePoint3(0, 1, -10), ePoint3(1, 1, -10)},
                           {0, 1, 2, 2, 1, 3});
    eSVTri tris[2] = {{{0, 1, 2}, {0, 1, 0}, {}}, {{2, 1, 3}, {0, 1, 1}, {}}};
    void* packed = buildWiiShadowVolume(g, tris);
    Parsed p = parse(processWiiShadowVolume(g, packed, eMatrix4::identityMatrix));
    EXPECT_EQ(p.quads.size(), 16u); // four open edges, the shared one not at all
    EXPECT_EQ(p.caps.size(), 12u);
    freeWiiShadowVolume(packed);

    tris[1] = eSVTri{{1, 2, 3}, {0, 1, 1}, {}}; // now clockwise from the light
    packed = buildWiiShadowVolume(g, tris);
    p = parse(processWiiShadowVolume(g, packed, eMatrix4::identityMatrix));
    // The lit triangle's two open edges, then the shared edge once, by the
    // later triangle, wound as from the lit side: (2c+1, 2c, 2b, 2b+1) of
    // triangle 0's edge (1, 2) is (5, 4, 2, 3).
    ASSERT_EQ(p.quads.size(), 12u);
    EXPECT_EQ(std::vector<int>(p.quads.begin(), p.quads.begin() + 4), (std::vector<int>{5, 4, 2, 3}));
    EXPECT_EQ(p.caps.size(), 6u);
    freeWiiShadowVolume(packed);

    // Vertices behind a near plane (inside where z <= -1) with rays going
    // away from it are not accepted: no triangle, an empty 64-byte list.
    for (int i = 0; i < 4; ++i)
        g->pointArray->items[i].z = 5.0f;
    dc->frustumPlanes[4] = ePoint4(0, 0, -1, -1);
    packed = buildWiiShadowVolume(g, tris);
    const eShadowVolumeList empty = processWiiShadowVolume(g, packed, eMatrix4::identityMatrix);
    EXPECT_EQ(empty.size, 64);
    p = parse(empty);
    EXPECT_TRUE(p.quads.empty());
    EXPECT_TRUE(p.caps.empty());
    freeWiiShadowVolume(packed);

    // A ray leaving through a far plane (inside where z >= -20) ends on it.
    ePoint3 nearP, farP;
    dc->frustumPlanes[4] = ePoint4(0, 0, 1, 20);
    EXPECT_EQ(clipEdge(nearP, farP, ePoint3(0, 0, -10), ePoint3(0, 0, 0)), 1);
    EXPECT_EQ(farP.z, -20.0f);
    EXPECT_EQ(nearP.z, -10.0f);
}

// A mesh without points and no pending skinned output: nothing is drawn,
// and the positions handed to the draw are not left over from earlier use.
TEST_F(ShadowFixture, NoPointsAndNoSkinnedOutput)
{
    eRef<eGeoSet> g = mesh({ePoint3(0, 0, -10), ePoint3(1, 0, -10), ePoint3(0, 1, -10)}, {0, 1, 2});
    eSVTri tri = {{0, 1, 2}, {0, 0, 0}, {0, 0, 0, 0}};
    void* packed = buildWiiShadowVolume(g, &tri);
    g->pointArray = nullptr;
    std::memset(skinning_allocBytes(3 * 24), 0xFF, 3 * 24); // stale bytes
    skinning_startFrame();
    const Parsed p = parse(processWiiShadowVolume(g, packed, eMatrix4::identityMatrix));
    EXPECT_TRUE(p.quads.empty());
    EXPECT_TRUE(p.caps.empty());
    const unsigned char zeros[3 * 24] = {};
    EXPECT_EQ(std::memcmp(g_skinning.outVertsBuffer, zeros, sizeof zeros), 0); // every point at the origin
    freeWiiShadowVolume(packed);
}

TEST_F(ShadowFixture, LimitsAndAFullyLitLargeMesh)
{
    // 250 vertices on a circle, 500 lit fan triangles with open edges: 1,500
    // quads and 1,000 caps, more than the console's scratch areas held.
    std::vector<ePoint3> pts;
    for (int i = 0; i < 250; ++i)
        pts.push_back(i == 0 ? ePoint3(0, 0, -10)
                             : ePoint3(std::cos(0.025f * float(i)), std::sin(0.025f * float(i)), -10.0f));
    std::vector<int> idx;
    std::vector<eSVTri> tris;
    for (int k = 0; k < 500; ++k)
    {
        const int a = 0, b = 1 + k % 248, c = 2 + k % 248;
        idx.insert(idx.end(), {a, b, c});
        tris.push_back({{int16_t(a), int16_t(b), int16_t(c)}, {int16_t(k), int16_t(k), int16_t(k)}, {}});
    }
    eRef<eGeoSet> g = mesh(pts, idx);
    void* packed = buildWiiShadowVolume(g, tris.data());
    const eShadowVolumeList l = processWiiShadowVolume(g, packed, eMatrix4::identityMatrix);
    const Parsed p = parse(l);
    EXPECT_EQ(p.quads.size(), 6000u);
    EXPECT_EQ(p.caps.size(), 3000u);
    EXPECT_EQ(l.size % 32, 0);
    for (int i : p.quads)
        EXPECT_LT(i, 500);
    freeWiiShadowVolume(packed);

    pts.push_back(ePoint3(0, 0, 0));
    eRef<eGeoSet> big = mesh(pts, idx);
    EXPECT_FATAL(buildWiiShadowVolume(big, tris.data()), "Too many verts in shadow volume (got 251, max 250).");
    idx.insert(idx.end(), {0, 1, 2});
    tris.push_back(tris[0]);
    pts.pop_back();
    eRef<eGeoSet> many = mesh(pts, idx);
    EXPECT_FATAL(buildWiiShadowVolume(many, tris.data()), "Too many tris in shadow volume (got 501, max 500).");

    eSVTri bad = {{0, 1, 40}, {0, 0, 0}, {}};
    eRef<eGeoSet> one = mesh({ePoint3(0, 0, -1), ePoint3(1, 0, -1), ePoint3(0, 1, -1)}, {0, 1, 2});
    EXPECT_FATAL(buildWiiShadowVolume(one, &bad), "Shadow volume triangle 0 uses vertex 40 (the mesh has 3).");
}

// The list runs on the graphics layer as the shadow nodes draw it: indexed
// 16-bit positions over the near and far points.
TEST_F(ShadowFixture, TheListDrawsThroughTheGraphicsLayer)
{
    beginMaterialScene();
    gfxSetCullMode(GFX_CULL_NONE);
    // A triangle in the frame's plane, lit from in front; its far cap lies
    // behind the frame's depth range, its near cap on it.
    eRef<eGeoSet> g = mesh({ePoint3(4, 4, 0), ePoint3(20, 4, 0), ePoint3(4, 20, 0)}, {0, 1, 2});
    theViewLightPos = ePoint3(8, 8, 0.5f);
    eSVTri tri = {{0, 1, 2}, {0, 0, 0}, {0, 0, 0, 0}};
    void* packed = buildWiiShadowVolume(g, &tri);
    const eShadowVolumeList l = processWiiShadowVolume(g, packed, eMatrix4::identityMatrix);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX16);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    EXPECT_EQ(FATAL_TEXT(gfxCallDisplayList(l.list, uint32_t(l.size))), "<no fatal error>");
    EXPECT_GT(gfxPeekColor(6, 6).r, 0); // the near cap, white by the pass-through set-up
    EXPECT_EQ(gfxPeekColor(40, 40).r, 0);
    freeWiiShadowVolume(packed);
}
