// eAutosaver: the gadget through which the game saves the current game into
// the active slot (scripts call "beginAutosave" and then "endAutosave", and
// ask "isAutosaveFailed" afterwards), and through which a loaded slot gives
// back the player's options. The options travel in persistent floats 1 to 6
// of the level list: rumble, stereo, the master effects and music volumes
// and the two screen offsets, written just before each save and applied
// after each slot load. The one instance is theAutosaver.
//
// The music manager's side (stereo switch, master volumes) is reached
// through MusicHooks, which the sound layer installs; until it does, the
// defaults keep the values here so that they still round-trip.
#pragma once

#include "engine/core/Gadget.h"
#include "game/shell/MemoryCard.h"

class eAutosaver : public Gadget
{
    E_TYPE(eAutosaver)
    E_HANDLER(eAutosaver)
public:
    enum
    {
        PF_RUMBLE = 1,
        PF_STEREO = 2,
        PF_SFX_VOLUME = 3,
        PF_MUSIC_VOLUME = 4,
        PF_X_OFFSET = 5,
        PF_Y_OFFSET = 6
    };

    eAutosaver();
    ~eAutosaver() override;

    // Saves the game into the active slot when the autosave switch is on
    // and a slot is chosen.
    void beginAutosave(bool canSaveProfile);
    void endAutosave();
    bool isAutosave() { return false; }
    bool isAutosaveFailed() { return !lastSaveOK; }
    // The save itself: 2 when it is on the device; 6 when the write failed;
    // the device's status otherwise. A slot outside 0..5 writes nothing.
    emc::DeviceStatusEnum saveGame(unsigned slot, bool canSaveProfile);
    // Applies persistent floats 1 to 6 to the options.
    void restoreSettings();

    struct MusicHooks
    {
        bool (*getStereoMode)() = nullptr;
        void (*setSteroMode)(bool stereo) = nullptr;
        float (*getMasterSFXVolume)() = nullptr;
        void (*setMasterSFXVolume)(float v) = nullptr;
        float (*getMasterMusicVolume)() = nullptr;
        void (*setMasterMusicVolume)(float v) = nullptr;
    };
    static MusicHooks _MusicHooks;

    eAskCallback* askCallback = nullptr; // the question box while one is open
    emc::DeviceStatusEnum lastStatus = emc::STATUS_NONE;
    bool canSaveProfile = false;
    bool lastSaveOK = true;

private:
    void storeSettings();
};

extern eAutosaver theAutosaver;
extern unsigned int eAutosaver_ClassID;
