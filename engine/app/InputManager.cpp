/*
 * Polls the four Remote channels once per eInputManager::update and keeps a current and a previous
 * record for each. ePadDevice::update moves cur to prev, reads samples into the shared g_input and
 * maps the first one to logical buttons, sticks, accelerations and a cursor. The release filter
 * then masks channel 0's buttons before pad[1] is copied to pad[0], so both hold filtered input.
 * The static getters read whichever record _activePad selects. Rumble runs the other way:
 * setVibration only notes a command, and the next update sends it through vibrate.
 */
#include "engine/app/InputManager.h"
#include "engine/scene/MPGame.h"
#include "engine/core/Log.h"

#include "engine/app/GlobalSettings.h"
#include "engine/app/HomeMenu.h"
#include "platform/pad/pad.h"

#include <cstdio>
#include <cstring>
#include <iostream>

ePadDevice eInputManager::pad[eInputManager::NUM_PADS];
int eInputManager::_activePad = 0;
bool eInputManager::_HasTwoPlayers = false;
bool eInputManager::_IsUnplugged = false;
bool eInputManager::_isDPDActive = true;
// Indexed by channel, like the sample buffers. The centre, (0.5, 0.5), stands in until a channel
// delivers its first valid pointer.
ePoint2 eInputManager::lastValidPointer[5] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
eInputManager::Hooks eInputManager::_Hooks;

namespace
{
// The pad samples of the last read and the buttons released since. They
// live as long as the program; every frame's read replaces them.
struct InputManagerState
{
    padSample samples[5][eInputManager::SAMPLES_PER_CHANNEL] = {};
    int sampleCount[5] = {};
    // One set of flags per logical button, shared by every record passed to updateKeyReleased. All
    // start false, so a button already held at program start is masked until it has been seen up.
    bool released[PAD_NUM_BUTTONS] = {};
    ePadDevice neutralPad = {};
    // setRumbleQuiet: the vibrations asked now are a menu's pulse.
    bool quietRumble = false;
};
InputManagerState g_input;

// Four negative probe results count as connected besides 0. With any other result update zeroes
// connectFrames, which starts the 40-update wait over again.
bool connectedResult(int r)
{
    return r == 0 || r == -2 || r == -3 || r == -4 || r == -7;
}

ePadDevice& activePad()
{
    return eInputManager::pad[eInputManager::_activePad];
}
} // namespace

// Also zeroes connectFrames and nunchuk, so a caller that wants to keep the connection state has
// to save and restore it.
void ePadData::clear()
{
    std::memset(this, 0, sizeof(*this));
}

// A new pad starts with the full 40 connect frames and a Nunchuk, so it counts as connected before
// its first update. Pads that update never polls keep that state unless someone writes to them.
ePadDevice::ePadDevice() : rumbleCommand(RUMBLE_NONE), rumbleWanted(0), rumbleSent(0)
{
    cur.clear();
    prev.clear();
    cur.connectFrames = prev.connectFrames = eInputManager::CONNECT_FRAMES;
    cur.nunchuk = prev.nunchuk = 1;
}

