// The window's X display watched from the window's thread: when the X
// server goes away (killed, the connection closed) or another client
// destroys the window, Xlib would print its own lines and end the process
// from that thread, in the middle of the game's frame. Instead the window's
// thread is told (vidX11Lost) and the game ends in order with one line.
// Apart from videoWindow.cpp because Xlib's names (None, Bool, Status) must
// not meet the rest of the window sink.
#pragma once

struct SDL_Window;

// Installs the handlers for the X display SDL shows the window on; false
// when the window is not an X11 one (nothing to watch).
bool vidX11Watch(SDL_Window* window);
// Why the display or the window was lost, or null while both stand.
const char* vidX11Lost();
// The connection itself was lost (not only the window).
bool vidX11ConnectionLost();
