#include "engine/ui/UICover.h"

#include "engine/core/Log.h"
#include "platform/gfx/gfxDiscard.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawProxy.h"
#include "engine/render/GCTexture.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialState.h"
#include "engine/render/Ortho.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCover.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIDrawer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIManager.h"

namespace
{
struct CoverState
{
    bool enabled = true;
    const eUIImage* pending = nullptr; // the cover not drawn yet this frame
    UICoverStats stats;
};
CoverState g_cover;

// Every texel the graphics processor samples has alpha 255: the uploaded
// tiles (RGBA8 tiles hold 16 alpha-red pairs, then 16 green-blue pairs),
// every level. Texels that pad a cut tile are zero, so such a picture never
// counts; nor does one not uploaded yet.
bool isBitmapOpaque(const eBitmap* b)
{
    // Image lists and the like change their picture as they run.
    if (!b || b->getType() != &eBitmap::_TypeInfo || b->dynamicUsage || !b->isUploaded())
        return false;
    switch (b->format)
    {
    case eBitmap::RGBA8:
    case eBitmap::RGBX8:
    case eBitmap::RGBA8_SWIZZLED:
    case eBitmap::RGBX8_SWIZZLED: break;
    default: return false;
    }
    const eGCNativeTexture* native = b->getNativeTexture();
    if (!native || !native->gxImage || native->gxAlphaImage || native->numTexObjs != 1 || native->gxImageSize <= 0 ||
        native->gxImageSize % 64 != 0)
        return false;
    unsigned char all = 255;
    for (long long tile = 0; tile < native->gxImageSize; tile += 64)
        for (int i = 0; i < 32; i += 2)
            all &= native->gxImage[tile + i];
    return all == 255;
}

bool opaqueColour(const ePoint4& c)
{
    return c.w >= 1.0f;
}

// The node and every group above it up to the scene drawn in the
// transparent pass with full opacity.
bool drawnOpaque(eNode* node, eScene* scene)
{
    const unsigned int need = eNode::VISIBLE | eNode::ENABLED | eNode::D2;
    for (eNode* n = node; n && n != scene; n = n->getParent())
        if ((n->flags & need) != need || !(n->visMask & theVisMask) || !(n->getAlpha() >= 1.0f) ||
            !n->getParent())
            return false;
    return true;
}

bool beginPasses(eScene* scene)
{
    g_cover.pending = nullptr;
    if (!g_cover.enabled || gfxDrawsDiscarded() || theMPGame.numViewports > 1 || !(scene->getAlpha() >= 1.0f) ||
        scene->getLocalScl() == 0.0f)
        return false;
    // The screens draw through the drawer's proxy under the overlay, which
    // hangs straight under the scene and maps the whole screen.
    eOrtho2D* overlay = theUIManager.getOrtho();
    eDrawProxy* proxy = theUIDrawer._drawProxy.get();
    if (!overlay || !proxy || proxy->getParent() != overlay || overlay->getParent() != scene ||
        !overlay->_useDefaultSettings || !drawnOpaque(proxy, scene))
        return false;
    const eUIImage* cover = theUIDrawer.findCover();
    if (!cover)
        return false;
    g_cover.pending = cover;
    ++g_cover.stats.framesCovered;
    gfxSetDrawsDiscarded(true);
    return true;
}

void endPasses()
{
    if (g_cover.pending)
    {
        // A look-up that does not match the draw: the frame lost what it drew.
        if (g_cover.stats.coversMissed++ == 0)
            warningf("UI cover: the covering picture was not drawn; the frame is incomplete");
        g_cover.pending = nullptr;
    }
    gfxSetDrawsDiscarded(false);
}
} // namespace

void setUICoverEnabled(bool on)
{
    g_cover.enabled = on;
}

UICoverStats getUICoverStats()
{
    return g_cover.stats;
}

bool isMaterialOpaque(eMaterial* m)
{
    if (!m || m->getNumMaps() != 1 || m->normalMap || m->getShaderData())
        return false;
    const unsigned int extras = eMaterial::ALPHA_TEST | eMaterial::SEPARATE_OPACITY | eMaterial::HAS_LUMINANCE_MAP |
                                eMaterial::HAS_NORMAL_MAP | eMaterial::NO_MAP;
    if ((m->flags & extras) || m->getTranspMode() == eMaterial::TM_ADDITIVE)
        return false;
    if (const eMaterialState* s = m->getMaterialState())
        if (!opaqueColour(s->ambient) || !opaqueColour(s->diffuse) || !opaqueColour(s->emissive) ||
            !opaqueColour(s->specular))
            return false;
    return isBitmapOpaque(m->getMapBitmap(0));
}