void ePadDevice::update(int channel, int)
{
    prev = cur;
    padSample* samples = g_input.samples[channel];
    const int n = padRead(channel, samples, eInputManager::SAMPLES_PER_CHANNEL);
    g_input.sampleCount[channel] = n;

    // A read without samples is not an unplugged Remote: the connection count and Nunchuk flag
    // survive the clear. Buttons and sticks go to rest, and the cursor stays at its last valid
    // place instead of jumping to (0, 0).
    if (n <= 0)
    {
        const unsigned int frames = cur.connectFrames;
        const unsigned char nunchuk = cur.nunchuk;
        cur.clear();
        cur.connectFrames = frames;
        cur.nunchuk = nunchuk;
        cur.cursor = eInputManager::lastValidPointer[channel];
        cur.acc = ePoint3(0, 0, 1);
        return;
    }

    const padSample& s = samples[0];
    unsigned int h = s.hold;
    // While the Home menu is up, holding HOME blanks every button of the sample; sticks,
    // acceleration and pointer still pass.
    if ((h & PAD_BUTTON_HOME) && isHomeMenuActive())
        h = 0;

    // Several logical buttons share one physical button: A sets both PAD_ACCEPT and PAD_JUMP.
    // Indices 25 to 34 have no name and are not written here.
    auto b = [h](unsigned int bits) -> unsigned char { return (h & bits) ? 1 : 0; };
    unsigned char* k = cur.buttons;
    k[PAD_ACCEPT] = b(PAD_BUTTON_A);
    k[PAD_CANCEL] = b(PAD_BUTTON_B);
    k[PAD_SPEED] = b(PAD_BUTTON_B);
    k[PAD_JUMP] = b(PAD_BUTTON_A);
    k[PAD_BRAKE] = b(PAD_BUTTON_Z);
    k[PAD_CROSS] = b(PAD_BUTTON_Z);
    k[PAD_CIRCLE] = b(PAD_BUTTON_B);
    k[PAD_QUAD] = b(PAD_BUTTON_C);
    k[PAD_TRI] = b(PAD_BUTTON_UP);
    k[PAD_START] = b(PAD_BUTTON_PLUS);
    k[PAD_SKIP] = b(0x7F1F);
    k[PAD_DUP] = b(PAD_BUTTON_UP);
    k[PAD_DLEFT] = b(PAD_BUTTON_LEFT);
    k[PAD_DRIGHT] = b(PAD_BUTTON_RIGHT);
    k[PAD_DDOWN] = b(PAD_BUTTON_DOWN);
    k[PAD_DEBUG1] = b(PAD_BUTTON_DOWN);
    k[PAD_DEBUG2] = b(PAD_BUTTON_LEFT);
    k[PAD_DEBUG3] = b(PAD_BUTTON_RIGHT);
    k[PAD_DEBUG4] = b(PAD_BUTTON_1);
    k[PAD_DEBUG5] = b(PAD_BUTTON_C);
    k[PAD_R1] = b(PAD_BUTTON_2);
    k[PAD_MINUS_BUTTON] = b(PAD_BUTTON_MINUS);
    k[PAD_TWO_BUTTON] = b(PAD_BUTTON_2);
    k[PAD_NOTES] = 0;
    k[PAD_L1] = 0;
    k[PAD_LIST_LEFT] = b(PAD_BUTTON_LEFT);
    k[PAD_LIST_RIGHT] = b(PAD_BUTTON_RIGHT);

    // The D-pad as a digital stick; RIGHT and DOWN win over their opposites.
    cur.rightStick.x = (h & PAD_BUTTON_RIGHT) ? 1.0f : ((h & PAD_BUTTON_LEFT) ? -1.0f : 0.0f);
    cur.rightStick.y = (h & PAD_BUTTON_DOWN) ? 1.0f : ((h & PAD_BUTTON_UP) ? -1.0f : 0.0f);

    // Turns the sample's axes into the engine's: a sample of (0, -1, 0) becomes (0, 0, 1), the
    // same rest value the branch without samples uses.
    cur.acc = ePoint3(-s.accX, s.accZ, -s.accY);
    if (s.devType == PAD_DEV_NUNCHUK)
    {
        cur.nunchuk = 1;
        cur.leftStick = ePoint2(s.stickX, s.stickY);
        cur.nunchukAcc = ePoint3(-s.naccX, s.naccZ, -s.naccY);
    }
    else
    {
        cur.nunchuk = 0;
        cur.leftStick = ePoint2(0, 0);
    }
    if (theGlobalSettings.isLeftHandedControl())
    {
        const ePoint3 t = cur.acc;
        cur.acc = cur.nunchukAcc;
        cur.nunchukAcc = t;
    }

    // Without a valid pointer the last good position is held. Otherwise each axis is clamped to
    // [-1, 1] and scaled to [0, 1]: posX 0.5 gives 0.75, and 1.4 is cut to 1 and gives 1.
    if (s.dpdValid < 1)
        cur.cursor = eInputManager::lastValidPointer[channel];
    else
    {
        float x = s.posX, y = s.posY;
        x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
        y = y < -1.0f ? -1.0f : (y > 1.0f ? 1.0f : y);
        cur.cursor = ePoint2(0.5f * (1.0f + x), 0.5f * (1.0f + y));
        eInputManager::lastValidPointer[channel] = cur.cursor;
    }
}

