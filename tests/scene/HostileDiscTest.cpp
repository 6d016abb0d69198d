// The game on copies of the demo disc holding inputs that once stopped it: it
// refuses them with a clear report, or runs on, and in either case ends.
#include "support/HostileInputs.h"
#include "support/TestSupport.h"

#include "core/lang.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace
{
struct GameRun
{
    int status = -1; // the game's exit status; 137 when it had to be killed
    std::string log;
};

// A copy of the demo disc, changed by `change`, run for three frames. A hang
// is ended after two minutes (the runs take seconds).
template <class F>
GameRun runGameOnChangedDisc(const char* tag, F change)
{
    namespace fs = std::filesystem;
    const std::string dir = makeTempDir(tag);
    fs::copy(binaryDir() + "/disc", dir + "/disc", fs::copy_options::recursive);
    change(dir + "/disc/media");
    fs::create_directories(dir + "/shots");
    const std::string cmd = "timeout -s KILL 120 '" + binaryDir() + "/main/game' -disc='" + dir + "/disc' -shots='" +
                            dir + "/shots' -frames=3 levels/gallery > '" + dir + "/log.txt' 2>&1";
    GameRun r;
    const int w = std::system(cmd.c_str());
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    std::ifstream in(dir + "/log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    r.log = ss.str();
    return r;
}

bool has(const std::string& log, const char* text) { return log.find(text) != std::string::npos; }
} // namespace

// A language table whose texts hold a 100,000-letter span between two `%`
// (and two `#`) signs: read, converted and checked at start-up, then the game
// runs on.
TEST(HostileDisc, ALongSpanBetweenTwoSignsInALanguageTable)
{
    GameRun r = runGameOnChangedDisc("longspan", [](const std::string& media) {
        eArray<eLangEntry> entries = longSpanLanguageEntries(100000);
        entries.add(eLangEntry{"HOME_MENU", eStringW(u"Press #HOME# for the menu."), 0, false});
        eArray<unsigned char> table = eLang::formatTable(entries, true);
        ASSERT_TRUE(writeTestFile(media + "/localization/en/lang_en_extra_wii.ini", table.items, size_t(table.count)));
    });
    EXPECT_EQ(r.status, 0) << r.log.substr(0, 4000);
    EXPECT_FALSE(has(r.log, "Sanitizer")) << r.log.substr(0, 4000);
}

// The root script declaring another actor than Actor is its own implicit
// base: the ring is refused at start-up.
TEST(HostileDisc, ARootScriptDeclaringAnotherActor)
{
    GameRun r = runGameOnChangedDisc("rootactor", [](const std::string& media) {
        ASSERT_TRUE(writeTestFile(media + "/scripts/actor.def", rootActorDeclaring("Rider")));
    });
    EXPECT_EQ(r.status, 1) << r.log.substr(0, 4000);
    EXPECT_TRUE(has(r.log, "Circular extends (infinity recursion).")) << r.log.substr(0, 4000);
    EXPECT_FALSE(has(r.log, "Sanitizer")) << r.log.substr(0, 4000);
}

// A level script with a chain of 100,000 terms ("1+1+...+1"): the compiler
// refuses the tree's depth instead of overflowing its stack.
TEST(HostileDisc, AHundredThousandTermExpression)
{
    GameRun r = runGameOnChangedDisc("chain", [](const std::string& media) {
        ASSERT_TRUE(writeTestFile(media + "/scripts/demo/bell.def", expressionChainScript("Bell", 100000)));
    });
    EXPECT_EQ(r.status, 1) << r.log.substr(0, 4000);
    EXPECT_TRUE(has(r.log, "Expression nested too deeply (more than 1000 levels).")) << r.log.substr(0, 4000);
    EXPECT_FALSE(has(r.log, "Sanitizer")) << r.log.substr(0, 4000);
}
