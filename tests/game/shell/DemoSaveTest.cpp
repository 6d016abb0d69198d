// The demo's save game, run as the game runs: on an input script the
// keeper (the scripted actor at the front right of the gallery) counts three
// coins in a persistent value and saves each time through the autosaver;
// a second run, with the same save folder and no input, loads slot 0 and
// shows the coins.
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string run(const std::string& saves, const std::string& dir, const std::string& extra)
{
    const std::string cmd = "'" + binaryDir() + "/main/game' -disc='" + binaryDir() + "/disc' -savedir='" + saves +
                            "' -shots='" + dir + "' " + extra + " > '" + dir + "/log.txt' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "see " << dir << "/log.txt";
    return readText(dir + "/log.txt");
}
} // namespace

// Frame 2 of the second run (demo_save_frame.png): the gallery as in the
// demo's first frame (the star still by the bell), with the keeper's green bar on its post at the right
// edge of the grass in front, turned a quarter of a turn by its three coins
// (it points away from the camera). Without a save the
// keeper's bar is hidden and the frame is the demo's own.
TEST(DemoSave, TheKeepersCoinsAreSavedAndComeBackInTheNextRun)
{
    const std::string saves = makeTempDir("demosaves");
    const std::string first = makeTempDir("demosave1");
    const std::string log = run(saves, first,
                                "-frames=40 -shotframes=39 -pads='" + sourceDir() +
                                    "/tests/game/shell/data/demo_save.pads'");
    EXPECT_EQ(count(log, "BGN: saveGame( 0 / 0.ZirorIrudu )"), 3) << log;
    EXPECT_EQ(count(log, "SKIPPING"), 0) << log;
    EXPECT_EQ(std::filesystem::file_size(saves + "/1"), 819200u);
    EXPECT_TRUE(std::filesystem::exists(saves + "/banner.bin"));

    const std::string second = makeTempDir("demosave2");
    const std::string log2 = run(saves, second, "-frames=3");
    EXPECT_NE(log2.find("eMemoryCard::loadSlotAndDeserialize(0)"), std::string::npos) << log2;
    EXPECT_EQ(log2.find("invalid savegame"), std::string::npos) << log2;
    std::vector<unsigned char> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(second + "/frame_000002.png", shown, w, h));
    EXPECT_EQ(compareRgb(shown, w, h, sourceDir() + "/tests/game/shell/data/demo_save_frame.png",
                         binaryDir() + "/demo_save_actual.png"),
              "");

    // A run without the save shows no coins: the picture differs where the
    // keeper stands.
    const std::string fresh = makeTempDir("demosave3");
    const std::string none = makeTempDir("demosavenone");
    run(none, fresh, "-frames=3");
    std::vector<unsigned char> empty;
    ASSERT_TRUE(readPng(fresh + "/frame_000002.png", empty, w, h));
    EXPECT_NE(shown, empty);
}
