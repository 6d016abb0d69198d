// The window sink (see videoWindow.h): a thread that owns SDL's video,
// events and controllers, fed with pictures from the game's threads.
#include "platform/video/videoWindow.h"

#include "platform/os/os.h"
#include "platform/pad/padSdl.h"
#include "platform/video/videoInternal.h"
#include "platform/video/videoX11.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>

namespace
{
uint64_t nowMicros()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

struct Picture
{
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    bool wide = false;
    uint64_t handedAt = 0;
};

// The window's options, and what the game's threads and the window's thread
// share (under lock). The SDL objects live in the thread's function only.
struct WindowState
{
    bool requested = false;
    int askedW = 0, askedH = 0;
    bool fullscreen = false;

    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> open{false};
    std::atomic<bool> closeRequested{false};
    // The display went away or the window was destroyed from outside: the
    // window's thread has left its loop without touching the display again.
    std::atomic<bool> lost{false};
    bool ready = false, failed = false, stop = false;
    std::string why;

    Picture pending; // the newest picture handed over
    bool hasPending = false;
    Picture shown;   // on the window's thread: what it shows

    uint64_t syncAsked = 0, syncDone = 0;
    bool readAsked = false, readDone = false;
    std::vector<uint8_t> readPixels;
    int readW = 0, readH = 0;

    // Focus changes not yet taken by the game, oldest first (true: gained).
    std::deque<bool> focusChanges;

    uint32_t windowId = 0;
    int winW = 0, winH = 0;
    std::atomic<uint64_t> presentMicros{0};

    // The window closes when the program ends without closing it. A
    // program that ends from the window's own thread (a library calling
    // exit there) cannot wait for that thread: it is let go.
    ~WindowState()
    {
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
        {
            thread.detach();
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        thread.join();
    }
};

WindowState& ws()
{
    static WindowState s;
    return s;
}

struct Sdl
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
};

vidRect pictureRect(const Picture& p, int winW, int winH)
{
    return p.wide ? vidFitPicture(winW, winH, 16, 9) : vidFitPicture(winW, winH, 4, 3);
}

void draw(Sdl& sdl, const Picture& p)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (!sdl.texture || p.rgb.empty())
        return;
    const vidRect r = pictureRect(p, w, h);
    const SDL_Rect dst = {r.x, r.y, r.w, r.h};
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &dst);
}

void upload(Sdl& sdl, const Picture& p)
{
    if (p.rgb.empty())
        return;
    if (!sdl.texture || sdl.texW != p.w || sdl.texH != p.h)
    {
        if (sdl.texture)
            SDL_DestroyTexture(sdl.texture);
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, p.w, p.h);
        sdl.texW = p.w;
        sdl.texH = p.h;
    }
    if (sdl.texture)
        SDL_UpdateTexture(sdl.texture, nullptr, p.rgb.data(), p.w * 3);
}

