// Host remotes: Wii Remotes with Nunchuks, fed from an input script.
//
// Four channels. Each has a state that the script changes at given frames:
// connected or not, Nunchuk plugged or not, the buttons held, the Nunchuk
// stick, the pointer (seen or not), and both accelerations. A read delivers
// the state as one sample, at most once per frame: a second read in the same
// frame delivers none. Rumble commands are recorded with their frame.
//
// Script: one command per line, "#" starts a comment.
//   <frame> <channel> <command> [arguments]
// frame is the frame from which the command holds (frames count from 0, as
// padSetFrame gives them); lines must come in frame order. Commands:
//   connect | disconnect          the Remote is on / off (or out of range)
//   nunchuk on|off                the extension
//   press <buttons...>            buttons become held: A B 1 2 PLUS MINUS HOME
//   release <buttons...>            UP DOWN LEFT RIGHT, and Z C on the Nunchuk
//   stick <x> <y>                 the Nunchuk stick, -1..1 (others refused)
//   pointer <x> <y> | pointer off the pointer on the screen, -1..1, or not seen
//   acc <x> <y> <z>               the Remote's acceleration in g
//   nacc <x> <y> <z>              the Nunchuk's acceleration in g
//   nosample                      this frame's read delivers nothing
//   text <characters>             typed on a keyboard (padTextEntry): the
//                                   rest of the line after one space, UTF-8;
//                                   \b is Backspace, \n Return, \\ a backslash
#pragma once

#include <cstddef>
#include <cstdint>

enum
{
    PAD_CHANNELS = 4,

    // Held-button bits of a sample.
    PAD_BUTTON_LEFT = 0x0001,
    PAD_BUTTON_RIGHT = 0x0002,
    PAD_BUTTON_DOWN = 0x0004,
    PAD_BUTTON_UP = 0x0008,
    PAD_BUTTON_PLUS = 0x0010,
    PAD_BUTTON_2 = 0x0100,
    PAD_BUTTON_1 = 0x0200,
    PAD_BUTTON_B = 0x0400,
    PAD_BUTTON_A = 0x0800,
    PAD_BUTTON_MINUS = 0x1000,
    PAD_BUTTON_Z = 0x2000,
    PAD_BUTTON_C = 0x4000,
    PAD_BUTTON_HOME = 0x8000,

    // Probe results.
    PAD_ERR_NONE = 0,
    PAD_ERR_NO_CONTROLLER = -1,

    // Device types of a sample.
    PAD_DEV_CORE = 0,
    PAD_DEV_NUNCHUK = 1,
    PAD_DEV_NONE = 0xFD,
};

struct padSample
{
    uint32_t hold;    // buttons held
    uint32_t trig;    // buttons pressed since the previous sample
    uint32_t release; // buttons let go since the previous sample
    float accX, accY, accZ;
    int8_t dpdValid; // above 0 when the pointer is seen
    float posX, posY; // pointer, -1..1 (x right, y down)
    uint8_t devType;
    float stickX, stickY;
    float naccX, naccY, naccZ;
};

// Allocator of the pad library's memory; the engine registers its heap.
typedef void* (*padAllocFn)(uint32_t size);
typedef int (*padFreeFn)(void* p);
void padRegisterAllocator(padAllocFn alloc, padFreeFn free);
bool padHasAllocator();

// Starts the library: every channel at its default (channel 0 connected with
// a Nunchuk, nothing held, pointer not seen, at rest; the others off), the
// frame 0, no rumble recorded. The loaded script stays.
void padInit();

// The frame that commands are matched against.
void padSetFrame(uint32_t frame);
uint32_t padGetFrame();

// The input script. Loading replaces the previous one and starts it again
// from its first line. False for a file that cannot be read or a malformed
// line; padLastError() then names the file, the line and the fault, and no
// script is loaded.
bool padLoadScript(const char* path);
bool padLoadScriptText(const char* text, const char* name);
// The script's bytes; a NUL byte among them is refused, as is a path that
// names a folder.
bool padLoadScriptData(const char* data, size_t size, const char* name);
void padClearScript();
const char* padLastError();

int padProbe(int channel, uint32_t* type);
// Up to max samples, newest first; returns how many (0 or 1 here).
int padRead(int channel, padSample* samples, int max);
// The channel is switched off until the script connects it again.
void padDisconnect(int channel);

void padControlMotor(int channel, bool on);
void padEnableDPD(int channel);
void padDisableDPD(int channel);
bool padIsDPDEnabled(int channel);
// The speaker of the Remote: accepted and ignored.
void padControlSpeaker(int channel, bool on);

// Rumble commands so far.
struct padRumbleEvent
{
    uint32_t frame;
    int channel;
    bool on;
};
size_t padRumbleEventCount();
const padRumbleEvent* padRumbleEvents();
bool padIsMotorOn(int channel);

// Typed text, for a screen that edits a name. While text entry is on, the
// window's keys that type text (letters, digits, Space, punctuation,
// Backspace and Return) play no control of the key map: what they type
// queues here, as do the input script's "text" commands, Backspace as
// PAD_TEXT_ERASE and Return as PAD_TEXT_DONE. While it is off nothing
// queues; turning it on or off empties the queue.
enum
{
    PAD_TEXT_ERASE = 8,
    PAD_TEXT_DONE = 13,
    // What the queue holds at most; more typed before a frame takes it is
    // dropped.
    PAD_TEXT_QUEUE = 256,
};
void padTextEntry(bool on);
bool padTextEntryOn();
// Takes up to max queued codes (Unicode scalar values, or the two above)
// into out, oldest first; returns how many.
int padTextTake(uint32_t* out, int max);
