// eApplication: the base of the one application object.
//
// It owns the current scene and observer, runs one displayed frame (frame(),
// which the main loop calls) as preTick, tick, postTick and postFrame, and inside
// tick advances the simulation in sub-steps of update after drawing the state
// the previous frame reached. It keeps the freeze mask, the slow-motion and
// debug animation-speed factors, and six lists of objects called at fixed
// points of the frame.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Point.h"

#include <vector>

class eDrawContext;
class eArchive;
class eObserver;
class eScene;

// Objects that want to be called at fixed points of the frame derive from
// these as additional bases; the application keeps plain pointers.
class ePreUpdateCallback
{
public:
    virtual void preUpdate() = 0;
    virtual ~ePreUpdateCallback() = default;
};
class ePostUpdateCallback
{
public:
    virtual void postUpdate() = 0;
    virtual ~ePostUpdateCallback() = default;
};
class ePreRestartCallback
{
public:
    virtual void preRestart() = 0;
    virtual ~ePreRestartCallback() = default;
};
class ePostDrawCallback
{
public:
    virtual void postDraw(eDrawContext* dc) = 0;
    virtual ~ePostDrawCallback() = default;
};
class ePostTickCallback
{
public:
    virtual void postTick() = 0;
    virtual ~ePostTickCallback() = default;
};
class eCommitable
{
public:
    virtual void commit() {}
    virtual ~eCommitable() = default;
};

class eApplication : public eObject
{
public:
    enum PlotWindowSize
    {
        PLOT_OFF = 0
    };
    enum FreezeBits
    {
        FREEZE_RESTART = 2,
        FREEZE_USER = 4,
        FREEZE_EXTERNAL_UI = 0x10
    };

    eApplication();
    ~eApplication() override;

    // Host hooks and the frame, in the order of the class's operations.
    virtual void createObserver();
    virtual void onKey(int, int, int) {}
    virtual void onPassiveMouseMove(int x, int y);
    virtual void onMouseWheel(int) {}
    virtual void onMouseMove(int, int) {}
    virtual void onMouseDown(int button, int x, int y);
    virtual void onMouseUp(int button, int x, int y);
    // The one frame the main loop runs (engineFrame, engine/app/Startup.cpp) with
    // the seconds since the last one: clamps them, opens the HOME menu when
    // asked, and runs preTick, tick (or the HOME menu while it is open),
    // postTick and postFrame.
    virtual void frame(float dt);
    // [0.0001 s, maxFrameDt] (1/15 s unless the level list sets it); 1/30 s
    // while a played demo is written as pictures ("-write").
    float clampFrameTime(float dt) const;
    virtual void postFrame() {}
    virtual void preTick();
    virtual void tick(float dt);
    virtual void postTick();
    virtual void postWindowOpen() {}
    virtual void preWindowClose();
    virtual void preMainLoop();
    virtual void update(float dt, float time);
    virtual void draw();
    virtual void menuActivated(unsigned int) {}
    virtual void menuPassivated(unsigned int) {}
    virtual void uploadProxies(unsigned int mask, bool flag);
    // The camera's quick save: "observer.ar" in the host's save folder.
    virtual void quickLoad();
    virtual void quickSave();
    // The current observer, or null.
    virtual eObserver* getObserver();
    virtual int parseOption(const eString& option);
    virtual void parseOptions(int argc, char** argv);
    // Offers one option, already lower-cased where parseOptions lowers it, to
    // the application chain and then to every class: true when one took it.
    bool offerOption(const eString& option);
    virtual int init();
    virtual void restartMinigame();
    virtual void restartScene();
    virtual eString getConfigName() { return eString(); }
    virtual void loadScene(const eString& name, bool postLoad);
    virtual void displayLoadingScreen() {}

    void load(const eString& name, bool flag);
    void defaultObserver();
    // A flat view of 400 by 400 units round the observer's axis, for looking
    // at a level's layout without perspective.
    void defaultOrthoObserver();

    // Callback lists: add appends (twice is called twice); remove takes out
    // the first equal entry, keeping the order of the others.
    void addPreRestartCallback(ePreRestartCallback* c) { preRestartCallbacks.add(c); }
    void removePreRestartCallback(ePreRestartCallback* c) { removeFrom(preRestartCallbacks, c); }
    void addPostDrawCallback(ePostDrawCallback* c) { postDrawCallbacks.add(c); }
    void removePostDrawCallback(ePostDrawCallback* c) { removeFrom(postDrawCallbacks, c); }
    void addPreUpdateCallback(ePreUpdateCallback* c) { preUpdateCallbacks.add(c); }
    void removePreUpdateCallback(ePreUpdateCallback* c) { removeFrom(preUpdateCallbacks, c); }
    void addPostUpdateCallback(ePostUpdateCallback* c) { postUpdateCallbacks.add(c); }
    void removePostUpdateCallback(ePostUpdateCallback* c) { removeFrom(postUpdateCallbacks, c); }
    void addPostTickCallback(ePostTickCallback* c) { postTickCallbacks.add(c); }
    void removePostTickCallback(ePostTickCallback* c) { removeFrom(postTickCallbacks, c); }
    void addCommitable(eCommitable* c) { commitables.add(c); }
    void removeCommitable(eCommitable* c) { removeFrom(commitables, c); }
    void preRestartAllCallbacks();
    void preUpdateAllCallbacks();
    void postUpdateAllCallbacks();

