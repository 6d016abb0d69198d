// The level list's progress in the save image: the layout's size and golden
// bytes, a whole round trip, a list that shrank since the save, and stored
// data that must be refused before anything is changed. Also the pools'
// own rules: bools, defaults, play time and the list's size limit.
#include "SaveSupport.h"

#include "engine/core/lang.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"
#include "support/DemoRun.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const int kLevelRecords = 12460; // where the level records start in the data
const int kFloat3 = 116 + 3 * 4; // persistent float 3

// A progress of every kind.
void fill(eLevelList& list)
{
    list.setPersistentFloat(3, 2.5f);
    list.setPersistentFloat(255, -7.0f);
    printedBy([&] { list.setPersistentBool(37, true); });
    list.setCommitableFloat(31, 4.0f);
    list.setPersistentBuffer("missions", "mission!", 8);
    list.getLevel(1)->_accessible = 1;
    list.getLevel(1)->_finished = 1;
    list.getLevel(1)->_numItems[4] = 9;
    list.getLevel(2)->_store.cellCount = 2;
    list.getLevel(2)->_store.cells[1] = 0xCAFEF00D;
    list.getLevel(2)->_store.crc = 0x1234;
    list.globalStore.cellCount = eSaveDataStore::ANY_LAYOUT;
    list.globalStore.cells[255] = 77;
    list.numItems[2] = 11;
    list.gameTotalTime = 130.0f;
    list.lastVisitedLevel = 2;
    std::memcpy(list.checkPointName, "a checkpoint name of 32 letters!", 32);
    list.checkPointVisibility[63] = 5;
    list.setProfileName(eStringW("Rider"));
}

// Saves the list; the data bytes written.
int save(eLevelList& list)
{
    theSaveGame.beginSave();
    EXPECT_EQ(list.serialize(theSaveGame), 1);
    const int bytes = theSaveGame.getPos() - eSaveGame::HEADER_SIZE;
    theSaveGame.endSave();
    return bytes;
}

// Loads the image into the list; what was printed.
std::string load(eLevelList& list, int& result, bool& ended)
{
    return printedBy([&] {
        ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
        result = list.serialize(theSaveGame);
        ended = theSaveGame.endLoad();
    });
}

// The language variables as a save carries them.
struct LangVariables
{
    eLangVariablePool saved = theLang.variables;
    LangVariables()
    {
        std::strcpy(theLang.variables.slots[0].key, "HERO");
        std::memcpy(theLang.variables.slots[0].value, u"Zun", 8);
    }
    ~LangVariables() { theLang.variables = saved; }
};
} // namespace

TEST(SaveData, LayoutAndGoldenBytes)
{
    LangVariables vars;
    eRef<eLevelList> list = levelList(3);
    fill(*list);
    EXPECT_EQ(save(*list), 18886);
    EXPECT_EQ(eLevelList::saveDataSize(3), 18886);
    const unsigned char* data = theSaveGame.bytes() + eSaveGame::HEADER_SIZE;
    EXPECT_EQ(getBE32(data), 3u);                 // level count
    EXPECT_EQ(getBE32(data + 4), 2u);             // last visited level
    EXPECT_EQ(getBE32(data + 112), 5u);           // item kinds
    EXPECT_EQ(getBE32(data + kFloat3), 0x40200000u);
    // Level 2's record: open, finished, its counts, then its store.
    const unsigned char* level2 = data + kLevelRecords + 1052;
    EXPECT_EQ(level2[0], 1);
    EXPECT_EQ(level2[1], 1);
    EXPECT_EQ(getBE32(level2 + 2 + 16), 9u);
    const unsigned char* level3 = level2 + 1052;
    EXPECT_EQ(getBE32(level3 + 22), 0x1234u);
    EXPECT_EQ(getBE16(level3 + 26), 2);
    EXPECT_EQ(getBE32(level3 + 28 + 4), 0xCAFEF00Du);
    // The profile name goes into the header.
    EXPECT_EQ(theSaveGame.getProfileName().toString(), "Rider");
    // Sixteen levels fit the image, seventeen do not.
    EXPECT_EQ(eLevelList::maxSavedLevels(), 16);
    EXPECT_LE(eLevelList::saveDataSize(16), int(eSaveGame::MAX_DATA_SIZE));
}

