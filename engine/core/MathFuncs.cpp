/*
 * These are stateless helpers for easing curves, angles, vector measures, rotations and line,
 * sphere and plane queries. Points act as row vectors, and eQuat_eCoords reads its rows in the
 * layout that eMatrix4's quaternion constructor writes. Between points, % is the dot product and
 * norm() is the squared length, so lengths take its square root. The queries that can meet
 * degenerate input, such as parallel lines, report it through a bool result, which callers must
 * test before using the output.
 */
#include "engine/core/MathFuncs.h"

#include "engine/core/Matrix.h"
#include "engine/core/Plane.h"
#include "engine/core/Quat.h"

#include <cmath>

const ePoint3 UP_VEC(0.0f, 0.0f, 1.0f);

namespace {
const float kPi = 3.14159265358979f;
}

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
    // k is half the speed of the constant middle part, chosen so that the pieces join and end at
    // 1. With a = b = 0.25, k is 1 / 1.5: the first two pieces both give 0.1667 at t = 0.25, the
    // last two both 0.8333 at t = 0.75.
    float k = 1.0f / (2.0f - a - b);
    // The tests on a and b also keep a ramp of zero length from dividing by zero.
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

// ---------------------------------------------------------------------------
// Scalars and angles

float applyDeadZone(float x, float dz)
{
    if (std::fabs(x) <= dz)
        return 0.0f;
    // Taking the zone off first lets the output grow from 0 at its edge without a jump: with dz =
    // 0.2, an x of 0.6 gives 0.4 / 0.8 = 0.5.
    if (x < 0.0f)
        return (x + dz) / (1.0f - dz);
    return (x - dz) / (1.0f - dz);
}

// The input must lie in [-3 pi, 3 pi) for the single step to reach the range; pi itself becomes
// -pi.
float normalizeAngle(float x)
{
    if (x < -kPi)
        return x + 2.0f * kPi;
    if (x >= kPi)
        return x - 2.0f * kPi;
    return x;
}

float computePInterpFactor(float t, float power)
{
    // Past t = 1 the base 1 - t is negative, and pow of that with a fractional power is NaN.
    if (t < 1.0f)
        return 1.0f - std::pow(1.0f - t, power);
    return 1.0f;
}

float computeFovYFromFovX(float fovX, float aspect)
{
    // The tangent of the half angle scales with the aspect, not the angle: 90 degrees across at
    // 4:3 gives 2 atan(0.75), about 73.7 degrees.
    return 2.0f * std::atan(std::tan(0.5f * fovX) / aspect);
}

// ---------------------------------------------------------------------------
// Points and distances

float length2D(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float dist2D(const ePoint3& a, const ePoint3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float dist(const ePoint3& a, const ePoint3& b)
{
    return std::sqrt((a - b).norm());
}

bool ePoint3_unify(ePoint3& v)
{
    const float len = std::sqrt(v.norm());
    if (len < 1e-8f)
        return false;
    v = v * (1.0f / len);
    return true;
}

float computePitch(const ePoint3& v)
{
    // atan2 avoids a division, so a vertical v gives plus or minus pi / 2.
    return std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y));
}

float computeAngleX1Y0(const ePoint3& v)
{
    return std::atan2(v.y, v.x);
}

float computeAngle2D(const ePoint3& a, const ePoint3& b)
{
    const float lengths = length2D(a) * length2D(b);
    if (lengths < 1e-6f)
        return 0.0f;
    const float c = (a.x * b.x + a.y * b.y) / lengths;
    // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
    if (c <= -1.0f)
        return kPi;
    if (c >= 1.0f)
        return 0.0f;
    return std::acos(c);
}

void setPitchToVec(ePoint3& v, float pitch)
{
    // Dropping z before normalising leaves the pure heading, which cos(pitch) then shortens: (3,
    // 4, 9) at 30 degrees becomes (0.52, 0.69, 0.5).
    v.z = 0.0f;
    if (v.norm() != 0.0f)
        v = v.normalize();
    const float c = std::cos(pitch);
    v.x *= c;
    v.y *= c;
    v.z = std::sin(pitch);
}

