/*
 * Draws nodes into the embedded frame buffer and copies the result into the texture memory of a
 * bitmap, which a material can then show. create must come first, as it sets the picture size that
 * clear, render and present share. clear saves the global visibility mask, render opens it fully
 * and present restores it, so each clear needs its present before the next picture begins.
 */
#include "engine/app/RenderToBitmap.h"

#include "engine/app/FrameGlue.h"
#include "engine/app/Video.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Point.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GCTexture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Group.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <cstring>

namespace
{
// The size of the embedded frame buffer the pictures are drawn in.
const int kFrameBufferWidth = 640, kFrameBufferHeight = 528;
// The alpha a cleared frame buffer holds (below the shadow marks).
const unsigned char kClearAlpha = 31;

// Empties the frame buffer to the colour, depth at its farthest, through a
// display copy with clearing (as every frame starts).
void clearFrameBuffer(const unsigned char c[4])
{
    // The clear writes alpha only while alpha updates are on, and colour and depth must be set
    // before the copy that applies them. 0xFFFFFF is the largest 24-bit depth.
    gfxSetAlphaUpdate(true);
    gfxSetCopyClear(gfxColor{c[0], c[1], c[2], c[3]}, 0xFFFFFF);
    gfxCopyDisp(DEMOGetCurrentBuffer(), true);
}
} // namespace

eRef<eMaterial> eRenderToBitmapHelper::putIthBitmapIntoMaterial(int i, eMaterial* material)
{
    eBitmap* b = getIthBitmap(i);
    if (!material)
        return eRef<eMaterial>(new eMaterial(b));
    // Read before m takes its own reference; afterwards a material with a single holder would
    // count 2 and be cloned needlessly.
    const bool shared = material->getRefCount() > 1;
    eRef<eMaterial> m(material);
    if (shared)
    {
        eCloner cloner;
        m = static_cast<eMaterial*>(cloner.cloneObject(material));
    }
    eTexture* t = m->getMap(0);
    if (!t)
    {
        // Nothing to show it in yet: the bitmap gets a texture of its own.
        eRef<eTexture> own(new eTexture(b));
        if (m->getNumMaps() == 0)
            m->addMap(own);
        else
            m->maps[0] = own;
        return m;
    }
    // A cloned material may still point to the original's texture, so the texture is checked
    // separately. Without its own copy, setBitmap would change the picture for every other holder.
    if (t->getRefCount() > 1)
    {
        eCloner cloner;
        eRef<eTexture> own(static_cast<eTexture*>(cloner.cloneObject(t)));
        m->maps[0] = own;
        // own ends with this block, but the material's first map keeps the clone alive for the
        // call below.
        t = own;
    }
    t->setBitmap(b);
    return m;
}

eWIIRenderToBitmapHelper::eWIIRenderToBitmapHelper()
    : clearColor{0.0f, 0.0f, 0.0f}, width(0), height(0), savedVisMask(theVisMask)
{
}

eWIIRenderToBitmapHelper::~eWIIRenderToBitmapHelper() = default;

// A 640 x 528 picture is still accepted, 641 x 528 is not. errorf does not return, so a refused
// size leaves the helper unchanged. A further call appends to the bitmaps already there.
void eWIIRenderToBitmapHelper::create(int count, int w, int h)
{
    // Pictures are drawn in the frame buffer and copied out whole.
    if (w <= 0 || h <= 0 || w > kFrameBufferWidth || h > kFrameBufferHeight)
        errorf("eRenderToBitmapHelper: bitmaps of %ix%i do not fit the frame buffer (%ix%i).", w, h,
               kFrameBufferWidth, kFrameBufferHeight);
    width = w;
    height = h;
    for (int i = 0; i < count; ++i)
        bitmaps.add(eRef<eBitmap>(new eBitmap(w, h, eBitmap::RGBX8)));
    onReset();
}

void eWIIRenderToBitmapHelper::onReset()
{
    for (int i = 0; i < bitmaps.count; ++i)
        bitmaps[i]->upload();
}

