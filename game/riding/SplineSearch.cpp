/*
 * Finds curve parameters as roots of a signed distance function. The named searches pack a point,
 * and for two of them a number, behind the untyped data pointer and pass it with the matching
 * function to cyclicSplinePlaneIntegrateGeneric, which does the stepping and halving. The distance
 * functions share one sign rule: a positive value sends the search towards larger t, a negative
 * one towards smaller t. The packed data sits on the caller's stack, so it is valid just for the
 * length of the call.
 */
#include "game/riding/SplineSearch.h"

#include "engine/scene/Spline.h"

#include <cmath>

SplineSearchState g_splineSearch;

namespace
{
struct PointAndValue
{
    ePoint3 p;
    float value;
};

ePoint3 unitTangent(eSpline3D* c, float t)
{
    return c->derivative(t).normalize(); // a zero derivative stays zero
}

// One correction is enough because the steps here are at most 0.2: -0.05 becomes 0.95 on a closed
// curve and 0 on an open one.
float wrapOrClamp(float t, bool cyclic)
{
    if (cyclic)
    {
        if (t < 0.0f)
            t += 1.0f;
        else if (t >= 1.0f)
            t -= 1.0f;
        return t;
    }
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
} // namespace

// Positive while p lies ahead of the normal plane at t. On a straight curve with p at 80 and the
// curve point at 50 it gives 30.
float planeDistFunc(float t, const void* data, eSpline3D* c)
{
    const ePoint3& p = *static_cast<const ePoint3*>(data);
    return unitTangent(c, t) % (p - c->getValue(t));
}

// The distance is measured along the tangent at t, not along the arc. On a straight line, 30 past
// the start with 50 wanted, it gives -30 + 50 = 20, so the search goes on forward.
float cyclicSplinePlaneDistIntegrateDistFn(float t, const void* data, eSpline3D* c)
{
    const PointAndValue& d = *static_cast<const PointAndValue*>(data);
    return unitTangent(c, t) % (d.p - c->getValue(t)) + d.value;
}

float sphere3DDistFn(float t, const void* data, eSpline3D* c)
{
    const PointAndValue& d = *static_cast<const PointAndValue*>(data);
    return (d.p - c->getValue(t)).length() - d.value;
}

void cyclicSplinePlaneIntegrateGeneric(float& t, eBezierSplineNode* node, const void* data, eSplineDistFn fn,
                                       float eps, bool cyclic, int index)
{
    g_splineSearch.evaluations = 0;
    if (!node || index < 0 || index >= node->splines.length() || !node->splines[index])
        return;
    eSpline3D* c = node->splines[index].get();
    eSpline3D* first = node->splines[0].get();
    const float L = first ? first->length : 0.0f;
    auto f = [&](float u) {
        ++g_splineSearch.evaluations;
        return fn(u, data, c);
    };

    float cur = t;
    float fc = f(cur);
    float step;
    if (L < 100.0f)
        step = 0.1f;
    else if (std::fabs(fc) < 1.0f)
        step = 1.0f / L;
    else
    {
        // The remaining distance over the length estimates the parameter still to go: 20 on a
        // curve of 400 gives 0.05. The cap keeps the bracket well under half a turn, which the
        // midpoint below relies on.
        step = std::fabs(fc) / L;
        if (step > 0.2f)
            step = 0.2f;
    }
    if (fc < 0.0f)
        step = -step;

    float tp, fp;
    int evaluations = 0;
    do
    {
        tp = cur;
        fp = fc;
        float next = cur + step;
        if (cyclic)
            next = wrapOrClamp(next, true);
        else
        {
            next = wrapOrClamp(next, false);
            // Two clamped values in a row mean that no sign change is left in this direction; the
            // end itself is then the answer.
            if ((tp == 0.0f && next == 0.0f) || (tp == 1.0f && next == 1.0f))
            {
                t = next; // the end of the curve
                return;
            }
        }
        cur = next;
        fc = f(cur);
        if (++evaluations > 200)
            return;
    } while (fp * fc > 0.0f);

    for (int i = 0; i < 51; ++i)
    {
        float m;
        // Neighbouring samples are at most 0.2 apart, so a gap of 0.5 or more means the bracket
        // spans the seam of a closed curve. From 0.95 to 0.15 the midpoint is (-0.05 + 0.15) / 2 =
        // 0.05.
        if (std::fabs(cur - tp) < 0.5f)
            m = (tp + cur) / 2.0f;
        else if (tp > 0.5f)
            m = (tp - 1.0f + cur) / 2.0f;
        else
            m = (tp + cur - 1.0f) / 2.0f;
        m = wrapOrClamp(m, cyclic);
        // The midpoint has met a bracket end, so float precision is used up and m is accepted even
        // if eps was not reached.
        if (m == tp || m == cur)
        {
            t = m;
            return;
        }
        const float fm = f(m);
        if (std::fabs(fm) < eps)
        {
            t = m;
            return;
        }
        if (fm * fp < 0.0f)
            cur = m;
        else
        {
            tp = m;
            fp = fm;
        }
    }
}

void cyclicSplinePlaneIntegrate(float& t, eBezierSplineNode* node, const ePoint3& p, float eps, bool cyclic,
                                int index)
{
    cyclicSplinePlaneIntegrateGeneric(t, node, &p, planeDistFunc, eps, cyclic, index);
}

void cyclicSplinePlaneDistIntegrate(float& t, eBezierSplineNode* node, float distance, float eps, bool cyclic,
                                    int index)
{
    // Checked here as well as in the generic search, because the start point is read from the
    // curve first.
    if (!node || index < 0 || index >= node->splines.length() || !node->splines[index])
        return;
    const PointAndValue d{node->splines[index]->getValue(t), distance};
    cyclicSplinePlaneIntegrateGeneric(t, node, &d, cyclicSplinePlaneDistIntegrateDistFn, eps, cyclic, index);
}

void cyclicSplineSphere3DIntegrate(float& t, eBezierSplineNode* node, const ePoint3& p, float radius, float eps,
                                   bool cyclic, int index)
{
    const PointAndValue d{p, radius};
    cyclicSplinePlaneIntegrateGeneric(t, node, &d, sphere3DDistFn, eps, cyclic, index);
}

void cyclicSplinePlaneIntegrateAnyLocation(float& t, eBezierSplineNode* node, const ePoint3& p, float eps,
                                           bool cyclic, int index)
{
    eSpline3D* c = node ? node->getSpline() : nullptr;
    if (!c)
        return;
    const int k = c->numKnots();
    // A curve of fewer than two knots has no segment: the search starts at 0.
    if (k < 2)
        t = 0.0f;
    else
    {
        int best = 1;
        float bestCost = 0.0f;
        for (int j = 1; j < k; ++j)
        {
            const ePoint3& a = c->knots[j - 1].pos;
            const ePoint3& b = c->knots[j].pos;
            // The detour through p compared with the straight segment: 0 when p lies on it, larger
            // the further p is away. The smallest one wins, the earlier segment on a tie.
            const float cost = (p - a).length() + (p - b).length() - (b - a).length();
            if (j == 1 || cost < bestCost)
            {
                best = j;
                bestCost = cost;
            }
        }
        // The middle of the chosen segment, with the knots taken as evenly spaced in t: segment 2
        // of 5 knots gives 1.5 / 4 = 0.375.
        t = (float(best) - 0.5f) / float(k - 1);
    }
    cyclicSplinePlaneIntegrate(t, node, p, eps, cyclic, index);
}