TEST(SaveData, ARoundTripGivesEverythingBack)
{
    LangVariables vars;
    eRef<eLevelList> list = levelList(3);
    fill(*list);
    list->setGameProgressField(0, 2.0f);
    theSaveGame.beginSave();
    theSaveGame.setProgress(list->getGameProgress());
    ASSERT_EQ(list->serialize(theSaveGame), 1);
    theSaveGame.endSave();
    const std::vector<unsigned char> written(theSaveGame.bytes(), theSaveGame.bytes() + eSaveGame::DATA_END);

    std::memset(theLang.variables.slots[0].value, 0, sizeof theLang.variables.slots[0].value);
    eRef<eLevelList> back = levelList(3);
    int result = 0;
    bool ended = false;
    load(*back, result, ended);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(back->getPersistentFloat(3), 2.5f);
    EXPECT_EQ(back->getPersistentFloat(255), -7.0f);
    EXPECT_TRUE(back->getPersistentBool(37));
    EXPECT_FALSE(back->getPersistentBool(36));
    EXPECT_EQ(back->getCommitableFloat(31), 4.0f);
    char buffer[8] = {};
    EXPECT_FALSE(back->getPersistentBuffer("missions", buffer, 8));
    EXPECT_EQ(std::memcmp(buffer, "mission!", 8), 0);
    EXPECT_EQ(back->getLevel(1)->_finished, 1);
    EXPECT_EQ(back->getLevel(1)->_numItems[4], 9);
    EXPECT_EQ(back->getLevel(2)->_store.cells[1], 0xCAFEF00Du);
    EXPECT_EQ(back->getLevel(2)->_store.crc, 0x1234u);
    EXPECT_EQ(back->globalStore.cellCount, eSaveDataStore::ANY_LAYOUT);
    EXPECT_EQ(back->globalStore.cells[255], 77u);
    EXPECT_EQ(back->numItems[2], 11);
    EXPECT_EQ(back->getGameTotalTime(), 2);
    EXPECT_EQ(back->getLastVisitedLevel(), 2);
    EXPECT_EQ(back->getSavePointName(), "a checkpoint name of 32 letters!");
    EXPECT_EQ(back->checkPointVisibility[63], 5);
    EXPECT_EQ(back->getProfileName().toString(), "Rider");
    EXPECT_EQ(back->getGameProgressField(0), 2.0f);
    EXPECT_EQ(theLang.variables.slots[0].value[2], u'n');

    // What was loaded, saved again, is the save it came from, byte for byte:
    // header, progress and data.
    theSaveGame.beginSave();
    theSaveGame.setProgress(back->getGameProgress());
    ASSERT_EQ(back->serialize(theSaveGame), 1);
    theSaveGame.endSave();
    EXPECT_TRUE(std::equal(written.begin(), written.end(), theSaveGame.bytes()));
}

TEST(SaveData, RecordsOfLevelsTheListNoLongerHasArePassedOver)
{
    LangVariables vars;
    eRef<eLevelList> five = levelList(5);
    five->getLevel(4)->_store.cells[0] = 0xDEAD;
    five->globalStore.cellCount = 3;
    five->globalStore.cells[2] = 0xBEEF;
    save(*five);

    std::memset(theLang.variables.slots[0].value, 0, sizeof theLang.variables.slots[0].value);
    eRef<eLevelList> three = levelList(3);
    int result = 0;
    bool ended = false;
    const std::string out = load(*three, result, ended);
    EXPECT_NE(out.find("WARNING: number of levels changed."), std::string::npos) << out;
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(three->globalStore.cellCount, 3);
    EXPECT_EQ(three->globalStore.cells[2], 0xBEEFu);
    EXPECT_EQ(theLang.variables.slots[0].value[0], u'Z');
}

