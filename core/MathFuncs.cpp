/*
 * Computes a three-piece ease ramp and a rotation's heading.
 */
#include "core/MathFuncs.h"

#include "core/Quat.h"

#include <cmath>

float ease(float t, float a, float b)
{
    float s = a + b;
    if (s == 0.0f)
        return t;
    if (s > 1.0f)
    {
        a /= s;
        b /= s;
    }
    // This slope makes the pieces meet: with a = b = 0.25, both give 0.167 at t = 0.25.
    float k = 1.0f / (2.0f - a - b);
    if (a > 0.0f && t < a)
        return k * t * t / a;
    if (b <= 0.0f || t <= 1.0f - b)
        return k * (2.0f * t - a);
    float u = 1.0f - t;
    return 1.0f - k * u * u / b;
}

float computeYaw(const eQuat& q)
{
    ePoint3 v = q * ePoint3(0.0f, -1.0f, 0.0f);
    return std::atan2(-v.x, -v.y);
}
