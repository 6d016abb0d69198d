// ePlane: the points p with n . p + d = 0; n is of unit length for planes
// made from three points.
#pragma once

#include "engine/core/Point.h"

class ePlane
{
public:
    ePoint3 n;
    float d;

    ePlane() = default;
    constexpr ePlane(const ePoint3& normal, float offset) : n(normal), d(offset) {}

    // Signed distance (for a unit normal) of p from the plane.
    float distance(const ePoint3& p) const { return n.x * p.x + n.y * p.y + n.z * p.z + d; }
};
