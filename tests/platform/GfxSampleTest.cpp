// The pixel loop's shortcuts against the general forms they stand in for:
// they must find the same texels, weights and values for any input.
#include "GfxScene.h"

#include "platform/gfx/gfxSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

#ifdef __SSE2__
// For each size and wrap mode, one prepared level is sampled through sampleLevel, and that answer
// is the yardstick for sampleDirect and for both pixels of sampleDirectPair. Channels must agree
// exactly, with no tolerance, and the first mismatch ends the test.
TEST(GfxSample, DirectSamplingMatchesTheGeneralForm)
{
    using gfxi::TexSampler;
    beginScene(8, 8);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The values reach just under 1, slightly below 0, far past the range of a 32-bit int (1e30),
    // and on to the infinities and NaN, where float-to-int conversion needs special care. The
    // loops cross the list with itself, so a bad s also meets a good t.
    const float coords[] = {0.0f,   0.5f,  0.999999f, 1.0f,    -0.0001f, -0.5f, -3.75f,     7.123f,  1e-8f,
                            0.126f, 1e5f,  -1e5f,     4.1e6f,  -4.1e6f,  1e30f, -1e30f,     inf,     -inf,
                            nan,    0.25f, 0.3333f,   -0.875f, 65536.5f, 0.49f, 1.0f / 3.0f};
    struct Case
    {
        int w, h, wrapS, wrapT;
    };
    // GFX_REPEAT goes with power-of-two sizes here, where wrapping can be a bit mask: for 8
    // texels, -1 & 7 gives 7. The sizes 3, 5, 6 and 7 come with GFX_CLAMP, and two rows give the
    // axes different modes.
    const Case cases[] = {
        {1, 4, GFX_REPEAT, GFX_REPEAT}, {8, 4, GFX_REPEAT, GFX_REPEAT}, {64, 32, GFX_REPEAT, GFX_REPEAT},
        {8, 8, GFX_CLAMP, GFX_CLAMP},   {5, 3, GFX_CLAMP, GFX_CLAMP},   {16, 6, GFX_REPEAT, GFX_CLAMP},
        {7, 8, GFX_CLAMP, GFX_REPEAT},  {1, 1, GFX_CLAMP, GFX_CLAMP},
    };
    for (const Case& cs : cases)
    {
        const int w = cs.w, h = cs.h;
        std::vector<uint32_t> texels(size_t(w) * h);
        // The multiplier is odd, so different indices give different 32-bit texels, and a nearest
        // fetch from the wrong place shows up as a different colour.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint32_t(i * 2654435761u);
        // This buffer only has to be large enough to set up the texture object; its zeros are not
        // what gets sampled, since the level is pointed at texels below.
        std::vector<uint8_t> image(gfxGetTexBufferSize(uint16_t(w), uint16_t(h), GFX_TF_RGBA8, false, 0));
        gfxTexObj obj;
        gfxInitTexObj(&obj, image.data(), uint16_t(w), uint16_t(h), GFX_TF_RGBA8, cs.wrapS, cs.wrapT, false);
        gfxLoadTexObj(&obj, GFX_TEXMAP0);
        TexSampler ts{};
        gfxi::prepareSampler(GFX_TEXMAP0, ts);
        TexSampler::Level& lv = ts.level[0];
        // A case that prepareSampler does not mark direct stops the test here instead of running
        // the shortcuts on a level they are not meant for.
        ASSERT_TRUE(lv.direct);
        lv.texels = texels.data(); // any texels serve: both forms read the same ones
        for (float s : coords)
            for (float t : coords)
                for (bool linear : {false, true})
                {
                    int want[4], got[4];
                    gfxi::sampleLevel(ts, lv, linear, s, t, want);
                    if (linear)
                        gfxi::sampleDirect<true>(lv, s, t, got);
                    else
                        gfxi::sampleDirect<false>(lv, s, t, got);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(got[k], want[k]) << w << "x" << h << " wrap " << cs.wrapS << "," << cs.wrapT << " at "
                                                   << s << ", " << t << (linear ? " bilinear" : " nearest")
                                                   << " channel " << k;
                    // Two pixels side by side, the second at (t, s): each
                    // finds what it finds alone.
                    int wantSwapped[4], pair[2][4];
                    gfxi::sampleLevel(ts, lv, linear, t, s, wantSwapped);
                    const bool masked = lv.maskS >= 0 && lv.maskT >= 0;
                    for (bool clamp : {true, false})
                    {
                        // Masks alone only where both axes wrap by mask.
                        if (!clamp && !masked)
                            continue;
                        // _mm_setr_ps fills from the lowest lane, so pixel 0 reads (s, t) and
                        // pixel 1 reads (t, s). Unless s equals t the two differ, and mixed-up
                        // lanes would be noticed.
                        const __m128 st = _mm_setr_ps(s, t, t, s);
                        // Template arguments must be compile-time constants, so the run-time flags
                        // branch into separate instantiations.
                        if (clamp)
                            linear ? gfxi::sampleDirectPair<2, true>(lv, st, pair)
                                   : gfxi::sampleDirectPair<2, false>(lv, st, pair);
                        else
                            linear ? gfxi::sampleDirectPair<2, true, false>(lv, st, pair)
                                   : gfxi::sampleDirectPair<2, false, false>(lv, st, pair);
                        for (int k = 0; k < 4; ++k)
                        {
                            ASSERT_EQ(pair[0][k], want[k]) << w << "x" << h << (clamp ? "" : " masked") << " pair at "
                                                           << s << ", " << t << " channel " << k;
                            ASSERT_EQ(pair[1][k], wantSwapped[k]) << w << "x" << h << (clamp ? "" : " masked")
                                                                  << " pair at " << t << ", " << s << " channel " << k;
                        }
                    }
                    if (!masked)
                        continue;
                    // Masks alone where both axes wrap by mask.
                    if (linear)
                        gfxi::sampleDirect<true, false>(lv, s, t, got);
                    else
                        gfxi::sampleDirect<false, false>(lv, s, t, got);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(got[k], want[k]) << w << "x" << h << " masked at " << s << ", " << t
                                                   << (linear ? " bilinear" : " nearest") << " channel " << k;
                }
    }
}
#endif

} // namespace
