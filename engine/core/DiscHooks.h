// Services of higher layers that the disc layer calls while the drive reports
// a problem: the system message box (drawn by the renderer), the reset and
// power handling (application), and the music mute (sound). Each is a hook
// that its owner installs at start-up; the defaults keep the disc layer
// working on its own.
#pragma once

// Kinds of the system message box.
enum ErrorBoxEnum
{
    EBE_COVER_OPEN = 0,
    EBE_NO_DISC = 1,
    EBE_WRONG_DISC = 2,
    EBE_DISC_UNREADABLE = 3,
    EBE_FATAL_ERROR = 4,
    EBE_LOADING = 5 // the loading text; the drive never reports it
};

// Shows the message box of the given kind full-screen for that many frames
// and returns when they are drawn. Without a drawing hook it reports the
// drive's state on the debug report, once per change of kind.
typedef void (*eErrorBoxHook)(ErrorBoxEnum kind, int frames, float scale, float y);
void errorBox(ErrorBoxEnum kind, int frames, float scale, float y);
eErrorBoxHook setErrorBoxHook(eErrorBoxHook hook); // null restores the default
// The drive has recovered: the default reports the next box again.
void errorBoxDone();

// Acts on a pending reset or power request (it may leave the program). The
// default polls the host's reset and power signals.
typedef void (*eRestartDemandHook)();
void checkRestartDemand();
eRestartDemandHook setRestartDemandHook(eRestartDemandHook hook);

// Music mute around a drive problem. mute silences the music and answers the
// previous state as flags (1 = the sound system was paused, 2 = the music was
// already muted); turnOn restores what those flags describe. The default keeps
// a muted flag only, until the music manager installs itself.
enum
{
    MUSIC_WAS_PAUSED = 1,
    MUSIC_WAS_MUTED = 2
};
struct eMusicMuteHooks
{
    int (*mute)();
    void (*turnOn)(int flags);
};
int musicMute();
void musicTurnOn(int flags);
bool musicIsMuted(); // the default's flag
eMusicMuteHooks setMusicMuteHooks(const eMusicMuteHooks* hooks); // null restores the default
