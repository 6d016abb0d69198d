/*
 * Runs the program from start to exit. engineMain parses the host options, engineStartup brings up
 * the platform, the registrations and the application in a fixed order, engineFrame is repeated
 * until it returns false, and engineExit tears down. The frames share _prevTicks for measuring
 * time, _FrameIndex for the pad layer and the frame limit, and _DoLoop as the flag that ends the
 * loop.
 */
#include "app/Startup.h"

#include "app/Application.h"
#include "app/FrameGlue.h"
#include "app/HomeMenu.h"
#include "app/InputManager.h"
#include "app/Reset.h"
#include "app/StartupStages.h"
#include "app/Video.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "core/MemoryTracker.h"
#include "core/NgEnumDesc.h"
#include "core/Msg.h"
#include "core/OptionsFile.h"
#include "core/FSRaw.h"
#include "core/Platform.h"
#include "core/lang.h"
#include "platform/disc/disc.h"
#include "platform/save/save.h"
#include "platform/os/os.h"
#include "platform/pad/pad.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "render/DrawContext.h"
#include "app/PanicScreen.h"
#include "core/String2.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Tested at both ends of engineFrame; zero ends the main loop.
unsigned char _DoLoop = 1;
uint64_t _prevTicks = 0;
uint32_t _FrameIndex = 0;

int ASPECT_RATIO_X = 4;
int ASPECT_RATIO_Y = 3;
float ASPECT_RATIO = 4.0f / 3.0f;

namespace
{
// Zero means no limit.
uint32_t g_frameLimit = 0;
eRef<eDrawContext> g_drawContext;
char g_dot[] = ".";
char* g_dotArgv[] = {g_dot, nullptr};
char g_fluffy[] = "-fluffy";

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
// Every host option; each layer that owns one parses its value.
const char* const kHostOptions[] = {"-disc=",        "-tvformat=",  "-scanmode=", "-shots=",    "-shotevery=",
                                    "-shotframes=",  "-realtime",   "-fixedtime", "-sclang=",   "-scaspect=",
                                    "-scprogressive=", "-sceurgb60=", "-scsound=",  "-pads=",     "-frames=", "-savedir=",
                                    "-gfxstats="};

bool isHostOptionName(const char* arg)
{
    for (const char* name : kHostOptions)
        if (osOptionValue(arg, name))
            return true;
    return false;
}
} // namespace

// Returns 1 for a known host option and -1 for another option carried by a parseOption message;
// other messages go to eObject.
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

// False means the argument is not a host option. A listed name is offered to each layer in turn,
// and the first that takes it ends the search; one that nobody takes is reported as a bad value.
bool engineHostOption(const char* arg)
{
    if (!isHostOptionName(arg))
        return false;
    if (discParseOption(arg) || vidParseOption(arg) || saveParseOption(arg))
        return true;
    if (scParseOption(arg))
    {
        // scParseOption can return true and still leave an error, so the error text is checked
        // separately.
        if (scLastError()[0])
            errorf("%s", scLastError());
        return true;
    }
    if (const char* script = osOptionValue(arg, "-pads="))
    {
        if (!padLoadScript(script))
            errorf("input script %s", padLastError());
        return true;
    }
    if (const char* frames = osOptionValue(arg, "-frames="))
    {
        char* end = nullptr;
        const unsigned long n = std::strtoul(frames, &end, 10);
        // end == frames catches a value with no number, *end catches a tail as in 10x, and the
        // upper bound rejects large values, including -1, which strtoul wraps round.
        if (end == frames || *end || n > 0x7FFFFFFFul)
            errorf("%s: a number of frames expected.", arg);
        g_frameLimit = uint32_t(n);
        return true;
    }
    errorf("%s: bad value.", arg);
}

void engineSetFrameLimit(uint32_t frames)
{
    g_frameLimit = frames;
}

void setAspectRatio(int w, int h)
{
    ASPECT_RATIO_X = w;
    ASPECT_RATIO_Y = h;
    // Converted before dividing, since 16 / 9 in integers would be 1. ORTHO_W follows: 448 * 16 /
    // 9 is about 796.4, and 448 * 4 / 3 about 597.3.
    ASPECT_RATIO = float(w) / float(h);
    ORTHO_W = 448.0f * ASPECT_RATIO;
}

