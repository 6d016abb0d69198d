/*
 * Shows a picture as one textured quad. postEdit turns the bitmap named by a layout into a
 * material and takes a missing size from it, while code may hand over a material directly. On
 * drawing, the box is scaled, cropped and cut by the clip area, and the same cuts are expressed as
 * shares of the picture so that both stay in step. Flipping then only exchanges the corners given
 * to the sprite call.
 */
#include "engine/ui/UIImage.h"

#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageList.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/UICover.h"
#include "engine/ui/UIRoot.h"

#include <cmath>

namespace
{
// The names stand in the order of the Flip values, so index 2 is VERTICAL. A new value needs its
// name at the matching index.
const char* const kFlipNames[] = {"NONE", "HORIZONTAL", "VERTICAL", "BOTH"};
const eNgSimpleRangedEnum theFlipEnumDesc("Flip", 0, 4, kFlipNames);

// _image and _cropMod are left out because they are run-time state: postEdit makes the one from
// _bitmap, and restart clears the other.
const ePropDesc s_imageProps[] = {
    ePropDesc::field("_size", PT_FLOAT2, E_OFFSETOF(eUIImage, _size)),
    ePropDesc::field("_fitToMaxSpace", PT_BOOL, E_OFFSETOF(eUIImage, _fitToMaxSpace)),
    ePropDesc::field("_color", PT_COLOR3F, E_OFFSETOF(eUIImage, _color)),
    ePropDesc::field("_bitmap", PT_OBJECTREF, E_OFFSETOF(eUIImage, _bitmap), &eBitmap::_TypeInfo),
    ePropDesc::field("_iflSpeed", PT_FLOAT, E_OFFSETOF(eUIImage, _iflSpeed)),
    ePropDesc::field("_iflStartFrame", PT_FLOAT, E_OFFSETOF(eUIImage, _iflStartFrame)),
    ePropDesc::field("_crop", PT_FLOAT4, E_OFFSETOF(eUIImage, _crop)),
    ePropDesc::field("_uvCrop", PT_BOOL, E_OFFSETOF(eUIImage, _uvCrop)),
    ePropDesc::field("_flip", PT_ENUM, E_OFFSETOF(eUIImage, _flip), &theFlipEnumDesc),
};

// Keeps texture shares inside the picture when a clip edge or a crop would lead past its border.
float clamp01(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}
} // namespace

E_TYPE_IMPL(eUIImage, eUINode, 0x9032613, TYPE_CLASS, &eObject::handler, s_imageProps, E_COUNTOF(s_imageProps))

const eINgEnumDesc& eUIImage::flipDesc()
{
    return theFlipEnumDesc;
}

// The negative size means that none was given; postEdit then replaces it with the bitmap's
// dimensions.
eUIImage::eUIImage()
    : _size(-1.0f, -1.0f), _fitToMaxSpace(false), _color(1.0f, 1.0f, 1.0f), _iflSpeed(1.0f), _iflStartFrame(0.0f),
      _crop(0.0f, 0.0f, 0.0f, 0.0f), _uvCrop(false), _flip(NONE), _cropMod(0.0f, 0.0f, 0.0f, 0.0f)
{
}

// Delegates first so that setImage compares against an _image that is already null. A null
// material therefore leaves the node as the default constructor made it.
eUIImage::eUIImage(eMaterial* material) : eUIImage()
{
    setImage(material);
}

eUIImage::~eUIImage()
{
    _bitmap = nullptr;
    _image = nullptr;
}

void eUIImage::setImage(eMaterial* material)
{
    // The early return also leaves _bitmap alone, so a bitmap given by setBitmap survives when the
    // current material is set again.
    if (material == _image.get())
        return;
    _image = material;
    // A material without maps leaves the bitmap null. The size isn't adapted here in either case.
    _bitmap = material && material->getNumMaps() > 0 ? material->getMapBitmap(0) : nullptr;
}

void eUIImage::setBitmap(eRef<eBitmap> bitmap)
{
    _bitmap = bitmap;
}

