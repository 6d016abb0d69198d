// Speed of the host graphics processor on one core: textured, two-stage
// shaded fill rate, triangle rate, full-screen blends (flat and textured)
// and the shadow pass.
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxInternal.h"
#include "platform/gfx/gfxStats.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures the software graphics processor by drawing the same shapes over and over under
// different pipeline settings. Each benchmark starts with this shared 2D set-up, changes the state
// it wants to measure, and then submits vertices in its timing loop. State set through the gfx
// calls stays in force until it is changed, so the settings made before a loop hold for all its
// draws. Most results are turned into rates from the pixels or triangles per pass; the shadow
// benchmark reports its plain time and keeps its clear out of it.
void setUp2D(int w, int h)
{
    gfxInit();
    gfxSetViewport(0, 0, float(w), float(h), 0, 1);
    gfxSetScissor(0, 0, uint32_t(w), uint32_t(h));
    gfxMtx44 p;
    // Top is 0 and bottom is h, so y runs downwards and one unit is one pixel: with 640 x 480, the
    // vertex (640, 480) is the bottom right corner.
    gfxMtxOrtho(p, 0, float(h), 0, float(w), -1, 1);
    gfxSetProjection(p, GFX_ORTHOGRAPHIC);
    gfxSetCullMode(GFX_CULL_NONE);
    gfxSetZMode(true, GFX_LEQUAL, true);
    gfxSetNumChans(1);
    // Lighting is off and the material comes from the vertex, so vertex colours reach the shading
    // stages unchanged.
    gfxSetChanCtrl(GFX_COLOR0A0, false, GFX_SRC_REG, GFX_SRC_VTX, 0, GFX_DF_NONE, GFX_AF_NONE);
}

// A 256x256 RGBA8 texture of a pattern, in the tiled layout.
std::vector<uint8_t> makeTexture()
{
    const int n = 256;
    std::vector<uint8_t> tex(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Tiles are 4x4 texels in 64 bytes: 32 bytes of alpha and red pairs, then 32 of green
            // and blue pairs. For x = 5, y = 6 the tile is 1 * 64 + 1 = 65, at byte 4160, and i =
            // 2 * 4 + 1 = 9. Alpha lands at 4178, red (5 ^ 6 = 3) at 4179, green (5) at 4210 and
            // blue (6) at 4211.
            uint8_t* tile = tex.data() + size_t((y / 4) * (n / 4) + x / 4) * 64;
            int i = (y % 4) * 4 + x % 4;
            tile[2 * i] = 255;
            tile[2 * i + 1] = uint8_t(x ^ y);
            tile[32 + 2 * i] = uint8_t(x);
            tile[32 + 2 * i + 1] = uint8_t(y);
        }
    return tex;
}

