/*
 * Remembers who sent the actor's latest message, so that a script can answer or inspect that
 * sender later. The listener hooked up in begin stores the sender while unlocked, and the reading
 * methods all fetch it through liveSender. restart, which end also calls, forgets the sender and
 * clears the lock.
 */
#include "engine/script/actor/BackSender.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eBackSender, Gadget, 0x00001A01, TYPE_CLASS, eBackSender::handler, nullptr, 0)

eBackSender::eBackSender() : sender(nullptr), senderIndex(eRefCounter::INDEX_MASK), locked(false) {}

int eBackSender::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eBackSender::reply>(e, "reply", t);
        enumMethod<&eBackSender::lock>(e, "lock", t);
        enumMethod<&eBackSender::unlock>(e, "unlock", t);
        enumMethod<&eBackSender::getLastSenderZ>(e, "getLastSenderZ", t);
        enumMethod<&eBackSender::getMsgSender>(e, "getMsgSender", t);
    }
    return eObject::handler(self, msg);
}

void eBackSender::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    a->addListener(this, listenerHandler, nullptr, nullptr);
}

void eBackSender::end(Actor* a, State* s)
{
    // Also drops the held reference, so an ended gadget does not keep a sender alive.
    restart();
    Gadget::end(a, s);
}

void eBackSender::restart()
{
    sender = nullptr;
    senderIndex = eRefCounter::INDEX_MASK;
    heldSender = nullptr;
    locked = false;
}

int eBackSender::listenerHandler(eObject* self, eMsg* msg)
{
    eBackSender* b = static_cast<eBackSender*>(self);
    // While locked, newer messages pass by without replacing the sender the script is about to
    // answer.
    if (!b->locked)
    {
        b->sender = msg->sender;
        b->senderIndex = eRefCounter::INDEX_MASK;
        eRefCounter* held = nullptr;
        if (msg->sender && msg->sender->instanceOf(&eRefCounter::_TypeInfo))
        {
            eRefCounter* rc = static_cast<eRefCounter*>(msg->sender);
            b->senderIndex = rc->getObjectIndex();
            // An object whose count is 0 is not owned through counting (a
            // member or a static): a reference would destroy it on release.
            if (b->senderIndex == eRefCounter::INDEX_MASK && rc->getRefCount() > 0)
                held = rc;
        }
        b->heldSender = held;
    }
    return -1;
}

// Gives the remembered sender, or null when its slot in theObjects no longer holds the same
// address. Only the pointer values are compared, so a destroyed sender is not touched. A sender
// without an index is returned as stored.
eObject* eBackSender::liveSender() const
{
    if (!sender || senderIndex == eRefCounter::INDEX_MASK)
        return sender;
    int i = int(senderIndex);
    return i < theObjects.length() && theObjects[i] == sender ? sender : nullptr;
}

bool eBackSender::reply(eString n)
{
    eObject* to = liveSender();
    if (!to || !actor)
    {
        warn("msgSender is null");
        // The lock is cleared on failure too, otherwise a failed reply would freeze the remembered
        // sender.
        locked = false;
        return false;
    }
    eMsg msg(n);
    int answer = actor->send(to, &msg);
    locked = false;
    // A negative answer from send becomes false for the script; zero counts as success.
    return answer >= 0;
}

float eBackSender::getLastSenderZ()
{
    eObject* s = liveSender();
    if (s && s->instanceOf(&eTransform::_TypeInfo))
        return static_cast<eTransform*>(s)->getPos().z;
    return 0.0f;
}

eRefCounter* eBackSender::getMsgSender()
{
    eObject* s = liveSender();
    return s && s->instanceOf(&eRefCounter::_TypeInfo) ? static_cast<eRefCounter*>(s) : nullptr;
}
