/*
 * Keeps a UI node's base values and modifiers and derives its position, size budget, scale and
 * opacity from them. The queries recurse through _parent, and those at the root start from the
 * ORTHO_W x ORTHO_H screen. Effects write the modifiers, restart resets them, and the Base
 * variants leave them out so that a resting layout can still be asked for. draw turns the incoming
 * clip into the node's own, sets up a rotation if there is one, then draws background, content and
 * foreground. Parent and blend-master links must not form a cycle, because the recursion ends at a
 * node without one.
 */
#include "engine/ui/UINode.h"

#include "engine/core/Attribute.h"
#include "engine/core/EditorOptions.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Property.h"
#include "engine/core/Quat.h"
#include "engine/core/lang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UICover.h"
#include "engine/ui/UIEffect.h"

#include <cmath>

namespace
{
// Live UI nodes, counted over the program's life.
struct UINodeCountState
{
    int instanceCounterUINode = 0;
};
UINodeCountState g_uiNodeCount;
} // namespace
bool eUINode::_EditorSwitch = false;

namespace
{
const char* const kAlignmentNames[] = {"LEFT_TOP",    "TOP",    "RIGHT_TOP",    "LEFT",        "CENTER",
                                       "RIGHT",       "LEFT_BOTTOM", "BOTTOM", "RIGHT_BOTTOM", "<alignment>"};
// Index 9, "<alignment>", has a meaning for a pivot alone; an _alignment of 9 is read as LEFT_TOP
// by alignmentCell.
const eNgSimpleRangedEnum theAlignmentTypeEnumDesc("AlignmentType", 0, 9, kAlignmentNames);
const eNgSimpleRangedEnum thePivotTypeEnumDesc("PivotType", 0, 10, kAlignmentNames);
eFloatMinMaxStepAttribute theBlendAttribute(-10.0f, 10.0f, 0.1f);

// Base values only: the modifiers, the parent link and the selected and pressed flags are run-time
// state and stay out of the table.
const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_name", PT_STRING, E_OFFSETOF(eUINode, _name)),
    ePropDesc::field("_leftTop", PT_FLOAT2, E_OFFSETOF(eUINode, _leftTop)),
    ePropDesc::field("_maxSpace", PT_FLOAT2, E_OFFSETOF(eUINode, _maxSpace)),
    ePropDesc::field("_scale", PT_FLOAT2, E_OFFSETOF(eUINode, _scale)),
    ePropDesc::field("_rotationDegrees", PT_FLOAT, E_OFFSETOF(eUINode, _rotationDegrees)),
    ePropDesc::field("_alignment", PT_ENUM, E_OFFSETOF(eUINode, _alignment), &theAlignmentTypeEnumDesc),
    ePropDesc::field("_pivot", PT_ENUM, E_OFFSETOF(eUINode, _pivot), &thePivotTypeEnumDesc),
    ePropDesc::field("_startInvisible", PT_BOOL, E_OFFSETOF(eUINode, _startInvisible)),
    ePropDesc::field("_blend", PT_FLOAT, E_OFFSETOF(eUINode, _blend), nullptr, &theBlendAttribute),
    ePropDesc::field("_processingType", PT_INT, E_OFFSETOF(eUINode, _processingType)),
    ePropDesc::field("_pressedAction", PT_STRING, E_OFFSETOF(eUINode, _pressedAction)),
    ePropDesc::field("_depressedAction", PT_STRING, E_OFFSETOF(eUINode, _depressedAction)),
    ePropDesc::field("_selectAction", PT_STRING, E_OFFSETOF(eUINode, _selectAction)),
    ePropDesc::field("_deselectAction", PT_STRING, E_OFFSETOF(eUINode, _deselectAction)),
    ePropDesc::field("_onPressed", PT_WEAKPTR, E_OFFSETOF(eUINode, _onPressed), &eUIEffect::_TypeInfo),
    ePropDesc::field("_onSelect", PT_WEAKPTR, E_OFFSETOF(eUINode, _onSelect), &eUIEffect::_TypeInfo),
    ePropDesc::field("_selectArea", PT_FLOAT2, E_OFFSETOF(eUINode, _selectArea)),
    ePropDesc::field("_ignoreDrawingArea", PT_BOOL, E_OFFSETOF(eUINode, _ignoreDrawingArea)),
    ePropDesc::field("_tooltip", PT_STRING, E_OFFSETOF(eUINode, _tooltip)),
};