TEST(SaveData, DataThatCannotBeRightIsRefusedBeforeAnythingChanges)
{
    LangVariables vars;
    struct Case
    {
        const char* what;
        int at; // offset in the data area
        unsigned int word;
        int width; // bytes written big-endian at `at`
        const char* reason;
    };
    const int buffers = 116 + 1024 + 32 + 1024;
    const int bufferSizes = buffers + 28; // the first entry's size
    const int bufferCount = buffers + 64 * 32 + 8192;
    const int globalStore = kLevelRecords + 3 * 1052;
    const int lang = globalStore + 1030;
    const Case cases[] = {
        {"a negative level count", 0, 0xFFFFFFFF, 4, "negative level count (-1)"},
        {"a huge level count", 0, 0x7FFFFFFF, 4, "bytes of data where its counts give"},
        {"a negative item count", 112, 0xFFFFFFFB, 4, "itemCount (-5) > E_MAX_ITEMS_TO_COLLECT (5)."},
        {"six item kinds", 112, 6, 4, "itemCount (6) > E_MAX_ITEMS_TO_COLLECT (5)."},
        {"65 named buffers", bufferCount, 65, 4, "65 named buffers (at most 64)"},
        {"a negative buffer count", bufferCount, 0x80000000, 4, "-2147483648 named buffers"},
        {"buffers beyond their area", bufferSizes, 8193, 4, "named buffers of 8193 bytes"},
        {"an unterminated buffer name", buffers, 0x41414141, 0, "the name of buffer 0 is not terminated"},
        {"too many cells in a level", kLevelRecords + 1052 + 26, 257, 2, "level1: too many/too few persistentCells: 257."},
        {"too many global cells", globalStore + 4, 0x1234, 2, "<globalStore>: too many/too few persistentCells"},
        {"an unterminated language key", lang, 0x41414141, 0, "language variable 0 is not terminated"},
        {"an unterminated language value", lang + 20, 0x00410041, 0, "language variable 0 is not terminated"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eRef<eLevelList> list = levelList(3);
        list->setPersistentBuffer("missions", "12345678", 8);
        save(*list);
        unsigned char* p = theSaveGame.bytes() + eSaveGame::HEADER_SIZE + c.at;
        if (c.width == 4)
            putBE32(p, c.word);
        else if (c.width == 2)
        {
            p[0] = (unsigned char)(c.word >> 8);
            p[1] = (unsigned char)c.word;
        }
        else
            std::memset(p, 0x41, c.at == lang + 20 ? 120 : 28); // every byte of a name or a value
        putBE32(theSaveGame.bytes() + eSaveGame::CHKSUM_AT,
                  theSaveGame.computeChksum(getBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT)));

        eRef<eLevelList> target = levelList(3);
        target->setPersistentFloat(3, 9.0f);
        target->setCurrentLevel(1);
        int result = 1;
        bool ended = true;
        const std::string out = load(*target, result, ended);
        EXPECT_EQ(result, 0);
        EXPECT_NE(out.find("WARNING: invalid savegame: "), std::string::npos) << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_EQ(target->getPersistentFloat(3), 9.0f);
        EXPECT_EQ(target->getCurrentLevel(), 1);
        EXPECT_EQ(target->buffers.getCount(), 0);
    }

    // A longer data area than the counts give is refused too.
    eRef<eLevelList> list = levelList(3);
    save(*list);
    putBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT, getBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT) + 4);
    putBE32(theSaveGame.bytes() + eSaveGame::CHKSUM_AT,
            theSaveGame.computeChksum(getBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT)));
    int result = 1;
    bool ended = true;
    EXPECT_NE(load(*list, result, ended).find("where its counts give"), std::string::npos);
    EXPECT_EQ(result, 0);
}

