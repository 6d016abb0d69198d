// The gallery's collectable star: the spinner rings the bell at frame 61,
// and the bell's ring makes the hero (whose script holds a power-up manager)
// eat the star, which hides.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

// Frame 60 shows the yellow star below the orange bell's bar; in frame 62,
// the first after the ring, it is gone and the grass behind it shows. Two runs
// give the same frames.
TEST(DemoFrame, TheBellsRingMakesTheHeroEatTheStar)
{
    const std::string game = binaryDir() + "/main/game";
    std::vector<unsigned char> frames[2][2]; // run x (before, after)
    int w = 0, h = 0;
    for (int run = 0; run < 2; ++run)
    {
        const std::string shots = makeTempDir(run == 0 ? "demostar" : "demostar2");
        const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -shots='" + shots +
                                "' -frames=63 -shotframes=60,62 > '" + shots + "/log.txt' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << shots << "/log.txt";
        ASSERT_TRUE(readPng(shots + "/frame_000060.png", frames[run][0], w, h));
        ASSERT_TRUE(readPng(shots + "/frame_000062.png", frames[run][1], w, h));
    }
    EXPECT_EQ(frames[0][0], frames[1][0]);
    EXPECT_EQ(frames[0][1], frames[1][1]);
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
    EXPECT_GT(starPixels(frames[0][0]), 200);
    EXPECT_EQ(starPixels(frames[0][1]), 0);
}
