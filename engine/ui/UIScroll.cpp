/*
 * Draws the control's two arrows in up to four layers and moves the container while the pointer
 * presses one of them. Drawing feeds the input: drawContent cuts the box to the clip area and its
 * normal layer records where the arrows landed, and update tests the pointer against the
 * rectangles of the last draw. update in turn sets overUp, overDown and scrolling, which choose
 * the highlighted layers of the next draw. postEdit has to run first, because it makes the
 * materials and reads the container's extent.
 */
#include "engine/ui/UIScroll.h"

#include "engine/app/InputManager.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Material.h"
#include "engine/render/Ortho.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIArrayArea.h"

namespace
{
// A name's index is its stored value, so the order must match ScrollType.
const char* const kScrollTypeNames[] = {"VERTICAL", "HORIZONTAL"};
const eNgSimpleRangedEnum theScrollTypeEnumDesc("ScrollType", 0, 2, kScrollTypeNames);

const ePropDesc s_scrollProps[] = {
    ePropDesc::field("_scrollStep", PT_FLOAT2, E_OFFSETOF(eUIScroll, _scrollStep)),
    ePropDesc::field("_size", PT_FLOAT2, E_OFFSETOF(eUIScroll, _size)),
    ePropDesc::field("_fitToMaxSpace", PT_BOOL, E_OFFSETOF(eUIScroll, _fitToMaxSpace)),
    ePropDesc::field("_scrollType", PT_ENUM, E_OFFSETOF(eUIScroll, _scrollType), &theScrollTypeEnumDesc),
    ePropDesc::field("_arrowNormal", PT_OBJECTREF, E_OFFSETOF(eUIScroll, _arrowNormal), &eBitmap::_TypeInfo),
    ePropDesc::field("_arrowPressed", PT_OBJECTREF, E_OFFSETOF(eUIScroll, _arrowPressed), &eBitmap::_TypeInfo),
    ePropDesc::field("_arrowSelected", PT_OBJECTREF, E_OFFSETOF(eUIScroll, _arrowSelected), &eBitmap::_TypeInfo),
    ePropDesc::field("_arrowShadow", PT_OBJECTREF, E_OFFSETOF(eUIScroll, _arrowShadow), &eBitmap::_TypeInfo),
    ePropDesc::field("_arrayArea", PT_WEAKPTR, E_OFFSETOF(eUIScroll, _arrayArea), &eUIArrayArea::_TypeInfo),
};

eMaterial* arrowMaterial(eBitmap* picture)
{
    // A missing picture gives a null material, which drawLayer takes as a look to skip.
    return picture ? createMaterialForDrawProxy(picture->getName().c_str(), eMaterial::TM_BLEND, true) : nullptr;
}

// Where a picture of width w centred on the edge from left.x to right.x
// lies: its x span, cut to the edge, and the shares cut off each side.
struct Span
{
    float x0, x1, cutLeft, cutRight;
};

// On an edge from 0 to 100 a picture 140 wide has m = 50 and would span -20 to 120; it becomes 0
// to 100 with 20 / 140 = 0.14 cut off each side. On an edge running left to right a zero width is
// not divided by, because neither test holds.
Span span(const ePoint2& left, const ePoint2& right, float w)
{
    const float m = 0.5f * (left.x + right.x);
    Span s = {m - 0.5f * w, m + 0.5f * w, 0.0f, 0.0f};
    if (s.x0 < left.x)
    {
        s.cutLeft = (left.x - s.x0) / w;
        s.x0 = left.x;
    }
    if (s.x1 > right.x)
    {
        s.cutRight = (s.x1 - right.x) / w;
        s.x1 = right.x;
    }
    return s;
}
} // namespace

E_TYPE_IMPL(eUIScroll, eUINode, 0xaec532c, TYPE_CLASS, &eObject::handler, s_scrollProps, E_COUNTOF(s_scrollProps))

const eINgEnumDesc& eUIScroll::scrollTypeDesc()
{
    return theScrollTypeEnumDesc;
}

eUIScroll::eUIScroll()
    : _scrollStep(0.0f, 1.0f), _size(0.0f, 0.0f), _fitToMaxSpace(false), _scrollType(VERTICAL), _arrayArea(nullptr),
      shadowOffset(1.0f, 1.0f), shadowAlpha(0.3f), home(0.0f, 0.0f), extent(0.0f, 0.0f), scrolling(false),
      overUp(false), overDown(false), upRect(0.0f, 0.0f, 0.0f, 0.0f), downRect(0.0f, 0.0f, 0.0f, 0.0f)
{
}

eUIScroll::~eUIScroll() = default;

bool eUIScroll::postEdit()
{
    normal = arrowMaterial(_arrowNormal.get());
    pressed = arrowMaterial(_arrowPressed.get());
    selected = arrowMaterial(_arrowSelected.get());
    shadow = arrowMaterial(_arrowShadow.get());
    // This is the lower limit in update, so a container resized later keeps the old limit until
    // the next postEdit.
    extent = _arrayArea ? _arrayArea->getMaxSpace() : ePoint2(0.0f, 0.0f);
    return eUINode::postEdit();
}

void eUIScroll::restart()
{
    scrolling = overUp = overDown = false;
    if (_arrayArea)
        _arrayArea->setLocalPosition(home);
}

bool eUIScroll::cursorInArea(ePoint2 p, ePoint4 a)
{
    return a.x <= p.x && p.x <= a.z && a.y <= p.y && p.y <= a.w;
}

