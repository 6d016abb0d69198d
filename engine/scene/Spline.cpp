/*
 * Evaluates piecewise cubic Bezier curves, places them in the scene as nodes and lets a controller
 * move along them. The parameter t runs from 0 to 1 over the whole curve, each segment taking an
 * equal share whatever its length, and locate turns it into a segment and a local u. The node
 * forwards to its spline and adds world-space queries and searches by bisection. integrate picks
 * its step from the stored length, so calculateSplineLength has to follow a change of knots.
 */
#include "engine/scene/Spline.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstdio>
#include <ostream>

E_TYPE_IMPL(eSpline3D, eRefCounter, 0x64716E01, TYPE_CLASS, &eSpline3D::handler, nullptr, 0)
E_TYPE_IMPL(eBezierSplineNode, eNode, 0x398884, TYPE_CLASS, &eNode::handler, nullptr, 0)
E_TYPE_IMPL(ePathConstrainCtrl, eCtrl<ePoint3>, 0x9001FFF0, TYPE_CLASS, &eObject::handler, nullptr, 0)

int eBezierSplineNode::_InstanceCount = 0;

// ---------------------------------------------------------------------------
// eSpline3D

eSpline3D::eSpline3D(eSpline3D& source, eCloner& cloner)
    : eRefCounter(source, cloner), knots(source.knots), length(source.length)
{
}

eSpline3D::~eSpline3D() = default;

eObject* eSpline3D::clone(eCloner& cloner)
{
    return new eSpline3D(*this, cloner);
}

void eSpline3D::locate(float t, int& k, float& u) const
{
    const int s = knots.count - 1;
    k = int(t * float(s));
    // t just below 1 may round up to the last knot.
    if (k > s - 1)
        k = s - 1;
    if (k < 0)
        k = 0;
    u = (t - float(k) / float(s)) * float(s);
}

ePoint3 eSpline3D::getValue(float t) const
{
    const int n = knots.count;
    if (n < 2)
        return n == 1 ? knots[0].pos : ePoint3(0.0f);
    // Outside 0..1 the curve goes on as a straight line along its end tangent, because
    // derivative() clamps t. At exactly 0 or 1 the added term is zero and the knot's own position
    // comes back.
    if (t <= 0.0f)
        return knots[0].pos + derivative(t) * t;
    if (t >= 1.0f)
        return knots[n - 1].pos + derivative(t) * (t - 1.0f);
    int k;
    float u;
    locate(t, k, u);
    const Knot& a = knots[k];
    const Knot& b = knots[k + 1];
    const float v = 1.0f - u;
    // These are the cubic Bernstein weights; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8. The
    // control points are positions like the knots, not offsets from them.
    return a.pos * (v * v * v) + a.outCtrl * (3.0f * u * v * v) + b.inCtrl * (3.0f * u * u * v) + b.pos * (u * u * u);
}

// The derivative is taken by the segment's u, not by t: the rate per unit of t is this result
// times the number of segments.
ePoint3 eSpline3D::derivative(float t) const
{
    const int n = knots.count;
    if (n < 2)
        return ePoint3(0.0f);
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    int k;
    float u;
    if (t < 1.0f)
        locate(t, k, u);
    else
    {
        // The end of the curve is set directly as u = 1 on the last segment, so rounding in
        // locate() plays no part.
        k = n - 2;
        u = 1.0f;
    }
    const Knot& a = knots[k];
    const Knot& b = knots[k + 1];
    const float v = 1.0f - u;
    // The terms are the derivatives of the weights in getValue(). At u = 0 they leave 3 * (outCtrl
    // - pos), the tangent at the first knot.
    return a.pos * (-3.0f * v * v) + a.outCtrl * (3.0f * (3.0f * u * u - 4.0f * u + 1.0f)) +
           b.inCtrl * (6.0f * u - 9.0f * u * u) + b.pos * (3.0f * u * u);
}

// The stored length is not updated here.
void eSpline3D::addKnot(ePoint3 pos, ePoint3 inCtrl, ePoint3 outCtrl, eString name)
{
    Knot k;
    k.pos = pos;
    k.outCtrl = outCtrl;
    k.inCtrl = inCtrl;
    k.name = name;
    knots.add(k);
}

