// Two levels of the demo disc played with one shading thread and with four:
// every shot and every frame's pixel counts are the same. The pond covers
// most of the screen several times a frame (sky, water, rings, the screen
// passes); the gallery is the default level.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::string textOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(DemoThreads, OneOrFourShadingThreadsDrawTheSameFrames)
{
    const struct
    {
        const char* tag;
        const char* level;
    } levels[] = {{"threadspond", "levels\\pond"}, {"threadsgallery", ""}};
    const std::vector<int> shots = {5, 20, 39};
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.tag);
        DemoRun runs[2];
        const int threads[2] = {1, 4};
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(runDemo((std::string(l.tag) + std::to_string(threads[i])).c_str(), l.level, 40, shots,
                              "-gfxthreads=" + std::to_string(threads[i]) + " -gfxstats='{dir}/stats.txt'", runs[i]),
                      "");
        expectSameShots(runs[0], runs[1]);
        const std::string stats = textOf(runs[0].dir + "/stats.txt");
        EXPECT_GE(countOf(stats, "\n"), 40);
        EXPECT_EQ(textOf(runs[1].dir + "/stats.txt"), stats);
    }
}
