// The one table of options against the code that reads them: every option
// the table lists is taken by its layer or class, every option the sources
// parse is in the table, desktop options are replaced at start-up, and bad
// values name what is accepted.

#include "support/TestSupport.h"

#include "engine/app/Startup.h"
#include "engine/core/String.h"
#include "game/shell/OrezeRovidiv.h"
#include "platform/options/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool skipInWalk(const optInfo& o)
{
    // The demo game's own options live in the game program, not the engine;
    // entries without a sample need a file (an input script) or never reach
    // the engine (replaced at start-up).
    // The memory tracker's switches are taken by the option loop itself.
    return !o.sample[0] || std::strcmp(o.owner, "game") == 0 || (o.flags & OPT_EATEN) ||
           std::strcmp(o.name, "--help") == 0 || std::strncmp(o.name, "-memorytracker", 14) == 0;
}
} // namespace

// Options change global settings as they are taken: the walk runs in a child
// process, whose settings go with it.
TEST(OptionsTable, EveryListedOptionIsTakenByItsOwner)
{
    EXPECT_EXIT(
        {
            int count = 0;
            const optInfo* table = optTable(&count);
            eGameApplication* app = new rOrezeRovidiv();
            std::string missed;
            for (int i = 0; i < count; ++i)
            {
                const optInfo& o = table[i];
                if (skipInWalk(o))
                    continue;
                if (optFind(o.sample) != &o)
                    missed += std::string(o.sample) + " (finds another entry) ";
                const bool taken = (o.flags & OPT_HOST) ? engineHostOption(o.sample) : app->offerOption(eString(o.sample));
                if (!taken)
                    missed += std::string(o.sample) + " ";
            }
            std::fprintf(stderr, "missed: [%s]\n", missed.c_str());
            std::fflush(stderr);
            std::_Exit(missed.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "missed: \\[\\]");
}

// Every option literal in the code that parses options is a name of the table.
TEST(OptionsTable, EveryParsedOptionIsListed)
{
    std::set<std::string> listed;
    int count = 0;
    const optInfo* table = optTable(&count);
    for (int i = 0; i < count; ++i)
        listed.insert(lower(table[i].name));
    const std::regex parses("parseOption|ParseOption|osOptionValue|eatSomeWindowsSpecificOptions");
    // Names are matched without regard to case; "-W..." are compiler warnings
    // named in pragmas.
    const std::regex literal("\"(-[a-zA-VX-Z][a-zA-Z0-9_=:-]*)\"");
    std::string unlisted;
    int files = 0;
    for (const char* module : {"platform", "core", "app", "scene", "render", "anim", "collision", "script", "ui",
                               "game", "sound", "fx", "ai", "tools", "net", "main"})
    {
        const std::filesystem::path dir = std::filesystem::path(sourceDir()) / module;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        {
            if (e.path().extension() != ".cpp")
                continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            if (!std::regex_search(s, parses) || e.path().filename() == "options.cpp")
                continue;
            ++files;
            for (std::sregex_iterator m(s.begin(), s.end(), literal), end; m != end; ++m)
            {
                const std::string name = (*m)[1];
                if (!listed.count(lower(name)))
                    unlisted += e.path().filename().string() + ": " + name + "\n";
            }
        }
    }
    EXPECT_GT(files, 10);
    EXPECT_EQ(unlisted, "");
}

TEST(OptionsTable, DesktopOptionsAreReplacedAndSaySo)
{
    int count = 0;
    const optInfo* table = optTable(&count);
    std::vector<std::string> args = {"game"};
    for (int i = 0; i < count; ++i)
        if (table[i].flags & OPT_EATEN)
            args.push_back(table[i].sample);
    args.push_back("-scprogressive=on"); // a host option, read before: replaced without a word
    args.push_back("-easy");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    eatSomeWindowsSpecificOptions(int(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    for (size_t i = 1; i + 2 < argv.size(); ++i)
    {
        EXPECT_STREQ(argv[i], "-fluffy") << args[i];
        EXPECT_NE(out.find("\"" + args[i] + "\" is a desktop window option"), std::string::npos) << args[i];
    }
    EXPECT_STREQ(argv[argv.size() - 2], "-fluffy");
    EXPECT_EQ(out.find("-scprogressive"), std::string::npos) << out;
    EXPECT_STREQ(argv.back(), "-easy");
}

TEST(OptionsTable, BadValuesNameTheAcceptedOnes)
{
    struct Case
    {
        const char* option;
        const char* text;
    };
    const Case cases[] = {
        {"-tvformat=foo", "-tvformat=foo: bad value; accepted values: ntsc, pal, mpal, eurgb60."},
        {"-scanmode=", "-scanmode=: bad value; accepted values: progressive, interlace."},
        {"-sclang=xx", "console setting '-sclang=xx' not understood; accepted values: ja, en, de, fr, es, it, nl."},
        {"-scaspect=5:4", "console setting '-scaspect=5:4' not understood; accepted values: 4:3, 16:9."},
        {"-sigint=maybe", "-sigint=maybe: bad value; accepted values: quit, reset."},
        {"-shotevery=0", "-shotevery=0: bad value; expected -shotevery=N: with -shots: every N-th frame (N at least 1)."},
        {"-frames=many", "-frames=many: a number of frames expected (0 runs until the game is quit)."},
    };
    for (const Case& c : cases)
        EXPECT_FATAL(engineHostOption(c.option), c.text);
}

TEST(OptionsTable, LookupRules)
{
    struct Case
    {
        const char* arg;
        const char* entry; // null: no entry
    };
    const Case cases[] = {
        {"-DISC=/x", "-disc="}, {"-ml=0x10", "-ml=0x"}, {"-ml", "-ml"},   {"-kQ=3", "-k"},
        {"-p3", "-p"},          {"-pc", "-pc"},         {"-play", "-play"}, {"-pads=a.txt", "-pads="},
        {"-z=3", "-z="},        {"-z12", "-z"},         {"-h", nullptr},   {"-h=480", "-h="},
        {"-nothing", nullptr},  {"--HELP", "--help"},
    };
    for (const Case& c : cases)
    {
        const optInfo* o = optFind(c.arg);
        EXPECT_STREQ(o ? o->name : nullptr, c.entry) << c.arg;
    }
    EXPECT_TRUE(optIsHelp("-h"));
    EXPECT_TRUE(optIsHelp("--Help"));
    EXPECT_FALSE(optIsHelp("-h=5"));
}
