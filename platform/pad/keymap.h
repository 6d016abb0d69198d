// The key map: which keyboard keys and mouse buttons play which control of
// the first remote and its nunchuk when the game runs in a window.
//
// Keys are named by their position on the keyboard (a US layout's names), so
// W A S D stay where they are on any layout. The map starts at its defaults;
// "keys.ini" (padKeymapDefaultPath, or the file "-keymap=" names) replaces the
// keys of the controls it lists, one line each:
//     control = key, key      # "#" or ";" starts a comment, "[...]" is ignored
// A line the reader cannot use (no "=", an unknown control or key name, an
// overlong line, bytes that are no text) is reported with the file and the
// line, and its control keeps the keys it had. Nothing here touches SDL: the
// window's event handling turns SDL's scancodes and buttons into these codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum padControl
{
    PADC_A,
    PADC_B,
    PADC_1,
    PADC_2,
    PADC_PLUS,
    PADC_MINUS,
    PADC_HOME,
    PADC_UP,
    PADC_DOWN,
    PADC_LEFT,
    PADC_RIGHT,
    PADC_Z,
    PADC_C,
    PADC_STICK_UP,
    PADC_STICK_DOWN,
    PADC_STICK_LEFT,
    PADC_STICK_RIGHT,
    PADC_SHAKE,         // the remote shaken while held
    PADC_NUNCHUK_SHAKE, // the nunchuk shaken while held
    PADC_TILT_UP,
    PADC_TILT_DOWN,
    PADC_TILT_LEFT,
    PADC_TILT_RIGHT,
    PADC_FLICK_UP,    // a press flicks the remote's tip up and brings it back
    PADC_FLICK_DOWN,
    PADC_SWING_LEFT,  // a press swings the remote to its left and back
    PADC_SWING_RIGHT,
    PADC_COUNT
};

enum
{
    // A key code is a keyboard scancode (USB usage numbers, as SDL numbers
    // them, below 512) or a mouse button: PAD_KEY_MOUSE + SDL's button number.
    PAD_KEY_MOUSE = 1000,
    PAD_KEYS_PER_CONTROL = 4,
    // A line longer than this is refused.
    PAD_KEYMAP_MAX_LINE = 256,
};

// The control's name in keys.ini ("a", "stick_up"...), or null.
const char* padControlName(int control);
int padControlFromName(const char* name);
// A key's name ("Space", "Left Shift", "Mouse Left"), or null for a code
// without one; names are matched without regard to case.
const char* padKeyName(int key);
int padKeyFromName(const char* name); // -1 when unknown

// The default map.
void padKeymapReset();
// Reads a key map over the current one; answers the number of lines
// reported. name is the file's name in the reports.
int padKeymapLoadData(const char* data, size_t size, const char* name);
// The file at path; a file that does not exist is reported only when
// mustExist (the "-keymap=" file; the default keys.ini is optional). Answers
// the number of lines reported (a missing or unreadable file counts one).
int padKeymapLoad(const char* path, bool mustExist);
// "$XDG_CONFIG_HOME/morlakin2/keys.ini" ("~/.config" when unset).
std::string padKeymapDefaultPath();
// The reports of the last load, one per line ("" when none).
const std::string& padKeymapReports();

// The controls a key plays, one bit per padControl.
uint32_t padKeymapControlsOf(int key);
// The keys of a control: up to PAD_KEYS_PER_CONTROL, answers how many.
int padKeymapKeysOf(int control, int* keys);
// The map as keys.ini lines, for --help and the README.
void padKeymapPrint(FILE* out);
