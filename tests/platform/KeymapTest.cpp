// The key map of the window's keyboard: defaults, keys.ini over them, and the
// lines it cannot use reported with the file and the line.
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "platform/save/save.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
struct KeymapReset
{
    ~KeymapReset() { padKeymapReset(); }
};

std::string keysOf(int control)
{
    int keys[PAD_KEYS_PER_CONTROL];
    const int n = padKeymapKeysOf(control, keys);
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(i ? "," : "") + padKeyName(keys[i]);
    return s;
}
} // namespace

TEST(Keymap, DefaultsAndNames)
{
    KeymapReset reset;
    padKeymapReset();
    EXPECT_EQ(keysOf(PADC_A), "Space,Mouse Left");
    EXPECT_EQ(keysOf(PADC_HOME), "Escape");
    EXPECT_EQ(keysOf(PADC_STICK_UP), "W");
    EXPECT_EQ(keysOf(PADC_SHAKE), "R");
    // Names both ways, without regard to case; every control has keys.
    for (int c = 0; c < PADC_COUNT; ++c)
    {
        EXPECT_EQ(padControlFromName(padControlName(c)), c);
        EXPECT_FALSE(keysOf(c).empty()) << padControlName(c);
    }
    for (int key = 0; key < PAD_KEY_MOUSE + 8; ++key)
    {
        if (const char* n = padKeyName(key))
        {
            EXPECT_EQ(padKeyFromName(n), key) << n;
        }
    }
    EXPECT_EQ(padKeyFromName("left shift"), 225);
    EXPECT_EQ(padKeyFromName("F12"), 69);
    EXPECT_EQ(padKeyFromName("Keypad 0"), 98);
    EXPECT_EQ(padKeyFromName("nosuchkey"), -1);
    EXPECT_EQ(padKeymapControlsOf(44), 1u << PADC_A);
}

TEST(Keymap, AFileOverridesAndReportsWhatItCannotUse)
{
    KeymapReset reset;
    padKeymapReset();
    const std::string text = "# my keys\n"
                             "[keys]\n"
                             "a = Return, Keypad 0   ; two keys\n"
                             "jump = Space\n"         // 4: no such control
                             "b Left Alt\n"           // 5: no "="
                             "c = Q, NoSuchKey\n"     // 6: an unknown key: C keeps E
                             "plus = Equals\n"
                             "z = " + std::string(300, 'x') + "\n" // 8: overlong
                             "home = Esc\001ape\n"    // 9: no text
                             "minus =\n";             // no keys at all
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int reported = padKeymapLoadData(text.data(), text.size(), "keys.ini");
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported, 5) << padKeymapReports();
    const std::string& r = padKeymapReports();
    for (const char* line : {"keys.ini(4): unknown control \"jump\"", "keys.ini(5): \"b Left Alt\": no \"=\"",
                             "keys.ini(6): unknown key \"NoSuchKey\"", "keys.ini(8): line longer than",
                             "keys.ini(9): bytes that are no text"})
    {
        EXPECT_NE(r.find(line), std::string::npos) << line << "\n" << r;
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(keysOf(PADC_A), "Return,Keypad 0");
    EXPECT_EQ(padKeymapControlsOf(44), 0u); // Space plays nothing now
    EXPECT_EQ(keysOf(PADC_B), "Left Ctrl,Mouse Right");
    EXPECT_EQ(keysOf(PADC_C), "E");
    EXPECT_EQ(keysOf(PADC_Z), "Left Shift");
    EXPECT_EQ(keysOf(PADC_HOME), "Escape");
    EXPECT_EQ(keysOf(PADC_PLUS), "Equals");
    EXPECT_EQ(keysOf(PADC_MINUS), "");
}