// Sums 10000 straight chords at even steps of t. Fewer than two knots give 0.
void eSpline3D::calculateSplineLength()
{
    float sum = 0.0f;
    ePoint3 prev = getValue(0.0f);
    for (int i = 1; i <= 10000; ++i)
    {
        const ePoint3 p = getValue(float(i) / 10000.0f);
        sum += (p - prev).length();
        prev = p;
    }
    length = sum;
}

// The ends must agree within 1e-6 on each axis. A single knot counts as looped, an empty spline
// does not.
bool eSpline3D::isLooped() const
{
    if (knots.count == 0)
        return false;
    const ePoint3 d = knots[0].pos - knots[knots.count - 1].pos;
    return std::fabs(d.x) <= 1e-6f && std::fabs(d.y) <= 1e-6f && std::fabs(d.z) <= 1e-6f;
}

void eSpline3D::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    int n = knots.count;
    ar << n;
    if (ar.isLoading())
    {
        // Nine floats and a string reference a knot.
        ar.checkCount(n, 40);
        knots.empty();
        knots.grow(n);
        for (int i = 0; i < n; ++i)
            knots.add(Knot());
    }
    for (Knot& k : knots)
    {
        ar << k.pos.x << k.pos.y << k.pos.z;
        ar << k.inCtrl.x << k.inCtrl.y << k.inCtrl.z;
        ar << k.outCtrl.x << k.outCtrl.y << k.outCtrl.z;
        ar << k.name;
    }
    // The length is read as stored and is not measured again on loading.
    ar << length;
}

int eSpline3D::handler(eObject* self, eMsg* msg)
{
    // The type is tested as well as the name, since the cast below depends on it. The message goes
    // on to the base handler in either case.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        enumMethod<&eSpline3D::addKnot>(static_cast<eEnumMsg*>(msg), "addKnot", &_TypeInfo);
    return eObject::handler(self, msg);
}

// ---------------------------------------------------------------------------
// eBezierSplineNode

eBezierSplineNode::eBezierSplineNode()
{
    ++_InstanceCount;
    flags |= D3;
}

eBezierSplineNode::eBezierSplineNode(eBezierSplineNode& source, eCloner& cloner) : eNode(source, cloner)
{
    ++_InstanceCount;
    // The references are copied, not the splines, so a change to a knot shows in both nodes.
    splines = source.splines;
}

eBezierSplineNode::~eBezierSplineNode()
{
    --_InstanceCount;
}

eObject* eBezierSplineNode::clone(eCloner& cloner)
{
    return new eBezierSplineNode(*this, cloner);
}

void eBezierSplineNode::serialize(eArchive& ar)
{
    eNode::serialize(ar);
    ar << splines;
}

void eBezierSplineNode::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "+ " << getType()->name << " " << name;
    for (const eRef<eSpline3D>& s : splines)
        if (s)
            os << " [" << s->getType()->name << " / rc: " << s->getRefCount() << "]";
    os << '\n';
    eNode::dump(os, indent);
}

ePoint3 eBezierSplineNode::getValue(float t) const
{
    eSpline3D* s = getSpline();
    return s ? s->getValue(t) : ePoint3(0.0f);
}

ePoint3 eBezierSplineNode::derivative(float t) const
{
    eSpline3D* s = getSpline();
    return s ? s->derivative(t) : ePoint3(0.0f);
}

ePoint3 eBezierSplineNode::getWSPoint(float t)
{
    // The curve is in the space of the nearest parent transform; without one, its points already
    // are world points.
    const ePoint3 p = getValue(t);
    eTransform* parentT = getParentTransform();
    return parentT ? parentT->worldSRP * p : p;
}

ePoint3 eBezierSplineNode::getWSDeriv(float t)
{
    const ePoint3 d = derivative(t);
    eTransform* parentT = getParentTransform();
    // Only the rotation is applied, so the result gives a world direction while its length keeps
    // the curve's own scale.
    return parentT ? parentT->worldSRP.rotation * d : d;
}

