// The demo yard reads its navigation cache when it loads. Its hen, sent to
// the trough behind the fence, finds no way there while the gate is shut;
// the gate's lever, pulled from the remote (tests/game/ai/data/yard_lever.pads),
// opens passage 0 of the navigation world, the gate's strip, and lifts the
// gate, and the hen is routed round the fence's end through the gate to the
// trough. The meshes never draw: the frames are the yard's. Two runs give
// the same frames and the same lines.
//
// The references, the sand yard with its four coloured posts from the
// level's camera, the hero idling in the middle, the brown fence across the
// north and the blue trough behind it: yard_navi_shut.png (frame 20), the
// white gate down in the fence's west, the white hen waiting in the
// south-west; yard_navi_open.png (frame 60), the gate lifted, the hen on its
// way north to the gate; yard_navi_trough.png (frame 110), the hen at the
// trough.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(DemoYardNavi, TheLeverOpensTheGateAndTheHenGoesThrough)
{
    const std::string options = "-pads='" + sourceDir() + "/tests/game/ai/data/yard_lever.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demoyardnavi" : "demoyardnavi2", "levels\\yard", 112, {20, 60, 110}, options,
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        size_t at = log.find("           - naviMesh   'levels/yard'...");
        ASSERT_NE(at, std::string::npos) << log;
        for (const char* line : {"yard: the hen cannot reach the trough\n",
                                 "theNaviWorld.setPassage(0, 1), _currentNaviTable=1\n", "yard: the gate opens\n",
                                 "yard: the hen goes through the gate\n", "yard: the hen is at the trough\n"})
        {
            EXPECT_EQ(countOf(log, line), 1) << line << log;
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << log;
            at = found;
        }
        EXPECT_EQ(log.find("idx out of range"), std::string::npos) << log;
        EXPECT_EQ(log.find("corrupt navigation cache"), std::string::npos);
    }
    expectDemoFrames(runs[0], runs[1], {"yard_navi_shut", "yard_navi_open", "yard_navi_trough"}, "tests/game/ai/data");
}
