/*
 * Matrix arithmetic for the 2, 3, 4 and 6 sized types: identities, products, point and box
 * transforms, determinants and inverses. An eMatrix4 is stored row by row and applied to row
 * vectors, so its translation sits in m[12] to m[14] and its first three rows are the images of
 * the axes. The 4 x 4 inverse uses cofactors, while the 6 x 6 one eliminates with pivoting and
 * yields the determinant as a by-product. Both divide by values that vanish for a singular matrix,
 * so callers must pass an invertible one.
 */
#include "engine/core/Matrix.h"

#include "engine/core/Box.h"
#include "engine/core/Quat.h"

#include <cmath>

// constinit makes the compiler set these up before any code runs, so initialisers of globals in
// other files can use them.
constinit const eMatrix2 eMatrix2::identityMatrix = {{1.0f, 0.0f, 0.0f, 1.0f}};
constinit const eMatrix3 eMatrix3::identityMatrix(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
constinit const eMatrix4 eMatrix4::identityMatrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                                                  0.0f, 0.0f, 0.0f, 1.0f);

// ---------------------------------------------------------------------------
// eMatrix3

eMatrix3 eMatrix3::operator*(float s) const
{
    eMatrix3 r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = m[i] * s;
    return r;
}

float eMatrix3::det() const
{
    // Expansion along the first row; the sign of the middle term alternates.
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// ---------------------------------------------------------------------------
// eMatrix4

eMatrix4::eMatrix4(const eQuat& q)
{
    // q must be of unit length, or the result scales and shears as well as turns. A quarter turn
    // about z (z = w = 0.7071) gives a first row of (0, -1, 0), the same direction of turn as
    // rotateZ in MathFuncs.
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (x * z + y * w);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - x * w);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - y * w);
    m[9] = 2.0f * (y * z + x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// The result is the row-by-column product of b and this matrix, in that order. With row vectors, a
// * b therefore applies b first and a second; swapping the operands changes the transform.
eMatrix4 eMatrix4::operator*(const eMatrix4& b) const
{
    eMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * i + j] =
                b.m[4 * i] * m[j] + b.m[4 * i + 1] * m[4 + j] + b.m[4 * i + 2] * m[8 + j] + b.m[4 * i + 3] * m[12 + j];
    return r;
}

void eMatrix4::xform43(ePoint3& out, const ePoint3& p) const
{
    // The coordinates are copied first because out may be p itself, as in the box version below.
    // The fourth column is ignored, so there is no perspective divide.
    float x = p.x, y = p.y, z = p.z;
    out.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    out.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    out.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// Transforms the centre as a point and the half extents by absolute values, which gives the
// axis-aligned box around the turned one without visiting eight corners. Half extents (2, 1, 0.5)
// turned a quarter about z become (1, 2, 0.5). At other angles the box grows, so repeated
// transforms keep enlarging it.
void eMatrix4::xform43(eBox3& out, const eBox3& box) const
{
    ePoint3 c = (box.min + box.max) * 0.5f;
    ePoint3 e = (box.max - box.min) * 0.5f;
    xform43(c, c);
    ePoint3 f(std::fabs(m[0] * e.x) + std::fabs(m[4] * e.y) + std::fabs(m[8] * e.z),
              std::fabs(m[1] * e.x) + std::fabs(m[5] * e.y) + std::fabs(m[9] * e.z),
              std::fabs(m[2] * e.x) + std::fabs(m[6] * e.y) + std::fabs(m[10] * e.z));
    out.min = c - f;
    out.max = c + f;
}

eMatrix4 eMatrix4::getInverse() const
{
    // inv collects the cofactors already transposed, so dividing by the determinant is all that
    // remains. The fourth column takes part, so projections can be inverted too.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // The first row times the first column of inv gives the determinant, reusing cofactors already
    // computed. For a scale by 2, inv[0] is 4 and det is 8, so r.m[0] is 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    eMatrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

// ---------------------------------------------------------------------------
// eMatrix6

float invertMatrix6(eMatrix6& out, eMatrix6 a)
{
    const int N = 6;
    eMatrix6 rhs;
    // Diagonal elements are N + 1 apart in the flat array: 0, 7, 14 and so on to 35.
    for (int i = 0; i < N * N; ++i)
        rhs.m[i] = (i % (N + 1)) == 0 ? 1.0f : 0.0f;

    // scale holds each row's largest original magnitude and is indexed by the stored row. Rows are
    // never moved; order[k] names the row that serves as the k-th.
    float scale[N];
    int order[N];
    for (int i = 0; i < N; ++i)
    {
        order[i] = i;
        scale[i] = 0.0f;
        for (int j = 0; j < N; ++j)
            if (std::fabs(a(i, j)) > scale[i])
                scale[i] = std::fabs(a(i, j));
    }

    float sign = 1.0f;
    for (int k = 0; k < N; ++k)
    {
        // Pivot: the unused row with the largest scaled element; the first
        // one wins a tie.
        int best = k;
        // Dividing by the scale stops a row of large numbers from winning by size alone: a row
        // starting 10 with a largest element of 1000 rates 0.01 and loses to one starting 1 with a
        // largest of 1.
        float bestValue = std::fabs(a(order[k], k)) / scale[order[k]];
        for (int i = k + 1; i < N; ++i)
        {
            float v = std::fabs(a(order[i], k)) / scale[order[i]];
            if (v > bestValue)
            {
                bestValue = v;
                best = i;
            }
        }
        if (best != k)
        {
            int t = order[k];
            order[k] = order[best];
            order[best] = t;
            // Each exchange of two rows negates the determinant.
            sign = -sign;
        }

        int p = order[k];
        for (int i = k + 1; i < N; ++i)
        {
            int r = order[i];
            float ratio = a(r, k) / a(p, k);
            // This slot would become zero; it keeps the ratio instead, as later steps read only
            // columns further right.
            a(r, k) = ratio;
            for (int j = k + 1; j < N; ++j)
                a(r, j) -= ratio * a(p, j);
            // The right-hand side needs all its columns updated, since row exchanges can leave
            // nonzero values anywhere in it.
            for (int j = 0; j < N; ++j)
                rhs(r, j) -= ratio * rhs(p, j);
        }
    }

    // Back substitution, one column of the right-hand side at a time.
    for (int c = 0; c < N; ++c)
    {
        // Rows go from last to first because each one needs the out values below it. out is
        // indexed by i, the unknown, while a and rhs use the stored row r, so the result needs no
        // reordering.
        for (int i = N - 1; i >= 0; --i)
        {
            int r = order[i];
            float s = rhs(r, c);
            for (int j = i + 1; j < N; ++j)
                s -= a(r, j) * out(j, c);
            out(i, c) = s / a(r, i);
        }
    }

    // The eliminated matrix is triangular in the order of order, so its determinant is the product
    // of the pivots times the sign. The identity with two rows exchanged has pivots of 1 and one
    // exchange, giving -1.
    float det = sign;
    for (int k = 0; k < N; ++k)
        det *= a(order[k], k);
    return det;
}
