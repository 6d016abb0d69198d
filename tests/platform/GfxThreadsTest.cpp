// The shading threads: a full frame of large primitives through every path
// that shares its rows among threads (triangles in spans and pixel pairs,
// flat rectangles, stretched maps read row by row, a sum of taps), and of
// primitives of many small overlapping triangles and rectangles (drawn
// together in bands of rows, large ones among them, and one whose work lies
// in a few rows), blended over what is
// there, depth-tested and with alpha tracked, gives the same colour, depth,
// pixel counts and alpha bounds for any number of threads.
#include "GfxScene.h"

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxStats.h"
#include "platform/gfx/gfxThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace {

const int kW = 640, kH = 480;

struct Frame
{
    std::vector<uint32_t> colour, depth;
    gfxStats work;
    int bounds[4];
    bool anyAlpha;
};

std::vector<Rgba> checkerImage(int w, int h)
{
    std::vector<Rgba> img(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img[size_t(y) * w + x] = {uint8_t(x * 255 / (w - 1)), uint8_t(((x ^ y) & 1) ? 230 : 20),
                                      uint8_t(y * 255 / (h - 1)), uint8_t(40 + 13 * ((x + y) % 16))};
    return img;
}

void gradientQuad(float x0, float y0, float x1, float y1, float zTop, float zBottom)
{
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    gfxPosition3f32(x0, y0, zTop), gfxColor4u8(250, 10, 120, 30);
    gfxPosition3f32(x1, y0, zTop), gfxColor4u8(10, 240, 30, 255);
    gfxPosition3f32(x1, y1, zBottom), gfxColor4u8(90, 40, 250, 128);
    gfxPosition3f32(x0, y1, zBottom), gfxColor4u8(30, 200, 0, 60);
    gfxEnd();
}

// A fixed sequence of numbers in 0..1.
struct Sequence
{
    uint32_t seed;
    float operator()()
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) * (1.0f / 16777216.0f);
    }
};

// Small triangles all over the frame at random depths, more than are kept
// before they are drawn, the one at 2000 large (drawn apart, in the middle
// of the others); then thin ones within a few rows. The standard textured
// format.
void smallTriangles()
{
    const int n = 4500;
    Sequence next{777};
    gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3 * n);
    for (int i = 0; i < n; ++i)
    {
        const float side = i == 2000 ? 400.0f : 3.0f + 30.0f * next();
        const float x = next() * (kW - 8.0f), y = next() * (kH - 8.0f), z = -0.1f - 0.8f * next();
        const uint8_t c = uint8_t(100 + int(next() * 155.0f));
        gfxPosition3f32(x, y, z), gfxColor4u8(255, c, 60, c), gfxTexCoord2f32(0.1f, 0.2f);
        gfxPosition3f32(x + side, y + 0.3f * side, z), gfxColor4u8(c, 255, 90, 200), gfxTexCoord2f32(0.9f, 0.3f);
        gfxPosition3f32(x + 0.2f * side, y + side, z - 0.05f), gfxColor4u8(40, c, 255, 255), gfxTexCoord2f32(0.4f, 0.8f);
    }
    gfxEnd();
    // Then thin ones within a few rows, fewer than the bands of many threads.
    gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3 * 60);
    for (int i = 0; i < 60; ++i)
    {
        const float x = next() * (kW - 60.0f), y = 300.0f + 4.0f * next(), z = -0.1f - 0.8f * next();
        gfxPosition3f32(x, y, z), gfxColor4u8(200, 40, 90, 230), gfxTexCoord2f32(0.2f, 0.2f);
        gfxPosition3f32(x + 55.0f, y + 1.5f, z), gfxColor4u8(20, 240, 90, 140), gfxTexCoord2f32(0.7f, 0.4f);
        gfxPosition3f32(x + 10.0f, y + 5.0f, z), gfxColor4u8(90, 40, 250, 255), gfxTexCoord2f32(0.4f, 0.9f);
    }
    gfxEnd();
}

