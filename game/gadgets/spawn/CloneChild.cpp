/*
 * Clones an actor's child actors in two passes, first into a local list and then onto the actor. A
 * flag lets the work through on the first begin alone.
 */
#include "game/gadgets/spawn/CloneChild.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/State.h"

#include <cstdio>

E_TYPE_IMPL(eCloneChild, Gadget, 0x3D819CF1, TYPE_CLASS, eCloneChild::handler, nullptr, 0)

eCloneChild::eCloneChild() : done(false) {}

int eCloneChild::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoIProp3("numClones", ENUM_PROP_QUERIED, 0);
    return Gadget::handler(self, msg);
}

void eCloneChild::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (done)
        return;
    // Set before the count is read, so a first begin with no state, no actor or a count of 0 uses
    // up the one chance too.
    done = true;
    const int n = s ? s->getIntProp(this, "numClones", 0) : 0;
    if (!a || n <= 0)
        return;
    eArray<eRef<eNode>> copies;
    for (int i = 0; i < a->numChildren(); ++i)
    {
        eNode* child = a->getIthChild(i);
        if (!child || !child->instanceOf(&Actor::_TypeInfo))
            continue;
        for (int k = 0; k < n; ++k)
        {
            eCloner cloner;
            eRef<eNode> copy(static_cast<eNode*>(cloner.cloneObject(child)));
            if (!copy)
                continue;
            char text[64];
            // With numClones 2, a child named "box" gives "box_clone_0" and "box_clone_1".
            std::snprintf(text, sizeof text, "_clone_%i", k);
            copy->setName(child->getName() + text);
            copies.add(copy);
        }
    }
    // Attached after the loop above, whose numChildren() would otherwise grow to take in the
    // copies.
    for (int i = 0; i < copies.length(); ++i)
        a->attachChild(copies[i].get(), -1);
}
