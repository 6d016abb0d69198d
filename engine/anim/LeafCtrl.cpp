/*
 * Evaluates key tracks of floats, points and rotations, and compares, hashes, prints and archives
 * them. One template body serves the three kinds; what differs between them sits in overloaded
 * helpers and in LeafKind, picked by the key or value type. getValue first maps the time into the
 * range of the keys according to the out-of-range type, then finds the segment, interpolates it
 * and applies the offset of a relative repeat. The search bisects, so the keys have to be in
 * ascending order of time.
 */
#include "engine/anim/LeafCtrl.h"

#include "engine/anim/AnimMath.h"
#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "engine/core/MathUtil.h"

#include <cmath>
#include <ostream>

int eKeyBase::_InstanceCount = 0;

// ---------------------------------------------------------------------------
// Compact quaternions

short eQuat16::encode(float f)
{
    // The factor makes 1.0 into 32768, one more than a short holds, so it is clamped to 32767 and
    // decodes to about 0.99997. -1.0 and 0.5 survive exactly.
    const int32_t c = eFloatToInt(f * 32768.0f);
    return short(c < -32768 ? -32768 : c > 32767 ? 32767 : c);
}

eQuat16 eQuat16::encode(const eQuat& q)
{
    return eQuat16{encode(q.x), encode(q.y), encode(q.z), encode(q.w)};
}

eQuat eQuat16::decode() const
{
    const float k = 1.0f / 32768.0f;
    return eQuat(float(x) * k, float(y) * k, float(z) * k, float(w) * k);
}

// ---------------------------------------------------------------------------
// Per-kind arithmetic: Hermite segments for floats and points, Bezier
// segments and integer-angle turns for rotations.