// The printed map reads back as the same map; a file that is missing counts
// only when it was named.
TEST(Keymap, PrintedMapReadsBackAndFiles)
{
    KeymapReset reset;
    padKeymapReset();
    const std::string dir = makeTempDir("keymap");
    const std::string path = dir + "/keys.ini";
    const std::string text = "stick_up = Up\nup = W, Keypad 8\n";
    ASSERT_TRUE(writeTestFile(path, text));
    EXPECT_EQ(padKeymapLoad(path.c_str(), true), 0);
    FILE* f = std::fopen((dir + "/printed.ini").c_str(), "w");
    ASSERT_TRUE(f);
    padKeymapPrint(f);
    std::fclose(f);
    padKeymapReset();
    EXPECT_EQ(padKeymapLoad((dir + "/printed.ini").c_str(), true), 0) << padKeymapReports();
    EXPECT_EQ(keysOf(PADC_STICK_UP), "Up");
    EXPECT_EQ(keysOf(PADC_UP), "W,Keypad 8");
    EXPECT_EQ(keysOf(PADC_A), "Space,Mouse Left");

    // A file that cannot be read is named with the reason; a pipe is
    // refused at once, never waited on; the default file may be missing.
    const std::string pipe = dir + "/pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct
    {
        std::string path;
        bool mustExist;
        int reported;
        std::string says;
    } cases[] = {
        {dir + "/none.ini", false, 0, ""},
        {dir + "/none.ini", true, 1, "cannot be read (No such file or directory)"},
        {dir, true, 1, "cannot be read (Is a directory)"},
        {pipe, true, 1, "cannot be read (not a plain file)"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(padKeymapLoad(c.path.c_str(), c.mustExist), c.reported) << c.path;
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        if (c.reported)
        {
            EXPECT_EQ(padKeymapReports(), "WARNING: " + c.path + "(0): " + c.says + "; the default keys stay\n");
            EXPECT_EQ(out, padKeymapReports()); // in the log
        }
    }

    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(padKeymapDefaultPath(), "/cfg/morlakin2/keys.ini");
    unsetenv("XDG_CONFIG_HOME");
}

// A relative XDG folder is ignored, as the XDG rules say: the key map and
// the save folder fall back to their places under $HOME.
TEST(Keymap, RelativeXdgFoldersAreIgnored)
{
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string keptHome = home ? home : "", keptData = data ? data : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    setenv("XDG_DATA_HOME", "./data", 1);
    const std::string keptRoot = saveGetRoot();
    saveSetRoot("");
    EXPECT_EQ(padKeymapDefaultPath(), "/home/player/.config/morlakin2/keys.ini");
    EXPECT_STREQ(saveGetRoot(), "/home/player/.local/share/morlakin2");
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    if (!data)
        unsetenv("XDG_DATA_HOME");
    setenv("HOME", keptHome.c_str(), 1);
    if (!home)
        unsetenv("HOME");
    saveSetRoot(keptRoot.c_str());
}

// What held keys make of the remote over the frames: tilts turn it a step a
// frame up to 45 degrees and back; the live source stands in for the script
// while it is on.
TEST(PadLive, TiltsFollowTheFrames)
{
    KeymapReset reset;
    padKeymapReset();
    padInit();
    padLiveReset();
    padLiveEnable(true);
    const int kI = padKeyFromName("I");
    padLiveKey(kI, true);
    padSample s{};
    float pitch = 0.0f;
    for (uint32_t frame = 0; frame < 12; ++frame)
    {
        padSetFrame(frame);
        ASSERT_EQ(padRead(0, &s, 1), 1);
        pitch = std::asin(s.accZ) * 180.0f / 3.14159265f;
        EXPECT_NEAR(pitch, std::fmin(kPadTiltStep * float(frame + 1), kPadTiltMax), 0.01f) << frame;
        EXPECT_NEAR(s.accX * s.accX + s.accY * s.accY + s.accZ * s.accZ, 1.0f, 1e-5f);
    }
    padLiveKey(kI, false);
    padLiveKey(kI, false); // a second release changes nothing
    padSetFrame(16); // five frames back from 45 degrees
    ASSERT_EQ(padRead(0, &s, 1), 1);
    EXPECT_NEAR(s.accZ, std::sin((kPadTiltMax - 5 * kPadTiltStep) * 3.14159265f / 180.0f), 1e-4f);
    // Only channel 0 is there without gamepads.
    uint32_t type = 0;
    EXPECT_EQ(padProbe(0, &type), PAD_ERR_NONE);
    EXPECT_EQ(type, uint32_t(PAD_DEV_NUNCHUK));
    EXPECT_EQ(padProbe(1, &type), PAD_ERR_NO_CONTROLLER);
    padGamepadState g{};
    g.hold = PAD_BUTTON_2;
    padLiveGamepad(2, g);
    EXPECT_EQ(padProbe(2, &type), PAD_ERR_NONE);
    padSetFrame(21);
    ASSERT_EQ(padRead(2, &s, 1), 1);
    EXPECT_EQ(s.hold, uint32_t(PAD_BUTTON_2));
    padLiveGamepadGone(2);
    padLiveEnable(false);
    padLiveReset();
    padInit();
}

// A gesture key plays its motion once per press, following the frames: a
// flick turns the remote's tip by the flick's angles and back to level, a
// swing pushes it sideways and back; holding the key plays nothing more,
// and a second press starts the motion again.
TEST(PadLive, AGestureKeyPlaysItsMotionOncePerPress)
{
    KeymapReset reset;
    padKeymapReset();
    padInit();
    padLiveReset();
    padLiveEnable(true);
    EXPECT_EQ(keysOf(PADC_FLICK_UP), "T");
    EXPECT_EQ(keysOf(PADC_SWING_RIGHT), "B");
    struct Case
    {
        const char* key;
        float sign;
        bool flick;
    } cases[] = {{"T", 1.0f, true}, {"G", -1.0f, true}, {"B", 1.0f, false}, {"V", -1.0f, false}};
    uint32_t frame = 0;
    padSample s{};
    for (const Case& c : cases)
    {
        padLiveKey(padKeyFromName(c.key), true); // held all through
        for (uint32_t age = 0; age < 40; ++age)
        {
            padSetFrame(++frame);
            ASSERT_EQ(padRead(0, &s, 1), 1);
            if (c.flick)
            {
                EXPECT_NEAR(std::atan2(s.accZ, -s.accY), c.sign * padFlickAngle(age), 1e-4f) << c.key << age;
                EXPECT_EQ(s.accX, 0.0f) << c.key << age;
            }
            else
            {
                EXPECT_EQ(s.accX, c.sign * padSwingAcceleration(age)) << c.key << age;
                EXPECT_NEAR(s.accY, -1.0f, 1e-6f) << c.key << age;
            }
        }
        padLiveKey(padKeyFromName(c.key), false);
    }
    EXPECT_NEAR(padFlickAngle(4), 2.0f, 1e-5f);
    EXPECT_EQ(padFlickAngle(kPadFlickFrames - 1), 0.0f);
    EXPECT_GT(padSwingAcceleration(0), 0.0f);
    EXPECT_LT(padSwingAcceleration(kPadSwingFrames - 1), 0.0f);
    // Pressed again half-way, the flick starts again from its first step.
    const int kT = padKeyFromName("T");
    padLiveKey(kT, true);
    padLiveKey(kT, false);
    for (int i = 0; i < 8; ++i)
    {
        padSetFrame(++frame);
        ASSERT_EQ(padRead(0, &s, 1), 1);
    }
    padLiveKey(kT, true);
    padSetFrame(++frame);
    ASSERT_EQ(padRead(0, &s, 1), 1);
    EXPECT_NEAR(std::atan2(s.accZ, -s.accY), padFlickAngle(0), 1e-4f);
    padLiveEnable(false);
    padLiveReset();
    padInit();
}

// A press let go before the frame reads the remote is still a press of that
// frame, seen by every look at the channel in it, and gone in the next: a key, a mouse click
// and a gamepad button alike.
TEST(PadLive, ATapShorterThanAFrameIsAPress)
{
    KeymapReset reset;
    padKeymapReset();
    padInit();
    padLiveReset();
    padLiveEnable(true);
    struct Case
    {
        const char* what;
        int channel;
        uint32_t button;
        void (*tap)();
    };
    const Case cases[] = {
        {"Space", 0, PAD_BUTTON_A,
         [] {
             padLiveKey(padKeyFromName("Space"), true);
             padLiveKey(padKeyFromName("Space"), false);
         }},
        {"a click", 0, PAD_BUTTON_A,
         [] {
             padLiveKey(PAD_KEY_MOUSE + 1, true);
             padLiveKey(PAD_KEY_MOUSE + 1, false);
         }},
        {"a gamepad's B", 1, PAD_BUTTON_B,
         [] {
             padGamepadState g{};
             g.hold = PAD_BUTTON_B;
             padLiveGamepad(1, g);
             g.hold = 0;
             padLiveGamepad(1, g);
         }},
    };
    padLiveGamepad(1, padGamepadState{}); // the second gamepad, nothing held
    uint32_t frame = 0;
    for (const Case& c : cases)
    {
        padSample s{};
        padSetFrame(++frame);
        ASSERT_EQ(padRead(c.channel, &s, 1), 1);
        EXPECT_EQ(s.hold & c.button, 0u) << c.what;
        c.tap();
        padSetFrame(++frame);
        uint32_t type = 0;
        EXPECT_EQ(padProbe(c.channel, &type), PAD_ERR_NONE) << c.what; // a first look at the channel
        ASSERT_EQ(padRead(c.channel, &s, 1), 1);
        EXPECT_EQ(s.hold & c.button, c.button) << c.what;
        padSetFrame(++frame);
        ASSERT_EQ(padRead(c.channel, &s, 1), 1);
        EXPECT_EQ(s.hold & c.button, 0u) << c.what << ": the frame after";
    }
    padLiveGamepadGone(1);
    padLiveEnable(false);
    padLiveReset();
    padInit();
}
