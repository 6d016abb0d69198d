/*
 * Draws test quads into a small frame and compares the result with stored pictures.
 * beginMaterialScene initialises the graphics layer and draw state that the later calls build on.
 * Quads go straight to that layer and take whatever material is bound at the time. The pointer
 * that beginSceneDrawContext stores in `previous` must be handed back to endSceneDrawContext.
 */
#include "engine/render/RenderSupport.h"

#include "engine/render/DrawContext.h"
#include "engine/render/TevRegisters.h"
#include "support/TestSupport.h"

void beginMaterialScene(gfxColor clear)
{
    gfxInit();
    drawInit();
    setOrthoFrame(kSceneW, kSceneH);
    clearScene(clear);
}

void drawSceneQuad(float x0, float y0, float x1, float y1, gfxColor c)
{
    const gfxColor corners[4] = {c, c, c, c};
    drawSceneQuad(x0, y0, x1, y1, corners, false);
}

void drawSceneQuad(float x0, float y0, float x1, float y1, const gfxColor corners[4], bool bulge)
{
    gfxClearVtxDesc();
    gfxSetVtxDesc(GFX_VA_POS, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_NRM, GFX_DIRECT);
    gfxSetVtxDesc(GFX_VA_CLR0, GFX_DIRECT);
    for (int i = 0; i < 3; ++i)
    {
        gfxSetVtxDesc(gfxAttr(GFX_VA_TEX0 + i), GFX_DIRECT);
        gfxSetVtxAttrFmt(GFX_VTXFMT0, gfxAttr(GFX_VA_TEX0 + i), GFX_TEX_ST, GFX_F32, 0);
    }
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_POS, GFX_POS_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_NRM, GFX_NRM_XYZ, GFX_F32, 0);
    gfxSetVtxAttrFmt(GFX_VTXFMT0, GFX_VA_CLR0, GFX_CLR_RGBA, GFX_RGBA8, 0);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
    gfxBegin(GFX_QUADS, GFX_VTXFMT0, 4);
    // Each vertex must send just what the descriptors above declare: position, normal, colour and
    // three coordinate pairs.
    for (int v = 0; v < 4; ++v)
    {
        gfxPosition3f32(xs[v], ys[v], 0.0f);
        // Corner 0 leans to (-0.6, 0.6, 0.53), corner 2 to (0.6, -0.6, 0.53); 0.36 + 0.36 + 0.28
        // is about 1, so no normalising is needed.
        if (bulge)
            gfxNormal3f32(v == 0 || v == 3 ? -0.6f : 0.6f, v < 2 ? 0.6f : -0.6f, 0.53f);
        else
            gfxNormal3f32(0.0f, 0.0f, 1.0f);
        const gfxColor c = corners[v];
        gfxColor4u8(c.r, c.g, c.b, c.a);
        for (int i = 0; i < 3; ++i)
            gfxTexCoord2f32(ss[v], ts[v]);
    }
    gfxEnd();
}

std::string compareScene(const char* name, int w, int h)
{
    return compareRgb(grabScene(w, h), w, h, sourceDir() + "/tests/engine/render/data/" + name + ".png",
                      binaryDir() + "/render_actual/" + name + ".png");
}

eRef<eDrawContext> beginSceneDrawContext(eDrawContext*& previous)
{
    g_drawState.currentDepthFn = GFX_LEQUAL;
    g_drawState.currentDepthWrite = 1;
    ets_setOpacity(1.0f, nullptr);
    // Read before the constructor runs, as the new context takes over as current.
    previous = eDrawContext::_Current;
    eRef<eDrawContext> dc = new eDrawContext();
    dc->beginFrame(nullptr);
    return dc;
}

void endSceneDrawContext(eRef<eDrawContext>& dc, eDrawContext* previous)
{
    dc->endFrame();
    dc = nullptr;
    // Written last, so that nothing done while ending or releasing the context can override it.
    eDrawContext::_Current = previous;
}
