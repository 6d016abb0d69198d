// The engine in a window: the Escape key opens the Home menu, the window
// shows the frame the shots write, closing the window quits. Without a
// window nothing of SDL starts. The window tests need a display and run
// under xvfb-run (the "window" test); elsewhere they skip.
#include "engine/app/Application.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/Reset.h"
#include "engine/app/Startup.h"
#include "engine/core/DiscHooks.h"
#include "platform/audio/audioDevice.h"
#include "platform/disc/disc.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "platform/video/videoWindow.h"
#include "engine/render/MessageBox.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
bool windowTests()
{
    const char* on = std::getenv("ENGINE_WINDOW_TESTS");
    return on && on[0] == '1';
}

// The engine on a copy of the demo disc with shots, and a window when asked.
struct Engine
{
    std::string savedRoot = discGetRoot();
    std::string shots;
    eApplication* app = nullptr;
    explicit Engine(const char* tag, bool window, bool sound = false)
    {
        const std::string dir = makeTempDir(tag);
        fs::copy(binaryDir() + "/disc", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        errno = 0;
        shots = makeTempDir((std::string(tag) + "shots").c_str());
        discSetRoot(dir.c_str());
        vidUseRetraceTimeBase(true);
        EXPECT_TRUE(engineHostOption(("-shots=" + shots).c_str()));
        if (window)
        {
            EXPECT_TRUE(engineHostOption("-window"));
            if (!sound)
            {
                EXPECT_TRUE(engineHostOption("-noaudio"));
            }
        }
        startHostDevices();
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
            disableHomeMenu();
            showHomeBtnIcon(0.0f, 0.0f);
            enableHomeMenu();
        }
        if (app)
            engineExit(app);
        vidCloseWindow();
        vidWindowRequest(false, 0, 0, false);
        audioCloseDevice();
        audioSetOptions(false, false);
        padLiveEnable(false);
        padLiveReset();
        vidSetShotFolder("");
        vidUseRetraceTimeBase(false);
        vidSetRealTimePacing(false);
        egcn_reset::setRestartDemand(egcn_reset::RESTART_NONE);
        setErrorBoxHook(nullptr);
        setRestartDemandHook(nullptr);
        _MessageBoxHooks = eMessageBoxHooks{};
        discSetRoot(savedRoot.c_str());
        scInit();
    }
};

void push(Uint32 type, SDL_Scancode key = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = vidWindowId();
    e.key.keysym.scancode = key;
    SDL_PushEvent(&e);
}
} // namespace

TEST(WindowGame, EscapeOpensTheHomeMenuAndTheWindowShowsTheShot)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    // Closing the window below ends the process: it runs in a fresh run of
    // this test (a forked copy would end joining threads it does not have).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine e("wingame", true);
    ASSERT_TRUE(e.app);
    ASSERT_TRUE(vidWindowIsOpen());
    for (int f = 0; f < 3; ++f)
        engineFrame(e.app);
    EXPECT_FALSE(isHomeMenuActive());

    push(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(vidWindowSync());
    engineFrame(e.app);
    push(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(vidWindowSync());
    engineFrame(e.app);
    EXPECT_TRUE(isHomeMenuActive());
    engineFrame(e.app);

    // The last frame shown is in the window as its shot has it.
    const uint32_t last = vidGetFrameCount() - 1;
    vidFinishShots();
    ASSERT_TRUE(vidWindowSync());
    std::vector<uint8_t> shown, png;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    ASSERT_TRUE(vidWindowReadBack(&shown, &ww, &wh));
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06u.png", last);
    ASSERT_TRUE(readPng(e.shots + name, png, pw, ph));
    ASSERT_EQ(ww, pw);
    ASSERT_EQ(wh, ph);
    EXPECT_TRUE(shown == png) << "the window differs from " << name;

    // Closing the window quits as the Home menu's quit does.
    EXPECT_EXIT(
        {
            push(SDL_QUIT);
            vidWindowSync();
            for (int f = 0; f < 3; ++f)
                engineFrame(e.app);
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "Back to WII system browser\\.\\.\\.");
}

// Headless, no SDL subsystem starts, from start-up to exit.
TEST(WindowGame, HeadlessStartsNothingOfSdl)
{
    {
        Engine e("headless", false);
        ASSERT_TRUE(e.app);
        for (int f = 0; f < 3; ++f)
            engineFrame(e.app);
        EXPECT_FALSE(vidWindowIsOpen());
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

// -testtone in a window hands the device 2 s of the tone at start-up.
TEST(WindowGame, TheTestTonePlaysOnTheDevice)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    EXPECT_TRUE(engineHostOption("-testtone"));
    Engine e("wintone", true, true);
    ASSERT_TRUE(e.app);
    ASSERT_NE(audioSink(), nullptr);
    EXPECT_EQ(audioDeviceGetStats().rate, 32000);
    EXPECT_EQ(audioDeviceGetStats().framesPushed, uint64_t(kAudioTestToneFrames));
    EXPECT_EQ(audioDeviceGetStats().framesDropped, 0u);
}

// A sound driver that is not there: a warning, and the game plays on silent.
TEST(WindowGame, NoSoundDeviceIsWarnedAboutAndTheGamePlaysOn)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    const std::string driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Engine e("winnosound", true, true);
        EXPECT_TRUE(e.app);
        EXPECT_TRUE(vidWindowIsOpen());
        EXPECT_EQ(audioSink(), nullptr);
        for (int f = 0; f < 3 && e.app; ++f)
            EXPECT_TRUE(engineFrame(e.app));
    }
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("no sound: the audio device will not open"), std::string::npos) << out;
    if (saved)
        setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// The game's help lists the window, sound and key-map options and prints the
// key map in effect, after the lines of the -keymap= file it reported.
TEST(WindowGame, HelpListsTheOptionsAndTheKeyMap)
{
    const std::string dir = makeTempDir("helpkeys");
    ASSERT_TRUE(writeTestFile(dir + "/keys.ini", std::string("a = Return\nnosuch = Q\nb Left Alt\n")));
    const std::string log = dir + "/help.txt";
    const std::string cmd =
        "'" + binaryDir() + "/main/game' --help '-keymap=" + dir + "/keys.ini' > '" + log + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    for (const char* want : {"-window ", "-window=WxH", "-fullscreen", "-noaudio", "-testtone", "-keymap=FILE",
                             "keys.ini(2): unknown control \"nosuch\"", "keys.ini(3): \"b Left Alt\": no \"=\"",
                             "  a              = Return\n", "  b              = Left Ctrl, Mouse Right\n",
                             "  shake          = R\n"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}
