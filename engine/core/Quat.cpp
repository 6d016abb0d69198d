/*
 * Converts between axis-angle and quaternion form, and composes, blends and applies rotations.
 * With xform's layout a quarter turn about +z takes (1, 0, 0) to (0, -1, 0), and for unit
 * quaternions a * b turns a point by a first, then by b.
 */
#include "engine/core/Quat.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Platform.h"

#include <cerrno>
#include <cmath>
#include <ostream>

// Constant-initialised, so other static initialisers can already use it.
constinit const eQuat eQuat::identityQuat(0.0f, 0.0f, 0.0f, 1.0f);
constinit const eAxisAngle eAxisAngle::identity(ePoint3(1.0f, 0.0f, 0.0f), 0, true);

eQuat::eQuat(const eAxisAngle& aa)
{
    *this = aa;
}

eQuat& eQuat::operator=(const eAxisAngle& aa)
{
    // Half the angle, taken modulo one turn.
    float h = float((aa.angle >> 1) & 0x7FFF) * E_ANGLE_TO_RAD;
    // A negative angle wraps: -0x4000 is shifted and masked to 0x6000, the same as for 0xC000.
    float s = std::sin(h);
    x = aa.axis.x * s;
    y = aa.axis.y * s;
    z = aa.axis.z * s;
    w = std::cos(h);
    return *this;
}

eQuat eQuat::operator*(const eQuat& b) const
{
    return eQuat(w * b.x + x * b.w + y * b.z - z * b.y, //
                 w * b.y + y * b.w + z * b.x - x * b.z, //
                 w * b.z + z * b.w + x * b.y - y * b.x, //
                 w * b.w - x * b.x - y * b.y - z * b.z);
}

eQuat eQuat::operator/(const eQuat& b) const
{
    // Multiplies by b's conjugate, which equals its inverse only at unit length; inverse() also
    // divides by the norm.
    return *this * eQuat(-b.x, -b.y, -b.z, b.w);
}

eQuat eQuat::operator/(float s) const
{
    float r = 1.0f / s;
    return eQuat(x * r, y * r, z * r, w * r);
}

eQuat eQuat::inverse() const
{
    return eQuat(-x, -y, -z, w) / norm();
}

void eQuat::xform(ePoint3& out, const ePoint3& p) const
{
    // The same terms as eMatrix4(const eQuat&), applied as its layout says.
    float m0 = 1.0f - 2.0f * (y * y + z * z), m1 = 2.0f * (x * y - z * w), m2 = 2.0f * (x * z + y * w);
    float m4 = 2.0f * (x * y + z * w), m5 = 1.0f - 2.0f * (x * x + z * z), m6 = 2.0f * (y * z - x * w);
    float m8 = 2.0f * (x * z - y * w), m9 = 2.0f * (y * z + x * w), m10 = 1.0f - 2.0f * (x * x + y * y);
    // Copied first, so out may be the same object as p.
    float px = p.x, py = p.y, pz = p.z;
    out.x = m0 * px + m4 * py + m8 * pz + 0.0f;
    out.y = m1 * px + m5 * py + m9 * pz + 0.0f;
    out.z = m2 * px + m6 * py + m10 * pz + 0.0f;
}

void eQuat::slerp(const eQuat& a, const eQuat& b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    bool flip = d < 0.0f;
    // b and -b are the same rotation; changing the sign takes the shorter arc.
    if (flip)
        d = -d;
    float wa, wb;
    // Nearly equal inputs would divide by a sine close to 0, so they are blended linearly, which
    // also keeps a d above 1 from acos. With d = 0.5 and t = 0.5, theta is 60 degrees and both
    // weights are about 0.577.
    if (1.0f - d > 0.00001f)
    {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    else
    {
        wa = 1.0f - t;
        wb = t;
    }
    if (flip)
        wb = -wb;
    // Built apart, since a or b may be *this.
    eQuat r(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
    float n = r.norm();
    if (n != 0.0f)
        r = r / eSqrt(n);
    *this = r;
}

eAxisAngle::eAxisAngle(const eQuat& q)
{
    ePoint3 v(q.x, q.y, q.z);
    float s = v.length();
    // A shorter vector part gives no usable axis, so +z with angle 0 is used, also for w near -1,
    // a full turn.
    if (s > 0.000001f)
    {
        axis = v / s;
        // Doubled in 32-bit wrap-around arithmetic, as the console does; a
        // NaN from a w just outside [-1, 1] saturates and wraps to 0. That
        // domain error is handled so: it leaves no EDOM in errno.
        int savedErrno = errno;
        float half = std::acos(q.w);
        errno = savedErrno;
        angle = int(uint32_t(eFloatToInt(half * E_RAD_TO_ANGLE)) * 2u);
    }
    else
    {
        axis = ePoint3(0.0f, 0.0f, 1.0f);
        angle = 0;
    }
}

std::ostream& operator<<(std::ostream& os, const eQuat& q)
{
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
