// The census of the boundaries against the code: after the start-up
// registration every slot is installed by product code or listed as waiting,
// every slot the headers declare is listed, every named installer installs
// its slot, and ARCHITECTURE.md's boundary table is the census's.
#include "root/Census.h"
#include "root/Services.h"

#include "engine/scene/Scene.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t skipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

// The name a slot is declared and assigned by: its last identifier.
std::string memberOf(const std::string& slot)
{
    size_t end = slot.size();
    while (end > 0 && !isWord(slot[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && isWord(slot[begin - 1]))
        --begin;
    return slot.substr(begin, end - begin);
}

// The name of a function pointer declared at s[at] ("(*name)("), or empty.
std::string pointerAt(const std::string& s, size_t at)
{
    if (at >= s.size() || s[at] != '(')
        return {};
    size_t i = skipBlanks(s, at + 1);
    if (i >= s.size() || s[i] != '*')
        return {};
    i = skipBlanks(s, i + 1);
    const size_t begin = i;
    while (i < s.size() && isWord(s[i]))
        ++i;
    const std::string name = s.substr(begin, i - begin);
    i = skipBlanks(s, i);
    if (name.empty() || i >= s.size() || s[i] != ')')
        return {};
    i = skipBlanks(s, i + 1);
    return i < s.size() && s[i] == '(' ? name : std::string();
}

// Whether text assigns name ("name = ...") or calls it ("name(...)").
bool installs(const std::string& text, const std::string& name)
{
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        if ((at > 0 && isWord(text[at - 1])) || (at + name.size() < text.size() && isWord(text[at + name.size()])))
            continue;
        const size_t i = skipBlanks(text, at + name.size());
        if (i < text.size() && (text[i] == '(' || (text[i] == '=' && i + 1 < text.size() && text[i + 1] != '=')))
            return true;
    }
    return false;
}

bool joined(const std::vector<std::string>& problems, const std::string& text)
{
    for (const std::string& p : problems)
        if (p.find(text) != std::string::npos)
            return true;
    return false;
}

// Every slot the module headers declare: the function-pointer members of
// hook tables (structs named ...Hooks or Hooks) and the static or extern
// function pointers outside them, as "header member".
std::set<std::string> declaredSlots(const std::string& root)
{
    static const std::set<std::string> notModules = {"tests", "bench", "fuzz", "main", "demo", "root",
                                                     "cmake", "scripts"};
    std::set<std::string> out;
    for (const auto& top : fs::directory_iterator(root))
    {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name[0] == '.' || notModules.count(name) || name.rfind("build", 0) == 0)
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path()))
        {
            if (e.path().extension() != ".h")
                continue;
            const std::string rel = fs::relative(e.path(), root).string();
            std::istringstream in(readText(e.path().string()));
            std::string line;
            int depth = 0, tableDepth = -1;
            while (std::getline(in, line))
            {
                const std::string code = line.substr(0, line.find("//"));
                std::istringstream words(code);
                std::string first, second;
                words >> first >> second;
                const std::string tableName = second.substr(0, second.find('{'));
                const bool opensTable = first == "struct" && code.find(';') == std::string::npos &&
                                        tableName.size() >= 4 &&
                                        (tableName.ends_with("Hooks") || tableName.ends_with("Hook"));
                if (tableDepth < 0 && opensTable)
                    tableDepth = depth;
                else if (tableDepth >= 0 && depth > tableDepth)
                {
                    for (size_t at = code.find('('); at != std::string::npos; at = code.find('(', at + 1))
                        if (std::string name = pointerAt(code, at); !name.empty())
                            out.insert(rel + " " + name);
                }
                else if (first == "static" || first == "extern")
                {
                    const size_t at = code.find('(');
                    const std::string name = at == std::string::npos ? std::string() : pointerAt(code, at);
                    if (!name.empty() && code.find(';') > at)
                        out.insert(rel + " " + name);
                }
                depth += int(std::count(code.begin(), code.end(), '{')) - int(std::count(code.begin(), code.end(), '}'));
                if (tableDepth >= 0 && depth <= tableDepth && code.find('}') != std::string::npos)
                    tableDepth = -1;
            }
        }
    }
    return out;
}

