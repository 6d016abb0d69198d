/*
 * Draws a button as a stack of shadow, normal and pressed pictures with a block of wrapped text on
 * top. Text arrives through a language tag or directly, and is broken at once into the lines that
 * drawing later reads, so a new width or font size shows in the line breaks only after processText
 * has run again. postEdit derives the materials, a missing size and the text from the stored
 * fields. update eases the scale with the selection, and drawContent applies that scale to box and
 * text on each call.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/Attribute.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/core/lang.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIRoot.h"

#include <cstdio>

namespace
{
const char* const theAlignBTypeNames[] = {"LEFT", "CENTER", "RIGHT", "JUSTIFIED"};
const eNgSimpleRangedEnum theAlignBTypeEnumDesc("AlignType", 0, 4, theAlignBTypeNames);
eFloatMinMaxStepAttribute theResizeAmountAttribute(0.0f, 10.0f, 0.1f);
eFloatMinMaxStepAttribute theButtonFontSizeAttribute(0.0f, 5.0f, 0.025f);
eFloatMinMaxStepAttribute theTextureCutAttribute(0.0f, 1.0f, 0.01f);
eFloatMinMaxStepAttribute theShadowBlendAttribute(-10.0f, 10.0f, 0.1f);

// The materials, the text and its lines are not in this table; postEdit has to rebuild them from
// the bitmaps and the tag.
const ePropDesc s_buttonProps[] = {
    ePropDesc::field("_resizeOnSelect", PT_BOOL, E_OFFSETOF(eUIButton, _resizeOnSelect)),
    ePropDesc::field("_resizeAmount", PT_FLOAT, E_OFFSETOF(eUIButton, _resizeAmount), nullptr,
                     &theResizeAmountAttribute),
    ePropDesc::field("_resizeDuration", PT_FLOAT, E_OFFSETOF(eUIButton, _resizeDuration)),
    ePropDesc::field("_textAlign", PT_ENUM, E_OFFSETOF(eUIButton, _textAlign), &theAlignBTypeEnumDesc),
    ePropDesc::field("_tag", PT_STRING, E_OFFSETOF(eUIButton, _tag)),
    ePropDesc::field("_textOffset", PT_FLOAT2, E_OFFSETOF(eUIButton, _textOffset)),
    ePropDesc::field("_fontSize", PT_FLOAT, E_OFFSETOF(eUIButton, _fontSize), nullptr, &theButtonFontSizeAttribute),
    ePropDesc::field("_fontColor", PT_COLOR3F, E_OFFSETOF(eUIButton, _fontColor)),
    ePropDesc::field("_size", PT_FLOAT2, E_OFFSETOF(eUIButton, _size)),
    ePropDesc::field("_fitToMaxSpace", PT_BOOL, E_OFFSETOF(eUIButton, _fitToMaxSpace)),
    ePropDesc::field("_textureCut", PT_FLOAT, E_OFFSETOF(eUIButton, _textureCut), nullptr, &theTextureCutAttribute),
    ePropDesc::field("_normal", PT_OBJECTREF, E_OFFSETOF(eUIButton, _normal), &eBitmap::_TypeInfo),
    ePropDesc::field("_pressed", PT_OBJECTREF, E_OFFSETOF(eUIButton, _pressed), &eBitmap::_TypeInfo),
    ePropDesc::field("_shadow", PT_OBJECTREF, E_OFFSETOF(eUIButton, _shadow), &eBitmap::_TypeInfo),
    ePropDesc::field("_shadowBlend", PT_FLOAT, E_OFFSETOF(eUIButton, _shadowBlend), nullptr,
                     &theShadowBlendAttribute),
    ePropDesc::field("_shadowOffset", PT_FLOAT2, E_OFFSETOF(eUIButton, _shadowOffset)),
};

// Gives null for an absent bitmap, and drawContent then leaves that layer out.
eMaterial* materialOf(eBitmap* b)
{
    return b ? createMaterialFromBitmap(b, eMaterial::TM_BLEND, eTexture::CLAMP, true) : nullptr;
}
} // namespace

E_TYPE_IMPL(eUIButton, eUINode, 0x07529720, TYPE_CLASS, &eObject::handler, s_buttonProps, E_COUNTOF(s_buttonProps))

const eINgEnumDesc& eUIButton::alignTypeDesc()
{
    return theAlignBTypeEnumDesc;
}

// The size of (-1, -1) means not set: postEdit replaces it with the normal picture's size. The
// font is the one theTextFont holds at construction; while it is null, processText yields no
// lines.
eUIButton::eUIButton()
    : _textOffset(0.0f, 0.0f), font(theTextFont.get()), _fontSize(1.0f * eUIRoot::getScreenScale()), fontSizeModifier(1.0f),
      layoutSizeFactor(1.0f), _fontColor(1.0f, 1.0f, 1.0f, 1.0f), _textAlign(CENTER), _size(-1.0f, -1.0f),
      _fitToMaxSpace(false), _shadowBlend(0.3f), _shadowOffset(1.0f, 1.0f), tint(1.0f, 1.0f, 1.0f, 1.0f),
      selected(false), resizeTime(0.0f), _resizeOnSelect(true), _resizeAmount(1.1f), _resizeDuration(5.0f),
      _textureCut(0.3f)
{
    setTag("");
}

eUIButton::~eUIButton() = default;

void eUIButton::setTag(eString tag)
{
    // Stored even when the look-up fails, because postEdit looks the same tag up again.
    _tag = tag;
    if (theLang.hasTag(tag))
    {
        setText(theLang.convert(tag));
        return;
    }
    char message[512];
    std::snprintf(message, sizeof message, "WARNING: eUIButton: '%s': tag '%s' not found.", _name.c_str(),
                  tag.c_str());
    dprintf("%s\n", message);
    warningf("%s", message);
    // An unknown tag stays visible on the button: START is shown as %START%.
    setText(eStringW(eString("%") + tag + "%"));
}

// A text set here directly lasts until the next postEdit, which sets the text from the tag again.
void eUIButton::setText(const eStringW& t)
{
    text = t;
    processText();
}

void eUIButton::processText()
{
    lines.empty();
    if (!font)
        return;
    eStringW work = text;
    while (!work.isEmpty())
    {
        // Width and font size are both taken without the node's scale, so the growth of a selected
        // button does not change its line breaks.
        const float W = _fitToMaxSpace ? getMaxSpace().x : _size.x;
        const int before = work.length();
        bool ended = false;
        Line line;
        line.text = font->getTextLine(work, 0.0f, ORTHO_W - W, _fontSize * layoutSizeFactor, false, &ended);
        // A breaker that takes nothing would never let the text run out.
        if (work.length() >= before)
            break;
        lines.add(line);
    }
}

void eUIButton::setShadowMaterial(eMaterial* m)
{
    if (shadowMaterial.get() != m)
        shadowMaterial = m;
}

void eUIButton::setNormalMaterial(eMaterial* m)
{
    if (normalMaterial.get() != m)
        normalMaterial = m;
}

void eUIButton::setPressedMaterial(eMaterial* m)
{
    if (pressedMaterial.get() != m)
        pressedMaterial = m;
}

bool eUIButton::postEdit()
{
    setShadowMaterial(materialOf(_shadow.get()));
    setNormalMaterial(materialOf(_normal.get()));
    setPressedMaterial(materialOf(_pressed.get()));
    // One negative component replaces both: (-1, 40) with a picture of 256 by 64 becomes (256,
    // 64). This must come before setTag, which wraps the text to _size.x.
    if (_normal && (_size.x < 0.0f || _size.y < 0.0f))
        _size = ePoint2(float(_normal->getWidth()), float(_normal->getHeight()));
    setTag(_tag);
    return eUINode::postEdit();
}

void eUIButton::restart()
{
    selected = false;
    resizeTime = 0.0f;
    fontSizeModifier = 1.0f;
    eUINode::restart();
}

// resizeTime runs up to the duration while the button is selected and back to zero afterwards. A
// change of selection halfway continues from the time reached, so the size does not jump.
void eUIButton::update(float dt)
{
    eUINode::update(dt);
    selected = _selected;
    // The ease value is taken before the time moves, so the full size shows
    // one frame after the time has reached the duration.
    const float e = ease(_resizeDuration != 0.0f ? resizeTime / _resizeDuration : 1.0f, 0.5f, 0.5f);
    // Maps the ease value to a scale between 1 and _resizeAmount: an amount of 1.1 at an ease
    // value of 0.5 gives 1.05. A duration of zero takes the ratio as 1, which avoids the division.
    const float s = (_resizeAmount - 1.0f) * e + 1.0f;
    // Testing x alone is enough here, as both components are set to the same value. With a
    // duration of 5 and steps of 1, the time reaches 5 in the fifth call and the sixth sets the
    // full size.
    if (_resizeOnSelect && selected && getScaleMod().x < _resizeAmount && resizeTime <= _resizeDuration)
    {
        resizeTime += dt;
        if (resizeTime > _resizeDuration)
            resizeTime = _resizeDuration;
        setScaleMod(ePoint2(s, s));
    }
    if (_resizeOnSelect && !selected && getScaleMod().x > 1.0f && resizeTime >= 0.0f)
    {
        resizeTime -= dt;
        if (resizeTime < 0.0f)
            resizeTime = 0.0f;
        setScaleMod(ePoint2(s, s));
    }
}

ePoint2 eUIButton::getSpaceNeeded()
{
    return _fitToMaxSpace ? getMaxSpace() : _size;
}

void eUIButton::drawContent(eDrawContext* dc, const ePoint4& clip, float alpha)
{
    const float blend = getBlend();
    const ePoint2 S = getScale();
    const ePoint2 P = getLeftTop();
    const ePoint2 box = _fitToMaxSpace ? getMaxSpace() : _size;
    const ePoint2 B(box.x * S.x, box.y * S.y);
    // N and naturalH are the scaled size of the button's own _size, while B is the box to fill;
    // they differ only with _fitToMaxSpace. C is the width of each end strip, taken from N so that
    // the ends keep their proportions in a wider box.
    const float N = _size.x * S.x;
    const float naturalH = _size.y * S.y;
    const float C = N * _textureCut;

    ePoint4 V = ePoint4(0.0f, 0.0f, B.x, B.y);
    if (!_ignoreDrawingArea)
        V = areasIntersection(V, clip);
    // Only V.w is used from the intersection, so the clip shortens the pictures from below and
    // leaves their other edges alone.
    const float bottom = P.y + V.w;
    // Without a natural size there is nothing to map the picture on.
    if (N > 0.0f && naturalH > 0.0f && blend != 0.0f)
    {
        // A shortened picture is cropped, not squashed: 60 visible units of a natural height of 80
        // give 0.75, and the lower quarter of the texture is left out.
        const float vBottom = (bottom - P.y) / naturalH;
        struct Layer
        {
            eMaterial* material;
            float alpha;
            ePoint2 offset;
            bool on;
        };
        // Painted in this order, so the pressed picture lies over the normal one and does not
        // replace it. The pressed flag needs the eUINode qualifier because this class has a bitmap
        // member of the same name that hides it.
        const Layer layers[3] = {
            {shadowMaterial.get(), blend * _shadowBlend * alpha, _shadowOffset, true},
            {normalMaterial.get(), blend * alpha, ePoint2(0.0f, 0.0f), true},
            {pressedMaterial.get(), blend * alpha, ePoint2(0.0f, 0.0f), eUINode::_pressed},
        };
        for (const Layer& layer : layers)
        {
            if (!layer.material || !layer.on)
                continue;
            // The host takes a surface's opacity from the draw context's
            // register as well as the vertex colour.
            const bool faded = dc && layer.alpha < 1.0f;
            // The shadow blend can be negative, so the register value is held at zero or above.
            // The value returned here must go back to popOpacity under the same condition, or the
            // opacity would leak into later drawing.
            const float outer = faded ? dc->pushOpacity(layer.alpha < 0.0f ? 0.0f : layer.alpha) : 1.0f;
            if (dc)
                dc->setMaterial(layer.material, 0);
            glColor4f(tint.x, tint.y, tint.z, layer.alpha);
            const float o = layer.offset.x, q = layer.offset.y;
            // With N at 200 and a cut of 0.3, C is 60: a box of 200 splits into strips of 60, 80
            // and 60, and a box of 400 into 60, 280 and 60.
            const float x0 = P.x, x1 = P.x + C, x2 = P.x + B.x - C, x3 = P.x + B.x;
            const float u[4] = {0.0f, C / N, (B.x - C) / N, 1.0f};
            const float xs[4] = {x0, x1, x2, x3};
            const float uStart[3] = {u[0], _textureCut, 1.0f - _textureCut};
            const float uEnd[3] = {u[1], u[2], u[3]};
            for (int k = 0; k < 3; ++k)
            {
                const ePoint2 tl(xs[k] + o, P.y + q), tr(xs[k + 1] + o, P.y + q);
                const ePoint2 bl(xs[k] + o, bottom + q), br(xs[k + 1] + o, bottom + q);
                // Insets: u from uStart to uEnd, v from 0 to vBottom.
                drawSprite2D(tl, tr, bl, br, ePoint4(uStart[k], 1.0f - uEnd[k], 0.0f, 1.0f - vBottom));
            }
            if (faded)
                dc->popOpacity(outer);
        }
    }

    // The text does not depend on the picture test above, so a button without a natural size can
    // still show its lines.
    if (S.y == 0.0f || blend == 0.0f || !font || lines.isEmpty())
        return;
    if (dc)
        dc->setMaterial(font.get(), 0);
    const float textAlpha = alpha * blend;
    const float m = fontSizeModifier;
    const float size = m * _fontSize * S.y;
    const float L = _fontSize * font->getCharacterHeight() * S.y;
    // Wb becomes the width of the widest line as drawn, which is the width of the whole text
    // block.
    float Wb = 0.0f;
    for (int i = 0; i < lines.count; ++i)
    {
        const float w = font->getTextScreenWidth(lines[i].text.c_str(), _fontSize * S.y * m);
        if (w > Wb)
            Wb = w;
    }
    // The block is centred only where it is smaller than the box: 120 in a box of 200 moves right
    // by 40. A larger block starts at the box's corner and runs over the far edge.
    ePoint2 T = P;
    if (Wb < B.x)
        T.x += (B.x - Wb) * 0.5f;
    if (B.y > L * float(lines.count))
        T.y += (B.y - L * float(lines.count)) * 0.5f;
    // The offset grows with the button, so the text keeps its place relative to the box.
    T.x += _textOffset.x * S.x;
    T.y += _textOffset.y * S.y;
    const bool faded = dc && textAlpha < 1.0f;
    const float outer = faded ? dc->pushOpacity(textAlpha) : 1.0f;
    const float r = _fontColor.x, g = _fontColor.y, b = _fontColor.z;
    for (int i = 0; i < lines.count; ++i)
    {
        const float Y = m * S.y * float(i) * L;
        const eStringW& line = lines[i].text;
        // LEFT, JUSTIFIED and the default align lines inside the centred block, not against the
        // box, so a single line starts at the same place with LEFT as with CENTER. The default
        // also takes any value outside the named ones.
        switch (_textAlign)
        {
        case LEFT:
            font->drawString(line, T.x, T.y + Y, size, 1, r, g, b, 0.0f, textAlpha, true, true, true, 0.0f);
            break;
        case JUSTIFIED:
            font->drawStringJustified(line, T.x, T.x + Wb, T.y + Y, size, r, g, b, 0.0f, textAlpha, true, true, true,
                                      0.0f, true);
            break;
        case RIGHT:
            // From the node's own corner: no block centring, no offset.
            font->drawString(line, P.x, P.y + Y, size, 2, r, g, b, 0.0f, textAlpha, true, true, true, 0.0f);
            break;
        default:
            font->drawStringLocallyCentered(line, T.x, T.x + Wb, T.y + Y, size, r, g, b, 0.0f, textAlpha, true, true,
                                            true, 0.0f);
            break;
        }
    }
    if (faded)
        dc->popOpacity(outer);
}
