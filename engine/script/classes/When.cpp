/*
 * Decides whether a state's handler accepts a message, and runs its body if so. The base class
 * tests the message name; the actor class and gadget kinds call that test first and then check who
 * sent the message. Message and sender are stored as small indices, into the string pool or the
 * actor's gadgets, so the tests look them up at the time a message arrives.
 */
#include "engine/script/classes/When.h"
#include "engine/core/ScriptCounters.h"

#include "engine/core/Msg.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/Fnct.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <ostream>

E_TYPE_IMPL(When, eRefCounter, 0x2200D, TYPE_ABSTRACT, eObject::handler, nullptr, 0)
E_TYPE_IMPL(WhenActorClass, When, 0x2202D, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(WhenGadget, When, 0x2205D, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(WhenMe, When, 0x2204E, TYPE_CLASS, eObject::handler, nullptr, 0)
E_TYPE_IMPL(WhenWorld, When, 0x2204D, TYPE_CLASS, eObject::handler, nullptr, 0)

namespace
{
const eString& poolString(int i)
{
    // Static, so that the reference returned for an index outside the pool outlives the call.
    static const eString none;
    return (i >= 0 && i < Script::_stringPool.length()) ? Script::_stringPool[i] : none;
}
} // namespace

When::When() : message(0), sender(0), isNew(1) {}

// Both values are narrowed to short, so pool indices and gadget slots must not exceed 32767.
When::When(int msg, int snd) : message(short(msg)), sender(short(snd)), isNew(1) {}

// A clone refers to the same body as its source and has isNew 0, which tells it from a handler
// built by the other constructors.
When::When(When& source, eCloner&) : body(source.body), message(source.message), sender(source.sender), isNew(0) {}

When::~When() = default;

eObject* When::clone(eCloner&)
{
    // The base has no sender kind to copy; the concrete kinds override this.
    return nullptr;
}

bool When::equals(eObject*)
{
    return false;
}

eString When::getSenderAsString(ScriptInstance*) const
{
    return eString();
}

bool When::canConsumeMsg(eMsg* msg, ScriptInstance*)
{
    // Counts every name comparison, including those that fail.
    ++g_scriptCounters.nameTests;
    return msg->name == poolString(message);
}

int When::consume(eMsg*, State* state, ScriptInstance* actor)
{
    // A handler without a body still consumes the message.
    if (body)
        state->executeCode(body, actor, false);
    return 1;
}

void When::dump(ScriptInstance* actor, State* state, std::ostream& out, int indent)
{
    for (int i = 0; i < indent; ++i)
        out << ' ';
    out << "when " << getSenderAsString(actor).c_str() << '.' << poolString(message).c_str() << "()\n";
    // Without an actor the body is dumped with a null script.
    if (body)
        body->dump(actor ? actor->script.get() : nullptr, state, out, indent + 4, false);
}

namespace
{
template <class T>
bool sameHandler(const T* self, eObject* other, bool withSender)
{
    // The exact type has to match, which also makes the cast below valid.
    if (!other || other->getType() != self->getType())
        return false;
    const T* o = static_cast<const T*>(other);
    // Compares indices, not texts: two gadget handlers for message 5 on slots 2 and 3 differ. The
    // "me" and "world" kinds leave the sender out, as their class already tells it.
    return o->message == self->message && (!withSender || o->sender == self->sender);
}
} // namespace

bool WhenActorClass::equals(eObject* other) { return sameHandler(this, other, true); }
bool WhenGadget::equals(eObject* other) { return sameHandler(this, other, true); }
bool WhenMe::equals(eObject* other) { return sameHandler(this, other, false); }
bool WhenWorld::equals(eObject* other) { return sameHandler(this, other, false); }

bool WhenActorClass::canConsumeMsg(eMsg* msg, ScriptInstance* actor)
{
    // The sender is looked at only after the name has matched; one that does not cast to a
    // ScriptInstance is refused.
    ScriptInstance* from = When::canConsumeMsg(msg, actor) ? ScriptInstance::cast(msg->sender) : nullptr;
    if (!from)
        return false;
    return from->isKindOf(poolString(sender).c_str());
}

eString WhenActorClass::getSenderAsString(ScriptInstance*) const
{
    return eString("<actor ") + poolString(sender) + ">";
}

bool WhenGadget::canConsumeMsg(eMsg* msg, ScriptInstance* actor)
{
    // The slot is checked against this actor's gadgets before it is used as an index below.
    if (!When::canConsumeMsg(msg, actor) || sender < 0 || sender >= actor->gadgets.length())
        return false;
    // Requires a sender first, so a message without one cannot match an empty gadget slot.
    return msg->sender && msg->sender == static_cast<eObject*>(actor->gadgets[sender].get());
}

eString WhenGadget::getSenderAsString(ScriptInstance* actor) const
{
    // An actor is needed to turn the slot into a name; without one the dump shows no sender.
    if (!actor || sender < 0 || sender >= actor->gadgets.length() || !actor->gadgets[sender])
        return eString();
    return actor->gadgets[sender]->getName();
}
