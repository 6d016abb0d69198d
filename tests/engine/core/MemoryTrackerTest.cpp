/*
 * Checks how eMemoryTracker turns changes in used memory into figures per tag. The fixture
 * replaces the memory readings with two probes, so a test "allocates" by adding to g_used between
 * push and pop, then looks the tag up with findEntry. The tracker's state is static and outlives a
 * test, so each test begins and ends with a reset. Later tests cover the fixed limits, the printed
 * table, and the statistics file with the choice of its folder.
 */
#include "engine/core/MemoryTracker.h"
#include "platform/save/save.h"
#include "platform/video/video.h"
#include "engine/core/Msg.h"
#include "engine/core/Ref.h"
#include "engine/core/String2.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The probes are plain function pointers that can't carry state, so what they report lives in
// these globals.
int g_used = 0;
int g_initialFree = -1;
int usedProbe() { return g_used; }
int initialFreeProbe() { return g_initialFree; }

class MemoryTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eMemoryTracker::resetForTests();
        eMemoryTracker::setMemoryProbes(&usedProbe, &initialFreeProbe);
        // A base other than zero tells a difference from a raw reading: a scope that grows by 8
        // must show 8, not 1008.
        g_used = 1000;
        g_initialFree = -1;
    }
    void TearDown() override
    {
        eMemoryTracker::resetForTests();
        eMemoryTracker::setMemoryProbes(nullptr, nullptr);
    }

    // Starts with a null cache on each call, so the tag is looked up by name every time and no
    // entry pointer outlives a reset.
    static void push(const char* tag)
    {
        eMemoryTracker::Entry* cache = nullptr;
        eMemoryTracker::push(tag, cache);
    }
    // A missing tag is recorded as a failure and the test goes on, since ASSERT_NE works only in
    // functions returning void. The static entry keeps the returned reference valid after the
    // call.
    static const eMemoryTracker::Entry& entry(const char* tag)
    {
        const eMemoryTracker::Entry* e = eMemoryTracker::findEntry(tag);
        EXPECT_NE(e, nullptr) << tag;
        static eMemoryTracker::Entry none{};
        return e ? *e : none;
    }
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Used memory runs 1000, 1100, 1150. B opens at 1100 and gets 50. A spans 1000 to 1150, so its
// hierarchical figure is 150, and taking off B's 50 leaves 100 as its own.
TEST_F(MemoryTrackerTest, NestedScopesChargeSelfAndHierarchical)
{
    push("A");
    g_used += 100;
    push("B");
    g_used += 50;
    eMemoryTracker::pop();
    eMemoryTracker::pop();
    EXPECT_EQ(entry("B").selfBytes, 50);
    EXPECT_EQ(entry("B").hierarchicalBytes, 50);
    EXPECT_EQ(entry("A").selfBytes, 100);
    EXPECT_EQ(entry("A").hierarchicalBytes, 150);
    EXPECT_EQ(entry("A").count, 1);
    EXPECT_EQ(entry("B").count, 1);
    EXPECT_EQ(entry("A").startMark, 0);

    // A cached entry skips the lookup and charges the same tag.
    eMemoryTracker::Entry* cache = nullptr;
    // The null cache makes this push store B's entry. The next push finds it set and ignores its
    // tag, so B ends at 50 + 7 + 3 = 60.
    eMemoryTracker::push("B", cache);
    EXPECT_EQ(cache, eMemoryTracker::findEntry("B"));
    g_used += 7;
    eMemoryTracker::pop();
    eMemoryTracker::push("ignored once cached", cache);
    g_used += 3;
    eMemoryTracker::pop();
    EXPECT_EQ(entry("B").selfBytes, 60);
    EXPECT_EQ(entry("B").count, 3);
    EXPECT_EQ(eMemoryTracker::findEntry("ignored once cached"), nullptr);
}

// Both scopes add to one entry, so the inner 20 bytes count twice in the hierarchical sum, 20 + 35
// = 55, but once in the self sum, 20 + 15 = 35.
TEST_F(MemoryTrackerTest, TagOpenedInsideItselfChargesEachScope)
{
    push("R");
    g_used += 10;
    push("R");
    g_used += 20;
    eMemoryTracker::pop();
    g_used += 5;
    eMemoryTracker::pop();
    // Inner scope: 20. Outer scope: 35 in all, of which 15 its own.
    EXPECT_EQ(entry("R").hierarchicalBytes, 55);
    EXPECT_EQ(entry("R").selfBytes, 35);
    EXPECT_EQ(entry("R").count, 2);
}