    // Freeze and speed.
    void setFrozenMask(unsigned int mask) { frozenMask = mask; }
    void enableFreezeBit(unsigned int bits) { frozenMask |= bits; }
    void disableFreezeBit(unsigned int bits) { frozenMask &= ~bits; }
    void setUserFreeze(bool on) { on ? enableFreezeBit(FREEZE_USER) : disableFreezeBit(FREEZE_USER); }
    unsigned int getFrozenMask() const { return frozenMask; }
    void setSlowRate(float rate) { slowRate = rate; }
    void setNumDeadFrames(int n) { deadFrames = n; }
    void setSingleSteps(int n) { singleSteps = n; }

    // Frame-rate statistics.
    void resetFPS();
    void updateFPS(float dt);
    void togglePlotWindowSize(int size);
    void toggleStatisticMode() { statisticMode = !statisticMode; }

    // The debug overlays drawn after the scene, in this order. Texts that
    // the console sends to its debug text output are drawn with the
    // application's font here.
    void drawPlots();
    void drawDetailedGeomStatistic();
    void drawBuildVersions() {}
    void drawSpeed();
    void drawTimeline() {}
    void drawMiniStatistics() {}
    // The animation speed as the overlay shows it; empty at the normal
    // speed.
    static eString animSpeedText(float speed);
    // A network client waiting for the server sees a black screen and, after
    // 2 s, "waiting for server" with running dots; once shown the message
    // stays until 7 s have passed. True when it took the frame's drawing.
    bool showConnectingInfo();
    // A notice over the picture for a few seconds, whatever is drawn under
    // it: the language text of `key` (why a network match ended). The text
    // goes to the log as it is shown.
    void showNotice(const char* key);
    void drawNotice(eDrawContext* dc);

    // The current scene, or null.
    eScene* getScene() const;
    float getTime() const { return time; }
    float getStepDt() const { return stepDt; }

    static eApplication* _Current;
    // The host's monotonic clock in microseconds at the start of the frame
    // being run; network frame packets carry it for the latency estimate.
    static unsigned long long _StartFrameUS;
    static int _InstanceCount;

    // Fields, in the order of the application record.
    eRef<eRefCounter> observer; // the current eObserver
    eRef<eRefCounter> scene;    // the current eScene
    float animSpeed;
    bool noProxy;
    bool statisticMode;
    int plotWindowSize;
    eArray<ePreRestartCallback*> preRestartCallbacks;
    eArray<ePostDrawCallback*> postDrawCallbacks;
    eArray<ePreUpdateCallback*> preUpdateCallbacks;
    eArray<ePostUpdateCallback*> postUpdateCallbacks;
    eArray<ePostTickCallback*> postTickCallbacks;
    eArray<eCommitable*> commitables;
    bool fontSystem;
    bool fastFont;
    float fpsMin, fpsMax, fpsAverage;
    int fpsFrames;
    float fpsTimeSum;
    int plotSample;
    float time;
    float stepDt;
    int mouseButtons;
    int mouseDownY, mouseDownX;
    int mouseX, mouseY;
    int singleSteps;
    unsigned int frozenMask;
    float slowRate;
    int deadFrames;
    float maxFrameDt;

    // What the application needs of the subsystems above it (the scene
    // graph below it is called directly). Each hook may be unset, and its
    // step then does nothing.
    struct SceneHooks
    {
        void (*staticPoolRestart)() = nullptr;
    };
    static SceneHooks _SceneHooks;

    // Network play: the match runs around the sub-steps. Unset: no network
    // game, local view on.
    struct NetHooks
    {
        // Starts the match the options ask for; false when it could not
        // start (no driver, no port to serve on, no answer from the host).
        bool (*start)(bool) = nullptr;
        void (*stop)() = nullptr;
        void (*restart)() = nullptr;
        void (*requestRestart)() = nullptr;
        void (*preUpdate)(float dt) = nullptr;
        void (*postUpdate)(float dt) = nullptr;
        // The client waits for the server (no simulation).
        bool (*isClientWaiting)() = nullptr;
        // A client without its slot yet.
        bool (*isClientWithoutSlot)() = nullptr;
        bool (*isLocalView)() = nullptr;
        bool (*isMPServer)() = nullptr;
        bool (*hasActiveViewport)() = nullptr;
        // This console's player slot in the match; negative until the
        // server assigns one.
        int (*localClientIndex)() = nullptr;
        // A client whose frame counter has not passed the mark up to which
        // the connecting message is held.
        bool (*isHoldingConnectingMessage)() = nullptr;
    };
    static NetHooks _NetHooks;

