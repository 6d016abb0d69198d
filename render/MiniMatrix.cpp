/*
 * Packs a 4x4 matrix into small integers and back: rotation entries in steps of 1/64, held as
 * signed bytes, and positions in steps of 2, held as 16-bit values.
 */
#include "render/MiniMatrix.h"

#include "core/Matrix.h"

#include <cmath>

DequantizationState g_dequantization;

namespace
{
// Skips elements 3, 7 and 11 of the matrix; toMatrix4 takes those and element 15 from the
// identity.
const int kRotIndex[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// Nearest integer, halves away from zero, held within [lo, hi]; NaN gives 0.
int quantise(float v, int lo, int hi)
{
    if (std::isnan(v))
        return 0;
    const float r = std::round(v);
    if (r <= float(lo))
        return lo;
    if (r >= float(hi))
        return hi;
    return int(r);
}
} // namespace

void eMiniMatrix::fromMatrix4(const eMatrix4& m)
{
    // An entry of 0.7071 becomes 45.25, is stored as 45 and comes back as 0.703125. Values outside
    // -2 to 127/64 are held at the limit.
    for (int i = 0; i < 9; ++i)
        rot[i] = (int8_t)quantise(m.m[kRotIndex[i]] * 64.0f, -128, 127);
    spare = 0;
    // A position of 101 becomes 50.5, rounds to 51 and comes back as 102.
    for (int i = 0; i < 3; ++i)
        pos[i] = (int16_t)quantise(m.m[12 + i] * 0.5f, -32768, 32767);
}

void eMiniMatrix::setIdentity()
{
    for (int i = 0; i < 9; ++i)
        rot[i] = (i % 4 == 0) ? 64 : 0;
    spare = 0;
    pos[0] = pos[1] = pos[2] = 0;
}

eMatrix4 eMiniMatrix::toMatrix4() const
{
    eMatrix4 out = eMatrix4::identityMatrix;
    for (int i = 0; i < 9; ++i)
        out.m[kRotIndex[i]] = float(rot[i]) / 64.0f;
    for (int i = 0; i < 3; ++i)
        out.m[12 + i] = float(pos[i]) * 2.0f;
    return out;
}

void eMiniMatrix::setupDequantizationSettings()
{
    g_dequantization.settings[0] = 0x3F073F07u;
    g_dequantization.settings[1] = 0x06060606u;
}

void eMiniMatrix::restoreDequantizationSettings()
{
    g_dequantization.settings[0] = 0x04070407u;
    g_dequantization.settings[1] = 0x07040704u;
}
