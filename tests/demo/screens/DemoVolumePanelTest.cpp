// The in-game volume panel on the demo disc, reached in the riding level
// through the popup's "Options" (tests/game/screens/data/riding_volume.pads):
// button 2 opens the popup, Up its volume panel, the pointer drags the music
// knob with A held, and button 2 closes the panel with the popup. Two runs
// give the same frames.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The reference riding_volume_frame.png (frame 150): the riding slope
// frozen under the volume panel, the music knob dragged to three quarters
// of its track and the sound knob at the right end.
TEST(DemoVolumePanel, ThePopupsOptionsOpenTheVolumePanelInTheRidingLevel)
{
    const std::string options =
        "-pads='" + sourceDir() + "/tests/game/screens/data/riding_volume.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(runDemo(run == 0 ? "demovolume" : "demovolume2", "levels\\riding", 200, {105, 150, 199}, options,
                          runs[run]),
                  "");
        const std::string log = runs[run].log();
        const size_t open = log.find("popup: open\n");
        const size_t panel = log.find("popup: options\n");
        const size_t closed = log.find("popup: closed\n");
        ASSERT_NE(open, std::string::npos) << log;
        ASSERT_NE(panel, std::string::npos) << log;
        ASSERT_NE(closed, std::string::npos) << log;
        EXPECT_LT(open, panel);
        EXPECT_LT(panel, closed);
    }
    expectDemoReference(runs[0], 1, "riding_volume_frame", "tests/game/screens/data");
    expectSameShots(runs[0], runs[1]);
}
