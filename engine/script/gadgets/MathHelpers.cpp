/*
 * Offers string, quaternion, number and transform helpers to scripts as methods of one gadget,
 * theMath. The handler answers the "enum" message by listing each method under its script name, so
 * a helper has to be listed there for scripts to be told of it. Apart from convertToParent, which
 * changes a node, the methods take their input as arguments and return a result. Screen projection
 * goes through a function pointer that other code has to set.
 */
#include "engine/script/gadgets/MathHelpers.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"

#include <climits>
#include <cmath>

E_TYPE_IMPL(eMathHelpers, Gadget, 0x00465721, TYPE_CLASS, eMathHelpers::handler, nullptr, 0)

eMathHelpers theMath;

// While this is null, convert3DPointInto2DScreenSpace answers false for every point.
bool (*eMathHelpers::_ProjectToScreen)(const ePoint3&, float&, float&) = nullptr;

eMathHelpers::eMathHelpers() { name = "math"; }

int eMathHelpers::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eMathHelpers::cmpStr>(e, "cmpStr", t);
        enumMethod<&eMathHelpers::cmpWstr>(e, "cmpWstr", t);
        enumMethod<&eMathHelpers::istartsStr>(e, "istartsStr", t);
        enumMethod<&eMathHelpers::strContains>(e, "strContains", t);
        enumMethod<&eMathHelpers::addStr>(e, "addStr", t);
        enumMethod<&eMathHelpers::computeYaw>(e, "computeYaw", t);
        enumMethod<&eMathHelpers::slerp>(e, "slerp", t);
        enumMethod<&eMathHelpers::rand>(e, "rand", t);
        enumMethod<&eMathHelpers::invertQuat>(e, "invertQuat", t);
        enumMethod<&eMathHelpers::mulQuat>(e, "mulQuat", t);
        enumMethod<&eMathHelpers::buildYawQuatFromHeadingVec>(e, "buildYawQuatFromHeadingVec", t);
        enumMethod<&eMathHelpers::buildQuat>(e, "buildQuat", t);
        enumMethod<&eMathHelpers::convert3DPointInto2DScreenSpace>(e, "convert3DPointInto2DScreenSpace", t);
        enumMethod<&eMathHelpers::floor>(e, "floor", t);
        enumMethod<&eMathHelpers::convertToParent>(e, "convertToParent", t);
        enumMethod<&eMathHelpers::strLen>(e, "strLen", t);
        enumMethod<&eMathHelpers::scanIntFrom>(e, "scanIntFrom", t);
        enumMethod<&eMathHelpers::scanInt>(e, "scanInt", t);
        enumMethod<&eMathHelpers::intToString>(e, "intToString", t);
        enumMethod<&eMathHelpers::computePIFactor>(e, "computePIFactor", t);
        enumMethod<&eMathHelpers::clamp>(e, "clamp", t);
    }
    // The enumeration is passed on as well, so the base handler can add its own entries.
    return eObject::handler(self, msg);
}

bool eMathHelpers::cmpStr(const eString& a, const eString& b) { return a.length() == b.length() && a == b; }

bool eMathHelpers::cmpWstr(const eStringW& a, const eStringW& b)
{
    // Equal lengths let the loop below index both strings with one bound.
    if (a.length() != b.length())
        return false;
    for (int i = 0; i < a.length(); ++i)
        if (a.c_str()[i] != b.c_str()[i])
            return false;
    return true;
}

bool eMathHelpers::istartsStr(const eString& a, const eString& b) { return a.istartsWith(b); }
// An empty b counts as contained in any string, without a search.
bool eMathHelpers::strContains(const eString& a, const eString& b) { return b.length() == 0 || a.findSubString(b.c_str()) != -1; }
eString eMathHelpers::addStr(const eString& a, const eString& b) { return a + b; }
float eMathHelpers::computeYaw(eQuat q) { return ::computeYaw(q); }

eQuat eMathHelpers::slerp(eQuat a, eQuat b, float t)
{
    eQuat r;
    r.slerp(a, b, t);
    return r;
}

