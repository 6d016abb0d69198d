// ePlaneSet: a convex region bounded by planes (normal x, y, z and offset d;
// a point p lies inside a plane when normal . p + d >= 0).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"

class eArchive;
class eSphere;

class ePlaneSet
{
public:
    // True unless some plane has the point on its negative side (an empty
    // set holds every point).
    bool isPtInside(const ePoint3& p) const;
    // True unless some plane has the whole sphere on its negative side.
    bool isSphInsideOrCrossing(const eSphere& s) const;
    // A count, then four floats per plane; reading replaces the planes.
    void serialize(eArchive& ar);

    eArray<ePoint4> planes;
};

template <>
struct eIsRelocatable<ePlaneSet> : std::true_type
{
};
