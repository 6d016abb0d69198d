#include "engine/app/PanicScreen.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/Video.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Platform.h"
#include "platform/gfx/gfx.h"
#include "platform/os/os.h"
#include "platform/video/video.h"
#include "engine/render/DrawContext.h"

#include <cstring>
#include <string>

namespace
{
// The panic screen's font, made at its first use and kept for the rest of
// the program.
struct PanicScreenState
{
    uint8_t* fontImage = nullptr;
    gfxTexObj fontTexObj = {};
};
PanicScreenState g_panicScreen;

const int FONT_W = 1024;
const int FONT_H = 16;

// Stores one texel of a 32-bit texture in the tiled layout: 4 x 4 tiles of 64
// bytes, the 16 (alpha, red) pairs first and then the 16 (green, blue) pairs.
void storeTexel(uint8_t* image, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const int tilesPerRow = width / 4;
    uint8_t* tile = image + size_t((y / 4) * tilesPerRow + x / 4) * 64;
    const int i = (y % 4) * 4 + (x % 4);
    tile[2 * i] = a;
    tile[2 * i + 1] = r;
    tile[32 + 2 * i] = g;
    tile[32 + 2 * i + 1] = b;
}

void buildFontTexture()
{
    // The semaphore stops the loading screen for good. A holder that never
    // lets go (the fatal error came while it was held) must not hang the
    // panic screen, so the wait is bounded.
    for (int i = 0; i < 100 && !tryWaitLoadingSema(); ++i)
        osSleepMicroseconds(10000);
    g_panicScreen.fontImage = static_cast<uint8_t*>(OSMem1Alloc(FONT_W * FONT_H * 4));
    for (int g = 0; g < 128; ++g)
        for (int row = 0; row < 16; ++row)
        {
            const unsigned char bits = font8x16x128[16 * g + row];
            for (int col = 0; col < 8; ++col)
            {
                const uint8_t v = (bits & (0x80 >> col)) ? 0xFF : 0x00;
                storeTexel(g_panicScreen.fontImage, FONT_W, 8 * g + col, row, v, v, v, v);
            }
        }
    gfxInitTexObj(&g_panicScreen.fontTexObj, g_panicScreen.fontImage, FONT_W, FONT_H, GFX_TF_RGBA8, GFX_CLAMP, GFX_CLAMP, false);
}

void putCell(void*, const ePanicCell& cell)
{
    int x0, y0, x1, y1;
    panicCellRect(cell.column, cell.row, x0, y0, x1, y1);
    const unsigned code = unsigned(static_cast<unsigned char>(cell.code));
    const float u0 = float(code) / 128.0f;
    const float u1 = float(code + 1) / 128.0f;
    gfxBegin(GFX_TRIANGLESTRIP, GFX_VTXFMT0, 4);
    gfxPosition3f32(float(x0), float(y0), 0.0f);
    gfxTexCoord2f32(u0, 0.0f);
    gfxPosition3f32(float(x1), float(y0), 0.0f);
    gfxTexCoord2f32(u1, 0.0f);
    gfxPosition3f32(float(x0), float(y1), 0.0f);
    gfxTexCoord2f32(u0, 1.0f);
    gfxPosition3f32(float(x1), float(y1), 0.0f);
    gfxTexCoord2f32(u1, 1.0f);
    gfxEnd();
}
} // namespace

void drawPanicScreen(const char* message)
{
    if (!getRenderMode())
        DEMOInitCW(nullptr);
    if (!g_panicScreen.fontImage)
    {
        if (!eDrawContext::_Current)
            (new eDrawContext())->addRef(); // kept until the process ends
        buildFontTexture();
    }

    // Frame set-up: dark blue, the texture alone decides colour and alpha,
    // blended over the background, no fog, no culling, screen pixels with y
    // downwards.
    gleClear3f(0.0f, 0.0f, 0.5f);
    gfxSetBlendMode(GFX_BM_BLEND, GFX_BL_SRCALPHA, GFX_BL_INVSRCALPHA, GFX_LO_COPY);
    gfxSetAlphaCompare(GFX_ALWAYS, 0, GFX_AOP_AND, GFX_ALWAYS, 0);
    gfxSetZMode(false, GFX_ALWAYS, false);
    gfxSetFog(GFX_FOG_NONE, 0.0f, 1.0f, 0.1f, 1.0f, gfxColor{0, 0, 0, 0});
    gfxSetCullMode(GFX_CULL_NONE);
    gfxMtx44 proj;
    gfxMtxOrtho(proj, -0.5f, 479.5f, -0.5f, 639.5f, -1.0f, 1.0f);
    gfxSetProjection(proj, GFX_ORTHOGRAPHIC);
    gfxMtx34 id;
    gfxMtxIdentity(id);
    gfxLoadPosMtx(id, GFX_PNMTX0);
    gfxSetCurrentMtx(GFX_PNMTX0);
    gfxLoadTexMtx(id, GFX_TEXMTX0, GFX_MTX2x4);

    gfxLoadTexObj(&g_panicScreen.fontTexObj, GFX_TEXMAP0);
    gfxSetNumChans(0);
    gfxSetNumTexGens(1);
    gfxSetTexCoordGen(GFX_TEXCOORD0, GFX_TG_MTX2x4, GFX_TG_TEX0, GFX_IDENTITY, false, GFX_PTIDENTITY);
    gfxSetNumTevStages(1);
    gfxSetTevOrder(GFX_TEVSTAGE0, GFX_TEXCOORD0, GFX_TEXMAP0, GFX_COLOR_NULL);
    gfxSetTevSwapMode(GFX_TEVSTAGE0, GFX_TEV_SWAP0, GFX_TEV_SWAP0);
    gfxSetTevOp(GFX_TEVSTAGE0, GFX_REPLACE);

    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_TEX0, GFX_DIRECT);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_TEX0, GFX_TEX_ST, GFX_F32, 0);

    panicLayout(message ? message : "", &putCell, nullptr);

    void* shown = DEMOGetCurrentBuffer();
    gleFlipNoResetCheck();
    gfxSetBlendMode(GFX_BM_NONE, GFX_BL_ONE, GFX_BL_ZERO, GFX_LO_COPY);
    const std::string shotFolder = vidGetShotFolder();
    if (!shotFolder.empty())
    {
        const std::string path = shotFolder + "/panic.png";
        if (!vidWriteFrameBufferPng(path.c_str(), shown))
            osLog(("WARNING: cannot write " + path + "\n").c_str());
    }
}