void eUIImage::setSize(const ePoint2& size, bool unscaled)
{
    // At a screen scale of 1.5 a size of (100, 20) is stored as (150, 30). The fit flag must go,
    // since drawing and getSpaceNeeded would otherwise ignore _size.
    _size = unscaled ? size : size * ePoint2(eUIRoot::getScreenScale(), eUIRoot::getScreenScale());
    _fitToMaxSpace = false;
}

bool eUIImage::postEdit()
{
    if (_bitmap)
    {
        // This reference keeps the bitmap alive while setImage overwrites _bitmap with the
        // material's own map.
        eRef<eBitmap> bitmap = _bitmap;
        eRef<eMaterial> m = createMaterialFromBitmap(bitmap, eMaterial::TM_BLEND, eTexture::CLAMP, true);
        setImage(m);
        _bitmap = bitmap; // the picture named stays, whatever the material made of it
        eIflBitmap* list = bitmap->instanceOf(&eIflBitmap::_TypeInfo) ? static_cast<eIflBitmap*>(bitmap.get())
                                                                      : nullptr;
        // One negative side is enough to replace both, so a layout can't give just a width and
        // have the height filled in.
        if (_size.x < 0.0f || _size.y < 0.0f)
        {
            // An image list takes its size from its first frame; an empty list falls back to its
            // own dimensions.
            const eBitmap* shape = list && list->frames.count > 0 ? list->frames[0].get() : bitmap.get();
            _size = ePoint2(float(shape->getWidth()), float(shape->getHeight()));
        }
        if (list)
        {
            // These settings go into the list itself, not into the node, so nodes that share one
            // list object also share its speed and start frame.
            list->setSpeed(_iflSpeed);
            list->setStartFrame(_iflStartFrame);
        }
    }
    else
    {
        // Without a bitmap nothing stays to draw. This also drops a material set by setImage if it
        // had no map to take a bitmap from.
        _image = nullptr;
        _bitmap = nullptr;
    }
    return eUINode::postEdit();
}

void eUIImage::restart()
{
    eUINode::restart();
    // Only the crop added by effects is cleared; _crop belongs to the layout and stays.
    _cropMod = ePoint4(0.0f, 0.0f, 0.0f, 0.0f);
}

ePoint2 eUIImage::getSpaceNeeded()
{
    return _fitToMaxSpace ? getMaxSpace() : _size;
}

