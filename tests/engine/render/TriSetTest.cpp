// Compiled tri-sets beyond the mesh drawing: instanced bodies, the skinning
// input built beside the lists, and the null handle.
#include "engine/render/RenderSupport.h"

#include "engine/render/TriSet.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "support/TestSupport.h"

#include <cstring>

namespace
{
// A triangle of 8 x 8 pixels at the origin, white, as one indexed strip or
// as an indexed triangle list.
eGeoSet* smallTriangle(bool strip = true)
{
    // The caller takes ownership by putting the result in an eRef.
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    // The arrays filled below are sized by this call, so it comes after the flags that say which
    // ones are in use.
    g->setVertexCount(3);
    const ePoint3 p[3] = {ePoint3(1, 1, 0), ePoint3(9, 1, 0), ePoint3(1, 9, 0)};
    for (int i = 0; i < 3; ++i)
    {
        g->pointArray->items[i] = p[i];
        g->colorArray->items[i] = eRGBAColor{255, 255, 255, 255};
    }
    eIndexArray* idx = new eIndexArray(3);
    for (int i = 0; i < 3; ++i)
        idx->items[i] = (unsigned short)i;
    g->indexArray = idx;
    if (strip)
    {
        // One strip that uses all three indices. Without a stripLength array the same indices are
        // read as a plain triangle list.
        g->stripLength = new eIndexArray(1);
        g->stripLength->items[0] = 3;
    }
    return g;
}

// Counts pixels with any red in the 12 x 12 square whose left edge is x0. The square is as wide as
// the step between instanced bodies, so each body is counted alone.
int litPixelsAt(int x0)
{
    int n = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = x0; x < x0 + 12; ++x)
            n += gfxPeekColor(x, y).r > 0;
    return n;
}
} // namespace

TEST(TriSet, InstancedBodiesTakeTheirOwnMatrices)
{
    beginMaterialScene();
    passVertexColour();
    // Body i draws through matrix 3 i: each a step of 12 pixels further right.
    for (int i = 0; i < TRISET_INSTANCES && i < 10; ++i)
    {
        gfxMtx34 m;
        gfxMtxIdentity(m);
        m[0][3] = 12.0f * float(i);
        // A position matrix takes three rows, hence the factor 3; with i below 10 the highest
        // index is GFX_PNMTX0 + 27.
        gfxLoadPosMtx(m, GFX_PNMTX0 + 3 * uint32_t(i));
    }
    // Strips and plain indexed triangles alike.
    for (bool strip : {true, false})
    {
        SCOPED_TRACE(strip ? "strips" : "triangles");
        // Without a fresh clear, pixels left by the strips would let the triangle round pass.
        clearScene();
        eRef<eGeoSet> g = smallTriangle(strip);
        const eTriSetHandle h = exdc_compileTriSet(g, nullptr, nullptr, true);
        ASSERT_NE(h, 0);
        // Three bodies are asked for and five squares examined, so a fourth body drawn by mistake
        // is noticed too.
        exdc_drawInstancedTriSet(h, 3);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(litPixelsAt(12 * i) > 0, i < 3) << i;
        exdc_deleteTriSet(h);
    }
    exdc_deleteTriSet(0);
}

TEST(TriSet, SkinningInputRunsAndWeights)
{
    eRef<eGeoSet> g = smallTriangle();
    // The index list still names three vertices, but the skinning input must cover all five.
    g->setVertexCount(5);
    eGeoArray<ePhyVertex>* assign = new eGeoArray<ePhyVertex>(5);
    for (int i = 0; i < 5; ++i)
    {
        ePhyVertex& v = assign->items[i];
        const bool first = i < 3;
        v.bones[0] = first ? 1 : 3;
        v.bones[1] = first ? 2 : 0;
        v.bones[2] = 0;
        v.numBones = first ? 2 : 1;
        v.weights[0] = first ? 0.5f : 1.0f;
        v.weights[1] = first ? 0.3f : 0.0f;
        v.weights[2] = first ? 0.2f : 0.0f;
        g->pointArray->items[i] = ePoint3(float(i), -2.5f, 1000.0f * 1000.0f);
    }
    g->setAssignArray(assign);
    beginMaterialScene();
    const eTriSetHandle h = exdc_compileTriSet(g, nullptr, nullptr, false);
    const unsigned char* in = exdc_getSkinningInputBufferPNA(h);
    ASSERT_TRUE(in);
    // Byte 19 counts the vertices left in a run with the same bones, itself included: vertices 0
    // to 2 share bones 1 and 2, vertices 3 and 4 use bone 3.
    const int runs[5] = {3, 2, 1, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        // Each vertex takes 20 bytes: the position as three 16-bit values first, weights from byte
        // 12, bones from byte 16 and the run count last.
        const unsigned char* v = in + 20 * i;
        EXPECT_EQ(v[19], runs[i]) << i;
        // Truncating 0.5, 0.3 and 0.2 separately would give 64 + 38 + 25 = 127, so one weight has
        // to take up the remainder.
        EXPECT_EQ(v[12] + v[13] + v[14], 128) << i;
        int16_t pos[3];
        std::memcpy(pos, v, 6);
        // Positions are stored in sixteenths: -2.5 becomes -40, and a million is far out of range
        // and clamps.
        EXPECT_EQ(pos[0], 16 * i);
        EXPECT_EQ(pos[1], -40);
        EXPECT_EQ(pos[2], 32767); // saturated
    }
    EXPECT_EQ(in[13], 38); // 0.3 x 128, truncated
    EXPECT_EQ(in[16], 1);
    EXPECT_EQ(in[60 + 16], 3);
    exdc_deleteTriSet(h);
}