bool start(Sdl& sdl, WindowState& s, std::string* why)
{
    // The host installs its own Ctrl-C handling; SDL must not take it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is scaled without smoothing: pixels stay sharp and a
    // whole-number scale shows each pixel as a block.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Gamepads play while the window is in the background too.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        *why = SDL_GetError();
        return false;
    }
    // Without a display SDL falls back on a driver that shows nothing; a
    // window nobody sees is a failure unless SDL_VIDEODRIVER asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !asked[0]) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    {
        *why = "no display to show it on (DISPLAY or WAYLAND_DISPLAY is not set or cannot be reached)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        std::string text = std::string("WARNING: no gamepads: ") + SDL_GetError() + "\n";
        osLog(text.c_str());
    }
    int w = s.askedW, h = s.askedH;
    if (w <= 0 || h <= 0)
    {
        h = 480;
        w = vidG.wide ? vidWideWidth(h) : 640;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    sdl.window = SDL_CreateWindow("morlakin2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (sdl.window)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (!sdl.window || !sdl.renderer)
    {
        *why = SDL_GetError();
        if (sdl.window)
            SDL_DestroyWindow(sdl.window);
        sdl.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_SetWindowMinimumSize(sdl.window, 64, 48);
    vidX11Watch(sdl.window);
    std::lock_guard<std::mutex> hold(s.lock);
    s.windowId = SDL_GetWindowID(sdl.window);
    SDL_GetWindowSize(sdl.window, &s.winW, &s.winH);
    return true;
}

void finish(Sdl& sdl)
{
    padSdlCloseAll();
    if (sdl.texture)
        SDL_DestroyTexture(sdl.texture);
    SDL_DestroyRenderer(sdl.renderer);
    SDL_DestroyWindow(sdl.window);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Video was the last of SDL here unless the sound device still plays;
    // SDL_Quit also lets go of what no subsystem owns (hints).
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
        SDL_Quit();
}

void run()
{
    WindowState& s = ws();
    Sdl sdl;
    std::string why;
    const bool ok = start(sdl, s, &why);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.ready = true;
        s.failed = !ok;
        s.why = why;
    }
    s.changed.notify_all();
    if (!ok)
    {
        // SDL keeps per-thread data (its error text) for threads it did not
        // start until they say they are done.
        SDL_TLSCleanup();
        return;
    }
    draw(sdl, s.shown);
    SDL_RenderPresent(sdl.renderer);
    bool focused = (SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_INPUT_FOCUS) != 0;

    for (;;)
    {
        bool redraw = false;
        uint64_t synced = 0;
        SDL_Event e;
        // Up to 4 ms asleep: frames come at 60 a second.
        int got = SDL_WaitEventTimeout(&e, 4);
        while (got)
        {
            int winW = 0, winH = 0;
            SDL_GetWindowSize(sdl.window, &winW, &winH);
            const vidRect r = pictureRect(s.shown, winW, winH);
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            {
                focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                std::lock_guard<std::mutex> hold(s.lock);
                // A burst of changes keeps its last few: the game acts on
                // each, and a stale backlog would only repeat them.
                if (s.focusChanges.size() >= 8)
                    s.focusChanges.pop_front();
                s.focusChanges.push_back(focused);
            }
            padSdlHandleEvent(e, padSdlView{r.x, r.y, r.w, r.h, focused});
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                s.closeRequested = true;
            else if (e.type == SDL_WINDOWEVENT &&
                     (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED))
            {
                redraw = true;
                std::lock_guard<std::mutex> hold(s.lock);
                s.winW = winW;
                s.winH = winH;
            }
            else if (e.type == SDL_USEREVENT)
                synced = uint64_t(e.user.code);
            got = SDL_PollEvent(&e);
        }
        padSdlUpdateRumble();
        if (vidX11Lost())
            break;

        bool readAsked = false, stop = false;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (s.hasPending)
            {
                std::swap(s.shown, s.pending);
                s.hasPending = false;
                redraw = true;
            }
            readAsked = s.readAsked && !s.readDone;
            stop = s.stop;
        }
        if (stop)
            break;
        if (redraw)
        {
            upload(sdl, s.shown);
            draw(sdl, s.shown);
            SDL_RenderPresent(sdl.renderer);
            if (s.shown.handedAt)
                s.presentMicros = nowMicros() - s.shown.handedAt;
        }
        if (readAsked)
        {
            // Read back what is shown, drawn again: the buffer presented last
            // may be gone once presented.
            draw(sdl, s.shown);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdl.renderer, &w, &h);
            std::vector<uint8_t> px(size_t(w) * h * 3);
            const bool read = SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_RGB24, px.data(), w * 3) == 0;
            SDL_RenderPresent(sdl.renderer);
            std::lock_guard<std::mutex> hold(s.lock);
            s.readPixels.swap(px);
            s.readW = read ? w : 0;
            s.readH = read ? h : 0;
            s.readDone = true;
        }
        if (synced || readAsked || redraw)
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (synced > s.syncDone)
                s.syncDone = synced;
        }
        s.changed.notify_all();
        if (vidX11Lost())
            break;
    }
    if (vidX11Lost())
    {
        // Nothing more is asked of a display that is gone; the game's
        // thread is told and ends the game.
        {
            std::lock_guard<std::mutex> hold(s.lock);
            s.readDone = true;
            s.lost = true;
        }
        s.changed.notify_all();
        SDL_TLSCleanup();
        return;
    }
    finish(sdl);
    SDL_TLSCleanup();
}

bool parseSize(const char* text, int* w, int* h)
{
    int used = 0;
    if (std::sscanf(text, "%dx%d%n", w, h, &used) != 2 && std::sscanf(text, "%dX%d%n", w, h, &used) != 2)
        return false;
    return text[used] == 0 && *w >= 64 && *h >= 48 && *w <= 16384 && *h <= 16384;
}

} // namespace

bool vidWindowParseOption(const char* arg)
{
    WindowState& s = ws();
    if (strcasecmp(arg, "-window") == 0)
    {
        s.requested = true;
        return true;
    }
    if (const char* size = osOptionValue(arg, "-window="))
    {
        int w = 0, h = 0;
        if (!parseSize(size, &w, &h))
            return false;
        s.requested = true;
        s.askedW = w;
        s.askedH = h;
        return true;
    }
    if (strcasecmp(arg, "-fullscreen") == 0)
    {
        s.requested = true;
        s.fullscreen = true;
        return true;
    }
    return false;
}

bool vidWindowRequested()
{
    return ws().requested;
}

void vidWindowRequest(bool on, int width, int height, bool fullscreen)
{
    WindowState& s = ws();
    s.requested = on;
    s.askedW = width;
    s.askedH = height;
    s.fullscreen = fullscreen;
}

bool vidOpenWindow(std::string* why)
{
    WindowState& s = ws();
    if (s.open)
        return true;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.ready = s.failed = s.stop = false;
        s.hasPending = false;
        s.syncAsked = s.syncDone = 0;
        s.shown = Picture();
        s.focusChanges.clear();
        s.closeRequested = false;
        s.lost = false;
    }
    s.thread = std::thread(run);
    std::unique_lock<std::mutex> hold(s.lock);
    s.changed.wait(hold, [&] { return s.ready; });
    if (s.failed)
    {
        if (why)
            *why = s.why;
        hold.unlock();
        s.thread.join();
        return false;
    }
    s.open = true;
    return true;
}