// One primitive whose work lies almost all in a few rows, so that most of
// its bands are a row or two high and some hold nothing: a triangle reaching
// far off every edge of the frame first, then many tiny overlapping ones in
// the bottom rows and a few in the top ones.
void crowdedRows()
{
    const int n = 500;
    Sequence next{99};
    gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3 * (n + 1));
    gfxPosition3f32(-1500.0f, -900.0f, -0.3f), gfxColor4u8(255, 90, 30, 200), gfxTexCoord2f32(0.0f, 0.0f);
    gfxPosition3f32(2300.0f, 240.0f, -0.7f), gfxColor4u8(30, 255, 90, 120), gfxTexCoord2f32(1.0f, 0.2f);
    gfxPosition3f32(200.0f, 1900.0f, -0.2f), gfxColor4u8(90, 30, 255, 255), gfxTexCoord2f32(0.3f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const float side = 2.0f + 9.0f * next();
        const float x = next() * (kW - 12.0f), y = i % 50 == 0 ? next() * 3.0f : kH - 12.0f + 10.0f * next();
        const float z = -0.1f - 0.8f * next();
        const uint8_t c = uint8_t(60 + int(next() * 195.0f));
        gfxPosition3f32(x, y, z), gfxColor4u8(c, 20, 200, c), gfxTexCoord2f32(0.1f, 0.6f);
        gfxPosition3f32(x + side, y + 0.4f * side, z), gfxColor4u8(200, c, 20, 255), gfxTexCoord2f32(0.8f, 0.1f);
        gfxPosition3f32(x + 0.3f * side, y + 0.9f * side, z), gfxColor4u8(20, 200, c, 180), gfxTexCoord2f32(0.5f, 0.9f);
    }
    gfxEnd();
}

// Small flat rectangles (one colour and depth each) in one primitive.
void smallRectangles()
{
    const int n = 300;
    Sequence next{4242};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4 * n);
    for (int i = 0; i < n; ++i)
    {
        const float x0 = next() * (kW - 40.0f), y0 = next() * (kH - 30.0f);
        const float x1 = x0 + 2.0f + 37.0f * next(), y1 = y0 + 1.0f + 20.0f * next(), z = -0.05f - 0.9f * next();
        const uint8_t c = uint8_t(next() * 255.0f), a = uint8_t(60 + int(next() * 195.0f));
        for (int k = 0; k < 4; ++k)
            gfxPosition3f32(k == 1 || k == 2 ? x1 : x0, k >= 2 ? y1 : y0, z), gfxColor4u8(c, 128, uint8_t(255 - c), a);
    }
    gfxEnd();
}

// A scene on that many threads, with the counts before anything is drawn.
void beginThreadedScene(int threads, gfxStats& before)
{
    gfxSetThreads(threads);
    beginScene(kW, kH, {10, 20, 30, 40});
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetAlphaUpdate(true);
    gfxResetAlphaBounds();
    gfxGetStats(&before);
}

Frame grab(const gfxStats& before);

