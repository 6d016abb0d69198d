// The X display watch of the window sink (see videoX11.h).
#include "platform/video/videoX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace
{
// The watched display and window, and what was lost: set by the window's
// thread (the handlers run on the thread whose Xlib call met the failure,
// and only the window's thread calls Xlib), read by the game's.
struct X11WatchState
{
    Display* display = nullptr;
    ::Window window = 0;
    XErrorHandler previousErrors = nullptr;
    std::atomic<const char*> lost{nullptr};
    std::atomic<bool> connectionLost{false};
};
X11WatchState g_x11;

// Xlib's own handler prints two lines and ends the process; the lost
// connection is said once by the game instead.
int onIOError(Display*)
{
    return 0;
}

// Called instead of exit() once the connection is gone: the display stays
// unusable (every later call on it returns at once) and the window's thread
// ends its loop.
void onIOErrorExit(Display*, void*)
{
    const char* none = nullptr;
    g_x11.lost.compare_exchange_strong(none, "the connection to the X server was lost");
    g_x11.connectionLost = true;
}

// A request on the window that another client destroyed fails; any other
// error goes on to the handler that was there before (SDL's). The request
// may come on any of SDL's connections (a wake-up event is sent to the
// window on a connection of its own): a window id names one window on the
// server, whichever connection asked.
int onError(Display* display, XErrorEvent* e)
{
    if (g_x11.display && e->resourceid == g_x11.window &&
        (e->error_code == BadWindow || e->error_code == BadDrawable))
    {
        const char* none = nullptr;
        g_x11.lost.compare_exchange_strong(none, "the window was destroyed by another program");
        return 0;
    }
    return g_x11.previousErrors ? g_x11.previousErrors(display, e) : 0;
}
} // namespace

bool vidX11Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    g_x11.lost = nullptr;
    g_x11.connectionLost = false;
    g_x11.display = info.info.x11.display;
    g_x11.window = info.info.x11.window;
    XSetIOErrorHandler(&onIOError);
    XSetIOErrorExitHandler(g_x11.display, &onIOErrorExit, nullptr);
    XErrorHandler previous = XSetErrorHandler(&onError);
    if (previous != &onError)
        g_x11.previousErrors = previous;
    return true;
}

const char* vidX11Lost()
{
    return g_x11.lost.load();
}

bool vidX11ConnectionLost()
{
    return g_x11.connectionLost.load();
}
