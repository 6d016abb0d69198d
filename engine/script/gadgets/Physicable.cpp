/*
 * Keeps a gadget registered with theOdeWorld from begin to end, provided
 * canAutoAttachToMainOdeWorld agrees; registration follows the base begin and removal precedes the
 * base end.
 */
#include "engine/script/gadgets/Physicable.h"

#include "engine/collision/OdeWorld.h"

E_TYPE_IMPL(ePhysicable, Gadget, 0x6060513, TYPE_CLASS, &eObject::handler, nullptr, 0)

void ePhysicable::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (canAutoAttachToMainOdeWorld())
        theOdeWorld.registerPhysicable(this);
}

void ePhysicable::end(Actor* a, State* s)
{
    if (canAutoAttachToMainOdeWorld())
        theOdeWorld.unregisterPhysicable(this);
    Gadget::end(a, s);
}