// The boundary a slot belongs to: its table, or the slot itself.
std::string boundaryOf(const std::string& slot)
{
    const size_t dot = slot.rfind('.');
    return dot == std::string::npos ? slot : slot.substr(0, dot);
}

std::string moduleOf(const std::string& file)
{
    // The host layer is one module whatever its subfolder; the others sit one
    // (engine/core, game/shell) or two (engine/script/vm) folders deep.
    if (file.rfind("platform/", 0) == 0)
        return "platform";
    const size_t first = file.find('/');
    const bool script = file.rfind("engine/script/", 0) == 0;
    const size_t end = file.find('/', script ? file.find('/', first + 1) + 1 : first + 1);
    return file.substr(0, end);
}

// ARCHITECTURE.md's boundary table, one row a boundary in census order.
std::string boundaryTable()
{
    struct Row
    {
        std::string declaredIn;
        std::vector<std::string> installers, waiting;
    };
    std::vector<std::string> order;
    std::map<std::string, Row> rows;
    auto addUnique = [](std::vector<std::string>& v, const std::string& s) {
        if (std::find(v.begin(), v.end(), s) == v.end())
            v.push_back(s);
    };
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        const std::string b = boundaryOf(s.slot);
        if (!rows.count(b))
            order.push_back(b);
        Row& r = rows[b];
        r.declaredIn = s.declaredIn;
        if (s.installedBy)
            addUnique(r.installers, std::string("`") + s.installedBy + "`" + (s.atStartUp ? " (at start-up)" : ""));
        else
            addUnique(r.waiting, (boundaryOf(s.slot) == s.slot ? std::string() : memberOf(s.slot) + ": ") + s.waitsFor);
    }
    std::string out = "| boundary | declared in | installed by | waiting for |\n|---|---|---|---|\n";
    auto list = [](const std::vector<std::string>& v) {
        std::string t;
        for (const std::string& s : v)
            t += (t.empty() ? "" : "; ") + s;
        return t;
    };
    for (const std::string& b : order)
    {
        const Row& r = rows[b];
        out += "| `" + b + "` | " + moduleOf(r.declaredIn) + " (`" + r.declaredIn + "`) | " + list(r.installers) +
               " | " + list(r.waiting) + " |\n";
    }
    return out;
}

// A shell command's output (both streams) and its exit status.
int runCommand(const std::string& command, std::string& out)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return pclose(pipe);
}

const char kBegin[] = "<!-- boundary table: generated from root/Census.cpp by tests/root/CensusTest.cpp -->\n";
const char kEnd[] = "<!-- end of the boundary table -->";

} // namespace

TEST(Census, AfterRegistrationEverySlotIsInstalledOrWaiting)
{
    registerEngineServices(); // a second call changes nothing
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        EXPECT_NE(s.installedBy == nullptr, s.waitsFor == nullptr) << s.slot << ": installed by one file or waiting";
    }
    const std::vector<std::string> problems = checkBoundaryCensus();
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
}

TEST(Census, NamesASlotLeftUninstalledOrAWaitingSlotInstalled)
{
    const auto dump = eScene::_Hooks.dumpLine;
    eScene::_Hooks.dumpLine = nullptr;
    std::vector<std::string> problems = checkBoundaryCensus();
    eScene::_Hooks.dumpLine = dump;
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_TRUE(joined(problems, "eScene::_Hooks.dumpLine (engine/scene/Scene.h): not installed after registration; "
                                 "game/tools/DumpAction.cpp should install it"));
    EXPECT_TRUE(checkBoundaryCensus().empty());

    // No slot of the census waits with a reader now: a probe table lists an
    // installed slot as waiting.
    const eBoundarySlot probe[] = {
        {"engine/scene/Scene.h", "eScene::_Hooks.dumpLine", [] { return eScene::_Hooks.dumpLine != nullptr; },
         nullptr, true, nullptr, false, "a probe"},
    };
    problems = checkBoundarySlots(probe, 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "eScene::_Hooks.dumpLine (engine/scene/Scene.h): listed as waiting for a probe, but "
                           "something installs it");
}

