// The window sink: the game's frames in a desktop window through SDL2, with
// the keyboard, mouse and gamepads feeding the live pads.
//
// One thread of its own owns every SDL video, event and controller call: it
// opens the window, answers its events (so the window stays alive while the
// game's threads are busy, a level loading) and presents the frames handed
// over to it from any thread. The picture is the frame a shot would write
// (16:9 stretched as shots are), scaled without smoothing into the largest
// rectangle of the screen shape that fits, with black bars around it.
// Nothing of SDL starts unless a window is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Takes "-window", "-window=WxH" and "-fullscreen"; true when arg was one.
// A malformed size is refused (false).
bool vidWindowParseOption(const char* arg);
bool vidWindowRequested();
void vidWindowRequest(bool on, int width, int height, bool fullscreen);

// Opens the window (the size asked for, or the shots' picture size); false
// with the reason when SDL cannot. Shows black until the first frame.
bool vidOpenWindow(std::string* why);
// Closes it and stops SDL's video; nothing when none is open.
void vidCloseWindow();
bool vidWindowIsOpen();
// The person closed the window: the game should quit.
bool vidWindowCloseRequested();
// Why the window was lost (the display went away, another program destroyed
// the window), or null while it stands: the game should end with an error.
const char* vidWindowLost();
// The connection to the display itself is gone. The graphics libraries
// that drew on it cannot be let go any more: their exit handlers wait for
// ever on the dead connection, deaf to SIGTERM. The program ends without
// them (vidEndWithoutTheDisplay) once it has ended in order.
bool vidWindowConnectionLost();
// Ends the process with status, its output flushed, running no exit handler
// of the libraries that drew on the lost display.
[[noreturn]] void vidEndWithoutTheDisplay(int status);
// The oldest focus change of the window not yet taken: true with *gained
// set (true: the window got the keyboard's focus, false: it lost it); false
// when there is none or no window.
bool vidWindowTakeFocusChange(bool* gained);

// Where the picture goes in a window: the largest rectangle of shape
// aspectW:aspectH that fits, centred.
struct vidRect
{
    int x, y, w, h;
};
vidRect vidFitPicture(int windowW, int windowH, int aspectW, int aspectH);

// Waits until the window's thread has handled the events posted before this
// call and presented the latest frame handed over (false when no window).
bool vidWindowSync();
// The window's pixels as last presented, 8-bit RGB rows (false when none).
bool vidWindowReadBack(std::vector<uint8_t>* rgb, int* width, int* height);
// The window's size in pixels, and its SDL window id.
bool vidWindowSize(int* width, int* height);
uint32_t vidWindowId();
// Time from a frame handed over to its presentation, last one (µs).
uint64_t vidWindowLastPresentMicros();
