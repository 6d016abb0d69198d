// The pack yard: flocking enemies follow the hero round the pillar (up on
// the cross starts its walk), keeping apart and clear of the walls, the
// pillar and the crates; the two wolves take the group manager's coins, a
// goto coin sending a wolf to the place the manager allocated it round the
// hero and an attack coin to the attack place beside the hero; the seer's
// cap is lit while it stands in the camera's view; the walker reaches each
// of the three navigation points once and then finds none free; the jumper
// jumps at the hero once it comes within 300 and reports its landing. Two
// runs give the same frames and lines.
//
// The references (frames 150, 350 and 599), seen from above the south wall:
// the hero (the red block) in the west with the pack round it, one wolf
// (green) beside it and the other east of the pillar, the seer's red cap
// lit, the walker (brown) and the landed jumper (yellow) near the first
// point; the hero in the east, the pack coming past the pillar towards it,
// a wolf by the crates; the pack round the hero in the south-east, a wolf
// at its side, and the walker at rest on its last point.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
std::string packLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("pack: ", 0) == 0)
            out += line + "\n";
    return out;
}
} // namespace

TEST(DemoPack, FlockFollowsTheHero)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/ai/data/pack_walk.pads'";
    DemoRun runs[2];
    std::string lines[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demopack" : "demopack2", "levels\\pack", 600, {150, 350, 599}, options,
                          runs[run]),
                  "");
        lines[run] = packLines(runs[run].log());
    }
    const std::string& log = lines[0];
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(countOf(log, "pack: the hero walks\n"), 1) << log;
    EXPECT_GT(countOf(log, "pack: a wolf takes a goto coin\n"), 0) << log;
    EXPECT_GT(countOf(log, "pack: a wolf takes an attack coin\n"), 0) << log;
    EXPECT_EQ(countOf(log, "pack: naviPointReached\n"), 3) << log;
    EXPECT_EQ(countOf(log, "pack: cantFindFreeNavi\n"), 1) << log;
    EXPECT_GT(log.find("pack: cantFindFreeNavi\n"), log.rfind("pack: naviPointReached\n"));
    EXPECT_GT(countOf(log, "pack: the seer is in view\n"), 0) << log;
    EXPECT_EQ(countOf(log, "pack: the jumper jumps\n"), 1) << log;
    EXPECT_EQ(countOf(log, "pack: groundReached\n"), 1) << log;
    EXPECT_GT(log.find("pack: groundReached\n"), log.find("pack: the jumper jumps\n"));
    expectDemoFrames(runs[0], runs[1], {"pack_west", "pack_east", "pack_end"}, "tests/game/ai/data");
}