Frame drawFrame(int threads)
{
    gfxStats before;
    beginThreadedScene(threads, before);

    // Colour and depth varying everywhere, dithered; then a flat rectangle
    // screened over it and a depth-tested one behind part of it.
    gfxSetDither(true);
    gfxSetZMode(true, GFX_ALWAYS, true);
    gradientQuad(0, 0, kW, kH, -0.9f, -0.1f);
    gfxSetDither(false);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY);
    gfxSetZMode(false, GFX_ALWAYS, false);
    quad(37, 29, 611, 401, {90, 60, 200, 255});
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    gfxSetZMode(true, GFX_LEQUAL, true);
    quad(100, 50, 500, 450, {200, 200, 40, 255}, -0.5f);

    // A stretched map (row by row), then a rotated one blended over with an
    // alpha compare and depth test (spans of four), then pixel pairs.
    const std::vector<Rgba> img = checkerImage(32, 32);
    const std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, img, 32, 32);
    gfxTexObj tex;
    gfxInitTexObj(&tex, bytes.data(), 32, 32, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjFilter(&tex, GFX_LINEAR, GFX_LINEAR);
    gfxLoadTexObj(&tex, GFX_TEXMAP0);
    useStdFormat(true);
    useTextureStage(GFX_MODULATE);
    gfxSetZMode(false, GFX_ALWAYS, false);
    texQuad(13.5f, 7.25f, 629.5f, 470.75f, 0, 0, 1, 1, {255, 255, 255, 255});
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    gfxSetAlphaCompare(GFX_GREATER, 90, GFX_AOP_AND, GFX_ALWAYS, 0);
    gfxSetZMode(true, GFX_LEQUAL, false);
    for (bool spans : {true, false})
    {
        const float dy = spans ? 0.0f : 60.0f;
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, 3);
        gfxPosition3f32(20.3f, 30.7f + dy, -0.6f), gfxColor4u8(255, 200, 100, 255), gfxTexCoord2f32(-0.2f, 0.1f);
        gfxPosition3f32(630.1f, 110.2f + dy, -0.2f), gfxColor4u8(100, 255, 200, 160), gfxTexCoord2f32(1.4f, -0.3f);
        gfxPosition3f32(210.9f, 420.6f + dy, -0.4f), gfxColor4u8(200, 100, 255, 220), gfxTexCoord2f32(0.3f, 1.2f);
        gfxEnd();
        gfxi::setSpanShading(false);
    }
    gfxi::setSpanShading(true);
    gfxSetZMode(true, GFX_LEQUAL, true);
    smallTriangles();
    crowdedRows();
    gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    gfxSetZMode(false, GFX_ALWAYS, false);

    // A sum of four taps over most of the frame, as a blur draws it.
    gfxSetTevKColor(GFX_KCOLOR0, gfxColor{0, 0, 0, 64});
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
    gfxSetNumTevStages(4);
    gfxSetNumTexGens(4);
    const float o = 1.0f / 32.0f;
    const float taps[4][2] = {{-o, -o}, {o, -o}, {-o, o}, {o, o}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
        gfxSetTexCoordGen(i, GFX_TG_MTX2x4, GFX_TG_TEX0 + int(i), GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetTevOrder(i, i, GFX_TEXMAP0, GFX_COLOR_NULL);
        gfxSetTevKColorSel(i, GFX_TEV_KSEL_K0_A);
        gfxSetTevKAlphaSel(i, GFX_TEV_KSEL_K0_A);
        gfxSetTevColorIn(i, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, i == 0 ? GFX_CC_ZERO : GFX_CC_CPREV);
        gfxSetTevColorOp(i, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(i, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
        gfxSetTevAlphaOp(i, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    }
    const float px[4] = {40, 600, 600, 40}, py[4] = {200, 200, 479, 479}, s[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    for (int v = 0; v < 4; ++v)
    {
        gfxPosition2f32(px[v], py[v]);
        for (int i = 0; i < 4; ++i)
            gfxTexCoord2f32(s[v] + taps[i][0], t[v] + taps[i][1]);
    }
    gfxEnd();

    gfxSetNumTevStages(1);
    gfxSetNumTexGens(0);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    useStdFormat(false);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    gfxSetZMode(true, GFX_LEQUAL, true);
    smallRectangles();
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);

    return grab(before);
}

// Lit primitives of every kind, large enough that their vertices are made
// on every thread: two position matrices and two texture matrices chosen per
// vertex, a spot light on the normals, coordinates generated from the
// positions, back faces culled, some vertices off the frame (clipped) and
// one lying on every fourth triangle's edge so that few show.
void litPrimitives()
{
    gfxMtx34 m;
    gfxMtxIdentity(m);
    m[0][1] = 0.15f, m[1][0] = -0.1f, m[0][3] = 30.0f, m[1][3] = -12.0f;
    gfxLoadPosMtx(m, GFX_PNMTX0 + 3);
    gfxLoadNrmMtx(m, GFX_PNMTX0 + 3);
    gfxMtx34 t;
    gfxMtxIdentity(t);
    t[0][0] = 1.0f / 64.0f, t[1][1] = 1.0f / 48.0f;
    gfxLoadTexMtx(t, GFX_TEXMTX0, GFX_MTX3x4);
    t[0][1] = 1.0f / 100.0f, t[1][3] = 0.25f;
    gfxLoadTexMtx(t, GFX_TEXMTX0 + 3, GFX_MTX3x4);
    gfxLightObj light;
    gfxInitLightPos(&light, 320.0f, 240.0f, 200.0f);
    gfxInitLightDir(&light, 0.0f, 0.3f, -1.0f);
    gfxInitLightColor(&light, gfxColor{255, 220, 180, 255});
    gfxInitLightAttn(&light, 0.2f, 0.9f, 0.0f, 1.0f, 0.001f, 0.0f);
    gfxLoadLightObj(&light, GFX_LIGHT0);
    gfxSetNumChans(1);
    gfxSetChanCtrl(GFX_COLOR0A0, true, GFX_SRC_VTX, GFX_SRC_VTX, GFX_LIGHT0, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(0, GFX_TG_MTX3x4, GFX_TG_POS, GFX_TEXMTX0, false, GFX_PTIDENTITY);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_MODULATE);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_PNMTXIDX, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0MTXIDX, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetCullMode(GFX_CULL_BACK);
    gfxSetZMode(true, GFX_LEQUAL, true);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    Sequence next{31337};
    const gfxPrimitive prims[] = {GFX_TRIANGLES, GFX_TRIANGLESTRIP, GFX_TRIANGLEFAN, GFX_QUADS, GFX_LINES, GFX_POINTS};
    for (gfxPrimitive prim : prims)
    {
        const uint32_t n = prim == GFX_TRIANGLES ? 603 : prim == GFX_QUADS ? 600 : 577;
        gfxBegin(prim, GFX_VTXFMT0, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            float x = -60.0f + next() * (kW + 120.0f), y = -40.0f + next() * (kH + 80.0f);
            if (prim == GFX_TRIANGLEFAN && i == 0)
                x = kW / 2.0f, y = kH / 2.0f;
            else if (i % 12 == 11)
                x = -1000.0f; // behind the left edge: every triangle with it clipped
            gfxMatrixIndex1x8(uint8_t(GFX_PNMTX0 + 3 * ((i / 5) & 1)));
            gfxMatrixIndex1x8(uint8_t(GFX_TEXMTX0 + 3 * ((i / 7) & 1)));
            gfxPosition3f32(x, y, -0.05f - 0.9f * next());
            gfxNormal3f32(next() - 0.5f, next() - 0.5f, 0.3f + next());
            gfxColor4u8(uint8_t(next() * 255.0f), 180, uint8_t(next() * 255.0f), uint8_t(90 + next() * 165.0f));
        }
        gfxEnd();
    }
    gfxSetCullMode(GFX_CULL_NONE);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    gfxSetNumChans(1);
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, 0, GFX_DF_NONE, GFX_AF_NONE);
    gfxSetNumTexGens(0);
}

Frame drawLitFrame(int threads)
{
    gfxStats before;
    beginThreadedScene(threads, before);
    const std::vector<Rgba> img = checkerImage(16, 16);
    const std::vector<uint8_t> bytes = encodeTexture(GFX_TF_RGBA8, img, 16, 16);
    gfxTexObj tex;
    gfxInitTexObj(&tex, bytes.data(), 16, 16, GFX_TF_RGBA8, GFX_REPEAT, GFX_REPEAT, false);
    gfxLoadTexObj(&tex, GFX_TEXMAP0);
    litPrimitives();
    return grab(before);
}

Frame grab(const gfxStats& before)
{
    Frame f;
    gfxStats after;
    gfxGetStats(&after);
    f.work = {after.primitives - before.primitives, after.vertices - before.vertices,
              after.rasterised - before.rasterised, after.shaded - before.shaded, after.written - before.written};
    f.anyAlpha = gfxGetAlphaBounds(&f.bounds[0], &f.bounds[1], &f.bounds[2], &f.bounds[3]);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const gfxColor c = gfxPeekColor(x, y);
            f.colour.push_back(uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            f.depth.push_back(gfxPeekZ(x, y));
        }
    gfxSetThreads(0);
    return f;
}


void expectSameFrame(const Frame& many, const Frame& one)
{
    EXPECT_EQ(many.work.rasterised, one.work.rasterised);
    EXPECT_EQ(many.work.shaded, one.work.shaded);
    EXPECT_EQ(many.work.written, one.work.written);
    EXPECT_EQ(many.anyAlpha, one.anyAlpha);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(many.bounds[k], one.bounds[k]) << k;
    size_t colourDiffs = 0, depthDiffs = 0, first = 0;
    for (size_t i = 0; i < one.colour.size(); ++i)
    {
        if (many.colour[i] != one.colour[i] && !colourDiffs++)
            first = i;
        depthDiffs += many.depth[i] != one.depth[i];
    }
    EXPECT_EQ(colourDiffs, 0u) << "first at " << first % kW << "," << first / kW;
    EXPECT_EQ(depthDiffs, 0u);
}

} // namespace

TEST(GfxThreads, AnyNumberOfThreadsDrawsTheSameFrame)
{
    const Frame one = drawFrame(1);
    // The scene reaches every path it means to: most of the frame is shaded
    // several times over, and alpha is tracked.
    EXPECT_GT(one.work.shaded, uint64_t(3) * kW * kH);
    ASSERT_TRUE(one.anyAlpha);
    for (int threads : {2, 3, 4, 7, 16})
    {
        SCOPED_TRACE(threads);
        const Frame many = drawFrame(threads);
        gfxSetThreads(threads);
        EXPECT_EQ(gfxGetThreads(), threads);
        gfxSetThreads(0);
        expectSameFrame(many, one);
    }
}

TEST(GfxThreads, LargeLitPrimitivesComeOutTheSameOnAnyNumberOfThreads)
{
    const Frame one = drawLitFrame(1);
    // Most of the triangles are drawn, not all.
    EXPECT_GT(one.work.shaded, uint64_t(kW) * kH / 2);
    ASSERT_TRUE(one.anyAlpha);
    for (int threads : {2, 4, 16})
    {
        SCOPED_TRACE(threads);
        expectSameFrame(drawLitFrame(threads), one);
    }
}

// Jobs sent back to back, of fewer shares than threads up to more than are
// sent at once: each share runs exactly once, told its number and the job's
// count, on a thread the pool has.
TEST(GfxThreads, EveryShareOfEveryJobRunsOnce)
{
    struct Ran
    {
        std::atomic<int> times[200];
        std::atomic<int> wrong{0};
        int shares = 0, threads = 0;
    };
    for (int threads : {1, 3, 16})
    {
        gfxSetThreads(threads);
        for (int round = 0; round < 50; ++round)
            for (int shares : {1, 2, 5, 48, 64, 65, 150})
            {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << shares << " shares");
                Ran ran;
                for (auto& t : ran.times)
                    t = 0;
                ran.shares = shares, ran.threads = threads;
                gfxi::runShares(
                    [](int share, int count, int thread, void* p) {
                        Ran& r = *static_cast<Ran*>(p);
                        if (count != r.shares || thread < 0 || thread >= r.threads || share < 0 || share >= count)
                            ++r.wrong;
                        else
                            ++r.times[share];
                    },
                    &ran, shares);
                ASSERT_EQ(ran.wrong.load(), 0);
                for (int i = 0; i < shares; ++i)
                    ASSERT_EQ(ran.times[i].load(), 1) << i;
            }
    }
    gfxSetThreads(0);
}

