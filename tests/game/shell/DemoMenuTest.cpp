// The demo disc's menu and popup, which the game builds beside every level,
// played from the remote script tests/game/shell/data/popup_input.pads:
// button 2 opens the popup, which freezes the gallery through the level
// changer (the level stands still while the popup is open); RIGHT picks the
// popup's entry, which closes it and asks the level changer for the second
// level, which the game loads at the end of the frame.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readLog(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<unsigned char> shot(const std::string& dir, int frame, int& w, int& h)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", frame);
    std::vector<unsigned char> rgb;
    EXPECT_TRUE(readPng(dir + name, rgb, w, h)) << name;
    return rgb;
}
} // namespace

// The references: popup_frozen_frame.png (frame 100), the gallery as the
// popup froze it at frame 60; popup_yard_frame.png (frame 290), the yard the
// menu's command loaded.
TEST(DemoMenu, ThePopupFreezesTheGameAndAMenuCommandLoadsLevelTwo)
{
    const std::string game = binaryDir() + "/main/game";
    const std::string dir = makeTempDir("demomenu");
    const std::string pads = sourceDir() + "/tests/game/shell/data/popup_input.pads";
    const std::string cmd = "'" + game + "' -disc='" + binaryDir() + "/disc' -nand='" + dir + "' -pads='" + pads +
                            "' -shots='" + dir + "' -frames=300 -shotframes=55,100,140,158,290 > '" + dir +
                            "/log.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    const std::string log = readLog(dir + "/log.txt");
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

    int w = 0, h = 0;
    const std::vector<unsigned char> before = shot(dir, 55, w, h);
    const std::vector<unsigned char> frozen = shot(dir, 100, w, h);
    // The level moves until the popup opens, then stands still.
    EXPECT_NE(before, frozen);
    EXPECT_EQ(shot(dir, 140, w, h), frozen);
    EXPECT_EQ(shot(dir, 158, w, h), frozen);
    EXPECT_EQ(compareRgb(frozen, w, h, sourceDir() + "/tests/game/shell/data/popup_frozen_frame.png",
                         binaryDir() + "/popup_frozen_frame_actual.png"),
              "");
    const std::vector<unsigned char> level2 = shot(dir, 290, w, h);
    EXPECT_EQ(compareRgb(level2, w, h, sourceDir() + "/tests/game/shell/data/popup_yard_frame.png",
                         binaryDir() + "/popup_yard_frame_actual.png"),
              "");
}