namespace
{
const int kBuffers = 116 + 1024 + 32 + 1024; // the named buffers in the data

// A save whose named buffers are the game's three, written here byte by
// byte: "eResultsManager" (1,600 bytes), "rankingRivals" (800), "missions"
// (360), each filled with its own byte. split puts the names first and the
// sizes after them, as builds before the entry layout did.
void writeGameBuffers(bool split)
{
    eRef<eLevelList> blank = levelList(3);
    save(*blank);
    unsigned char* dir = theSaveGame.bytes() + eSaveGame::HEADER_SIZE + kBuffers;
    std::memset(dir, 0, 2048 + 8192 + 4);
    const struct
    {
        const char* name;
        unsigned int size;
        unsigned char fill;
    } game[] = {{"eResultsManager", 1600, 0xA1}, {"rankingRivals", 800, 0xB2}, {"missions", 360, 0xC3}};
    unsigned char* data = dir + 2048;
    for (int i = 0; i < 3; ++i)
    {
        std::memcpy(dir + (split ? 28 * i : 32 * i), game[i].name, std::strlen(game[i].name));
        unsigned char* size = split ? dir + 64 * 28 + 4 * i : dir + 32 * i + 28;
        size[0] = (unsigned char)(game[i].size >> 24);
        size[1] = (unsigned char)(game[i].size >> 16);
        size[2] = (unsigned char)(game[i].size >> 8);
        size[3] = (unsigned char)game[i].size;
        std::memset(data, game[i].fill, game[i].size);
        data += game[i].size;
    }
    dir[2048 + 8192 + 3] = 3; // the count, big-endian
    putBE32(theSaveGame.bytes() + eSaveGame::CHKSUM_AT,
            theSaveGame.computeChksum(getBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT)));
}
} // namespace

TEST(SaveData, NamedBuffersReadFromTheirEntriesAndOldSavesAreConverted)
{
    writeGameBuffers(false);
    const std::vector<unsigned char> entryLayout(theSaveGame.bytes() + eSaveGame::HEADER_SIZE + kBuffers,
                                                 theSaveGame.bytes() + eSaveGame::HEADER_SIZE + kBuffers + 10244);
    for (bool split : {false, true})
    {
        SCOPED_TRACE(split ? "names first, then sizes" : "one entry per name");
        writeGameBuffers(split);
        eRef<eLevelList> list = levelList(3);
        int result = 0;
        bool ended = false;
        const std::string out = load(*list, result, ended);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out.find("converted") != std::string::npos, split) << out;
        ASSERT_EQ(list->buffers.getCount(), 3);
        struct
        {
            const char* name;
            unsigned int size;
            unsigned char fill;
        } const wanted[] = {{"missions", 360, 0xC3}, {"Rivals", 800, 0xB2}, {"eResultsManager", 1600, 0xA1}};
        for (const auto& w : wanted)
        {
            std::vector<unsigned char> got(w.size);
            const std::string printed =
                printedBy([&] { EXPECT_FALSE(list->getPersistentBuffer(w.name, got.data(), w.size)); });
            EXPECT_EQ(printed, "") << w.name; // the stored size is the one asked for
            EXPECT_EQ(std::count(got.begin(), got.end(), w.fill), int(w.size)) << w.name;
        }
        // Saved again, the table is in the entry layout, whatever it was read from.
        save(*list);
        EXPECT_EQ(std::memcmp(theSaveGame.bytes() + eSaveGame::HEADER_SIZE + kBuffers, entryLayout.data(), 10244), 0);
    }
}