ePoint4 uiContentClip(eUINode* node, const ePoint4& clip)
{
    eUINode* parent = node->getParent();
    const ePoint2 ps = parent ? parent->getScale() : ePoint2(1.0f, 1.0f);
    const ePoint2 offset = (node->getLeftTopBaseWithoutParent(false) + node->_leftTopMod) * ps;
    const ePoint4 local(clip.x - offset.x, clip.y - offset.y, clip.z - offset.x, clip.w - offset.y);
    const ePoint2 space = node->getMaxSpace();
    const ePoint2 scale = node->getScale();
    const ePoint4 area(0.0f, 0.0f, space.x * scale.x, space.y * scale.y);
    return eUINode::areasIntersection(local, area);
}

bool imageCoversScreen(eUIImage* image, const ePoint4& clip, float blend)
{
    // Unfaded: the colour channel takes the full alpha and no opacity is
    // pushed.
    if (!(blend * image->getBlend() >= 1.0f) || !image->_image || image->_flip < eUIImage::NONE ||
        image->_flip > eUIImage::BOTH)
        return false;
    const ePoint4& a = image->_crop;
    const ePoint4& b = image->_cropMod;
    if (a.x + b.x != 0.0f || a.y + b.y != 0.0f || a.z + b.z != 0.0f || a.w + b.w != 0.0f)
        return false;
    const ePoint2 S = image->getScale();
    const ePoint2 size = image->_fitToMaxSpace ? image->getMaxSpace() : image->_size;
    const float w = size.x * S.x, h = size.y * S.y;
    if (!(w > 0.0f) || !(h > 0.0f))
        return false;
    // The drawn quad, as drawContent places it.
    const ePoint4 box(0.0f, 0.0f, w, h);
    const ePoint4 r = image->_ignoreDrawingArea ? box : eUINode::areasIntersection(box, clip);
    const ePoint2 O = image->getLeftTop();
    if (!(O.x + r.x <= 0.0f && O.y + r.y <= 0.0f && O.x + r.z >= ORTHO_W && O.y + r.w >= ORTHO_H))
        return false;
    return isMaterialOpaque(image->_image.get());
}

void findCoverIn(eUINode* node, const ePoint4& clip, float blend, eUIImage*& cover)
{
    if (!node)
        return;
    const eTypeInfo* type = node->getType();
    const bool image = type == &eUIImage::_TypeInfo;
    const bool area = type == &eUIArrayArea::_TypeInfo;
    if (!image && !area && type != &eUINode::_TypeInfo)
        return;
    // A turned node's quads are not the screen's rectangle.
    if (node->_rotationDegrees + node->_rotationModDegrees != 0.0f)
        return;
    const ePoint4 c = uiContentClip(node, clip);
    const ePoint2 own = node->_scale * node->_scaleMod;
    const ePoint4 scaled(c.x * own.x, c.y * own.y, c.z * own.x, c.w * own.y);
    findCoverIn(node->_background.get(), scaled, blend, cover);
    if (image)
    {
        eUIImage* picture = static_cast<eUIImage*>(node);
        if (imageCoversScreen(picture, c, blend))
            cover = picture;
    }
    else if (area)
    {
        eUIArrayArea* cells = static_cast<eUIArrayArea*>(node);
        if (cells->getBlend() != 0.0f && !cells->_customDrawChildren)
            for (int i = 0; i < cells->_nodes.count; ++i)
                findCoverIn(cells->_nodes[i].get(), c, blend, cover);
    }
    findCoverIn(node->_foreground.get(), scaled, blend, cover);
}

void uiCoverDrawing(const eUIImage* image)
{
    if (image != g_cover.pending)
        return;
    g_cover.pending = nullptr;
    gfxSetDrawsDiscarded(false);
}

void installUICover()
{
    g_sceneCover.beginPasses = &beginPasses;
    g_sceneCover.endPasses = &endPasses;
}
