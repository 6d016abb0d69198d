// The Home Button menu, the message boxes and the reset and power buttons in
// the running engine: a copy of the demo disc, an input script, and the shown
// frames written as PNG files and compared with reference pictures.
#include "engine/app/Application.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/app/Reset.h"
#include "engine/app/Startup.h"
#include "engine/core/DiscHooks.h"
#include "platform/disc/disc.h"
#include "platform/os/os.h"
#include "platform/pad/pad.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "engine/render/MessageBox.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
struct Engine
{
    std::string savedRoot = discGetRoot();
    std::string shots;
    eApplication* app = nullptr;

    Engine(const char* tag, const char* pads)
    {
        const std::string dir = makeTempDir(tag);
        fs::copy(binaryDir() + "/disc", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        errno = 0;
        shots = makeTempDir((std::string(tag) + "shots").c_str());
        const std::string script = dir + "/pads.txt";
        std::ofstream(script) << pads;
        discSetRoot(dir.c_str());
        // Time advances a video frame per shown frame, as the game runs it.
        vidUseRetraceTimeBase(true);
        EXPECT_TRUE(engineHostOption(("-pads=" + script).c_str()));
        EXPECT_TRUE(engineHostOption(("-shots=" + shots).c_str()));
        char prog[] = "game";
        char* args[] = {prog, nullptr};
        int argc = 1;
        char** argv = args;
        app = engineStartup(argc, argv, [] { return new eApplication(); });
    }
    ~Engine()
    {
        if (isHomeMenuActive())
        {
            // A reset ended the run with the menu open: close it the way a
            // message box coming up does.
            disableHomeMenu();
            showHomeBtnIcon(0.0f, 0.0f);
            enableHomeMenu();
        }
        if (app)
            engineExit(app);
        padClearScript();
        vidSetShotFolder("");
        vidUseRetraceTimeBase(false);
        egcn_reset::setRestartDemand(egcn_reset::RESTART_NONE);
        setErrorBoxHook(nullptr);
        setRestartDemandHook(nullptr);
        _MessageBoxHooks = eMessageBoxHooks{};
        discSetRoot(savedRoot.c_str());
        scInit();
    }
    std::string shot(uint32_t frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06u.png", frame);
        return shots + name;
    }
};

std::string comparePicture(const std::string& shot, const char* reference)
{
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!readPng(shot, rgb, w, h))
        return "no shot " + shot;
    return compareRgb(rgb, w, h, sourceDir() + "/tests/engine/app/data/" + reference + ".png",
                      binaryDir() + "/app_actual/" + reference + ".png");
}

// Plays the frames that serve the reset chosen in the menu. The program
// starts again in its own place, given a command line that runs no test.
void playIntoReset(eApplication* app)
{
    char prog[] = "test_app";
    char none[] = "--gtest_filter=-*";
    char* args[] = {prog, none, nullptr};
    osSetCommandLine(2, args);
    for (int f = 10; f < 16; ++f)
        engineFrame(app);
    std::fprintf(stderr, "no reset\n");
    std::_Exit(3);
}
} // namespace

TEST(HomeMenu, OpensOverTheFrozenGameAndResets)
{
    // The reset below ends the process: it runs in a fresh run of this test
    // (a forked copy would end joining worker threads it does not have).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine e("homemenu", "3 0 press HOME\n4 0 release HOME\n"
                         "8 0 press DOWN\n9 0 release DOWN\n"
                         "12 0 press A\n");
    ASSERT_TRUE(e.app);
    for (int f = 0; f < 3; ++f)
        engineFrame(e.app);
    EXPECT_FALSE(isHomeMenuActive());
    const float before = e.app->getTime();
    EXPECT_GT(before, 0.0f);

    // HOME opens the menu at the next frame; the game's time stands still.
    testing::internal::CaptureStdout();
    engineFrame(e.app);
    engineFrame(e.app);
    EXPECT_TRUE(isHomeMenuActive());
    const float frozen = e.app->getTime();
    for (int f = 5; f < 9; ++f)
        engineFrame(e.app);
    // The frame before this one is written once this one is shown.
    const uint32_t menuShot = vidGetFrameCount() - 1;
    engineFrame(e.app);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("----= mpegPlaybackPause =---- pauseBit=2\n"), std::string::npos);
    EXPECT_TRUE(isHomeMenuActive());
    EXPECT_EQ(e.app->getTime(), frozen);
    EXPECT_EQ(getHomeMenuCursor(), 1); // DOWN chose "Reset"
    EXPECT_EQ(comparePicture(e.shot(menuShot), "home_menu"), "");

    // A on "Reset": the frame's end serves the reset and the program starts
    // again in its own place; started again, this test program runs nothing.
    EXPECT_EXIT(playIntoReset(e.app), testing::ExitedWithCode(0), "Reseting\\.\\.\\.");
}

