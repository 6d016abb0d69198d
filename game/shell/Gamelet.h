// eDod2Gamelet: the game application. It turns the game layer's frame loop
// into a game that loads levels by number from theGame's level table (1 to
// N: the active list's entries; 101: a level given by path), keeps one
// pending game-flow command that runs at the end of the frame, counts down
// "-quit=", walks every level in the load test and answers the
// application's script messages. A level loads in fixed stages, each inside
// a named memory-tracker scope, behind the loading screen whose thread keeps
// drawing meanwhile; the next load frees it first.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "game/shell/AR.h"
#include "game/shell/DebugMenu.h"
#include "game/shell/GameApplication.h"
#include "game/shell/ScreenShower.h"

class Actor;
class eBitmap;
class eGroup;
class eLoadingScreen;
class eOrtho2D;
class eMsg;
class eNode;
class eScene;

class eDod2Gamelet : public eGameApplication
{
    E_TYPE(eDod2Gamelet)
public:
    enum
    {
        NO_LEVEL = -1,
        USER_LEVEL = 101,
        CMD_NEXT_LEVEL = 0x304,
        CMD_RESTART_MINIGAME = 0x300,
        CMD_QUICK_SAVE = 0x302,
        CMD_RELOAD = 0x306,
        CMD_NEW_GAME = 0x307,
        CMD_PROFILE_NEW_GAME = 0x400, // to 0x405: the profile slot
        CMD_GIVE_ALL_ITEMS = 0x5d0,
        CMD_NET_RESTART = 0x1001,
        CMD_MP = 0x1003,
        CMD_NET_START_MATCH = 0x100e,
        CMD_NET_BLOCK = 0x1011,
        CMD_NET_UNBLOCK = 0x1012,
        CMD_NET_HOST = 0x2000, // to 0x2063: host, then that level
        CMD_SP = 0x3000,
        CMD_MP2 = 0x3001,
        CMD_LEVEL_FROM_START = 0x5000, // + level - 1
        CMD_USER_LEVEL_FROM_START = 0x5065,
        CMD_CHAPTER = 0x5400, // to 0x5408
        CMD_LOAD_GAME = 0x5500, // + level - 1
        CMD_QUIT_TO_MENU = 0x5800,
        CMD_CONTINUE = 0x5801,
        CMD_MENU_LEVEL = 0x5802,
        CMD_QUIT = 0x5804,
        CMD_PROFILE_SAVED = int(0x80000312u),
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
    // A frame of the main loop: a frame of the start-up pictures while they
    // show, the game's frame after them.
    void frame(float dt) override;
    void tick(float dt) override;
    void postTick() override;
    void postFrame() override;
    // The end of every frame: the load test, the quit counter, then the
    // pending command.
    void endOfFrame();
    void update(float dt, float time) override;
    // The level, then the menu scene over it.
    void draw() override;
    void menuActivated(unsigned int bit) override;
    void menuPassivated(unsigned int bit) override;
    void restartScene() override;
    void freeLevel() override;
    // The global fonts' textures onto the graphics processor, or off it.
    static void uploadTheFonts(bool upload);
    // A plain scene load keeps the UI overlay over the new scene.
    void loadScene(const eString& name, bool postLoad) override;