TEST(Census, EveryDeclaredSlotIsListedAndEveryListedSlotDeclared)
{
    const std::string root = sourceDir();
    const std::set<std::string> declared = declaredSlots(root);
    ASSERT_GT(declared.size(), 100u);
    std::set<std::string> listed, slots;
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        listed.insert(std::string(s.declaredIn) + " " + memberOf(s.slot));
        EXPECT_TRUE(slots.insert(s.slot).second) << s.slot << " is listed twice";
        EXPECT_NE(readText(root + "/" + s.declaredIn).find(memberOf(s.slot)), std::string::npos)
            << s.slot << " is not declared in " << s.declaredIn;
    }
    for (const std::string& d : declared)
        EXPECT_TRUE(listed.count(d)) << d << ": a boundary slot neither installed nor listed in root/Census.cpp";
}

TEST(Census, EveryInstallerInstallsItsSlot)
{
    const std::string root = sourceDir();
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        if (!s.installedBy)
            continue;
        EXPECT_TRUE(installs(readText(root + "/" + s.installedBy), memberOf(s.slot)))
            << s.installedBy << " does not install " << s.slot;
    }
}

TEST(Census, ArchitectureTableIsTheCensus)
{
    const std::string path = sourceDir() + "/ARCHITECTURE.md";
    std::string text = readText(path);
    const size_t b = text.find(kBegin), e = text.find(kEnd);
    ASSERT_NE(b, std::string::npos) << "ARCHITECTURE.md has no boundary table";
    ASSERT_NE(e, std::string::npos);
    const std::string want = boundaryTable();
    const std::string have = text.substr(b + sizeof kBegin - 1, e - b - (sizeof kBegin - 1));
    if (have != want && std::getenv("ENGINE_WRITE_CENSUS"))
    {
        text.replace(b + sizeof kBegin - 1, e - b - (sizeof kBegin - 1), want);
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(have, want) << "ARCHITECTURE.md's boundary table differs from the census; run the test with "
                             "ENGINE_WRITE_CENSUS=1 to write it";
}

// scripts/wiring-figures.sh reads the census's source line by line; its
// figures are a maintainer's view of the wiring, so they must be the census's
// own: a line it cannot read, or reads wrongly, fails here.
TEST(Census, WiringFiguresAreTheCensus)
{
    std::string out;
    ASSERT_EQ(runCommand("cd '" + sourceDir() + "' && bash scripts/wiring-figures.sh --no-globals", out), 0) << out;

    std::set<std::string> boundaries;
    int registration = 0, startUp = 0, waiting = 0;
    for (int i = 0; i < theBoundaryCensusCount; ++i)
    {
        const eBoundarySlot& s = theBoundaryCensus[i];
        boundaries.insert(boundaryOf(s.slot));
        if (s.waitsFor)
            ++waiting;
        else if (s.atStartUp)
            ++startUp;
        else
            ++registration;
    }
    std::ostringstream want;
    want << boundaries.size() << " boundaries (" << theBoundaryCensusCount << " slots: " << registration
         << " installed by the registration, " << startUp << " at start-up, " << waiting << " waiting)";
    EXPECT_NE(out.find(want.str()), std::string::npos) << "want \"" << want.str() << "\" in:\n" << out;
}

// The slots as this build's objects hold them before anything runs: every
// variable that holds a slot is defined in the module that declares it and,
// unless the slot has a default of its own, empty (zero bytes, no
// relocation), so that no constant initialiser, in whatever module, wires a
// slot in a program that never calls the registration
// (scripts/house-rules.py slots reads the objects).
TEST(Census, EverySlotIsEmptyInTheObjects)
{
    const std::string listing = testing::TempDir() + "census-slots-" + std::to_string(getpid()) + ".txt";
    int held = 0;
    {
        std::ofstream out(listing);
        for (int i = 0; i < theBoundaryCensusCount; ++i)
        {
            const eBoundarySlot& s = theBoundaryCensus[i];
            if (!s.variable)
                continue;
            const std::string slot = s.slot;
            out << moduleOf(s.declaredIn) << '\t' << slot.substr(0, slot.find('.')) << '\t' << (s.isSet ? 0 : 1)
                << '\t' << slot << '\n';
            ++held;
        }
    }
    ASSERT_GT(held, 100);
    std::string out;
    const int status = runCommand("python3 '" + sourceDir() + "/scripts/house-rules.py' slots '" + binaryDir() +
                                      "' '" + listing + "'",
                                  out);
    std::remove(listing.c_str());
    EXPECT_EQ(status, 0) << out;
}
