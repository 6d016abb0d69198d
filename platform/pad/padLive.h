// The live source of the remotes: keyboard, mouse and gamepads, beside the
// input script. The window's event handling (its own thread) reports what
// the devices do; padRead takes a channel's state from here, once per frame,
// while the live source is on (the game in a window without "-pads=").
//
// Channel 0 is the keyboard and mouse through the key map, together with the
// first gamepad; the second to fourth gamepads are channels 1 to 3. What is
// made of held keys (shakes, tilts) and of the gesture keys' presses (the
// remote flicked or swung, for the motions a keyboard cannot make) follows
// the pad frame, so that a frame always sees the same motion for the same
// keys. A key, mouse button or
// gamepad button pressed and let go between two frames is not lost: the next
// frame sees it held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shakes: the acceleration along the remote's x axis swings by these many g
// over gravity, changing sign every kPadShakeFrames frames.
constexpr float kPadShakeRemote = 3.0f;
constexpr float kPadShakeNunchuk = 2.5f;
constexpr int kPadShakeFrames = 3;
// Tilts turn the remote at kPadTiltStep degrees a frame up to kPadTiltMax.
constexpr float kPadTiltMax = 45.0f;
constexpr float kPadTiltStep = 5.0f;
// Gesture keys: a press plays a short motion of the remote over the frames
// that follow it. A flick turns its tip up (or down) by 2 radians in five
// uneven frames and back at kPadFlickBack radians a frame, slowly enough
// that the way back is no flick of its own; a swing accelerates it by
// kPadSwingAcc g to the side for three frames and back for six. A press
// during a gesture starts it again.
constexpr float kPadFlickBack = 0.08f;
constexpr int kPadFlickFrames = 30;
constexpr float kPadSwingAcc = 3.0f;
constexpr int kPadSwingFrames = 9;

// A gamepad's state in the remote's terms.
struct padGamepadState
{
    uint32_t hold;              // PAD_BUTTON_... bits
    float stickX, stickY;       // left stick, -1..1, y up
    float pointerDX, pointerDY; // right stick, -1..1: the pointer's speed
    bool shake, nunchukShake;   // triggers pressed
    bool hasMotion;             // a motion sensor gives the acceleration
    float acc[3];               // in g, the remote's axes
};

void padLiveEnable(bool on);
bool padLiveEnabled();
// Forgets every key, button and gamepad (start, or the window lost focus).
void padLiveReset();

// A key or mouse button of the key map's codes went down or up.
void padLiveKey(int key, bool down);
// Text the keyboard typed (UTF-8), for the text entry (pad.h).
void padLiveText(const char* utf8);
// Queues codes for the text entry while it is on (the input script's text).
void padTextPush(const uint32_t* codes, int count);
// Decodes UTF-8 strictly (no overlong forms, surrogates, values above
// U+10FFFF or cut sequences); false at the first fault, out holding what
// came before it.
bool padDecodeUtf8(const char* text, size_t size, std::u32string& out);
// The mouse over the picture: x, y in -1..1, or not seen.
void padLivePointer(bool seen, float x, float y);
// Gamepad number slot (0 = the first) came, changed or went.
void padLiveGamepad(int slot, const padGamepadState& state);
void padLiveGamepadGone(int slot);

// A channel's state for the frame (used by padRead and padProbe).
struct padLiveChannel
{
    bool connected;
    uint32_t hold;
    float stickX, stickY;
    bool pointerSeen;
    float posX, posY;
    float acc[3], nacc[3];
};
void padLiveSample(int channel, uint32_t frame, padLiveChannel* out);

// The flick's turn (radians) and the swing's sideways acceleration (g, to
// the remote's right; a swing to the left is the same with the sign
// turned) `age` frames after the press.
float padFlickAngle(uint32_t age);
float padSwingAcceleration(uint32_t age);

// The device the player of the first remote plays with, for texts that name
// its keys: the remote itself while the live source is off (headless, or an
// input script plays); in a window the keyboard and mouse until the first
// gamepad is used, that gamepad until the keyboard or mouse is used again.
enum padDevice
{
    PAD_DEVICE_REMOTE,
    PAD_DEVICE_KEYBOARD,
    PAD_DEVICE_GAMEPAD,
};
padDevice padDeviceInUse();
// Counts the changes of the device in use (the live source turned on or off
// included), so that a text laid out for one device can tell it is stale.
uint32_t padDeviceChanges();

// Rumble wanted on the channel (padControlMotor), for the gamepad's motor.
void padLiveSetMotor(int channel, bool on);
bool padLiveMotor(int channel);