void BM_TexturedTwoStageFill(benchmark::State& state)
{
    setUp2D(640, 480);
    std::vector<uint8_t> tex = makeTexture();
    gfxTexObj obj;
    // The texture object refers to the vector's storage, so the vector has to stay alive and
    // unresized while the loop draws.
    gfxInitTexObj(&obj, tex.data(), 256, 256, GFX_TF_RGBA8, GFX_REPEAT, GFX_REPEAT, false);
    gfxLoadTexObj(&obj, GFX_TEXMAP0);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetNumTevStages(2);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_MODULATE);
    gfxSetTevOrder(1, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevKColor(0, {20, 30, 40, 0});
    gfxSetTevKColorSel(1, GFX_TEV_KCSEL_K0);
    // With the third input zero, the stage gives its first input plus its last: the constant
    // colour added to the result of stage 0. The clamp set on the next line holds sums at 255, so
    // a red of 250 plus 20 gives 255.
    gfxSetTevColorIn(1, GFX_CC_KONST, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_CPREV);
    gfxSetTevColorOp(1, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxClearVtxDesc();
    // The attributes enabled here fix what each vertex must supply; the loop sends position,
    // colour and texture coordinate in that order.
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    // The depth test passes whatever earlier draws left in the buffer, so every pass shades all
    // its pixels.
    gfxSetZMode(true, GFX_ALWAYS, true);
    for (auto _ : state)
    {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        // The coordinates run to 3 across and 2 down, so the texture repeats: 768 texels over 640
        // pixels and 512 over 480. This relies on the repeat wrap mode chosen above.
        gfxPosition3f32(0, 0, 0), gfxColor4u8(255, 255, 255, 255), gfxTexCoord2f32(0, 0);
        gfxPosition3f32(640, 0, 0), gfxColor4u8(255, 200, 200, 255), gfxTexCoord2f32(3, 0);
        gfxPosition3f32(640, 480, 0), gfxColor4u8(200, 255, 200, 255), gfxTexCoord2f32(3, 2);
        gfxPosition3f32(0, 480, 0), gfxColor4u8(200, 200, 255, 255), gfxTexCoord2f32(0, 2);
        gfxEnd();
    }
    double pixels = double(state.iterations()) * 640 * 480;
    // The counter is divided by the measured time: 1000 passes of 307,200 pixels in 2 seconds give
    // 153.6.
    state.counters["Mpixels/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedTwoStageFill)->Unit(benchmark::kMillisecond);

// Small lit triangles (about 4 pixels each) from indexed arrays, as a mesh's
// display list draws them: the set-up cost rather than the fill.
void BM_TriangleRate(benchmark::State& state)
{
    setUp2D(640, 480);
    // The grid has 101 x 51 = 5,151 vertices, which 16-bit indices can address. At 3 pixels a cell
    // it covers 300 x 150 pixels and stays inside the viewport, so no triangle is clipped.
    const int cols = 100, rows = 50;
    std::vector<float> pos;
    std::vector<float> nrm;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x)
        {
            pos.push_back(float(x) * 3.0f), pos.push_back(float(y) * 3.0f), pos.push_back(0);
            nrm.push_back(0), nrm.push_back(0), nrm.push_back(1);
        }
    gfxLightObj lt;
    gfxInitLightPos(&lt, 300, 200, 100);
    gfxInitLightDir(&lt, 0, 0, -1);
    gfxInitLightColor(&lt, {255, 255, 255, 255});
    // The constant terms are 1 and the others 0, so neither angle nor distance weakens the light.
    gfxInitLightAttn(&lt, 1, 0, 0, 1, 0, 0);
    gfxLoadLightObj(&lt, GFX_LIGHT0);
    // The vertices carry no colour, so this replaces the set-up's vertex source for the colour
    // channel with the material register loaded below.
    gfxSetChanCtrl(GFX_COLOR0, true, GFX_SRC_REG, GFX_SRC_REG, GFX_LIGHT0, GFX_DF_CLAMP, GFX_AF_SPOT);
    gfxSetChanMatColor(GFX_COLOR0A0, {200, 180, 160, 255});
    gfxSetNumTexGens(0);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_INDEX16);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_INDEX16);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    // The stride of 12 bytes is three floats. The arrays are read by index during the draws, so
    // both vectors must outlive the loop.
    gfxSetArray(GFX_VA_POS, pos.data(), 12, GFX_HOST_ORDER);
    gfxSetArray(GFX_VA_NRM, nrm.data(), 12, GFX_HOST_ORDER);
    const int tris = cols * rows * 2;
    for (auto _ : state)
    {
        gfxBegin(GFX_TRIANGLES, GFX_VTXFMT0, uint32_t(tris * 3));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
            {
                // A row holds cols + 1 vertices. Cell x = 2, y = 1 gives a = 103, b = 104, c = 204
                // and d = 205, drawn as triangles 103, 104, 204 and 104, 205, 204. The last cell
                // ends at index 5150, the last vertex.
                uint16_t a = uint16_t(y * (cols + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + cols + 1),
                         d = uint16_t(c + 1);
                const uint16_t idx[6] = {a, b, c, b, d, c};
                // Each array has its own index stream, so the shared index is sent once for the
                // position and once for the normal.
                for (uint16_t i : idx)
                    gfxPosition1x16(i), gfxNormal1x16(i);
            }
        gfxEnd();
    }
    state.counters["Mtriangles/s"] =
        benchmark::Counter(double(state.iterations()) * tris / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TriangleRate)->Unit(benchmark::kMillisecond);

} // namespace

// A full-screen rectangle of one colour under each blend kind, on the
// 6-bit RGBA frame buffer the game draws into: the pixel writers' own cost
// (ns per pixel; the shadow pass draws two such rectangles, logic and
// general, limited to its volumes' bounds).
void BM_FullScreenBlend(benchmark::State& state)
{
    setUp2D(640, 480);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetNumTexGens(0);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    // Depth is tested but not written, so one pass does not change the depth that the next one
    // meets.
    gfxSetZMode(true, GFX_LEQUAL, false);
    gfxSetAlphaUpdate(true);
    switch (state.range(0))
    {
    case 0: gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY); break;
    case 1: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY); break;
    // The source is added to the destination scaled by one minus the destination's own alpha, so
    // this kind has to read alpha back from the frame buffer.
    case 2: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY); break;
    // The source is added to the destination scaled by one minus the source colour: 90 over 100
    // gives about 90 + 100 * (1 - 90 / 255) = 155, before rounding to 6 bits.
    case 3: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY); break;
    case 4: gfxSetBlendMode(GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY); break;
    default: gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND); break;
    }
    // The names follow the order of the switch, with "logic" for its default case. The range value
    // indexes this table directly, so it must stay within 0 to 5.
    static const char* const kNames[6] = {"replace", "alpha", "general", "screen", "subtract", "logic"};
    state.SetLabel(kNames[state.range(0)]);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    for (auto _ : state)
    {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(0, 0, 0), gfxColor4u8(90, 60, 30, 32);
        gfxPosition3f32(640, 0, 0), gfxColor4u8(90, 60, 30, 32);
        gfxPosition3f32(640, 480, 0), gfxColor4u8(90, 60, 30, 32);
        gfxPosition3f32(0, 480, 0), gfxColor4u8(90, 60, 30, 32);
        gfxEnd();
    }
    const double pixels = double(state.iterations()) * 640 * 480;
    // The inverted rate turns billions of pixels per second into nanoseconds per pixel: 307,200
    // pixels in 1 ms is 0.3072 billion per second, or about 3.26 ns each.
    state.counters["ns/pixel"] = benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullScreenBlend)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A full-screen textured pass as the bloom draws its composite: a texture a
