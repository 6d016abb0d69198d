/*
 * Starts the engine on private copies of the demo disc and checks the order of its stages, the
 * options the application receives, the panic screen and the host options. Each disc copy carries
 * its own options file, whose words join the command line before the application parses it. The
 * disc root, system settings, screen shape, shot folder and fatal handler are global, so a test
 * that changes them has to put them back, partly through DiscGuard and partly by hand.
 */
#include "engine/app/Application.h"
#include "engine/app/Startup.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryTracker.h"
#include "platform/disc/disc.h"
#include "platform/sysconf/sysconf.h"
#include "platform/video/video.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> g_options;

struct OptionsApp : eApplication
{
    // Records the list before the base class sees it, so the test can check exactly what startup
    // handed over.
    void parseOptions(int argc, char** argv) override
    {
        g_options.assign(argv, argv + argc);
        eApplication::parseOptions(argc, argv);
    }
    int parseOption(const eString& o) override { return o == "-fluffy" ? 1 : eApplication::parseOption(o); }
};

eApplication* createOptionsApp()
{
    return new OptionsApp();
}

// A copy of the demo disc with its own options file.
std::string makeDisc(const char* tag, const char* options)
{
    const std::string dir = makeTempDir(tag);
    fs::copy(binaryDir() + "/disc", dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Truncation drops the options copied from the demo disc, so just the given ones apply; an
    // empty string leaves none.
    std::ofstream(dir + "/media/morlakin2.ini", std::ios::trunc) << options;
    errno = 0; // the copy's probes of missing files are no cause of a later fatal report
    return dir;
}

// Has to be declared before the test changes the disc root, because the member initialiser reads
// the root to restore. The destructor also runs when an ASSERT leaves the test early.
struct DiscGuard
{
    std::string saved = discGetRoot();
    ~DiscGuard()
    {
        discSetRoot(saved.c_str());
        scInit();
        setAspectRatio(4, 3);
    }
};
} // namespace

TEST(Startup, OrderOptionsAndScreenShape)
{
    DiscGuard guard;
    discSetRoot(makeDisc("startup", "-W=800 -quality=50\n-Aspect=16:9 -memorytracker\n").c_str());
    scSetAspectRatio(SC_ASPECT_RATIO_16x9);
    // Entries are read back below in the order they were first opened, so those of earlier tests
    // must be gone before startup runs.
    eMemoryTracker::resetForTests();

    char prog[] = "game";
    char* args[] = {prog, nullptr};
    int argc = 1;
    char** argv = args;
    eApplication* app = engineStartup(argc, argv, &createOptionsApp);

    // The stages' scopes, in the order they were first opened.
    std::vector<std::string> seen;
    for (int i = 0; i < eMemoryTracker::getNumEntries(); ++i)
        seen.push_back(eMemoryTracker::getEntry(i)->name);
    const std::vector<std::string> order = {
        "DEMOInitCW",    "elf",           "startup",        "initBloomEffect",    "skinning_init",
        "buildEnumDescArray", "eMemoryCardWII", "theShaderFactory", "eDrawContext", "createTheFont",
        "app = create()", "app->parseOptions", "app->init()", "eApplication::init()",
        "eInputManager::create()", "initHomeButton()"};
    // The expected names need only appear in this order; other scopes may lie between them. The
    // index stops at the first stage that is absent or early: if "startup" opened before "elf", it
    // would stay at 2 and the message would name "startup".
    size_t at = 0;
    for (const std::string& name : seen)
        if (at < order.size() && name == order[at])
            ++at;
    EXPECT_EQ(at, order.size()) << "stopped before " << (at < order.size() ? order[at] : "") ;
    EXPECT_EQ(eMemoryTracker::getStackDepth(), 0);

    // The desktop options became "-fluffy"; the list kept its length.
    ASSERT_EQ(g_options.size(), 5u);
    EXPECT_EQ(std::count(g_options.begin(), g_options.end(), "-fluffy"), 3);
    EXPECT_EQ(g_options[4], "-memorytracker");
    // Startup updates the caller's count: the program name plus four options from the two lines of
    // the file make 5.
    EXPECT_EQ(argc, 5);
    EXPECT_NEAR(ORTHO_W, 796.444f, 1e-3f);
    EXPECT_EQ(g_startup.aspectRatioX, 16);

    engineExit(app);
}

