#include "engine/app/PostProcess.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/Startup.h"
#include "engine/app/StartupStages.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxStats.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

const float BLOOM_RADIUS = 0.55f;

namespace
{

// The bloom's buffers and the last settings it drew with. The two texture
// buffers are kept for the whole run and only ever grow: a window larger
// than the console's would otherwise be copied past their end.
struct BloomState
{
    std::vector<uint8_t> scaledStore, backStore;
    uint8_t* scaledFrame = nullptr;
    uint8_t* backBuffer = nullptr;
    eBloomInfo lastInfo = {0, 0, 0, 0, 0};
};
BloomState g_bloom;

size_t rgba8Bytes(int w, int h)
{
    return gfxGetTexBufferSize(uint16_t(w), uint16_t(h), GFX_TF_RGBA8, false, 0);
}

void reserveBuffers(int w, int h)
{
    const size_t bytes = rgba8Bytes(w, h);
    if (g_bloom.scaledStore.size() >= bytes && g_bloom.scaledFrame)
        return;
    g_bloom.scaledStore.assign(bytes, 0);
    g_bloom.backStore.assign(bytes, 0);
    g_bloom.scaledFrame = g_bloom.scaledStore.data();
    g_bloom.backBuffer = g_bloom.backStore.data();
}

void initTexture(gfxTexObj* obj, const uint8_t* image, int w, int h)
{
    gfxInitTexObj(obj, image, uint16_t(w), uint16_t(h), GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
    gfxInitTexObjLOD(obj, GFX_LINEAR, GFX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, GFX_ANISO_1);
}

// The frame's rectangle (0, 0) - (srcW, srcH) into a w x h RGBA8 texture,
// box-filtered when it is twice the size; waits for the copy.
void copyFrame(uint8_t* dest, int srcW, int srcH, int w, int h, bool boxFilter)
{
    gfxSetTexCopySrc(0, 0, uint16_t(srcW), uint16_t(srcH));
    gfxSetTexCopyDst(uint16_t(w), uint16_t(h), GFX_TF_RGBA8, boxFilter);
    gfxCopyTex(dest, false);
    gfxPixModeSync();
}

// A white quad over (x0, y0) - (x1, y1) as a strip of four immediate-mode
// vertices, texture coordinates (0, 0) to (1, 1).
void quad(float x0, float y0, float x1, float y1)
{
    glColor4ub(255, 255, 255, 255);
    glBegin(GFX_TRIANGLESTRIP);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glEnd();
}

// One stage reading texture map 0 through coordinate 0.
void oneTextureStage()
{
    gfxSetNumTevStages(1);
    gfxSetNumTexGens(1);
    gfxSetTevOrder(0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
}

// The window pixels (left, top, right, bottom; right and bottom exclusive)
// that a bilinear, clamped w x h RGBA8 texture stretched over a W x H window
// can give a non-zero colour: around its 4 x 4 tiles with some red, green or
// blue. Elsewhere all four texels a pixel blends are black. False when no
// texel has colour.
bool colouredWindowBox(const uint8_t* texels, int w, int h, int W, int H, int box[4])
{
    const int tilesX = (w + 3) / 4, tilesY = (h + 3) / 4;
    int bx0 = tilesX, by0 = tilesY, bx1 = -1, by1 = -1;
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            // A tile: 16 alpha-red pairs, then 16 green-blue pairs.
            const uint8_t* tile = texels + size_t(ty * tilesX + tx) * 64;
            bool coloured = false;
            for (int i = 0; i < 16 && !coloured; ++i)
                coloured = tile[2 * i + 1] != 0 || tile[32 + 2 * i] != 0 || tile[32 + 2 * i + 1] != 0;
            if (!coloured)
                continue;
            bx0 = tx < bx0 ? tx : bx0, bx1 = tx > bx1 ? tx : bx1;
            by0 = ty < by0 ? ty : by0, by1 = ty > by1 ? ty : by1;
        }
    if (bx1 < 0)
        return false;
    // A pixel at texel coordinate u blends the texels floor(u - 0.5) and the
    // one after: it reaches texels lo..hi from u in lo - 0.5 .. hi + 1.5.
    // Two pixels more on each side keep clear of rounding.
    auto span = [](int lo, int hi, int size, int window, int& a, int& b) {
        const float scale = float(window) / float(size);
        a = int(std::floor((float(lo) - 0.5f) * scale)) - 2;
        b = int(std::ceil((float(hi) + 1.5f) * scale)) + 2;
        a = a < 0 ? 0 : a;
        b = b > window ? window : b;
    };
    span(4 * bx0, 4 * bx1 + 3, w, W, box[0], box[2]);
    span(4 * by0, 4 * by1 + 3, h, H, box[1], box[3]);
    return box[0] < box[2] && box[1] < box[3];
}

void identityTexMtx(uint32_t id)
{
    gfxMtx34 m;
    gfxMtxIdentity(m);
    gfxLoadTexMtx(m, id, GFX_MTX2x4);
}

} // namespace

void initBloomEffect()
{
    reserveBuffers(GFX_EFB_WIDTH / 2, GFX_EFB_HEIGHT / 2);
}

eBloomInfo getBloomInfo()
{
    return g_bloom.lastInfo;
}

void drawTn(float x, float y, float w, float h, float s, float t, const float (*offsets)[2], int n, int map)
{
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XY, GFX_F32, 0);
    for (int i = 0; i < n; ++i)
    {
        gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
    }
    gfxSetNumTevStages(uint32_t(n));
    gfxSetNumTexGens(uint32_t(n));
    for (int i = 0; i < n; ++i)
    {
        const uint32_t stage = uint32_t(i);
        gfxSetTexCoordGen(stage, GFX_TG_MTX2x4, GFX_TG_TEX0 + i, GFX_IDENTITY, false, GFX_PTIDENTITY);
        gfxSetTevOrder(stage, stage, uint32_t(map), GFX_COLOR_NULL);
        gfxSetTevKColorSel(stage, GFX_TEV_KSEL_K0_A);
        gfxSetTevColorIn(stage, GFX_CC_ZERO, GFX_CC_TEXC, GFX_CC_KONST, i == 0 ? GFX_CC_ZERO : GFX_CC_CPREV);
        gfxSetTevColorOp(stage, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
        gfxSetTevAlphaIn(stage, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
        gfxSetTevAlphaOp(stage, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, false, GFX_TEVPREV);
    }
    const float cs[4] = {0.0f, s, s, 0.0f}, ct[4] = {0.0f, 0.0f, t, t};
    const float px[4] = {x, x + w, x + w, x}, py[4] = {y, y, y + h, y + h};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    for (int v = 0; v < 4; ++v)
    {
        gfxPosition2f32(px[v], py[v]);
        for (int i = 0; i < n; ++i)
            gfxTexCoord2f32(cs[v] + offsets[i][0], ct[v] + offsets[i][1]);
    }
    gfxEnd();
}

void applyPostProcessFX()
{
    eDrawContext* dc = eDrawContext::_Current;
    if (!dc)
        return;
    beginBloomEvent();

    // The window, within the frame buffer the copies read.
    int W = gleWindowWidth(), H = gleWindowHeight();
    W = W < 0 ? 0 : (W > GFX_EFB_WIDTH ? GFX_EFB_WIDTH : W);
    H = H < 0 ? 0 : (H > GFX_EFB_HEIGHT ? GFX_EFB_HEIGHT : H);
    const int hw = W / 2, hh = H / 2;
    const int qw = hw / 2, qh = hh / 2;
    reserveBuffers(hw, hh);
    g_bloom.lastInfo = eBloomInfo{W, H, qw, qh, g_bloom.scaledStore.size()};
    if (qw == 0 || qh == 0)
    {
        endBloomEvent();
        return;
    }

    // 1. Set-up.
    dc->setMaterial(nullptr, 0);
    dc->beginOrtho2D(0.0f, ORTHO_W, ORTHO_H, 0.0f);
    for (int slot = 0; slot < 3; ++slot)
        dc->setTexTransform(nullptr, slot);
    gfxSetCullMode(GFX_CULL_NONE);
    gfxSetScissorBoxOffset(0, 0);
    gfxSetZCompLoc(false);
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
    gfxSetDither(false);

    // 2.-4. Textures, the constant colour and the stages.
    gfxTexObj scaled, back;
    initTexture(&scaled, g_bloom.scaledFrame, hw, hh);
    initTexture(&back, g_bloom.backBuffer, hw, hh);
    gfxInitTexObjFilter(&back, GFX_NEAR, GFX_NEAR);
    gfxSetTevKColor(GFX_KCOLOR0, gfxColor{BLOOM_COLOR_FILTER, BLOOM_COLOR_FILTER, BLOOM_COLOR_FILTER,
                                          BLOOM_ALPHA_FILTER});
    for (int i = 0; i < BLOOM_NUM_PASSES; ++i)
    {
        const uint32_t stage = uint32_t(i);
        gfxSetTevSwapMode(stage, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
        gfxSetTevOp(stage, GFX_REPLACE);
        gfxSetTevKColorSel(stage, GFX_TEV_KCSEL_K0);
        gfxSetTevKAlphaSel(stage, GFX_TEV_KSEL_K0_A);
        gfxSetTexCoordGen(stage, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_TEXMTX0 + 3 * stage, false, GFX_PTIDENTITY);
    }

    // 5.-6. The whole frame at half size; the scratch region saved as it is.
    copyFrame(g_bloom.scaledFrame, W, H, hw, hh, true);
    copyFrame(g_bloom.backBuffer, hw, hh, hw, hh, false);

    // 7.-8. Bright pass into the top-left corner at a quarter size: the
    // texture less the threshold, clamped at 0.
    gfxSetPixelFormat(GFX_PF_RGB8_Z24, GFX_ZC_LINEAR);
    oneTextureStage();
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ONE, GFX_CC_KONST, GFX_CC_TEXC);
    gfxSetTevColorOp(0, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    gfxLoadTexObj(&scaled, GFX_TEXMAP0);
    quad(0.0f, 0.0f, ORTHO_W / 4.0f, ORTHO_H / 4.0f);

    // 9. The bright image becomes the texture.
    copyFrame(g_bloom.scaledFrame, qw, qh, qw, qh, false);
    initTexture(&scaled, g_bloom.scaledFrame, qw, qh);
    gfxLoadTexObj(&scaled, GFX_TEXMAP0);

    // 10. Blur: eight taps of one texture in one pass.
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    const float d = 1.5f * BLOOM_RADIUS / (ORTHO_W / 4.0f);
    const float a = BLOOM_RADIUS / (ORTHO_H / 4.0f);
    const float taps[BLOOM_NUM_PASSES][2] = {{0.0f, 0.0f}, {-d, -d}, {-d, d}, {d, -d}, {d, d},
                                             {-a, 0.0f},   {a, 0.0f}, {0.0f, -a}};
    drawTn(0.0f, 0.0f, ORTHO_W / 4.0f, ORTHO_H / 4.0f, 1.0f, 1.0f, taps, BLOOM_NUM_PASSES, GFX_TEXMAP0);

    // 11. The blurred bloom.
    copyFrame(g_bloom.scaledFrame, qw, qh, qw, qh, false);
    gfxTexObj bloom;
    initTexture(&bloom, g_bloom.scaledFrame, qw, qh);

    // 12. Back in the frame's own format, the saved scratch region is put back.
    gfxSetPixelFormat(GFX_PF_RGBA6_Z24, GFX_ZC_LINEAR);
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    oneTextureStage();
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
    gfxSetTevColorOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_KONST);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxLoadTexObj(&back, GFX_TEXMAP0);
    quad(0.0f, 0.0f, ORTHO_W / 2.0f, ORTHO_H / 2.0f);

    // 13. The bloom over the whole frame with a screen blend.
    identityTexMtx(GFX_TEXMTX0);
    oneTextureStage();
    gfxSetTevColorIn(0, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_ZERO, GFX_CC_TEXC);
    gfxSetTevColorOp(0, GFX_TEV_SUB, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxSetTevAlphaIn(0, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO, GFX_CA_ZERO);
    gfxSetTevAlphaOp(0, GFX_TEV_ADD, GFX_TB_ZERO, GFX_CS_SCALE_1, true, GFX_TEVPREV);
    gfxLoadTexObj(&bloom, GFX_TEXMAP0);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_ONE, GFX_BL_INVSRCCLR, GFX_LO_COPY);
    // Where the bloom is black the screen blend gives the frame's own
    // pixels back, so the quad is drawn through a scissor around the bloom's
    // coloured texels only (none: not at all); the frame is the same.
    int box[4];
    if (colouredWindowBox(g_bloom.scaledFrame, qw, qh, W, H, box))
    {
        // Within the scissor already set.
        uint32_t sc[4];
        gfxGetScissor(&sc[0], &sc[1], &sc[2], &sc[3]);
        const int64_t left = std::max<int64_t>(box[0], sc[0]), top = std::max<int64_t>(box[1], sc[1]);
        const int64_t right = std::min<int64_t>(box[2], int64_t(sc[0]) + sc[2]);
        const int64_t bottom = std::min<int64_t>(box[3], int64_t(sc[1]) + sc[3]);
        if (left < right && top < bottom)
        {
            gfxSetScissor(uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top));
            quad(0.0f, 0.0f, ORTHO_W, ORTHO_H);
            gfxSetScissor(sc[0], sc[1], sc[2], sc[3]);
        }
    }

    // 14. The state the 3-D drawing expects.
    dc->endOrtho2D();
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    for (uint32_t i = 0; i < 3; ++i)
        gfxSetTexCoordGen(i, GFX_TG_MTX2x4, GFX_TG_TEX0 + int(i), GFX_TEXMTX0 + 3 * i, false, GFX_PTIDENTITY);
    for (uint32_t i = 0; i < 5; ++i)
        identityTexMtx(GFX_TEXMTX0 + 3 * i);
    gfxSetTexCoordGen(3, GFX_TG_SRTG, GFX_TG_COLOR0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetTexCoordGen(4, GFX_TG_SRTG, GFX_TG_COLOR1, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetNumTexGens(3);
    gfxSetCullMode(dc->cullMode);
    gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
    gfxSetZCompLoc(true);
    gfxSetZMode(true, g_drawState.currentDepthFn, false);
    // The combiner was programmed behind the draw context's material cache:
    // the next material bind reaches the graphics processor in full.
    dc->currentPass = -1;
    endBloomEvent();
}
