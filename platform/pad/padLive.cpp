#include "platform/pad/padLive.h"

#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
const int kKeyCodes = PAD_KEY_MOUSE + 8;
// The right stick at full tilt crosses the picture in about a second.
const float kPointerSpeed = 2.0f / 60.0f;

const uint32_t kButtonOf[PADC_COUNT] = {
    PAD_BUTTON_A,    PAD_BUTTON_B,    PAD_BUTTON_1,    PAD_BUTTON_2,     PAD_BUTTON_PLUS, PAD_BUTTON_MINUS,
    PAD_BUTTON_HOME, PAD_BUTTON_UP,   PAD_BUTTON_DOWN, PAD_BUTTON_LEFT,  PAD_BUTTON_RIGHT, PAD_BUTTON_Z,
    PAD_BUTTON_C,    0,               0,               0,                0,                0,
    0,               0,               0,               0,                0,                0,
    0,               0,               0,
};

// The gesture keys, in the order of their controls from PADC_FLICK_UP.
const int kGestureControls[4] = {PADC_FLICK_UP, PADC_FLICK_DOWN, PADC_SWING_LEFT, PADC_SWING_RIGHT};

struct Gamepad
{
    bool present = false;
    padGamepadState s{};
};

struct ChannelMotion
{
    uint32_t lastFrame = 0;
    bool started = false;
    float pitch = 0.0f, roll = 0.0f; // degrees
    bool pointerSeen = false;
    float pointerX = 0.0f, pointerY = 0.0f; // moved by a gamepad's right stick
    bool gamepadMovedLast = false; // the pointer is the one moved last: mouse or stick
    int gesture = -1;              // the gesture key's control playing, or -1
    uint32_t gestureAge = 0;       // frames since its press
};

// Presses that went down since a frame last saw them. A key or button that
// goes down and up again between two frames is still a press: the frame
// after it sees it held (once). `pending` gathers presses no frame has seen;
// `shown` are those the frame `shownFrame` sees, whichever read of the
// channel comes first in that frame.
struct Taps
{
    uint32_t pendingControls = 0, shownControls = 0; // bits of PADC_...
    uint32_t pendingButtons = 0, shownButtons = 0;   // a gamepad's PAD_BUTTON_... bits
    uint32_t shownFrame = 0;
    bool started = false;
};

// Written by the window's thread, read by the game's: one lock around all.
struct LiveState
{
    std::mutex lock;
    bool enabled = false;
    bool down[kKeyCodes] = {};
    int controlCount[PADC_COUNT] = {};
    bool mouseSeen = false;
    float mouseX = 0.0f, mouseY = 0.0f;
    Gamepad pads[PAD_CHANNELS];
    ChannelMotion motion[PAD_CHANNELS];
    Taps taps[PAD_CHANNELS];
    std::atomic<bool> motor[PAD_CHANNELS] = {};
    // The controls each key counted when it went down: a key pressed before
    // the text entry began lets go of its controls after it.
    uint32_t counted[kKeyCodes] = {};
    // Gesture keys pressed since a frame last started one (bits of PADC_...).
    uint32_t gesturePresses = 0;
    bool textEntry = false;
    uint32_t text[PAD_TEXT_QUEUE] = {};
    int textCount = 0;
    // What the player of channel 0 used last, and how often that changed.
    padDevice used = PAD_DEVICE_KEYBOARD;
    uint32_t deviceChanges = 0;
};

LiveState& live()
{
    static LiveState s;
    return s;
}

bool held(const LiveState& s, int control)
{
    return s.controlCount[control] > 0 || (s.taps[0].shownControls & (1u << control));
}

// The presses the frame sees: those it saw already and any since.
void takeTaps(Taps& t, uint32_t frame)
{
    if (!t.started || frame != t.shownFrame)
    {
        t.shownControls = t.shownButtons = 0;
        t.shownFrame = frame;
        t.started = true;
    }
    t.shownControls |= t.pendingControls;
    t.shownButtons |= t.pendingButtons;
    t.pendingControls = t.pendingButtons = 0;
}

// Keys that type while the text entry is on: letters, digits, Return,
// Backspace, Space and punctuation, and the keypad's; not Escape (HOME),
// Tab, the arrows or the modifiers.
bool typesText(int key)
{
    return (key >= 4 && key <= 56 && key != 41 && key != 43) || (key >= 84 && key <= 99);
}