// The share of a space at which column or row 0, 1 and 2 lie.
float share(int cell)
{
    // Callers pass v % 3 for the column and v / 3 for the row: RIGHT (5) gives column 2 and row 1,
    // so shares of 1.0 and 0.5.
    return cell == 0 ? 0.0f : cell == 1 ? 0.5f : 1.0f;
}

ePoint2 screenSpace()
{
    return ePoint2(ORTHO_W, ORTHO_H);
}

// Values outside the table read as LEFT_TOP, so a hostile layout cannot
// place a node by a column beyond the right edge.
int alignmentCell(int v)
{
    return v >= 0 && v <= 8 ? v : 0;
}
} // namespace

E_TYPE_IMPL(eUINode, eRefCounter, 0x9032614, TYPE_ABSTRACT, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))

const eINgEnumDesc& eUINode::alignmentTypeDesc()
{
    return theAlignmentTypeEnumDesc;
}

const eINgEnumDesc& eUINode::pivotTypeDesc()
{
    return thePivotTypeEnumDesc;
}

// The negative _maxSpace means "take the parent's" on both axes, and the pivot follows the
// alignment until a layout sets its own.
eUINode::eUINode()
    : _leftTop(0.0f, 0.0f), _maxSpace(-1.0f, -1.0f), _scale(1.0f, 1.0f), _rotationDegrees(0.0f), _alignment(LEFT_TOP),
      _pivot(PIVOT_FROM_ALIGNMENT), _startInvisible(false), _blend(1.0f), _processingType(0), _onPressed(nullptr),
      _onSelect(nullptr), _selectArea(1.0f, 1.0f), _ignoreDrawingArea(false), _leftTopMod(0.0f, 0.0f),
      _scaleMod(1.0f, 1.0f), _blendMod(1.0f), _rotationModDegrees(0.0f), _parent(nullptr), _blendMaster(nullptr),
      _active(true), _selected(false), _pressed(false)
{
    ++g_uiNodeCount.instanceCounterUINode;
}

eUINode::~eUINode()
{
    --g_uiNodeCount.instanceCounterUINode;
}

bool eUINode::postEdit()
{
    // The same rule as in restart, so a freshly loaded node starts with the opacity a restarted
    // one has.
    _blendMod = _startInvisible ? 0.0f : 1.0f;
    // Looked up once, for the language table's own warning on a missing tag.
    if (_tooltip.length() > 0)
        theLang.convert(_tooltip);
    return eRefCounter::postEdit();
}

// Returns the modifiers and selection flags to their start; base values and _active keep what they
// hold.
void eUINode::restart()
{
    _leftTopMod = ePoint2(0.0f, 0.0f);
    _scaleMod = ePoint2(1.0f, 1.0f);
    _blendMod = _startInvisible ? 0.0f : 1.0f;
    _rotationModDegrees = 0.0f;
    _selected = false;
    _pressed = false;
    if (_onSelect)
    {
        // Comes after the resets above, so that whatever the effect writes to the modifiers is not
        // wiped. A looping effect is also advanced at once, while a forward-backward one stays at
        // its start.
        _onSelect->restart();
        if (_processingType == LOOP_WHILE_ACTIVE)
            _onSelect->update(123.0f);
    }
}

void eUINode::update(float)
{
}

void eUINode::drawContent(eDrawContext*, const ePoint4&, float)
{
}