TEST(HomeMenu, ReturnRestoresThePointer)
{
    Engine e("homeback", "2 0 press HOME\n3 0 release HOME\n4 0 pointer 0 0.2\n6 0 press B\n7 0 release B\n");
    ASSERT_TRUE(e.app);
    const bool pointerBefore = eInputManager::isWiiPointerActive();
    for (int f = 0; f < 5; ++f)
        engineFrame(e.app);
    EXPECT_TRUE(isHomeMenuActive());
    EXPECT_TRUE(eInputManager::isWiiPointerActive());
    EXPECT_EQ(getHomeMenuCursor(), 1); // pointing at "Reset"; B returns all the same
    testing::internal::CaptureStdout();
    for (int f = 5; f < 9; ++f)
        engineFrame(e.app);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(isHomeMenuActive());
    EXPECT_EQ(eInputManager::isWiiPointerActive(), pointerBefore);
    EXPECT_NE(out.find("----= mpegPlaybackResume =---- pauseBit=2\n"), std::string::npos);
    // HOME held from before does not open it again.
    const float t = e.app->getTime();
    engineFrame(e.app);
    EXPECT_GT(e.app->getTime(), t);
}

// The device used last chooses the entry: a pointer left still over an
// entry does not take the choice back from the cross pad, and takes it
// again when it moves.
TEST(HomeMenu, TheDeviceUsedLastChooses)
{
    Engine e("homelast", "2 0 pointer 0 0.2\n3 0 press HOME\n4 0 release HOME\n"
                         "8 0 press DOWN\n9 0 release DOWN\n14 0 pointer 0 -0.04\n");
    ASSERT_TRUE(e.app);
    testing::internal::CaptureStdout();
    std::string cursors;
    for (int f = 0; f < 16; ++f)
    {
        engineFrame(e.app);
        cursors += isHomeMenuActive() ? char('0' + getHomeMenuCursor()) : '.';
    }
    testing::internal::GetCapturedStdout();
    // Open from frame 4 on the pointer's "Reset", DOWN to "Quit" at 8, back
    // to "Return" when the pointer moves there at 14.
    EXPECT_EQ(cursors, "....111122222200") << cursors;
}

TEST(HomeMenu, MessageBoxShowsTheUnavailableIcon)
{
    Engine e("homebox", "1 0 press HOME\n2 0 release HOME\n");
    ASSERT_TRUE(e.app);
    engineFrame(e.app);
    // The box's frames read the controllers at the script's next frame.
    padSetFrame(1);
    g_messageBox.blankFrames = 2;
    const uint32_t first = vidGetFrameCount();
    // The drive's wait: ten frames of the box; HOME during it opens nothing.
    errorBox(EBE_COVER_OPEN, 10, 1.0f, 240.0f);
    EXPECT_FALSE(isHomeMenuActive());
    EXPECT_EQ(getHomeMenuDisableCount(), 0);
    EXPECT_EQ(vidGetFrameCount(), first + 10);
    // Half way through its fade-in.
    EXPECT_EQ(comparePicture(e.shot(first + 4), "message_box_icon"), "");
}

TEST(ResetButtons, LaterDemandWinsAndPowerOffExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::internal::CaptureStderr();
    egcn_reset::checkRestartDemand(); // nothing pending: nothing happens
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Power after reset: the later demand is served and the program ends
    // normally.
    EXPECT_EXIT(
        {
            egcn_reset::resetCallback();
            egcn_reset::powerCallback();
            egcn_reset::checkRestartDemand();
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0),
        "Restart request\\.\\.\\.\\.\\.\nPower off request\\.\\.\\.\\.\\.\nPower off going DOWN, Down, down\\.\\.\\.\n");
}
