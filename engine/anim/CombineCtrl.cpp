/*
 * Builds transforms, points and rotations by asking up to three child controllers for their parts
 * at the same time and putting the answers together. Each class treats a missing child as a fixed
 * default, so evaluation, comparison, hashing and dumping all accept null children. Comparison and
 * hashing go down into the children, which lets two separately made controllers with equal
 * children count as the same animation. The small helpers in the unnamed namespace hold the null
 * handling that the three classes share.
 */
#include "engine/anim/CombineCtrl.h"

#include "engine/core/Archive.h"
#include "engine/core/String.h"

#include <cmath>
#include <ostream>

E_TYPE_IMPL(eSRPCombineCtrl, eCtrl<eSRP>, 0x9020, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eXYZPoint3Ctrl, eCtrl<ePoint3>, 0x9030, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eXYZEulerRotation, eCtrl<eQuat>, 0x9040, TYPE_CLASS, &eObject::handler, nullptr, 0)

namespace
{
// Swaps the two 16-bit halves: 0x00009020 becomes 0x90200000.
unsigned int rotl16(unsigned int h)
{
    return (h << 16) | (h >> 16);
}

// Both empty, or both present and equal.
bool sameChild(eCtrlBase* a, eCtrlBase* b)
{
    // Past this test both children exist, so equals below is neither called on null nor given
    // null.
    if (!a || !b)
        return !a && !b;
    return a->equals(b);
}

bool animated(eCtrlBase* c)
{
    return c && c->isAnimated();
}

// A present child prints its own indent; for a missing one the indent and the line end are written
// here.
void dumpChild(std::ostream& os, eCtrlBase* c, int indent, const char* missing)
{
    if (c)
        c->dump(os, indent);
    else
        os << eString(' ', indent).c_str() << missing << '\n';
}

// The hash of three children: the first's mixed with a class constant, then
// the others rotated in.
unsigned int hash3(unsigned int seed, unsigned int mix, eCtrlBase* a, eCtrlBase* b, eCtrlBase* c)
{
    // The seed counts only when the first child is missing, as a present one overwrites it. With
    // seed 0x9020, no first child and a second child hashing to 5, the result is 0x90200000 ^ 5 =
    // 0x90200005.
    unsigned int h = seed;
    if (a)
        h = a->hashcode() ^ mix;
    // Turning h before each further child makes the order of the children matter. A missing child
    // is skipped without a turn, so the same child in second or in third place can give the same
    // hash; equals still tells the two apart.
    if (b)
        h = rotl16(h) ^ b->hashcode();
    if (c)
        h = rotl16(h) ^ c->hashcode();
    return h;
}

float valueOr0(eCtrl<float>* c, float t)
{
    return c ? c->getValue(t) : 0.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// eSRPCombineCtrl

eSRPCombineCtrl::eSRPCombineCtrl(eSRPCombineCtrl& s, eCloner& cloner)
    : eCtrl<eSRP>(s, cloner), scaleCtrl(s.scaleCtrl), rotationCtrl(s.rotationCtrl), positionCtrl(s.positionCtrl)
{
}

// The copy holds its own references to the same child objects, so a change made inside a child
// shows in both controllers.
eObject* eSRPCombineCtrl::clone(eCloner& cloner)
{
    return new eSRPCombineCtrl(*this, cloner);
}

eSRP eSRPCombineCtrl::getValue(float t)
{
    const ePoint3 p = positionCtrl ? positionCtrl->getValue(t) : ePoint3(0.0f);
    const eQuat r = rotationCtrl ? rotationCtrl->getValue(t) : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const float s = scaleCtrl ? scaleCtrl->getValue(t) : 1.0f;
    return eSRP(r, p, s);
}

// The player itself is handed to the children instead of one time taken from it, so a child that
// overrides the player version of getValue is evaluated through that override. The defaults must
// match those of the version above.
eSRP eSRPCombineCtrl::getValue(eAnimate* a)
{
    const ePoint3 p = positionCtrl ? positionCtrl->getValue(a) : ePoint3(0.0f);
    const eQuat r = rotationCtrl ? rotationCtrl->getValue(a) : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    const float s = scaleCtrl ? scaleCtrl->getValue(a) : 1.0f;
    return eSRP(r, p, s);
}

// A missing child counts as constant, so a controller without children is not animated.
bool eSRPCombineCtrl::isAnimated()
{
    return animated(scaleCtrl) || animated(rotationCtrl) || animated(positionCtrl);
}

bool eSRPCombineCtrl::equals(eObject* other)
{
    if (!other || !other->instanceOf(&_TypeInfo))
        return false;
    eSRPCombineCtrl* o = static_cast<eSRPCombineCtrl*>(other);
    return sameChild(scaleCtrl, o->scaleCtrl) && sameChild(rotationCtrl, o->rotationCtrl) &&
           sameChild(positionCtrl, o->positionCtrl);
}

// Takes the children in the same order as equals compares them; equal controllers hash alike as
// long as their children do.
unsigned int eSRPCombineCtrl::hashcode() const
{
    return hash3(0x9020u, 0x90200000u, scaleCtrl, rotationCtrl, positionCtrl);
}

void eSRPCombineCtrl::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent).c_str() << "[" << getType()->name << "]" << '\n';
    dumpChild(os, positionCtrl, indent + 2, "no pos ctrl");
    dumpChild(os, rotationCtrl, indent + 2, "no rot ctrl");
    dumpChild(os, scaleCtrl, indent + 2, "no scl ctrl");
}

void eSRPCombineCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    // One statement serves both loading and saving, so this order is the stored layout: scale,
    // rotation, position. Changing it would misread existing archives.
    ar << scaleCtrl << rotationCtrl << positionCtrl;
}

// ---------------------------------------------------------------------------
// eXYZPoint3Ctrl

eXYZPoint3Ctrl::eXYZPoint3Ctrl(eXYZPoint3Ctrl& s, eCloner& cloner)
    : eCtrl<ePoint3>(s, cloner), xCtrl(s.xCtrl), yCtrl(s.yCtrl), zCtrl(s.zCtrl)
{
}

eObject* eXYZPoint3Ctrl::clone(eCloner& cloner)
{
    return new eXYZPoint3Ctrl(*this, cloner);
}

// Only the time version is defined here; evaluation by a player comes from eCtrl, which turns the
// player into a time first.
ePoint3 eXYZPoint3Ctrl::getValue(float t)
{
    return ePoint3(valueOr0(xCtrl, t), valueOr0(yCtrl, t), valueOr0(zCtrl, t));
}

bool eXYZPoint3Ctrl::isAnimated()
{
    return animated(xCtrl) || animated(yCtrl) || animated(zCtrl);
}

bool eXYZPoint3Ctrl::equals(eObject* other)
{
    if (!other || !other->instanceOf(&_TypeInfo))
        return false;
    eXYZPoint3Ctrl* o = static_cast<eXYZPoint3Ctrl*>(other);
    return sameChild(xCtrl, o->xCtrl) && sameChild(yCtrl, o->yCtrl) && sameChild(zCtrl, o->zCtrl);
}

unsigned int eXYZPoint3Ctrl::hashcode() const
{
    return hash3(0x9030u, 0x90300000u, xCtrl, yCtrl, zCtrl);
}

void eXYZPoint3Ctrl::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent).c_str() << "[" << getType()->name << "]" << '\n';
    dumpChild(os, xCtrl, indent + 2, "no X ctrl");
    dumpChild(os, yCtrl, indent + 2, "no Y ctrl");
    dumpChild(os, zCtrl, indent + 2, "no Z ctrl");
}

void eXYZPoint3Ctrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << xCtrl << yCtrl << zCtrl;
}

// ---------------------------------------------------------------------------
// eXYZEulerRotation

