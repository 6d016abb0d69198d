// The demo levels' pixel work, held to budgets: the graphics layer counts
// per frame the primitives, vertices and pixels rasterised, shaded and
// written, and a steady frame of each level stays within the figures below.
// A pass drawn over the whole screen by mistake (a full-screen rectangle is
// 307200 pixels) breaks them. When drawing is added on purpose, the budget
// moves here, with the reason beside it.
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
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

// Each level's budget of shaded pixels in a steady frame (frames 20 to 39):
// the most it shades, rounded up to ten thousand, and 100000 more, so that
// one more full-screen pass (307200) fails on any of them. Every level folder
// of the disc has one, and no budget leaves a full-screen pass of room above
// what its level shades (the test checks both, so a level added or a budget
// raised too far cannot let such a pass through). The levels start by folder
// (with no level named the game opens on its title).
struct LevelBudget
{
    const char* level;
    unsigned long long maxShaded;
};
const LevelBudget kLevelBudgets[] = {
    {"gallery", 700000}, // 598228
    {"arcs", 330000}, // 221493
    {"catch", 720000}, // 612036
    {"cinema", 790000}, // 680904
    {"course", 610000}, // 483397
    {"crosscountry", 820000}, // 719354
    {"cutscene", 620000}, // 518756
    {"dialogs", 790000}, // 687932
    {"dressage", 880000}, // 774938
    {"effects", 540000}, // 430048
    {"extras", 940000}, // 838310
    {"flow", 630000}, // 520364
    {"hub", 810000}, // 676984: the event map covers the screen, and nothing under it is drawn (about 1.2 million in full)
    {"hud", 740000}, // 635758
    {"jumping", 730000}, // 708576
    {"meadow", 760000}, // 659003
    {"mount", 740000}, // 639803
    {"pond", 1040000}, // 937857: the sky dome, the water and the rings over most of the screen
    {"riding", 700000}, // 651135
    {"ridingcam", 790000}, // 682312
    {"ridingfollow", 740000}, // 638062
    {"ridingfly", 740000}, // the terrace ride of ridingfollow
    {"ridingsnow", 740000}, // the terrace ride of ridingfollow
    {"ridinglookout", 700000}, // 591450
    {"ridingprops", 700000}, // 598455
    {"screenfx", 500000}, // 397308
    {"talk", 680000}, // 586971
    {"trails", 580000}, // 480315
    {"training", 770000}, // 668998
    {"weather", 810000}, // 706944
    {"yard", 620000}, // 516893
    {"ambush", 920000}, // 811058
    {"arena", 700000}, // 596056
    {"cannon", 790000}, // 687237
    {"companions", 900000}, // 791268
    {"dressing", 650000}, // 542323
    {"eggs", 790000}, // 682050
    {"grooming", 790000}, // 680602
    {"instances", 690000}, // 584602
    {"lookat", 760000}, // 656120
    {"meadowhud", 810000}, // 704315
    {"melee", 840000}, // 734597
    {"navlab", 760000}, // 659542
    {"orchard", 860000}, // 752602
    {"pack", 920000}, // 810301
    {"party", 780000}, // 678405
    {"quests", 920000}, // 816584
    {"route", 760000}, // 654863
    {"sentries", 760000}, // 653699
    {"stable", 790000}, // 687681
    {"throwing", 880000}, // 778085
    {"throwing2", 840000}, // 739938
    {"workshop", 780000}, // 673907
    {"yardwork", 780000}, // 673830
};

// Runs the game for 40 frames on a level (by folder) with its pixel
// counts written, and reads them back, one a shown frame (the start-up
// screen first). Returns "" or what failed.
std::string levelWork(const std::string& level, const std::string& dir, std::vector<FrameWork>& frames)
{
    const std::string stats = dir + "/stats.txt";
    const std::string bin = binaryDir();
    std::string cmd = "'" + bin + "/main/game' -disc='" + bin + "/disc' -gfxstats='" + stats + "' -frames=40";
    if (!level.empty())
        cmd += " 'levels\\" + level + "'";
    cmd += " > '" + dir + "/log.txt' 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return "the game failed: see " + dir + "/log.txt";
    std::ifstream in(stats);
    if (!in)
        return "no " + stats;
    std::string line;
    while (std::getline(in, line))
    {
        FrameWork f;
        unsigned frame = 0;
        if (std::sscanf(line.c_str(), "frame %u primitives %llu vertices %llu rasterised %llu shaded %llu written %llu",
                        &frame, &f.primitives, &f.vertices, &f.rasterised, &f.shaded, &f.written) != 6 ||
            frame != frames.size())
            return stats + ": unexpected line \"" + line + "\"";
        frames.push_back(f);
    }
    if (frames.size() < 40) // the start-up screen, then the 40 frames
        return stats + ": " + std::to_string(frames.size()) + " frames";
    return "";
}

