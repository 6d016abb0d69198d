#include "engine/core/DiscHooks.h"

#include "engine/core/Log.h"
#include "platform/os/os.h"

#include <atomic>

namespace {

const char* const kBoxTexts[] = {
    "cover open: close the disc cover",
    "no disc: insert the game disc",
    "wrong disc: insert the game disc",
    "the disc could not be read",
    "a fatal drive error occurred",
};

// What the default drive-error box and music mute remember, for the length
// of the program: the last drive state reported (so that a state is logged
// once, not every poll) and whether the default mute is on.
struct DiscHooksState
{
    std::atomic<int> lastReportedKind{-1};
    bool muted = false;
};
DiscHooksState g_discHooks;

void defaultErrorBox(ErrorBoxEnum kind, int frames, float, float)
{
    int k = int(kind);
    if (g_discHooks.lastReportedKind.exchange(k) != k)
        dprintf("errorBox: %s\n", k >= 0 && k <= 4 ? kBoxTexts[k] : "unknown drive state");
    // The box would stay up for its frames; so does the caller, which then
    // polls the drive again.
    if (frames > 0)
        osSleepMicroseconds(uint64_t(frames) * 1000000u / 60u);
}

std::atomic<eErrorBoxHook> g_errorBox{nullptr};
std::atomic<eRestartDemandHook> g_restart{nullptr};

int defaultMute()
{
    int flags = g_discHooks.muted ? MUSIC_WAS_MUTED : 0;
    g_discHooks.muted = true;
    return flags;
}

void defaultTurnOn(int flags)
{
    if (!(flags & MUSIC_WAS_MUTED))
        g_discHooks.muted = false;
}

eMusicMuteHooks g_music = {&defaultMute, &defaultTurnOn};

} // namespace

void errorBox(ErrorBoxEnum kind, int frames, float scale, float y)
{
    if (eErrorBoxHook h = g_errorBox.load())
        h(kind, frames, scale, y);
    else
        defaultErrorBox(kind, frames, scale, y);
}

eErrorBoxHook setErrorBoxHook(eErrorBoxHook hook)
{
    g_discHooks.lastReportedKind = -1;
    return g_errorBox.exchange(hook);
}

void errorBoxDone()
{
    g_discHooks.lastReportedKind = -1;
}

void checkRestartDemand()
{
    if (eRestartDemandHook h = g_restart.load())
        h();
    else
        osPollSignals();
}

eRestartDemandHook setRestartDemandHook(eRestartDemandHook hook)
{
    return g_restart.exchange(hook);
}

int musicMute()
{
    return g_music.mute();
}

void musicTurnOn(int flags)
{
    g_music.turnOn(flags);
}

bool musicIsMuted()
{
    return g_discHooks.muted;
}

eMusicMuteHooks setMusicMuteHooks(const eMusicMuteHooks* hooks)
{
    eMusicMuteHooks old = g_music;
    if (hooks && hooks->mute && hooks->turnOn)
        g_music = *hooks;
    else
        g_music = eMusicMuteHooks{&defaultMute, &defaultTurnOn};
    return old;
}
