// The demo level's pixel work, held to budgets: the graphics layer counts
// per frame the primitives, vertices and pixels rasterised, shaded and
// written, and a steady frame of the demo stays within the figures below.
// A pass drawn over the whole screen by mistake (a full-screen rectangle is
// 307200 pixels) breaks them. When drawing is added on purpose, the budget
// moves here, with the reason beside it.
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FrameWork
{
    unsigned long long primitives = 0, vertices = 0, rasterised = 0, shaded = 0, written = 0;
};

const unsigned long long kFrameArea = 640ull * 480ull;

// Budgets of a steady demo frame (frames 20 and later), about a fifth above
// what it takes (505 primitives, 3128 vertices, about 609000 pixels
// rasterised, 598000 shaded and written at most), well below what one more
// full-screen pass would add. The level's own drawing takes about 186700 of
// those pixels; the rest is the bloom that the UI overlay runs over the
// level's picture (its saved frame put back, the bright pass and blur at a
// quarter of the size, and the blend over the whole frame).
const unsigned long long kMaxPrimitives = 600;
const unsigned long long kMaxVertices = 3800;
const unsigned long long kMaxRasterised = kFrameArea * 12 / 5;
const unsigned long long kMaxShaded = kFrameArea * 12 / 5;
const unsigned long long kMaxWritten = kFrameArea * 12 / 5;

} // namespace

TEST(PixelWork, ASteadyDemoFrameStaysWithinItsBudget)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("pixelwork");
    const std::string stats = dir + "/stats.txt";
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -gfxstats='" + stats +
                            "' -frames=40 levels/gallery > '" + dir + "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";

    std::ifstream in(stats);
    ASSERT_TRUE(in) << stats;
    std::vector<FrameWork> frames;
    std::string line;
    while (std::getline(in, line))
    {
        FrameWork f;
        unsigned frame = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "frame %u primitives %llu vertices %llu rasterised %llu shaded %llu written %llu",
                              &frame, &f.primitives, &f.vertices, &f.rasterised, &f.shaded, &f.written),
                  6)
            << line;
        ASSERT_EQ(frame, frames.size()) << line;
        frames.push_back(f);
    }
    ASSERT_GE(frames.size(), 40u); // the start-up screen, then the 40 frames
    FrameWork most;
    for (size_t k = 20; k < frames.size(); ++k)
    {
        const FrameWork& f = frames[k];
        // Every count is of real work: nothing shaded that was not covered,
        // nothing written that was not shaded.
        EXPECT_GT(f.written, 0u) << "frame " << k;
        EXPECT_LE(f.shaded, f.rasterised) << "frame " << k;
        EXPECT_LE(f.written, f.shaded) << "frame " << k;
        most.primitives = std::max(most.primitives, f.primitives);
        most.vertices = std::max(most.vertices, f.vertices);
        most.rasterised = std::max(most.rasterised, f.rasterised);
        most.shaded = std::max(most.shaded, f.shaded);
        most.written = std::max(most.written, f.written);
    }
    EXPECT_LE(most.primitives, kMaxPrimitives);
    EXPECT_LE(most.vertices, kMaxVertices);
    EXPECT_LE(most.rasterised, kMaxRasterised) << "frame area " << kFrameArea;
    EXPECT_LE(most.shaded, kMaxShaded) << "frame area " << kFrameArea;
    EXPECT_LE(most.written, kMaxWritten) << "frame area " << kFrameArea;
}
