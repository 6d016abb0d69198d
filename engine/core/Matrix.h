// 2x2, 3x3, 4x4 and 6x6 matrices of floats.
//
// eMatrix4 layout: a point (x, y, z) transforms to
//   x' = m[0] x + m[4] y + m[8]  z + m[12]
//   y' = m[1] x + m[5] y + m[9]  z + m[13]
//   z' = m[2] x + m[6] y + m[10] z + m[14]
// so m[12..14] hold the translation and m[3], m[7], m[11], m[15] the
// projective row (0, 0, 0, 1 for rigid transforms).
#pragma once

#include "engine/core/Point.h"

class eQuat;
class eBox3;

class eMatrix2
{
public:
    static const eMatrix2 identityMatrix;
    float m[4];
};

class eMatrix3
{
public:
    static const eMatrix3 identityMatrix;

    // Rows of three: element (i, j) is m[3i + j].
    float m[9];

    eMatrix3() = default;
    constexpr eMatrix3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
        : m{a, b, c, d, e, f, g, h, i}
    {
    }
    void set(float a, float b, float c, float d, float e, float f, float g, float h, float i)
    {
        *this = eMatrix3(a, b, c, d, e, f, g, h, i);
    }

    float& operator()(int row, int column) { return m[3 * row + column]; }
    float operator()(int row, int column) const { return m[3 * row + column]; }
    eMatrix3 operator*(float s) const;
    float det() const;
};

class eMatrix4
{
public:
    static const eMatrix4 identityMatrix;

    float m[16];

    // The elements are left unset.
    eMatrix4() = default;
    constexpr eMatrix4(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8,
                       float a9, float a10, float a11, float a12, float a13, float a14, float a15)
        : m{a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15}
    {
    }
    // The rotation matrix of q (not normalised first).
    explicit eMatrix4(const eQuat& q);

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    // The product that applies b first and then this:
    // (this * b)[4i + j] = sum over k of b[4i + k] * this[4k + j].
    eMatrix4 operator*(const eMatrix4& b) const;
    // this = a * b.
    void multiply(const eMatrix4& a, const eMatrix4& b) { *this = a * b; }

    // p transformed as a point. out may be p.
    void xform43(ePoint3& out, const ePoint3& p) const;
    // The axis-aligned box around the transformed box. out may be box.
    void xform43(eBox3& out, const eBox3& box) const;

    // The adjugate divided by the determinant, in single precision. A
    // singular matrix gives infinities and NaNs.
    eMatrix4 getInverse() const;
};

// 6x6 in rows: element (i, j) is m[6i + j].
class eMatrix6
{
public:
    float m[36];

    float& operator()(int row, int column) { return m[6 * row + column]; }
    float operator()(int row, int column) const { return m[6 * row + column]; }
};

// Writes the inverse of m into out (Gaussian elimination with scaled partial
// pivoting) and returns m's determinant. A singular m gives a determinant of
// 0 and infinities or NaNs in out.
float invertMatrix6(eMatrix6& out, eMatrix6 m);
