#include "engine/app/Startup.h"
#include "engine/app/NetDrv.h"

#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/app/HomeMenu.h"
#include "engine/app/InputManager.h"
#include "engine/app/Reset.h"
#include "engine/app/StartupStages.h"
#include "engine/app/Video.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/NgEnumDesc.h"
#include "engine/core/Msg.h"
#include "engine/core/OptionsFile.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "platform/audio/audio.h"
#include "platform/audio/audioDevice.h"
#include "platform/disc/disc.h"
#include "platform/options/options.h"
#include "platform/save/save.h"
#include "platform/os/os.h"
#include "platform/pad/keymap.h"
#include "platform/pad/pad.h"
#include "platform/pad/padLive.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "platform/video/videoWindow.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TextBounds.h"
#include "engine/app/PanicScreen.h"
#include "engine/core/String2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

constinit StartupState g_startup;

namespace
{
// The disc's options file, the first file a start reads.
const char* const kOptionsFile = "media/morlakin2.ini";
} // namespace

namespace
{
// The frame limit, the draw context of the running loop, and where a
// program started again by the reset button carries on (the frame index and
// the count of shown frames; 0, 0 on a first start). They live from
// start-up to the end of the loop. The host options that start devices
// after the others are read: the key map named by -keymap= ("" for the
// default keys.ini) and whether an input script drives the remotes. The
// command line's stand-ins are writable, as argv is.
struct StartupLocalState
{
    uint32_t frameLimit = 0;
    uint32_t resumeFrame = 0;
    uint32_t resumeShown = 0;
    eRef<eDrawContext> drawContext;
    std::string keymapPath;
    bool padScript = false;
    // The window was lost with its display: the run ends with status 1.
    bool windowLost = false;
    // A file the options asked for (-wav=, -textbounds=) was not written
    // whole: so does the run.
    bool outputFailed = false;
    char dot[2] = ".";
    char* dotArgv[2] = {dot, nullptr};
    char fluffy[8] = "-fluffy";
};
StartupLocalState g_startupLocal;

// The host options answer the options broadcast, so that the game does not
// warn about them when they reach it with the rest of the command line.
class eHostOptions : public eObject
{
    E_TYPE(eHostOptions)
    E_HANDLER(eHostOptions)
};
} // namespace

E_TYPE_IMPL(eHostOptions, eObject, 0xFFFFFFFF, TYPE_ABSTRACT, eHostOptions::handler, nullptr, 0)

namespace
{
bool isHostOptionName(const char* arg)
{
    const optInfo* o = optFind(arg);
    return o && (o->flags & OPT_HOST);
}

// A bad value names the values the option accepts, or its form.
[[noreturn]] void badValue(const char* arg)
{
    const optInfo* o = optFind(arg);
    const char* accepted = o ? optAccepted(o->name) : "";
    if (accepted[0])
        errorf("%s: bad value; accepted values: %s.", arg, accepted);
    if (o)
        errorf("%s: bad value; expected %s%s: %s.", arg, o->name, o->value, o->help);
    errorf("%s: bad value.", arg);
}
} // namespace

int eHostOptions::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eString2::_TypeInfo) && isHostOptionName(static_cast<eString2*>(v)->value.c_str()))
            return 1;
        return -1;
    }
    return eObject::handler(self, msg);
}

bool engineHostOption(const char* arg)
{
    if (!isHostOptionName(arg))
        return false;
    // Real-time pacing also runs the sound mixer by the clock.
    if (strcasecmp(arg, "-realtime") == 0)
        audioSetRealtime(true);
    if (discParseOption(arg) || vidParseOption(arg) || saveParseOption(arg) || audioDeviceParseOption(arg))
        return true;
    if (audioParseOption(arg))
    {
        if (audioLastError()[0])
            errorf("%s", audioLastError());
        return true;
    }
    if (const char* keys = osOptionValue(arg, "-keymap="))
    {
        g_startupLocal.keymapPath = keys;
        return true;
    }
    if (const char* texts = osOptionValue(arg, "-textbounds="))
    {
        textBoundsOpen(texts);
        return true;
    }
    if (scParseOption(arg))
    {
        if (scLastError()[0])
            errorf("%s", scLastError());
        return true;
    }
    if (const char* what = osOptionValue(arg, "-sigint="))
    {
        if (strcasecmp(what, "quit") == 0)
            osSetInterruptIsReset(false);
        else if (strcasecmp(what, "reset") == 0)
            osSetInterruptIsReset(true);
        else
            badValue(arg);
        return true;
    }
    if (const char* script = osOptionValue(arg, "-pads="))
    {
        if (!padLoadScript(script))
            errorf("input script %s", padLastError());
        g_startupLocal.padScript = true;
        return true;
    }
    if (const char* frames = osOptionValue(arg, "-frames="))
    {
        long n = 0;
        if (!osOptionNumber(frames, 0, 0x7FFFFFFF, &n))
            errorf("%s: a number of frames expected (0 runs until the game is quit).", arg);
        g_startupLocal.frameLimit = uint32_t(n);
        return true;
    }
    badValue(arg);
}

