// Numeric helpers shared by the whole engine: the console's float-to-integer
// conversion and the constants of the 16-bit angle units.
#pragma once

#include <cstdint>

// Truncates towards zero as the console's conversion instruction does: values
// beyond the int range saturate to INT_MAX or INT_MIN and NaN gives INT_MIN.
// (A plain C++ cast is undefined there, and x86 gives INT_MIN for every
// out-of-range value, positive ones included.) Use it wherever a float that
// may be out of range becomes an integer.
inline int32_t eFloatToInt(float f)
{
    if (f != f)
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(f);
}

inline int32_t eFloatToInt(double d)
{
    if (d != d)
        return INT32_MIN;
    if (d >= 2147483648.0)
        return INT32_MAX;
    if (d <= -2147483648.0)
        return INT32_MIN;
    return int32_t(d);
}

// The one conversion for a float read from a save or other outside data (a
// damaged or hand-edited file may hold anything): truncated towards zero and
// held in [lo, hi], values beyond it taking the nearer end. NaN, which no
// count can stand for, counts as 0, held in the range too. (A clamp written
// with comparisons lets NaN through to the cast, which is undefined.)
inline int32_t eStoredFloatToInt(float f, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX)
{
    if (f != f)
        return 0 < lo ? lo : (0 > hi ? hi : 0);
    const int32_t v = eFloatToInt(f);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Angles for rotations are counted in 16-bit units, 65536 to a full turn.
constexpr float E_PI = 3.14159265358979f;
constexpr float E_2PI = 6.28318530717959f;
constexpr float E_ANGLE_TO_RAD = 9.58737992e-05f; // 2 pi / 65536
constexpr float E_RAD_TO_ANGLE = 10430.3784f;     // 65536 / (2 pi)
