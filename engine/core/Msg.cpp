/*
 * Implements the message types, the readers that get numbers out of them, their archive forms and
 * the typed send helpers. A helper puts its value in a counted box, wraps that in an eRefMsg and
 * passes it to send(), with box and message both on the stack. On the receiving side
 * eGetMessageNumber and eGetMessageInt accept a message with its own number field as well as one
 * carrying a box, so a handler need not know which form was sent.
 */
#include "engine/core/Msg.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Gadget.h"
#include "engine/core/MathUtil.h"

#include <cstring>

// Registered in this order.
E_TYPE_IMPL(eMsg, eRefCounter, 0x1020F040, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFloatMsg, eMsg, 0x1020F041, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eStringMsg, eMsg, 0x1020F042, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eBoolMsg, eMsg, 0x1020F045, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eIntMsg, eMsg, 0x1020F046, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eObjectMsg, eRefMsg, 0x1020F050, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eRefMsg, eMsg, 0x1020F049, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFloat, eRefCounter, 0x1020F152, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eInt, eRefCounter, 0x1020F156, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(ePoint3Msg, eMsg, 0x1020F044, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eBoxMsg, eMsg, 0x1020F047, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eQuatMsg, eMsg, 0x1020F048, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eRangeMsg, eMsg, 0x1020F051, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eFloatTriple, eRefCounter, 0x1020F154, TYPE_CLASS, &eObject::handler, nullptr, 0)

bool eMsg::equals(const char* n) const
{
    return std::strcmp(name, n) == 0;
}

// --- Numbers in messages -------------------------------------------------------

namespace
{
// Null both for a message that is no eRefMsg and for one carrying nothing; callers treat the two
// alike. No reference is added for the caller.
eObject* carriedValue(eMsg* msg)
{
    return msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
}
} // namespace

bool eGetNumber(eObject* value, float& out)
{
    if (!value)
        return false;
    if (value->instanceOf(&eFloat::_TypeInfo))
    {
        out = static_cast<eFloat*>(value)->value;
        return true;
    }
    if (value->instanceOf(&eInt::_TypeInfo))
    {
        out = float(static_cast<eInt*>(value)->value);
        return true;
    }
    // A Gadget is asked for its number, and its answer decides the result.
    return value->instanceOf(&Gadget::_TypeInfo) && static_cast<Gadget*>(value)->getNumber(out);
}

bool eGetMessageNumber(eMsg* msg, float& out)
{
    if (msg->instanceOf(&eFloatMsg::_TypeInfo))
    {
        out = static_cast<eFloatMsg*>(msg)->value;
        return true;
    }
    if (msg->instanceOf(&eIntMsg::_TypeInfo))
    {
        out = float(static_cast<eIntMsg*>(msg)->value);
        return true;
    }
    return eGetNumber(carriedValue(msg), out);
}

// Integers are read directly before the float route is tried, because a float holds whole numbers
// exactly only up to 16777216: 16777217 would come back as 16777216.
bool eGetMessageInt(eMsg* msg, int& out)
{
    if (msg->instanceOf(&eIntMsg::_TypeInfo))
    {
        out = static_cast<eIntMsg*>(msg)->value;
        return true;
    }
    eObject* value = carriedValue(msg);
    if (value && value->instanceOf(&eInt::_TypeInfo))
    {
        out = static_cast<eInt*>(value)->value;
        return true;
    }
    float f = 0.0f;
    if (!eGetMessageNumber(msg, f))
        return false;
    out = eFloatToInt(f);
    return true;
}

// Changes only a message with its own int field. An eInt carried by an eRefMsg is left as it is
// and the answer is false.
bool eSetMessageInt(eMsg* msg, int value)
{
    if (!msg->instanceOf(&eIntMsg::_TypeInfo))
        return false;
    static_cast<eIntMsg*>(msg)->setValue(value);
    return true;
}

// --- Archive forms -------------------------------------------------------------

void eMsg::serialize(eArchive& ar)
{
    // The order of these calls is the archive's layout; the derived messages call this first and
    // then add their value.
    eObject::serialize(ar);
    ar << name;
    ar.serializeObject(sender);
    // The message holds no reference to its sender, unlike the value of an eRefMsg.
    ar.noteUncounted(this, sender);
}

void eFloatMsg::serialize(eArchive& ar)
{
    eMsg::serialize(ar);
    ar << value;
}

void eStringMsg::serialize(eArchive& ar)
{
    eMsg::serialize(ar);
    ar << value;
}

void eBoolMsg::serialize(eArchive& ar)
{
    eMsg::serialize(ar);
    ar << value;
}

void eIntMsg::serialize(eArchive& ar)
{
    eMsg::serialize(ar);
    ar << value;
}

eRefMsg::eRefMsg(const eString& n, eRefCounter* v) : eMsg(n), value(v)
{
    // Paired with the release in the destructor; null is allowed and counts nothing.
    if (value)
        value->addRef();
}

eRefMsg::~eRefMsg()
{
    if (value)
        value->release();
}

void eRefMsg::serialize(eArchive& ar)
{
    eMsg::serialize(ar);
    ar.noteCountedPointer(value);
    // Loading may replace the pointer, so a copy is passed and the member still names the old
    // value, whose reference has to be given up below.
    eRefCounter* v = value;
    ar.serializeObject(v);
    if (ar.isLoading() && v != value)
    {
        // The new reference first: the old value may be all that keeps it.
        if (v)
            v->addRef();
        // The member is switched before the release, so whatever the release sets off no longer
        // finds the old pointer here.
        eRefCounter* old = value;
        value = v;
        if (old)
            old->release();
    }
}

void eFloat::serialize(eArchive& ar)
{
    ar << value;
}

eObject* eFloat::clone(eCloner& cloner)
{
    return new eFloat(*this, cloner);
}

void eInt::serialize(eArchive& ar)
{
    ar << value;
}

eObject* eInt::clone(eCloner& cloner)
{
    return new eInt(*this, cloner);
}

void eFloatTriple::serialize(eArchive& ar)
{
    ar << x << y << z;
}

eObject* eFloatTriple::clone(eCloner& cloner)
{
    return new eFloatTriple(*this, cloner);
}

// --- Sending -------------------------------------------------------------------

namespace {

// A box built for one typed send: it starts with one reference that belongs
// to the send itself and is never released, so counting never frees it.
template <class Box>
struct StackBox : Box
{
    template <class... A>
    explicit StackBox(A... a) : Box(a...)
    {
        // The count stays above zero: the eRefMsg raises it from 1 to 2 and its destructor brings
        // it back to 1, so release() never tries to delete an object on the stack. The box ends
        // with the send, so a receiver that needs the value later must copy it.
        this->addRef();
    }
};

} // namespace

int eObject::sendv(eObject* target, const char* name)
{
    // Carries no value, so the number readers answer false for it.
    eMsg msg{eString(name)};
    return send(target, &msg);
}

int eObject::sendi(eObject* target, const char* name, int v)
{
    StackBox<eInt> box(v);
    // Declared after the box and therefore destroyed before it, so the message drops its reference
    // while the box still exists. The other boxed sends rely on the same order.
    eRefMsg msg(eString(name), &box);
    return send(target, &msg);
}

int eObject::sendf(eObject* target, const char* name, float v)
{
    StackBox<eFloat> box(v);
    eRefMsg msg(eString(name), &box);
    return send(target, &msg);
}

int eObject::send3f(eObject* target, const char* name, const ePoint3& p)
{
    StackBox<eFloatTriple> box(p);
    eRefMsg msg(eString(name), &box);
    return send(target, &msg);
}

int eObject::sendr(eObject* target, const char* name, eRefCounter* r)
{
    // The message holds its own reference to r while the send runs; r may be null.
    eRefMsg msg(eString(name), r);
    return send(target, &msg);
}
