// The caps of an upright cylinder (radius r round the local z axis, from 0 up
// to height h) that a segment crosses: the segment tracer and the cylinder
// query meet the caps by the same rule.
#pragma once

#include "engine/core/Plane.h"

#include <cmath>

// Calls hit(point, capPlane) for each cap the segment from S along D to its
// end E crosses inside the rim, the top first; the first non-zero answer is
// returned.
template <class Hit>
int forCylinderCapHits(const ePoint3& S, const ePoint3& D, const ePoint3& E, float r, float h, Hit&& hit)
{
    ePoint3 u = D;
    if (u.norm() != 0.0f)
        u = u.normalize();
    const ePlane caps[2] = {ePlane(ePoint3(0.0f, 0.0f, 1.0f), -h), ePlane(ePoint3(0.0f, 0.0f, -1.0f), 0.0f)};
    for (const ePlane& cap : caps)
    {
        const float un = u % cap.n;
        if (std::fabs(un) <= 1e-6f)
            continue;
        const float dS = cap.distance(S), dE = cap.distance(E);
        if (dS * dE > 0.0f)
            continue;
        const ePoint3 P = S - u * (dS / un);
        if (P.x * P.x + P.y * P.y < r * r)
        {
            ePlane plane = cap;
            if (int answer = hit(P, plane))
                return answer;
        }
    }
    return 0;
}