// Jobs queued while the sender goes on, each over some rows of a strip (its
// shares cut at uneven rows, some empty, some jobs reaching rows the one
// before did not): every share runs once, and each row sees the jobs one at
// a time and in the order they were queued, also where a job's rows skip
// the job just before it. More jobs are queued than the queue holds.
TEST(GfxThreads, QueuedJobsReachEachRowInOrder)
{
    const int kRows = 96;
    struct Rows
    {
        std::atomic<int> last[kRows];
        std::atomic<int> busy[kRows];
        std::atomic<int> wrong{0};
    };
    struct Job
    {
        Rows* rows;
        int number;
        std::vector<int64_t> first; // shares + 1 entries
        std::atomic<int> ran[64];
    };
    for (int threads : {2, 4, 9})
    {
        SCOPED_TRACE(threads);
        gfxSetThreads(threads);
        Rows rows;
        for (int r = 0; r < kRows; ++r)
            rows.last[r] = -1, rows.busy[r] = 0;
        std::vector<std::unique_ptr<Job>> jobs;
        Sequence next{uint32_t(7 + threads)};
        for (int n = 0; n < 300; ++n)
        {
            auto job = std::make_unique<Job>();
            job->rows = &rows;
            job->number = n;
            const int shares = 1 + int(next() * 47.99f);
            // Alternately the top and the bottom half, now and then all.
            const int top = n % 5 == 4 ? 0 : (n & 1) * kRows / 2;
            const int bottom = n % 5 == 4 ? kRows : top + kRows / 2;
            std::vector<int64_t> cuts;
            for (int i = 1; i < shares; ++i)
                cuts.push_back(top + int64_t(next() * float(bottom - top)));
            std::sort(cuts.begin(), cuts.end());
            job->first.push_back(top);
            job->first.insert(job->first.end(), cuts.begin(), cuts.end());
            job->first.push_back(bottom);
            for (auto& r : job->ran)
                r = 0;
            gfxi::queueShares(
                [](int share, int, int, void* p) {
                    Job& j = *static_cast<Job*>(p);
                    ++j.ran[share];
                    for (int64_t r = j.first[size_t(share)]; r < j.first[size_t(share) + 1]; ++r)
                    {
                        if (j.rows->busy[r].exchange(1) != 0)
                            ++j.rows->wrong;
                        if (j.rows->last[r].exchange(j.number) > j.number)
                            ++j.rows->wrong;
                        for (int spin = 0; spin < 50; ++spin)
                            std::atomic_signal_fence(std::memory_order_seq_cst);
                        j.rows->busy[r] = 0;
                    }
                },
                job.get(), shares, job->first.data(), nullptr, nullptr);
            jobs.push_back(std::move(job));
        }
        gfxi::finishShares();
        EXPECT_EQ(rows.wrong.load(), 0);
        for (const auto& j : jobs)
            for (size_t i = 0; i + 1 < j->first.size(); ++i)
                ASSERT_EQ(j->ran[i].load(), 1) << "job " << j->number << " share " << i;
        // The last job reaches every row.
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(rows.last[r].load(), 299) << r;
    }
    gfxSetThreads(0);
}