    // Sound around the frame.
    struct SoundHooks
    {
        void (*setDirtyFlagForSounds)() = nullptr;
        void (*updateSoundsFromPausedEmiters)(eScene* scene) = nullptr;
        void (*removeSmplsAndTerminate)() = nullptr;
        // A level was freed: its cached samples go and the audio libraries
        // start again with no voice.
        void (*levelFreed)() = nullptr;
        // The sound device's start-up stage, and "-nosound" after it.
        void (*initialize)() = nullptr;
        void (*setNoSound)() = nullptr;
        // A level or a character has loaded: the localised voices its
        // actors registered are loaded now, in the current language.
        void (*uploadSpeeches)() = nullptr;
    };
    static SoundHooks _SoundHooks;

protected:
    // Quick saves live in the host's save folder, written whole through a
    // temporary file. A file that is missing, or not an archive of the
    // accepted versions, gives false (the latter with a warning).
    static bool writeQuickSave(const char* name, eArchive& ar);
    static bool readQuickSave(const char* name, std::vector<unsigned char>& bytes, int minimum, int current);

private:
    template <class T>
    static void removeFrom(eArray<T*>& list, T* c)
    {
        const int i = list.find(c);
        if (i < 0)
            return;
        list.cutByIndex(i);
        if (list.length() == 0)
            list.empty();
    }
};

// The debug animation-speed cap.
void setMaxDebugAnimSpeed(float cap);
void setDefaultMaxDebugAnimSpeed();

struct eNetOptions
{
    eString hostName;         // "-net" (empty) or "-net=NAME"
    bool hostNameSet = false; // a network game was asked for
    bool localView = true;    // "-dedicated" switches it off
    bool logPackets = false;  // "-logpkts"
    bool recordDemo = false;  // "-record"
    bool playDemo = false;    // "-play"
    bool hostOnlyControl = false; // "-nethostonly": only the host restarts or changes the match
};
extern eNetOptions theNetOptions;
// The debug dump manager's masks ("-ad=", "-sd=", "-md=").
struct eDumpMasks
{
    unsigned int ad = 0, sd = 0, md = 0;
};
extern eDumpMasks theDumpMasks;

enum
{
    PLOT_SAMPLES = 200,
    PLOT_2D_SAMPLES = 50
};

// The application's figures that outlive any one application object. They
// live as long as the program: the command line sets the switches once at
// start-up, and every frame rewrites the timings, the connecting message's
// timers and the debug plots.
struct ApplicationState
{
    float maxDebugAnimSpeed = 16.0f; // the debug animation-speed cap

    // Frame timing and capture switches.
    float tickDelta = 0.0f;
    float fdt = 0.0f; // forced frame time in 1/30 s; 0 off
    // Seconds the last frame spent in each stage (the physics stage's is
    // g_collisionDebug.lastOdeTime).
    float lastUpdateTime = 0, lastDrawTime = 0, lastVSyncTime = 0, lastVU1Time = 0, lastActorsTime = 0,
          lastTavikTime = 0;
    bool writeDemoAsBitmaps = false, recordMovie = false;

    // The connecting message: seconds shown, seconds since the dots last
    // changed, and the dots (0..3).
    float showMessageTimer = 0.0f, connectionDotsTimer = 0.0f;
    int connectionDots = 0;
    // The notice over the picture: its language tag and the seconds left.
    char noticeKey[48] = {};
    float noticeTimer = 0.0f;

    // Switches the options set for the subsystems above the application,
    // which read them when they start.
    bool isNoSound = false;            // "-nosound": the sound device stays silent
    bool isDumpSubtreeEnabled = false; // "-eds" / "-dds"
    bool isDumpScriptEnabled = false;  // "-edn" / "-ddn"

    // The debug plots: seven rings of values with their names, the free
    // values any code may set to have them plotted, and four rings of stick
    // positions.
    float userYDatas[PLOT_SAMPLES] = {}, userBDatas[PLOT_SAMPLES] = {}, userGDatas[PLOT_SAMPLES] = {},
          userRDatas[PLOT_SAMPLES] = {}, userPDatas[PLOT_SAMPLES] = {}, userWDatas[PLOT_SAMPLES] = {},
          userTDatas[PLOT_SAMPLES] = {};
    const char *userYName = nullptr, *userBName = nullptr, *userGName = nullptr, *userRName = nullptr,
               *userPName = nullptr, *userWName = nullptr, *userTName = nullptr;
    float userYData = 0, userBData = 0, userGData = 0, userRData = 0, userPData = 0, userWData = 0, userTData = 0;
    ePoint2 user2dRDatas[PLOT_2D_SAMPLES] = {}, user2dGDatas[PLOT_2D_SAMPLES] = {},
            user2dWDatas[PLOT_2D_SAMPLES] = {}, user2dYDatas[PLOT_2D_SAMPLES] = {};
    ePoint2 rwPadLeftStick = {}, gwPadLeftStick = {}, wwPadLeftStick = {}, ywPadLeftStick = {};
};
extern ApplicationState g_application;
