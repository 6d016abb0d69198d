#include "engine/render/MiniMatrix.h"

#include "engine/core/Matrix.h"

#include <algorithm>
#include <cmath>

DequantizationState g_dequantization;

namespace
{
const int kRotIndex[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// Nearest integer, halves away from zero, held within [lo, hi]; NaN gives 0.
int quantiseSlow(float v, int lo, int hi)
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

// The same, without a call to the C library and without branches on the
// value: held within [lo, hi] first (round() of a value outside gives a count
// outside, so the bound is taken either way), then moved a shade under a half
// away from zero and truncated, which rounds every float as round() does
// (a plain half would carry 0.49999997 over to 1).
inline int quantise(float v, int lo, int hi)
{
    if (v != v)
        return 0;
    const float held = std::min(std::max(v, float(lo)), float(hi));
    return int(held + std::copysign(0.49999997f, held));
}
} // namespace

int eMiniMatrix::quantiseReference(float v, int lo, int hi)
{
    return quantiseSlow(v, lo, hi);
}

int eMiniMatrix::quantiseFast(float v, int lo, int hi)
{
    return quantise(v, lo, hi);
}

void eMiniMatrix::fromMatrix4(const eMatrix4& m)
{
    for (int i = 0; i < 9; ++i)
        rot[i] = (int8_t)quantise(m.m[kRotIndex[i]] * 64.0f, -128, 127);
    spare = 0;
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
