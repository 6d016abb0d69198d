// What the scene graph needs of the animation subsystem: the clock a node is
// updated with, and the controllers that animate its values.
//
// Controllers are shared, counted objects that answer their value at a time;
// evaluating one never changes it. The animation subsystem derives the key
// and composite controllers from eCtrl<T> and gives getValue(eAnimate*) its
// body (the value at the player's current position); the scene graph only
// holds, archives, clones and evaluates them.
#pragma once

#include "core/Object.h"
#include "core/Quat.h"
#include "scene/SRP.h"

#include <iosfwd>

class eCloner;

// The animation player of a pivot or scene (anim/Animate.h). Nodes pass it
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