void loadKeymap()
{
    padKeymapReset();
    if (!g_startupLocal.keymapPath.empty())
        padKeymapLoad(g_startupLocal.keymapPath.c_str(), true);
    else
        padKeymapLoad(padKeymapDefaultPath().c_str(), false);
}

void startHostDevices()
{
    loadKeymap();
    if (vidWindowRequested())
    {
        // The window's first size follows the screen shape the frames take.
        vidSetWidescreen(scGetAspectRatio() == SC_ASPECT_RATIO_16x9);
        std::string why;
        if (!vidOpenWindow(&why))
            errorf("-window: no window can be opened (%s).", why.c_str());
        // An input script plays alone: the devices are ignored.
        padLiveReset();
        padLiveEnable(!g_startupLocal.padScript);
        if (!audioDeviceRefused())
        {
            if (eAudioSink* sink = audioOpenDevice(&why))
                audioSetSink(sink);
            else
                warningf("no sound: the audio device will not open (%s); the game plays on without it.",
                         why.c_str());
        }
    }
    if (audioTestToneWanted() && !audioPlayTestTone(audioSink()))
        warningf("-testtone: no sound output to play it on (a window has one: -window).");
}

void engineSetFrameLimit(uint32_t frames)
{
    g_startupLocal.frameLimit = frames;
}

void setAspectRatio(int w, int h)
{
    g_startup.aspectRatioX = w;
    g_startup.aspectRatioY = h;
    g_startup.aspectRatio = float(w) / float(h);
    ORTHO_W = 448.0f * g_startup.aspectRatio;
}

void eatSomeWindowsSpecificOptions(int argc, char** argv)
{
    // The desktop window options are the table's eaten ones; each says once
    // that it has no effect here rather than vanish without a word.
    int count = 0;
    const optInfo* table = optTable(&count);
    for (int i = 1; i < argc; ++i)
        for (int k = 0; k < count; ++k)
        {
            const optInfo& o = table[k];
            if (!(o.flags & OPT_EATEN))
                continue;
            const size_t n = std::strlen(o.name);
            const bool eat = (o.name[n - 1] == '=' || (o.flags & OPT_PREFIX)) ? strncasecmp(argv[i], o.name, n) == 0
                                                                              : strcasecmp(argv[i], o.name) == 0;
            if (eat)
            {
                // The host's own options ("-scprogressive=") were read already.
                if (!isHostOptionName(argv[i]))
                    informationf("INFO: \"%s\" is a desktop window option: no effect here (see --help).", argv[i]);
                argv[i] = g_startupLocal.fluffy;
                break;
            }
        }
}

void configureLanguage()
{
    const char* code = "en";
    switch (scGetLanguage())
    {
    case SC_LANG_GERMAN:
        code = "de";
        break;
    case SC_LANG_FRENCH:
        code = "fr";
        break;
    case SC_LANG_SPANISH:
        code = "es";
        break;
    case SC_LANG_ITALIAN:
        code = "it";
        break;
    case SC_LANG_DUTCH:
        code = "nl";
        break;
    default:
        break;
    }
    theLang.setLangID(code);
    theLang.setSystemLangID(code);
}

void* padMemAllocFunc(uint32_t size)
{
    return OSMem1Alloc(size);
}

int padMemFreeFunc(void* p)
{
    OSMem1Free(p);
    return 1;
}

