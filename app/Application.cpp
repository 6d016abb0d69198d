/*
 * Runs the program's frame: it bounds the elapsed time, draws the scene as the last updates left
 * it, then advances the simulation in short sub-steps. Scene, sound and network code is reached
 * through hook tables whose entries are tested before use, so the loop also runs without them.
 * Options are parsed before init, which makes the font and the observer from them and from the
 * scene. A restart sets the clock to zero, and the next unpaused tick takes that as the sign to
 * prepare the first picture.
 */
#include "app/Application.h"
#include "render/Font.h"

#include "app/FrameGlue.h"
#include "app/GlobalSettings.h"
#include "app/InputManager.h"
#include "core/KeyToggles.h"
#include "app/Startup.h"
#include "app/StartupStages.h"
#include "core/Timer.h"
#include "app/Video.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/MemoryTracker.h"
#include "core/Msg.h"
#include "core/TempArea.h"
#include "core/lang.h"
#include "platform/os/os.h"
#include "render/DrawContext.h"
#include "scene/Billboard.h"
#include "scene/Observer.h"
#include "scene/Scene.h"
#include "core/String2.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

eApplication* eApplication::_Current = nullptr;

// Billboards face the application's camera; the debug toggle "R" keeps
// their archived rotations.
static const bool billboardCameraInstalled = (eBillboard::_GetObserver = []() -> eObserver* {
    if (eisKeyToggled('R') || !eApplication::_Current)
        return nullptr;
    eRefCounter* o = eApplication::_Current->getObserver();
    return o && o->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(o) : nullptr;
}, true);
int eApplication::_InstanceCount = 0;
eApplication::SceneHooks eApplication::_SceneHooks;
eApplication::NetHooks eApplication::_NetHooks;
eApplication::SoundHooks eApplication::_SoundHooks;

float g_maxDebugAnimSpeed = 16.0f;
// Holds the frame's time after the slow rate, but before a fixed step or the animation speed is
// applied.
float eApplication_tick_delta = 0.0f;
// When not 0, each frame advances by this many thirtieths of a second, whatever time really
// passed: 1 gives 1/30 s.
float eApplication_fdt = 0.0f;
float lastUpdateTime = 0, lastDrawTime = 0, lastVSyncTime = 0, lastVU1Time = 0, lastActorsTime = 0,
      lastTavikTime = 0;
unsigned long long _StartFrameUS = 0;
bool _writeDemoAsBitmaps = false;
bool _recordMovie = false;

namespace
{
bool isNetClientWaiting()
{
    return eApplication::_NetHooks.isClientWaiting && eApplication::_NetHooks.isClientWaiting();
}

// Without the network hook the view counts as local.
bool isLocalView()
{
    return !eApplication::_NetHooks.isLocalView || eApplication::_NetHooks.isLocalView();
}

// The list is read again before every call: an entry added during the run is
// called in the same run; one that removes itself lets the next one move into
// its place, which is then skipped for this run.
template <class T, class F>
void runAll(eArray<T*>& list, F call)
{
    for (int i = 0; i < list.length(); ++i)
        call(list[i]);
}
} // namespace

// ---------------------------------------------------------------------------
// The animation-speed cap

void setMaxDebugAnimSpeed(float cap)
{
    g_maxDebugAnimSpeed = cap;
    // The cap also lowers a speed already in force; it never raises one.
    if (eApplication::_Current && eApplication::_Current->animSpeed > cap)
        eApplication::_Current->animSpeed = cap;
}

void setDefaultMaxDebugAnimSpeed()
{
    setMaxDebugAnimSpeed(16.0f);
}

// ---------------------------------------------------------------------------
// Construction

