/*
 * Fits the actor's box around a geometry node in three steps: begin() measures the first size,
 * update() widens the box while the node is enabled, and resizeToPPBound() undoes the widening.
 * _atInitialSize joins them, so the reset does its work once and not on each idle frame.
 */
#include "game/physics/ALBoxRebuilder.h"

#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eALBoxRebuilder, Gadget, 0x110ff2, TYPE_CLASS, eALBoxRebuilder::handler, nullptr, 0)

eALBoxRebuilder::eALBoxRebuilder() : geoNode(nullptr), _halfMin(0.0f), _halfMax(0.0f), _atInitialSize(1) {}

eALBoxRebuilder::~eALBoxRebuilder() = default;

int eALBoxRebuilder::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
        static_cast<eEnumMsg*>(msg)->enumAutoNProp3("geoNode", int(offsetof(eALBoxRebuilder, geoNode)),
                                                    &eGeometry::_TypeInfo);
    return Gadget::handler(self, msg);
}

void eALBoxRebuilder::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    eALBox* box = a ? a->getALBox() : nullptr;
    if (!box)
        error("no albox in actor. eALBoxRebuilder is not needed here.");
    const eBox3 b = box->getBox();
    const ePoint3 P = a->worldSRP.position;
    // The two halves differ by half the box size. A box from -10 to 30 around the actor gives -5
    // and 15, so a half size of 20, and the restored box runs from -20 to 20.
    _halfMin = (b.min - P) * 0.5f;
    _halfMax = (b.max - P) * 0.5f;
    _atInitialSize = 1;
}

void eALBoxRebuilder::update(eAnimate*)
{
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return;
    if (!geoNode || !geoNode->isEnabled())
    {
        resizeToPPBound();
        return;
    }
    if (geoNode->flags & eNode::BOX_DIRTY)
    {
        // The bound is read just below, so a stale one has to be rebuilt first.
        geoNode->recomputeBoxBound();
        geoNode->flags &= ~eNode::BOX_DIRTY;
    }
    eTransform* holder = geoNode->getParentTransform();
    const eSRP world = holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
    const eBox3 W = world * geoNode->getBoxBound();
    const ePoint3 P = actor->worldSRP.position;
    const ePoint3 half = _halfMax - _halfMin;
    ePoint3 e;
    for (int i = 0; i < 3; ++i)
    {
        // The farther side decides for both: a node from -5 to 60 needs 60, and the first half
        // size is the floor.
        e[i] = std::fmax(std::fabs(W.min[i] - P[i]), std::fabs(W.max[i] - P[i]));
        e[i] = std::fmax(e[i], half[i]);
    }
    box->set(P - e, P + e);
    _atInitialSize = 0;
}

void eALBoxRebuilder::resizeToPPBound()
{
    if (_atInitialSize)
        return;
    _atInitialSize = 1;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return;
    const ePoint3 P = actor->worldSRP.position;
    const ePoint3 e = _halfMax - _halfMin;
    box->set(P - e, P + e);
}
