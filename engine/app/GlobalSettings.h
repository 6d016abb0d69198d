// theGlobalSettings: the program-wide switches. Difficulty, the platform the
// content is prepared for (with the quality and control scheme derived from
// it), left-handed control, demo mode, logging, package modes and the debug
// flags. A named global gadget: scripts query and change it through its
// methods, options set it at start-up, native code reads the getters.
#pragma once

#include "engine/core/Gadget.h"

class eGlobalSettings : public Gadget
{
    E_TYPE(eGlobalSettings)
    E_HANDLER(eGlobalSettings)
public:
    eGlobalSettings();

    // Gadget operations.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override {}
    void update(eAnimate*) override {}

    // Getters.
    int getDifficultyLevel() const { return difficultyLevel; }
    float getQuality() const { return quality; }
    int getControlType() const { return controlType; }
    bool isLeftHandedControl() const { return leftHandedControl; }
    bool isUsingWiimote() const { return wiiSim; }
    bool isWiiOrSim() const { return wiiSim; }
    bool isPS2OrSim() const { return ps2Sim; }
    bool isXboxOrSim() const { return xboxSim; }
    bool isPCOrSim() const { return !wiiSim && !ps2Sim && !xboxSim; }
    bool isDemo() const { return demo; }
    bool isPadTrcBypassed() const { return padTrcBypass; }
    bool isLow() const { return low; }
    bool isUsingArchivedBitmaps() const { return archivedBitmaps; }
    bool isLogging() const { return logging; }
    bool isTextureLowQuality() const { return textureLowQuality; }
    bool isRandomFileAccessPackage() const { return randomAccessPackage; }
    bool isZStreamPackage() const { return zStreamPackage; }
    bool isDebugUI() const { return _isDebugUI; }
    bool isDebugFX() const { return _isDebugFX; }
    bool isDebugAI() const { return _isDebugAI; }
    bool isDebugHorse() const { return _isDebugHorse; }
    bool isDebugQuest() const { return _isDebugQuest; }
    bool isDebugSound() const { return _isDebugSound; }
    bool isDebugAnim() const { return _isDebugAnim; }
    bool isDebugCamera() const { return _isDebugCamera; }
    bool isDebugRTC() const { return _isDebugRTC; }
    bool isAnimLowQuality() const { return _isAnimLowQuality; }
    eString getLangID() const;
    // base + "\_build\_output_wii.ar" with the Wii simulation, else
    // base + "\_build\_output.ar".
    eString getOutputARName(const eString& base) const;

    // What this build is.
    bool isFinal() const { return true; }
    bool isWii() const { return true; }
    bool isPC() const { return false; }
    bool isPS2() const { return false; }
    bool isXbox() const { return false; }
    bool isPSP() const { return false; }

    // Setters.
    void setDifficultyLevel(int level);
    void setQuality(float q);
    void setLow(bool on);
    void setLeftHandedControl(bool on);
    void setTextureLowQuality(bool on);
    void setLoadedAssetName(const eString& n) { loadedAssetName = n; }
    void setLoadedBaseName(const eString& n) { loadedBaseName = n; }
    const eString& getLoadedBaseName() const { return loadedBaseName; }
    void clearAllPlatformSimFlags();
    void enableRandomFileAccessPackage() { randomAccessPackage = true; }
    void enableZStreamPackage() { zStreamPackage = true; }
    void enableXboxXMPMusic(bool) {}
    // Quality, low and control type from the simulation flags.
    void updateControlsAndQuality();

    // One option; 1 when taken, -1 when not a settings option.
    int parseOption(const char* option);

    // Fields, in the order of the settings table.
    int difficultyLevel;
    bool wiiSim;
    bool ps2Sim;
    bool xboxSim;
    float quality;
    bool leftHandedControl;
    bool low;
    int controlType;
    bool archivedBitmaps;
    bool logging;
    bool demo;
    bool regionUSA;
    bool textureLowQuality;
    eString loadedAssetName;
    eString loadedBaseName;
    bool randomAccessPackage;
    bool zStreamPackage;
    bool padTrcBypass;
    bool _isDebugUI;
    bool _isDebugFX;
    bool _isDebugAI;
    bool _isDebugHorse;
    bool _isDebugQuest;
    bool _isDebugSound;
    bool _isDebugAnim;
    bool _isDebugCamera;
    bool _isDebugRTC;
    bool _isAnimLowQuality;
    bool _canPanAndRotateAroundHero;

    // The save-game cells the settings keep through the level list.
    struct Hooks
    {
        void (*setGameProgressField)(int index, float value) = nullptr;
        float (*getPersistentFloat)(int index) = nullptr;
        void (*setPersistentFloat)(int index, float value) = nullptr;
    };
    static Hooks _Hooks;
};

extern eGlobalSettings theGlobalSettings;
extern unsigned int eGlobalSettings_ClassID;
