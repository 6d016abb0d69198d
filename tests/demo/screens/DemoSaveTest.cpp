// The demo's save game, run as the game runs: on an input script the
// keeper (the scripted actor at the front right of the gallery) counts three
// coins in a persistent value and saves each time through the autosaver;
// a second run, with the same save folder and no input, loads slot 0 and
// shows the coins.
#include "support/DemoRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Frame 2 of the second run (demo_save_frame.png): the gallery as in the
// demo's first frame (the star still by the bell), with the keeper's green bar on its post at the right
// edge of the grass in front, turned a quarter of a turn by its three coins
// (it points away from the camera). Without a save the
// keeper's bar is hidden and the frame is the demo's own.
TEST(DemoSave, TheKeepersCoinsAreSavedAndComeBackInTheNextRun)
{
    const std::string saves = makeTempDir("demosaves");
    DemoRun first;
    ASSERT_EQ(runDemo("demosave1", "", 40, {39},
                      "-savedir='" + saves + "' -pads='" + sourceDir() + "/tests/game/shell/data/demo_save.pads'",
                      first),
              "");
    const std::string log = first.log();
    EXPECT_EQ(countOf(log, "BGN: saveGame( 0 / 0.ZirorIrudu )"), 3) << log;
    EXPECT_EQ(countOf(log, "SKIPPING"), 0) << log;
    EXPECT_EQ(std::filesystem::file_size(saves + "/1"), 819200u);
    EXPECT_TRUE(std::filesystem::exists(saves + "/banner.bin"));

    DemoRun second;
    ASSERT_EQ(runDemo("demosave2", "", 3, {2}, "-savedir='" + saves + "'", second), "");
    const std::string log2 = second.log();
    EXPECT_NE(log2.find("eMemoryCard::loadSlotAndDeserialize(0)"), std::string::npos) << log2;
    EXPECT_EQ(log2.find("invalid savegame"), std::string::npos) << log2;
    expectDemoReference(second, 0, "demo_save_frame", "tests/game/shell/data", "demo_save_actual");

    // A run without the save shows no coins: the picture differs where the
    // keeper stands.
    DemoRun fresh;
    ASSERT_EQ(runDemo("demosave3", "", 3, {2}, "-savedir='" + makeTempDir("demosavenone") + "'", fresh), "");
    EXPECT_NE(second.frames[0], fresh.frames[0]);
}

// A headless run with shots or a frame count and no -savedir keeps its saves
// to itself: after a run that saved into the default save folder (under
// XDG_DATA_HOME), two such runs show the same frame as a run before the save
// did, the keeper's bar hidden, and read no save.
TEST(DemoSave, HeadlessRunsStayTheSameAfterARunThatSaved)
{
    // The default save folder under a folder of the test's own, put back
    // however the test ends.
    struct DataHome
    {
        const char* before = std::getenv("XDG_DATA_HOME");
        std::string kept = before ? before : "";
        explicit DataHome(const std::string& dir) { setenv("XDG_DATA_HOME", dir.c_str(), 1); }
        ~DataHome()
        {
            if (before)
                setenv("XDG_DATA_HOME", kept.c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
        }
    };
    const std::string data = makeTempDir("demosavexdg");
    DataHome home(data);
    DemoRun runs[4];
    const char* tags[4] = {"demosavexdg0", "demosavexdg1", "demosavexdg2", "demosavexdg3"};
    ASSERT_EQ(runDemo(tags[0], "", 3, {2}, "", runs[0]), "");
    ASSERT_EQ(runDemo(tags[1], "", 40, {39},
                      "-savedir='" + data + "/morlakin2' -pads='" + sourceDir() +
                          "/tests/game/shell/data/demo_save.pads'",
                      runs[1]),
              "");
    EXPECT_EQ(countOf(runs[1].log(), "BGN: saveGame( 0 / 0.ZirorIrudu )"), 3) << runs[1].log();
    EXPECT_TRUE(std::filesystem::exists(data + "/morlakin2/1"));
    ASSERT_EQ(runDemo(tags[2], "", 3, {2}, "", runs[2]), "");
    ASSERT_EQ(runDemo(tags[3], "", 3, {2}, "", runs[3]), "");
    for (int i : {2, 3})
    {
        EXPECT_EQ(runs[i].log().find("eMemoryCard::loadSlotAndDeserialize(0)"), std::string::npos) << runs[i].log();
        EXPECT_TRUE(runs[i].frames[0] == runs[0].frames[0]) << tags[i] << " differs from the run before the save";
    }
}