eApplication::eApplication()
    : animSpeed(1.0f), noProxy(false), statisticMode(false), plotWindowSize(PLOT_OFF), fontSystem(true),
      fastFont(false), fpsMin(999.0f), fpsMax(0.0f), fpsAverage(0.0f), fpsFrames(0), fpsTimeSum(0.0f), plotSample(0),
      time(0.0f), stepDt(0.0f), mouseButtons(0), mouseDownY(0), mouseDownX(0), mouseX(-1000), mouseY(-1000),
      singleSteps(0), frozenMask(0), slowRate(1.0f), deadFrames(0), maxFrameDt(1.0f / 15.0f)
{
    if (_SceneHooks.newScene)
        scene = _SceneHooks.newScene();
    // The scene hook above runs before this assignment, so it cannot yet reach the new application
    // through _Current.
    _Current = this;
    ++_InstanceCount;
    char logName[] = "engine_log";
    eLogf_Init(logName, false);
    resetFPS();
    tempArea_init();
}

eApplication::~eApplication()
{
    // The resource factory empties itself here once it exists.
    if (_Current == this)
    {
        // Another application constructed later may have taken over _Current; its pointer and the
        // fonts are then left alone.
        _Current = nullptr;
        // The global fonts live as long as the application that made them.
        deleteTheFont();
    }
    --_InstanceCount;
    if (_SoundHooks.removeSmplsAndTerminate)
        _SoundHooks.removeSmplsAndTerminate();
    // The sounds are stopped above while the application still holds its scene.
    scene = nullptr;
    postDrawCallbacks.empty();
    if (_NetHooks.stop)
        _NetHooks.stop();
    eLogf_Exit();
    tempArea_free();
    preRestartCallbacks.empty();
    preUpdateCallbacks.empty();
    postUpdateCallbacks.empty();
    postTickCallbacks.empty();
    commitables.empty();
    observer = nullptr;
}

// ---------------------------------------------------------------------------
// Callbacks

void eApplication::preRestartAllCallbacks()
{
    runAll(preRestartCallbacks, [](ePreRestartCallback* c) { c->preRestart(); });
}

void eApplication::preUpdateAllCallbacks()
{
    runAll(preUpdateCallbacks, [](ePreUpdateCallback* c) { c->preUpdate(); });
}

void eApplication::postUpdateAllCallbacks()
{
    runAll(postUpdateCallbacks, [](ePostUpdateCallback* c) { c->postUpdate(); });
}

// ---------------------------------------------------------------------------
// Mouse

void eApplication::onPassiveMouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void eApplication::onMouseDown(int button, int x, int y)
{
    // One bit stands for each button, so button 2 sets the value 4 and several can be held at
    // once.
    mouseButtons |= 1 << button;
    mouseDownX = x;
    mouseDownY = y;
}

void eApplication::onMouseUp(int button, int, int)
{
    mouseButtons &= ~(1 << button);
}

// ---------------------------------------------------------------------------
// Observer and scene

void eApplication::createObserver()
{
    if (!_SceneHooks.newObserver)
        return;
    // The factory also receives the previous observer, null on the first call.
    observer = _SceneHooks.newObserver(scene.get(), observer.get());
    defaultObserver();
}

void eApplication::defaultObserver()
{
    if (observer && _SceneHooks.defaultObserver)
        _SceneHooks.defaultObserver(observer.get());
}

