// The keyframe controllers: time-sorted keys of floats, points or rotations,
// interpolated between neighbours (cubic Hermite for floats and points, a
// cubic Bezier on the quaternion components for rotations) and extended
// before the first and after the last key by an out-of-range type.
//
// Rotation keys keep their quaternions as four signed 16-bit components, each
// standing for c / 32768: half the room of floats. Every rotation sum decodes
// on the fly.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"

class eArchive;

// The root of every key: its time in frames. Live keys are counted.
struct eKeyBase
{
    static int _InstanceCount;

    float time;

    eKeyBase() : time(0.0f) { ++_InstanceCount; }
    explicit eKeyBase(float t) : time(t) { ++_InstanceCount; }
    eKeyBase(const eKeyBase& k) : time(k.time) { ++_InstanceCount; }
    eKeyBase& operator=(const eKeyBase&) = default;
    ~eKeyBase() { --_InstanceCount; }
};

// A quaternion of four 16-bit components, each c / 32768.
struct eQuat16
{
    short x, y, z, w;

    // f * 32768 truncated toward zero, clamped to -32768..32767.
    static short encode(float f);
    static eQuat16 encode(const eQuat& q);
    eQuat decode() const;
};

// The value and the two tangents of a key.
template <class V>
struct eKeyData
{
    V value, inTangent, outTangent;
};

// Rotation keys store their three quaternions compactly; inTangent and
// outTangent are the inner control points of the Bezier segments that end
// and begin at the key.
template <>
struct eKeyData<eQuat>
{
    eQuat16 value, inTangent, outTangent;
};

// How a key stores a value of type T.
template <class T>
struct eKeyStore
{
    static T put(const T& v) { return v; }
    static T get(const T& v) { return v; }
};
template <>
struct eKeyStore<eQuat>
{
    static eQuat16 put(const eQuat& q) { return eQuat16::encode(q); }
    static eQuat get(const eQuat16& q) { return q.decode(); }
};

template <class T, class D>
struct eKey : eKeyBase, D
{
    typedef T ValueType;
    static int _InstanceCount; // live keys of this kind

    eKey() : eKeyBase(), D() { ++_InstanceCount; }
    eKey(float t, const T& v, const T& in, const T& out)
        : eKeyBase(t), D{eKeyStore<T>::put(v), eKeyStore<T>::put(in), eKeyStore<T>::put(out)}
    {
        ++_InstanceCount;
    }
    eKey(const eKey& k) : eKeyBase(k), D(k) { ++_InstanceCount; }
    eKey& operator=(const eKey&) = default;
    ~eKey() { --_InstanceCount; }

    T getValue() const { return eKeyStore<T>::get(this->value); }
    T getIn() const { return eKeyStore<T>::get(this->inTangent); }
    T getOut() const { return eKeyStore<T>::get(this->outTangent); }
};

template <class T, class D>
int eKey<T, D>::_InstanceCount = 0;

typedef eKey<float, eKeyData<float>> eFloatKey;
typedef eKey<ePoint3, eKeyData<ePoint3>> ePoint3Key;
typedef eKey<eQuat, eKeyData<eQuat>> eRotationKey;

// What a leaf does outside its key range (ortBefore at or before the first
// key, ortAfter everywhere else).
enum eOutOfRangeType : int
{
    ORT_HOLD = 0,
    ORT_CYCLE = 1,
    ORT_LOOP = 2, // as cycle
    ORT_PING_PONG = 3,
    ORT_LINEAR = 4,
    ORT_RELATIVE_REPEAT = 5
};

template <class K>
class eLeafCtrl : public eCtrl<typename K::ValueType>
{
public:
    typedef typename K::ValueType T;

    static eTypeInfo _TypeInfo;
    static eObject* newObject() { return new eLeafCtrl(); }
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    const eTypeInfo* getType() const override { return &_TypeInfo; }

    eLeafCtrl();
    eLeafCtrl(eLeafCtrl& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    // A deep copy: the clone shares nothing with its source.
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    bool isAnimated() override { return keys.count > 0; }
    bool equals(eObject* other) override;
    unsigned int hashcode() const override;

    T getValue(float t) override;
    using eCtrl<T>::getValue;

    // Appends a key (keys are taken in the order given).
    void addKey(const K& k) { keys.add(k); }

    int ortBefore;
    int ortAfter;
    eArray<K> keys;
    T defaultValue; // the value without keys; all zero when made
};

typedef eLeafCtrl<eFloatKey> eFloatLeafCtrl;
typedef eLeafCtrl<ePoint3Key> ePoint3LeafCtrl;
typedef eLeafCtrl<eRotationKey> eRotationLeafCtrl;

template <>
eTypeInfo eLeafCtrl<eFloatKey>::_TypeInfo;
template <>
eTypeInfo eLeafCtrl<ePoint3Key>::_TypeInfo;
template <>
eTypeInfo eLeafCtrl<eRotationKey>::_TypeInfo;

extern template class eLeafCtrl<eFloatKey>;
extern template class eLeafCtrl<ePoint3Key>;
extern template class eLeafCtrl<eRotationKey>;

// The key of a bisection search for t: an exact hit, else the last key whose
// time is below t, or 0 when t lies before every key.
int eLeafCtrl_find(float t, eArray<eFloatKey>& keys);