void ePadDevice::vibrate(int channel, int)
{
    // Acts only when the wanted state differs from the one last sent. A start and a stop between
    // two updates leave both at 0, so the motor is not called at all.
    if (rumbleSent == rumbleWanted || rumbleCommand == RUMBLE_NONE)
        return;
    if (rumbleCommand == RUMBLE_START)
    {
        if (!rumbleQuiet)
            logStream() << "WPADStartMotor " << channel << std::endl;
        padControlMotor(channel, true);
    }
    else
    {
        padControlMotor(channel, false);
        if (!rumbleQuiet)
            logStream() << "WPADStopMotor " << channel << std::endl;
    }
    rumbleCommand = RUMBLE_NONE;
    rumbleSent = rumbleWanted;
}

// ---------------------------------------------------------------------------

void eInputManager::create()
{
    std::memset(g_input.samples, 0, sizeof(g_input.samples));
    std::memset(g_input.sampleCount, 0, sizeof(g_input.sampleCount));
    for (ePoint2& p : lastValidPointer)
        p = ePoint2(0.5f, 0.5f);
}

void eInputManager::update()
{
    // Channels 1 to 3 are read only under the Home menu. Otherwise a Remote found there is
    // disconnected, and its connectFrames drops to 0 once a later probe no longer finds it.
    const int n = isHomeMenuActive() ? 4 : 1;
    for (int c = 0; c < 4; ++c)
    {
        ePadDevice& p = pad[c + 1];
        uint32_t type = 0;
        const bool connected = connectedResult(padProbe(c, &type));
        if (connected && c < n)
        {
            // The Home menu gets this buffer even when the read delivers nothing, so the previous
            // frame's samples must not linger in it.
            std::memset(g_input.samples[c], 0, sizeof(g_input.samples[c]));
            p.update(c, 0);
            if (p.cur.connectFrames < CONNECT_FRAMES)
                ++p.cur.connectFrames;
            setHomeMenuControlerData(c, g_input.sampleCount[c] > 0 ? g_input.samples[c] : g_input.samples[c]);
        }
        else if (connected)
            padDisconnect(c);
        else
        {
            setHomeMenuControlerData(c, nullptr);
            p.cur.connectFrames = 0;
        }
        p.vibrate(c, 0);
    }

    // A Remote that dropped out clears this flag only on its 40th connected update in a row, since
    // the count restarts at 0. Pad 2 matters only with two players.
    _IsUnplugged = false;
    for (int i = 1; i <= 1 + (_HasTwoPlayers ? 1 : 0); ++i)
        if (pad[i].cur.connectFrames < CONNECT_FRAMES)
        {
            _IsUnplugged = true;
            break;
        }

    // Must come before the copies below, so that pad 0 receives the masked buttons. The next
    // update moves the masked record to prev as well.
    updateKeyReleased(pad[1].cur, g_input.sampleCount[0]);
    pad[0].cur = pad[1].cur;
    pad[0].prev = pad[1].prev;
}

ePadDevice* eInputManager::getPad(int index)
{
    if (index < 0 || index >= NUM_PADS)
    {
        // All bad indices share this one pad. It is reset on each such call, so values written to
        // it do not last.
        g_input.neutralPad = ePadDevice();
        return &g_input.neutralPad;
    }
    return &pad[index];
}

void eInputManager::setActivePad(int index)
{
    // With one player in the match (or none attached yet) every read takes
    // record 0, the copy of the first remote.
    if (theMPGame.numPlayers <= 1)
        _activePad = 0;
    else if (index >= 0 && index < NUM_PADS)
        _activePad = index;
}

bool eInputManager::isDown(int button)
{
    // An index out of range reads as not down, and therefore as up in isUp.
    return button >= 0 && button < PAD_NUM_BUTTONS && activePad().cur.buttons[button] != 0;
}

bool eInputManager::isUp(int button)
{
    return !isDown(button);
}

float eInputManager::getLX() { return activePad().cur.leftStick.x; }
float eInputManager::getLY() { return activePad().cur.leftStick.y; }
float eInputManager::getRX() { return activePad().cur.rightStick.x; }
float eInputManager::getRY() { return activePad().cur.rightStick.y; }
// These references point into the active record: its next update changes what they show, while a
// later setActivePad does not redirect them.
const ePoint3& eInputManager::getAcc() { return activePad().cur.acc; }
const ePoint3& eInputManager::getNunchuckAcc() { return activePad().cur.nunchukAcc; }
const ePoint2& eInputManager::getCursorPos() { return activePad().cur.cursor; }
const ePoint2& eInputManager::getPrevCursorPos() { return activePad().prev.cursor; }