// Finds the parameter at which the curve is the given distance from its point at t0, measured in a
// straight line and not along the curve. A negative distance searches backwards. First steps of h
// bracket the answer, then bisection narrows it. out is written only when the bisection ends;
// every other return leaves it as it was.
float eBezierSplineNode::integrate(float t0, float distance, ePoint3& out, float tolerance, bool planar)
{
    eSpline3D* s = getSpline();
    if (!s || s->numKnots() < 2)
        return t0;
    auto dist = [planar](const ePoint3& a, const ePoint3& b) {
        return planar ? length2D(b - a) : (b - a).length();
    };
    const bool looped = s->isLooped();
    // One correction of 1 is enough for t0 in 0..1, as the search goes no further than 1 either
    // way. On an open curve t may leave 0..1, and getValue() then follows the end tangent.
    auto wrap = [looped](float t) {
        if (looped)
        {
            if (t < 0.0f)
                t += 1.0f;
            else if (t >= 1.0f)
                t -= 1.0f;
        }
        return t;
    };
    const ePoint3 p0 = s->getValue(t0);
    const float d = std::fabs(distance);
    float h;
    // Short curves, including those with length 0, take a fixed step and avoid the division.
    // Otherwise the step covers about 0.6 of the distance: length 500 and distance 10 give h =
    // 0.012, roughly 6 units along the curve. Distances below 1 use steps of about one unit.
    if (s->length < 100.0f)
        h = 0.1f;
    else if (d < 1.0f)
        h = 1.0f / s->length;
    else
        h = 0.6f * d / s->length;
    if (distance < 0.0f)
        h = -h;

    // Bracketing: steps of h until the point is far enough. The ends are
    // multiples of h rather than running sums, so that ten steps of 0.1 end
    // on 1 exactly.
    float lo = 0.0f, hi = h, t = t0;
    bool bracketed = false;
    for (int i = 0; i < 1001; ++i)
    {
        t = wrap(t0 + hi);
        if (d <= dist(p0, s->getValue(t)))
        {
            bracketed = true;
            break;
        }
        lo = hi;
        hi = h * float(i + 2);
        // Backwards the bracket runs below -1 where forwards it passes 1.
        if (std::fabs(lo) > 1.0f || std::fabs(hi) > 1.0f)
        {
            warningf("WARNING: eBezierSplineNode::integrate: DEADLOCK... lo/hi out of range. Broken...");
            return t;
        }
    }
    if (!bracketed)
    {
        warningf("WARNING: eBezierSplineNode::integrate: DEADLOCK... Too many interation. Broken...");
        return t;
    }
    // Bisection.
    for (;;)
    {
        const float mid = (lo + hi) / 2.0f;
        t = wrap(t0 + mid);
        const ePoint3 p = s->getValue(t);
        const float dm = dist(p0, p);
        // When mid equals an end, no float is left between the two; without that test a tolerance
        // too fine to reach would loop forever.
        if (std::fabs(d - dm) <= tolerance || mid == lo || mid == hi)
        {
            out = p;
            return t;
        }
        if (d > dm)
            lo = mid;
        else
            hi = mid;
    }
}

// Takes q in world space and halves 0..1 by the side of the curve point on which q lies: ahead
// along the tangent moves lo up, behind moves hi down.
float eBezierSplineNode::findNearestPoint(ePoint3 q, float tolerance, bool planar)
{
    if (!getSpline())
        return 0.0f;
    float lo = 0.0f, hi = 1.0f;
    for (;;)
    {
        const float mid = (lo + hi) / 2.0f;
        ePoint3 tangent = getWSDeriv(mid);
        // A zero tangent cannot be normalised; it is left as it is, along becomes 0 and the search
        // moves forward.
        if (tangent.norm() != 0.0f)
            tangent = tangent.normalize();
        const ePoint3 p = getWSPoint(mid);
        const float along = (tangent % q) - (tangent % p);
        float e;
        // In planar mode the error is the offset along the tangent, otherwise the full distance
        // with that offset's sign. The tolerance is compared with whichever applies.
        if (planar)
            e = along;
        else
        {
            e = (p - q).length();
            if (along < 0.0f)
                e = -e;
        }
        if (e >= 0.0f)
            lo = mid;
        else
            hi = mid;
        if (std::fabs(e) < tolerance)
            return mid;
        // Also ends once the halves meet: the two ends then give one point.
        if ((getWSPoint(lo) - getWSPoint(hi)).length() < 1.0f || lo == hi)
            return mid;
    }
}