eXYZEulerRotation::eXYZEulerRotation(eXYZEulerRotation& s, eCloner& cloner)
    : eCtrl<eQuat>(s, cloner), xCtrl(s.xCtrl), yCtrl(s.yCtrl), zCtrl(s.zCtrl), order(s.order)
{
}

eObject* eXYZEulerRotation::clone(eCloner& cloner)
{
    return new eXYZEulerRotation(*this, cloner);
}

// Turns three Euler angles into a quaternion by the well-known half-angle products. The angles
// belong to places in the axis order, not to axis names: in a fixed frame xCtrl's angle turns
// about axis i, whichever axis that is.
eQuat eXYZEulerRotation::getValue(float t)
{
    const float ax = valueOr0(xCtrl, t), ay = valueOr0(yCtrl, t), az = valueOr0(zCtrl, t);
    float ti = ax, tj = ay, th = az;
    // For a rotating frame the outer angles trade places, so that the fixed-frame formulas below
    // serve both cases.
    if (order & FRAME_ROTATING)
    {
        ti = az;
        th = ax;
    }
    // Odd parity is reduced to the even case in two halves: the middle angle is negated here and
    // the j component at the end. One without the other gives a wrong rotation.
    if (order & PARITY_ODD)
        tj = -tj;
    const float ci = std::cos(ti * 0.5f), cj = std::cos(tj * 0.5f), ch = std::cos(th * 0.5f);
    const float si = std::sin(ti * 0.5f), sj = std::sin(tj * 0.5f), sh = std::sin(th * 0.5f);
    const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    // A fourth slot takes the axis index 3 that a damaged order word could
    // name; it is never part of the result.
    float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The default order 0x24 gives i = 0, j = 1, k = 2. The three must differ, or one component
    // overwrites another.
    const int i = order & 3, j = (order >> 2) & 3, k = (order >> 4) & 3;
    float w;
    if (order & REPETITION)
    {
        // With the first axis repeated, both outer angles turn about axis i; k is still the
        // remaining axis and receives a component.
        a[i] = cj * (cs + sc);
        a[j] = sj * (cc + ss);
        a[k] = sj * (cs - sc);
        w = cj * (cc - ss);
    }
    else
    {
        a[i] = cj * sc - sj * cs;
        a[j] = cj * ss + sj * cc;
        a[k] = cj * cs - sj * sc;
        w = cj * cc + sj * ss;
    }
    if (order & PARITY_ODD)
        a[j] = -a[j];
    // With the default order and a first angle of 90 degrees, the others 0, this is about (0.707,
    // 0, 0, -0.707). Three zero angles give (0, 0, 0, -1), which is the identity rotation with its
    // sign turned.
    return eQuat(a[0], a[1], a[2], -w);
}

bool eXYZEulerRotation::isAnimated()
{
    return animated(xCtrl) || animated(yCtrl) || animated(zCtrl);
}

bool eXYZEulerRotation::equals(eObject* other)
{
    if (!other || !other->instanceOf(&_TypeInfo))
        return false;
    eXYZEulerRotation* o = static_cast<eXYZEulerRotation*>(other);
    return sameChild(xCtrl, o->xCtrl) && sameChild(yCtrl, o->yCtrl) && sameChild(zCtrl, o->zCtrl);
}

// The order word is left out here as it is in equals, so controllers that compare equal do not
// differ in hash because of it.
unsigned int eXYZEulerRotation::hashcode() const
{
    return hash3(0u, 0x90400000u, xCtrl, yCtrl, zCtrl);
}

void eXYZEulerRotation::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent).c_str() << "[" << getType()->name << "]" << '\n';
    dumpChild(os, xCtrl, indent + 2, "no X ctrl");
    dumpChild(os, yCtrl, indent + 2, "no Y ctrl");
    dumpChild(os, zCtrl, indent + 2, "no Z ctrl");
}

void eXYZEulerRotation::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    // The order word follows the three children in the archive; it is stored as the raw bit field,
    // so the meaning of its bits must stay as it is.
    ar << xCtrl << yCtrl << zCtrl << order;
}
