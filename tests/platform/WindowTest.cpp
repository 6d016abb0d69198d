// The game in a window: SDL's events become the live remotes' samples, and
// the window shows what the shots write. These need a display and run under
// xvfb-run (the "window" test); elsewhere they skip.
#include "engine/app/FocusCallback.h"
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "platform/video/video.h"
#include "platform/video/videoWindow.h"
#include "support/FrameSupport.h"
#include "support/TestSupport.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool windowTests()
{
    const char* on = std::getenv("ENGINE_WINDOW_TESTS");
    return on && on[0] == '1';
}

// A window of the size asked for, the live remotes on, everything put back
// after.
struct Window
{
    bool ok = false;
    Window(int w, int h, bool wide = false)
    {
        vidInit();
        vidConfigure(&vidNtsc480Prog);
        vidSetWidescreen(wide);
        padKeymapReset();
        padInit();
        padLiveReset();
        padLiveEnable(true);
        vidWindowRequest(true, w, h, false);
        std::string why;
        ok = vidOpenWindow(&why);
        EXPECT_TRUE(ok) << why;
        if (ok)
        {
            // No window manager hands out the focus under xvfb.
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            e.window.windowID = vidWindowId();
            SDL_PushEvent(&e);
            vidWindowSync();
        }
    }
    ~Window()
    {
        vidCloseWindow();
        vidWindowRequest(false, 0, 0, false);
        padLiveEnable(false);
        padLiveReset();
        vidSetShotFolder("");
        vidSetWidescreen(false);
        vidInit();
    }
};

