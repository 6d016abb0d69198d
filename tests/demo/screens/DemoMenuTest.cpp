// The demo disc's menu and popup, which the game builds beside every level,
// played from the remote script tests/game/shell/data/popup_input.pads:
// button 2 opens the popup, which freezes the gallery through the level
// changer (the level stands still while the popup is open); RIGHT picks the
// popup's entry, which closes it and asks the level changer for the second
// level, which the game loads at the end of the frame.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The references: popup_frozen_frame.png (frame 100), the gallery as the
// popup froze it at frame 60, under the popup's panel naming its keys; popup_yard_frame.png (frame 290), the yard the
// menu's command loaded.
TEST(DemoMenu, ThePopupFreezesTheGameAndAMenuCommandLoadsLevelTwo)
{
    const std::string options = "-savedir='{dir}' -pads='" + sourceDir() + "/tests/game/shell/data/popup_input.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("demomenu", "", 300, {55, 100, 140, 158, 290}, options, run), "");
    const std::string log = run.log();
    const size_t gallery = log.find("Loading level 'levels/gallery'...");
    const size_t open = log.find("popup: open");
    const size_t command = log.find("menu: to the second level");
    const size_t yard = log.find("Loading level 'levels/yard'...");
    ASSERT_NE(gallery, std::string::npos) << log;
    ASSERT_NE(open, std::string::npos) << log;
    ASSERT_NE(command, std::string::npos) << log;
    ASSERT_NE(yard, std::string::npos) << log;
    EXPECT_LT(gallery, open);
    EXPECT_LT(open, command);
    EXPECT_LT(command, yard);
    EXPECT_EQ(faultLines(log), "") << log;

    const std::vector<unsigned char>&before = run.frames[0], &frozen = run.frames[1];
    // The level moves until the popup opens, then stands still.
    EXPECT_NE(before, frozen);
    EXPECT_EQ(run.frames[2], frozen);
    EXPECT_EQ(run.frames[3], frozen);
    expectDemoReference(run, 1, "popup_frozen_frame", "tests/game/shell/data");
    expectDemoReference(run, 4, "popup_yard_frame", "tests/game/shell/data");
}
