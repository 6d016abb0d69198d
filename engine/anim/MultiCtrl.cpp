/*
 * Evaluates and blends the children of a multi controller for the four value types it is
 * instantiated with. Small overloads and specialisations supply what differs by type: the blend,
 * the rest value, the exact comparison and the start of the hash. Against a player, each active
 * state picks a child through childOf, the child gives a value or a delta, and blend folds it into
 * the running result. Nothing is cached between calls, so the result follows the player's states
 * as they stand at the call.
 */
#include "engine/anim/MultiCtrl.h"

#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"

#include <ostream>

template <>
eTypeInfo eMultiCtrl<eCtrl<eSRP>>::_TypeInfo("eMultiCtrl<eSRPCtrl>", 0x9010, &eCtrl<eSRP>::_TypeInfo,
                                             &eMultiCtrl<eCtrl<eSRP>>::newObject, &eObject::handler, TYPE_CLASS,
                                             nullptr, 0);
template <>
eTypeInfo eMultiCtrl<eCtrl<float>>::_TypeInfo("eMultiCtrl<eFloatCtrl>", 0x9012, &eCtrl<float>::_TypeInfo,
                                              &eMultiCtrl<eCtrl<float>>::newObject, &eObject::handler, TYPE_CLASS,
                                              nullptr, 0);
template <>
eTypeInfo eMultiCtrl<eCtrl<ePoint3>>::_TypeInfo("eMultiCtrl<ePoint3Ctrl>", 0x9013, &eCtrl<ePoint3>::_TypeInfo,
                                                &eMultiCtrl<eCtrl<ePoint3>>::newObject, &eObject::handler,
                                                TYPE_CLASS, nullptr, 0);
template <>
eTypeInfo eMultiCtrl<eCtrl<eQuat>>::_TypeInfo("eMultiCtrl<eRotationCtrl>", 0x9014, &eCtrl<eQuat>::_TypeInfo,
                                              &eMultiCtrl<eCtrl<eQuat>>::newObject, &eObject::handler, TYPE_CLASS,
                                              nullptr, 0);

namespace
{
// The array exists for its initialisers, which register the four types during static
// initialisation. It stands below the _TypeInfo definitions because these objects are built in
// order of definition, so each record is complete before it is registered.
[[maybe_unused]] const unsigned int registered[] = {
    eTypeInfo::registerTypeInfo(&eMultiCtrl<eCtrl<eSRP>>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eMultiCtrl<eCtrl<float>>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eMultiCtrl<eCtrl<ePoint3>>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eMultiCtrl<eCtrl<eQuat>>::_TypeInfo),
};

// r blended toward v by w.
float blend(float r, float v, float w)
{
    // w is not clamped: 0 keeps r, 1 gives v, and a weight outside that range extrapolates.
    return r * (1.0f - w) + v * w;
}
ePoint3 blend(const ePoint3& r, const ePoint3& v, float w)
{
    return r * (1.0f - w) + v * w;
}
eQuat blend(const eQuat& r, const eQuat& v, float w)
{
    eQuat q;
    q.slerp(r, v, w);
    return q;
}
// The parts blend separately: slerp for the rotation, the overloads above for position and scale.
eSRP blend(const eSRP& r, const eSRP& v, float w)
{
    eSRP s;
    s.rotation.slerp(r.rotation, v.rotation, w);
    s.position = blend(r.position, v.position, w);
    s.scale = blend(r.scale, v.scale, w);
    return s;
}

// The value of a missing child: what a node without a controller keeps.
template <class T>
T restValue();
template <>
float restValue<float>()
{
    return 0.0f;
}
template <>
ePoint3 restValue<ePoint3>()
{
    return ePoint3(0.0f);
}
template <>
eQuat restValue<eQuat>()
{
    return eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}
template <>
eSRP restValue<eSRP>()
{
    return eSRP(eCtorIDENTITY);
}

bool differs(float a, float b)
{
    return a != b;
}
bool differs(const ePoint3& a, const ePoint3& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}
// Compares component by component, so q and -q count as different although they are the same
// rotation.
bool differs(const eQuat& a, const eQuat& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}
bool differs(const eSRP& a, const eSRP& b)
{
    return a != b;
}

// The start value differs by value type, so even controllers without children hash apart by type.
template <class T>
constexpr unsigned int hashBase();
template <>
constexpr unsigned int hashBase<eSRP>()
{
    return 0xEFC6E6A0u;
}
template <>
constexpr unsigned int hashBase<float>()
{
    return 0x1DF8DCD4u;
}
template <>
constexpr unsigned int hashBase<ePoint3>()
{
    return 0x59EA967Cu;
}
template <>
constexpr unsigned int hashBase<eQuat>()
{
    return 0x77E37350u;
}

// Swaps the two halves: 0x12345678 becomes 0x56781234.
unsigned int rotl16(unsigned int h)
{
    return (h << 16) | (h >> 16);
}
} // namespace

// A change made to a child through one copy shows in the other.
template <class C>
eMultiCtrl<C>::eMultiCtrl(eMultiCtrl& s, eCloner& cloner) : C(s, cloner), children(s.children)
{
}

