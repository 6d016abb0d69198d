/*
 * Messages reach registerActor and unregisterActor through the handler, and both edit one
 * unordered array of bare pointers. Restart and end empty that array, so actors have to register
 * again afterwards.
 */
#include "game/combat/smashing/ObjectThrowerPool.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eObjectThrowerPool, Gadget, 0x6083113, TYPE_CLASS, eObjectThrowerPool::handler, nullptr, 0)

eObjectThrowerPool theObjectThrowerPool;

eObjectThrowerPool::eObjectThrowerPool() { setName("theObjectThrowerPool"); }

int eObjectThrowerPool::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("register", &Actor::_TypeInfo);
        e->enumMsg("unregister", &Actor::_TypeInfo);
    }
    else if (self && msg->instanceOf(&eRefMsg::_TypeInfo) && (msg->equals("register") || msg->equals("unregister")))
    {
        eObjectThrowerPool* pool = static_cast<eObjectThrowerPool*>(self);
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        // A parameter of another type becomes null here; the message then changes nothing but
        // still counts as handled.
        Actor* a = v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr;
        if (a)
        {
            if (msg->equals("register"))
                pool->registerActor(a);
            else
                pool->unregisterActor(a);
        }
        return 1;
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void eObjectThrowerPool::registerActor(Actor* a)
{
    // Keeping duplicates out lets a single unregister remove the actor completely.
    if (objects.find(a) < 0)
        objects.add(a);
}

void eObjectThrowerPool::unregisterActor(Actor* a)
{
    const int i = objects.find(a);
    if (i < 0)
    {
        warn("unregister: object '%s' not found in pool.", a ? a->getName().c_str() : "");
        return;
    }
    // Filling the gap with the last entry avoids shifting but changes the order: removing A from
    // A, B, C leaves C, B. Removing the last entry copies it onto itself before the pop.
    objects[i] = objects[objects.length() - 1];
    objects.pop();
}

void eObjectThrowerPool::restart() { objects.empty(); }

void eObjectThrowerPool::end(Actor* actor, State* state)
{
    objects.empty();
    Gadget::end(actor, state);
}
