/*
 * Converts matrices to a quantised form and back, checking both the stored integers and the floats
 * they decode to. Each matrix goes through roundTrip, which keeps the decoding between the
 * dequantisation setup and restore calls. Rotation entries are held in steps of 1/64 and positions
 * in steps of 2.
 */
#include "core/Matrix.h"
#include "render/MiniMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
eMatrix4 roundTrip(const eMatrix4& m, eMiniMatrix* stored = nullptr)
{
    eMiniMatrix mm;
    mm.fromMatrix4(m);
    if (stored)
        *stored = mm;
    eMiniMatrix::setupDequantizationSettings();
    eMatrix4 back = mm.toMatrix4();
    eMiniMatrix::restoreDequantizationSettings();
    return back;
}
} // namespace

TEST(MiniMatrix, QuantisesAndConvertsBack)
{
    eMiniMatrix stored;
    const eMatrix4 id = roundTrip(eMatrix4::identityMatrix, &stored);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(id.m[i], eMatrix4::identityMatrix.m[i]) << i;
    // rot packs three entries per row without the fourth, so m[5] lands in rot[4] and m[6] in
    // rot[5].
    EXPECT_EQ(stored.rot[0], 64);
    EXPECT_EQ(stored.rot[4], 64);
    EXPECT_EQ(stored.rot[1], 0);

    eMiniMatrix ident;
    ident.setIdentity();
    EXPECT_EQ(std::memcmp(&ident, &stored, sizeof ident), 0);

    // Scale 2 saturates; 0.3 keeps 19/64; the projective row is ignored.
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[0] = 2.0f;
    // -3 * 64 = -192 clamps to -128, which decodes to -2.
    m.m[5] = -3.0f;
    m.m[6] = 0.3f;
    m.m[3] = 9.0f;
    m.m[15] = 5.0f;
    m.m[12] = 3.0f;
    m.m[13] = -3.0f;
    // 70000 / 2 = 35000 clamps to 32767, which decodes to 65534.
    m.m[14] = 70000.0f;
    const eMatrix4 b = roundTrip(m, &stored);
    EXPECT_EQ(stored.rot[0], 127);
    EXPECT_EQ(b.m[0], 1.984375f);
    EXPECT_EQ(stored.rot[4], -128);
    EXPECT_EQ(b.m[5], -2.0f);
    EXPECT_EQ(stored.rot[5], 19);
    EXPECT_EQ(b.m[6], 0.296875f);
    EXPECT_EQ(stored.pos[0], 2); // 1.5 rounds away from zero
    EXPECT_EQ(stored.pos[1], -2);
    EXPECT_EQ(stored.pos[2], 32767);
    EXPECT_EQ(b.m[12], 4.0f);
    EXPECT_EQ(b.m[13], -4.0f);
    EXPECT_EQ(b.m[14], 65534.0f);
    EXPECT_EQ(b.m[3], 0.0f);
    EXPECT_EQ(b.m[15], 1.0f);

    // Values no byte holds: infinities saturate, NaN becomes 0.
    m.m[0] = -INFINITY;
    m.m[12] = NAN;
    roundTrip(m, &stored);
    EXPECT_EQ(stored.rot[0], -128);
    EXPECT_EQ(stored.pos[0], 0);

    // Read after roundTrip's restore call, so these are the settings it leaves behind.
    EXPECT_EQ(g_dequantization.settings[0], 0x04070407u);
    EXPECT_EQ(g_dequantization.settings[1], 0x07040704u);
}