    virtual eRef<eLoadingScreen> createLoadingScreen();
    // The media kept for the whole run: the customisation banks and the
    // customiser's pictures (loaded once, with the first level).
    virtual void loadStaticMedia();
    virtual void freeStaticMedia();
    virtual void loadExtraPAK() {}
    // The console's tools rebuilt a level's archives and navigation maps
    // from its sources while it loaded; this game reads the built disc
    // only, so both do nothing.
    virtual void rebuildLevel(const eString&) {}
    virtual void regenerateMaps(bool, const eString&) {}
    virtual void startDummyMetaGame(bool) {}
    // The legal and logo pictures, once at boot: the two logos, and before
    // them the wrist-strap pictures on the console's platform, a frame of the
    // main loop at a time: beginStartupScreens loads them, and each
    // stepStartupScreens draws and presents their next frame, answering
    // false (nothing drawn) once they are over.
    void beginStartupScreens();
    bool stepStartupScreens();
    // The wrist-strap picture A with its right-hand text area painted white
    // (in RGBX8): the overlay the strap pictures fade through.
    static eRef<eBitmap> makeStrapCopy(eBitmap* strapA);
    // The menu and the popup actors beside every level (none for a bare
    // level): in a 2-D group of their own, updated and drawn by the
    // application, not part of the level's scene.
    virtual void createMenu();
    virtual void freeMenu();
    eRef<Actor> loadAndAttachActor(eGroup* parent, const eString& path);
    // Runs one game-flow command: the cascade of the menu codes (CMD_...),
    // where the first rules may turn a code into another one.
    virtual void processMenu(int command);
    // The game-flow hooks of the systems above; empty here.
    virtual void onNewGame() {}
    virtual void onLoadGame() {}
    virtual void onQuitGame() {}
    virtual void onAutosave() {}
    virtual void giveMeAllItems() {}
    // Where a network match that ended leaves the player: single-player on
    // the menu level (a game adds what it shows there first).
    virtual void returnToFrontEnd();
    // The level's layers.
    virtual void postLoadLevel();
    virtual eString getDefaultHeroDirectory() { return "characters/horseRiding/"; }
    virtual eString getDefaultHeroName() { return "ZuvudIzuroriz"; }

    using eGameApplication::loadLevel;
    void loadLevel(int level);
    // One level load, stage by stage (loadLevel calls them in this order).
    // LevelLoad carries what the stages hand on.
    struct LevelLoad;
    void loadStaticMediaOnce();
    void applyPendingMPMode();
    void openLevelGroup(LevelLoad& load);
    void loadLevelContent(LevelLoad& load);
    void prepareLoadedLevel(LevelLoad& load);
    void beginLoadedLevel(LevelLoad& load);
    void compileLoadedLevel();
    void closeLevelGroup();
    void restartLoadedLevel();
    void reportLevelLoad(const LevelLoad& load);
    void uploadLayer(const eString& path, const eString& key, int position);
    void attachUIOverlay();
    void detachUIOverlay();
    void loadCharacter();
    eString getLoadHeroName();
    // The four-character option: one of kCharacterScripts, the one that
    // persistent float 10 names, plays the hero of a level whose misc.ini
    // names no hero script. A choice outside 0 to 3 is fatal.
    void loadChoosenCharacter();
    // The hero from "characters/zun/scripts/<name>.def", loaded inside its
    // own package group, given its camera and begun.
    void loadCharacterByScript(const eString& name);
    static const char* const kCharacterScripts[4];
    static const char kCharacterLetters[4]; // in memory reports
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
    void printLoadingScreenStatistics(const eString& name);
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
    bool startupScreensWanted = true;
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
    bool panicOnWarnings = false; // "-wx": a level whose loading warned is fatal
    unsigned int warningsBeforeLoad = 0;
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
    eDebugMenu debugMenu;
    // The UI manager's overlay (its orthographic root), the scene's last
    // child from the level's load to its free: the screens draw over the
    // level, and the overlay's post-process runs on the level's picture.
    eRef<eNode> uiOverlay;
    // The stages of the last level load in the order they began, each with
    // the number of stages around it and its time ("-ms" prints them).
    struct LoadStageTime
    {
        eString tag;
        int depth;
        double ms; // negative while the stage runs
    };
    eArray<LoadStageTime> loadStageTimes;
    bool netStartBlocked = false;
    eAR ar;
    eScreenShower screenShower;
    // The start-up pictures' showings in order (each with the skip timer it
    // shares: the strap pictures one, each logo its own), the next to begin,
    // and the time step of the frame they began in, which the game's first
    // frame after them takes.
    struct StartupShowing
    {
        eRef<eBitmap> picture, in, out;
        float fadeIn, hold, fadeOut, skipAfter;
        int timer;
    };
    struct StartupPictures
    {
        eArray<StartupShowing> showings;
        float timers[3];
        int next = 0;
        bool begun = false, wii = false;
        float firstDt = 0.0f;
    } startupPictures;
    eRef<eGroup> menuGroup;
    eRef<eOrtho2D> menuOrtho;
    eRef<Actor> menuActor;
    eRef<Actor> popupActor;
    eRef<eNode> ambientEmitter;
    // The start-up pictures' folder and names.
    static const char* const kPublisherLogo;
    static const char* const kMakerLogo;
    static const char* const kStrapFolder;
    // The static pool's nodes "a_menu" and "a_popup": the current level's
    // menu and popup actors (null between levels), for every run of the
    // program; registered with the first level load, when the disc is known.
    static eNode* _MenuCell;
    static eNode* _PopupCell;
    static void registerMenuNodes();

