// eDod2Gamelet: the game application. It turns the game layer's frame loop
// into a game that loads levels by number from theGame's level table (1 to
// N: the active list's entries; 101: a level given by path), keeps one
// pending game-flow command that runs at the end of the frame, counts down
// "-quit=", walks every level in the load test and answers the
// application's script messages. A level loads in fixed stages, each inside
// a named memory-tracker scope, behind the loading screen whose thread keeps
// drawing meanwhile; the next load frees it first.
#pragma once

#include "core/Array.h"
#include "core/Point.h"
#include "core/Quat.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/shell/GameApplication.h"

class Actor;
class eLoadingScreen;
class eMsg;
class eNode;
class eScene;

class eDod2Gamelet : public eGameApplication
{
public:
    enum
    {
        NO_LEVEL = -1,
        USER_LEVEL = 101,
        CMD_NEXT_LEVEL = 0x304,
        CMD_QUIT = 0x5804,
        FREEZE_MENU = 2,
        FREEZE_POPUP = 8,
        NUM_LAYERS = 7,
        PF_ACHIEVEMENT = 66 // the next achievement to grant
    };

    eDod2Gamelet();
    ~eDod2Gamelet() override;

    static int handler(eObject* self, eMsg* msg);
    int vhandler(eMsg* msg) override { return handler(this, msg); }

    int parseOption(const eString& option) override;
    int init() override;
    void tick(float dt) override;
    void postTick() override;
    // The end of every frame: the load test, the quit counter, then the
    // pending command.
    void endOfFrame();
    void update(float dt, float time) override;
    void menuActivated(unsigned int bit) override;
    void menuPassivated(unsigned int bit) override;
    void restartScene() override;
    void freeLevel() override;

    virtual eRef<eLoadingScreen> createLoadingScreen();
    virtual void startDummyMetaGame(bool) {}
    // The game-flow commands: a level number loads that level, CMD_QUIT
    // frees the level and ends the main loop; the menus' other codes go to
    // their handler when it is installed.
    virtual void processMenu(int command);
    // The level's layers.
    virtual void postLoadLevel();
    virtual eString getDefaultHeroDirectory() { return "characters/horseRiding/"; }
    virtual eString getDefaultHeroName() { return "ZuvudIzuroriz"; }

    using eGameApplication::loadLevel;
    void loadLevel(int level);
    void uploadLayer(const eString& path, const eString& key, int position);
    void loadCharacter();
    eString getLoadHeroName();
    void initExtraScripts();
    void reattachHeroesAndCameras();
    void deferReloadLevel();
    void setupDefaultLevel();
    void fixupAndSetUserLevelName(eString name);
    eString translateLevelName(const eString& path, const eString& key);
    eString getLevelNameByIndex(int level);
    eString getLevelName() { return getLevelNameByIndex(loadedLevel); }
    void configureActiveLoadedLevel();
    bool activateCurrentLevelRebuild();
    bool isNoHero();
    void activateNextLevel();
    void makeLoadTest();
    // The one-shot cheats: the next level, the load test, the next
    // achievement; each flag is cleared once used.
    void applyCheatCodes();
    // A newer request replaces an older one not yet carried out.
    void menuCallback(int command) { pendingCommand = command; }
    void postExitToOS() { pendingCommand = CMD_QUIT; }
    eLoadingScreen* getLoadingScreen() const { return loadingScreen.get(); }
    // The placement of an extra actor's script entry: "path@x,y,z,heading"
    // (missing numbers 0; the heading in degrees about z, quantised to
    // 1/65536 of a turn). The entry loses its suffix.
    static void parsePlacement(eString& entry, ePoint3& position, eQuat& rotation);

    int loadedLevel = NO_LEVEL;
    int startLevel = NO_LEVEL;
    int lastRebuiltLevel = NO_LEVEL;
    bool showStartupScreens = true;
    bool loadTest = false;
    int loadTestLevel = 0;
    int pendingMPMode = -1;
    bool loadTestSkipMP = false;
    bool buildMode = false;
    int quitCounter = 0;
    eString userLevelName;
    eString userCharacterName;
    eString heroScriptOverride;
    bool staticMediaLoaded = false;
    int pendingCommand = 0;
    bool noHero = false;
    bool oneOfFourCharacters = false;
    bool makeStatistics = false;
    bool freeCamera = false;
    bool quickLoadOnRestart = false;
    bool noNetMultiplayerMenu = false;
    bool panicOnWarnings = false;
    bool dumpInstanceCounts = false;
    eArray<eString> extraScripts;
    eArray<Actor*> extraActors;
    bool userFreezeKey = false;
    bool multiplayerMode = false;
    bool splitScreenOnly = false;
    eRef<eLoadingScreen> loadingScreen;
    bool skipNewGame = false;
    bool alwaysRebuild = false;
    bool bareLevel = false;
    bool streamMode = false;
    bool debugFont = false;
    bool firstTickDone = false;
    int quitFrames = 0;     // frames since the quit counter last acted
    int loadTestFrames = 0; // frames since the load test last advanced
    bool loadTestEnded = false;
    int savedMusicState = 0;
    int groupNumber = 0; // the package group of the level loaded last

    // What level loading asks of the subsystems above the game shell; each
    // does nothing while unset.
    struct Hooks
    {
        void (*loadStaticMedia)(eDod2Gamelet* game) = nullptr;
        void (*createMenu)(eDod2Gamelet* game) = nullptr;
        void (*freeMenu)(eDod2Gamelet* game) = nullptr;
        // The menu codes other than levels and quit.
        void (*processMenu)(eDod2Gamelet* game, int command) = nullptr;
        void (*genNaviData)(bool listLevel, const eString& name) = nullptr;
        void (*validateEverything)(eScene* scene) = nullptr;
        void (*loadLevelProps)(const eString& name) = nullptr;
        void (*showStartupScreens)(eDod2Gamelet* game) = nullptr;
        // The music: muted on a level's end and on a menu, on again after.
        int (*muteMusic)() = nullptr;
        void (*turnOnMusic)(int state) = nullptr;
    };
    static Hooks _Hooks;
};

extern const char* DEFAULT_MENU_SCRIPT_NO_EXT;
extern const char* DEFAULT_POPUP_SCRIPT_NO_EXT;
extern const char* DEFAULT_HERO_SCRIPT_NO_EXT;