eNetDrv* createNetDrv()
{
    return createUdpNetDrv(g_netPort.port);
}

void beginDrawEvent() {}
void endDrawEvent() {}
void beginUpdateEvent() {}
void endUpdateEvent() {}
void beginBloomEvent() {}
void endBloomEvent() {}

#define STARTUP_SCOPE(name) E_MEMORY_SCOPE(name)

eApplication* engineStartup(int& argc, char**& argv, eCreateApplicationFn create)
{
    if (argc == 0)
    {
        argc = 1;
        argv = g_startupLocal.dotArgv;
    }
    {
        STARTUP_SCOPE("DEMOInitCW");
        DEMOInitCW(nullptr);
    }
    // A restarted game numbers its shots on from where it was reset.
    if (g_startupLocal.resumeShown)
        vidSetFrameCount(g_startupLocal.resumeShown);
    setPanicScreenHook(&drawPanicScreen);
    trackElfMemory();
    initLoadingSema();

    static eMemoryTracker::Entry* startupScope = nullptr;
    eMemoryTracker::push("startup", startupScope);

    testWii();
    initSoundDevice();
    initHomeButtonIcon();

    padRegisterAllocator(&padMemAllocFunc, &padMemFreeFunc);
    padInit();

    egcn_reset::instalCallbacks();
    osInstallSignalHandlers();
    drawInit();
    {
        STARTUP_SCOPE("initBloomEffect");
        initBloomEffect();
    }
    {
        STARTUP_SCOPE("skinning_init");
        skinning_init();
    }
    {
        STARTUP_SCOPE("buildEnumDescArray");
        buildEnumDescArray();
    }
    {
        STARTUP_SCOPE("eMemoryCardWII");
        createMemoryCard();
    }
    {
        STARTUP_SCOPE("theShaderFactory");
        createShaderFactory();
    }
    engineRegistration();
    vfdRegistration();
    {
        STARTUP_SCOPE("eDrawContext");
        if (eDrawContext::_Current)
            g_startupLocal.drawContext = eDrawContext::_Current;
        else
            g_startupLocal.drawContext = new eDrawContext();
    }
    {
        STARTUP_SCOPE("createTheFont");
        configureLanguage();
    }
    eApplication* app;
    {
        STARTUP_SCOPE("app = create()");
        app = create();
    }
    parseConfigFile(&argc, &argv, nullptr);
    if (scGetAspectRatio() == SC_ASPECT_RATIO_16x9)
        setAspectRatio(16, 9);
    else
        setAspectRatio(4, 3);
    eatSomeWindowsSpecificOptions(argc, argv);
    {
        STARTUP_SCOPE("app->parseOptions");
        app->parseOptions(argc, argv);
    }
    {
        STARTUP_SCOPE("app->init()");
        app->init();
    }
    {
        STARTUP_SCOPE("eInputManager::create()");
        eInputManager::create();
    }
    g_startup.prevTicks = osGetTime();
    {
        STARTUP_SCOPE("initHomeButton()");
        initHomeButton();
        installSystemScreens();
    }
    eMemoryTracker::pop();
    g_startup.frameIndex = g_startupLocal.resumeFrame;
    return app;
}

bool engineFrame(eApplication* app)
{
    if (!g_startup.doLoop)
        return false;
    // Closing the window quits as the Home menu's quit does; a window lost
    // with its display ends the game in order, as an error.
    if (vidWindowCloseRequested())
        egcn_reset::setRestartDemand(egcn_reset::RESTART_MENU);
    if (const char* why = vidWindowLost())
    {
        if (!g_startupLocal.windowLost)
            cerrorf("Error: -window: %s; the game ends.", why);
        g_startupLocal.windowLost = true;
        gleClose();
        return false;
    }
    padSetFrame(g_startup.frameIndex);

    const uint64_t now = osGetTime();
    const uint64_t d = now - g_startup.prevTicks;
    g_startup.prevTicks = now;
    app->frame(float(d) / float(osTicksPerSecond()));
    // The mixer renders the frame's share of samples in step with the video.
    audioRenderUpTo(vidGetRetraceCount(), vidGetRefreshRate());

    ++g_startup.frameIndex;
    return !engineRunEnding();
}

