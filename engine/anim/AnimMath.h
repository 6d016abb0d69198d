// Small rotation helpers of the animation code: axis and integer angle (65536
// units to a turn) to and from quaternions, the quaternion of three axis
// rows, and the Hamilton product written out. They stay inside the animation
// module (namespace eAnimMath) so that the collision module's geometric
// helpers of the same purpose never clash with them at link time.
#pragma once

#include "engine/core/Quat.h"

namespace eAnimMath
{
inline ePoint3 cross(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// (a (x) b) with w last.
inline eQuat hamilton(const eQuat& a, const eQuat& b)
{
    return eQuat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                 a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Divided by its length unless its squared length is exactly 0.
eQuat normalized(const eQuat& q);

// (axis * sin(angle / 2), cos(angle / 2)); the axis is not normalised.
eQuat buildQuat(float x, float y, float z, float angle);

// The rotation whose axis rows are rows[0..2] (x, y, z).
void eQuat_eCoords(eQuat& q, const ePoint3* rows);

// One step of wrapping into [-pi, pi).
float normalizeAngle(float a);

// The axis and integer angle of a unit quaternion: the axis is (x, y, z) over
// its length when that exceeds 0.000001, else (0, 0, 1) with angle 0; the
// angle is 2 * trunc(acos(w) * 32768 / pi). w is clamped into [-1, 1] first:
// a decoded 16-bit quaternion can be a hair longer than 1.
void toAxisAngle(const eQuat& q, ePoint3& axis, int& angle);

// The quaternion of an axis (normalised unless zero) and an integer angle;
// only the low 16 bits of the half angle count, so the turn wraps every
// 65536 units. The result is normalised unless its squared length is 0.
eQuat fromAxisAngle(const ePoint3& axis, int angle);
} // namespace eAnimMath
