/*
 * Both forms scan the gadget array from slot 0 and return the first match; the type form skips
 * empty slots, while a null gadget pointer matches the first empty one.
 */
#include "engine/script/actor/GadgetIndex.h"

#include "engine/core/Gadget.h"
#include "engine/script/actor/Actor.h"

int findGadgetIndex(Actor* actor, const eTypeInfo* type)
{
    if (!actor)
        return -1;
    for (int i = 0; i < actor->gadgets.length(); ++i)
        if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(type))
            return i;
    return -1;
}

int findGadgetIndex(Actor* actor, Gadget* gadget)
{
    if (!actor)
        return -1;
    for (int i = 0; i < actor->gadgets.length(); ++i)
        if (actor->gadgets[i].get() == gadget)
            return i;
    return -1;
}