bool engineRunEnding()
{
    if (g_startupLocal.frameLimit && g_startup.frameIndex >= g_startupLocal.frameLimit)
        gleClose();
    return g_startup.doLoop == 0;
}

void engineExit(eApplication* app)
{
    delete app;
    // An output the command line asked for that could not be written whole
    // fails the run, as a lost shot does.
    if (!audioCloseOptionSink())
    {
        cerrorf("%s", audioLastError());
        g_startupLocal.outputFailed = true;
    }
    if (!textBoundsFinish())
        g_startupLocal.outputFailed = true;
    g_startupLocal.drawContext = nullptr;
    informationf("theEnd");
    std::fflush(stdout);
    shutdownHomeMenu();
}

int engineMain(int argc, char** argv, eCreateApplicationFn create)
{
    // One line at a time on both streams, so a log reads in the order things
    // happened.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    // The power button and Ctrl-C are heard from the first moment: a SIGTERM
    // during start-up ends the game in order once its first frame polls it,
    // rather than killing it with the signal's status.
    osInstallSignalHandlers();
    for (int i = 1; i < argc; ++i)
        if (optIsHelp(argv[i]))
        {
            // The help shows the key map in effect.
            for (int k = 1; k < argc; ++k)
                if (const char* keys = osOptionValue(argv[k], "-keymap="))
                    g_startupLocal.keymapPath = keys;
            loadKeymap();
            optPrintHelp(stdout, argc > 0 ? argv[0] : nullptr);
            return 0;
        }
    osSetCommandLine(argc, argv);
    const char* resume = osTakeResumeState();
    if (resume)
    {
        unsigned frame = 0, shown = 0;
        if (std::sscanf(resume, "%u,%u", &frame, &shown) == 2)
        {
            g_startupLocal.resumeFrame = frame;
            g_startupLocal.resumeShown = shown;
        }
    }
    // A refused option, disc or folder ends with its one line: the panic
    // screen comes with start-up (engineStartup), once the game has a
    // screen to show it on.
    // The host's own options come first: the video mode and the console
    // settings are needed before the options file can be read.
    vidUseRetraceTimeBase(true);
    for (int i = 1; i < argc; ++i)
        engineHostOption(argv[i]);
    // A wrong disc folder is refused before anything is read from it, with
    // the folder and what it lacks.
    if (!discExists(kOptionsFile))
        errorf("%s", discDescribeMissing(kOptionsFile).c_str());
    // The shot folder is ready before the first frame, and holds no shots of
    // an earlier run; a reset game keeps the frames it wrote before.
    if (!g_startupLocal.resumeFrame)
    {
        std::string why;
        const int removed = vidPrepareShotFolder(&why);
        if (removed < 0)
        {
            const std::string folder = vidGetShotFolder();
            vidSetShotFolder("");
            errorf("-shots=%s: %s.", folder.c_str(), why.c_str());
        }
        if (removed > 0)
            informationf("INFO: removed %i shot file(s) of an earlier run from %s.", removed, vidGetShotFolder());
    }
    // A headless run of shots or counted frames reads no save an earlier
    // run left and leaves none behind, so that two runs with the same disc,
    // options and input give the same frames; -savedir= names a folder that
    // is kept.
    if (!vidWindowRequested() && !saveRootChosen() && (vidGetShotFolder()[0] || g_startupLocal.frameLimit))
    {
        std::string why;
        const std::string dir = saveUseScratchRoot(resume != nullptr, &why);
        if (dir.empty())
            errorf("no scratch save folder: %s.", why.c_str());
        informationf("INFO: a headless run keeps no saves: they go to %s, removed at the end (-savedir=DIR keeps them).",
                     dir.c_str());
    }
    startHostDevices();
    eApplication* app = engineStartup(argc, argv, create);
    while (engineFrame(app))
    {
    }
    engineExit(app);
    // Every shot asked for is on disk, or the run fails (the files named).
    const bool shotsFailed = vidFinishShots();
    const int status = shotsFailed || g_startupLocal.outputFailed || g_startupLocal.windowLost ? 1 : 0;
    if (vidWindowConnectionLost())
        vidEndWithoutTheDisplay(status);
    return status;
}