void key(SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = vidWindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void mouseButton(int button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = vidWindowId();
    e.button.button = Uint8(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void mouseAt(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = vidWindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// Channel 0's sample of the frame, after the window handled what was pushed.
padSample sampleAt(uint32_t frame, int channel = 0)
{
    EXPECT_TRUE(vidWindowSync());
    padSetFrame(frame);
    padSample s{};
    EXPECT_EQ(padRead(channel, &s, 1), 1) << "frame " << frame;
    return s;
}
} // namespace

TEST(Window, DefaultKeysAndButtonsHoldTheirButtons)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    Window w(640, 480);
    ASSERT_TRUE(w.ok);
    struct
    {
        SDL_Scancode key;
        int mouse; // a mouse button instead of the key
        uint32_t bit;
    } cases[] = {
        {SDL_SCANCODE_SPACE, 0, PAD_BUTTON_A},      {SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT, PAD_BUTTON_A},
        {SDL_SCANCODE_LCTRL, 0, PAD_BUTTON_B},      {SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT, PAD_BUTTON_B},
        {SDL_SCANCODE_1, 0, PAD_BUTTON_1},          {SDL_SCANCODE_2, 0, PAD_BUTTON_2},
        {SDL_SCANCODE_EQUALS, 0, PAD_BUTTON_PLUS},  {SDL_SCANCODE_KP_PLUS, 0, PAD_BUTTON_PLUS},
        {SDL_SCANCODE_MINUS, 0, PAD_BUTTON_MINUS},  {SDL_SCANCODE_KP_MINUS, 0, PAD_BUTTON_MINUS},
        {SDL_SCANCODE_ESCAPE, 0, PAD_BUTTON_HOME},  {SDL_SCANCODE_UP, 0, PAD_BUTTON_UP},
        {SDL_SCANCODE_DOWN, 0, PAD_BUTTON_DOWN},    {SDL_SCANCODE_LEFT, 0, PAD_BUTTON_LEFT},
        {SDL_SCANCODE_RIGHT, 0, PAD_BUTTON_RIGHT},  {SDL_SCANCODE_LSHIFT, 0, PAD_BUTTON_Z},
        {SDL_SCANCODE_E, 0, PAD_BUTTON_C},
    };
    uint32_t frame = 0;
    for (const auto& c : cases)
    {
        c.mouse ? mouseButton(c.mouse, true) : key(c.key, true);
        padSample s = sampleAt(frame++);
        EXPECT_EQ(s.hold, c.bit) << SDL_GetScancodeName(c.key) << " mouse " << c.mouse;
        EXPECT_EQ(s.trig, c.bit);
        c.mouse ? mouseButton(c.mouse, false) : key(c.key, false);
        s = sampleAt(frame++);
        EXPECT_EQ(s.hold, 0u);
        EXPECT_EQ(s.release, c.bit);
    }

    // W A S D are the stick.
    struct
    {
        SDL_Scancode key;
        float x, y;
    } sticks[] = {{SDL_SCANCODE_W, 0, 1}, {SDL_SCANCODE_S, 0, -1}, {SDL_SCANCODE_A, -1, 0}, {SDL_SCANCODE_D, 1, 0}};
    for (const auto& c : sticks)
    {
        key(c.key, true);
        const padSample s = sampleAt(frame++);
        EXPECT_EQ(s.devType, PAD_DEV_NUNCHUK);
        EXPECT_EQ(s.stickX, c.x) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(s.stickY, c.y) << SDL_GetScancodeName(c.key);
        key(c.key, false);
    }

    // R held shakes the remote above 2.75 g in every frame it is held, and
    // the swing changes sides every 3 frames.
    key(SDL_SCANCODE_R, true);
    float previousX = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        const padSample s = sampleAt(frame + uint32_t(i));
        const float g = std::sqrt(s.accX * s.accX + s.accY * s.accY + s.accZ * s.accZ);
        EXPECT_GT(g, 2.75f) << "frame " << frame + uint32_t(i);
        if (i > 0 && (frame + uint32_t(i)) % 3 == 0)
        {
            EXPECT_LT(s.accX * previousX, 0.0f) << "frame " << frame + uint32_t(i);
        }
        previousX = s.accX;
    }
    key(SDL_SCANCODE_R, false);
    frame += 12;
    const padSample rest = sampleAt(frame++);
    EXPECT_FLOAT_EQ(rest.accX, 0.0f);
    EXPECT_FLOAT_EQ(rest.accY, -1.0f);
}

TEST(Window, TheMouseIsThePointerOnlyOverThePicture)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    // 1280 x 720 at 4:3: a 960 x 720 picture between 160-pixel bars.
    Window w(1280, 720);
    ASSERT_TRUE(w.ok);
    int ww = 0, wh = 0;
    ASSERT_TRUE(vidWindowSize(&ww, &wh));
    ASSERT_EQ(ww, 1280);
    ASSERT_EQ(wh, 720);
    // A frame tells the window the picture's shape.
    std::vector<uint8_t> fb(vidFrameBufferSize(&vidNtsc480Prog), 0);
    vidSetNextFrameBuffer(fb.data());
    vidFlush();
    vidWaitForRetrace();

    mouseAt(640, 360);
    padSample s = sampleAt(1);
    EXPECT_EQ(s.dpdValid, 1);
    EXPECT_FLOAT_EQ(s.posX, 0.0f);
    EXPECT_FLOAT_EQ(s.posY, 0.0f);
    mouseAt(160, 0);
    s = sampleAt(2);
    EXPECT_EQ(s.dpdValid, 1);
    EXPECT_FLOAT_EQ(s.posX, -1.0f);
    EXPECT_FLOAT_EQ(s.posY, -1.0f);
    mouseAt(80, 360); // on the left bar
    s = sampleAt(3);
    EXPECT_EQ(s.dpdValid, 0);
    mouseAt(640, 360);
    EXPECT_EQ(sampleAt(4).dpdValid, 1);

    // Another window takes the focus: the pointer is not seen, and a key
    // held then is let go.
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(sampleAt(5).hold, uint32_t(PAD_BUTTON_A));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = vidWindowId();
    SDL_PushEvent(&e);
    s = sampleAt(6);
    EXPECT_EQ(s.dpdValid, 0);
    EXPECT_EQ(s.hold, 0u);
    mouseAt(640, 360);
    EXPECT_EQ(sampleAt(7).dpdValid, 0);
}

