#include "engine/scene/MPGame.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/InputManager.h"
#include "platform/pad/pad.h"
#include "engine/scene/PadCamera.h"
#include "support/TestSupport.h"

#include <cmath>
#include <string>
#include <sys/stat.h>

namespace
{
struct InputFixture : ::testing::Test
{
    void SetUp() override
    {
        padInit();
        padClearScript();
        eInputManager::create();
        eInputManager::_activePad = 0;
        clearAndWaitForReleaseOfAllButtons();
        frame = 0;
    }
    void TearDown() override { padClearScript(); }

    void load(const char* script) { ASSERT_TRUE(padLoadScriptText(script, "test")) << padLastError(); }
    // One frame's update.
    void step()
    {
        padSetFrame(frame++);
        eInputManager::update();
    }
    const ePadData& pad0() { return eInputManager::pad[0].cur; }

    uint32_t frame;
};
} // namespace

TEST_F(InputFixture, ButtonsSticksPointerAndMotion)
{
    load("0 0 press A\n"
         "0 0 stick 0.5 -0.25\n"
         "0 0 pointer 1.5 0\n"
         "0 0 acc 0.1 0.2 0.3\n"
         "0 0 nacc 1 2 3\n"
         "1 0 release A\n"
         "1 0 press LEFT RIGHT UP DOWN\n"
         "1 0 pointer off\n"
         "2 0 release LEFT RIGHT UP DOWN\n"
         "2 0 press HOME\n");
    step();
    EXPECT_EQ(pad0().buttons[PAD_ACCEPT], 1);
    EXPECT_EQ(pad0().buttons[PAD_JUMP], 1);
    EXPECT_EQ(pad0().buttons[PAD_SKIP], 1);
    EXPECT_EQ(pad0().buttons[PAD_CANCEL], 0);
    EXPECT_EQ(pad0().leftStick.x, 0.5f);
    EXPECT_EQ(pad0().leftStick.y, -0.25f);
    // The pointer is clamped to [-1, 1] and mapped to [0, 1].
    EXPECT_EQ(pad0().cursor.x, 1.0f);
    EXPECT_EQ(pad0().cursor.y, 0.5f);
    // Accelerations in the engine's axes: (-x, z, -y).
    EXPECT_FLOAT_EQ(pad0().acc.x, -0.1f);
    EXPECT_FLOAT_EQ(pad0().acc.y, 0.3f);
    EXPECT_FLOAT_EQ(pad0().acc.z, -0.2f);
    EXPECT_FLOAT_EQ(pad0().nunchukAcc.y, 3.0f);
    EXPECT_TRUE(eInputManager::isDown(PAD_ACCEPT));

    step();
    // Both directions held: RIGHT and DOWN win.
    EXPECT_EQ(pad0().rightStick.x, 1.0f);
    EXPECT_EQ(pad0().rightStick.y, 1.0f);
    EXPECT_EQ(pad0().buttons[PAD_ACCEPT], 0);
    // The list screens' left and right are the cross pad's.
    EXPECT_EQ(pad0().buttons[PAD_LIST_LEFT], 1);
    EXPECT_EQ(pad0().buttons[PAD_LIST_RIGHT], 1);
    // The pointer off the screen keeps its last place.
    EXPECT_EQ(pad0().cursor.x, 1.0f);
    EXPECT_EQ(eInputManager::getPrevCursorPos().x, 1.0f);

    step();
    // HOME alone sets no logical button while the menu is closed.
    for (int i = 0; i < PAD_NUM_BUTTONS; ++i)
        EXPECT_EQ(pad0().buttons[i], 0) << i;
}

TEST_F(InputFixture, UpdateWithoutANewSample)
{
    load("0 0 press B\n0 0 pointer 0 0\n0 0 stick 1 1\n");
    step();
    EXPECT_EQ(pad0().buttons[PAD_CANCEL], 1);
    // A second update in the same frame reads no sample.
    eInputManager::update();
    for (int i = 0; i < PAD_NUM_BUTTONS; ++i)
        EXPECT_EQ(pad0().buttons[i], 0) << i;
    EXPECT_EQ(pad0().leftStick.x, 0.0f);
    EXPECT_EQ(pad0().rightStick.x, 0.0f);
    EXPECT_EQ(pad0().acc.x, 0.0f);
    EXPECT_EQ(pad0().acc.y, 0.0f);
    EXPECT_EQ(pad0().acc.z, 1.0f);
    EXPECT_EQ(pad0().cursor.x, 0.5f);
    EXPECT_EQ(pad0().cursor.y, 0.5f);
    EXPECT_EQ(pad0().connectFrames, unsigned(eInputManager::CONNECT_FRAMES));

    // "nosample" does the same for one frame of the script.
    load("5 0 nosample\n");
    frame = 5;
    step();
    EXPECT_EQ(pad0().acc.z, 1.0f);
}