// quarter of the screen each way, clamped and bilinear, stretched over the
// whole screen through one stage, under each blend kind (range 0, as in
// BM_FullScreenBlend), its pixels shaded in spans of four (range 1 = 1) or a
// pair at a time (0).
void BM_FullScreenTextured(benchmark::State& state)
{
    setUp2D(640, 480);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    const bool spans = state.range(1) != 0;
    // The shading mode is a global setting; the old value is kept here and put back after the
    // loop, so that later benchmarks are not affected.
    const bool was = gfxi::setSpanShading(spans);
    std::vector<uint8_t> tex = makeTexture();
    gfxTexObj obj;
    // Declared as 160 x 120, the texture uses the first 76,800 bytes of the 262,144 made. The
    // tiles were laid out for a width of 256, so the picture differs from the pattern, but the
    // sampling work is that of a real texture.
    gfxInitTexObj(&obj, tex.data(), 160, 120, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjLOD(&obj, GFX_LINEAR, GFX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, GFX_ANISO_1);
    gfxLoadTexObj(&obj, GFX_TEXMAP0);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
    // The first three inputs are zero, so the stage hands on the texture colour alone; the alpha
    // inputs below do the same, which gives the alpha blend its source factor.
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_TEXA);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetAlphaUpdate(true);
    switch (state.range(0))
    {
    case 0: gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY); break;
    case 1: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY); break;
    case 2: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY); break;
    case 3: gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY); break;
    case 4: gfxSetBlendMode(GFX_BM_SUBTRACT, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY); break;
    default: gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND); break;
    }
    static const char* const kNames[6] = {"replace", "alpha", "general", "screen", "subtract", "logic"};
    state.SetLabel(std::string(kNames[state.range(0)]) + (spans ? ", spans of four" : ", pairs"));
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);
    for (auto _ : state)
    {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        // The coordinates cover the texture once, so each texel spans 640 / 160 = 4 pixels across
        // and 480 / 120 = 4 down.
        gfxPosition3f32(0, 0, 0), gfxTexCoord2f32(0, 0);
        gfxPosition3f32(640, 0, 0), gfxTexCoord2f32(1, 0);
        gfxPosition3f32(640, 480, 0), gfxTexCoord2f32(1, 1);
        gfxPosition3f32(0, 480, 0), gfxTexCoord2f32(0, 1);
        gfxEnd();
    }
    gfxi::setSpanShading(was);
    const double pixels = double(state.iterations()) * 640 * 480;
    state.counters["ns/pixel"] = benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullScreenTextured)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 0}})->Unit(benchmark::kMicrosecond);

