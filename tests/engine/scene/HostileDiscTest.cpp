// The game on copies of the demo disc holding inputs that once stopped it: it
// refuses them with a clear report, or runs on, and in either case ends.
#include "support/HostileInputs.h"
#include "support/TestSupport.h"

#include "engine/core/lang.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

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
    static std::mutex folders; // the runs of one test may go side by side
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(folders);
        dir = makeTempDir(tag);
    }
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

namespace
{
// One damaged file of the demo disc and a piece of the refusal it must get.
struct Damage
{
    const char* file;     // under media/, as the disc holds it
    long keep;            // bytes kept of the file; -1: replaced by `text`
    const char* text;     // the file's new text when keep is -1
    const char* refusal;  // a piece of the refusal's message
};

std::string lowerSlashes(std::string s)
{
    for (char& c : s)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The line of the log that holds `piece`, and the line before it (a fatal
// error's report may begin on the line above its message).
std::string refusalLines(const std::string& log, const std::string& piece)
{
    const std::string l = lowerSlashes(log);
    const size_t at = l.find(lowerSlashes(piece));
    if (at == std::string::npos)
        return "";
    size_t begin = l.rfind('\n', at);
    begin = begin == std::string::npos || begin == 0 ? 0 : l.rfind('\n', begin - 1);
    begin = begin == std::string::npos ? 0 : begin;
    const size_t end = l.find('\n', at);
    return l.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}
} // namespace

// Every reader of the disc refuses a short or corrupt file with a message that
// names the file (and its line where it has lines). Each file is damaged on
// its own copy of the demo disc and the game started on the gallery; the runs
// go three at a time.
TEST(HostileDisc, EveryRefusalNamesItsFile)
{
    const Damage damages[] = {
        {"levels/gallery/_build/_output_wii.ar", 300, nullptr, "failed to read"},          // level archive
        {"hero/_build/zero_pos_wii.eskin", 40, nullptr, "failed to read"},                 // skin archive
        {"ui/loading/levels/gallery.ebt", 10, nullptr, "failed to read"},                  // picture
        {"localization/en/lang_en.ini", 7, nullptr, "invalid unicode file"},               // language table
        {"localization/variables.ini", 5, nullptr, "not found"},                           // language variables
        {"localization/langs.cfg", 3, nullptr, "not found"},                               // languages
        {"localization/langs.cfg", -1, "[wii]\nnumVoiceLangs = \"2x\"\n", "(2): invalid number"}, // a bad number
        {"items.ini", -1, "[[[\n", "(1): parse error"},                                   // item list
        {"levels/gallery/misc.ini", -1, "[misc]\n\x01 = 1\n", "identifier expected"},      // level settings
        {"objects/geoproxy_degradation.txt", -1, "kill\n\x01zz qq\n", "(1): parse error"}, // proxy distances
        {"scripts/demo/spinner.def", -1, "actor Spinner { state A { enter { x = ; } } }", "parse error"},
        {"ui/cursor.exui", -1, "<a><b></a>", "mismatched tag"},                            // UI layout (XML)
        {"ui/loadingscreen.exui", 50, nullptr, "xml syntax error"},                        // a cut XML file
    };
    namespace fs = std::filesystem;
    const size_t n = std::size(damages);
    std::vector<GameRun> runs(n);
    for (size_t first = 0; first < n; first += 3)
    {
        std::vector<std::thread> group;
        for (size_t i = first; i < std::min(n, first + 3); ++i)
            group.emplace_back([&, i] {
                const Damage& d = damages[i];
                runs[i] = runGameOnChangedDisc(("refusal" + std::to_string(i)).c_str(), [&](const std::string& media) {
                    const std::string path = media + "/" + d.file;
                    if (d.keep >= 0)
                        fs::resize_file(path, uintmax_t(d.keep));
                    else
                        writeTestFile(path, std::string(d.text));
                });
            });
        for (std::thread& t : group)
            t.join();
    }
    for (size_t i = 0; i < n; ++i)
    {
        const Damage& d = damages[i];
        const std::string lines = refusalLines(runs[i].log, d.refusal);
        EXPECT_NE(lines, "") << d.file << ": no refusal \"" << d.refusal << "\"\n" << runs[i].log.substr(0, 3000);
        EXPECT_NE(lines.find(lowerSlashes(d.file)), std::string::npos) << d.file << ": the refusal does not name it:\n" << lines;
        EXPECT_FALSE(has(runs[i].log, "Sanitizer")) << d.file << "\n" << runs[i].log.substr(0, 3000);
    }
}

// A pipe where the disc has a file is never waited on (nobody writes to it:
// the game would wait in its open for ever), and a link out of the disc is
// not followed: each is refused with the file named for what it is.
TEST(HostileDisc, APipeOrALinkOutOfTheDiscWhereAFileBelongs)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* file;
        bool link; // a link to a copy of the file outside the disc, or a pipe
        const char* says;
    };
    const Case cases[] = {
        {"levels.ini", false, "'levels.ini': {disc}/levels.ini cannot be read from the disc: not a plain file (a pipe, "
                              "a device or a socket)."},
        {"levels/gallery/misc.ini", false, "'levels/gallery/misc.ini': {disc}/levels/gallery/misc.ini cannot be read "
                                           "from the disc: not a plain file (a pipe, a device or a socket)."},
        {"levels/gallery/misc.ini", true, "'levels/gallery/misc.ini': {disc}/levels/gallery/misc.ini is a link that "
                                          "leaves the disc folder {root}, which is not followed."},
    };
    const size_t n = std::size(cases);
    std::vector<GameRun> runs(n);
    std::vector<std::string> discs(n);
    std::vector<std::thread> group;
    for (size_t i = 0; i < n; ++i)
        group.emplace_back([&, i] {
            const Case& c = cases[i];
            runs[i] = runGameOnChangedDisc(("notplain" + std::to_string(i)).c_str(), [&](const std::string& media) {
                discs[i] = media;
                const std::string path = media + "/" + c.file;
                if (c.link)
                {
                    const std::string outside = media + "/../../outside.ini";
                    fs::copy_file(path, outside);
                    fs::remove(path);
                    fs::create_symlink(outside, path);
                }
                else
                {
                    fs::remove(path);
                    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                }
            });
        });
    for (std::thread& t : group)
        t.join();
    for (size_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(cases[i].file);
        const std::string media = discs[i], root = media.substr(0, media.rfind('/'));
        std::string says = cases[i].says;
        says.replace(says.find("{disc}"), 6, media);
        if (says.find("{root}") != std::string::npos)
            says.replace(says.find("{root}"), 6, root);
        EXPECT_EQ(runs[i].status, 1) << runs[i].log.substr(0, 4000);
        EXPECT_TRUE(has(runs[i].log, ("Error: " + says).c_str())) << says << "\n" << runs[i].log.substr(0, 4000);
        EXPECT_FALSE(has(runs[i].log, "cross-device")) << runs[i].log.substr(0, 4000);
    }
}
