// The gallery's collectable star: the spinner rings the bell at frame 61,
// and the bell's ring makes the hero (whose script holds a power-up manager)
// eat the star, which hides.
#include "support/DemoRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Frame 60 shows the yellow star below the orange bell's bar; in frame 62,
// the first after the ring, it is gone and the grass behind it shows. Two runs
// give the same frames.
TEST(DemoFrame, TheBellsRingMakesTheHeroEatTheStar)
{
    DemoRun runs[2];
    ASSERT_EQ(runDemo("demostar", "", 63, {60, 62}, "", runs[0]), "");
    ASSERT_EQ(runDemo("demostar2", "", 63, {60, 62}, "", runs[1]), "");
    expectSameShots(runs[0], runs[1]);
    const int w = runs[0].w;
    // The star's yellow around (318, 345), below the bell's bar: under the
    // bloom the bar's orange is as green as the star's yellow.
    auto starPixels = [w](const std::vector<unsigned char>& rgb) {
        int n = 0;
        for (int y = 333; y < 370; ++y)
            for (int x = 295; x < 345; ++x)
            {
                const size_t i = 3 * (size_t(y) * size_t(w) + size_t(x));
                n += rgb[i] > 200 && rgb[i + 1] > 175 && rgb[i + 2] < 60;
            }
        return n;
    };
    EXPECT_GT(starPixels(runs[0].frames[0]), 200);
    EXPECT_EQ(starPixels(runs[0].frames[1]), 0);
}
