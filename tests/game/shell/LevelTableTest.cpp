// The level table read from "levels.ini" and "items.ini" on a disc folder:
// the lists, names, aliases and properties a line gives, chapters, item
// counts, the fatal texts of malformed lines and the lookups' defaults.
#include "engine/core/FS.h"
#include "engine/core/lang.h"
#include "game/shell/LevelList.h"
#include "platform/disc/disc.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>

namespace
{
// Reads level tables from real files in a temporary disc folder. A test writes levels.ini and
// items.ini with files(), runs initialize() for the text of any fatal error, and then checks the
// lists or lookups of its own eLevelList. The level file gives the single-player and multi-player
// lists and the chapters, whose ids refer back to the levels, and the item file adds counts by
// level name. Lookups for the current level depend on setActiveLevel having been called, and
// counts and searches on the mode.
class LevelTable : public testing::Test
{
protected:
    std::string savedRoot = discGetRoot();
    std::string media;
    eRef<eLevelList> list{new eLevelList()};

    void SetUp() override
    {
        const std::string disc = makeTempDir("leveltable");
        media = disc + "/media";
        makeFolders(media);
        discSetRoot(disc.c_str());
        eFS::shutdown();
    }
    void TearDown() override
    {
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
    // Writes both files, even when one is empty. It has to run before initialize, which reads
    // them.
    void files(const std::string& levels, const std::string& items)
    {
        ASSERT_TRUE(writeTestFile(media + "/levels.ini", levels));
        ASSERT_TRUE(writeTestFile(media + "/items.ini", items));
    }
    // Gives the message of a fatal error or "<no fatal error>", so success and failure are
    // compared in the same way.
    std::string initialize()
    {
        return FATAL_TEXT(list->initialize());
    }
};

// Which list a line joins depends on its name: "mp_" after the last slash means multi-player,
// "mp:" does too but is cut off, and the upper-case "MP_y" stays single-player. That leaves
// forest, MP_y and river as single-player levels 0, 1 and 2.
const char* const kLevels = "forest woods [rain] [fog=0.5] [music=\"calm\"]\n"
                            "mp_race\n"
                            "mp:hills\n"
                            "levels/mp_x\n"
                            "MP_y\n"
                            "river [title=\"a]b\"][laps=2.9][back=-2.9] [start=\"4,5\"]\n"
                            "chapter1 1 (0 1)\n";

TEST_F(LevelTable, LinesGiveListsNamesAliasesAndProperties)
{
    files(kLevels, "forest: 3,,7\n");
    EXPECT_EQ(initialize(), "<no fatal error>");
    // Asserted, since the lines below index both lists.
    ASSERT_EQ(list->spLevels.count, 3);
    ASSERT_EQ(list->mpLevels.count, 3);
    EXPECT_STREQ(list->spLevels[1]->_name.c_str(), "MP_y");
    EXPECT_STREQ(list->mpLevels[0]->_name.c_str(), "mp_race");
    EXPECT_STREQ(list->mpLevels[1]->_name.c_str(), "hills");
    EXPECT_STREQ(list->mpLevels[2]->_name.c_str(), "levels/mp_x");

    // The second word on the line is an alias, found like the name and without regard to case.
    EXPECT_EQ(list->find("WOODS"), 0);
    EXPECT_EQ(list->find("Forest"), 0);
    EXPECT_EQ(list->find("nowhere"), -1);
    // A property without a value, such as [rain], counts as 1.
    EXPECT_EQ(list->getLevelFloatProp(0, "rain", 0.0f), 1.0f);
    EXPECT_EQ(list->getLevelFloatProp(0, "fog", 0.0f), 0.5f);
    list->setActiveLevel(0);
    EXPECT_STREQ(list->getCurrentLevelStringProp("music", "none").c_str(), "calm");
    EXPECT_STREQ(list->getCurrentLevelDiskName().c_str(), "forest");

    // A quoted ']' stays inside its property; properties need no blank.
    list->setActiveLevel(2);
    EXPECT_STREQ(list->getCurrentLevelStringProp("title", "").c_str(), "a]b");
    // Decimals are cut towards zero, 2.9 to 2 and -2.9 to -2. The default of 7 would show that the
    // property was not found.
    EXPECT_EQ(list->getCurrentLevelIntProp("laps", 7), 2);
    EXPECT_EQ(list->getCurrentLevelIntProp("back", 7), -2);
    testing::internal::CaptureStdout();
    // Only two of three numbers are given. What was parsed is kept and the rest is 0, so z does
    // not take the default's 1, and a warning is printed.
    const ePoint3 start = list->getCurrentLevelPoint3Prop("start", ePoint3(1, 1, 1));
    const std::string point3 = testing::internal::GetCapturedStdout();
    EXPECT_NE(point3.find("levels.ini: level 'river': unable to parse Point3 prop 'start' <4,5>"), std::string::npos)
        << point3;
    EXPECT_EQ(start.x, 4.0f);
    EXPECT_EQ(start.y, 5.0f);
    EXPECT_EQ(start.z, 0.0f);

    // No level: every lookup answers its default.
    list->setActiveLevel(-1);
    EXPECT_EQ(list->getCurrentLevelIntProp("laps", 2), 2);
    EXPECT_TRUE(list->getCurrentLevelBoolProp("rain", true));
    EXPECT_STREQ(list->getCurrentLevelStringProp("music", "none").c_str(), "none");
    EXPECT_STREQ(list->getLevelDiskName(99).c_str(), "");
    // An index beyond the list behaves like having no level and gives the default.
    EXPECT_EQ(list->getLevelFloatProp(99, "rain", 3.0f), 3.0f);

    // Items: empty fields count 0; the multi-player list is apart.
    const int expected[5] = {3, 0, 7, 0, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(list->spLevels[0]->_maxItems[k], expected[k]) << k;
    EXPECT_EQ(list->getMaxItems(2), 7);
    EXPECT_EQ(list->getNumItems(7), 0);
    // The mode decides which list getCount and find use, so "hills" is now found at 1, its place
    // among the multi-player levels.
    list->setMPMode(true);
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->find("hills"), 1);

    // Chapters are numbered from 1 in the file but stored from 0.
    ASSERT_EQ(list->chapters[0]._levels.count, 2);
    EXPECT_EQ(list->chapters[0]._headerLevel, 1);
}

TEST_F(LevelTable, SpaceBeforeQuoteMakesANumber)
{
    // A string value has to start with its quote right after the equals sign. The blank makes this
    // one a number that cannot be read.
    files("forest [music= \"calm\"]\n", "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(initialize(), "<no fatal error>");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: media/levels.ini(1): property 'music' = < \"calm\"> is not a number; it counts as 0."),
              std::string::npos)
        << out;
    // The property exists with the value 0, so the default of 5 is not used. It holds no string,
    // though, and the string lookup below does fall back.
    EXPECT_EQ(list->getLevelFloatProp(0, "music", 5.0f), 0.0f);
    list->setActiveLevel(0);
    EXPECT_STREQ(list->getCurrentLevelStringProp("music", "-").c_str(), "-");
}

TEST_F(LevelTable, SameNamesForMultiPlayerShareTheRecords)
{
    files("a\nb\nmp_c\n", "");
    // Has to be set before initialize, as the lists are filled there.
    list->enableTheSameLevelNamesForMP();
    EXPECT_EQ(initialize(), "<no fatal error>");
    ASSERT_EQ(list->mpLevels.count, 3);
    // The same object, not a copy: a change made through one list shows in the other. The level
    // meant only for multi-player follows the shared ones.
    EXPECT_EQ(list->mpLevels[0].get(), list->spLevels[0].get());
    EXPECT_STREQ(list->mpLevels[2]->_name.c_str(), "mp_c");
}

TEST_F(LevelTable, ItemsWarnAboutJunkAndUnknownLevels)
{
    // A line holds five counts, so the sixth is junk. Neither this nor an unknown level is fatal.
    files("forest\n", "forest: 1,2,3,4,5,6\nwoods: 1\ntotal: 9\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(initialize(), "<no fatal error>");
    const std::string err = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("WARNING: media/items.ini(1): junk at end of content: <6>.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("WARNING: media/items.ini(2): level <woods> not found.\n"), std::string::npos) << err;
    // The five counts before the junk are kept; the last of them has index 4.
    EXPECT_EQ(list->getMaxItems(4), 5);
}

TEST_F(LevelTable, MalformedFilesAreFatal)
{
    const std::string four = "a\nb\nc\nd\n";
    struct Case
    {
        // The expected text is a std::string because one case contains a zero character, where the
        // comparison below cuts it off.
        std::string levels, items, text;
    };
    const Case cases[] = {
        {four + "chapter10 1 (0)\n", "", "media/levels.ini(5): 'chapter10 1 (0)': id=10 out of range."},
        {four + "chapter0 1 (0)\n", "", "media/levels.ini(5): 'chapter0 1 (0)': id=0 out of range."},
        {four + "chapterx\n", "", "media/levels.ini(5): 'chapterx'/header: parse error; use: chapter1 7"},
        {four + "chapter1 3 (0)\n", "", "media/levels.ini(5): 'chapter1 3 (0)': levelId 3 out of range [0..2]."},
        {four + "chapter1 2 (0 1 3)\n", "", "media/levels.ini(5): 'chapter1 2 (0 1 3)': levelId 3 out of range [0..2]."},
        {four + "chapter1 2 (0 99999999999999999999)\n", "",
         "media/levels.ini(5): 'chapter1 2 (0 99999999999999999999)': levelId 2147483647 out of range [0..2]."},
        {four + "chapter1 2 0 1\n", "",
         "media/levels.ini(5): 'chapter1 2 0 1'/open bracket: parse error; use: chapter1 7 (0 1 2 3 4 5 6)"},
        {four + "chapter1 1 (0 1\n", "",
         std::string("media/levels.ini(5): 'chapter1 1 (0 1'/close bracket: parse error at character '") + '\0' +
             "'; use: \"chapter1 7 (0 1 2 3 4 5 6)\""},
        {four, "a: 3, x\n", "media/items.ini(1): parse error <x> <x>."},
        {four, "a 3\n", "media/items.ini(1): parse error <a 3>."},
        {"", "", "levels.ini: No levels."},
        {"mp_only\n", "", "levels.ini: No levels."},
    };
    for (const Case& c : cases)
    {
        files(c.levels, c.items);
        // A new table for each case, so nothing read before a fatal error carries over.
        list = eRef<eLevelList>(new eLevelList());
        const std::string got = initialize();
        // The close-bracket text holds the line's terminating character.
        EXPECT_EQ(got, std::string(c.text.c_str())) << c.levels << c.items;
    }
}

TEST_F(LevelTable, ChaptersOpenTheirLevels)
{
    // Id n stands for list index n + 1. Chapter 1 has header 0 and level 1, at indices 1 and 2;
    // chapter 2 has header 2 and level 3, at indices 3 and 4.
    files("intro\na\nb\nc\nd\nchapter1 0 (1)\nchapter2 2 (3)\n", "");
    EXPECT_EQ(initialize(), "<no fatal error>");
    // The argument counts from 0, so 1 enters chapter 2. The result is the list index of its
    // header, and chapter 1 is opened on the way.
    EXPECT_EQ(list->enterChapter(1), 3);
    EXPECT_EQ(list->spLevels[0]->_accessible, 1); // the first level
    EXPECT_EQ(list->spLevels[1]->_accessible, 1); // chapter 1's header
    EXPECT_EQ(list->spLevels[2]->_accessible, 1); // chapter 1's level 1
    EXPECT_EQ(list->spLevels[3]->_accessible, 0); // chapter 2's header: not before it
    EXPECT_EQ(list->spLevels[4]->_accessible, 1);
    // The opened level's save store is filled in as well: its count is the ANY_LAYOUT marker and
    // its last checked cell, 255, holds 1.
    EXPECT_EQ(list->spLevels[4]->_store.cellCount, eSaveDataStore::ANY_LAYOUT);
    EXPECT_EQ(list->spLevels[4]->_store.cells[255], 1u);
    // A chapter that does not exist gives -1.
    EXPECT_EQ(list->enterChapter(9), -1);
}

} // namespace

// Localising names the levels and gives a new save the language's default
// profile name; a table without that tag leaves the name as it was.
TEST_F(LevelTable, LocalisingGivesTheDefaultProfileName)
{
    files("forest\nriver\n", "");
    ASSERT_EQ(initialize(), "<no fatal error>");
    // Replaces the global language table. A zero byte after each character makes the text 16-bit
    // little-endian, which works for plain ASCII only.
    auto load = [](const std::string& text) {
        std::string bytes;
        for (char c : text)
        {
            bytes.push_back(c);
            bytes.push_back('\0');
        }
        theLang.free();
        theLang.parseTable("t.ini", reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()));
        theLang.sort();
    };
    load("level_1, 0, \"Forest\"\nlevel_2, 0, \"River\"\ndefault_profile_name, 0, \"Player\"\n");
    list->localize();
    // The language tags count levels from 1, so level_2 names index 1.
    EXPECT_EQ(list->spLevels[1]->_localizedName.toString(), "River");
    EXPECT_EQ(list->getProfileName().toString(), "Player");
    load("level_1, 0, \"Forest\"\nlevel_2, 0, \"River\"\n");
    list->localize();
    EXPECT_EQ(list->getProfileName().toString(), "Player");
    // The language table is global, so it is emptied for the tests that follow.
    theLang.free();
}