template <class C>
eObject* eMultiCtrl<C>::clone(eCloner& cloner)
{
    return new eMultiCtrl(*this, cloner);
}

// A negative track falls back too. The result is still null when entry 0 itself is empty, so
// callers test it.
template <class C>
C* eMultiCtrl<C>::childOf(int track) const
{
    if (track >= 0 && track < children.count && children[track])
        return children[track];
    return children.count > 0 ? children[0].get() : nullptr;
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::getValue(float t)
{
    C* c = childOf(0);
    return c ? c->getValue(t) : restValue<T>();
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::getValue(eAnimate* a)
{
    if (!a)
        return getValue(0.0f);
    // Remains the result when no state is active.
    T r = restValue<T>();
    for (int n = 0; n < a->activeCount; ++n)
    {
        // The states lie in a ring of four and the walk ends at newestIndex. With newestIndex 1
        // and three active states the indices are (1 + 5 - 3 + n) & 3 = 3, 0, 1. The 5 keeps the
        // sum positive for up to four states.
        const eAnimState& s = a->states[(a->newestIndex + 5 - a->activeCount + n) & 3];
        C* c = childOf(s.trackIndex);
        const T v = c ? c->getValue(s.innerTime) : restValue<T>();
        // The oldest state's weight is ignored, as its value is the base. Values 10, 20 and 0, the
        // last two with weights 0.25 and 0.5, give 10, then 12.5, then 6.25.
        r = n == 0 ? v : blend(r, v, s.weight);
    }
    return r;
}

// Blends the deltas of the states instead of subtracting two blended values, so a weight that
// changes between frames adds no movement of its own.
template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::getDelta(eAnimate* a)
{
    if (!a)
        return eCtrl_difference(getValue(0.0f), getValue(0.0f));
    T r = restValue<T>();
    for (int n = 0; n < a->activeCount; ++n)
    {
        eAnimState& s = a->states[(a->newestIndex + 5 - a->activeCount + n) & 3];
        const T v = getDelta(&s);
        r = n == 0 ? v : blend(r, v, s.weight);
    }
    return r;
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::getDelta(eAnimState* s)
{
    C* c = childOf(s->trackIndex);
    if (!c)
        return eCtrl_difference(restValue<T>(), restValue<T>());
    // Takes the outer track times, not the innerTime that getValue uses; the current value goes
    // first, the previous one second.
    return eCtrl_difference(c->getValue(s->outerTrackTime), c->getValue(s->prevOuterTrackTime));
}

// Children that hold still but differ from child 0 at time 0 count as animated, since a change of
// track then changes the value. Empty entries are skipped because childOf gives child 0 for them.
template <class C>
bool eMultiCtrl<C>::isAnimated()
{
    C* first = childOf(0);
    if (!first)
        return false;
    if (first->isAnimated())
        return true;
    const T r = first->getValue(0.0f);
    for (int i = 0; i < children.count; ++i)
    {
        C* c = children[i];
        if (c && (c->isAnimated() || differs(c->getValue(0.0f), r)))
            return true;
    }
    return false;
}

template <class C>
bool eMultiCtrl<C>::equals(eObject* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (!other->instanceOf(&_TypeInfo))
        return false;
    eMultiCtrl* o = static_cast<eMultiCtrl*>(other);
    if (children.count != o->children.count)
        return false;
    for (int i = 0; i < children.count; ++i)
    {
        C* a = children[i];
        C* b = o->children[i];
        // The same pointer or two empty entries match without a deeper comparison, which is the
        // path for children shared by clones.
        if (a != b && (!a || !b || !a->equals(b)))
            return false;
    }
    return true;
}

// Rotating before each child brings its position into the hash; an empty entry adds 0 but still
// rotates. 0x9010 is the same for all four types, and hashBase tells them apart.
template <class C>
unsigned int eMultiCtrl<C>::hashcode() const
{
    unsigned int h = (unsigned(children.count) + hashBase<T>()) ^ 0x9010u;
    for (int i = 0; i < children.count; ++i)
        h = rotl16(h) ^ (children[i] ? children[i]->hashcode() : 0u);
    return h;
}

template <class C>
void eMultiCtrl<C>::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent).c_str() << "[" << getType()->name << "] " << children.count << " keys" << '\n';
    for (int i = 0; i < children.count; ++i)
    {
        C* c = children[i];
        // Only neighbours are compared: the children A, A, B, A print A in full, then as an
        // instance line, then B, then A in full again.
        if (i > 0 && c && c == children[i - 1].get())
            os << eString(' ', indent + 2).c_str() << "[" << c->getType()->name << "]" << static_cast<void*>(c)
               << " <instance>" << '\n';
        else if (c)
            c->dump(os, indent + 2);
    }
}

template <class C>
void eMultiCtrl<C>::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << children;
}

// The member bodies are defined in this file, so the header's extern templates rely on these
// lines. Another value type also needs its own _TypeInfo, blend, restValue, differs and hashBase.
template class eMultiCtrl<eCtrl<eSRP>>;
template class eMultiCtrl<eCtrl<float>>;
template class eMultiCtrl<eCtrl<ePoint3>>;
template class eMultiCtrl<eCtrl<eQuat>>;