TEST(Window, GamepadsPlayTheRemotes)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    Window w(640, 480);
    ASSERT_TRUE(w.ok);
    auto attach = [] {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        return SDL_JoystickAttachVirtualEx(&desc);
    };
    const int first = attach();
    ASSERT_GE(first, 0) << SDL_GetError();
    SDL_Joystick* pad0 = SDL_JoystickOpen(first);
    ASSERT_TRUE(pad0) << SDL_GetError();
    const int second = attach();
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* pad1 = SDL_JoystickOpen(second);
    ASSERT_TRUE(pad1);

    struct
    {
        SDL_GameControllerButton button;
        uint32_t bit;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},          {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_1},          {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_2},
        {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_PLUS},   {SDL_CONTROLLER_BUTTON_BACK, PAD_BUTTON_MINUS},
        {SDL_CONTROLLER_BUTTON_GUIDE, PAD_BUTTON_HOME},   {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BUTTON_Z},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BUTTON_C},
    };
    uint32_t frame = 0;
    for (const auto& b : buttons)
    {
        SDL_JoystickSetVirtualButton(pad0, b.button, 1);
        EXPECT_EQ(sampleAt(frame++).hold, b.bit) << SDL_GameControllerGetStringForButton(b.button);
        // SDL holds a guide button down for at least 250 ms.
        if (b.button == SDL_CONTROLLER_BUTTON_GUIDE)
            SDL_Delay(300);
        SDL_JoystickSetVirtualButton(pad0, b.button, 0);
        EXPECT_EQ(sampleAt(frame++).hold, 0u) << SDL_GameControllerGetStringForButton(b.button);
    }
    // The left stick is the nunchuk's (y up), a trigger shakes.
    SDL_JoystickSetVirtualAxis(pad0, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    SDL_JoystickSetVirtualAxis(pad0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    padSample s = sampleAt(frame++);
    EXPECT_FLOAT_EQ(s.stickY, 1.0f);
    EXPECT_GT(std::fabs(s.accX), 2.75f);
    // The right stick moves the pointer, which is then seen.
    SDL_JoystickSetVirtualAxis(pad0, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    s = sampleAt(frame++);
    EXPECT_EQ(s.dpdValid, 1);
    EXPECT_GT(s.posX, 0.0f) << s.posY;

    // The second gamepad is channel 1; the motor rumbles it (accepted by
    // a virtual pad or not, the game goes on).
    SDL_JoystickSetVirtualButton(pad1, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_EQ(sampleAt(frame, 1).hold, uint32_t(PAD_BUTTON_B));
    padControlMotor(1, true);
    EXPECT_TRUE(vidWindowSync());
    padControlMotor(1, false);
    SDL_JoystickClose(pad1);
    SDL_JoystickDetachVirtual(second);
    EXPECT_TRUE(vidWindowSync());
    uint32_t type = 0;
    padSetFrame(++frame);
    EXPECT_EQ(padProbe(1, &type), PAD_ERR_NO_CONTROLLER);
    SDL_JoystickClose(pad0);
    SDL_JoystickDetachVirtual(first);
}

// The window shows what the shot of the same frame holds: at scale 1, at 2x
// with each pixel a 2 x 2 block, and 16:9 stretched as the shots are.
TEST(Window, ShowsTheShotsPixels)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    std::vector<uint8_t> fb(vidFrameBufferSize(&vidNtsc480Prog));
    for (size_t i = 0; i < fb.size(); ++i)
        fb[i] = uint8_t((i * 2654435761u) >> 13);
    struct
    {
        bool wide;
        int scale;
    } cases[] = {{false, 1}, {false, 2}, {true, 1}, {true, 2}};
    for (const auto& c : cases)
    {
        const int pw = c.wide ? 853 : 640, ph = 480;
        Window w(pw * c.scale, ph * c.scale, c.wide);
        ASSERT_TRUE(w.ok);
        const std::string shots = makeTempDir("windowshots");
        vidSetShotFolder(shots.c_str());
        vidSetNextFrameBuffer(fb.data());
        vidFlush();
        vidWaitForRetrace();
        vidFinishShots();
        ASSERT_TRUE(vidWindowSync());
        std::vector<uint8_t> png, shown;
        int sw = 0, sh = 0, ww = 0, wh = 0;
        ASSERT_TRUE(readPng(shots + "/frame_000000.png", png, sw, sh));
        ASSERT_EQ(sw, pw);
        ASSERT_TRUE(vidWindowReadBack(&shown, &ww, &wh));
        ASSERT_EQ(ww, pw * c.scale);
        ASSERT_EQ(wh, ph * c.scale);
        size_t wrong = 0;
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x)
                for (int k = 0; k < 3; ++k)
                    wrong += shown[(size_t(y) * ww + x) * 3 + k] !=
                             png[(size_t(y / c.scale) * sw + x / c.scale) * 3 + k];
        EXPECT_EQ(wrong, 0u) << (c.wide ? "16:9" : "4:3") << " at " << c.scale << "x";
    }
}

// The window's focus changes reach the frame's end in order; the UI drawer,
// with "-uireload", hears them from its begin to its end.
TEST(Window, FocusChangesReachTheFocusCallbacksAtTheFramesEnd)
{
    if (!windowTests())
        GTEST_SKIP() << "needs a display: the window test runs under xvfb-run";
    Window w(320, 240);
    ASSERT_TRUE(w.ok);
    gleDeliverFocusChanges(); // the fixture's own focus
    struct Heard : eFocusCallback
    {
        std::string said;
        void onFocusLost() override { said += "lost "; }
        void onFocusRestored() override { said += "restored "; }
    } heard;
    gleAddFocusCallback(&heard);
    gleAddFocusCallback(&heard); // once only
    for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = change;
        e.window.windowID = vidWindowId();
        SDL_PushEvent(&e);
    }
    ASSERT_TRUE(vidWindowSync());
    EXPECT_EQ(heard.said, "");
    gleDeliverFocusChanges(); // what each frame's gleFlip does
    EXPECT_EQ(heard.said, "lost restored ");
    gleRemoveFocusCallback(&heard);
    bool gained = false;
    EXPECT_FALSE(vidWindowTakeFocusChange(&gained));
}