void eApplication::loadScene(const eString& name, bool postLoad)
{
    displayLoadingScreen();
    const eString empty = theGlobalSettings.getOutputARName("levels\\empty");
    // The empty level is built in memory instead of being read from an archive, and returns before
    // the post-load actions. The comparison ignores case.
    if (strcasecmp(name.c_str(), empty.c_str()) == 0)
    {
        scene = _SceneHooks.newEmptyLevelScene ? _SceneHooks.newEmptyLevelScene() : nullptr;
        return;
    }
    // The scene member is left as it was here: null when called through load, otherwise the
    // previous scene.
    if (!_SceneHooks.sceneType)
    {
        warningf("WARNING: eApplication::loadScene(): this build has no scene classes; '%s' not loaded.",
                 name.c_str());
        return;
    }
    eArchive ar;
    eObject* root = ar.load(name.c_str(), eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    // This type test has to come before the cast below, which checks nothing itself.
    if (!root || !root->instanceOf(_SceneHooks.sceneType))
        errorf("eApplication::loadScene(): '%s' holds no scene.", name.c_str());
    scene = static_cast<eRefCounter*>(root);
    if (postLoad && _SceneHooks.postLoadActions)
        _SceneHooks.postLoadActions(scene.get());
}

void eApplication::load(const eString& name, bool)
{
    // Dropping the old scene first means this application does not hold two levels while the new
    // one is read.
    scene = nullptr;
    loadScene(name, true);
}

void eApplication::uploadProxies(unsigned int mask, bool flag)
{
    if (noProxy)
    {
        // The hook is still called when proxies are off, with nothing selected.
        mask = 0;
        flag = false;
    }
    if (scene && _SceneHooks.uploadProxies)
        _SceneHooks.uploadProxies(scene.get(), mask, flag);
}

void eApplication::preMainLoop()
{
    if (scene && _SceneHooks.compileScene)
        _SceneHooks.compileScene(scene.get());
}

void eApplication::preWindowClose()
{
    if (scene && _SceneHooks.unloadMaterials)
        _SceneHooks.unloadMaterials(scene.get());
    eInputManager::terminate();
}

// ---------------------------------------------------------------------------
// Options and init

int eApplication::parseOption(const eString& option)
{
    // Returns 1 when the option was consumed here and 0 when the caller should offer it to the
    // registered classes. The short form -kR sets the count of toggle R to 1, while -kR=3 sets it
    // to 3.
    const char* o = option.c_str();
    const int n = option.length();
    if (option == "-f")
        fastFont = true;
    else if (option == "-noproxy")
        noProxy = true;
    else if (n == 3 && o[0] == '-' && o[1] == 'k')
        esetKeyToggleCount(static_cast<unsigned char>(o[2]), 1);
    else if (n >= 5 && o[0] == '-' && o[1] == 'k' && o[3] == '=')
    {
        char key = 0;
        int count = 0;
        if (std::sscanf(o, "-k%c=%i", &key, &count) != 2)
            errorfAt("Application", __LINE__, "-k option format must be -kx or -kx=n");
        // Only the low eight bits of the count are kept, so 257 becomes 1. The %i format also
        // reads hexadecimal and octal numbers.
        esetKeyToggleCount(static_cast<unsigned char>(key), count & 0xFF);
    }
    else if (option.startsWith("-fdt="))
        eApplication_fdt = float(std::atof(o + 5));
    else if (option.startsWith("-animspeed="))
    {
        float v = 0;
        if (std::sscanf(o, "-animspeed=%f", &v) != 1)
            errorfAt("Application", __LINE__, "-animspeed format must be -animspeed=f");
        animSpeed = v;
    }
    else if (option == "-write")
        _writeDemoAsBitmaps = true;
    else if (option == "-dvis" || option == "-automatic")
    {
    }
    else if (option.startsWith("-aspect="))
    {
        int w = 0, h = 0;
        // Both sides must be positive, so 16:9 passes and 16:0 is refused.
        if (std::sscanf(o, "-aspect=%i:%i", &w, &h) != 2 || w <= 0 || h <= 0)
            errorfAt("Application", __LINE__, "%s: wrong format, '-aspect=w:h' expected.", o);
        setAspectRatio(w, h);
    }
    else
        return 0;
    return 1;
}

void eApplication::parseOptions(int argc, char** argv)
{
    bool tracker = false;
    for (int i = 1; i < argc; ++i)
    {
        eString s(argv[i]);
        // Key toggles depend on case, as the billboard test for 'R' shows, so only the other
        // options are lowered.
        if (!s.startsWith("-k"))
            s.makeLower();
        if (s == "-memorytracker")
            tracker = true;
        if (s == "-memorytrackerwii")
        {
            tracker = true;
            continue;
        }
        if (parseOption(s))
            continue;

        eRef<eString2> value = new eString2(s);
        eRefMsg msg("parseOption", value.get());
        msg.setSender(this);
        bool recognised = false;
        eArray<eTypeInfo*>* types = eTypeInfo::_RegisteredTypeInfos;
        for (int k = 0; types && k < types->length(); ++k)
        {
            eTypeInfo* t = (*types)[k];
            if (!t->handler)
                continue;
            // The handler is called without an object, as a question to the class itself. An
            // answer of -1 means the option is not its own, 0 means taken and ends the search, and
            // any other value means taken while later classes are still asked.
            const int answer = t->handler(nullptr, &msg);
            if (answer == -1)
                continue;
            recognised = true;
            if (answer == 0)
                break;
        }
        if (!recognised)
            warningf("WARNING: option \"%s\" not recognized by any class.\n", s.c_str());
    }
    if (!tracker)
        eMemoryTracker::disable();
}

int eApplication::init()
{
    static eMemoryTracker::Entry* initScope = nullptr;
    static eMemoryTracker::Entry* fontScope = nullptr;
    eMemoryTracker::push("eApplication::init()", initScope);
    eMemoryTracker::push("createTheFont", fontScope);
    // A disabled font system selects 2 and outranks the fast font. The choice is made once here,
    // so -f has to be parsed before init.
    createTheFont(!fontSystem ? 2 : (fastFont ? 0 : 1));
    eMemoryTracker::pop();
    // The C library's generator is seeded as the console seeds it; nothing
    // whose result is kept depends on it.
    std::srand(unsigned(timerStart() & 0xFFFFFFFFu));
    theLang.load();
    createObserver();
    if (_NetHooks.start)
        _NetHooks.start(true);
    eMemoryTracker::pop();
    return 1;
}

// ---------------------------------------------------------------------------
// Statistics

void eApplication::resetFPS()
{
    // The minimum starts high and the maximum at 0 so that the first ordinary frame replaces both.
    fpsMin = 999.0f;
    fpsMax = 0.0f;
    fpsAverage = 0.0f;
    fpsFrames = 0;
    fpsTimeSum = 0.0f;
    plotSample = 0;
}

void eApplication::updateFPS(float dt)
{
    ++plotSample;
    // dt must not be 0; frame guarantees at least 0.0005 s, which limits the rate to 2000.
    const float f = 1.0f / dt;
    if (f < fpsMin)
        fpsMin = f;
    if (f > fpsMax)
        fpsMax = f;
    ++fpsFrames;
    fpsTimeSum += dt;
    // The average covers blocks of 18 frames and keeps its value until the next block is full: 18
    // frames in 0.6 s give 30.
    if (fpsFrames >= 18)
    {
        fpsAverage = 18.0f / fpsTimeSum;
        fpsFrames = 0;
        fpsTimeSum = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The frame

void eApplication::preTick()
{
    if (_SoundHooks.setDirtyFlagForSounds)
        _SoundHooks.setDirtyFlagForSounds();
}

void eApplication::tick(float dt)
{
    // Measured before dt is scaled, so slow motion and animation speed do not distort the frame
    // rate.
    updateFPS(dt);

    if (!isLocalView())
        gleClear3f(0.5f, 0.5f, 0.5f);
    else
    {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (scene && _SceneHooks.backgroundColor)
            _SceneHooks.backgroundColor(scene.get(), rgb);
        gleClear3f(rgb[0], rgb[1], rgb[2]);
    }

    // Pending single steps let a frozen application run, one frame for each step.
    const bool paused = frozenMask != 0 && singleSteps <= 0;
    // Dead frames hold back the regular sub-steps without counting as a pause, so the first update
    // below can still happen during them.
    const bool active = !paused && deadFrames == 0;
    if (active)
        dt *= slowRate;
    eApplication_tick_delta = dt;

    // A time of 0 marks a scene that has not run yet. One update of 1/60 s brings it into a
    // drawable state before the first picture, and the non-zero time set afterwards keeps this
    // from repeating.
    if (!paused && time == 0.0f)
    {
        eInputManager::update();
        update(1.0f / 60.0f, 0.0f);
        time = 1.0f / 60.0f;
        eObject* camera = (scene && _SceneHooks.findDefaultCamera) ? _SceneHooks.findDefaultCamera(scene.get()) : nullptr;
        if (camera && observer)
            sendr(observer.get(), "cut_to_camera", static_cast<eRefCounter*>(camera));
    }

    // Drawing comes before the sub-steps, so the picture shows the state that the previous tick
    // left.
    draw();
    issueCopyFramebuffer();
    // Input is read once per frame at this point, so all the sub-steps below work with the same
    // reading.
    eInputManager::update();

    // The fixed step replaces dt completely, including the slow rate applied above.
    if (eApplication_fdt != 0.0f)
        dt = eApplication_fdt / 30.0f;

    // A rate or speed of 0 (or below) runs no sub-step: the step length stays
    // 0 instead of 0 / 0.
    float total = dt * animSpeed;
    // Written as a negated comparison so that NaN is caught as well as negative values.
    if (!(total > 0.0f))
        total = 0.0f;
    // Keeps each sub-step to about 1/15 s. A frame of 1/30 s at speed 1 gives 0.497, hence one
    // step; at speed 4 it gives 1.99, hence two steps of 0.067 s. The factor just below 15 lets a
    // frame of exactly 1/15 s stay whole despite rounding.
    const int n = int(std::ceil(14.9f * total));
    const float sub = n > 0 ? total / float(n) : 0.0f;

    if (active)
    {
        // A frozen frame that runs uses up one step. When nothing is frozen, leftover steps are
        // cleared so that they cannot carry over into a later freeze.
        if (frozenMask != 0)
            --singleSteps;
        else
            singleSteps = 0;
        if (_SceneHooks.trashStart)
            _SceneHooks.trashStart();
        stepDt = sub;
        // The network hooks get the whole frame's time once, not the length of a sub-step.
        if (_NetHooks.preUpdate)
            _NetHooks.preUpdate(total);
        beginUpdateEvent();
        const uint64_t t0 = timerStart();
        for (int i = 1; i <= n; ++i)
        {
            // The clock moves first, so update receives the time at the end of its sub-step.
            time += sub;
            update(stepDt, time);
        }
        lastUpdateTime = timerStop(t0);
        endUpdateEvent();
        if (_NetHooks.postUpdate)
            _NetHooks.postUpdate(total);
    }
    else
    {
        stepDt = sub;
        if (scene && _SceneHooks.setAnimDelta)
            _SceneHooks.setAnimDelta(scene.get(), 30.0f * sub);
    }
    // Dead frames count down even while paused; a value of 3 holds the simulation for three ticks.
    if (deadFrames > 0)
        --deadFrames;
}

void eApplication::update(float dt, float t)
{
    if (isNetClientWaiting())
        return;
    // Texture time counts thirtieths of a second, so 0.5 s becomes 15. It is set before the next
    // test, so textures keep animating on a client without a slot.
    if (eDrawContext::_Current)
        eDrawContext::_Current->texAnimTime = 30.0f * t;
    if (_NetHooks.isClientWithoutSlot && _NetHooks.isClientWithoutSlot())
        return;
    // The animation delta is set before the callbacks and the physics run. Physics takes seconds,
    // while the scene takes thirtieths: a step of 1/60 s reaches it as 0.5.
    if (scene && _SceneHooks.setAnimDelta)
        _SceneHooks.setAnimDelta(scene.get(), 30.0f * dt);
    preUpdateAllCallbacks();
    if (_SceneHooks.physicsStep)
        _SceneHooks.physicsStep(dt);
    if (scene && _SceneHooks.update)
        _SceneHooks.update(scene.get(), 30.0f * dt, 30.0f * t);
    postUpdateAllCallbacks();
}

void eApplication::draw()
{
    // A server without a local view draws nothing. This return and the next lie before
    // beginDrawEvent, which keeps the begin and end events paired and leaves lastDrawTime at its
    // old value.
    if (!isLocalView() && _NetHooks.isMPServer && _NetHooks.isMPServer())
        return;
    if (isNetClientWaiting())
    {
        gleClear3f(0.0f, 0.0f, 0.0f);
        return;
    }
    beginDrawEvent();
    const uint64_t t0 = timerStart();
    eDrawContext* dc = eDrawContext::_Current;
    if (dc)
    {
        dc->modelview.begin();
        if (scene && _SceneHooks.draw)
            _SceneHooks.draw(dc, scene.get(), observer.get());
        else
        {
            // Without a scene the frame is still bracketed by the draw context.
            dc->beginFrame(nullptr);
            dc->endFrame();
        }
        // These callbacks run after the scene but before the modelview bracket closes, so they can
        // still draw into this frame.
        runAll(postDrawCallbacks, [dc](ePostDrawCallback* c) { c->postDraw(dc); });
        dc->modelview.end();
    }
    lastDrawTime = timerStop(t0);
    endDrawEvent();
}

void eApplication::postTick()
{
    if (scene && _SoundHooks.updateSoundsFromPausedEmiters)
        _SoundHooks.updateSoundsFromPausedEmiters(scene.get());
    // The finished picture is shown before the post-tick callbacks run, and those are skipped
    // without a scene.
    gleFlip();
    if (scene)
        runAll(postTickCallbacks, [](ePostTickCallback* c) { c->postTick(); });
}

void eApplication::frame(float dt)
{
    (void)std::rand();
    _StartFrameUS = (unsigned long long)(double(osGetTime()) * 1e6 / double(osTicksPerSecond()));
    // The upper bound, 1/15 s at first, makes the game slow down after a long stall instead of
    // leaping: a gap of 0.5 s advances it by only 1/15 s.
    if (dt < 0.0005f)
        dt = 0.0005f;
    else if (dt > maxFrameDt)
        dt = maxFrameDt;
    // Recording overrides the bounded time, so the captured frames are evenly spaced however long
    // each takes to produce.
    if (_writeDemoAsBitmaps || _recordMovie)
        dt = 1.0f / 30.0f;
    preTick();
    tick(dt);
    postTick();
}

void eApplication::restartScene()
{
    // Only the restart's own freeze bit is cleared; a freeze set for another reason stays in
    // force.
    frozenMask &= ~unsigned(FREEZE_RESTART);
    if (eDrawContext::_Current)
        eDrawContext::_Current->texAnimTime = 0.0f;
    if (_SceneHooks.trashEmpty)
        _SceneHooks.trashEmpty();
    // These callbacks still see the old clock and the scene before its reset.
    preRestartAllCallbacks();
    if (_SceneHooks.staticPoolRestart)
        _SceneHooks.staticPoolRestart();
    if (_SceneHooks.resetVisMask)
        _SceneHooks.resetVisMask();
    // Besides resetting the clock, this makes the next unpaused tick repeat the first update and
    // the cut to the default camera.
    time = 0.0f;
    slowRate = 1.0f;
    deadFrames = 0;
    // The scene is reset before it is launched, so launching starts from the restarted state.
    if (scene && _SceneHooks.restart)
        _SceneHooks.restart(scene.get());
    std::printf("  -------------------------------.launch.------------------------------\n");
    if (scene && _SceneHooks.launch)
        _SceneHooks.launch(scene.get());
    if (_NetHooks.restart)
        _NetHooks.restart();
}

void eApplication::restartMinigame()
{
    // With an active viewport the restart is only requested from the network code. If either hook
    // is absent or no viewport is active, the scene restarts at once.
    if (_NetHooks.hasActiveViewport && _NetHooks.hasActiveViewport() && _NetHooks.requestRestart)
        _NetHooks.requestRestart();
    else
        restartScene();
}
