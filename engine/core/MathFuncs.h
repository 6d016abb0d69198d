// Small geometric helpers that animation, pivots, cameras, the character
// controllers and the collision queries share: they sit in the core so that
// every module may include them.
//
// The world is z-up: the 2D helpers work in x and y and ignore z. Angles are
// radians; an object's forward axis for yaw and heading is -y; the rotate
// helpers turn by -angle about their axis.
#pragma once

#include "engine/core/Point.h"

class eQuat;
class eMatrix4;
class ePlane;

// The world's up vector (0, 0, 1).
extern const ePoint3 UP_VEC;

// An ease-in, ease-out ramp of t in 0..1 spending the fraction a accelerating
// and b decelerating (both scaled down together when they add up to more
// than 1); a = b = 0 gives t.
float ease(float t, float a, float b);

// The heading of a rotation: the axis (0, -1, 0) turned by q, then
// atan2(-x, -y) of the result, in radians.
float computeYaw(const eQuat& q);

// --- Scalars and angles ---
// 0 inside the dead zone; outside it the rest of the range is stretched back
// to reach +-1.
float applyDeadZone(float x, float dz);
// One step of 2 pi toward [-pi, pi).
float normalizeAngle(float x);
// 1 - (1 - t)^power below t = 1, else 1.
float computePInterpFactor(float t, float power);
float computeFovYFromFovX(float fovX, float aspect);

// --- Points and distances ---
float length2D(const ePoint3& v);
float dist2D(const ePoint3& a, const ePoint3& b);
float dist(const ePoint3& a, const ePoint3& b);
// Normalises v in place; false (v unchanged) when shorter than 1e-8.
bool ePoint3_unify(ePoint3& v);
float computePitch(const ePoint3& v);
// The angle from +x toward +y.
float computeAngleX1Y0(const ePoint3& v);
// The unsigned angle between the x-y projections (0 when either is too short).
float computeAngle2D(const ePoint3& a, const ePoint3& b);
// v becomes the unit vector of its own heading and the given pitch.
void setPitchToVec(ePoint3& v, float pitch);

// --- Rotations ---
void rotateZ(ePoint3& out, const ePoint3& v, float a);
ePoint3 rotateZ(const ePoint3& v, float a);
// The rotation matrix about a unit axis for the sine s and the cosine c.
void rotate(eMatrix4& m, const ePoint3& axis, float s, float c);
// v as a row vector times the matrix of rotate(axis, sin a, cos a).
void rotateAxis(ePoint3& out, const ePoint3& v, const ePoint3& axis, float a);
// The axis is used as given, not normalised.
eQuat buildQuat(float x, float y, float z, float a);
eQuat buildQuat(const ePoint3& axis, float a);
// The yaw about z by atan2(d[0], d[1]).
eQuat buildYawQuatFromDir2D(const float* d);
// The unit quaternion of the rotation matrix whose rows are given.
void eQuat_eCoords(eQuat& q, const ePoint3* rows);
// The object's -y axis along the heading, its z axis as close to up as the
// heading allows.
eQuat buildFullQuatFromHeadingVec3D(ePoint3 heading);

// --- Lines, segments and planes ---
void findNearestPointOnLineSegement(ePoint3& out, const ePoint3& a, const ePoint3& b, const ePoint3& p);
// The point of the line a0-a1 closest to the line b0-b1; false for (nearly)
// parallel lines, out unchanged.
bool findClosestPointBetweenLinesOn1stLine(ePoint3& out, const ePoint3& a0, const ePoint3& a1, const ePoint3& b0,
                                           const ePoint3& b1);
// True when the segment crosses the sphere's surface strictly inside it.
bool line_sphere(const ePoint3& p0, const ePoint3& p1, const ePoint3& centre, float r);
// The line where two planes meet: a point and the (unnormalised) direction;
// false for nearly parallel planes.
bool plane_plane(ePoint3& point, ePoint3& dir, const ePlane& p1, const ePlane& p2);
// The plane through three points (normal by the right-hand rule a, b, c);
// false for a degenerate triangle, whose normal is left unnormalised and d 0.
bool ePlane_create(ePlane& pl, const ePoint3& a, const ePoint3& b, const ePoint3& c);

inline ePoint3 cross(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
