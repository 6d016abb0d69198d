// The pixel loop's shortcuts against the general forms they stand in for:
// they must find the same texels, weights and values for any input.
#include "platform/gfx/gfxSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

#ifdef __SSE2__
TEST(GfxSample, MaskedSamplingMatchesTheGeneralForm)
{
    using gfxi::TexSampler;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {0.0f,   0.5f,  0.999999f, 1.0f,    -0.0001f, -0.5f, -3.75f,     7.123f,  1e-8f,
                            0.126f, 1e5f,  -1e5f,     4.1e6f,  -4.1e6f,  1e30f, -1e30f,     inf,     -inf,
                            nan,    0.25f, 0.3333f,   -0.875f, 65536.5f, 0.49f, 1.0f / 3.0f};
    for (int size : {1, 2, 8, 64})
    {
        const int w = size, h = size == 1 ? 4 : size / 2;
        std::vector<uint32_t> texels(size_t(w) * h);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint32_t(i * 2654435761u);
        TexSampler ts{};
        ts.levels = 1;
        ts.wrapS = ts.wrapT = GFX_REPEAT;
        TexSampler::Level& lv = ts.level[0];
        lv.texels = texels.data();
        lv.w = w, lv.h = h, lv.maskS = w - 1, lv.maskT = h - 1, lv.fw = float(w), lv.fh = float(h);
        for (float s : coords)
            for (float t : coords)
                for (bool linear : {false, true})
                {
                    int want[4], got[4];
                    gfxi::sampleLevel(ts, lv, linear, s, t, want);
                    if (linear)
                        gfxi::sampleMasked<true>(lv, s, t, got);
                    else
                        gfxi::sampleMasked<false>(lv, s, t, got);
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(got[k], want[k]) << "size " << w << "x" << h << " at " << s << ", " << t
                                                   << (linear ? " bilinear" : " nearest") << " channel " << k;
                }
    }
}
#endif

} // namespace
