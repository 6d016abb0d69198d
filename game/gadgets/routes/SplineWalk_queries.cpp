// The walker's placements and queries: the arc-length table and its search,
// the sampled scan used without it, placing by position, distance, fraction
// and key, and projecting a world point onto the route ahead.
#include "game/gadgets/routes/SplineWalk.h"

#include "engine/collision/Probes.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bounds of the projection search in integrate(T): a route crossed in steps
// of at least one unit ends well within it, so reaching it means the route
// never crosses the plane (a malformed curve).
constexpr int kMaxProjectionSteps = 10000;

// Dropping z makes the projection search purely horizontal, so a target above or below the route
// does not shift the result.
ePoint3 flatUnit(ePoint3 v)
{
    v.z = 0.0f;
    return v.normalize();
}
} // namespace

// Does nothing unless useLookup is set and a route exists. The table describes the route as it is
// now, so it has to be generated again after the route changes.
void eSplineWalk::generateLookups()
{
    if (!useLookup || !spline)
        return;
    lookups.empty();
    lookups.grow(kLookupSteps + 1);
    lookups.add(0.0f);
    float a = 0.0f;
    ePoint3 q = pointAt(0.0f);
    for (int i = 1; i <= kLookupSteps; ++i)
    {
        const ePoint3 p = pointAt(float(i) / float(kLookupSteps));
        a += (p - q).length();
        lookups.add(a);
        q = p;
    }
}

int eSplineWalk::lookupIndex(float d) const
{
    const int last = kLookupSteps;
    if (lookups.length() != last + 1)
        return -1;
    const float* e = lookups.table();
    int i = 0;
    while (i < last && e[i] <= d)
        i = std::min(i + 500, last);
    while (i > 0 && e[i] >= d)
        i = std::max(i - 50, 0);
    while (i < last && e[i] <= d)
        i = std::min(i + 5, last);
    while (i > 0 && e[i] > d)
        --i;
    return i;
}

// Evaluates up to 9999 curve points per call. The first sample is tested at 1/10000 from the
// starting end, so even d = 0 returns that and not the end itself.
float eSplineWalk::sampledTimeOfDistance(float d, bool fromEnd)
{
    float a = 0.0f;
    ePoint3 q = pointAt(fromEnd ? 1.0f : 0.0f);
    for (int i = 1; i < kLookupSteps; ++i)
    {
        const float t = fromEnd ? 1.0f - float(i) / float(kLookupSteps) : float(i) / float(kLookupSteps);
        const ePoint3 p = pointAt(t);
        a += (p - q).length();
        q = p;
        if (a >= d)
            return t;
    }
    return fromEnd ? 0.0f : 1.0f;
}

float eSplineWalk::getSplineLength()
{
    return curveLength();
}

// The fraction x / L is used directly as curve time, without arc-length correction. On a length of
// 500, x = 125 gives time 0.25, and x = 600 is clamped to time 1 and distance 500. Equal times
// keep update from seeing a wrap.
void eSplineWalk::setAtPos(float x)
{
    const float L = curveLength();
    float t = L > 0.0f ? x / L : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    time = prevTime = t;
    actor->setPos(pointAt(t));
    actor->dirtySphBound();
    actor->setRot(buildFullQuatFromHeadingVec3D(spline->getWSDeriv(t)));
    actor->dirtySphBound();
    distance = t * L;
    resetMotion();
}

// Moves by the difference to the recorded distance, so from 100 to 130 it integrates 30 units from
// the current time. Rotation and remembered motion stay as they are.
void eSplineWalk::setAtDistance(float d)
{
    if (std::fabs(d - distance) < 0.001f)
        return;
    prevTime = time;
    ePoint3 p = pointAt(time);
    time = spline->integrate(prevTime, d - distance, p, 0.1f, false);
    distance = d;
    actor->setPos(p);
    actor->dirtySphBound();
}

// pc is a fraction: 0.25 on a length of 800 looks for 200 units. Without a complete table the
// curve is sampled.
void eSplineWalk::setAtPercent(float pc)
{
    const float D = pc * curveLength();
    const float before = time;
    const int i = useLookup ? lookupIndex(D) : -1;
    time = i >= 0 ? float(i) / float(kLookupSteps) : sampledTimeOfDistance(D, false);
    prevTime = before;
    // The time jumps at once, but the actor covers a twentieth of the way: from x = 0 toward 100
    // it lands at 5.
    actor->setPos(actor->getPos() * 0.95f + pointAt(time) * 0.05f);
    actor->dirtySphBound();
}

// Changes the route times and leaves the actor where it is; update does the placing.
void eSplineWalk::integrateByMsg(float d)
{
    prevTime = time;
    ePoint3 p;
    time = spline->integrate(time, d, p, 0.1f, false);
}

void eSplineWalk::setAtNavi(const eString& name)
{
    eSplineBase::setAtNavi(name);
    // Uses the same time-to-length proportion as setAtPos, so later calls of setAtDistance start
    // from a matching value.
    distance = time * curveLength();
    dprintf("%s  %f\n", name.c_str(), double(distance));
}