// Bands cut by estimated work: every row in exactly one band, in order, and
// no band holding much more than its part, however the work lies.
TEST(GfxThreads, BandsCutByWorkCoverEveryRowOnce)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        std::vector<float> work;
        int bands;
    } cases[] = {
        {"even", std::vector<float>(100, 1.0f), 12},
        {"one heavy row", [] { std::vector<float> w(97, 0.0f); w[40] = 1000.0f; return w; }(), 12},
        {"heavy at the bottom", [] { std::vector<float> w(528, 1.0f); for (int r = 500; r < 528; ++r) w[r] = 600.0f; return w; }(), 48},
        {"none anywhere", std::vector<float>(50, 0.0f), 7},
        {"more bands than rows", std::vector<float>(5, 3.0f), 12},
        {"one row", {4.0f}, 3},
        {"unreadable entries", {1.0f, nan, -5.0f, 2.0f, 0.0f, 7.0f, nan, 1.0f}, 4},
        {"endless", {1.0f, inf, 1.0f, 1.0f}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int rows = int(c.work.size());
        std::vector<int> first(size_t(c.bands) + 1, -1);
        gfxi::splitRowsByWork(c.work.data(), rows, c.bands, first.data());
        ASSERT_EQ(first[0], 0);
        ASSERT_EQ(first[size_t(c.bands)], rows);
        double total = 0.0, heaviestRow = 0.0;
        for (float w : c.work)
            if (w > 0.0f && w < inf)
                total += w, heaviestRow = std::max(heaviestRow, double(w));
        for (int n = 0; n < c.bands; ++n)
        {
            ASSERT_LE(first[size_t(n)], first[size_t(n) + 1]) << n;
            double band = 0.0;
            for (int r = first[size_t(n)]; r < first[size_t(n) + 1]; ++r)
            {
                const float w = c.work[size_t(r)];
                band += w > 0.0f && w < inf ? w : 0.0f;
            }
            if (total > 0.0)
                EXPECT_LE(band, total / c.bands + heaviestRow) << n;
            else
                EXPECT_LE(first[size_t(n) + 1] - first[size_t(n)], rows / c.bands + 1) << n;
        }
    }
}

