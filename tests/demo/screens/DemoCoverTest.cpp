// The contest hub ("levels/hub") opens on its event map: a picture over the
// whole screen, opaque once faded in, with the level and the bloom under it.
// Run as it is and with "-nocover" (everything under the map drawn), the
// frames are the same byte for byte, while the fade-in and after it; once
// the map is up, the run with the cover shades far fewer pixels.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The shaded pixels of each shown frame of a run's "-gfxstats" file.
std::vector<unsigned long long> shadedPerFrame(const std::string& file)
{
    std::vector<unsigned long long> shaded;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        unsigned frame = 0;
        unsigned long long p, v, r, s, w;
        if (std::sscanf(line.c_str(), "frame %u primitives %llu vertices %llu rasterised %llu shaded %llu written %llu",
                        &frame, &p, &v, &r, &s, &w) == 6)
            shaded.push_back(s);
    }
    return shaded;
}
} // namespace

TEST(DemoCover, TheHubsMapHidesTheLevelAndTheFramesStayTheSame)
{
    const std::vector<int> shots = {2, 8, 14, 20, 26, 32, 40};
    DemoRun covered, full;
    ASSERT_EQ(runDemo("democover", "levels\\hub", 41, shots, "-gfxstats='{dir}/stats.txt'", covered), "");
    ASSERT_EQ(runDemo("democover_full", "levels\\hub", 41, shots, "-nocover -gfxstats='{dir}/stats.txt'", full), "");
    expectSameShots(covered, full);
    EXPECT_EQ(countOf(covered.log(), "UI cover"), 0) << covered.log();

    const std::vector<unsigned long long> a = shadedPerFrame(covered.dir + "/stats.txt");
    const std::vector<unsigned long long> b = shadedPerFrame(full.dir + "/stats.txt");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 40u);
    // Frames 21 to 40, the map fully up: the level (about 300000 pixels)
    // and the bloom (more than a screen) are left out.
    for (size_t k = 21; k <= 40; ++k)
    {
        EXPECT_LE(a[k], b[k]) << "frame " << k;
        EXPECT_GE(b[k] - a[k], 300000u) << "frame " << k << ": " << a[k] << " against " << b[k];
    }
}