ePoint2 eUINode::getMaxSpace()
{
    ePoint2 s = _maxSpace;
    // Each axis inherits on its own: (-1, 200) under a parent with 640 x 480 gives (640, 200).
    // Zero is a real budget and does not inherit.
    if (s.x < 0.0f || s.y < 0.0f)
    {
        const ePoint2 outer = _parent ? _parent->getMaxSpace() : screenSpace();
        if (s.x < 0.0f)
            s.x = outer.x;
        if (s.y < 0.0f)
            s.y = outer.y;
    }
    return s;
}

// Takes the alignment's point in the parent's space, adds the offset and steps back by the pivot's
// share of the scaled content. CENTER with its own pivot, no offset, scale 1 and a 100 x 50
// content in 640 x 480 gives (320 - 50, 240 - 25) = (270, 215). With baseOnly the scale modifier
// does not shift the pivot.
ePoint2 eUINode::getLeftTopBaseWithoutParent(bool baseOnly)
{
    const ePoint2 space = _parent ? _parent->getMaxSpace() : screenSpace();
    const int a = alignmentCell(_alignment);
    float x = _leftTop.x + share(a % 3) * space.x;
    float y = _leftTop.y + share(a / 3) * space.y;
    const int p = _pivot == PIVOT_FROM_ALIGNMENT ? a : alignmentCell(_pivot);
    const ePoint2 need = getSpaceNeeded();
    const ePoint2 s = baseOnly ? _scale : _scale * _scaleMod;
    x -= share(p % 3) * need.x * s.x;
    y -= share(p / 3) * need.y * s.y;
    return ePoint2(x, y);
}

ePoint2 eUINode::getLeftTop()
{
    const ePoint2 p = getLeftTopBaseWithoutParent(false) + _leftTopMod;
    if (!_parent)
        return p;
    // The local point is in the parent's units, so it is scaled before it is added: a parent at
    // (100, 50) with scale 2 puts a local (10, 20) at (120, 90).
    return _parent->getLeftTop() + p * _parent->getScale();
}

ePoint2 eUINode::getLeftTopBase()
{
    const ePoint2 p = getLeftTopBaseWithoutParent(true);
    if (!_parent)
        return p;
    return _parent->getLeftTopBase() + p * _parent->getScaleBase();
}

// Sums the chain's offset modifiers alone. Each is scaled by its parent's base scale, so an
// animated scale does not enter, unlike in getLeftTop.
ePoint2 eUINode::getLeftTopMod()
{
    if (!_parent)
        return _leftTopMod;
    return _parent->getLeftTopMod() + _leftTopMod * _parent->getScaleBase();
}

ePoint2 eUINode::getLeftTopBasePlusMod()
{
    return getLeftTopMod() + getLeftTopBase();
}

ePoint2 eUINode::getScale()
{
    const ePoint2 outer = _parent ? _parent->getScale() : ePoint2(1.0f, 1.0f);
    return outer * _scale * _scaleMod;
}

ePoint2 eUINode::getScaleBase()
{
    const ePoint2 outer = _parent ? _parent->getScaleBase() : ePoint2(1.0f, 1.0f);
    return outer * _scale;
}

float eUINode::getBlend()
{
    // A blend master takes the parent's place completely: the parent's opacity then has no effect,
    // and the master's own chain supplies the factor.
    float m = 1.0f;
    if (_blendMaster)
        m = _blendMaster->getBlend();
    else if (_parent)
        m = _parent->getBlend();
    return _blend * _blendMod * m;
}

bool eUINode::isActive() const
{
    return _active && (!_parent || _parent->isActive());
}

void eUINode::setMaxSpace(const ePoint2& s)
{
    // Negative values are passed on too; a decoration then inherits the axis from this node, its
    // parent.
    _maxSpace = s;
    if (_foreground)
        _foreground->setMaxSpace(s);
    if (_background)
        _background->setMaxSpace(s);
}

void eUINode::setBackground(eUINode* n)
{
    if (n == _background.get())
        return;
    // The node holds a counted reference to its decoration, while the link back is a plain
    // pointer, so the two do not keep each other alive.
    _background = n;
    if (n)
        n->setParent(this);
}