// ---------------------------------------------------------------------------
// Rotations

void rotateZ(ePoint3& out, const ePoint3& v, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // The result is built apart from out, so out may be the same object as v. A quarter turn takes
    // (1, 0, 0) to (0, -1, 0).
    const ePoint3 r(v.x * c + v.y * s, v.y * c - v.x * s, v.z);
    out = r;
}

ePoint3 rotateZ(const ePoint3& v, float a)
{
    ePoint3 r;
    rotateZ(r, v, a);
    return r;
}

void rotate(eMatrix4& m, const ePoint3& axis, float s, float c)
{
    const float x = axis.x, y = axis.y, z = axis.z, t = 1.0f - c;
    m = eMatrix4(x * x + c * (1.0f - x * x), t * x * y - z * s, t * x * z + y * s, 0.0f, //
                 t * x * y + z * s, y * y + c * (1.0f - y * y), t * y * z - x * s, 0.0f, //
                 t * x * z - y * s, t * y * z + x * s, z * z + c * (1.0f - z * z), 0.0f, //
                 0.0f, 0.0f, 0.0f, 1.0f);
}

void rotateAxis(ePoint3& out, const ePoint3& v, const ePoint3& axis, float a)
{
    eMatrix4 m;
    rotate(m, axis, std::sin(a), std::cos(a));
    const ePoint3 r(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z);
    out = r;
}

eQuat buildQuat(float x, float y, float z, float a)
{
    // The half angle makes the quaternion unit length when the axis is; eMatrix4 of it equals the
    // matrix that rotate builds for the same axis and angle.
    const float s = std::sin(0.5f * a);
    return eQuat(x * s, y * s, z * s, std::cos(0.5f * a));
}

eQuat buildQuat(const ePoint3& axis, float a)
{
    return buildQuat(axis.x, axis.y, axis.z, a);
}