namespace
{
template <class K>
int findKey(float t, const eArray<K>& k)
{
    // Finds the last key at or before t, or 0 when t precedes them all or there are no keys. For
    // times 0, 10, 20 and t = 12, mid is 1 (lo becomes 1), then 2 (hi becomes 1), and the answer
    // is 1.
    int lo = 0, hi = k.count - 1;
    while (lo < hi)
    {
        // Rounding up is needed because lo is set to mid: with lo 0 and hi 1, rounding down would
        // pick 0 again and never end.
        const int mid = (lo + hi + 1) / 2;
        if (k[mid].time == t)
            return mid;
        if (k[mid].time < t)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

template <class V>
V hermite(const V& v0, const V& out0, const V& in1, const V& v1, float s)
{
    // The weights give exactly v0 at s = 0 and v1 at s = 1. Halfway they are 0.5 and 0.5 for the
    // values, 0.125 for out0 and -0.125 for in1.
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h11 = s3 - s2;
    return v0 * h00 + v1 * h01 + out0 * h10 + in1 * h11;
}

float segment(const eFloatKey& a, const eFloatKey& b, float s)
{
    return hermite(a.value, a.outTangent, b.inTangent, b.value, s);
}
ePoint3 segment(const ePoint3Key& a, const ePoint3Key& b, float s)
{
    return hermite(a.value, a.outTangent, b.inTangent, b.value, s);
}
eQuat segment(const eRotationKey& a, const eRotationKey& b, float s)
{
    // For rotations the tangents are not slopes but the two inner control points of the curve,
    // themselves quaternions. The weights add up to 1, yet a blend of unit quaternions is shorter
    // than 1, hence the normalising.
    const eQuat p0 = a.getValue(), p1 = a.getOut(), p2 = b.getIn(), p3 = b.getValue();
    const float r = 1.0f - s;
    const float w0 = r * r * r, w1 = 3.0f * s * r * r, w2 = 3.0f * s * s * r, w3 = s * s * s;
    const eQuat q(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
                  w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z, w0 * p0.w + w1 * p1.w + w2 * p2.w + w3 * p3.w);
    return eAnimMath::normalized(q);
}

// The linear extension: the end key's tangent as change per frame, over the
// positive distance from the end key.
float extend(float v, float tangent, float distance)
{
    return v + tangent * distance;
}
ePoint3 extend(const ePoint3& v, const ePoint3& tangent, float distance)
{
    return v + tangent * distance;
}
// Rotations turn at the constant speed of the tangent's angle per frame; the
// turn is added to the end value component-wise.
eQuat extend(const eQuat& v, const eQuat& tangent, float distance)
{
    ePoint3 axis;
    int angle;
    eAnimMath::toAxisAngle(eAnimMath::normalized(tangent), axis, angle);
    angle = eFloatToInt(float(angle) * distance);
    const eQuat r = eAnimMath::fromAxisAngle(axis, angle);
    return eQuat(v.x + r.x, v.y + r.y, v.z + r.z, v.w + r.w);
}

// The offset of c completed repetitions of a relative repeat, and how it
// applies to a value.
float repeatOffset(float first, float last, float c)
{
    // From 2 to 5 with c = 2 the offset is 6. c is negative for times before the first key.
    return c * (last - first);
}
ePoint3 repeatOffset(const ePoint3& first, const ePoint3& last, float c)
{
    return (last - first) * c;
}
eQuat repeatOffset(const eQuat& first, const eQuat& last, float c)
{
    // The turn from the first to the last rotation is repeated by scaling its angle about a fixed
    // axis: 30 degrees with c = 3 become 90.
    ePoint3 axis;
    int angle;
    eAnimMath::toAxisAngle(eAnimMath::normalized(last / first), axis, angle);
    return eAnimMath::fromAxisAngle(axis, eFloatToInt(float(angle) * c));
}
float noOffset(float)
{
    return 0.0f;
}
ePoint3 noOffset(const ePoint3&)
{
    return ePoint3(0.0f);
}
eQuat noOffset(const eQuat&)
{
    // The neutral element has to match applyOffset, which multiplies rotations, so it is the
    // identity here and zero for the kinds that add.
    return eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}
float applyOffset(float v, float o)
{
    return v + o;
}
ePoint3 applyOffset(const ePoint3& v, const ePoint3& o)
{
    return v + o;
}
eQuat applyOffset(const eQuat& v, const eQuat& o)
{
    return eAnimMath::hamilton(v, o);
}

bool near(float a, float b, float tol)
{
    return std::fabs(a - b) < tol;
}
bool near(const ePoint3& a, const ePoint3& b, float tol)
{
    return near(a.x, b.x, tol) && near(a.y, b.y, tol) && near(a.z, b.z, tol);
}
// Rotations compare decoded, within the tolerance inclusive.
bool near(const eQuat& a, const eQuat& b, float tol)
{
    // The signs count: q and -q compare as different although they describe the same rotation.
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
           std::fabs(a.w - b.w) <= tol;
}

void writeValue(std::ostream& os, float v)
{
    os << v;
}
void writeValue(std::ostream& os, const ePoint3& v)
{
    os << v.x << ", " << v.y << ", " << v.z;
}
void writeValue(std::ostream& os, const eQuat& v)
{
    os << v.x << ", " << v.y << ", " << v.z << ", " << v.w;
}

// The archive form of a value: its floats in order.
void transfer(eArchive& ar, float& v)
{
    // The archive's << works in both directions, so these helpers take references: loading writes
    // into the value, saving reads it.
    ar << v;
}
void transfer(eArchive& ar, ePoint3& v)
{
    ar << v.x << v.y << v.z;
}
void transfer(eArchive& ar, eQuat& v)
{
    ar << v.x << v.y << v.z << v.w;
}
void transferKey(eArchive& ar, eFloatKey& k)
{
    ar << k.time << k.value << k.inTangent << k.outTangent;
}
void transferKey(eArchive& ar, ePoint3Key& k)
{
    ar << k.time;
    transfer(ar, k.value);
    transfer(ar, k.inTangent);
    transfer(ar, k.outTangent);
}
// Rotation components travel as their decoded floats and are encoded again
// on reading.
void transferKey(eArchive& ar, eRotationKey& k)
{
    ar << k.time;
    eQuat v = k.getValue(), in = k.getIn(), out = k.getOut();
    transfer(ar, v);
    transfer(ar, in);
    transfer(ar, out);
    // Encoding happens on loading only, so saving leaves the key as it is.
    if (ar.isLoading())
    {
        k.value = eQuat16::encode(v);
        k.inTangent = eQuat16::encode(in);
        k.outTangent = eQuat16::encode(out);
    }
}

template <class K>
struct LeafKind;
template <>
struct LeafKind<eFloatKey>
{
    static constexpr unsigned int hashBase = 49382844u;
    static constexpr float tolerance = 0.001f;
    // keyBytes is the size of a key in the archive, not in memory: here time, value and two
    // tangents make 4 floats. A point key has 1 + 3 x 3 = 10 floats, and a rotation key 1 + 3 x 4
    // = 13, since its components are archived as full floats.
    static constexpr unsigned int keyBytes = 16;
};
template <>
struct LeafKind<ePoint3Key>
{
    static constexpr unsigned int hashBase = 148148532u;
    static constexpr float tolerance = 0.01f;
    static constexpr unsigned int keyBytes = 40;
};
template <>
struct LeafKind<eRotationKey>
{
    static constexpr unsigned int hashBase = 197531376u;
    static constexpr float tolerance = 0.0001f;
    static constexpr unsigned int keyBytes = 52;
};

template <class T>
T zeroValue();
template <>
float zeroValue<float>()
{
    return 0.0f;
}
template <>
ePoint3 zeroValue<ePoint3>()
{
    return ePoint3(0.0f);
}
// Not the identity: a fresh rotation leaf answers (0, 0, 0, 0).
template <>
eQuat zeroValue<eQuat>()
{
    return eQuat(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace

int eLeafCtrl_find(float t, eArray<eFloatKey>& keys)
{
    return findKey(t, keys);
}

// ---------------------------------------------------------------------------
// The leaves

template <>
eTypeInfo eLeafCtrl<eFloatKey>::_TypeInfo("eLeafCtrl<eFloatKey>", 0xa001, &eCtrl<float>::_TypeInfo,
                                          &eLeafCtrl<eFloatKey>::newObject, &eObject::handler, TYPE_CLASS, nullptr,
                                          0);
template <>
eTypeInfo eLeafCtrl<ePoint3Key>::_TypeInfo("eLeafCtrl<ePoint3Key>", 0xa002, &eCtrl<ePoint3>::_TypeInfo,
                                           &eLeafCtrl<ePoint3Key>::newObject, &eObject::handler, TYPE_CLASS,
                                           nullptr, 0);
template <>
eTypeInfo eLeafCtrl<eRotationKey>::_TypeInfo("eLeafCtrl<eRotationKey>", 0xa003, &eCtrl<eQuat>::_TypeInfo,
                                             &eLeafCtrl<eRotationKey>::newObject, &eObject::handler, TYPE_CLASS,
                                             nullptr, 0);

namespace
{
// The array exists for the calls in its initialisers, which register the types at start-up. It has
// to stay below the three _TypeInfo definitions, because objects of one source file are
// initialised in order.
[[maybe_unused]] const unsigned int registered[] = {
    eTypeInfo::registerTypeInfo(&eLeafCtrl<eFloatKey>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eLeafCtrl<ePoint3Key>::_TypeInfo),
    eTypeInfo::registerTypeInfo(&eLeafCtrl<eRotationKey>::_TypeInfo),
};
}

template <class K>
eLeafCtrl<K>::eLeafCtrl() : ortBefore(ORT_HOLD), ortAfter(ORT_HOLD), defaultValue(zeroValue<T>())
{
}

template <class K>
eLeafCtrl<K>::eLeafCtrl(eLeafCtrl& s, eCloner& cloner)
    : eCtrl<T>(s, cloner), ortBefore(s.ortBefore), ortAfter(s.ortAfter), keys(s.keys), defaultValue(s.defaultValue)
{
}

template <class K>
eObject* eLeafCtrl<K>::clone(eCloner& cloner)
{
    return new eLeafCtrl(*this, cloner);
}

template <class K>
typename eLeafCtrl<K>::T eLeafCtrl<K>::getValue(float t)
{
    const int n = keys.count;
    // defaultValue counts only while there are no keys. A single key answers its value for any
    // time, so from here on there are at least two keys and one segment.
    if (n == 0)
        return defaultValue;
    const K& first = keys[0];
    const K& last = keys[n - 1];
    if (n == 1)
        return first.getValue();

    const float tFirst = first.time, tLast = last.time, d = tLast - tFirst;
    // Times inside the range also take the ortAfter path. The wrapping cases leave them where they
    // are, and their repetition count is 0.
    const int type = t <= tFirst ? ortBefore : ortAfter;
    float u = t;
    T offset = noOffset(T());
    switch (type)
    {
    case ORT_CYCLE:
    case ORT_LOOP:
    case ORT_PING_PONG:
    case ORT_RELATIVE_REPEAT:
        // A range of no length cannot wrap: it holds its ends.
        if (!(d > 0.0f))
            return t <= tFirst ? first.getValue() : last.getValue();
        if (type == ORT_PING_PONG)
        {
            // One period is the range forward and then backward. With keys from 0 to 10, t = 13
            // lies in the second half and is mirrored to 20 - 13 = 7.
            float w = inRangeTime(t - tFirst, 2.0f * d);
            if (w == d)
                return last.getValue();
            if (w > d)
                w = 2.0f * d - w;
            u = tFirst + w;
            // Adding tFirst can round u up to the end even though w is below d.
            if (u >= tLast)
                return last.getValue();
        }
        else if (type == ORT_RELATIVE_REPEAT)
        {
            // With keys from 0 to 10, t = 23 gives c = 2 and u = 3: the value at 3 plus two times
            // the change from first to last.
            float c = std::floor((t - tFirst) / d);
            u = tFirst + inRangeTime(t - tFirst, d);
            if (u >= tLast)
            {
                // The end of one repetition is restated as the start of the next, which has the
                // same value: from 2 to 5, an end value of 5 with c = 0 equals 2 + 3 with c = 1.
                u = tFirst;
                c += 1.0f;
            }
            offset = repeatOffset(first.getValue(), last.getValue(), c);
        }
        else
        {
            u = tFirst + inRangeTime(t - tFirst, d);
            if (u >= tLast)
                return last.getValue();
        }
        break;
    case ORT_LINEAR:
        // The distance is positive on both sides, so the first key's in tangent tells how the
        // value changes going back in time: a float key of value 5 and tangent 2 gives 11 three
        // frames earlier.
        if (t <= tFirst)
            return extend(first.getValue(), first.getIn(), tFirst - t);
        if (t >= tLast)
            return extend(last.getValue(), last.getOut(), t - tLast);
        break;
    default:
        // Hold, and every type this engine does not know: past the ends the
        // segment after the last key does not exist.
        if (t <= tFirst)
            return first.getValue();
        if (t >= tLast)
            return last.getValue();
        break;
    }

    int i = findKey(u, keys);
    if (i > n - 2)
        i = n - 2; // keys out of order in a file cannot reach past the last segment
    const K& a = keys[i];
    const K& b = keys[i + 1];
    const float span = b.time - a.time;
    // Two keys at one time make a segment of no length: its start holds.
    const float s = span != 0.0f ? (u - a.time) / span : 0.0f;
    // The offset goes on after the interpolation and is neutral except for a relative repeat.
    return applyOffset(segment(a, b, s), offset);
}

template <class K>
bool eLeafCtrl<K>::equals(eObject* other)
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // Only a leaf of the same key kind passes, which the cast below depends on.
    if (!other->instanceOf(&_TypeInfo))
        return false;
    eLeafCtrl* o = static_cast<eLeafCtrl*>(other);
    if (ortBefore != o->ortBefore || ortAfter != o->ortAfter || keys.count != o->keys.count)
        return false;
    const float tol = LeafKind<K>::tolerance;
    // getValue reads defaultValue only without keys, so two leaves with equal keys match whatever
    // their defaults are.
    if (keys.count == 0)
        return near(defaultValue, o->defaultValue, tol);
    for (int i = 0; i < keys.count; ++i)
    {
        const K& a = keys[i];
        const K& b = o->keys[i];
        // Times must agree exactly; values and tangents may differ within the tolerance.
        if (a.time != b.time || !near(a.getValue(), b.getValue(), tol) || !near(a.getIn(), b.getIn(), tol) ||
            !near(a.getOut(), b.getOut(), tol))
            return false;
    }
    return true;
}

template <class K>
unsigned int eLeafCtrl<K>::hashcode() const
{
    // Only fields that equals compares exactly go into the hash. Key values must stay out: two
    // leaves equal within the tolerance would otherwise get different hashes. Leaves that differ
    // in ortAfter or in their values may share one.
    const unsigned int before = unsigned(ortBefore);
    return (before + 0xA001u) | (before * 32u) | (unsigned(keys.count) * 65536u + LeafKind<K>::hashBase);
}

template <class K>
void eLeafCtrl<K>::dump(std::ostream& os, int indent)
{
    for (int i = 0; i < indent; ++i)
        os << ' ';
    os << "[" << getType()->name << "]";
    if (keys.count == 0)
    {
        os << "const value: ";
        writeValue(os, defaultValue);
        os << '\n';
    }
}

template <class K>
void eLeafCtrl<K>::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int n = keys.count;
    ar << ortBefore << ortAfter << n;
    if (ar.isLoading())
    {
        // The count from the file is checked against the archived key size before any room is made
        // for it.
        ar.checkCount(n, LeafKind<K>::keyBytes);
        keys.empty();
        keys.grow(n);
        for (int i = 0; i < n; ++i)
        {
            K k;
            transferKey(ar, k);
            // The keys stay in the order of the file; nothing sorts them.
            keys.add(k);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            transferKey(ar, keys[i]);
    }
    // The default value follows the keys in the record even when there are keys and getValue will
    // not use it.
    transfer(ar, defaultValue);
}

// The member bodies are visible in this source file only, so other files can link just the kinds
// instantiated here. A further key kind needs its own line, a _TypeInfo, a LeafKind, a zeroValue
// if its value type is new, and overloads of the helpers above.
template class eLeafCtrl<eFloatKey>;
template class eLeafCtrl<ePoint3Key>;
template class eLeafCtrl<eRotationKey>;