// Maps decoded in bands of rows: tiled RGBA8 whose height is no multiple of
// the tile (bands then meet inside a row of tiles) and a format decoded
// texel by texel, each stretched over the frame as nearest texels.
TEST(GfxThreads, MapsDecodedInBandsReadTheSameTexels)
{
    const struct
    {
        int format, w, h;
    } maps[] = {{GFX_TF_RGBA8, 37, 203}, {GFX_TF_RGBA8, 64, 130}, {GFX_TF_RGB5A3, 97, 131}};
    for (const auto& m : maps)
    {
        SCOPED_TRACE(m.h);
        const std::vector<uint8_t> bytes = encodeTexture(m.format, checkerImage(m.w, m.h), m.w, m.h);
        Frame one;
        for (int threads : {1, 4, 7})
        {
            gfxSetThreads(threads);
            beginScene(kW, kH, {0, 0, 0, 255});
            gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
            gfxStats before;
            gfxGetStats(&before);
            gfxTexObj tex;
            gfxInitTexObj(&tex, bytes.data(), uint16_t(m.w), uint16_t(m.h), m.format, GFX_CLAMP, GFX_CLAMP, false);
            gfxInitTexObjFilter(&tex, GFX_NEAR, GFX_NEAR);
            gfxLoadTexObj(&tex, GFX_TEXMAP0);
            useStdFormat(true);
            useTextureStage(GFX_REPLACE);
            texQuad(0, 0, kW, kH, 0, 0, 1, 1);
            const Frame f = grab(before);
            if (threads == 1)
                one = f;
            else
                expectSameFrame(f, one);
        }
    }
}
