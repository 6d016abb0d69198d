/*
 * Runs the application: it reads the command line, loads and restarts the scene and drives each
 * frame. parseOptions() has to come before init(), which starts the network and the plots from
 * what the options set. frame() limits the time step and calls preTick(), tick(), postTick() and
 * postFrame(); tick() first draws the state reached so far and then advances it through update()
 * in short sub-steps. Settings and timings are shared through g_application and theNetOptions.
 * Sound, network and scene services are reached through hook tables whose entries may be null, so
 * a hook is tested before it is called.
 */
#include "engine/app/Application.h"
#include "engine/collision/DebugState.h"
#include "engine/core/ScriptCounters.h"
#include "engine/render/Font.h"

#include "platform/net/udp.h"
#include "engine/app/NetDrv.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/core/KeyToggles.h"
#include "engine/app/Startup.h"
#include "engine/app/StartupStages.h"
#include "engine/core/Timer.h"
#include "engine/app/Video.h"
#include "engine/collision/AxisList.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Msg.h"
#include "engine/core/TempArea.h"
#include "engine/core/lang.h"
#include "platform/os/os.h"
#include "engine/render/DrawContext.h"
#include "engine/collision/OdeWorld.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/ScenePasses.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/core/String2.h"
#include "engine/core/DebugShapes.h"
#include "engine/core/FS.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Memory.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "platform/save/save.h"
#include "platform/os/ByteOrder.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

eApplication* eApplication::_Current = nullptr;

// Billboards face the application's camera; the debug toggle "R" keeps
// their archived rotations.
void installBillboardCamera()
{
    // The function looks at _Current on each call, so it follows a replaced observer or
    // application without being installed again.
    eBillboard::_GetObserver = []() -> eObserver* {
        if (eisKeyToggled('R') || !eApplication::_Current)
            return nullptr;
        return eApplication::_Current->getObserver();
    };
}
// Pivots limit their updates by the distance from the observer shown.
void installPivotObserver()
{
    ePivot::_CurrentObserver = []() -> eObserver* {
        return eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    };
}

int eApplication::_InstanceCount = 0;
eApplication::SceneHooks eApplication::_SceneHooks;

namespace
{
// The camera nodes levels place: "defaultCamera..." of the game's camera
// class, which lives above the application and is found by its name.
eObject* findDefaultCamera(eScene* s)
{
    // Looked up on the first call and then kept, so the class has to be registered before that; a
    // null result is kept as well.
    static const eTypeInfo* cameraType = eTypeInfo::getTypeInfoByName("eCamera");
    if (!cameraType || !s)
        return nullptr;
    struct Finder : eTraverseAction
    {
        const eTypeInfo* type;
        eNode* found = nullptr;
        int action(eNode* n) override
        {
            if (n->instanceOf(type) && n->getName().startsWith("defaultCamera"))
            {
                found = n;
                return STOP;
            }
            return CONTINUE;
        }
    } finder;
    finder.type = cameraType;
    s->traverse(finder);
    return finder.found;
}

// "levels\\empty" is no archive: one environment named "global_env".
eScene* newEmptyLevelScene()
{
    // The caller gets a plain pointer and has to put it into a reference, as loadScene() does.
    eScene* s = new eScene();
    eEnvironment* env = new eEnvironment(eString("UntitledEnvironment"));
    env->setName(eString("global_env"));
    s->attachChild(env, -1);
    return s;
}
} // namespace
eApplication::NetHooks eApplication::_NetHooks;
eApplication::SoundHooks eApplication::_SoundHooks;

// Static storage: the command line and the frame loop write it before any
// application object exists and after the last one is gone.
constinit ApplicationState g_application;
eNetOptions theNetOptions;
unsigned long long eApplication::_StartFrameUS = 0;
eDumpMasks theDumpMasks;

