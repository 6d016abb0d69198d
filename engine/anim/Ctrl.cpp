/*
 * Supplies the defaults that controllers inherit: identity comparison, a type-based hash, a
 * placeholder dump, and evaluation against a player. The player versions reduce to getValue at a
 * time, so a derived controller has to supply only that one. The type records of the four value
 * types are also defined and registered here, and the templates are instantiated at the end, after
 * the members they need.
 */
#include "engine/anim/Ctrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/Cloner.h"

#include <ostream>

E_TYPE_IMPL(eCtrlBase, eRefCounter, 0x9001, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eCtrlBase::_InstanceCount = 0;

eCtrlBase::eCtrlBase()
{
    ++_InstanceCount;
}

// The cloning constructor must count as well, because the destructor takes one off for every
// controller however it was made.
eCtrlBase::eCtrlBase(eCtrlBase& source, eCloner& cloner) : eRefCounter(source, cloner)
{
    ++_InstanceCount;
}

eCtrlBase::~eCtrlBase()
{
    --_InstanceCount;
}

void eCtrlBase::dump(std::ostream& os, int indent)
{
    for (int i = 0; i < indent; ++i)
        os << ' ';
    os << "[" << getType()->name << "] - ??? " << '\n';
}

bool eCtrlBase::isAnimated()
{
    return false;
}

bool eCtrlBase::equals(eObject* other)
{
    return other == this;
}

// Controllers of one class share this hash unless they override it; a class that overrides equals
// to compare contents needs a hash that agrees.
unsigned int eCtrlBase::hashcode() const
{
    return getType()->UID;
}

// The typed controllers carry flags 2: their factories make nothing.
static eObject* noObject()
{
    return nullptr;
}

template <>
eTypeInfo eCtrl<eSRP>::_TypeInfo("eCtrl<eSRP>", 0x9002, &eCtrlBase::_TypeInfo, &noObject, &eObject::handler,
                                 TYPE_ABSTRACT, nullptr, 0);
template <>
eTypeInfo eCtrl<ePoint3>::_TypeInfo("eCtrl<ePoint3>", 0x9003, &eCtrlBase::_TypeInfo, &noObject, &eObject::handler,
                                    TYPE_ABSTRACT, nullptr, 0);
template <>
eTypeInfo eCtrl<eQuat>::_TypeInfo("eCtrl<eQuat>", 0x9004, &eCtrlBase::_TypeInfo, &noObject, &eObject::handler,
                                  TYPE_ABSTRACT, nullptr, 0);
template <>
eTypeInfo eCtrl<float>::_TypeInfo("eCtrl<float>", 0x9006, &eCtrlBase::_TypeInfo, &noObject, &eObject::handler,
                                  TYPE_ABSTRACT, nullptr, 0);

namespace {
// The array exists for its initialisers, which register the types at program start. It stands
// below the four records because objects in one source file are initialised in order.
[[maybe_unused]] const unsigned int registered[] = {
    eTypeInfo::registerTypeInfo(&eCtrl<eSRP>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eCtrl<ePoint3>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eCtrl<eQuat>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eCtrl<float>::_TypeInfo),
};
}

// ---------------------------------------------------------------------------
// Evaluation against a player

float eCtrl_difference(float now, float before)
{
    return now - before;
}
ePoint3 eCtrl_difference(const ePoint3& now, const ePoint3& before)
{
    return now - before;
}
// An unchanged rotation gives (0, 0, 0, 0), not the identity quaternion, so the result must not be
// used as a rotation.
eQuat eCtrl_difference(const eQuat& now, const eQuat& before)
{
    return eQuat(now.x - before.x, now.y - before.y, now.z - before.z, now.w - before.w);
}
eSRP eCtrl_difference(const eSRP& now, const eSRP& before)
{
    return now - before;
}

template <class T>
T eCtrl<T>::getValue(eAnimate* clock)
{
    return getValue(clock ? clock->newest().innerTime : 0.0f);
}

template <class T>
T eCtrl<T>::getDelta(eAnimate* clock)
{
    // Both values are taken at time 0, which yields the "no change" result of whichever type T is.
    if (!clock)
        return eCtrl_difference(getValue(0.0f), getValue(0.0f));
    return getDelta(&clock->newest());
}

// Needs a non-null state. It reads the outer track times, while getValue by clock reads the inner
// time. With times 12 now and 10 before, the result is the value at 12 against the value at 10.
template <class T>
T eCtrl<T>::getDelta(eAnimState* s)
{
    return eCtrl_difference(getValue(s->outerTrackTime), getValue(s->prevOuterTrackTime));
}

template class eCtrl<float>;
template class eCtrl<ePoint3>;
template class eCtrl<eQuat>;
template class eCtrl<eSRP>;