TEST_F(InputFixture, ConnectionsAndTheSecondRemote)
{
    load("0 1 connect\n"
         "3 0 disconnect\n"
         "4 0 connect\n");
    step();
    // A second Remote is disconnected in play.
    uint32_t type;
    EXPECT_EQ(padProbe(1, &type), int(PAD_ERR_NO_CONTROLLER));
    EXPECT_TRUE(eInputManager::isWiiConnectedByIndex(1));
    EXPECT_FALSE(eInputManager::isWiiConnectedByIndex(2));
    step();
    step();
    step(); // frame 3: channel 0 is gone
    EXPECT_FALSE(eInputManager::isWiiConnectedByIndex(1));
    EXPECT_FALSE(eInputManager::isNunchuckConnected());
    EXPECT_TRUE(eInputManager::_IsUnplugged);
    // Back on, it counts as connected again only after 40 updates.
    for (int i = 0; i < 39; ++i)
        step();
    EXPECT_FALSE(eInputManager::isWiiConnectedByIndex(1));
    step();
    EXPECT_TRUE(eInputManager::isWiiConnectedByIndex(1));
    EXPECT_TRUE(eInputManager::isNunchuckConnected());
    EXPECT_FALSE(eInputManager::_IsUnplugged);

    // With one player in the match, or none attached yet, the active pad
    // stays 0 (the copy of the first remote); with several it is the index
    // asked for. An index out of range reads a neutral pad.
    const int players = theMPGame.numPlayers;
    struct Case
    {
        int players, index, active;
    } cases[] = {{1, 3, 0}, {2, 3, 3}, {0, 2, 0}, {2, 2, 2}, {2, 11, 2}};
    for (const Case& c : cases)
    {
        theMPGame.numPlayers = c.players;
        eInputManager::setActivePad(c.index);
        EXPECT_EQ(eInputManager::getActivePad(), c.active) << c.players << " players, pad " << c.index;
    }
    theMPGame.numPlayers = players;
    eInputManager::setActivePad(0);
    EXPECT_NE(eInputManager::getPad(11), nullptr);
    EXPECT_EQ(eInputManager::getPad(-1)->cur.buttons[0], 0);
}

TEST_F(InputFixture, WaitingForRelease)
{
    load("0 0 press A\n3 0 release A\n4 0 press A\n");
    step();
    EXPECT_TRUE(eInputManager::isDown(PAD_ACCEPT));
    clearAndWaitForReleaseOfAllButtons();
    EXPECT_FALSE(eInputManager::isDown(PAD_ACCEPT));
    step();
    step();
    EXPECT_FALSE(eInputManager::isDown(PAD_ACCEPT)); // still held, still released
    step();                                           // let go
    EXPECT_FALSE(eInputManager::isDown(PAD_ACCEPT));
    step(); // pressed again
    EXPECT_TRUE(eInputManager::isDown(PAD_ACCEPT));
}

// A second read in one frame (as after a level's load) delivers no sample:
// it must not count as the button being let go.
TEST_F(InputFixture, AReadWithoutASampleLetsNoButtonGo)
{
    load("0 0 press 2\n6 0 release 2\n");
    step();
    clearAndWaitForReleaseOfAllButtons();
    eInputManager::update(); // the same frame again: no sample
    step();
    EXPECT_FALSE(eInputManager::isDown(PAD_R1)); // still held since the clear
    EXPECT_FALSE(eInputManager::isDown(PAD_TWO_BUTTON));
}

TEST_F(InputFixture, RumbleInOneFrame)
{
    step();
    const size_t before = padRumbleEventCount();
    // Start and stop before the next update: the motor never starts.
    eInputManager::setVibration(0, 0, 1, 1);
    EXPECT_TRUE(eInputManager::isVibrating());
    eInputManager::setVibration(0, 0, 0, 0);
    step();
    EXPECT_EQ(padRumbleEventCount(), before);

    eInputManager::setVibration(0, 0, 1, 1);
    step();
    ASSERT_EQ(padRumbleEventCount(), before + 1);
    EXPECT_TRUE(padRumbleEvents()[before].on);
    EXPECT_TRUE(padIsMotorOn(0));
    eInputManager::resetVibration();
    EXPECT_FALSE(padIsMotorOn(0));
    EXPECT_FALSE(eInputManager::isVibrating());
}