    // What level loading asks of the subsystems above the game shell; each
    // does nothing while unset.
    struct Hooks
    {
        // The customisation banks ("characters\Girl_avatar",
        // "characters\Boy_avatar", "characters\Rivuz", checked for
        // duplicates) and the customiser's pictures; freeing lets the
        // pictures go and keeps the banks.
        void (*loadCustomisationBanks)() = nullptr;
        void (*loadCustomizatorMedia)() = nullptr;
        void (*freeCustomizatorMedia)() = nullptr;
        // After a level has loaded: the customisations' statistics are
        // printed and reset.
        void (*dumpCustomisationTimes)() = nullptr;
        void (*genNaviData)(bool listLevel, const eString& name) = nullptr;
        // The network match around the level's begin: before the scene
        // begins, and once the level stands ready.
        void (*netPreBegin)() = nullptr;
        void (*netPostBegin)() = nullptr;
        // The match's level memory goes once the level was freed.
        void (*netPostEnd)() = nullptr;
        // After the level's properties: meshes that only collide lose their
        // textures and are not drawn.
        void (*grayCollisionOnlyMeshes)(eScene* scene) = nullptr;
        // The level-load passes of the scene preparation tools, at their
        // points of a load: the platform's proxies once the layers are in
        // (before the proxies load); the instances' visibility cells first in
        // the compile phase; water materials after the compile actions.
        void (*convertProxies)(eNode* scene) = nullptr;
        void (*computeVisMasks)() = nullptr;
        void (*attachWaterModifiers)(eNode* scene) = nullptr;
        // The asset a modelling tool's scene file (".max") on the command
        // line stands for: the folder of the level or object it belongs to;
        // empty for a path under no asset root. Unset, the path stays as
        // it was given.
        eString (*assetNameOf)(const eString& path) = nullptr;
        // The shared instanced meshes: compiled before the level scene,
        // purged when the level is freed.
        void (*compileMeshInstances)() = nullptr;
        void (*purgeMeshInstances)() = nullptr;
        // Once the level's actors have begun: the shadow manager places
        // itself between the shadows' receivers and their casters.
        void (*shadowsPostBegin)() = nullptr;
        // Once the level's actors have begun: the carriers build their
        // animation translation tables.
        void (*parentsPostBegin)() = nullptr;
        // The music: muted on a level's end and on a menu, on again after;
        // its stream stops when a level load begins.
        int (*muteMusic)() = nullptr;
        void (*stopMusicDriver)() = nullptr;
        void (*turnOnMusic)(int state) = nullptr;
        // A frozen frame runs no sub-step and so no post-update: the music
        // manager's step (fades, the stream's refill) is called directly.
        void (*updateMusic)() = nullptr;
        // The network manager's connections, served at the end of every
        // frame.
        void (*handleConnections)() = nullptr;
        // While a networked match shows a viewport: true when the match is
        // lost (no network driver, the LAN cable out, or a client no longer
        // connected to its host).
        bool (*isMatchLost)() = nullptr;
    };
    static Hooks _Hooks;

    // The network manager as the menu commands drive it.
    struct NetHooks
    {
        // The host-name flag: set by naming a host (an empty name: this
        // side hosts), cleared by stopping.
        bool (*hasHostName)() = nullptr;
        void (*setHostName)(const char* name) = nullptr;
        // False when the network game cannot start.
        bool (*start)(bool asClient) = nullptr;
        void (*stop)() = nullptr;
        void (*requestStartMatch)() = nullptr;
    };
    static NetHooks _NetHooks;
};

extern unsigned int eDod2Gamelet_ClassID;
extern const char* const DEFAULT_MENU_SCRIPT_NO_EXT;
extern const char* const DEFAULT_POPUP_SCRIPT_NO_EXT;
extern const char* const DEFAULT_HERO_SCRIPT_NO_EXT;