// External bytes don't pass through the used-memory probe: they go straight to their own tag, as
// self and hierarchical alike.
TEST_F(MemoryTrackerTest, ExternalMemoryChangesNoOpenScope)
{
    push("X");
    eMemoryTracker::addExternal("elf", 4096);
    eMemoryTracker::addExternal("elf", 4);
    g_used += 8;
    eMemoryTracker::pop();
    EXPECT_EQ(entry("elf").selfBytes, 4100);
    EXPECT_EQ(entry("elf").hierarchicalBytes, 4100);
    EXPECT_EQ(entry("elf").count, 2);
    EXPECT_EQ(entry("X").selfBytes, 8);
}

TEST_F(MemoryTrackerTest, MisuseIsFatal)
{
    EXPECT_FATAL(eMemoryTracker::pop(), "eMemoryTracker::pop(): Stack underflow.");

    char tag[8];
    for (int i = 0; i < eMemoryTracker::STACK_SIZE; ++i)
    {
        // The buffer is overwritten in every turn, so the distinct names in the dump below show
        // that the tracker keeps its own copy of a tag.
        std::snprintf(tag, sizeof tag, "s%i", i);
        push(tag);
    }
    testing::internal::CaptureStdout();
    // One push beyond the full stack lists the open tags, bottom first, along with the fatal
    // error. The stack stays full afterwards, which is why info() then refuses to run.
    std::string fatal = FATAL_TEXT(push("x"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fatal, "eMemoryTracker::push(): _stack overflow (x).");
    std::string expected;
    for (int i = 0; i < eMemoryTracker::STACK_SIZE; ++i)
        expected += "_stack#" + std::to_string(i) + ": \"s" + std::to_string(i) + "\"\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_FATAL(eMemoryTracker::info("levels\\farm"), "eMemoryTracker::info(): _stack is not empty.");
}

TEST_F(MemoryTrackerTest, TagAndNamePoolLimits)
{
    char tag[16];
    for (int i = 0; i < eMemoryTracker::MAX_ENTRIES; ++i)
    {
        std::snprintf(tag, sizeof tag, "t%i", i);
        eMemoryTracker::addExternal(tag, 1);
    }
    EXPECT_FATAL(eMemoryTracker::addExternal("one more", 1), "MemoryTracker::push(): too many entries. (Max 512)");

    eMemoryTracker::resetForTests();
    // 99 characters are stored in 100 bytes: 204 names leave 80 bytes.
    std::string name(99, 'n');
    for (int i = 0; i < 204; ++i)
    {
        // snprintf puts a null byte at index 3; writing the 'n' back keeps the name 99 characters
        // long. The 206 names stored here stay below 512 entries, so only the pool can run out.
        std::snprintf(&name[0], 4, "%03d", i);
        name[3] = 'n';
        eMemoryTracker::addExternal(name.c_str(), 1);
    }
    eMemoryTracker::addExternal(std::string(75, 'f').c_str(), 1); // 76 bytes: 4 left
    std::string big(4, 'b');
    // Four characters and their terminator need 5 bytes where 4 are left. The refused name takes
    // no space, since "bbb" with its 4 bytes still fits.
    EXPECT_FATAL(eMemoryTracker::addExternal(big.c_str(), 1),
                 "MemoryTracker: StringPool overflow. (string='bbbb', STRING_POOL_SIZE=20480).");
    eMemoryTracker::addExternal("bbb", 1); // exactly fills the pool
}

TEST_F(MemoryTrackerTest, InfoPrintsTableAndWritesRowsForLevels)
{
    std::string folder = makeTempDir("memstats");
    eMemoryTracker::setStatisticsFolder(folder.c_str());
    // Percentages are shares of these 2 MB: elf with 1 MB is 50%, scene with 0.5 MB is 25%, the
    // total 75%. A tag with zero bytes gets no row.
    g_initialFree = 2 * 1048576;
    eMemoryTracker::addExternal("elf", 1048576);
    eMemoryTracker::addExternal("empty", 0);
    push("scene");
    g_used += 524288;
    eMemoryTracker::pop();

    testing::internal::CaptureStdout();
    errno = 0;
    eMemoryTracker::info("Levels/Farm");
    EXPECT_EQ(errno, 0); // the folder that exists already is no error to report later
    std::string out = testing::internal::GetCapturedStdout();

    char row1[256], row2[256];
    std::snprintf(row1, sizeof row1, "%100s %5i [%6.2f%%%8.3f MB]  [%6.2f%%%8.3f MB]", "elf", 1, 50.0, 1.0, 50.0, 1.0);
    std::snprintf(row2, sizeof row2, "%100s %5i [%6.2f%%%8.3f MB]  [%6.2f%%%8.3f MB]", "scene", 1, 25.0, 0.5, 25.0,
                  0.5);
    std::string rule = "  " + std::string(98, '-') + " " + std::string(5, '-') + " " + std::string(20, '-') + "  " +
                       std::string(20, '-') + "\n";
    char total[256];
    std::snprintf(total, sizeof total, "%100s       [%6.2f%%%8.3f MB]", "TOTAL:", 75.0, 1.5);
    std::string hostPath = folder + "/Farm/memory_stats.txt";
    // The level name came in with a forward slash and is printed with a backslash. The file gets
    // the two rows alone, without heading, rules or total.
    std::string expected = std::string(97, ' ') + "tag count     self memory       hierarchical memory\n" + rule + row1 +
                           "\n" + row2 + "\n" + "  " + std::string(98, '-') + std::string(7, ' ') +
                           std::string(20, '-') + "\n" + total + "\n" +
                           "MemoryTracker::showInfo(): level 'Levels\\Farm'...\n" + "INFO: Host file '" + hostPath +
                           "'.\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(readFile(hostPath), std::string(row1) + "\n" + row2 + "\n");
}

TEST_F(MemoryTrackerTest, LevelNameFromDataStaysInsideTheFolder)
{
    std::string folder = makeTempDir("memstats");
    eMemoryTracker::setStatisticsFolder((folder + "/stats").c_str());
    eMemoryTracker::addExternal("elf", 10);

    // The refused forms are a path outside levels, parent folders, a second separator, a missing
    // name and a colon. The INFO line names a written file, so its absence stands for a refusal.
    for (const char* path : {"scenes\\farm", "levels\\..\\..\\escape", "levels/farm/sub", "levels\\", "levels\\..",
                             "levels\\c:escape"})
    {
        testing::internal::CaptureStdout();
        eMemoryTracker::info(path);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("INFO:"), std::string::npos) << path;
    }
    // A refused name under "levels" is reported with the path it would have had.
    testing::internal::CaptureStdout();
    eMemoryTracker::info("levels\\farm\\sub");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: Unable to create file on host '" + folder + "/stats/farm\\sub/memory_stats.txt'.\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(folder + "/escape"));
    // Only the folder itself was made, and nothing in it.
    EXPECT_TRUE(!std::filesystem::exists(folder + "/stats") || std::filesystem::is_empty(folder + "/stats"));
}

