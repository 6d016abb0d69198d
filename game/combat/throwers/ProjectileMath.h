// Small maths the projectiles share: rotations by binary angles and the
// turn of a projectile along its motion.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Quat.h"

// A rotation about a unit axis by an angle given in radians (or degrees),
// through the engine's 16-bit angle: truncated toward zero after saturating
// to the int range, then wrapped modulo a full turn. A huge or NaN angle
// therefore gives a defined rotation rather than an undefined conversion.
inline eQuat eBinaryRotation(const ePoint3& axis, float radians)
{
    return eQuat(eAxisAngle(axis, eFloatToInt(radians * E_RAD_TO_ANGLE), true));
}
inline eQuat eBinaryRotationDegrees(const ePoint3& axis, float degrees)
{
    return eQuat(eAxisAngle(axis, eFloatToInt(degrees * (65536.0f / 360.0f)), true));
}