void eUIScroll::update(float dt)
{
    if (_selected)
    {
        // The pointer is scaled to the UI units of upRect and downRect. Until a first draw, or
        // without a normal picture, both rectangles are still zero.
        const ePoint2 c = eInputManager::getCursorPos();
        const ePoint2 p(c.x * ORTHO_W, c.y * ORTHO_H);
        overUp = cursorInArea(p, upRect);
        overDown = cursorInArea(p, downRect);
    }
    else
        overUp = overDown = false;
    // The press state is taken over before the container is checked, so the pressed look also
    // shows on a control with nothing to scroll.
    if (_pressed && !scrolling)
        scrolling = true;
    else if (!_pressed && scrolling)
        scrolling = false;
    if (!scrolling || !_arrayArea || _scrollType != VERTICAL)
        return;
    float direction = 0.0f;
    if (overUp)
        direction = 1.0f;
    // Tested second, so down wins where the two rectangles overlap.
    if (overDown)
        direction = -1.0f;
    // The up arrow raises y, which brings the container back toward home. With extent.y 200, a
    // step of 2 and dt 1, the down arrow takes y from -199 to -200, not to -201.
    float y = _arrayArea->_leftTop.y + dt * _scrollStep.y * direction;
    if (y > home.y)
        y = home.y;
    if (y < -extent.y)
        y = -extent.y;
    _arrayArea->setLocalPosition(ePoint2(_arrayArea->_leftTop.x, y));
}

void eUIScroll::drawUArrow(const ePoint2& left, const ePoint2& right, const ePoint2& size, bool record)
{
    const Span s = span(left, right, size.x);
    // The arrow hangs from the upper edge into the box, as the one in drawDArrow stands on the
    // lower edge.
    const float top = 0.5f * (left.y + right.y), bottom = top + size.y;
    if (record)
        upRect = ePoint4(s.x0, top, s.x1, bottom);
    drawSprite2D(ePoint2(s.x0, top), ePoint2(s.x1, top), ePoint2(s.x0, bottom), ePoint2(s.x1, bottom),
                 ePoint4(s.cutLeft, s.cutRight, 0.0f, 0.0f));
}

void eUIScroll::drawDArrow(const ePoint2& left, const ePoint2& right, const ePoint2& size, bool record)
{
    const Span s = span(left, right, size.x);
    const float bottom = 0.5f * (left.y + right.y), top = bottom - size.y;
    if (record)
        downRect = ePoint4(s.x0, top, s.x1, bottom);
    // Bottom corners first: the picture stands on its head.
    drawSprite2D(ePoint2(s.x0, bottom), ePoint2(s.x1, bottom), ePoint2(s.x0, top), ePoint2(s.x1, top),
                 ePoint4(s.cutLeft, s.cutRight, 0.0f, 0.0f));
}

void eUIScroll::drawLayer(eDrawContext* dc, eMaterial* m, eBitmap* picture, float alpha, const ePoint2& offset,
                          bool up, bool down, bool record)
{
    if (!m || !picture || (!up && !down))
        return;
    // The host takes a surface's opacity from the draw context's register.
    const bool faded = dc && alpha < 1.0f;
    // pushOpacity hands back the value popOpacity needs, so an early return must stay ahead of
    // this line.
    const float outer = faded ? dc->pushOpacity(alpha) : 1.0f;
    if (dc)
        dc->setMaterial(m, 0);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    const ePoint2 S = getScale();
    const ePoint2 size(float(picture->getWidth()) * S.x, float(picture->getHeight()) * S.y);
    if (up)
        drawUArrow(corners[0] + offset, corners[1] + offset, size, record);
    if (down)
        drawDArrow(corners[2] + offset, corners[3] + offset, size, record);
    if (faded)
        dc->popOpacity(outer);
}

void eUIScroll::drawContent(eDrawContext* dc, const ePoint4& clip, float blend)
{
    const ePoint2 O = getLeftTop();
    const ePoint2 space = getMaxSpace();
    // The arrows sit on the unscaled box; only the pictures scale.
    const ePoint4 box(0.0f, 0.0f, space.x, space.y);
    // The clip area is relative to the box, so it is applied before O is added. The arrows then
    // sit on the edges of the visible part.
    const ePoint4 r = _ignoreDrawingArea ? box : areasIntersection(box, clip);
    corners[0] = ePoint2(O.x + r.x, O.y + r.y);
    corners[1] = ePoint2(O.x + r.z, O.y + r.y);
    corners[2] = ePoint2(O.x + r.x, O.y + r.w);
    corners[3] = ePoint2(O.x + r.z, O.y + r.w);
    const float a = blend * getBlend();
    const ePoint2 none(0.0f, 0.0f);
    // Later layers cover earlier ones. Only the normal layer records: the shadow is shifted by
    // shadowOffset, and the last two may draw one arrow or none.
    drawLayer(dc, shadow.get(), _arrowShadow.get(), shadowAlpha * a, shadowOffset, true, true, false);
    drawLayer(dc, normal.get(), _arrowNormal.get(), a, none, true, true, true);
    drawLayer(dc, selected.get(), _arrowSelected.get(), a, none, overUp, overDown, false);
    drawLayer(dc, pressed.get(), _arrowPressed.get(), a, none, overUp && scrolling, overDown && scrolling, false);
}
