// The demo yard reads its navigation cache when it loads, and its gate lever,
// pulled from the remote (tests/game/ai/data/yard_lever.pads), opens passage 1 of
// the navigation world. The meshes never draw: the frames are the yard's.
// Two runs give the same frames and the same navigation lines.
//
// The reference, yard_navi_frame.png (frame 60, after the pull): the sand
// yard with its four coloured posts from the level's camera, the hero idling
// in the middle.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoYardNavi, TheLeverOpensTheGatePassage)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/ai/data/yard_lever.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoyardnavi" : "demoyardnavi2", "levels\\yard", 62, {60}, options, runs[run]),
                  "");
        const std::string log = runs[run].log();
        const size_t load = log.find("           - naviMesh   'levels/yard'...");
        const size_t pull = log.find("theNaviWorld.setPassage(1, 1), _currentNaviTable=2\n");
        EXPECT_NE(load, std::string::npos) << log;
        EXPECT_NE(pull, std::string::npos) << log;
        EXPECT_LT(load, pull);
        // Two tables: the bit of passage 1 lies beyond them.
        EXPECT_NE(log.find("setPassage: idx out of range (idx = 1, _numNaviTables = 2).\n", pull), std::string::npos);
        EXPECT_EQ(countOf(log, "theNaviWorld.setPassage("), 1);
        EXPECT_EQ(log.find("corrupt navigation cache"), std::string::npos);
    }
    expectDemoFrames(runs[0], runs[1], {"yard_navi_frame"}, "tests/game/ai/data");
}