namespace
{
bool isNetClientWaiting()
{
    return eApplication::_NetHooks.isClientWaiting && eApplication::_NetHooks.isClientWaiting();
}

bool isLocalView()
{
    // A missing hook counts as a local view, while isNetClientWaiting() takes a missing hook as
    // "no". Without a network module the game therefore updates and draws like a game for one
    // machine.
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

// "-net=" takes the forms the UDP driver joins: HOST, HOST:PORT or
// [IPV6HOST]:PORT (an IPv6 address of several ':' alone is a host), an
// empty host the loopback address, a port from 1 to 65535.
bool isHostAndPort(const char* value)
{
    // Stays null when the value names no port, which is accepted. "[::1]:5000" and "host:5000"
    // both leave port at "5000". "fe80::1" has a second ':' and so counts as a host without a
    // port.
    const char* port = nullptr;
    if (value[0] == '[')
    {
        const char* close = std::strchr(value, ']');
        if (!close || (close[1] && close[1] != ':'))
            return false;
        port = close[1] ? close + 2 : nullptr;
    }
    else if (const char* colon = std::strchr(value, ':'); colon && !std::strchr(colon + 1, ':'))
        port = colon + 1;
    long number = 0;
    return !port || osOptionNumber(port, 1, 65535, &number);
}
} // namespace

// ---------------------------------------------------------------------------
// The animation-speed cap

void setMaxDebugAnimSpeed(float cap)
{
    // The cap is kept for later and also applied at once: with a cap of 16 a running speed of 20
    // becomes 16, and a speed of 2 stays.
    g_application.maxDebugAnimSpeed = cap;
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
    scene = new eScene();
    // The newest application becomes the current one. The destructor clears _Current only if it
    // still points to the object being destroyed, so an older application can go without
    // disturbing a newer one.
    _Current = this;
    ++_InstanceCount;
    char logName[] = "engine_log";
    eLogf_Init(logName, false);
    resetFPS();
    tempArea_init();
}

eScene* eApplication::getScene() const
{
    // The member is a reference to a general counted object, so the class is tested before the
    // cast. Callers have to expect null, both for no scene and for an object of another class.
    eRefCounter* s = scene.get();
    return s && s->instanceOf(&eScene::_TypeInfo) ? static_cast<eScene*>(s) : nullptr;
}

eObserver* eApplication::getObserver()
{
    eRefCounter* o = observer.get();
    return o && o->instanceOf(&eObserver::_TypeInfo) ? static_cast<eObserver*>(o) : nullptr;
}

eApplication::~eApplication()
{
    // The resource factory empties itself here once it exists.
    if (_Current == this)
    {
        // Cleared first, so the billboard and pivot hooks find no observer while the rest is taken
        // down.
        _Current = nullptr;
        // The global fonts live as long as the application that made them.
        deleteTheFont();
    }
    --_InstanceCount;
    if (_SoundHooks.removeSmplsAndTerminate)
        _SoundHooks.removeSmplsAndTerminate();
    scene = nullptr;
    postDrawCallbacks.empty();
    if (_NetHooks.stop)
        _NetHooks.stop();
    // The log closes after sound, scene and network have been ended, so it is still open for what
    // they report.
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
    // One bit per button: button 2 sets the value 4, and its release clears that bit alone, so
    // buttons held together stay apart. The number must not be negative or reach the width of an
    // int, where the shift is undefined.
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
    // A new free observer named "$observer" at the origin, attached to the
    // scene after the old one was detached.
    if (eObserver* old = getObserver())
        old->detach();
    eObserver* o = new eObserver(eString("$observer"), ePoint3(0.0f), 0.0f, 0.0f);
    o->setName(eString("$observer"));
    // Without a scene the new observer stays unattached and is held by the member alone.
    if (eScene* s = getScene())
        s->attachChild(o, -1);
    // Assigned before defaultObserver(), which finds the observer through this member and would
    // otherwise set up the old one.
    observer = o;
    defaultObserver();
}

void eApplication::defaultObserver()
{
    if (eObserver* obs = getObserver())
    {
        obs->setPersp(75.0f);
        obs->setRange(16.0f, 220000.0f);
        obs->localSRP.position = ePoint3(0.0f, -1536.0f, 768.0f);
        obs->setPitchYaw(30.0f, 0.0f);
    }
}

void eApplication::defaultOrthoObserver()
{
    if (eObserver* o = getObserver())
    {
        o->setOrtho(-200.0f, 200.0f, -200.0f, 200.0f);
        o->setRange(16.0f, 220000.0f);
    }
}

void eApplication::loadScene(const eString& name, bool postLoad)
{
    g_application.showMessageTimer = 0.0f;
    displayLoadingScreen();
    const eString empty = theGlobalSettings.getOutputARName("levels\\empty");
    if (strcasecmp(name.c_str(), empty.c_str()) == 0)
    {
        // The empty level returns before postLoadActions(), so postLoad makes no difference to it.
        scene = newEmptyLevelScene();
        return;
    }
    eArchive ar;
    eObject* root = ar.load(name.c_str(), eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    // Catches both a failed load and a root of another class; the cast below relies on this test.
    if (!root || !root->instanceOf(&eScene::_TypeInfo))
        errorf("eApplication::loadScene(): '%s' holds no scene.", name.c_str());
    scene = static_cast<eRefCounter*>(root);
    if (postLoad)
        postLoadActions(getScene());
}

void eApplication::load(const eString& name, bool)
{
    // Dropping this reference first lets the old scene go before the new one is read, instead of
    // holding both during the load. Until loadScene() assigns the new one, getScene() returns
    // null.
    scene = nullptr;
    loadScene(name, true);
    if (eCollisionMgr* mgr = eCollisionMgr::of(getScene()))
        mgr->dump(logStream(), false, "APP/1");
}

void eApplication::uploadProxies(unsigned int mask, bool flag)
{
    if (noProxy)
    {
        // With -noproxy the upload still runs, but with an empty mask and no flag, and the
        // no-collision bits are still set up afterwards.
        mask = 0;
        flag = false;
    }
    if (eScene* s = getScene())
    {
        // The proxies bring the no-collision bits of what they load.
        eProxy::uploadProxies(s, mask, flag);
        setupNoCollisionFlags(s);
    }
    if (eCollisionMgr* mgr = eCollisionMgr::of(getScene()))
        mgr->dump(logStream(), false, "APP/2");
}

void eApplication::preMainLoop()
{
    if (eScene* s = getScene())
    {
        eXRefManager::compileMgr();
        compileScene(s);
    }
}

void eApplication::preWindowClose()
{
    // The window closes: the level's textures leave the graphics processor.
    if (eScene* s = getScene())
        unloadMaterials(s);
    eInputManager::terminate();
}

// ---------------------------------------------------------------------------
// Options and init

int eApplication::parseOption(const eString& option)
{
    // The tests run from top to bottom and the first that fits takes the option. The result 1
    // means taken; 0 lets offerOption() ask the registered classes. Through parseOptions() the
    // text arrives in lower case unless it starts with "-k".
    const char* o = option.c_str();
    const int n = option.length();
    int number = 0;
    if (option == "-f")
        fastFont = true;
    else if (option == "-noproxy")
        noProxy = true;
    else if (option == "-ml")
        enableMemoryLeakCheck();
    else if (n == 3 && o[0] == '-' && o[1] == 'k')
        esetKeyToggleCount(static_cast<unsigned char>(o[2]), 1);
    else if (n >= 5 && o[0] == '-' && o[1] == 'k' && o[3] == '=')
    {
        char key = 0;
        int count = 0;
        // Both the key and the number have to be read: "-kd=3" sets the count of 'd' to 3. The
        // count keeps its low eight bits, so 300 becomes 44. "-kd=" is too short for this branch
        // and ends up as not recognised here.
        if (std::sscanf(o, "-k%c=%i", &key, &count) != 2)
            errorfAt("Application", __LINE__, "-k option format must be -kx or -kx=n");
        esetKeyToggleCount(static_cast<unsigned char>(key), count & 0xFF);
    }
    // "-p" with a number selects the plot mode; "-play", "-pc" and the like
    // go on to the tests below.
    else if (option.startsWith("-p") && std::sscanf(o, "-p%i", &number) == 1)
    {
        // updateFPS() takes this count modulo 13 as its plot mode, so "-p5" selects mode 5 and
        // "-p14" mode 1. The window size is set as well, so that the plots are shown without a
        // further key option.
        esetKeyToggleCount('\\', number & 0xFF);
        plotWindowSize = 2;
    }
    else if (option.startsWith("-glevm="))
    {
        if (std::sscanf(o, "-glevm=%i", &number) != 1)
            errorfAt("Application", __LINE__, "-glevm option format must be -glevm=n");
    }
    else if (option.startsWith("-ml=0x"))
    {
        // The address is only compared by the leak checker, never followed.
        unsigned long long address = 0;
        // The prefix "-ml=0x" has six characters, so reading starts at the first hexadecimal
        // digit. If none is found, the leak check is not enabled by this option.
        if (std::sscanf(o + 6, "%llX", &address) == 1)
        {
            enableMemoryLeakCheck();
            setMemLeakChkPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
            dprintf(" mem leak chk ptr set to: %llX\n", address);
        }
        else
            dprintf(" cannot parse mem leak chk ptr \"%s\".\n", o);
    }
    else if (option == "-nosound")
    {
        // The flag is set even if no sound module has installed its hook, so code that runs later
        // can still read it.
        g_application.isNoSound = true;
        if (_SoundHooks.setNoSound)
            _SoundHooks.setNoSound();
    }
    else if (option == "-edv" || option == "-ddv")
        g_node.eNode_IsDumpVisCtrlEnabled = option == "-edv";
    else if (option == "-edc")
        eTransform::_IsDumpCtrlEnabled = true;
    else if (option == "-edx" || option == "-ddx")
        eTransform::_IsDumpSRPEnabled = option == "-edx";
    else if (option == "-evrf")
        eFS::enableVerboseRemoteFiles();
    else if (option == "-evlf")
        eFS::enableVerboseLocalFiles();
    else if (option.startsWith("-evf"))
    {
        eFS::enableVerboseRemoteFiles();
        eFS::enableVerboseLocalFiles();
        // The limit is given in units of 1024: "-evf-ge4" sets it to 4096. Plain "-evf" switches
        // on both kinds of messages and leaves the limit alone.
        if (std::sscanf(o, "-evf-ge%d", &number) == 1)
            eFS::setVerboseMinLimit(number * 1024);
    }
    else if (option.startsWith("-fdt="))
        g_application.fdt = float(std::atof(o + 5));
    else if (option.startsWith("-animspeed="))
    {
        float v = 0;
        if (std::sscanf(o, "-animspeed=%f", &v) != 1)
            errorfAt("Application", __LINE__, "-animspeed format must be -animspeed=f");
        animSpeed = v;
    }
    else if (option == "-net")
    {
        // An empty host name together with hostNameSet means that this machine serves the game;
        // init() tests for this pair. The number of players is raised to 2 if it was lower, and a
        // larger request is kept.
        theNetOptions.hostName = "";
        theNetOptions.hostNameSet = true;
        if (theMPGame.requestedPlayers <= 1)
            theMPGame.requestedPlayers = 2;
    }
    else if (option.startsWith("-net="))
    {
        // A port the game could never join (0, "27351x", past 65535) is
        // refused here, not waited on for the join's whole time.
        if (!isHostAndPort(o + 5))
            errorfAt("Application", __LINE__,
                     "%s: bad value; accepted values: HOST, HOST:PORT or [IPV6HOST]:PORT, PORT a UDP port 1 to 65535.",
                     o);
        // "-net=" without a value gets the loopback address. An empty name would mean serving the
        // game, as "-net" does, instead of joining one.
        theNetOptions.hostName = n > 5 ? eString(o + 5) : eString("127.0.0.1");
        theNetOptions.hostNameSet = true;
    }
    else if (option == "-dedicated")
        theNetOptions.localView = false;
    else if (option.startsWith("-netport="))
    {
        // The whole value is the number: "27351x" or a number past 65535
        // is refused, never read as a port it does not name.
        long port = 0;
        if (!osOptionNumber(o + 9, 1, 65535, &port))
            errorfAt("Application", __LINE__, "%s: bad value; accepted values: a UDP port number, 1 to 65535.", o);
        g_netPort.port = int(port);
    }
    else if (option == "-logpkts")
        theNetOptions.logPackets = true;
    else if (option == "-nethostonly")
        theNetOptions.hostOnlyControl = true;
    else if (option == "-record")
        theNetOptions.recordDemo = true;
    else if (option == "-play")
        theNetOptions.playDemo = true;
    else if (option == "-write")
        g_application.writeDemoAsBitmaps = true;
    else if (option.startsWith("-z") || option.startsWith("-Z"))
    {
        if (o[1] == 'Z')
            esetKeyToggleCount('Z', 1);
        // Each digit after the letter enables one mode, so "-z13" enables modes 1 and 3, not mode
        // 13. A wrong character is reported and the ones after it are still read.
        for (int i = 2; i < n; ++i)
        {
            if (o[i] >= '0' && o[i] <= '9')
                theTrash.enableMode(o[i] - '0');
            else
            {
                const char bad[2] = {o[i], 0};
                warningf("WARNING: [%s]: invalid trash mode '%s'\n", o, bad);
            }
        }
    }
    else if (option == "-dvis" || option == "-automatic")
    {
    }
    else
        return 0;
    // "-dvis" and "-automatic" arrive here with nothing done. They count as taken, so they are
    // neither offered to the classes nor warned about.
    return 1;
}

bool eApplication::offerOption(const eString& s)
{
    if (parseOption(s))
        return true;
    // This reference keeps the string alive until the last handler has been asked.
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
        // The handler is called with no object, as a question to the class. The answer -1 means
        // the option is unknown to it, 0 means it is taken and nobody else is asked, and any other
        // value means it is taken but the remaining classes still get to see it.
        const int answer = t->handler(nullptr, &msg);
        if (answer == -1)
            continue;
        recognised = true;
        if (answer == 0)
            break;
    }
    return recognised;
}

void eApplication::parseOptions(int argc, char** argv)
{
    bool tracker = false;
    for (int i = 1; i < argc; ++i)
    {
        eString s(argv[i]);
        // Key toggles tell upper from lower case, as init() does with 'f' and 'F', so "-kF" must
        // keep its letter. Other options are matched in lower case, and their values are lowered
        // too.
        if (!s.startsWith("-k"))
            s.makeLower();
        if (s == "-memorytracker")
            tracker = true;
        if (s == "-memorytrackerwii")
        {
            tracker = true;
            continue;
        }
        // "-memorytracker" is the loop's own even when no class takes it.
        if (!offerOption(s) && s != "-memorytracker")
            warningf("WARNING: option \"%s\" not recognized by any class. See --help.\n", s.c_str());
    }
    // Switches of a network game that has not been asked for say so.
    if (theNetOptions.recordDemo && !theNetOptions.hostNameSet)
        warningf("WARNING: -record is ignored: a demo is recorded by a client of a network game (-net=HOST).");
    // These two tests wait until the loop is done, because -net may stand after the switch that
    // needs it.
    if (!theNetOptions.localView && !theNetOptions.hostNameSet)
        warningf("WARNING: -dedicated is ignored: it serves a network game without a player (-net).");
    if (!tracker)
        eMemoryTracker::disable();
}

int eApplication::init()
{
    static eMemoryTracker::Entry* initScope = nullptr;
    static eMemoryTracker::Entry* fontScope = nullptr;
    eMemoryTracker::push("eApplication::init()", initScope);
    eMemoryTracker::push("createTheFont", fontScope);
    // Without the font system the mode is 2 and fastFont has no say; otherwise it is 0 for the
    // fast font and 1 for the normal one.
    createTheFont(!fontSystem ? 2 : (fastFont ? 0 : 1));
    eMemoryTracker::pop();
    // The C library's generator is seeded as the console seeds it; nothing
    // whose result is kept depends on it.
    std::srand(unsigned(timerStart() & 0xFFFFFFFFu));
    theLang.load();
    createObserver();
    // A network game the command line asks this machine to serve, that
    // cannot be served, ends the run: the driver has said why. (A client
    // whose host does not answer is warned about and plays on alone.)
    if (_NetHooks.start && !_NetHooks.start(true) && theNetOptions.hostNameSet && theNetOptions.hostName.length() == 0)
        errorf("-net: this machine cannot serve the network game; the game ends.");
    // The options have so far only set toggle counts; here they take effect. With both 'f' and 'F'
    // set and no size chosen before, the size goes to 1 and then to 2.
    if (eisKeyToggled('f'))
        togglePlotWindowSize(1);
    if (eisKeyToggled('F'))
        togglePlotWindowSize(2);
    if (eisKeyToggled('d'))
        toggleStatisticMode();
    eMemoryTracker::pop();
    return 1;
}

// ---------------------------------------------------------------------------
// Statistics

void eApplication::resetFPS()
{
    // The minimum starts high and the maximum at 0, so a first frame at, say, 60 frames per second
    // replaces both.
    fpsMin = 999.0f;
    fpsMax = 0.0f;
    fpsAverage = 0.0f;
    fpsFrames = 0;
    fpsTimeSum = 0.0f;
    plotSample = 0;
}

void eApplication::updateFPS(float dt)
{
    ApplicationState& a = g_application;
    // Modes 0, 9 and 10 have curves of their own; the others plot the user values. While anything
    // is frozen only mode 0 goes on recording, and the curves of the other modes stand still.
    const int mode = egetKeyToggleCount('\\') % 13;
    if (frozenMask == 0 || mode == 0)
    {
        // plotSample counts on and the remainder picks the slot, so the oldest sample is
        // overwritten. The two-dimensional curves below use the same count with their own length.
        const int i = plotSample % PLOT_SAMPLES;
        auto put = [i](float* ring, const char*& name, const char* label, float v) {
            ring[i] = v;
            name = label;
        };
        if (mode == 0)
        {
            // The rate is raised by the last vertical-sync time: with dt = 1/60 and a
            // lastVSyncTime of 1/600 the curve shows 60 * 1.1 = 66.
            put(a.userYDatas, a.userYName, "fps", (1.0f / dt) * (1.0f + 60.0f * a.lastVSyncTime));
            put(a.userWDatas, a.userWName, "ode", 5000.0f * g_collisionDebug.lastOdeTime);
            put(a.userRDatas, a.userRName, "tavik", 5000.0f * a.lastTavikTime);
            put(a.userBDatas, a.userBName, "draw", 5000.0f * a.lastDrawTime);
            // The measured times contain one another, so the inner ones are taken off: update
            // loses actors and physics, and actors loses the part that has its own curve. With
            // times of 0.010, 0.004 and 0.002 for update, actors and physics, this curve shows
            // 5000 * 0.004 = 20.
            put(a.userGDatas, a.userGName, "update", 5000.0f * (a.lastUpdateTime - a.lastActorsTime - g_collisionDebug.lastOdeTime));
            put(a.userPDatas, a.userPName, "actors", 5000.0f * (a.lastActorsTime - a.lastTavikTime));
            put(a.userTDatas, a.userTName, "vu1", 5000.0f * a.lastVU1Time);
            a.lastActorsTime = a.lastUpdateTime = a.lastTavikTime = 0.0f;
        }
        else if (mode == 9)
        {
            // The script counters, each lifted to a band of its own.
            const ScriptCountersState& c = g_scriptCounters;
            // Offset and divisor together set a curve's band. The property lookups, for example,
            // start at 5 and reach the next band at 15 after 100 of them, since 5 + 100 / 10 = 15.
            put(a.userYDatas, a.userYName, " 0 + State_enter_Count * 10.0", float(c.stateEnters) * 10.0f);
            put(a.userBDatas, a.userBName, " 5 + State_findProp_Count / 10.0", 5.0f + float(c.propLookups) / 10.0f);
            put(a.userGDatas, a.userGName, "15 + _streq_Count / 100.0", 15.0f + float(c.nameTests) / 100.0f);
            put(a.userRDatas, a.userRName, "25 + _strneq_Count / 100.0", 25.0f + float(c.caseFreeNameTests) / 100.0f);
            put(a.userPDatas, a.userPName, "35 + eObject_SendCount / 2.0", 35.0f + float(eObject_SendCount) / 2.0f);
            put(a.userWDatas, a.userWName, "50 + actors", 50.0f + 5000.0f * a.lastActorsTime);
            a.lastUpdateTime -= a.lastActorsTime;
            // Cleared once plotted, so the next sample shows what has been counted since this one.
            // Mode 10 does the same with the collision counters.
            g_scriptCounters = ScriptCountersState{};
            eObject_SendCount = 0;
            a.lastActorsTime = 0.0f;
        }
        else if (mode == 10)
        {
            // The collision counters: the broad phase's visits, then the
            // character query's, each lifted to a band of its own.
            put(a.userYDatas, a.userYName, "iterateColliders ", float(g_collisionDebug.iterateColliders));
            put(a.userBDatas, a.userBName, "1 + d iterateColliders*10 ", 1.0f + float(g_collisionDebug.shapeIterateColliders) * 10.0f);
            put(a.userGDatas, a.userGName, "10+d isectMesh", 10.0f + float(g_collisionDebug.shapeMeshTests));
            put(a.userRDatas, a.userRName, "20+d isectCylNode*5", 20.0f + float(g_collisionDebug.shapeCylinderTests) * 5.0f);
            put(a.userPDatas, a.userPName, "30+d isectSphNode/5", 30.0f + float(g_collisionDebug.sphereTests) / 5.0f);
            put(a.userWDatas, a.userWName, "g_collisionDebug.swapCalls", float(g_collisionDebug.swapCalls));
            g_collisionDebug.iterateColliders = g_collisionDebug.shapeIterateColliders = g_collisionDebug.shapeMeshTests = 0;
            g_collisionDebug.shapeCylinderTests = g_collisionDebug.sphereTests = 0;
            g_collisionDebug.swapCalls = 0;
        }
        else
        {
            // Both tables list the colours in the same order, so index k pairs a ring with its
            // value; a change to one needs the same change to the other. A value is cleared after
            // recording, except in dead frames: tick() then runs no sub-steps that could set it
            // again, and the curve stays level.
            float* rings[7] = {a.userYDatas, a.userBDatas, a.userGDatas, a.userRDatas, a.userPDatas, a.userWDatas, a.userTDatas};
            float* values[7] = {&a.userYData, &a.userBData, &a.userGData, &a.userRData, &a.userPData, &a.userWData, &a.userTData};
            for (int k = 0; k < 7; ++k)
            {
                rings[k][i] = *values[k];
                if (deadFrames == 0)
                    *values[k] = 0.0f;
            }
        }
        const int j = plotSample % PLOT_2D_SAMPLES;
        a.user2dRDatas[j] = a.rwPadLeftStick;
        a.user2dGDatas[j] = a.gwPadLeftStick;
        a.user2dWDatas[j] = a.wwPadLeftStick;
        a.user2dYDatas[j] = a.ywPadLeftStick;
        ++plotSample;
    }

    // dt must not be 0 here; clampFrameTime() sees to that for calls that come through frame().
    const float f = 1.0f / dt;
    if (f < fpsMin)
        fpsMin = f;
    if (f > fpsMax)
        fpsMax = f;
    ++fpsFrames;
    fpsTimeSum += dt;
    // The average is taken from the summed time of 18 frames, not from their single rates: 18
    // frames in 0.3 seconds give 60. Between two such blocks the last result stays in place.
    if (fpsFrames >= 18)
    {
        fpsAverage = 18.0f / fpsTimeSum;
        fpsFrames = 0;
        fpsTimeSum = 0.0f;
    }
}

void eApplication::togglePlotWindowSize(int size)
{
    // Asking for the size already shown turns the plots off: 2 after 2 gives 0, while 2 after 1
    // gives 2.
    plotWindowSize = plotWindowSize == size ? 0 : size;
}

// ---------------------------------------------------------------------------
// Camera quick save

namespace
{
const char OBSERVER_QUICKSAVE[] = "observer.ar";
} // namespace

bool eApplication::writeQuickSave(const char* name, eArchive& ar)
{
    if (!saveWriteFile(name, ar.data(), ar.length()))
    {
        warningf("WARNING: archive '%s' could not be saved in '%s': %s\n", name, saveGetRoot(), std::strerror(errno));
        return false;
    }
    // The file itself has been written at this point, so a folder that could not be synced brings
    // a warning but still counts as a success.
    if (const int err = saveLastFolderSyncError())
        warningf("WARNING: archive '%s' saved in '%s', but the save folder could not be synced (%s).\n", name,
                 saveGetRoot(), saveErrorText(err));
    else
        dprintf("archive '%s' saved.\n", name);
    return true;
}

bool eApplication::readQuickSave(const char* name, std::vector<unsigned char>& bytes, int minimum, int current)
{
    if (!saveReadFile(name, bytes))
    {
        // No quick save yet is no news; anything else is said.
        if (saveLastError() != ENOENT)
            warningf("WARNING: quick save '%s' cannot be read: %s; it is left alone.\n", saveHostPath(name).c_str(),
                     saveErrorText(saveLastError()));
        return false;
    }
    // A file that is not a quick save of an accepted version is refused
    // before anything of the running game is overwritten.
    int version = -1;
    // The magic number is in the first four bytes and the version in the next four, both
    // little-endian. A file shorter than 12 bytes keeps version -1 and fails the test against the
    // minimum that quickLoad() passes.
    if (bytes.size() >= 12)
        version = int(getLE32(bytes.data() + 4));
    const unsigned int magic = bytes.size() >= 4 ? getLE32(bytes.data()) : 0;
    if (magic != eArchive::MAGIC || version < minimum || version > current)
    {
        warningf("WARNING: archive '%s' is not a quick save that can be read; it is left alone.\n", name);
        return false;
    }
    return true;
}

void eApplication::quickSave()
{
    eRefCounter* o = observer.get();
    if (!o)
        return;
    eArchive ar;
    // Version 20 is also the newest that quickLoad() accepts, so both places have to be changed
    // together.
    ar.saveBegin(20, true);
    o->serialize(ar);
    // The archive is closed before its bytes are handed over for writing.
    ar.saveClose();
    writeQuickSave(OBSERVER_QUICKSAVE, ar);
}

void eApplication::quickLoad()
{
    // Needs the matching endLoad() below, so a failed read skips the block instead of returning
    // early.
    eFS::startLoad();
    std::vector<unsigned char> bytes;
    eRefCounter* o = observer.get();
    if (o && o->instanceOf(&eObserver::_TypeInfo) && readQuickSave(OBSERVER_QUICKSAVE, bytes, 6, 20))
    {
        eArchive ar;
        ar.loadFromMemory(bytes.data(), bytes.size(), OBSERVER_QUICKSAVE);
        ar.loadBegin(6, 20, true);
        o->serialize(ar);
        // Archives older than version 20 carry one more flag after the observer's data. It has to
        // be read at this point, before the archive is closed, and is then handed to the observer.
        if (ar.getVersion() < 20)
        {
            bool lookAt = false;
            ar << lookAt;
            static_cast<eObserver*>(o)->setLookAt0(lookAt);
        }
        ar.loadClose();
        dprintf("archive '%s' loaded.\n", OBSERVER_QUICKSAVE);
    }
    eFS::endLoad();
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
    // Gets the frame's time before slowRate or fdt change it. The draw and update times it plots
    // are those of the previous frame, since this frame's are measured further down.
    updateFPS(dt);

    if (!isLocalView())
        gleClear3f(0.5f, 0.5f, 0.5f);
    else
    {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        if (eScene* s = getScene())
            for (int i = 0; i < 3; ++i)
                rgb[i] = s->backgroundColor[i];
        gleClear3f(rgb[0], rgb[1], rgb[2]);
    }

    // A frozen game still runs while single steps are left: with singleSteps at 2 it runs two
    // frames and then stands. Dead frames also stop the simulation but do not count as paused.
    const bool paused = frozenMask != 0 && singleSteps <= 0;
    const bool active = !paused && deadFrames == 0;
    if (active)
        dt *= slowRate;
    g_application.tickDelta = dt;

    // Time is 0 for a new application and after restartScene(). One update runs before the first
    // picture, so that the scene is not drawn in its untouched state. Setting time to 1/60 keeps
    // the block from running again. It tests paused, not active, so dead frames do not hold it
    // back.
    if (!paused && time == 0.0f)
    {
        eInputManager::update();
        update(1.0f / 60.0f, 0.0f);
        time = 1.0f / 60.0f;
        // Sent after that first update and before draw(), so the first picture is already taken
        // from the level's own camera if it has one.
        eObject* camera = findDefaultCamera(getScene());
        if (camera && observer)
            sendr(observer.get(), "cut_to_camera", static_cast<eRefCounter*>(camera));
    }

    draw();
    issueCopyFramebuffer();
    // Read after drawing and just before the sub-steps, so they work with the latest input.
    eInputManager::update();

    // A fixed step in thirtieths of a second replaces the measured time and also overrides
    // slowRate: an fdt of 1 gives 1/30 however long the frame took. animSpeed still applies.
    if (g_application.fdt != 0.0f)
        dt = g_application.fdt / 30.0f;

    // A rate or speed of 0 (or below) runs no sub-step: the step length stays
    // 0 instead of 0 / 0.
    float total = dt * animSpeed;
    if (!(total > 0.0f))
        total = 0.0f;
    // Keeps a sub-step at or below 1/14.9 second. A frame of 1/15 second gives 14.9 / 15 = 0.993
    // and so one step; at an animSpeed of 2 it gives 1.987 and so two steps of 1/15. A factor of
    // exactly 15 could tip over to an extra step by rounding.
    const int n = int(std::ceil(14.9f * total));
    const float sub = n > 0 ? total / float(n) : 0.0f;

    if (active)
    {
        // A frozen game gets here by way of a single step, so one is used up. An unfrozen one
        // drops what is left, or a later freeze would first run through the old steps.
        if (frozenMask != 0)
            --singleSteps;
        else
            singleSteps = 0;
        theTrash.start();
        stepDt = sub;
        // The network hooks enclose the whole group of sub-steps and get the frame's total time.
        // They are called even when n is 0 and no sub-step runs.
        if (_NetHooks.preUpdate)
            _NetHooks.preUpdate(total);
        beginUpdateEvent();
        const uint64_t t0 = timerStart();
        for (int i = 1; i <= n; ++i)
        {
            // Advanced before the call, so update() receives the time at the end of its sub-step.
            time += sub;
            update(stepDt, time);
        }
        g_application.lastUpdateTime = timerStop(t0);
        endUpdateEvent();
        if (_NetHooks.postUpdate)
            _NetHooks.postUpdate(total);
    }
    else
    {
        // No update() runs in this branch, so the animation step is set here, in frames at 30 per
        // second: a sub of 1/60 gives 0.5.
        stepDt = sub;
        if (eScene* s = getScene())
            s->anim.setDelta(30.0f * sub);
    }
    // Counted down after use, so a deadFrames of 2 holds the simulation for two frames and the
    // third one runs.
    if (deadFrames > 0)
        --deadFrames;
}

void eApplication::update(float dt, float t)
{
    if (isNetClientWaiting())
        return;
    if (eDrawContext::_Current)
        eDrawContext::_Current->texAnimTime = 30.0f * t;
    // A client without a slot still gets the texture time set above, but no callbacks, physics or
    // scene update. A waiting client has already left before that.
    if (_NetHooks.isClientWithoutSlot && _NetHooks.isClientWithoutSlot())
        return;
    // Set ahead of the callbacks and the physics step, so that code run by them finds the length
    // of the present sub-step.
    if (eScene* s = getScene())
        s->anim.setDelta(30.0f * dt);
    preUpdateAllCallbacks();
    // The physics world steps once per simulation sub-step, before the scene.
    invokeOdeWorldStep(dt);
    // The scene counts in frames at 30 per second, unlike the physics step, which gets seconds: dt
    // = 1/60 becomes 0.5 and t = 2 becomes 60.
    if (eScene* s = getScene())
        s->update(30.0f * dt, 30.0f * t);
    postUpdateAllCallbacks();
}

void eApplication::draw()
{
    // A missing local view is not enough to skip drawing; the machine must also be the server. On
    // this return and the next one lastDrawTime keeps its earlier value.
    if (!isLocalView() && _NetHooks.isMPServer && _NetHooks.isMPServer())
        return;
    if (showConnectingInfo())
        return;
    beginDrawEvent();
    const uint64_t t0 = timerStart();
    eDrawContext* dc = eDrawContext::_Current;
    if (dc)
    {
        // Has its end() at the bottom of the block, so nothing in between may return early. The
        // callbacks, plots and texts come after the scene inside this pair, with the notice last.
        dc->modelview.begin();
        if (eScene* s = getScene())
            theMPGame.draw(dc, s); // every player viewport
        else
        {
            // Without a scene the frame is still bracketed by the draw context.
            dc->beginFrame(nullptr);
            dc->endFrame();
        }
        runAll(postDrawCallbacks, [dc](ePostDrawCallback* c) { c->postDraw(dc); });
        drawPlots();
        drawDetailedGeomStatistic();
        drawBuildVersions();
        drawSpeed();
        drawTimeline();
        drawNotice(dc);
        dc->modelview.end();
    }
    g_application.lastDrawTime = timerStop(t0);
    endDrawEvent();
}

void eApplication::postTick()
{
    // postTick() is also called while the HOME menu is open, so the sounds of paused emitters and
    // the flip go on when tick() is left out.
    if (scene && _SoundHooks.updateSoundsFromPausedEmiters)
        _SoundHooks.updateSoundsFromPausedEmiters(getScene());
    // Drawn before the flip, to belong to the picture about to be shown. The post-tick callbacks
    // run after the flip.
    drawMiniStatistics();
    gleFlip();
    if (scene)
        runAll(postTickCallbacks, [](ePostTickCallback* c) { c->postTick(); });
}

float eApplication::clampFrameTime(float dt) const
{
    // A played demo written as pictures advances one picture's time per
    // frame, however long the frame took.
    if (g_application.writeDemoAsBitmaps || g_application.recordMovie)
        return 1.0f / 30.0f;
    // Zero and negative times also end up here; the lower limit keeps 1 / dt in updateFPS()
    // finite.
    if (dt < 0.0001f)
        return 0.0001f;
    // A frame that took half a second counts as 1/15 with the default limit, so the game slows
    // down instead of jumping ahead.
    if (dt > maxFrameDt)
        return maxFrameDt;
    return dt;
}

void eApplication::frame(float dt)
{
    // Taken before anything else, so that it marks the start of the frame.
    _StartFrameUS = udpClockUS();
    maybeBeginHomeMenu();
    dt = clampFrameTime(dt);
    g_frameGlue.printStats = 0;
    preTick();
    if (!isHomeMenuActive())
        tick(dt);
    else
    {
        // The game stands still under the HOME menu; only the pads and the
        // menu run.
        eInputManager::update();
        updateHomeMenuDvdStatus();
        updateHomeMenu();
    }
    postTick();
    postFrame();
}

void eApplication::restartScene()
{
    // Clears the restart bit alone; a freeze for another reason outlasts the restart.
    frozenMask &= ~unsigned(FREEZE_RESTART);
    if (eDrawContext::_Current)
        eDrawContext::_Current->texAnimTime = 0.0f;
    theTrash.empty();
    preRestartAllCallbacks();
    if (_SceneHooks.staticPoolRestart)
        _SceneHooks.staticPoolRestart();
    theVisMask = 0xFFFFFFFF;
    // A time of 0 makes the next tick() that is not paused run its first update and the cut to the
    // level's camera again.
    time = 0.0f;
    slowRate = 1.0f;
    deadFrames = 0;
    if (eScene* s = getScene())
        s->restart(nullptr);
    informationf("  -------------------------------.launch.------------------------------");
    // Every actor gets its launch after the whole scene has restarted, so
    // what it starts (a herd, a customised look) sees the others restarted.
    if (eScene* s = getScene())
        launchScene(s);
    // Told last, when the scene has been restarted and launched.
    if (_NetHooks.restart)
        _NetHooks.restart();
}

void eApplication::restartMinigame()
{
    // With an active network viewport the restart is requested from the network module instead of
    // being done here. If either hook is missing, the scene restarts locally.
    if (_NetHooks.hasActiveViewport && _NetHooks.hasActiveViewport() && _NetHooks.requestRestart)
        _NetHooks.requestRestart();
    else
        restartScene();
}
