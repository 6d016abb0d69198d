/*
 * Tests points and spheres against a set of inward-facing planes and streams those planes through
 * an archive.
 */
#include "engine/collision/PlaneSet.h"

#include "engine/core/Archive.h"
#include "engine/core/Box.h"

bool ePlaneSet::isPtInside(const ePoint3& p) const
{
    for (const ePoint4& n : planes)
        if (n.x * p.x + n.y * p.y + n.z * p.z + n.w < 0.0f)
            return false;
    return true;
}

bool ePlaneSet::isSphInsideOrCrossing(const eSphere& s) const
{
    // The radius is compared unscaled, so normals must have unit length; at signed distance -3 a
    // sphere of radius 5 passes.
    for (const ePoint4& n : planes)
        if (n.x * s.centre.x + n.y * s.centre.y + n.z * s.centre.z + n.w < -s.radius)
            return false;
    return true;
}

void ePlaneSet::serialize(eArchive& ar)
{
    int n = planes.count;
    ar << n;
    if (ar.isLoading())
    {
        ar.checkCount(n, 16);
        planes.empty();
        planes.grow(n);
        // The zero planes are slots for the shared loop below to fill.
        for (int i = 0; i < n; ++i)
            planes.add(ePoint4(0.0f, 0.0f, 0.0f, 0.0f));
    }
    for (ePoint4& p : planes)
        ar << p.x << p.y << p.z << p.w;
}