void queueText(LiveState& s, uint32_t code)
{
    if (s.textEntry && s.textCount < PAD_TEXT_QUEUE)
        s.text[s.textCount++] = code;
}

void useDevice(LiveState& s, padDevice d)
{
    if (s.used != d)
    {
        s.used = d;
        ++s.deviceChanges;
    }
}

// A gamepad counts as used when a button goes down or a stick or trigger is
// moved well away from rest; its motion sensor alone does not (a pad lying on
// the desk reports it all the time).
bool gamepadUsed(const padGamepadState& was, const padGamepadState& now)
{
    const float kUsed = 0.5f;
    return (now.hold & ~was.hold) != 0 || std::fabs(now.stickX) > kUsed || std::fabs(now.stickY) > kUsed ||
           now.pointerDX != 0.0f || now.pointerDY != 0.0f || (now.shake && !was.shake) ||
           (now.nunchukShake && !was.nunchukShake);
}

float clampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// A new frame ages the gesture playing and starts the one a key asked for
// since the last frame (a later press starts it again).
void advanceGesture(LiveState& s, ChannelMotion& m, uint32_t steps)
{
    if (m.gesture >= 0)
    {
        m.gestureAge += steps;
        const bool flick = m.gesture == PADC_FLICK_UP || m.gesture == PADC_FLICK_DOWN;
        if (m.gestureAge >= uint32_t(flick ? kPadFlickFrames : kPadSwingFrames))
            m.gesture = -1;
    }
    for (int c : kGestureControls)
        if (s.gesturePresses & (1u << c))
        {
            m.gesture = c;
            m.gestureAge = 0;
        }
    s.gesturePresses = 0;
}

float toward(float v, float target, float step)
{
    if (v < target)
        return v + step > target ? target : v + step;
    return v - step < target ? target : v - step;
}
} // namespace

void padLiveEnable(bool on)
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.enabled != on)
        ++s.deviceChanges;
    s.enabled = on;
}

bool padLiveEnabled()
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.enabled;
}

void padLiveReset()
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    std::memset(s.down, 0, sizeof(s.down));
    std::memset(s.controlCount, 0, sizeof(s.controlCount));
    std::memset(s.counted, 0, sizeof(s.counted));
    s.mouseSeen = false;
    for (Gamepad& g : s.pads)
    {
        const bool present = g.present;
        g = Gamepad();
        g.present = present;
    }
    for (ChannelMotion& m : s.motion)
        m = ChannelMotion();
    for (Taps& t : s.taps)
        t = Taps();
    s.gesturePresses = 0;
}

void padLiveKey(int key, bool down)
{
    if (key < 0 || key >= kKeyCodes)
        return;
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.down[key] == down)
        return; // a key's repeats
    s.down[key] = down;
    if (down)
        useDevice(s, PAD_DEVICE_KEYBOARD);
    if (down && s.textEntry && typesText(key))
    {
        // Its characters come as text; these two edit.
        if (key == 42)
            queueText(s, PAD_TEXT_ERASE);
        else if (key == 40 || key == 88)
            queueText(s, PAD_TEXT_DONE);
        s.counted[key] = 0;
        return;
    }
    const uint32_t controls = down ? padKeymapControlsOf(key) : s.counted[key];
    s.counted[key] = down ? controls : 0;
    for (int c = 0; c < PADC_COUNT; ++c)
        if (controls & (1u << c))
        {
            if (down && s.controlCount[c] == 0)
            {
                s.taps[0].pendingControls |= 1u << c;
                if (c >= PADC_FLICK_UP && c <= PADC_SWING_RIGHT)
                    s.gesturePresses |= 1u << c;
            }
            s.controlCount[c] += down ? 1 : -1;
        }
}

void padLiveText(const char* utf8)
{
    std::u32string codes;
    // A cut or damaged sequence keeps what came before it.
    padDecodeUtf8(utf8 ? utf8 : "", utf8 ? std::strlen(utf8) : 0, codes);
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    for (char32_t c : codes)
        if (c >= 0x20 && c != 0x7F)
            queueText(s, uint32_t(c));
}