// A menu's selection pulse runs the motor like any rumble but leaves the
// log alone; the others print their start and stop.
TEST_F(InputFixture, MenuPulsesRumbleWithoutALogLine)
{
    step();
    const size_t before = padRumbleEventCount();
    testing::internal::CaptureStdout();
    eInputManager::setRumbleQuiet(true);
    eInputManager::setVibration(0, 0, 1, 1);
    eInputManager::setRumbleQuiet(false);
    step();
    EXPECT_TRUE(padIsMotorOn(0));
    eInputManager::setRumbleQuiet(true);
    eInputManager::setVibration(0, 0, 0, 0);
    eInputManager::setRumbleQuiet(false);
    step();
    EXPECT_FALSE(padIsMotorOn(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(padRumbleEventCount(), before + 2);

    testing::internal::CaptureStdout();
    eInputManager::setVibration(0, 0, 1, 1);
    step();
    eInputManager::setVibration(0, 0, 0, 0);
    step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WPADStartMotor 0\nWPADStopMotor 0\n");
}

TEST_F(InputFixture, LeftHandedSwapsTheAccelerations)
{
    load("0 0 acc 1 0 0\n0 0 nacc 0 0 1\n");
    theGlobalSettings.leftHandedControl = true;
    step();
    theGlobalSettings.leftHandedControl = false;
    EXPECT_EQ(pad0().acc.y, 1.0f);
    EXPECT_EQ(pad0().nunchukAcc.x, -1.0f);
}

TEST(PadScript, MalformedLinesAreRefused)
{
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 0 press Q\n", "s(1): unknown button 'Q'"},
        {"0 4 connect\n", "s(1): channel 0 to 3 expected"},
        {"x 0 connect\n", "s(1): bad frame number"},
        {"0 0 stick 1\n", "s(1): two numbers expected"},
        {"0 0 acc 1 2 nan\n", "s(1): three numbers expected"},
        {"\n# note\n5 0 connect\n2 0 connect\n", "s(4): frame before the previous line's"},
        {"0 0 jump\n", "s(1): unknown command 'jump'"},
        {"0 0 connect now\n", "s(1): unexpected 'now'"},
        {"0 0 stick 1.5 0\n", "s(1): stick values -1 to 1 expected"},
        {"0 0 stick 0 -1.01\n", "s(1): stick values -1 to 1 expected"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(padLoadScriptText(c.text, "s")) << c.text;
        EXPECT_STREQ(padLastError(), c.error);
    }
    EXPECT_FALSE(padLoadScript("/nonexistent/pads.txt"));
    EXPECT_TRUE(padLoadScriptText("0 0 stick -1 1\n", "s")) << padLastError();

    // A NUL byte would otherwise end the script early without a word.
    const char withNul[] = "0 0 connect\n1 0 press A\0 B\n2 0 disconnect\n";
    EXPECT_FALSE(padLoadScriptData(withNul, sizeof withNul - 1, "s"));
    EXPECT_STREQ(padLastError(), "s(2): NUL byte");

    // A folder is no script, not an empty one; a pipe is refused at once,
    // never waited on; a file that is not there says so.
    const std::string dir = ::testing::TempDir();
    EXPECT_FALSE(padLoadScript(dir.c_str()));
    EXPECT_EQ(std::string(padLastError()), dir + ": not a file (Is a directory)");
    const std::string pipe = makeTempDir("padpipe") + "/pads";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(padLoadScript(pipe.c_str()));
    EXPECT_EQ(std::string(padLastError()), pipe + ": not a file (not a plain file)");
    EXPECT_FALSE(padLoadScript((dir + "/no-such-pads").c_str()));
    EXPECT_EQ(std::string(padLastError()), dir + "/no-such-pads: cannot be read (No such file or directory)");
}

// The free pad camera reads the pad through the input manager: an input
// script flies it.
TEST_F(InputFixture, PadScriptFliesTheFreeCamera)
{
    load("0 0 stick 0 1\n"
         "1 0 stick 0 0\n"
         "1 0 press 2\n"
         "11 0 release 2\n"
         "11 0 press DOWN\n");
    eRef<eObserver> obs = new eObserver(eString(), ePoint3(0.0f), 0.0f, 0.0f);
    eRef<eXXXPadCamera> cam = new eXXXPadCamera();
    step();
    cam->eval(obs, 1.0f, 0.0f);
    EXPECT_NEAR(obs->localSRP.position.y, 5.0f, 1e-4f); // full stick forward
    // Button 2 is both "faster" and "sink": ten updates.
    for (int i = 0; i < 10; ++i)
    {
        step();
        cam->eval(obs, 1.0f, 0.0f);
    }
    EXPECT_NEAR(cam->speed, 5.0f * std::pow(1.1f, 10.0f), 1e-3f);
    EXPECT_LT(obs->localSRP.position.z, -50.0f);
    // DOWN turns the camera down (the D-pad is the right stick, and its
    // button): the pitch stops at -89.
    for (int i = 0; i < 30; ++i)
    {
        step();
        cam->eval(obs, 1.0f, 0.0f);
    }
    EXPECT_EQ(obs->pitch, -89.0f);
}
