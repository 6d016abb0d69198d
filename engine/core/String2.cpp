/*
 * Wraps an eString in a reference-counted object that can be archived and cloned, and reads text
 * from a message that carries either such an object or the string itself.
 */
#include "engine/core/String2.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"

E_TYPE_IMPL(eString2, eRefCounter, 0x1320F152, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eString2::vhandler(eMsg* msg)
{
    return eObject::handler(this, msg);
}

void eString2::serialize(eArchive& ar)
{
    // The base part precedes the text in the archive; swapping the two changes the stored layout.
    eObject::serialize(ar);
    ar << value;
}

eObject* eString2::clone(eCloner& cloner)
{
    eString2* copy = new eString2(value);
    cloner.addInstance(this, copy);
    return copy;
}

bool eGetMessageText(eMsg* msg, eString& text)
{
    if (msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* value = static_cast<eRefMsg*>(msg)->getParam();
        // A null parameter or another type returns false and leaves the caller's text unchanged.
        if (value && value->instanceOf(&eString2::_TypeInfo))
        {
            text = static_cast<eString2*>(value)->value;
            return true;
        }
        return false;
    }
    if (msg->instanceOf(&eStringMsg::_TypeInfo))
    {
        text = static_cast<eStringMsg*>(msg)->value;
        return true;
    }
    return false;
}
