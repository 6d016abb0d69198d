// eMultiCtrl<C>: one child controller per animation track of the owning
// player. Against a player it evaluates the child of every active state's
// track at that state's inner time, from the oldest state to the newest, and
// blends each newer value over the result by the newer state's weight
// (linearly; rotations by slerp).
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Ref.h"

#include <utility>

class eArchive;

template <class C>
class eMultiCtrl : public C
{
public:
    typedef decltype(std::declval<C&>().getValue(0.0f)) T;
    typedef C ChildType;

    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new eMultiCtrl(); }
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    const eTypeInfo* getType() const override { return &_TypeInfo; }

    eMultiCtrl() = default;
    // Shallow: the copy refers to the same children.
    eMultiCtrl(eMultiCtrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override;
    bool equals(eObject* other) override;
    unsigned int hashcode() const override;

    // Child 0 at t.
    T getValue(float t) override;
    T getValue(eAnimate* player) override;
    T getDelta(eAnimate* player) override;
    T getDelta(eAnimState* state) override;

    // The child that animates a track. A track without a child (a short or
    // sparse child array from a file) takes child 0; null when there is none.
    C* childOf(int track) const;
    int addTrack(C* child) { return children.add(eRef<C>(child)); }

    eArray<eRef<C>> children;
};

typedef eMultiCtrl<eCtrl<eSRP>> eMultiSRPCtrl;
typedef eMultiCtrl<eCtrl<float>> eMultiFloatCtrl;
typedef eMultiCtrl<eCtrl<ePoint3>> eMultiPoint3Ctrl;
typedef eMultiCtrl<eCtrl<eQuat>> eMultiRotationCtrl;

template <>
eTypeInfo eMultiCtrl<eCtrl<eSRP>>::_TypeInfo;
template <>
eTypeInfo eMultiCtrl<eCtrl<float>>::_TypeInfo;
template <>
eTypeInfo eMultiCtrl<eCtrl<ePoint3>>::_TypeInfo;
template <>
eTypeInfo eMultiCtrl<eCtrl<eQuat>>::_TypeInfo;

extern template class eMultiCtrl<eCtrl<eSRP>>;
extern template class eMultiCtrl<eCtrl<float>>;
extern template class eMultiCtrl<eCtrl<ePoint3>>;
extern template class eMultiCtrl<eCtrl<eQuat>>;