void eUINode::setForeground(eUINode* n)
{
    if (n == _foreground.get())
        return;
    _foreground = n;
    if (n)
        n->setParent(this);
}

ePoint4 eUINode::areasIntersection(const ePoint4& a, const ePoint4& b)
{
    ePoint4 r(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w);
    // Disjoint areas leave the left edge beyond the right one. (0, 0, 100, 100) with (150, 20,
    // 200, 80) gives x 150 and z 100; x drops to 100 and the width is zero, not negative.
    if (r.z < r.x)
        r.x = r.z;
    if (r.w < r.y)
        r.y = r.w;
    return r;
}

void eUINode::draw(eDrawContext* dc, const ePoint4& clip, float blend)
{
    // From here c is relative to this node's corner, in its own units; the scaled copy further
    // down is what the decorations' draw takes.
    const ePoint4 c = uiContentClip(this, clip);
    const ePoint2 own = _scale * _scaleMod;
    const float angle = _rotationDegrees + _rotationModDegrees;

    // Nodes turn about the centre of their maximum space, whatever their
    // pivot.
    const bool turned = angle != 0.0f;
    if (turned)
    {
        const ePoint2 lt = getLeftTop();
        const ePoint2 space = getMaxSpace();
        const ePoint2 scale = getScale();
        const ePoint3 centre(lt.x + 0.5f * space.x * scale.x, lt.y + 0.5f * space.y * scale.y, 0.0f);
        // A quaternion about z holds the sine and cosine of half the angle: 90 degrees gives a
        // half of 0.785 and both parts 0.707.
        const float half = 0.5f * angle * 0.017453292f;
        // Move to the centre, turn, move back. Each of the three pushes needs its pop after the
        // foreground; an unequal number would leave the rotation on whatever is drawn next.
        dc->modelview.push();
        dc->modelview.translate(centre);
        dc->applyModelviewTop();
        dc->modelview.push();
        dc->modelview.rotate(eQuat(0.0f, 0.0f, std::sin(half), std::cos(half)));
        dc->applyModelviewTop();
        dc->modelview.push();
        dc->modelview.translate(-centre);
        dc->applyModelviewTop();
    }
    const ePoint4 scaled(c.x * own.x, c.y * own.y, c.z * own.x, c.w * own.y);
    if (_background)
        _background->draw(dc, scaled, blend);
    drawContent(dc, c, blend);
    if (_foreground)
        _foreground->draw(dc, scaled, blend);
    if (turned)
    {
        for (int i = 0; i < 3; ++i)
        {
            dc->modelview.pop();
            dc->applyModelviewTop();
        }
    }
    // Runs after the pops, so the outline is laid out in plain UI coordinates.
    if (_EditorSwitch && theEditorOptions._showingSelectArea && getBlend() != 0.0f &&
        (_pressedAction.length() > 0 || _depressedAction.length() > 0))
        drawSelectArea();
}

// A drawing aid of the editor: the part of the node that pointer hits count
// for, as a cyan outline.
void eUINode::drawSelectArea()
{
    const ePoint2 space = getMaxSpace();
    const ePoint2 scale = getScale();
    const float w = space.x * scale.x, h = space.y * scale.y;
    // The inset centres the area: a width of 200 with _selectArea.x at 0.5 gives 50 on each side
    // and a 100 wide outline. At 1 the outline is the whole budget.
    const float ix = 0.5f * w * (1.0f - _selectArea.x), iy = 0.5f * h * (1.0f - _selectArea.y);
    const ePoint2 lt = getLeftTop();
    if (eDrawContext::_Current)
        eDrawContext::_Current->setMaterial(nullptr, 0);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GFX_LINESTRIP);
    glVertex2f(lt.x + ix, lt.y + iy);
    glVertex2f(lt.x + w - ix, lt.y + iy);
    glVertex2f(lt.x + w - ix, lt.y + h - iy);
    glVertex2f(lt.x + ix, lt.y + h - iy);
    // A line strip does not close itself, so the first corner is repeated.
    glVertex2f(lt.x + ix, lt.y + iy);
    glEnd();
}