// The most of each count over the steady frames, each frame's counts
// checked to be of real work: nothing shaded that was not covered, nothing
// written that was not shaded.
FrameWork steadyMost(const std::vector<FrameWork>& frames, const std::string& level)
{
    FrameWork most;
    for (size_t k = 20; k < frames.size(); ++k)
    {
        const FrameWork& f = frames[k];
        EXPECT_GT(f.written, 0u) << level << " frame " << k;
        EXPECT_LE(f.shaded, f.rasterised) << level << " frame " << k;
        EXPECT_LE(f.written, f.shaded) << level << " frame " << k;
        most.primitives = std::max(most.primitives, f.primitives);
        most.vertices = std::max(most.vertices, f.vertices);
        most.rasterised = std::max(most.rasterised, f.rasterised);
        most.shaded = std::max(most.shaded, f.shaded);
        most.written = std::max(most.written, f.written);
    }
    return most;
}

} // namespace

TEST(PixelWork, ASteadyDemoFrameStaysWithinItsBudget)
{
    std::vector<FrameWork> frames;
    const std::string failed = levelWork("gallery", makeTempDir("pixelwork"), frames);
    ASSERT_EQ(failed, "");
    const FrameWork most = steadyMost(frames, "gallery");
    EXPECT_LE(most.primitives, kMaxPrimitives);
    EXPECT_LE(most.vertices, kMaxVertices);
    EXPECT_LE(most.rasterised, kMaxRasterised) << "frame area " << kFrameArea;
    EXPECT_LE(most.shaded, kMaxShaded) << "frame area " << kFrameArea;
    EXPECT_LE(most.written, kMaxWritten) << "frame area " << kFrameArea;
}

// Every level of the disc keeps its steady frame within its budget of shaded
// pixels. The levels run three at a time.
TEST(PixelWork, EveryLevelStaysWithinItsShadedPixels)
{
    const size_t count = sizeof(kLevelBudgets) / sizeof(kLevelBudgets[0]);
    std::set<std::string> budgeted, folders;
    for (const LevelBudget& b : kLevelBudgets)
        EXPECT_TRUE(budgeted.insert(b.level).second) << b.level << " has two budgets";
    for (const auto& entry : std::filesystem::directory_iterator(binaryDir() + "/disc/media/levels"))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    for (const std::string& level : folders)
        EXPECT_TRUE(budgeted.count(level)) << "the disc's level " << level << " has no budget of shaded pixels";
    for (const std::string& level : budgeted)
        EXPECT_TRUE(folders.count(level)) << "a budget for " << level << ", which the disc does not have";

    std::vector<std::vector<FrameWork>> frames(count);
    std::vector<std::string> failed(count), dirs(count);
    for (size_t k = 0; k < count; ++k)
        dirs[k] = makeTempDir((std::string("pixelwork_") + kLevelBudgets[k].level).c_str());
    for (size_t first = 0; first < count; first += 3)
    {
        std::vector<std::future<void>> running;
        for (size_t k = first; k < std::min(count, first + 3); ++k)
            running.push_back(std::async(std::launch::async,
                                         [&, k] { failed[k] = levelWork(kLevelBudgets[k].level, dirs[k], frames[k]); }));
        for (std::future<void>& f : running)
            f.get();
    }
    for (size_t k = 0; k < count; ++k)
    {
        const std::string level = kLevelBudgets[k].level;
        EXPECT_EQ(failed[k], "") << level;
        if (!failed[k].empty())
            continue;
        const unsigned long long most = steadyMost(frames[k], level).shaded;
        EXPECT_LE(most, kLevelBudgets[k].maxShaded) << level;
        EXPECT_LT(kLevelBudgets[k].maxShaded, most + kFrameArea)
            << level << ": its budget would let one more full-screen pass through; lower it to what it shades";
    }
}