eQuat buildYawQuatFromDir2D(const float* d)
{
    const float h = 0.5f * std::atan2(d[0], d[1]);
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

void eQuat_eCoords(eQuat& q, const ePoint3* rows)
{
    auto m = [rows](int r, int c) { return rows[r][c]; };
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    // Here the root is at least 1, so the division below is well conditioned. A negative trace
    // means w may be near zero, and a different component has to be the divisor.
    if (trace >= 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        s = 0.5f / s;
        q.x = (m(2, 1) - m(1, 2)) * s;
        q.y = (m(0, 2) - m(2, 0)) * s;
        q.z = (m(1, 0) - m(0, 1)) * s;
        return;
    }
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    // i is the largest diagonal element, and j and k follow it cyclically. This keeps the root
    // away from zero: rows with diagonal (1, -1, -1), a half turn about x, give i = 0, a root of 2
    // and q = (1, 0, 0, 0).
    static const int next[3] = {1, 2, 0};
    const int j = next[i], k = next[j];
    float s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    float v[3];
    v[i] = 0.5f * s;
    s = 0.5f / s;
    q.w = (m(k, j) - m(j, k)) * s;
    v[j] = (m(j, i) + m(i, j)) * s;
    v[k] = (m(k, i) + m(i, k)) * s;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
}

eQuat buildFullQuatFromHeadingVec3D(ePoint3 heading)
{
    if (heading.norm() != 0.0f)
        heading = heading.normalize();
    ePoint3 rows[3];
    rows[1] = -heading;
    // The double cross product is the part of UP_VEC perpendicular to the heading. A heading of
    // (0, -1, 0) gives the rows of the identity.
    rows[2] = cross(heading, cross(UP_VEC, heading));
    if (rows[2].norm() != 0.0f)
        rows[2] = rows[2].normalize();
    rows[0] = cross(rows[1], rows[2]);
    eQuat q;
    eQuat_eCoords(q, rows);
    return q;
}

// ---------------------------------------------------------------------------
// Lines, segments and planes

void findNearestPointOnLineSegement(ePoint3& out, const ePoint3& a, const ePoint3& b, const ePoint3& p)
{
    ePoint3 d = b - a;
    const float len = std::sqrt(d.norm());
    if (len != 0.0f)
        d = d * (1.0f / len);
    // t is a distance along the unit direction, clamped to the segment. When a equals b, d stays
    // zero, so t is 0 and the result is a.
    float t = d % (p - a);
    if (t < 0.0f)
        t = 0.0f;
    if (t > len)
        t = len;
    out = a + d * t;
}

bool findClosestPointBetweenLinesOn1stLine(ePoint3& out, const ePoint3& a0, const ePoint3& a1, const ePoint3& b0,
                                           const ePoint3& b1)
{
    const ePoint3 da = a1 - a0, db = b1 - b0;
    const ePoint3 n = cross(da, db);
    if (std::fabs(n.x) <= 1e-6f && std::fabs(n.y) <= 1e-6f && std::fabs(n.z) <= 1e-6f)
        return false;
    // In the plane through the first line parallel to the second, the
    // second line's projection is crossed where the first line meets it:
    // measured along the in-plane normal m of the second line.
    ePoint3 m = cross(n, db);
    const float mLen = std::sqrt(m.norm());
    if (mLen < 0.001f)
        return false;
    m = m * (1.0f / mLen);
    const float along = da % m;
    if (along == 0.0f)
        return false;
    // t is not clamped, so the point may lie beyond a0 or a1.
    const float t = ((b0 - a0) % m) / along;
    out = a0 + da * t;
    return true;
}

bool line_sphere(const ePoint3& p0, const ePoint3& p1, const ePoint3& centre, float r)
{
    const ePoint3 d = p1 - p0, f = p0 - centre;
    const float A = d % d, B = 2.0f * (d % f), C = f % f - r * r;
    const float D = B * B - 4.0f * A * C;
    // This covers a miss, a tangent and also a segment of zero length, whose A of 0 would
    // otherwise be a divisor below.
    if (D <= 0.0f)
        return false;
    const float root = std::sqrt(D);
    const float t1 = (-B + root) / (2.0f * A);
    if (t1 > 0.0f && t1 < 1.0f)
        return true;
    // Both roots need testing, since a segment that starts inside the sphere meets the surface
    // only at the larger one. A segment wholly inside meets it at neither and gives false.
    const float t2 = (-B - root) / (2.0f * A);
    return t2 > 0.0f && t2 < 1.0f;
}

bool plane_plane(ePoint3& point, ePoint3& dir, const ePlane& p1, const ePlane& p2)
{
    const ePoint3& N1 = p1.n;
    const ePoint3& N2 = p2.n;
    dir = cross(N1, N2);
    // The limit is on the squared length: for unit normals it rejects angles below about 5.7
    // degrees. dir has already been overwritten by then.
    if (dir.norm() < 0.01f)
        return false;
    const float U = N1 % N1, V = N2 % N2, F = N1 % N2;
    const float W = U * V - F * F;
    if (std::fabs(W) < 1e-9f)
        return false;
    // The point is sought as a mix of the two normals satisfying n % p + d = 0 for both planes.
    // Planes x = 2 (d = -2) and y = 3 (d = -3) give C1 = 2, C2 = 3 and the point (2, 3, 0).
    const float C1 = (-p1.d * V + p2.d * F) / W;
    const float C2 = (-p2.d * U + p1.d * F) / W;
    point = N1 * C1 + N2 * C2;
    return true;
}

bool ePlane_create(ePlane& pl, const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    const ePoint3 n = cross(b - a, c - a);
    const float len = std::sqrt(n.norm());
    if (len < 1e-8f)
    {
        pl.n = n;
        pl.d = 0.0f;
        return false;
    }
    pl.n = n * (1.0f / len);
    // Every point p of the plane then satisfies n % p + d = 0: a triangle at height z = 5 with an
    // upward normal gets d = -5.
    pl.d = -(pl.n % a);
    return true;
}