float eMathHelpers::rand() { return eRnd::ranf(); }

eQuat eMathHelpers::invertQuat(eQuat q)
{
    // The inverse is the conjugate divided by the squared length, so the input need not be
    // normalized. For (0, 0, 0, 2) n is 4 and the result is (0, 0, 0, 0.5). A zero quaternion has
    // no inverse.
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return eQuat(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

eQuat eMathHelpers::mulQuat(eQuat a, eQuat b)
{
    // The Hamilton product a * b. The order of the operands matters: swapping them flips the sign
    // of the cross product terms.
    return eQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                 a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

eQuat eMathHelpers::buildYawQuatFromHeadingVec(ePoint3 h)
{
    // The angle is zero for a heading along negative y, and a heading of (1, 0) gives minus a
    // quarter turn. The z component is ignored, and the length does not matter because atan2 uses
    // only the ratio and the signs.
    float phi = std::atan2(-h.x, -h.y);
    return eQuat(0.0f, 0.0f, std::sin(phi / 2.0f), std::cos(phi / 2.0f));
}

eQuat eMathHelpers::buildQuat(float x, float y, float z, float angle)
{
    // The angle is in radians, and (x, y, z) must have unit length for the result to be a unit
    // quaternion. Axis (0, 0, 1) with angle pi gives about (0, 0, 1, 0).
    float s = std::sin(angle / 2.0f);
    return eQuat(x * s, y * s, z * s, std::cos(angle / 2.0f));
}

bool eMathHelpers::convert3DPointInto2DScreenSpace(ePoint3 p)
{
    float sx = 0.0f, sy = 0.0f;
    if (!_ProjectToScreen || !_ProjectToScreen(p, sx, sy))
        return false;
    // Only visibility is returned; the coordinates are dropped. The edges at -1 and 1 count as on
    // screen.
    return std::fabs(sx) <= 1.0f && std::fabs(sy) <= 1.0f;
}

float eMathHelpers::floor(float x) { return std::floor(x); }

void eMathHelpers::convertToParent(eTransform* a, eTransform* b)
{
    // Without both nodes there is nothing to place.
    if (!a || !b)
        return;
    eTransform* parent = b->getParentTransform();
    // Places b where a is. localSRP is relative to the parent, so the parent's own SRP is taken
    // off first; a node without a parent takes a's SRP unchanged.
    b->localSRP = parent ? a->getSRP() - parent->getSRP() : a->getSRP();
    // The bound was computed for the old placement and has to be marked stale after the move.
    b->dirtySphBound();
}

int eMathHelpers::strLen(const eString& s) { return s.length(); }

int eMathHelpers::scanIntFrom(int start, const eString& s)
{
    const char* c = s.c_str();
    int n = s.length();
    // Also covers the empty string, where every start is out of range.
    if (start < 0 || start >= n)
        return 0;
    int i = start;
    // Skips everything up to the first digit, a minus sign included: "ab-12c" from 0 gives 12.
    // Without any digit i reaches n and the result is 0.
    while (i < n && !(c[i] >= '0' && c[i] <= '9'))
        ++i;
    long long v = 0;
    for (; i < n && c[i] >= '0' && c[i] <= '9'; ++i)
    {
        v = v * 10 + (c[i] - '0');
        // Testing after every digit keeps v far below the long long limit, and longer numbers
        // saturate at INT_MAX.
        if (v > INT_MAX)
            return INT_MAX;
    }
    return int(v);
}

int eMathHelpers::scanInt(const eString& s) { return scanIntFrom(0, s); }
eString eMathHelpers::intToString(int n) { return eString(n); }
float eMathHelpers::computePIFactor(float f, float n) { return computePInterpFactor(f, n); }

float eMathHelpers::clamp(float x, float lo, float hi)
{
    // The lower limit is tested first, so it wins for an x below both when lo exceeds hi. A NaN
    // fails both comparisons and comes back unchanged.
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}
