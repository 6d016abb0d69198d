// The input manager: the one front end through which the program reads the
// controllers. It polls the Remotes once per update, turns each channel's
// newest sample into a platform-neutral pad record and answers the game's
// questions for one active pad. Play uses the Remote on channel 0; the other
// channels are read only while the Home Button menu is shown.
#pragma once

#include "engine/core/Point.h"

struct padSample;

// Logical buttons (the names by which the pad gadget knows the indices).
enum ePadButton
{
    PAD_ACCEPT = 0,
    PAD_CANCEL = 1,
    PAD_SPEED = 2,
    PAD_JUMP = 3,
    PAD_BRAKE = 4,
    PAD_NOTES = 5,
    PAD_CROSS = 6,
    PAD_CIRCLE = 7,
    PAD_QUAD = 8,
    PAD_TRI = 9,
    PAD_START = 10,
    PAD_SKIP = 11,
    PAD_DUP = 12,
    PAD_DLEFT = 13,
    PAD_DRIGHT = 14,
    PAD_DDOWN = 15,
    PAD_DEBUG1 = 16,
    PAD_DEBUG2 = 17,
    PAD_DEBUG3 = 18,
    PAD_DEBUG4 = 19,
    PAD_DEBUG5 = 20,
    PAD_L1 = 21,
    PAD_R1 = 22,
    PAD_MINUS_BUTTON = 23,
    PAD_TWO_BUTTON = 24,
    // The cross pad's left and right once more, for the screens that step
    // through a list by the platform's own left and right (the save-slot
    // chooser's stands).
    PAD_LIST_LEFT = 35,
    PAD_LIST_RIGHT = 36,
    PAD_NUM_BUTTONS = 37
};

struct ePadData
{
    ePoint2 leftStick;  // the Nunchuk stick; 0 without a Nunchuk
    ePoint2 rightStick; // the D-pad: x -1 LEFT, +1 RIGHT; y -1 UP, +1 DOWN
    ePoint2 cursor;     // pointer in [0, 1] x [0, 1], (0, 0) top left
    ePoint3 acc;        // the Remote's acceleration in the engine's axes (g)
    ePoint3 nunchukAcc;
    unsigned char buttons[PAD_NUM_BUTTONS]; // 1 while held
    unsigned int connectFrames;              // updates seen connected, up to 40
    unsigned char nunchuk;                   // a Nunchuk is plugged in

    void clear();
};

class ePadDevice
{
public:
    enum RumbleCommand
    {
        RUMBLE_START = 0,
        RUMBLE_STOP = 1,
        RUMBLE_NONE = 2
    };

    ePadDevice();
    virtual ~ePadDevice() = default;

    virtual int open(int) { return 1; }
    virtual void update(int channel, int);
    virtual bool isDown(unsigned int i) { return cur.buttons[i] != 0; }
    virtual bool isUp(unsigned int i) { return cur.buttons[i] == 0; }
    virtual bool wasPushed(unsigned int) { return false; }
    virtual bool wasReleased(unsigned int) { return false; }
    virtual float leftStickX() { return cur.leftStick.x; }
    virtual float leftStickY() { return cur.leftStick.y; }
    virtual float rightStickX() { return cur.rightStick.x; }
    virtual float rightStickY() { return cur.rightStick.y; }

    // Sends a pending rumble command to the Remote.
    void vibrate(int channel, int);

    ePadData cur;
    ePadData prev;
    int rumbleCommand;
    unsigned char rumbleWanted;
    unsigned char rumbleSent;
    // The pending command is a menu's selection pulse, which the log leaves
    // out (a hover would print a start and a stop each time).
    bool rumbleQuiet = false;
};

class eInputManager
{
public:
    enum
    {
        NUM_PADS = 11,
        CONNECT_FRAMES = 40,
        SAMPLES_PER_CHANNEL = 16
    };

    static void create();
    static void update();
    static void terminate() {}

    // Pad 0 is the merged pad the game reads; pads 1 to 4 are Remote channels
    // 0 to 3; pads 5 to 10 are written by network play. An index outside 0 to
    // 10 gives a neutral pad that nothing reads.
    static ePadDevice* getPad(int index);
    static void setActivePad(int index);
    static int getActivePad() { return _activePad; }

    static bool isDown(int button);
    static bool isUp(int button);
    static float getLX();
    static float getLY();
    static float getRX();
    static float getRY();
    static const ePoint3& getAcc();
    static const ePoint3& getNunchuckAcc();
    static const ePoint2& getCursorPos();
    static const ePoint2& getPrevCursorPos();

    static bool isNunchuckConnected() { return isNunchuckConnectedByIndex(_activePad); }
    static bool isWiiConnectedByIndex(int i);
    static bool isNunchuckConnectedByIndex(int i);

    static void setVibration(int, int, int, int strength);
    // While on, setVibration is a menu's selection pulse: sent, not logged.
    static void setRumbleQuiet(bool on);
    static bool isVibrating();
    static void resetVibration();

    // Typed text for a screen that edits a name (the host's keyboard, or the
    // input script): on, the keys that type play no control and their
    // characters queue; takeText hands them over, Backspace as 8 and Return
    // as 13 (pad.h's PAD_TEXT_ERASE and PAD_TEXT_DONE).
    static void setTextEntry(bool on);
    static int takeText(unsigned int* codes, int max);

    static void enableWiiPointer();
    static void disableWiiPointer();
    static bool isWiiPointerActive() { return _isDPDActive; }

    // For other platforms; nothing here.
    static bool isQuitComboPressed() { return false; }
    static void setMouseExclusive(bool) {}

    static ePadDevice pad[NUM_PADS];
    static int _activePad;
    static bool _HasTwoPlayers;
    static bool _IsUnplugged;
    static bool _isDPDActive;

    // The newest samples of each channel and how many were read.
    static padSample* getSamples(int channel);
    static int getSampleCount(int channel);
    static ePoint2 lastValidPointer[5];

    // What the input manager needs of the game: the script layer's rumble
    // switch. Unset: rumble allowed.
    struct Hooks
    {
        bool (*isVibrationEnabled)() = nullptr;
    };
    static Hooks _Hooks;
};

void eim_enableArrowsControl(bool);
bool eim_isArrowsControlEnabled();
void eim_preventPowerSaving();

// The release filter: after a clear, a held button reads as released until it
// has been let go once. samples is the number of pad samples the record was
// read from: a record read from none lets nothing go.
void updateKeyReleased(ePadData& record, int samples);
void clearAndWaitForReleaseOfAllButtons();