void padTextPush(const uint32_t* codes, int count)
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    for (int i = 0; i < count; ++i)
        queueText(s, codes[i]);
}

void padTextEntry(bool on)
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    s.textEntry = on;
    s.textCount = 0;
}

bool padTextEntryOn()
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.textEntry;
}

int padTextTake(uint32_t* out, int max)
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    const int n = out && max > 0 ? std::min(max, s.textCount) : 0;
    std::memcpy(out, s.text, sizeof(uint32_t) * size_t(n));
    std::memmove(s.text, s.text + n, sizeof(uint32_t) * size_t(s.textCount - n));
    s.textCount -= n;
    return n;
}

bool padDecodeUtf8(const char* text, size_t size, std::u32string& out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char b = p[i];
        int extra = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80)
            c = b;
        else if (b >= 0xC2 && b < 0xE0)
            extra = 1, c = b & 0x1F, least = 0x80;
        else if (b >= 0xE0 && b < 0xF0)
            extra = 2, c = b & 0x0F, least = 0x800;
        else if (b >= 0xF0 && b < 0xF5)
            extra = 3, c = b & 0x07, least = 0x10000;
        else
            return false;
        if (size - i <= size_t(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + size_t(k)] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + size_t(k)] & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return false;
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return true;
}

void padLivePointer(bool seen, float x, float y)
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    if (seen && (!s.mouseSeen || x != s.mouseX || y != s.mouseY))
        useDevice(s, PAD_DEVICE_KEYBOARD);
    s.mouseSeen = seen;
    s.mouseX = x;
    s.mouseY = y;
    if (seen)
    {
        // A gamepad's stick carries on from where the mouse left the pointer.
        s.motion[0].pointerX = x;
        s.motion[0].pointerY = y;
        s.motion[0].gamepadMovedLast = false;
    }
}

void padLiveGamepad(int slot, const padGamepadState& state)
{
    if (slot < 0 || slot >= PAD_CHANNELS)
        return;
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    if (slot == 0 && gamepadUsed(s.pads[slot].s, state))
        useDevice(s, PAD_DEVICE_GAMEPAD);
    s.taps[slot].pendingButtons |= state.hold & ~s.pads[slot].s.hold;
    s.pads[slot].present = true;
    s.pads[slot].s = state;
}

void padLiveGamepadGone(int slot)
{
    if (slot < 0 || slot >= PAD_CHANNELS)
        return;
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    s.pads[slot] = Gamepad();
    s.motion[slot].pointerSeen = false;
    if (slot == 0 && s.used == PAD_DEVICE_GAMEPAD)
        useDevice(s, PAD_DEVICE_KEYBOARD);
}

padDevice padDeviceInUse()
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.enabled ? s.used : PAD_DEVICE_REMOTE;
}

uint32_t padDeviceChanges()
{
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.deviceChanges;
}

