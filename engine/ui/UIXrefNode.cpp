/*
 * Passes restart, update and drawing on to the embedded asset when getAsset finds one, and points
 * the asset's parent at this node on assignment and in postEdit.
 */
#include "engine/ui/UIXrefNode.h"

#include "engine/core/Property.h"
#include "engine/ui/UIAsset.h"

namespace
{
const ePropDesc s_xrefProps[] = {
    ePropDesc::field("_asset", PT_OBJECTREF, E_OFFSETOF(eUIXrefNode, _asset), &eUIAsset::_TypeInfo),
};
} // namespace

E_TYPE_IMPL(eUIXrefNode, eUINode, 0x9032916, TYPE_CLASS, &eObject::handler, s_xrefProps, E_COUNTOF(s_xrefProps))

eUIXrefNode::eUIXrefNode() = default;

eUIXrefNode::~eUIXrefNode()
{
    // The asset's nodes lose their parent with this node.
    if (eUIAsset* a = getAsset())
        if (a->getParent() == this)
            a->setParent(nullptr);
}

eUIAsset* eUIXrefNode::getAsset() const
{
    // The reference is typed as a bare eRefCounter, so the class is checked before the downcast;
    // an object of another class counts as no asset.
    eRefCounter* a = _asset.get();
    return a && a->instanceOf(&eUIAsset::_TypeInfo) ? static_cast<eUIAsset*>(a) : nullptr;
}

void eUIXrefNode::setAsset(eUIAsset* asset)
{
    _asset = asset;
    if (asset)
        asset->setParent(this);
}

bool eUIXrefNode::postEdit()
{
    // An asset put straight into _asset, as the property table allows, has not passed through
    // setAsset and gets its parent here.
    if (eUIAsset* a = getAsset())
        a->setParent(this);
    return eUINode::postEdit();
}

void eUIXrefNode::restart()
{
    if (eUIAsset* a = getAsset())
        a->restart();
}

void eUIXrefNode::update(float dt)
{
    eUINode::update(dt);
    if (eUIAsset* a = getAsset())
        a->update(dt);
}

ePoint2 eUIXrefNode::getSpaceNeeded()
{
    return getMaxSpace();
}

void eUIXrefNode::drawContent(eDrawContext* dc, const ePoint4& clip, float blend)
{
    if (eUIAsset* a = getAsset())
        a->draw(dc, clip, blend);
}