void vidCloseWindow()
{
    WindowState& s = ws();
    if (!s.open)
        return;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.stop = true;
    }
    s.thread.join();
    s.open = false;
    // A close asked of the window is spent with it.
    s.closeRequested = false;
}

bool vidWindowIsOpen()
{
    return ws().open;
}

bool vidWindowCloseRequested()
{
    return ws().closeRequested;
}

const char* vidWindowLost()
{
    return ws().lost ? vidX11Lost() : nullptr;
}

bool vidWindowConnectionLost()
{
    return ws().lost && vidX11ConnectionLost();
}

void vidEndWithoutTheDisplay(int status)
{
    // Xlib's display lock stays with the call that met the broken
    // connection; the GL library's exit handler (a library destructor, run
    // by exit()) takes that lock to let the display go, and would wait for
    // ever. What the game had to finish (its saves, shots, sound file) was
    // finished in order before this.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

bool vidWindowTakeFocusChange(bool* gained)
{
    WindowState& s = ws();
    if (!s.open)
        return false;
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.focusChanges.empty())
        return false;
    *gained = s.focusChanges.front();
    s.focusChanges.pop_front();
    return true;
}

vidRect vidFitPicture(int windowW, int windowH, int aspectW, int aspectH)
{
    vidRect r{0, 0, windowW, windowH};
    if (windowW <= 0 || windowH <= 0 || aspectW <= 0 || aspectH <= 0)
        return vidRect{0, 0, 0, 0};
    const int64_t wideBy = int64_t(windowW) * aspectH - int64_t(windowH) * aspectW;
    if (wideBy > 0)
        r.w = int((int64_t(windowH) * aspectW * 2 + aspectH) / (2 * aspectH)); // bars left and right
    else if (wideBy < 0)
        r.h = int((int64_t(windowW) * aspectH * 2 + aspectW) / (2 * aspectW)); // bars above and below
    if (r.w > windowW)
        r.w = windowW;
    if (r.h > windowH)
        r.h = windowH;
    r.x = (windowW - r.w) / 2;
    r.y = (windowH - r.h) / 2;
    return r;
}

void vidWindowPresentShown()
{
    WindowState& s = ws();
    const vidRenderMode* m = vidModeOrDefault();
    const bool black = vidG.shownBlack || !vidG.shownBuffer;
    Picture p;
    {
        // Reuse the buffer given back by the window's thread.
        std::lock_guard<std::mutex> hold(s.lock);
        p.rgb.swap(s.pending.rgb);
    }
    const uint8_t* shown = black ? nullptr : static_cast<const uint8_t*>(vidG.shownBuffer);
    std::vector<uint8_t> shifted;
    if (shown && (vidG.pictureX != 0 || vidG.pictureY != 0))
    {
        shifted.assign(shown, shown + size_t(m->fbWidth) * m->xfbHeight * 3);
        vidShiftPicture(shifted.data(), m->fbWidth, m->xfbHeight, vidG.pictureX, vidG.pictureY);
        shown = shifted.data();
    }
    vidShownPicture(shown, m->fbWidth, m->xfbHeight, vidG.wide, &p.rgb, &p.w);
    p.h = m->xfbHeight;
    p.wide = vidG.wide;
    p.handedAt = nowMicros();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        std::swap(s.pending, p);
        s.hasPending = true;
    }
}

bool vidWindowSync()
{
    WindowState& s = ws();
    if (!s.open || s.lost)
        return false;
    // Twice: events that the first round's pump made (controllers) are
    // queued behind the first marker.
    for (int round = 0; round < 2; ++round)
    {
        uint64_t seq;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            seq = ++s.syncAsked;
        }
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_USEREVENT;
        e.user.code = Sint32(seq);
        if (SDL_PushEvent(&e) < 0)
            return false;
        std::unique_lock<std::mutex> hold(s.lock);
        if (!s.changed.wait_for(hold, std::chrono::seconds(10),
                                [&] { return s.lost || (s.syncDone >= seq && !s.hasPending); }))
            return false;
    }
    return true;
}

bool vidWindowReadBack(std::vector<uint8_t>* rgb, int* width, int* height)
{
    WindowState& s = ws();
    if (!s.open || s.lost)
        return false;
    std::unique_lock<std::mutex> hold(s.lock);
    s.readAsked = true;
    s.readDone = false;
    if (!s.changed.wait_for(hold, std::chrono::seconds(10), [&] { return s.readDone || s.lost; }) || s.lost)
        return false;
    s.readAsked = false;
    rgb->swap(s.readPixels);
    *width = s.readW;
    *height = s.readH;
    return s.readW > 0;
}

bool vidWindowSize(int* width, int* height)
{
    WindowState& s = ws();
    std::lock_guard<std::mutex> hold(s.lock);
    *width = s.winW;
    *height = s.winH;
    return s.open;
}

uint32_t vidWindowId()
{
    WindowState& s = ws();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.windowId;
}

uint64_t vidWindowLastPresentMicros()
{
    return ws().presentMicros;
}
