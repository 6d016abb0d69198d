/*
 * Applies, composes, inverts, serializes and prints similarity transforms, and expands them into
 * 4x4 matrices. Points go straight through the quaternion, while boxes and spheres go through a
 * matrix built on the spot. Composition sends one position through the other transform;
 * subtraction and localize do the same with an inverse. Matrices treat points as rows, with the
 * translation in elements 12 to 14. No function here renormalises the rotation, so its unit length
 * is up to whoever sets it.
 */
#include "engine/core/SRP.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstdio>
#include <ostream>

ePoint3 eSRP::operator*(const ePoint3& p) const
{
    ePoint3 r;
    rotation.xform(r, p);
    return ePoint3(scale * r.x + position.x, scale * r.y + position.y, scale * r.z + position.z);
}

eSRP eSRP::operator+(const eSRP& b) const
{
    eSRP r;
    r.rotation = rotation * b.rotation;
    r.scale = scale * b.scale;
    // This position is a point that b still has to move: unrotated scale 2 at (1, 0, 0) followed
    // by unrotated scale 3 at (0, 0, 5) gives scale 6 at (3, 0, 5).
    r.position = b * position;
    return r;
}

eSRP eSRP::inverse() const
{
    eSRP r;
    r.rotation = rotation.inverse();
    // Needs a nonzero scale; only toInverseMatrix4 tests for one.
    r.scale = 1.0f / scale;
    ePoint3 p;
    r.rotation.xform(p, position);
    // The point that the forward transform sends to the origin: unrotated scale 2 at (4, 0, 0)
    // inverts to scale 0.5 at (-2, 0, 0).
    r.position = ePoint3(-(r.scale * p.x), -(r.scale * p.y), -(r.scale * p.z));
    return r;
}

eSRP eSRP::operator-(const eSRP& b) const
{
    eSRP r;
    r.rotation = rotation * b.rotation.inverse();
    r.scale = scale / b.scale;
    r.position = b.inverse() * position;
    return r;
}

void eSRP::concat(eSRP& out, const eSRP& a, const eSRP& b)
{
    // The sum is complete before out is written, so out may be a or b.
    out = b + a;
}

void eSRP::localize(eSRP& out, const eSRP& a, const eSRP& b)
{
    out = b - a;
}

void eSRP::toMatrix4(eMatrix4& m) const
{
    float s = scale, x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    m[0] = s * (1.0f - 2.0f * (y * y + z * z));
    m[1] = 2.0f * s * (x * y - z * w);
    m[2] = 2.0f * s * (x * z + y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * s * (x * y + z * w);
    m[5] = s * (1.0f - 2.0f * (x * x + z * z));
    m[6] = 2.0f * s * (y * z - x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * s * (x * z - y * w);
    m[9] = 2.0f * s * (y * z + x * w);
    m[10] = s * (1.0f - 2.0f * (x * x + y * y));
    m[11] = 0.0f;
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    m[15] = 1.0f;
}

eMatrix4 eSRP::toMatrix4() const
{
    eMatrix4 m;
    toMatrix4(m);
    return m;
}

void eSRP::toInverseMatrix4(eMatrix4& m) const
{
    // The test is on the magnitude, so negative scales still invert.
    if (std::fabs(scale) < 0.000001f)
    {
        dcolorBlue();
        warningf("WARNING: eSRP::toInverseMatrix4(): zero scale: %.9f", double(scale));
        dcolorNormal();
        m = eMatrix4::identityMatrix;
        return;
    }
    float k = 1.0f / scale;
    // The conjugate rotation; its length is not divided out.
    float x = -rotation.x, y = -rotation.y, z = -rotation.z, w = rotation.w;
    m[0] = k * (1.0f - 2.0f * (y * y + z * z));
    m[1] = k * (2.0f * (x * y - z * w));
    m[2] = k * (2.0f * (x * z + y * w));
    m[3] = 0.0f;
    m[4] = k * (2.0f * (x * y + z * w));
    m[5] = k * (1.0f - 2.0f * (x * x + z * z));
    m[6] = k * (2.0f * (y * z - x * w));
    m[7] = 0.0f;
    m[8] = k * (2.0f * (x * z - y * w));
    m[9] = k * (2.0f * (y * z + x * w));
    m[10] = k * (1.0f - 2.0f * (x * x + y * y));
    m[11] = 0.0f;
    float px = position.x, py = position.y, pz = position.z;
    // Minus the position taken through the nine elements just set, which must therefore come
    // first.
    m[12] = -(m[0] * px + m[4] * py + m[8] * pz);
    m[13] = -(m[1] * px + m[5] * py + m[9] * pz);
    m[14] = -(m[2] * px + m[6] * py + m[10] * pz);
    m[15] = 1.0f;
}

eMatrix4 eSRP::toInverseMatrix4() const
{
    eMatrix4 m;
    toInverseMatrix4(m);
    return m;
}

eBox3 eSRP::operator*(const eBox3& box) const
{
    eBox3 out;
    toMatrix4().xform43(out, box);
    return out;
}

bool eSRP::operator==(const eSRP& b) const
{
    return position.x == b.position.x && position.y == b.position.y && position.z == b.position.z &&
           rotation.x == b.rotation.x && rotation.y == b.rotation.y && rotation.z == b.rotation.z &&
           rotation.w == b.rotation.w && scale == b.scale;
}

void eSRP_xform(const eSRP& srp, eSphere& out, const eSphere& in)
{
    eSphere r;
    srp.toMatrix4().xform43(r.centre, in.centre);
    // A negative scale mirrors the centre but must not turn the radius negative.
    r.radius = std::fabs(srp.scale * in.radius);
    out = r;
}

bool eSRP_isIdentity(const eSRP& t)
{
    const float e = 0.000001f;
    // The rotation (0, 0, 0, -1) turns nothing either, yet fails the test on w.
    return t.scale == 1.0f && std::fabs(t.position.x) <= e && std::fabs(t.position.y) <= e &&
           std::fabs(t.position.z) <= e && std::fabs(t.rotation.x) <= e && std::fabs(t.rotation.y) <= e &&
           std::fabs(t.rotation.z) <= e && std::fabs(t.rotation.w - 1.0f) <= e;
}

eArchive& operator<<(eArchive& ar, eSRP& t)
{
    return ar << t.scale << t.rotation.x << t.rotation.y << t.rotation.z << t.rotation.w << t.position.x
              << t.position.y << t.position.z;
}

std::ostream& operator<<(std::ostream& os, const eSRP& t)
{
    eAxisAngle aa(t.rotation);
    // An angle of 16384 units prints as 90 degrees.
    float degrees = float(aa.angle) * (360.0f / 65536.0f);
    return os << "[ " << t.scale << ", " << t.rotation << ", " << "(" << aa.axis << ", " << degrees << ")"
              << ", " << t.position << " ]";
}