bool eInputManager::isWiiConnectedByIndex(int i)
{
    return i >= 0 && i < NUM_PADS && pad[i].cur.connectFrames >= CONNECT_FRAMES;
}

bool eInputManager::isNunchuckConnectedByIndex(int i)
{
    if (!isWiiConnectedByIndex(i))
        return false;
    return pad[i].cur.nunchuk != 0;
}

void eInputManager::setVibration(int, int, int, int strength)
{
    if (_Hooks.isVibrationEnabled && !_Hooks.isVibrationEnabled())
        return;
    // Strength is only on or off, and the command always goes to channel 0's pad. A second call
    // before the next update replaces the first.
    pad[1].rumbleWanted = strength > 0 ? 1 : 0;
    pad[1].rumbleCommand = strength > 0 ? ePadDevice::RUMBLE_START : ePadDevice::RUMBLE_STOP;
    pad[1].rumbleQuiet = g_input.quietRumble;
}

void eInputManager::setRumbleQuiet(bool on)
{
    g_input.quietRumble = on;
}

bool eInputManager::isVibrating()
{
    // Tells what was asked for, so it is already true before the next update starts the motor.
    return pad[1].rumbleWanted != 0;
}

void eInputManager::resetVibration()
{
    for (int c = 0; c < 4; ++c)
    {
        ePadDevice& p = pad[c + 1];
        // Checks wanted as well as sent, to cancel a start that is still pending. The stop goes
        // out at once instead of waiting for update.
        if (p.rumbleWanted || p.rumbleSent)
        {
            logStream() << "eInputManager::resetVibration(): WPADStopMotor: " << c << std::endl;
            padControlMotor(c, false);
            p.rumbleCommand = ePadDevice::RUMBLE_NONE;
            p.rumbleWanted = 0;
            p.rumbleSent = 0;
        }
    }
}

void eInputManager::setTextEntry(bool on)
{
    padTextEntry(on);
}

int eInputManager::takeText(unsigned int* codes, int max)
{
    // The cast below relies on both types having the same size; the build stops where they differ.
    static_assert(sizeof(unsigned int) == sizeof(uint32_t));
    return padTextTake(reinterpret_cast<uint32_t*>(codes), max);
}

void eInputManager::enableWiiPointer()
{
    logStream() << "eInputManager::enableWiiPointer" << std::endl;
    for (int c = 0; c < 4; ++c)
        padEnableDPD(c);
    _isDPDActive = true;
}

void eInputManager::disableWiiPointer()
{
    logStream() << "eInputManager::disableWiiPointer" << std::endl;
    for (int c = 0; c < 4; ++c)
        padDisableDPD(c);
    _isDPDActive = false;
}

padSample* eInputManager::getSamples(int channel)
{
    // Points into the buffer that the next read of this channel overwrites. The channel is not
    // range-checked and must be 0 to 4.
    return g_input.samples[channel];
}

int eInputManager::getSampleCount(int channel)
{
    return g_input.sampleCount[channel];
}

void eim_enableArrowsControl(bool) {}
bool eim_isArrowsControlEnabled()
{
    return true;
}
void eim_preventPowerSaving() {}

// After a clear, a held button is forced to 0. The first sampled read that finds it up sets its
// flag, and the next press passes through.
void updateKeyReleased(ePadData& record, int samples)
{
    for (int i = 0; i < PAD_NUM_BUTTONS; ++i)
    {
        if (record.buttons[i])
        {
            if (!g_input.released[i])
                record.buttons[i] = 0;
        }
        // A read that delivered no sample (a second read in one frame, as
        // after a level's load) reads every button up without the remote
        // having been let go: it releases nothing.
        else if (samples > 0)
            g_input.released[i] = true;
    }
}

void clearAndWaitForReleaseOfAllButtons()
{
    std::memset(g_input.released, 0, sizeof(g_input.released));
    // Passing 1 counts the current record as a real read: buttons that are up now are released at
    // once, while held ones read 0 from here on and wait to be let go.
    updateKeyReleased(eInputManager::pad[0].cur, 1);
}