TEST(Startup, ArgumentCountZeroAndDesktopOptions)
{
    char a0[] = "game", a1[] = "-W=640", a2[] = "-QUALITY", a3[] = "-shownextparamsontitlebar", a4[] = "-wide",
         a5[] = "-aspectx";
    char* argv[] = {a0, a1, a2, a3, a4, a5};
    // Replaces entries of argv in place, so positions and count stay the same. "-wide" survives
    // although it begins with the letter of "-W=640", while "-aspectx" is replaced despite its
    // extra letter.
    eatSomeWindowsSpecificOptions(6, argv);
    EXPECT_STREQ(argv[0], "game");
    EXPECT_STREQ(argv[1], "-fluffy");
    EXPECT_STREQ(argv[2], "-fluffy");
    EXPECT_STREQ(argv[3], "-fluffy");
    EXPECT_STREQ(argv[4], "-wide");
    EXPECT_STREQ(argv[5], "-fluffy");
}

TEST(Startup, FatalErrorShowsThePanicScreen)
{
    DiscGuard guard;
    discSetRoot(makeDisc("panic", "").c_str());
    const std::string shots = makeTempDir("panicshots");
    // Static, so the handler below can set it without a capture. It is cleared separately because
    // a static keeps its value when the test is repeated in one process.
    static bool drawn;
    drawn = false;
    // The tests' handler throws; this one first draws as the default one does.
    eFatalHandler previous = setFatalHandler([](const char* message) {
        if (ePanicScreenHook hook = getPanicScreenHook())
        {
            hook(message);
            drawn = true;
        }
        // Throwing hands the message to FATAL_TEXT and keeps the error from ending the test
        // program.
        throw eFatalError(message);
    });
    ASSERT_TRUE(engineHostOption(("-shots=" + shots).c_str()));
    char prog[] = "game";
    char* args[] = {prog, nullptr};
    int argc = 1;
    char** argv = args;
    // The factory runs late in startup, after the font is made. It returns nothing, so the lambda
    // must spell out its return type to match the expected function.
    const std::string text = FATAL_TEXT(engineStartup(argc, argv, []() -> eApplication* {
        errorf("no application today");
    }));
    setFatalHandler(previous);
    vidSetShotFolder("");
    EXPECT_EQ(text, "no application today");
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(fs::exists(shots + "/panic.png"));
}

// Host options are names without regard to case wherever they are parsed;
// each value lands with the one layer that owns it, and its own case stays.
TEST(Startup, HostOptionsIgnoreTheCaseOfTheirNames)
{
    DiscGuard guard;
    // The mixed-case tags would show up any change of case in the values.
    const std::string disc = makeTempDir("HostDisc");
    const std::string shots = makeTempDir("HostShots");
    EXPECT_TRUE(engineHostOption(("-DISC=" + disc).c_str()));
    EXPECT_EQ(std::string(discGetRoot()), disc);
    EXPECT_TRUE(engineHostOption(("-Shots=" + shots).c_str()));
    EXPECT_EQ(std::string(vidGetShotFolder()), shots);
    EXPECT_TRUE(engineHostOption("-REALTIME"));
    EXPECT_TRUE(engineHostOption("-SCLang=de"));
    EXPECT_EQ(scGetLanguage(), SC_LANG_GERMAN);
    // DiscGuard covers neither the pacing nor the shot folder, so both are reset here.
    vidSetRealTimePacing(false);
    vidSetShotFolder("");

    // Near misses are no host options and go on to the game.
    for (const char* other : {"-REALTIMEX", "-discs=x", "-shot=x", "realtime"})
        EXPECT_FALSE(engineHostOption(other)) << other;
}
