#include "engine/app/FramebufferCapture.h"

#include "engine/app/FrameGlue.h"
#include "platform/gfx/gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/GCTexture.h"

#include <vector>

eRef<eBitmap> getCurrentFramebufferAsBitmap()
{
    const int w = gleWindowWidth();
    const int h = gleWindowHeight();
    // The bitmap owns its pixels: callers keep the picture long after any
    // scratch area would have been reused.
    eRef<eBitmap> b(new eBitmap(w, h, eBitmap::RGBX8));
    if (w <= 0 || h <= 0)
        return b;
    // The copy writes whole 4 x 4 tiles; a window size that is not a multiple
    // of four needs more room than the picture.
    std::vector<unsigned char> tiles(size_t(gcnTiledSize(GFX_TF_RGBA8, w, h)));
    gfxSetTexCopySrc(0, 0, uint16_t(w), uint16_t(h));
    gfxSetTexCopyDst(uint16_t(w), uint16_t(h), GFX_TF_RGBA8, false);
    gfxCopyTex(tiles.data(), false);
    gfxPixModeSync();
    gfxDrawDone();
    gcnUnSwizzleRGBA8(b->getImage(), tiles.data(), w, h);
    b->convertTo(eBitmap::RGBA8);
    b->convertTo(eBitmap::RGBX8);
    return b;
}