// The shadow pass's pixel work with 1 or 8 volumes (boxes of 60 x 60 pixels
// in a row, drawn into alpha with the reversed depth test as the pass draws
// them), then the pass's two rectangles: over the whole screen (range 1 = 0,
// as the pass drew them before) or limited to the volumes' bounds (1).
void BM_ShadowPass(benchmark::State& state)
{
    const int volumes = int(state.range(0));
    const bool bounded = state.range(1) != 0;
    state.SetLabel(bounded ? "bounded" : "full screen");
    setUp2D(640, 480);
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetNumTexGens(0);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(0, GFX_TEXCOORD_NULL, GFX_TEXMAP_NULL, GFX_COLOR0A0);
    gfxSetTevOp(0, GFX_PASSCLR);
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    gfxSetVtxAttrFmt(0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    // The colour is black throughout; the alpha argument is what the volume and logic draws work
    // with.
    auto rect = [](float x0, float y0, float x1, float y1, float z, uint8_t a) {
        gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
        gfxPosition3f32(x0, y0, z), gfxColor4u8(0, 0, 0, a);
        gfxPosition3f32(x1, y0, z), gfxColor4u8(0, 0, 0, a);
        gfxPosition3f32(x1, y1, z), gfxColor4u8(0, 0, 0, a);
        gfxPosition3f32(x0, y1, z), gfxColor4u8(0, 0, 0, a);
        gfxEnd();
    };
    // Alpha starts at 0x1F, one below the bit 0x20 that the logic rectangle keeps. A volume that
    // adds 4 makes 31 into 35, which sets that bit, and one that subtracts 4 clears it again.
    gfxSetCopyClear({40, 80, 120, 0x1F}, 0x800000);
    std::vector<uint8_t> xfb(640 * 480 * 3);
    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The last pass left alpha and depth writing off. All writes are on again before the copy
        // that also clears the buffer, and the clear stays outside the measured time.
        gfxSetColorUpdate(true);
        gfxSetAlphaUpdate(true);
        gfxSetZMode(true, GFX_LEQUAL, true);
        gfxCopyDisp(xfb.data(), true);
        state.ResumeTiming();
        // The volumes: back faces behind the scene add, front faces subtract.
        gfxResetAlphaBounds();
        // Volumes touch alpha only, so the picture's colours survive until the final rectangle.
        gfxSetColorUpdate(false);
        gfxSetAlphaUpdate(true);
        gfxSetZMode(true, GFX_ALWAYS, false);
        for (int pass = 0; pass < 2; ++pass)
        {
            gfxSetBlendMode(pass ? GFX_BM_SUBTRACT : GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_ONE, GFX_LO_COPY);
            // Boxes are 60 pixels wide and 70 apart: box 0 spans x = 40 to 100 and box 7 spans 530
            // to 590. Eight of them bound 550 x 60 = 33,000 pixels, against 307,200 for the whole
            // screen.
            for (int v = 0; v < volumes; ++v)
                rect(40.0f + 70.0f * float(v), 200.0f, 100.0f + 70.0f * float(v), 260.0f, 0.0f, 4);
        }
        int l = 0, t = 0, r = 640, b = 480;
        // No bounds means that no alpha was drawn, so both rectangles can be left out. The scissor
        // has not been narrowed yet, so nothing needs undoing.
        if (bounded && !gfxGetAlphaBounds(&l, &t, &r, &b))
            continue;
        // The bounds are edges and the scissor takes a size: 40 to 100 across and 200 to 260 down
        // becomes 60 x 60.
        gfxSetScissor(uint32_t(l), uint32_t(t), uint32_t(r - l), uint32_t(b - t));
        gfxSetZMode(true, GFX_ALWAYS, false);
        gfxSetBlendMode(GFX_BM_LOGIC, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_AND);
        // The AND reduces alpha to the one bit: 35 becomes 32, and 31 becomes 0. Here both volume
        // passes cover the same pixels, so alpha is back at 31 and ends at 0.
        rect(0, 0, 640, 480, 0, 0x20);
        gfxSetColorUpdate(true);
        gfxSetAlphaUpdate(false);
        // The source is black, so the destination is only scaled by one minus its alpha: 0 leaves
        // a pixel as it is, and 32 darkens it by about an eighth. Alpha writing is off, so the
        // mask stays unchanged.
        gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVDSTALPHA, GFX_LO_COPY);
        rect(0, 0, 640, 480, 0, 0);
        // Without this, the next pass would clip its volumes to these bounds.
        gfxSetScissor(0, 0, 640, 480);
    }
}
BENCHMARK(BM_ShadowPass)->Args({1, 0})->Args({1, 1})->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMicrosecond);
