/*
 * Keeps child nodes in order and hands draw, update and restart calls on to them, with this area
 * as their parent. The list may hold null entries, and each loop here skips them. A callback, when
 * set, replaces the drawing loop alone; updates and restarts still go through the list.
 */
#include "engine/ui/UIArrayArea.h"

#include "engine/core/Property.h"
#include "engine/render/Sprite2D.h"
#include "engine/ui/UIImage.h"

namespace
{
const ePropDesc s_areaProps[] = {
    ePropDesc::field("_nodes", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eUIArrayArea, _nodes), &eUINode::_TypeInfo),
};

// Both components decide together: (0.5, 300) is taken as units throughout, so its 0.5 is half a
// unit and not a share.
bool relative(const ePoint2& p)
{
    return p.x >= -2.0f && p.x <= 2.0f && p.y >= -2.0f && p.y <= 2.0f;
}
} // namespace

E_TYPE_IMPL(eUIArrayArea, eUINode, 0x9032721, TYPE_CLASS, &eObject::handler, s_areaProps, E_COUNTOF(s_areaProps))

eUIArrayArea::eUIArrayArea() : _customDrawChildren(nullptr), _spaceNeeded(-1.0f, -1.0f)
{
}

eUIArrayArea::~eUIArrayArea() = default;

void eUIArrayArea::addCell(eUINode* node)
{
    if (node)
        node->setParent(this);
    // A null node is appended as well and takes up an index.
    _nodes.add(eRef<eUINode>(node));
}

void eUIArrayArea::addFloatingCell(eUINode* node, const ePoint2& leftTop, const ePoint2& maxSpace,
                                   eUINode::AlignmentType)
{
    addCell(node);
    if (!node)
        return;
    // Shares are turned into units once, here: with a maximum space of (1280, 720), a leftTop of
    // (0.5, 0.25) becomes (640, 180).
    const ePoint2 space = getMaxSpace();
    node->setLocalPosition(relative(leftTop) ? leftTop * space : leftTop);
    node->setMaxSpace(relative(maxSpace) ? maxSpace * space : maxSpace);
}

void eUIArrayArea::empty()
{
    _nodes.empty();
    _nodes.resize(0);
}

ePoint2 eUIArrayArea::getSpaceNeeded()
{
    if (_spaceNeeded.x == -1.0f && _spaceNeeded.y == -1.0f)
        return getMaxSpace();
    return _spaceNeeded;
}

void eUIArrayArea::drawContent(eDrawContext* dc, const ePoint4& clip, float blend)
{
    if (_EditorSwitch)
    {
        // The editor shows every area's extent as a faint dark box.
        if (!_background)
        {
            eRef<eMaterial> black = createMaterialForDrawProxy("ui/gadgets/black.tga", eMaterial::TM_BLEND, false);
            eUIImage* box = new eUIImage(black);
            box->setBlend(0.1f);
            setBackground(box);
        }
        // Runs at each editor draw, so an image background follows later changes of the needed
        // space.
        if (_background && _background->instanceOf(&eUIImage::_TypeInfo))
            static_cast<eUIImage*>(_background.get())->setSize(getSpaceNeeded(), false);
    }
    if (getBlend() == 0.0f)
        return;
    if (_customDrawChildren)
    {
        // The callback receives the list unfiltered and has to skip null entries itself.
        _customDrawChildren->drawChildren(dc, _nodes, clip, blend);
        return;
    }
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* cell = _nodes[i])
            cell->draw(dc, clip, blend);
}

void eUIArrayArea::update(float dt)
{
    eUINode::update(dt);
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* cell = _nodes[i])
            cell->update(dt);
}

void eUIArrayArea::restart()
{
    // Cells restart before the area's own base state, the reverse of the order in update.
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* cell = _nodes[i])
            cell->restart();
    eUINode::restart();
}

bool eUIArrayArea::postEdit()
{
    // Documents store cells without parent links.
    for (int i = 0; i < _nodes.count; ++i)
        if (eUINode* cell = _nodes[i])
            cell->setParent(this);
    return eUINode::postEdit();
}