// Names no owner can ask for load with one warning each, naming the
// buffer, and are saved back as they were read: a control byte in a name, a
// name stored twice (the second is never read).
TEST(SaveData, DamagedBufferNamesAreNamedOnceAndKept)
{
    writeGameBuffers(false);
    unsigned char* dir = theSaveGame.bytes() + eSaveGame::HEADER_SIZE + kBuffers;
    dir[8] = 0x01;                         // "eResults\x01anager"
    std::memcpy(dir + 32, "missions\0\0\0\0\0", 13); // a second "missions"
    putBE32(theSaveGame.bytes() + eSaveGame::CHKSUM_AT,
            theSaveGame.computeChksum(getBE32(theSaveGame.bytes() + eSaveGame::SIZE_AT)));
    const std::vector<unsigned char> stored(dir, dir + 10244);
    eRef<eLevelList> list = levelList(3);
    int result = 0;
    bool ended = false;
    const std::string out = load(*list, result, ended);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(countOf(out, "WARNING: ePersistentBuffers:"), 2) << out;
    EXPECT_NE(out.find("buffer \"eResults\\x01anager\" (0 of the save) has a control byte in its name"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("buffer \"missions\" is in the save twice (1 and 2)"), std::string::npos) << out;
    save(*list);
    EXPECT_EQ(std::vector<unsigned char>(dir, dir + 10244), stored);
}

TEST(SaveData, BoolsDefaultsAndPlayTime)
{
    eRef<eLevelList> list = levelList(2);
    printedBy([&] {
        list->setPersistentBool(255, true);
        list->setPersistentBool(37, true);
    });
    EXPECT_EQ(list->persistentBools[7], 0x80000000u);
    EXPECT_EQ(list->persistentBools[1], 1u << 5);
    EXPECT_TRUE(list->getPersistentBool(37));
    EXPECT_FATAL(list->setPersistentBool(256, true), "theGame.setPersistentBool( 256, 1 ): index out of range [0..255]");
    printedBy([&] {
        EXPECT_FATAL(list->enablePersistentBool(-1), "theGame.enablePersistentBool( -1 ): index out of range [0..255]");
        // Out of the pools: read as 0, written nowhere.
        list->setPersistentFloat(256, 1.0f);
        EXPECT_EQ(list->getPersistentFloat(-1), 0.0f);
        EXPECT_EQ(list->getGameProgressField(16), 0.0f);
    });

    // The defaults survive a new game; the rest of the progress does not.
    printedBy([&] { list->setDefaultBool(7); });
    list->setDefaultFloat(3, 2.5f);
    list->setPersistentFloat(4, 1.0f);
    list->setPersistentBuffer("x", "ab", 2);
    list->globalStore.cellCount = 4;
    list->getLevel(1)->_accessible = 1;
    list->gameTotalTime = 119.0f;
    EXPECT_EQ(list->getGameTotalTime(), 1);
    list->clearDirtyFlag();
    list->newGame();
    EXPECT_TRUE(list->getPersistentBool(7));
    EXPECT_FALSE(list->getPersistentBool(37));
    EXPECT_EQ(list->getPersistentFloat(3), 2.5f);
    EXPECT_EQ(list->getPersistentFloat(4), 0.0f);
    EXPECT_EQ(list->buffers.getCount(), 0);
    EXPECT_EQ(list->globalStore.cellCount, 0);
    EXPECT_EQ(list->getLevel(0)->_accessible, 1);
    EXPECT_EQ(list->getLevel(1)->_accessible, 0);
    EXPECT_TRUE(list->isDirty());
    EXPECT_EQ(list->getGameTotalTime(), 1);
    list->gameTick(120.0f);
    EXPECT_EQ(list->getGameTotalTime(), 2);
}

TEST(SaveData, AListTooLargeForTheImageIsRefusedAtStartUp)
{
    eRef<eLevelList> sixteen = levelList(16);
    EXPECT_EQ(FATAL_TEXT(sixteen->checkSaveImageFits()), "<no fatal error>");
    eRef<eLevelList> seventeen = levelList(17);
    EXPECT_FATAL(seventeen->checkSaveImageFits(),
                 "levels.ini: 17 levels: too many levels for the save image (at most 16).");
    // Nor can one be serialised: nothing is written.
    theSaveGame.beginSave();
    int result = 1;
    const std::string out = printedBy([&] { result = seventeen->serialize(theSaveGame); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(theSaveGame.getPos(), int(eSaveGame::HEADER_SIZE));
    EXPECT_NE(out.find("17 levels do not fit the save image"), std::string::npos);
}
