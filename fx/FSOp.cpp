#include "fx/FSOp.h"

#include "core/EnumMsg.h"
#include "core/Msg.h"
#include "core/Property.h"

// Only the kinds derived from it are made: the factory yields nothing.
E_TYPE_IMPL(eFSOp, Gadget, 0xFF777789, TYPE_ABSTRACT, &eFSOp::handler, nullptr, 0)

eFSOp::eFSOp() : color(1.0f, 1.0f, 1.0f) {}

eFSOp::~eFSOp() = default;

void eFSOp::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
}

void eFSOp::end(Actor* a, State* s)
{
    Gadget::end(a, s);
}

const char* eFSOp::isPostDrawCallbackRequired()
{
    return "";
}

int eFSOp::handler(eObject* self, eMsg* msg)
{
    const int alphaAt = E_OFFSETOF(eFSOp, alpha);
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            static_cast<eEnumMsg*>(msg)->enumMsg("setColor", &eFloatTriple::_TypeInfo);
            // Declaring reads nothing of the value, and the class is also
            // enumerated without an object: a scratch value declares.
            eFloatValue declaring;
            declaring.handler(self, alphaAt, "alpha", msg, 0.0f);
        }
        return eObject::handler(self, msg);
    }
    if (!self)
        return eObject::handler(self, msg);
    eFSOp* op = static_cast<eFSOp*>(self);
    if (msg->equals("setColor") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eFloatTriple::_TypeInfo))
        {
            const eFloatTriple* t = static_cast<const eFloatTriple*>(v);
            op->color.set(t->x, t->y, t->z);
            return 1;
        }
    }
    const int r = op->alpha.handler(self, alphaAt, "alpha", msg, 0.0f);
    if (r != -1)
        return r;
    return eObject::handler(self, msg);
}
