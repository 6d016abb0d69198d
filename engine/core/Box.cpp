/*
 * Grows bounding boxes and spheres and tests boxes for overlap. An empty box or sphere counts as
 * nothing, so the first thing added replaces it. Points and spheres are added to a 3D box as boxes
 * of their own.
 */
#include "engine/core/Box.h"

#include <ostream>

void eBox2::extendBy(const ePoint2& p)
{
    if (isEmpty())
    {
        min = max = p;
        return;
    }
    if (p.x < min.x)
        min.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.x > max.x)
        max.x = p.x;
    if (p.y > max.y)
        max.y = p.y;
}

int eBox2::isect(const eBox2& a, const eBox2& b)
{
    for (int axis = 0; axis < 2; ++axis)
    {
        // Copied before anything is written, so a or b may be this box.
        float amin = a.min[axis], amax = a.max[axis], bmin = b.min[axis], bmax = b.max[axis];
        // Touching edges count: [0,1] and [1,2] give [1,1]. A miss on y leaves x already
        // overwritten.
        if (amax < bmin || bmax < amin)
            return 0;
        min[axis] = amin > bmin ? amin : bmin;
        max[axis] = amax < bmax ? amax : bmax;
    }
    return 1;
}

void eBox3::extendBy(const ePoint3& p)
{
    extendBy(eBox3(p, p));
}

void eBox3::extendBy(const eBox3& b)
{
    if (b.isEmpty())
        return;
    if (isEmpty())
    {
        *this = b;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        if (b.min[axis] < min[axis])
            min[axis] = b.min[axis];
        if (b.max[axis] > max[axis])
            max[axis] = b.max[axis];
    }
}

void eBox3::extendBy(const eSphere& s)
{
    if (s.isEmpty())
        return;
    ePoint3 r(s.radius);
    extendBy(eBox3(s.centre - r, s.centre + r));
}

bool eBox3::isect(const ePoint3& lo, const ePoint3& hi) const
{
    // Strict, unlike eBox2::isect: boxes that only touch do not meet.
    return max.x > lo.x && hi.x > min.x && max.y > lo.y && hi.y > min.y && max.z > lo.z && hi.z > min.z;
}

ePoint3 eBox3::corner(int i) const
{
    if (i < 0 || i > 7)
        return ePoint3(0.0f);
    // Bits 0, 1 and 2 pick max on x, y and z: 5 gives (max, min, max).
    return ePoint3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

void eSphere::extendBy(const eSphere& s)
{
    if (s.isEmpty())
        return;
    if (isEmpty())
    {
        *this = s;
        return;
    }
    float d = (s.centre - centre).length();
    // The centre stays put, so the result need not be minimal: radius 1 grown by radius 1 at
    // distance 3 becomes 4, where 2.5 would do.
    if (s.radius + d > radius)
        radius = s.radius + d;
}

std::ostream& operator<<(std::ostream& os, const eInterval& i)
{
    return os << '(' << i.min << ", " << i.max << ')';
}

std::ostream& operator<<(std::ostream& os, const eBox3& b)
{
    return os << b.min << b.max;
}