float eSplineWalk::getPercent()
{
    const float L = curveLength();
    // A route of no length has walked nothing (rather than 0/0).
    if (!(L > 0.0f))
        return 0.0f;
    if (useLookup && lookups.length() == kLookupSteps + 1)
    {
        const float x = float(kLookupSteps) * time;
        auto clampIndex = [](float v) {
            const int i = int(v < 0.0f ? 0.0f : (v > float(kLookupSteps) ? float(kLookupSteps) : v));
            return i;
        };
        // Time 0.12345 gives x = 1234.5 and averages entries 1234 and 1235. At time 1 both indices
        // are clamped to the last entry.
        const int i0 = clampIndex(x), i1 = clampIndex(x + 1.0f);
        const float f = x - float(i0);
        return (lookups[i1] * f + lookups[i0] * (1.0f - f)) / L;
    }
    float t = 0.0f;
    int n = 0;
    while (n < kLookupSteps)
    {
        ePoint3 p;
        // Without the table, whole steps of 10 units are counted until the time is reached, so the
        // result is rounded down: 12 full steps on a length of 400 give 0.3. The cap ends the
        // count if the time is never reached.
        t = spline->integrate(t, 10.0f, p, splineIntegrationFactor, false);
        if (t >= time)
            break;
        ++n;
    }
    return 10.0f * float(n) / L;
}

float eSplineWalk::getTimeOfGivenDistant(float d)
{
    if (useLookup)
    {
        const int i = lookupIndex(d);
        // Index 0 falls back to sampling just as a missing table does. The table rounds down to an
        // entry, sampling rounds up to the next point.
        if (i >= 1)
            return float(i) / float(kLookupSteps);
    }
    return sampledTimeOfDistance(d, false);
}

float eSplineWalk::getTimeOfGivenDistantFromTheEndOfSpline(float d)
{
    if (useLookup)
    {
        const int i = lookupIndex(curveLength() - d);
        if (i >= 1)
            return float(i) / float(kLookupSteps);
    }
    return sampledTimeOfDistance(d, true);
}

// Moves time until the target lies level with the route point, across the direction of travel. The
// walker's time really changes, while the actor is not moved.
float eSplineWalk::integrate(ePoint3 target)
{
    const float t250 = getTimeOfGivenDistant(250.0f);
    if (time < t250)
        time = t250;
    // Every point of the search is taken in the world, like the target, so
    // a route under a moved parent projects correctly.
    ePoint3 Q = spline->getWSPoint(time);
    ePoint3 N = flatUnit(spline->getWSDeriv(time));
    float last = 0.0f;
    lastIntegrateSteps = 0;
    for (int steps = 0; steps < kMaxProjectionSteps; ++steps)
    {
        lastIntegrateSteps = steps + 1;
        const ePoint3 u = flatUnit(spline->getWSDeriv(time));
        if (last != 0.0f)
        {
            ePoint3 ignored;
            const float ahead = spline->integrate(time, last > 0.0f ? 32.0f : -32.0f, ignored, 0.1f, false);
            // After the first pass the direction is averaged with the one 32 units further on in
            // the search direction, which steadies the test in bends.
            N = (u * 0.5f + flatUnit(spline->getWSDeriv(ahead)) * 0.5f).normalize();
        }
        N = N.normalize();
        const float e = N % (target - Q);
        // A change of sign means the last step passed the target, so the search stops there
        // instead of swinging back and forth.
        const bool crossed = e * last < 0.0f;
        last = e;
        if (std::fabs(e) < 2.0f || crossed)
            break;
        // On a straight route a target 16 units ahead shrinks to 13 and 10, then by single units
        // until it is under 2.
        const float step = std::fabs(e) > 10.0f ? 3.0f : 1.0f;
        ePoint3 reached;
        time = spline->integrate(time, e > 0.0f ? step : -step, reached, 0.1f, false);
        // The curve goes on past its ends; the search does not (and never
        // into the first 250 units).
        const bool atEnd = time <= t250 || time >= 1.0f;
        time = time < t250 ? t250 : (time > 1.0f ? 1.0f : time);
        Q = spline->getWSPoint(time);
        if (atEnd)
            break;
    }
    return time;
}

ePoint3 eSplineWalk::getFloor()
{
    const ePoint3 p = actor->getPos();
    // Preset to the actor's own position because the probe's result is not checked.
    ePoint3 out = p;
    eGroundTest::findFloor(out, p, 32.0f, actor, 0x40);
    return out;
}

ePoint3 eSplineWalk::getTangent()
{
    return spline->derivative(time).normalize();
}

// Not normalized, unlike getTangent, and in world space instead of the curve's own.
ePoint3 eSplineWalk::getWorldTangent()
{
    return spline->getWSDeriv(time);
}

// The route's point at the current time, without side offset or floor height, so it can differ
// from the actor's position.
ePoint3 eSplineWalk::getPos3f()
{
    return spline->getWSPoint(time);
}
