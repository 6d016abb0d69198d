/*
 * Answers a node's placement by asking an inner controller and then replacing the switched parts
 * with a world placement converted to the parent's frame. attachConstrainCtrl puts such a
 * controller on a node and hands it the parent and the switches. Only the clock-driven getValue
 * constrains; getValue(float) and getDelta pass the inner answer through.
 */
#include "game/camera/ConstrainCtrl.h"

#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/scene/Transform.h"

E_TYPE_IMPL(eConstrainCtrl, eCtrl<eSRP>, 0x09121414, TYPE_CLASS, &eObject::handler, nullptr, 0)

eConstrainCtrl::eConstrainCtrl() : eConstrainCtrl(nullptr) {}

eConstrainCtrl::eConstrainCtrl(eCtrl<eSRP>* inner)
    : _constrainScale(false), _constrainRotation(false), _constrainPosition(false), _inner(inner),
      _worldSRP(eCtorIDENTITY), _offsetSRP(eCtorIDENTITY), _parentTransform(nullptr)
{
}

eConstrainCtrl::~eConstrainCtrl() = default;

eSRP eConstrainCtrl::getValue(float t)
{
    return _inner ? _inner->getValue(t) : eSRP(eCtorIDENTITY);
}

eSRP eConstrainCtrl::getDelta(eAnimate* clock)
{
    return _inner ? _inner->getDelta(clock) : eSRP(eCtorIDENTITY);
}

eSRP eConstrainCtrl::getValue(eAnimate* clock)
{
    eSRP v = _inner ? _inner->getValue(clock) : eSRP(eCtorIDENTITY);
    // With all three switches off the inner value leaves unchanged, so _offsetSRP counts only
    // while at least one part is constrained.
    if (!_constrainScale && !_constrainRotation && !_constrainPosition)
        return v;
    if (_parentTransform)
    {
        eSRP local;
        // The node's value is relative to its parent, so the world target is converted first:
        // under an unturned, unscaled parent at x = 10, a target at x = 12 becomes a local x of 2.
        eSRP::localize(local, _parentTransform->getSRP(), _worldSRP);
        if (_constrainScale)
            v.scale = local.scale;
        if (_constrainRotation)
            v.rotation = local.rotation;
        if (_constrainPosition)
            v.position = local.position;
    }
    eSRP out;
    eSRP::concat(out, v, _offsetSRP);
    return out;
}

namespace
{
// Single-key controllers holding the node's current placement.
eCtrl<eSRP>* holdPlacement(const eSRP& srp)
{
    eFloatLeafCtrl* s = new eFloatLeafCtrl();
    s->addKey(eFloatKey(0.0f, srp.scale, 0.0f, 0.0f));
    const eQuat noTurn(0.0f, 0.0f, 0.0f, 1.0f);
    eRotationLeafCtrl* r = new eRotationLeafCtrl();
    r->addKey(eRotationKey(0.0f, srp.rotation, noTurn, noTurn));
    ePoint3LeafCtrl* p = new ePoint3LeafCtrl();
    p->addKey(ePoint3Key(0.0f, srp.position, ePoint3(0.0f), ePoint3(0.0f)));
    eSRPCombineCtrl* c = new eSRPCombineCtrl();
    c->scaleCtrl = s;
    c->rotationCtrl = r;
    c->positionCtrl = p;
    return c;
}
} // namespace

eConstrainCtrl* attachConstrainCtrl(eTransform* node, bool constrainScale, bool constrainRotation,
                                    bool constrainPosition)
{
    if (!node)
        return nullptr;
    eCtrl<eSRP>* current = node->getSRPCtrl();
    eConstrainCtrl* c;
    if (current && current->instanceOf(&eConstrainCtrl::_TypeInfo))
        c = static_cast<eConstrainCtrl*>(current);
    else
    {
        // The wrapper takes its reference to the current controller before setSRPCtrl replaces it
        // on the node.
        c = new eConstrainCtrl(current ? current : holdPlacement(node->localSRP));
        node->setSRPCtrl(c);
    }
    // The parent is read at each call and held as a plain pointer, so attach again after the node
    // changes parents.
    c->setParentTransform(node->getParentTransform());
    c->_constrainScale = constrainScale;
    c->_constrainRotation = constrainRotation;
    c->_constrainPosition = constrainPosition;
    return c;
}