void padLiveSample(int channel, uint32_t frame, padLiveChannel* out)
{
    std::memset(out, 0, sizeof(*out));
    if (channel < 0 || channel >= PAD_CHANNELS)
        return;
    LiveState& s = live();
    std::lock_guard<std::mutex> hold(s.lock);
    const Gamepad& g = s.pads[channel];
    const bool keys = channel == 0;
    out->connected = keys || g.present;
    if (!out->connected)
        return;
    takeTaps(s.taps[channel], frame);

    // Held keys and a gamepad's buttons.
    if (keys)
        for (int c = 0; c < PADC_COUNT; ++c)
            if (held(s, c))
                out->hold |= kButtonOf[c];
    if (g.present)
        out->hold |= g.s.hold | s.taps[channel].shownButtons;

    float sx = 0.0f, sy = 0.0f;
    if (keys)
    {
        sx = float(held(s, PADC_STICK_RIGHT)) - float(held(s, PADC_STICK_LEFT));
        sy = float(held(s, PADC_STICK_UP)) - float(held(s, PADC_STICK_DOWN));
    }
    if (g.present)
    {
        sx += g.s.stickX;
        sy += g.s.stickY;
    }
    out->stickX = clampUnit(sx);
    out->stickY = clampUnit(sy);

    // Motion that follows the frames: tilts and the gamepad's pointer.
    ChannelMotion& m = s.motion[channel];
    uint32_t steps = 1;
    if (m.started)
        steps = frame > m.lastFrame ? frame - m.lastFrame : 0;
    if (steps > 60)
        steps = 60;
    m.started = true;
    m.lastFrame = frame;
    float pitchTarget = 0.0f, rollTarget = 0.0f;
    if (keys)
    {
        pitchTarget = kPadTiltMax * (float(held(s, PADC_TILT_UP)) - float(held(s, PADC_TILT_DOWN)));
        rollTarget = kPadTiltMax * (float(held(s, PADC_TILT_RIGHT)) - float(held(s, PADC_TILT_LEFT)));
    }
    if (keys && steps > 0)
        advanceGesture(s, m, steps);
    for (uint32_t i = 0; i < steps; ++i)
    {
        m.pitch = toward(m.pitch, pitchTarget, kPadTiltStep);
        m.roll = toward(m.roll, rollTarget, kPadTiltStep);
        if (g.present && (g.s.pointerDX != 0.0f || g.s.pointerDY != 0.0f))
        {
            m.pointerSeen = true;
            m.gamepadMovedLast = true;
            m.pointerX = clampUnit(m.pointerX + g.s.pointerDX * kPointerSpeed);
            m.pointerY = clampUnit(m.pointerY + g.s.pointerDY * kPointerSpeed);
        }
    }
    if (keys && s.mouseSeen && !m.gamepadMovedLast)
    {
        out->pointerSeen = true;
        out->posX = s.mouseX;
        out->posY = s.mouseY;
    }
    else if (m.pointerSeen)
    {
        out->pointerSeen = true;
        out->posX = m.pointerX;
        out->posY = m.pointerY;
    }

    // Gravity through the tilt (at rest the remote reads (0, -1, 0)), or the
    // gamepad's own sensor; shakes swing over it.
    const float kRad = 3.14159265f / 180.0f;
    if (g.present && g.s.hasMotion)
        std::memcpy(out->acc, g.s.acc, sizeof(out->acc));
    else
    {
        float flick = 0.0f;
        if (m.gesture == PADC_FLICK_UP || m.gesture == PADC_FLICK_DOWN)
            flick = (m.gesture == PADC_FLICK_UP ? 1.0f : -1.0f) * padFlickAngle(m.gestureAge);
        const float p = m.pitch * kRad + flick, r = m.roll * kRad;
        out->acc[0] = std::sin(r);
        out->acc[1] = -std::cos(p) * std::cos(r);
        out->acc[2] = std::sin(p) * std::cos(r);
    }
    out->nacc[1] = -1.0f;
    const float swing = ((frame / kPadShakeFrames) & 1) ? -1.0f : 1.0f;
    if ((keys && held(s, PADC_SHAKE)) || (g.present && g.s.shake))
        out->acc[0] += swing * kPadShakeRemote;
    if ((keys && held(s, PADC_NUNCHUK_SHAKE)) || (g.present && g.s.nunchukShake))
        out->nacc[0] += swing * kPadShakeNunchuk;
    if (m.gesture == PADC_SWING_LEFT || m.gesture == PADC_SWING_RIGHT)
        out->acc[0] += (m.gesture == PADC_SWING_RIGHT ? 1.0f : -1.0f) * padSwingAcceleration(m.gestureAge);
}

float padFlickAngle(uint32_t age)
{
    // Uneven steps, as a hand's flick: the motion readers look for a turn
    // that is not one steady sweep.
    static const float kRise[5] = {0.25f, 0.4f, 0.55f, 0.45f, 0.35f};
    float angle = 0.0f;
    for (uint32_t i = 0; i < 5 && i <= age; ++i)
        angle += kRise[i];
    if (age >= 5)
        angle = std::max(0.0f, angle - kPadFlickBack * float(age - 4));
    return angle;
}

float padSwingAcceleration(uint32_t age)
{
    if (age < 3)
        return kPadSwingAcc;
    return age < uint32_t(kPadSwingFrames) ? -kPadSwingAcc : 0.0f;
}

void padLiveSetMotor(int channel, bool on)
{
    if (channel >= 0 && channel < PAD_CHANNELS)
        live().motor[channel] = on;
}

bool padLiveMotor(int channel)
{
    return channel >= 0 && channel < PAD_CHANNELS && live().motor[channel];
}
