/*
 * Measures, compares and prints points; length, and through it normalize, takes its root from
 * eSqrt.
 */
#include "engine/core/Point.h"

#include "engine/core/Platform.h"

#include <ostream>

float ePoint3::length() const
{
    return eSqrt(norm());
}

ePoint3 ePoint3::normalize() const
{
    // Avoids dividing by a zero length.
    if (norm() == 0.0f)
        return *this;
    return *this / length();
}

bool ePoint3::equals(const ePoint3& p, float eps) const
{
    float dx = x - p.x, dy = y - p.y, dz = z - p.z;
    // Testing both signs replaces an absolute value; a NaN component gives false.
    return (dx <= eps && -dx <= eps) && (dy <= eps && -dy <= eps) && (dz <= eps && -dz <= eps);
}

std::ostream& operator<<(std::ostream& os, const ePoint2& p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

std::ostream& operator<<(std::ostream& os, const ePoint3& p)
{
    return os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}