void eUIImage::drawContent(eDrawContext* dc, const ePoint4& clip, float blend)
{
    // The frame's cover, if this is it, draws for real.
    uiCoverDrawing(this);
    const float a = blend * getBlend();
    // These returns come before pushOpacity, so no path leaves the opacity register changed. An
    // unknown flip value draws nothing.
    if (!_image || a == 0.0f || _flip < NONE || _flip > BOTH)
        return;
    const ePoint2 O = getLeftTop();
    const ePoint2 S = getScale();
    const ePoint2 size = _fitToMaxSpace ? getMaxSpace() : _size;
    const float w = size.x * S.x, h = size.y * S.y;
    // A box without extent shows nothing (and would divide by zero below).
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    // The host's colour channel takes a surface's opacity from the draw
    // context's opacity register, not from the vertex colour: a faded
    // picture goes through both.
    const bool faded = dc && a < 1.0f;
    const float outer = faded ? dc->pushOpacity(a) : 1.0f;
    if (dc)
        dc->setMaterial(_image, 0);
    glColor4f(_color.x, _color.y, _color.z, a);

    // The layout's crop and the effect's crop add up per side, in the order left, right, top,
    // bottom. A left crop of 0.1 and a modifier of 0.2 cut away 0.3.
    const ePoint4 c(_crop.x + _cropMod.x, _crop.y + _cropMod.y, _crop.z + _cropMod.z, _crop.w + _cropMod.w);
    const bool cropped = c.x != 0.0f || c.y != 0.0f || c.z != 0.0f || c.w != 0.0f;
    ePoint4 r; // relative to O
    ePoint4 window;
    bool twoLayers = false;
    if (!cropped || _uvCrop)
    {
        const ePoint4 box(0.0f, 0.0f, w, h);
        r = _ignoreDrawingArea ? box : areasIntersection(box, clip);
        // The window holds the shares cut away on the left, right, top and bottom. For a box 200
        // wide whose left 50 units are clipped, r.x is 50 and the window starts with 0.25, 0.
        if (!cropped)
            window = ePoint4(r.x / w, 1.0f - r.z / w, r.y / h, 1.0f - r.w / h);
        else
        {
            // The kept part of the picture is stretched over the whole box;
            // what the clip cuts off the box it cuts off that part.
            const float kl = clamp01(std::fabs(r.x) / w);
            const float kr = clamp01(1.0f - std::fabs(w - r.z) / w);
            const float kt = clamp01(std::fabs(r.y) / h);
            const float kb = clamp01(1.0f - std::fabs(h - r.w) / h);
            const float across = 1.0f - c.x - c.y, down = 1.0f - c.z - c.w;
            // Cropped by 0.2 left and right, 0.6 of the picture remains. If the clip hides the
            // left quarter of the box, kl is 0.25 and uLeft is 0.2 + 0.25 * 0.6 = 0.35, while
            // uRight stays 0.8.
            const float uLeft = c.x + kl * across, uRight = c.x + kr * across;
            const float vTop = c.z + kt * down, vBottom = c.z + kb * down;
            window = ePoint4(uLeft, 1.0f - uRight, vTop, 1.0f - vBottom);
            // Only the stretched crop can take the two-layer path; the uncropped and the shrinking
            // case draw one layer whatever the material holds.
            twoLayers = _image->getNumMaps() > 1;
        }
    }
    else
    {
        // The box itself shrinks; the picture keeps its natural scale and
        // shows the part from the left and top crop onwards.
        const ePoint4 box(0.0f, 0.0f, w * (1.0f - c.x - c.y), h * (1.0f - c.z - c.w));
        r = _ignoreDrawingArea ? box : areasIntersection(box, clip);
        // With w 200, a left crop of 0.2 and a right crop of 0.3 the box is 100 wide. Unclipped,
        // uLeft is 40 / 200 = 0.2 and uRight is 1 - |200 - 100 - 40| / 200 = 0.7, so the window
        // cuts exactly the cropped shares.
        const float uLeft = clamp01(std::fabs(r.x + w * c.x) / w);
        const float uRight = clamp01(1.0f - std::fabs(w - r.z - w * c.x) / w);
        const float vTop = clamp01(std::fabs(r.y + h * c.z) / h);
        const float vBottom = clamp01(1.0f - std::fabs(h - r.w - h * c.z) / h);
        window = ePoint4(uLeft, 1.0f - uRight, vTop, 1.0f - vBottom);
    }
    const ePoint2 TL(O.x + r.x, O.y + r.y), TR(O.x + r.z, O.y + r.y);
    const ePoint2 BL(O.x + r.x, O.y + r.w), BR(O.x + r.z, O.y + r.w);
    const ePoint2* p[4];
    // The sprite call expects top left, top right, bottom left, bottom right. Exchanging corners
    // mirrors the picture while the quad keeps its place on the screen.
    switch (_flip)
    {
    case HORIZONTAL:
        p[0] = &TR, p[1] = &TL, p[2] = &BR, p[3] = &BL;
        break;
    case VERTICAL:
        p[0] = &BL, p[1] = &BR, p[2] = &TL, p[3] = &TR;
        break;
    case BOTH:
        p[0] = &BR, p[1] = &BL, p[2] = &TR, p[3] = &TL;
        break;
    default:
        p[0] = &TL, p[1] = &TR, p[2] = &BL, p[3] = &BR;
        break;
    }
    if (twoLayers)
        drawDoubleLayerSprite2D(*p[0], *p[1], *p[2], *p[3], window, ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
    else
        drawSprite2D(*p[0], *p[1], *p[2], *p[3], window);
    // Puts back the value pushOpacity returned. It tests the same flag as the push, so the two
    // stay paired.
    if (faded)
        dc->popOpacity(outer);
}
