// Rotation quaternions and the axis-and-angle form with the engine's 16-bit
// angle units (65536 to a full turn).
#pragma once

#include "engine/core/Point.h"

class eAxisAngle;

// (x, y, z) is the vector part, w the scalar part. A rotation turns points
// with the transpose of the usual matrix of (x, y, z, w) (see eMatrix4), so
// the product a * b turns by a first and then by b.
class eQuat : public ePoint4
{
public:
    static const eQuat identityQuat; // (0, 0, 0, 1)

    eQuat() = default;
    constexpr eQuat(float x_, float y_, float z_, float w_) : ePoint4(x_, y_, z_, w_) {}
    eQuat(const eAxisAngle& aa);
    eQuat& operator=(const eAxisAngle& aa);

    // The Hamilton product this (x) b.
    eQuat operator*(const eQuat& b) const;
    // The product with b's conjugate; b's length is not divided out.
    eQuat operator/(const eQuat& b) const;
    // Every component times 1 / s.
    eQuat operator/(float s) const;
    // The conjugate divided by the squared length.
    eQuat inverse() const;

    // p turned by this rotation, exactly as eMatrix4(*this) turns it; the
    // quaternion is not normalised first. out may be p.
    void xform(ePoint3& out, const ePoint3& p) const;
    ePoint3 operator*(const ePoint3& p) const
    {
        ePoint3 r;
        xform(r, p);
        return r;
    }

    // Sets this to the spherical interpolation from a (t = 0) to b (t = 1),
    // taking the shorter way and normalising the result.
    void slerp(const eQuat& a, const eQuat& b, float t);
};

class eAxisAngle
{
public:
    static const eAxisAngle identity; // axis (1, 0, 0), angle 0

    ePoint3 axis;
    int angle; // 65536 units to a full turn

    eAxisAngle() = default;
    // The axis is normalised unless normalized says it already is; a zero
    // axis stays zero.
    constexpr eAxisAngle(const ePoint3& axis_, int angle_, bool normalized)
        : axis(normalized ? axis_ : axis_.normalize()), angle(angle_)
    {
    }
    explicit eAxisAngle(const eQuat& q);
};

// "(x, y, z, w)".
std::ostream& operator<<(std::ostream& os, const eQuat& q);
