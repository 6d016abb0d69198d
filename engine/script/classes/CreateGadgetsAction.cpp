/*
 * Fills an actor's gadget table from the declarations of its script's states, and keeps the slot
 * table of throwers. A thrower's registryIndex and its slot must name each other, so both are set
 * together on registering and released together on unregistering.
 */
#include "engine/script/classes/CreateGadgetsAction.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"

E_TYPE_IMPL(eActorThrower, Gadget, 0x7ea0027, TYPE_ABSTRACT, eObject::handler, nullptr, 0)

eActorThrowerMgr theActorThrowerMgr;

void CreateGadgetsAction::createGadgetsFromState(State* s)
{
    if (!s)
        return;
    createGadgetsFromState(s->getInherited());
    for (int i = 0; i < s->gadgets.length(); ++i)
    {
        GadgetDesc& d = s->gadgets[i];
        Gadget* g = d.sharedInstance;
        eRef<Gadget> fresh;
        if (!g)
        {
            eObject* o = d.type && d.type->factory ? d.type->factory() : nullptr;
            if (!o)
                errorf("Class %s cannot be instantiated.", d.type ? d.type->name : "?");
            fresh = static_cast<Gadget*>(o);
            g = fresh;
            g->setName(d.name);
            // A trial clone tells whether the class shares one instance: if clone returns the
            // gadget itself, the declaration keeps it for later actors. Otherwise the copy is
            // deleted and sharedInstance stays null, so the next actor gets a new gadget.
            eCloner cloner(eCloner::Type(0));
            eObject* copy = g->clone(cloner);
            if (copy == g)
                d.sharedInstance = g;
            else if (copy)
                delete copy;
        }
        if (d.index < 0 || d.index >= table->length())
            errorf("Gadget %s: slot %i outside the actor's %i.", d.name.c_str(), d.index, table->length());
        (*table)[d.index] = g;
    }
}

void eActorThrowerMgr::registerThrower(eActorThrower* t)
{
    int slot;
    // Slots emptied by unregisterThrower are reused only once count has reached MAX_THROWERS.
    if (count < MAX_THROWERS)
        slot = count++;
    else
    {
        slot = 0;
        while (slot < MAX_THROWERS && throwers[slot])
            ++slot;
        if (slot == MAX_THROWERS)
            errorf("Too many throwers (%i).", count);
    }
    throwers[slot] = t;
    t->registryIndex = slot;
}

void eActorThrowerMgr::unregisterThrower(eActorThrower* t)
{
    // The pointer comparison keeps an index left over from before a purge from emptying a slot
    // that now belongs to another thrower.
    int i = t->registryIndex;
    if (i >= 0 && i < MAX_THROWERS && throwers[i] == t)
        throwers[i] = nullptr;
    t->registryIndex = int(0xdeadbeef);
}

void eActorThrowerMgr::purge()
{
    for (eActorThrower*& t : throwers)
        t = nullptr;
    count = 0;
}
