// eMusicManager: the one global gadget that owns a level's music and the
// player's volume settings. It loads the level's six songs from "misc.ini"
// ("music0" to "music5") into the music driver, starts song 0 with a short
// fade-in when the level (re)starts, feeds the driver after every
// simulation step, and composes the overall, effects and music volumes with
// the fade into the effects' master factor and the driver's master volume.
//
// Muting nests: mute answers what was already off (bit 0 the effects, bit 1
// the music), and a caller hands that mask back to turnOn, which turns on
// only what that caller turned off. The HOME menu, message boxes, disc
// errors and menus all use it. Scripts reach the manager as "musicManager";
// an options screen reads and sets the effects and music volumes through it.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"

class eMusicManager : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eMusicManager)
    E_HANDLER(eMusicManager)
public:
    enum
    {
        MASK_EFFECTS_PAUSED = 1,
        MASK_MUSIC_MUTED = 2
    };

    eMusicManager();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    // After every simulation step while begun: the fade, then the driver.
    void postUpdate() override;

    // Starts a song with the fade-in; songs past the first start from their
    // beginning, the first resumes where it stopped.
    void play(int song);
    int mute();
    void turnOn(int mask);
    void turnOn0() { turnOn(0); }

    void setMasterVolume(float v);
    void setMasterMusicVolume(float v);
    void setMasterSFXVolume(float v);
    float getMasterMusicVolume() const { return masterMusicVolume; }
    float getMasterSFXVolume() const { return masterSFXVolume; }
    // The effects' master factor and the driver's master volume (half the
    // music factor); both 0 under "-mute". While a cut-scene plays the
    // music is at least as loud as the effects.
    void setSoundDeviceVolume(float sfx, float music);
    void setSteroMode(bool stereo);
    bool getStereoMode() const;
    // "-nomusic" and the level's "music" key are reported only: the music
    // plays regardless.
    bool isNoMusic() const { return false; }

    // What a lost and a regained application focus would do; nothing on
    // this platform reports the focus.
    void onFocusLost();
    void onFocusRestored();

    unsigned char begun;
    float masterVolume;
    float masterSFXVolume;
    float masterMusicVolume;
    unsigned char muted;
    int focusState;
    float fade;
    float fadeTarget;
    float fadeSpeed;

    static bool ForceMute;    // "-mute": every volume is 0
    static bool UseNoMusic;   // "-nomusic", "-nosound" or no sound; reported only
    static bool IsAppFoucesd; // the focus state the focus handlers saw last

private:
    // The script's forms: the returned mask is dropped, and the methods the
    // interface keeps for other platforms do nothing.
    void scriptMute() { mute(); }
    void scriptIgnoreFloat(float) {}
    void scriptNothing() {}
    // The options screen's setters: the value is kept to 0..1, and the
    // player's change is written to the console.
    void scriptSetMasterSFXVolume(float v);
    void scriptSetMasterMusicVolume(float v);
};

extern eMusicManager theMusicManager;

// The sound package's registration: once per run it puts theMusicManager
// into the static pool and answers the sum of the package's class ids;
// later calls answer 0.
unsigned int soundRegistration();

extern unsigned int eMusicManager_ClassID;
