/*
 * Sends full matrices through the compact integer form and back, then compares two rounding
 * functions float by float. The first test goes through roundTrip, which can also hand out the
 * stored integers, so both the stored counts and the returned floats are checked. Rotation
 * elements are held as 64ths within -128..127, translations as steps of 2 within -32768..32767.
 * The second test uses those same two ranges and stops at the first difference.
 */
#include "engine/core/Matrix.h"
#include "engine/render/MiniMatrix.h"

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
    // The conversion back runs between setup and restore, so each call leaves the restored
    // settings behind.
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
    EXPECT_EQ(stored.rot[0], 64);
    EXPECT_EQ(stored.rot[4], 64);
    EXPECT_EQ(stored.rot[1], 0);

    eMiniMatrix ident;
    ident.setIdentity();
    // Compares whole objects, so bytes outside rot and pos must match too.
    EXPECT_EQ(std::memcmp(&ident, &stored, sizeof ident), 0);

    // Scale 2 saturates; 0.3 keeps 19/64; the projective row is ignored.
    eMatrix4 m = eMatrix4::identityMatrix;
    // 2 x 64 = 128 is one past the top, so 127 is stored and 127/64 = 1.984375 comes back.
    m.m[0] = 2.0f;
    m.m[5] = -3.0f;
    m.m[6] = 0.3f;
    m.m[3] = 9.0f;
    m.m[15] = 5.0f;
    m.m[12] = 3.0f;
    m.m[13] = -3.0f;
    // 70000 / 2 = 35000 is held at 32767, which returns as 65534.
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

    // Read after the last roundTrip, so these are the values restore leaves.
    EXPECT_EQ(g_dequantization.settings[0], 0x04070407u);
    EXPECT_EQ(g_dequantization.settings[1], 0x07040704u);
}

// The conversion's own rounding equals round() held within the range, on
// every float near the integers and halves of both ranges (where a rounding
// fault shows), on a stride through all bit patterns, and on the values no
// count holds.
TEST(MiniMatrix, FastQuantisingEqualsTheReference)
{
    const int ranges[2][2] = {{-128, 127}, {-32768, 32767}};
    long long checked = 0;
    auto same = [&](float v) {
        for (const auto& r : ranges)
        {
            const int want = eMiniMatrix::quantiseReference(v, r[0], r[1]);
            const int got = eMiniMatrix::quantiseFast(v, r[0], r[1]);
            if (want != got)
            {
                // The bits are printed because neighbouring floats can look the same in decimal.
                ADD_FAILURE() << "value " << v << " (bits " << std::hex << [&] {
                    uint32_t b;
                    std::memcpy(&b, &v, 4);
                    return b;
                }() << std::dec << ") in [" << r[0] << ", " << r[1] << "]: " << got << ", want " << want;
                return false;
            }
        }
        ++checked;
        return true;
    };
    // Halves from -33000 to 33000 pass both ends of both ranges; each is tried with four floats on
    // either side.
    for (int k = -2 * 33000; k <= 2 * 33000; ++k)
    {
        float v = float(k) * 0.5f;
        for (int step = 0; step < 4; ++step)
            v = std::nextafter(v, -INFINITY);
        for (int step = 0; step < 9; ++step, v = std::nextafter(v, INFINITY))
            if (!same(v))
                return;
    }
    // The counter is 64 bits wide because a 32-bit one would wrap and never end the loop.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 4099)
    {
        float v;
        const uint32_t b = uint32_t(bits);
        std::memcpy(&v, &b, 4);
        if (!same(v))
            return;
    }
    for (float v : {INFINITY, -INFINITY, NAN, -NAN, 1e30f, -1e30f, 0.0f, -0.0f, 127.5f, -128.5f, 32767.5f, -32768.5f})
        if (!same(v))
            return;
    // Guards against loops that hardly ran: the first alone gives 132001 x 9 = 1188009 values.
    EXPECT_GT(checked, 1000000);
}
