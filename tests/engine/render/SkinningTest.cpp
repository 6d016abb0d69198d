// Skinning into the per-frame buffer: the vertex formulas, the streaming in
// chunks, the split by influence count and the buffer's limits.
#include "engine/render/RenderSupport.h"

#include "engine/core/Matrix.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TriSet.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/render/Skinning.h"
#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace
{
struct InVert
{
    int16_t pos[3], nrm[3];
    unsigned char w[3], bones[3], run;
};

// Vertices packed as the tri-set compiler lays them out.
std::vector<unsigned char> pack(const std::vector<InVert>& vs)
{
    std::vector<unsigned char> b(vs.size() * 20, 0);
    for (size_t i = 0; i < vs.size(); ++i)
    {
        unsigned char* o = b.data() + 20 * i;
        std::memcpy(o, vs[i].pos, 6);
        std::memcpy(o + 6, vs[i].nrm, 6);
        std::memcpy(o + 12, vs[i].w, 3);
        std::memcpy(o + 16, vs[i].bones, 3);
        o[19] = vs[i].run;
    }
    return b;
}

eMatrix4 translation(float x, float y, float z)
{
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

eWiiSkinningOutVertPN outAt(const std::vector<unsigned char>& out, int i)
{
    eWiiSkinningOutVertPN v;
    std::memcpy(&v, out.data() + 12 * i, 12);
    return v;
}

struct SkinFixture : ::testing::Test
{
    void SetUp() override
    {
        skinning_init();
        skinning_startFrame();
    }
    void TearDown() override { skinning_startFrame(); }
};
} // namespace

TEST_F(SkinFixture, OneTwoAndThreeBoneVertices)
{
    // Bone 0 moves by (10, 0, 0); bone 1 by (-10, 0, 0) and turns 90 degrees
    // about z (x to y); bone 2 by (0, 0, 8).
    eMatrix4 bones[3] = {translation(10, 0, 0), translation(-10, 0, 0), translation(0, 0, 8)};
    bones[1].m[0] = 0;
    bones[1].m[1] = 1;
    bones[1].m[4] = -1;
    bones[1].m[5] = 0;
    const std::vector<unsigned char> in = pack({
        {{16, 32, 48}, {256, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1},          // one bone; its weight byte is unused
        {{0, 0, 0}, {256, 0, 0}, {64, 64, 0}, {0, 1, 0}, 1},           // half and half
        {{0, 0, 0}, {0, 0, 256}, {32, 32, 64}, {0, 1, 2}, 1},          // three bones
    });
    std::vector<unsigned char> out(3 * 12);
    lockedCacheSkinning(out.data(), in.data(), 3, 1, 1, bones, 3);

    const eWiiSkinningOutVertPN a = outAt(out, 0), b = outAt(out, 1), c = outAt(out, 2);
    // (1, 2, 3) + (10, 0, 0) = (11, 2, 3), times 16.
    EXPECT_EQ(a.pos[0], 176);
    EXPECT_EQ(a.pos[1], 32);
    EXPECT_EQ(a.pos[2], 48);
    EXPECT_EQ(a.nrm[0], 256); // normals keep the input's scale and ignore translation
    EXPECT_EQ(b.pos[0], 0);
    EXPECT_EQ(b.nrm[0], 128); // half of (1, 0, 0) and half of (0, 1, 0); not renormalised
    EXPECT_EQ(b.nrm[1], 128);
    EXPECT_EQ(c.pos[0], 0);   // 10/4 - 10/4
    EXPECT_EQ(c.pos[2], 64);  // 8 x 0.5, times 16
    EXPECT_EQ(c.nrm[2], 256);
}

TEST_F(SkinFixture, ChunksAndTheSplitByInfluence)
{
    struct Case
    {
        int one, two, first, k;
        eSkinChunkSplit want;
    } cases[] = {
        {100, 50, 96, 96, {4, 50, 42}},
        {100, 50, 0, 96, {96, 0, 0}},
        {0, 0, 0, 10, {0, 0, 10}},
        {10, 100, 5, 20, {5, 15, 0}},
        {0, 5, 96, 1, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const eSkinChunkSplit s = skinning_splitChunk(c.one, c.two, c.first, c.k);
        EXPECT_EQ(s.one, c.want.one) << c.one << " " << c.two << " " << c.first;
        EXPECT_EQ(s.two, c.want.two) << c.one << " " << c.two << " " << c.first;
        EXPECT_EQ(s.three, c.want.three) << c.one << " " << c.two << " " << c.first;
    }

    // 97 one-bone vertices in one long run: two chunks (96 and 1), and the
    // run that crosses the chunk border is cut there.
    eMatrix4 bone = translation(1, 0, 0);
    std::vector<InVert> vs(97);
    for (int i = 0; i < 97; ++i)
        vs[i] = {{int16_t(16 * i), 0, 0}, {0, 0, 0}, {128, 0, 0}, {0, 0, 0}, (unsigned char)(97 - i)};
    const std::vector<unsigned char> in = pack(vs);
    for (int n : {96, 97})
    {
        std::vector<unsigned char> out(size_t(n) * 12);
        g_skinning.chunksProcessed = 0;
        lockedCacheSkinning(out.data(), in.data(), n, n, 0, &bone, 1);
        EXPECT_EQ(g_skinning.chunksProcessed, n == 96 ? 1 : 2);
        EXPECT_EQ(outAt(out, n - 1).pos[0], 16 * n);
    }
}

TEST_F(SkinFixture, BadBoneIndicesAndZeroRunsStayInside)
{
    eMatrix4 bone = eMatrix4::identityMatrix;
    std::vector<unsigned char> out(24);
    const std::vector<unsigned char> zeroRun = pack({{{16, 0, 0}, {}, {128, 0, 0}, {0, 0, 0}, 0},
                                                      {{32, 0, 0}, {}, {128, 0, 0}, {0, 0, 0}, 0}});
    lockedCacheSkinning(out.data(), zeroRun.data(), 2, 2, 0, &bone, 1);
    EXPECT_EQ(outAt(out, 1).pos[0], 32);

    const std::vector<unsigned char> bad = pack({{{0, 0, 0}, {}, {64, 64, 0}, {0, 7, 0}, 1}});
    EXPECT_FATAL(lockedCacheSkinning(out.data(), bad.data(), 1, 0, 1, &bone, 1),
                 "Skinning: bone index 7 out of range (1 matrices).");
}

TEST_F(SkinFixture, FrameBufferReservations)
{
    unsigned char* start = g_skinning.outVertsCursor;
    unsigned char* a = static_cast<unsigned char*>(skinning_allocBytes(1));
    EXPECT_EQ(a, start);
    EXPECT_EQ(g_skinning.outVertsCursor - start, 32);
    skinning_allocBytes(12);
    skinning_allocBytes(12);
    EXPECT_EQ(g_skinning.outVertsCursor - start, 96);

    skinning_startFrame();
    skinning_allocBytes(SKINNING_BUFFER_BYTES - 64);
    skinning_allocBytes(64); // exactly what is left
    EXPECT_EQ(g_skinning.outVertsCursor - g_skinning.outVertsBuffer, SKINNING_BUFFER_BYTES);
    skinning_startFrame();
    skinning_allocBytes(SKINNING_BUFFER_BYTES - 64);
    EXPECT_FATAL(skinning_allocBytes(65),
                      "Buffer overrun: too many skinned verts per frame.\ngot 100002, max 100000.");
}

// A skinned triangle drawn through its tri-set under one light from the
// viewer: the normals the skinning writes must reach the lighting at their
// true length, and turn with the bone.
TEST_F(SkinFixture, SkinnedNormalsLightTheDrawnMesh)
{
    beginMaterialScene();
    eRef<eGeoSet> g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(3);
    const ePoint3 p[3] = {ePoint3(1, 1, 0), ePoint3(9, 1, 0), ePoint3(1, 9, 0)};
    eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(3);
    for (int i = 0; i < 3; ++i)
    {
        g->pointArray->items[i] = p[i];
        g->normalArray->items[i] = ePoint3(0, 0, 1);
        g->colorArray->items[i] = eRGBAColor{0, 0, 0, 255}; // no ambient
        assign->items[i].bones[0] = 0;
        assign->items[i].numBones = 1;
        assign->items[i].weights[0] = 1.0f;
    }
    g->setAssignArray(assign);
    eIndexArray* idx = new eIndexArray(3);
    for (int i = 0; i < 3; ++i)
        idx->items[i] = (unsigned short)i;
    g->indexArray = idx;
    const eTriSetHandle h = exdc_compileTriSet(g, nullptr, nullptr, false);
    ASSERT_NE(h, 0);

    gfxLightObj light;
    gfxInitLightColor(&light, gfxColor{255, 255, 255, 255});
    gfxInitLightPos(&light, 0, 0, 1e9f);
    gfxInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
    gfxLoadLightObj(&light, GFX_LIGHT0);
    gfxSetChanMatColor(GFX_COLOR0, gfxColor{255, 255, 255, 255});
    setColor0ChannelCtrl(1);
    gfxSetCullMode(GFX_CULL_NONE); // the turned triangle shows its back

    // Facing the light: full brightness. Turned half a turn about x by the
    // bone, the normal faces away and the triangle is dark.
    eMatrix4 bone = eMatrix4::identityMatrix;
    for (bool turned : {false, true})
    {
        clearScene(gfxColor{0, 0, 200, 255}); // blue where nothing is drawn
        if (turned)
        {
            bone.m[5] = -1;
            bone.m[10] = -1;
            bone.m[13] = 10; // keeps the triangle on screen: y' = 10 - y
        }
        skinning_startFrame();
        skinGeoSet(g, exdc_getSkinningInputBufferPNA(h), &bone, 1);
        exdc_drawTriSet(h);
        const gfxColor c = gfxPeekColor(3, turned ? 7 : 3);
        EXPECT_NE(c.b, 200) << "not drawn";
        if (turned)
            EXPECT_LT(c.r, 10);
        else
            EXPECT_GT(c.r, 240);
    }
    setColor0ChannelCtrl(0);
    exdc_deleteTriSet(h);
}