// Overwrites the matching entries with a dummy option rather than removing them, so argc and the
// positions of the others stay the same. Matching ignores case and goes by prefix, except for
// -shownextparamsontitlebar, which must match in full.
void eatSomeWindowsSpecificOptions(int argc, char** argv)
{
    static const char* const prefixes[] = {"-maxfps=", "-w=",   "-h=",    "-x=",      "-y=",     "-z=",
                                           "-center",  "-win=", "-fs=",   "-rate=",   "-wfs=",   "-bpp=",
                                           "-scp",     "-nopb", "-aspect", "-quality", "-sample="};
    for (int i = 1; i < argc; ++i)
    {
        bool eat = strcasecmp(argv[i], "-shownextparamsontitlebar") == 0;
        for (const char* p : prefixes)
            if (strncasecmp(argv[i], p, std::strlen(p)) == 0)
                eat = true;
        if (eat)
            argv[i] = g_fluffy;
    }
}

void configureLanguage()
{
    // English stays in force for any language without a case below.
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
    return nullptr;
}

void beginDrawEvent() {}
void endDrawEvent() {}
void beginUpdateEvent() {}
void endUpdateEvent() {}
void beginBloomEvent() {}
void endBloomEvent() {}

// Keeps the step between 0.0001 and 1/15 second: after a 0.5 second stall the game advances by
// about 0.067, and two equal clock readings still give a step above zero.
float clampFrameTime(float dt)
{
    if (dt < 0.0001f)
        return 0.0001f;
    if (dt > 1.0f / 15.0f)
        return 1.0f / 15.0f;
    return dt;
}

#define STARTUP_SCOPE(name) E_MEMORY_SCOPE(name)

// argc and argv are references because both can be replaced here: by a lone "." when argc is 0,
// and by parseConfigFile, which gets their addresses.
eApplication* engineStartup(int& argc, char**& argv, eCreateApplicationFn create)
{
    if (argc == 0)
    {
        argc = 1;
        argv = g_dotArgv;
    }
    {
        STARTUP_SCOPE("DEMOInitCW");
        DEMOInitCW(nullptr);
    }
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
        // An existing current context is reused. The reference held here keeps it alive until
        // engineExit.
        if (eDrawContext::_Current)
            g_drawContext = eDrawContext::_Current;
        else
            g_drawContext = new eDrawContext();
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
    // Comes after parseConfigFile, which may change the arguments, and before parseOptions, so the
    // application sees the replaced entries.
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
    // Taken after the stages above so that the first frame's time does not include them.
    _prevTicks = osGetTime();
    {
        STARTUP_SCOPE("initHomeButton()");
        initHomeButton();
        installSystemScreens();
    }
    eMemoryTracker::pop();
    _FrameIndex = 0;
    return app;
}

bool engineFrame(eApplication* app)
{
    if (!_DoLoop)
        return false;
    // Uses the index before it is incremented, so the first frame is 0.
    padSetFrame(_FrameIndex);

    const uint64_t now = osGetTime();
    const uint64_t d = now - _prevTicks;
    _prevTicks = now;
    float dt = float(d) / float(osTicksPerSecond());
    maybeBeginHomeMenu();
    dt = clampFrameTime(dt);
    _PrintStats = 0;
    app->preTick();
    // While the menu is open the game's tick is skipped, so input is updated here directly;
    // preTick, postTick and postFrame still run.
    if (!isHomeMenuActive())
        app->tick(dt);
    else
    {
        eInputManager::update();
        updateHomeMenuDvdStatus();
        updateHomeMenu();
    }
    app->postTick();
    app->postFrame();

    ++_FrameIndex;
    // Tested after the increment: with a limit of 3, gleClose is called at the end of the third
    // frame.
    if (g_frameLimit && _FrameIndex >= g_frameLimit)
        gleClose();
    // Read again so that a flag cleared during this frame ends the loop without starting another.
    return _DoLoop != 0;
}

void engineExit(eApplication* app)
{
    // The application goes first, while the draw context is still held.
    delete app;
    g_drawContext = nullptr;
    std::printf("theEnd\n");
    std::fflush(stdout);
    shutdownHomeMenu();
}

int engineMain(int argc, char** argv, eCreateApplicationFn create)
{
    // A fatal error from here on ends on the panic screen.
    setPanicScreenHook(&drawPanicScreen);
    // The host's own options come first: the video mode and the console
    // settings are needed before the options file can be read.
    vidUseRetraceTimeBase(true);
    for (int i = 1; i < argc; ++i)
        engineHostOption(argv[i]);
    eApplication* app = engineStartup(argc, argv, create);
    while (engineFrame(app))
    {
    }
    engineExit(app);
    return 0;
}