TEST_F(MemoryTrackerTest, DisabledTrackerIgnoresEverything)
{
    // Three pops meet one push here. On an enabled tracker the first pop would already be fatal.
    eMemoryTracker::disable();
    eMemoryTracker::pop();
    push("late");
    eMemoryTracker::pop();
    eMemoryTracker::pop();
    eMemoryTracker::addExternal("late", 5);
    testing::internal::CaptureStdout();
    eMemoryTracker::info("levels\\farm");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(eMemoryTracker::findEntry("late"), nullptr);
}

TEST_F(MemoryTrackerTest, StatisticsFolderComesFromAnOption)
{
    std::string saved = eMemoryTracker::getStatisticsFolder();
    eRef<eString2> text = new eString2("-memstats=/tmp/stats-here");
    eRefMsg option("parseOption", text);
    const eTypeInfo* t = eTypeInfo::getTypeInfoByName("eMemoryTrackerOptions");
    ASSERT_NE(t, nullptr);
    // The type's static handler is called without an object: 1 means that the option was taken, -1
    // that it was not.
    EXPECT_EQ(t->handler(nullptr, &option), 1);
    EXPECT_STREQ(eMemoryTracker::getStatisticsFolder(), "/tmp/stats-here");
    eStringMsg other("parseOption", "-memorytracker");
    EXPECT_EQ(t->handler(nullptr, &other), -1);
    eMemoryTracker::setStatisticsFolder(saved.c_str());
}

// Without "-memstats=" the tables go beside the frames, else under the save
// folder: never into the working folder, which is often the source tree.
TEST_F(MemoryTrackerTest, DefaultFolderIsTheShotOrSaveFolder)
{
    std::string saved = eMemoryTracker::getStatisticsFolder();
    eMemoryTracker::setStatisticsFolder("");
    std::string shots = makeTempDir("memshots");
    vidSetShotFolder(shots.c_str());
    // The default is worked out when asked for: below, changing the shot folder alone changes the
    // answer, with no new call of setStatisticsFolder.
    EXPECT_EQ(std::string(eMemoryTracker::getStatisticsFolder()), shots + "/statistics");
    vidSetShotFolder("");
    EXPECT_EQ(std::string(eMemoryTracker::getStatisticsFolder()), std::string(saveGetRoot()) + "/statistics");
    eMemoryTracker::setStatisticsFolder(saved.c_str());
}