eString eBezierSplineNode::getNaviPoint(float t1, float t2)
{
    eSpline3D* s = getSpline();
    if (!s || s->numKnots() == 0)
        return eString();
    const int n = s->numKnots();
    const int segs = n - 1;
    if (t1 - t2 > 0.5f)
        warningf("WARNING: eBezierSplineNode::getNaviPoint() nie dzia\xB3"
                 "a, gdy czasy s\xB9 malej\xB9"
                 "ce...");
    if (t1 == 0.0f)
        return s->knots[0].name;
    if (t2 < t1)
        return s->knots[n - 1].name;
    const int k2 = int(t2 * float(segs));
    if (k2 != int(t1 * float(segs)))
    {
        // Past the end the last knot is the one passed.
        const int k = k2 < 0 ? 0 : k2 > n - 1 ? n - 1 : k2;
        return s->knots[k].name;
    }
    return eString();
}

void eBezierSplineNode::computeBoxBound(eBox3& box)
{
    bool any = false;
    for (const eRef<eSpline3D>& s : splines)
        if (s && s->numKnots() > 0)
            any = true;
    if (!any)
    {
        // The flag is shared by all nodes, so only the first one without splines is reported.
        static bool warned = false;
        if (!warned)
        {
            warned = true;
            warningf("WARNING: %s: %s has no splines.", getType()->name, getFullName().c_str());
        }
        // The caller's box is left unchanged, so recomputeSphBound() passes in an empty one.
        return;
    }
    // A minimum above the maximum marks the box as empty until the first knot extends it. Only
    // knot positions count, not control points.
    box = eBox3(ePoint3(1.0f), ePoint3(-1.0f));
    for (const eRef<eSpline3D>& s : splines)
        if (s)
            for (const eSpline3D::Knot& k : s->knots)
                box.extendBy(k.pos);
}

void eBezierSplineNode::recomputeSphBound()
{
    eBox3 box(ePoint3(1.0f), ePoint3(-1.0f));
    computeBoxBound(box);
    if (!box.isEmpty())
    {
        const ePoint3 c = (box.min + box.max) * 0.5f;
        // The radius is half the box's diagonal: a box from 0 to 2 on each axis gives centre 1, 1,
        // 1 and radius about 1.73. An empty box gives radius -1 instead.
        sphBound = eSphere(c, (box.max - c).length());
    }
    else
        sphBound = eSphere(ePoint3(0.0f), -1.0f);
}

// ---------------------------------------------------------------------------
// ePathConstrainCtrl

ePathConstrainCtrl::ePathConstrainCtrl(ePathConstrainCtrl& source, eCloner& cloner)
    : eCtrl<ePoint3>(source, cloner), path(source.path), percentCtrl(source.percentCtrl)
{
}

ePathConstrainCtrl::~ePathConstrainCtrl() = default;

eObject* ePathConstrainCtrl::clone(eCloner& cloner)
{
    // The copy refers to the same path and percent controller as its source.
    return new ePathConstrainCtrl(*this, cloner);
}

ePoint3 ePathConstrainCtrl::getValue(float t)
{
    // The controller's value is used directly as the spline's t, so 0.5 and not 50 is the middle.
    // Without a controller the result stays at the start of the path.
    float p = percentCtrl ? percentCtrl->getValue(t) : 0.0f;
    // A NaN would fail both end tests in eSpline3D::getValue() and reach the conversion to int in
    // locate(), which has no defined result for it.
    if (std::isnan(p))
    {
        static bool warned = false;
        if (!warned)
        {
            warned = true;
            warningf("WARNING: ONCE: percentVal is NAN = %f", double(p));
        }
        p = 0.0f;
    }
    return path ? path->getValue(p) : ePoint3(0.0f);
}

void ePathConstrainCtrl::serialize(eArchive& ar)
{
    eObject::serialize(ar);
    ar << path;
    ar << percentCtrl;
}

void ePathConstrainCtrl::dump(std::ostream& os, int indent)
{
    os << eString(' ', indent) << "[" << getType()->name << "]: path: ";
    if (path)
        os << "\"" << path->name << "\" / rc: " << path->getRefCount();
    else
        os << "\"\"";
    os << '\n';
}
