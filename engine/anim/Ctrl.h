// The root of every animated value: eCtrlBase, and eCtrl<T> for the four
// value types (float, point, rotation, scale-rotation-position).
//
// Controllers are shared, counted objects that answer their value at a time;
// evaluating one never changes it. Key, sampled and composite controllers
// derive from eCtrl<T>; nodes, texture transforms and cameras hold, archive,
// clone and evaluate them. This header needs only the core, so every module
// above the animation module may hold controllers.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Quat.h"
#include "engine/core/SRP.h"

#include <iosfwd>

class eCloner;

// The animation player of a pivot or scene (engine/anim/Animate.h). Nodes pass it
// through their update; a null clock means none.
class eAnimate;
struct eAnimState;

class eCtrlBase : public eRefCounter
{
    E_TYPE(eCtrlBase)
public:
    static int _InstanceCount; // live controllers

    eCtrlBase();
    eCtrlBase(eCtrlBase& source, eCloner& cloner);
    ~eCtrlBase() override;

    // indent spaces, "[", the class name, "] - ??? " and a line end.
    virtual void dump(std::ostream& os, int indent);
    // True when the value changes over time.
    virtual bool isAnimated();
    // The same animation: here only the same object.
    virtual bool equals(eObject* other);
    // Consistent with equals: here the class id.
    virtual unsigned int hashcode() const;
};

// A controller of values of type T. Never made from an archive by itself.
template <class T>
class eCtrl : public eCtrlBase
{
public:
    static eTypeInfo _TypeInfo;
    const eTypeInfo* getType() const override { return &_TypeInfo; }
    static const eTypeInfo* getClassType() { return &_TypeInfo; }

    eCtrl() = default;
    eCtrl(eCtrl& source, eCloner& cloner) : eCtrlBase(source, cloner) {}

    // The value at time t (animation frames).
    virtual T getValue(float t) = 0;
    // The value at the clock's current position: its newest state's inner
    // time (time 0 without a clock).
    virtual T getValue(eAnimate* clock);
    // The change over the clock's last step (of its newest state), and over
    // one state's last step: the value now minus the value one step before.
    virtual T getDelta(eAnimate* clock);
    virtual T getDelta(eAnimState* state);
};

template <>
eTypeInfo eCtrl<float>::_TypeInfo;
template <>
eTypeInfo eCtrl<ePoint3>::_TypeInfo;
template <>
eTypeInfo eCtrl<eQuat>::_TypeInfo;
template <>
eTypeInfo eCtrl<eSRP>::_TypeInfo;

// The evaluation against a player is compiled once, in AnimServices.cpp.
extern template class eCtrl<float>;
extern template class eCtrl<ePoint3>;
extern template class eCtrl<eQuat>;
extern template class eCtrl<eSRP>;

extern unsigned int eCtrlBase_ClassID;

// The change between two values of a controller: component-wise for floats,
// points and quaternions (not a rotation quotient), and the transform that
// carries before to now for eSRP.
float eCtrl_difference(float now, float before);
ePoint3 eCtrl_difference(const ePoint3& now, const ePoint3& before);
eQuat eCtrl_difference(const eQuat& now, const eQuat& before);
eSRP eCtrl_difference(const eSRP& now, const eSRP& before);