eBitmap* eWIIRenderToBitmapHelper::getIthBitmap(int i)
{
    if (i < 0 || i >= bitmaps.count)
        errorf("eRenderToBitmapHelper: bitmap %i requested, %i created.", i, bitmaps.count);
    return bitmaps[i];
}

void eWIIRenderToBitmapHelper::clear(float r, float g, float b, float)
{
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    // Has to be read before render replaces the mask. A second clear after render, without
    // present, would save the opened mask and lose the game's own.
    savedVisMask = theVisMask;
    unsigned char c[4];
    toGXColor(ePoint3(r, g, b), c);
    c[3] = kClearAlpha;
    std::memcpy(g_frameGlue.prevBGColor, c, 4);
    clearFrameBuffer(c);
    gleSetWindowSize(width, height);
}

void eWIIRenderToBitmapHelper::render(eDrawContext* dc, eNode* node, eObserver* observer)
{
    // Viewport and scissor are both set to the picture's size, so the node fills the bitmap's area
    // and nothing is drawn outside the part that present copies.
    gfxSetViewport(0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f);
    gfxSetScissor(0, 0, uint32_t(width), uint32_t(height));
    if (eScene* s = eScene::current())
        dc->setGlobalAmbient(s->globalAmbient);
    dc->beginFrame(observer);
    dc->setCullFace(1);
    dc->modelview.push();
    // Shows all visibility groups, whatever the game hides at the moment. It stays so after
    // render, until present.
    theVisMask = 0xFFFFFFFFu;
    const unsigned int shown = eNode::VISIBLE | eNode::ENABLED;
    // The opaque pass comes first because transparent surfaces blend with what is already in the
    // frame buffer.
    dc->passMask = eNode::D1 | shown;
    node->outerDraw(dc);
    dc->flushMultiMatrix(nullptr);
    dc->passMask = eNode::D2 | shown;
    node->outerDraw(dc);
    dc->flushMultiMatrix(nullptr);
    dc->setCullFace(1);
    dc->modelview.pop();
    dc->endFrame();
    gfxSetViewport(0.0f, 0.0f, float(gleWindowWidth()), float(gleWindowHeight()), 0.0f, 1.0f);
    gfxSetScissor(0, 0, uint32_t(gleWindowWidth()), uint32_t(gleWindowHeight()));
}

void eWIIRenderToBitmapHelper::present(int i)
{
    // Checked first, so a bad index stops before anything is copied or restored.
    eBitmap* b = getIthBitmap(i);
    vidFlush();
    // The picture goes straight into the bitmap's texture memory.
    if (!b->getNativeTexture())
        b->upload();
    eGCNativeTexture* native = b->getNativeTexture();
    // The copy writes a full RGBA8 image, 64 bytes for each 4 x 4 block: 64 x 64 texels take 16 x
    // 16 x 64 = 16384 bytes. A smaller buffer would be overrun, so the copy is then skipped, while
    // the steps after it still run.
    if (native && native->gxImageSize >= gcnTiledSize(GFX_TF_RGBA8, b->getWidth(), b->getHeight()))
    {
        gfxSetTexCopySrc(0, 0, uint16_t(width), uint16_t(height));
        gfxSetTexCopyDst(uint16_t(b->getWidth()), uint16_t(b->getHeight()), GFX_TF_RGBA8, false);
        gfxCopyTex(native->gxImage, false);
        // Makes later drawing wait for the copy, so the texture is not sampled half written.
        gfxPixModeSync();
    }
    theVisMask = savedVisMask;
    // Wipes the picture off with the same background that clear used, so it does not show up in
    // the next frame.
    unsigned char c[4];
    toGXColor(ePoint3(clearColor[0], clearColor[1], clearColor[2]), c);
    c[3] = kClearAlpha;
    clearFrameBuffer(c);
    gleSetWindowSize(0, 0);
}

eRef<eRenderToBitmapHelper> createRenderToBitmapHelper()
{
    return eRef<eRenderToBitmapHelper>(new eWIIRenderToBitmapHelper());
}
