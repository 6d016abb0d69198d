// eSRP: the similarity transform of every scene-graph node, a rotation, a
// position and one uniform scale, applied as p -> scale * rotate(p) + position.
// Transforms compose without matrices, invert exactly and carry points, boxes
// and spheres from one space to another.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Matrix.h"
#include "engine/core/Quat.h"

#include <iosfwd>

class eArchive;

// Selects the identity constructor: eSRP(eCtorIDENTITY).
enum eCtorIdentityTag
{
    eCtorIDENTITY
};

class eSRP
{
public:
    eQuat rotation; // expected to be of unit length
    ePoint3 position;
    float scale;

    eSRP() = default;
    explicit eSRP(eCtorIdentityTag) : rotation(0.0f, 0.0f, 0.0f, 1.0f), position(0.0f), scale(1.0f) {}
    eSRP(const eQuat& r, const ePoint3& p, float s) : rotation(r), position(p), scale(s) {}

    // scale * rotate(p) + position.
    ePoint3 operator*(const ePoint3& p) const;
    // This, then b: (a + b) * p == b * (a * p).
    eSRP operator+(const eSRP& b) const;
    // This, then the inverse of b.
    eSRP operator-(const eSRP& b) const;
    eSRP inverse() const;
    // out = b + a: b applied first, then a (a child's local under its parent).
    static void concat(eSRP& out, const eSRP& a, const eSRP& b);
    // out = b - a: b expressed in a's space.
    static void localize(eSRP& out, const eSRP& a, const eSRP& b);

    // The axis-aligned box around the transformed box.
    eBox3 operator*(const eBox3& box) const;

    eMatrix4 toMatrix4() const;
    void toMatrix4(eMatrix4& m) const;
    // The matrix of the inverse transform; a zero scale warns and gives the
    // identity.
    eMatrix4 toInverseMatrix4() const;
    void toInverseMatrix4(eMatrix4& m) const;

    // Exact comparison of all eight floats.
    bool operator==(const eSRP& b) const;
    bool operator!=(const eSRP& b) const { return !(*this == b); }
};

// The transformed sphere: the centre as a point, the radius |scale * radius|.
void eSRP_xform(const eSRP& srp, eSphere& out, const eSphere& in);
// True for the identity within 0.000001 (the scale must be exactly 1).
bool eSRP_isIdentity(const eSRP& srp);

// Eight floats: the scale first, then the rotation x, y, z, w and the
// position x, y, z.
eArchive& operator<<(eArchive& ar, eSRP& srp);
// "[ scale, (x, y, z, w), ((axis), degrees), (position) ]".
std::ostream& operator<<(std::ostream& os, const eSRP& srp);
