// The save device over a save folder of the test's own: slots and their
// files, the banner, free space, damaged reads and damaged files, and
// writes cut at every step (a failing call, or the process stopping there),
// after which a fresh start finds the old save or the new one whole.
#include "SaveSupport.h"

#include "engine/core/lang.h"
#include "game/shell/SaveGame.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// theSaveGame holding a small game whose data bytes all equal tag.
void makeImage(unsigned char tag)
{
    theSaveGame.beginSave();
    for (int i = 0; i < 64; ++i)
        theSaveGame.swapU8(tag);
    theSaveGame.endSave();
}

struct MaxSaveSizeVariable
{
    eLangVariablePool saved = theLang.variables;
    MaxSaveSizeVariable() { std::strcpy(theLang.variables.slots[1].key, "MAX_SAVE_SIZE"); }
    ~MaxSaveSizeVariable() { theLang.variables = saved; }
};
} // namespace

using SaveDevice = SaveFolder;

TEST_F(SaveDevice, SlotsLiveInNumberedFilesWithTheBannerBeside)
{
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FALSE(device->isSlotExist(i));
        EXPECT_EQ(device->getSlotLength(i), -1);
    }
    EXPECT_FALSE(device->bannerExists);

    makeImage(3);
    EXPECT_TRUE(printedBy([&] { EXPECT_TRUE(device->saveFile("3.ZirorIrudu", u"", theSaveGame)); })
                    .find(">>> eMemoryCard::saveFile: '3.ZirorIrudu' size: 819200") != std::string::npos);
    EXPECT_EQ(fileBytes(path("4")).size(), 819200u);
    EXPECT_EQ(fileBytes(path("banner.bin")).size(), 29344u);
    EXPECT_EQ(device->getSlotLength(3), 819200);
    EXPECT_TRUE(device->isSlotExist(3));
    EXPECT_EQ(device->commitSave(), emc::STATUS_NORMAL);
    EXPECT_TRUE(tempFiles().empty());

    // The high-score record goes to "7" and leaves the slots' table alone.
    printedBy([&] { EXPECT_TRUE(device->saveFile(eMemoryCard::kHighScoreKey, u"", theSaveGame)); });
    EXPECT_EQ(fileBytes(path("7")).size(), 819200u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(device->isSlotExist(i), i == 3);

    // A fresh start finds what is there.
    freshDevice();
    EXPECT_TRUE(device->isSlotExist(3));
    EXPECT_TRUE(device->bannerExists);

    // Deleting through the slot's name removes the same file.
    char name[8];
    device->getSlotName(3, name, sizeof name);
    printedBy([&] { EXPECT_TRUE(device->removeFile(name)); });
    EXPECT_FALSE(device->isSlotExist(3));
    EXPECT_FALSE(std::filesystem::exists(path("4")));
}

TEST_F(SaveDevice, KeysNameOnlyTheirOwnFiles)
{
    struct Case
    {
        const char* key;
        int index;
    };
    const Case cases[] = {{"0.ZirorIrudu", 0}, {"5.ZirorIrudu", 5}, {"3", 3}, {"6highscore.DurirIvizIdedur", 6},
                          {"6.x", -1},          {"13", -1},          {"7", -1}, {"x", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(device->findSlotIndex(c.key), c.index) << c.key;

    // Slot 6 would write over the high scores: only -1 and 0..5 are taken.
    printedBy([&] {
        device->setActiveProfile(6);
        EXPECT_EQ(device->getActiveProfile(), 0);
        device->setActiveProfile(-1);
        EXPECT_EQ(device->getActiveProfile(), -1);
        device->setActiveProfile(5);
        EXPECT_EQ(device->getActiveProfile(), 5);
    });
    EXPECT_EQ(device->getSlotLength(7), -1);
    EXPECT_EQ(device->getSlotLength(-1), -1);
    EXPECT_EQ(device->getSlotProfileNameW(0).toString(), "");
    EXPECT_EQ(device->getSlotProgressField(0, 3), 0.0f);
    EXPECT_EQ(device->getSlotProgressField(0, 16), 0.0f);
}

// A slot's profile name comes from its file's header: the saved name, a
// full 20-unit name without terminator, nothing for a missing, short or
// foreign file or a slot outside the table, and units a load would refuse
// shown as the replacement character.
TEST_F(SaveDevice, SlotProfileNamesComeFromTheFilesHeaders)
{
    makeImage(1);
    theSaveGame.setProfileName(u"Anna");
    printedBy([&] { ASSERT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    theSaveGame.setProfileName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    printedBy([&] { ASSERT_TRUE(device->saveFile("1.ZirorIrudu", u"", theSaveGame)); });
    EXPECT_EQ(device->getSlotProfileNameW(0).toString(), "Anna");
    EXPECT_EQ(device->getSlotProfileNameW(1).toString(), "ABCDEFGHIJKLMNOPQRST");
    for (int slot : {-1, 2, 6, 7})
        EXPECT_EQ(device->getSlotProfileNameW(slot).toString(), "") << slot;

    std::vector<unsigned char> bytes = fileBytes(path("2"));
    auto rewrite = [&](const char* name, std::vector<unsigned char> content) {
        std::FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    };
    // A control character and a lone high surrogate in the name.
    std::vector<unsigned char> odd = bytes;
    odd[eSaveGame::PROFILE_NAME_AT + 1] = 0x07;
    odd[eSaveGame::PROFILE_NAME_AT + 4] = 0xD8;
    odd[eSaveGame::PROFILE_NAME_AT + 5] = 0x00;
    rewrite("3", odd);
    std::vector<unsigned char> foreign = bytes;
    foreign[eSaveGame::MAGIC_AT] ^= 0xFF;
    rewrite("4", foreign);
    rewrite("5", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 30));
    freshDevice();
    const eStringW shown = device->getSlotProfileNameW(2);
    ASSERT_EQ(shown.length(), 20);
    EXPECT_EQ(shown[0], char16_t(0xFFFD));
    EXPECT_EQ(shown[1], u'B');
    EXPECT_EQ(shown[2], char16_t(0xFFFD));
    for (int slot : {3, 4})
        EXPECT_EQ(device->getSlotProfileNameW(slot).toString(), "") << slot;
    EXPECT_EQ(device->getSlotProfileNameW(0).toString(), "Anna");
}

// A slot's progress summary (the difficulty, the medals won) comes from its
// file's header too, so the load screen shows it without loading the game;
// a missing or foreign file and a value no load would take read as 0.
TEST_F(SaveDevice, SlotProgressComesFromTheFilesHeader)
{
    makeImage(1);
    eSaveGame::GameProgress progress;
    progress.values[0] = 1.0f; // professional
    progress.values[1] = 2.0f; // gold medals
    progress.values[2] = 1.0f;
    progress.values[15] = -3.5f;
    theSaveGame.setProgress(progress);
    printedBy([&] { ASSERT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    const float expected[eSaveGame::NUM_PROGRESS_FIELDS] = {1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3.5f};
    for (int k = 0; k < eSaveGame::NUM_PROGRESS_FIELDS; ++k)
        EXPECT_EQ(device->getSlotProgressField(0, k), expected[k]) << k;

    std::vector<unsigned char> bytes = fileBytes(path("1"));
    std::vector<unsigned char> infinite = bytes, foreign = bytes;
    // Field 1 becomes +infinity (0x7F800000).
    infinite[eSaveGame::PROGRESS_AT + 4] = 0x7F;
    infinite[eSaveGame::PROGRESS_AT + 5] = 0x80;
    infinite[eSaveGame::PROGRESS_AT + 6] = 0x00;
    infinite[eSaveGame::PROGRESS_AT + 7] = 0x00;
    foreign[eSaveGame::MAGIC_AT] ^= 0xFF;
    for (const auto& [name, content] : {std::pair{"2", infinite}, std::pair{"3", foreign}})
    {
        std::FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    freshDevice();
    EXPECT_EQ(device->getSlotProgressField(1, 0), 1.0f);
    EXPECT_EQ(device->getSlotProgressField(1, 1), 0.0f);
    EXPECT_EQ(device->getSlotProgressField(1, 2), 1.0f);
    for (int slot : {2, 4, -1, 6})
        EXPECT_EQ(device->getSlotProgressField(slot, 0), 0.0f) << slot;
}

TEST_F(SaveDevice, SpaceCheckAsksForTheSlotAndTheBanner)
{
    MaxSaveSizeVariable variable;
    // One block short of a first save (52), enough for a later one (50).
    saveInjectFreeSpace(51, 10);
    printedBy([&] { EXPECT_FALSE(device->checkForSpace()); });
    EXPECT_EQ(device->getNoSpaceReason(), 1);
    EXPECT_EQ(theLang.getVariable("MAX_SAVE_SIZE").toString(), "7");
    saveInjectFreeSpace(100, 1);
    printedBy([&] { EXPECT_FALSE(device->checkForSpace()); });
    EXPECT_EQ(device->getNoSpaceReason(), 2);

    makeImage(1);
    printedBy([&] { ASSERT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    saveInjectFreeSpace(50, 1);
    printedBy([&] { EXPECT_TRUE(device->checkForSpace()); });
    EXPECT_EQ(device->getNoSpaceReason(), 0);
    saveInjectFreeSpace(49, 1);
    printedBy([&] { EXPECT_FALSE(device->checkForSpace()); });

    // The real file system answers too.
    saveClearFaults();
    printedBy([&] { device->checkForSpace(); });
}

TEST_F(SaveDevice, DamagedReadsAndDamagedFilesAreRefusedAndLeftAsTheyAre)
{
    makeImage(7);
    printedBy([&] { ASSERT_TRUE(device->saveFile("2.ZirorIrudu", u"", theSaveGame)); });
    const std::vector<unsigned char> good = fileBytes(path("3"));

    // A read the store reports damaged: status 5 until the next call.
    saveInjectFault(SAVE_STEP_READ, 0, SAVE_FAULT_FAIL, EIO);
    long long length = 0;
    printedBy([&] { EXPECT_FALSE(device->loadFile("2.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
    EXPECT_EQ(device->commitSave(), emc::STATUS_FILE_DAMAGED);
    EXPECT_EQ(device->testDeviceStatus(false), emc::STATUS_FILE_DAMAGED);
    saveClearFaults();
    printedBy([&] { EXPECT_TRUE(device->loadFile("2.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
    EXPECT_EQ(device->commitSave(), emc::STATUS_NORMAL);
    EXPECT_EQ(length, 819200);

    struct Case
    {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
        const char* warning;
    };
    const Case cases[] = {
        {"a flipped data byte", [](std::vector<unsigned char>& b) { b[150] ^= 0x10; }, "wrong checksum"},
        {"a truncated file", [](std::vector<unsigned char>& b) { b.resize(819196); }, "wrong save size (fileSize=819196"},
        {"a cut in the header", [](std::vector<unsigned char>& b) { b.resize(32); }, "wrong save size (fileSize=32"},
        {"bad magic", [](std::vector<unsigned char>& b) { std::memcpy(b.data(), "GARBAGE!", 8); },
         "bad magic <GARBAGE!>"},
        {"an empty file", [](std::vector<unsigned char>& b) { b.clear(); }, "bad magic <>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(writeTestFile(path("3"), bytes.data(), bytes.size()));
        theGame.setPersistentFloat(200, 6.0f);
        bool loaded = true;
        std::string out = printedBy([&] { loaded = device->loadSlotAndDeserialize(2); });
        EXPECT_FALSE(loaded);
        EXPECT_NE(out.find(c.warning), std::string::npos) << out;
        EXPECT_NE(out.find("'" + path("3") + "' (slot 2) is refused; it is kept as it is"), std::string::npos) << out;
        EXPECT_EQ(fileBytes(path("3")), bytes);
        EXPECT_EQ(theGame.getPersistentFloat(200), 6.0f);
        EXPECT_EQ(device->getActiveProfile(), 2);

        // What the player may still want back is not saved over unasked:
        // the next save leaves the file as it is and says why.
        EXPECT_TRUE(device->isSlotUnreadable(2));
        makeImage(0x33);
        out = printedBy([&] { EXPECT_FALSE(device->saveFile("2.ZirorIrudu", u"", theSaveGame)); });
        EXPECT_NE(out.find("not saved: '" + path("3") + "' was refused as damaged"), std::string::npos) << out;
        EXPECT_EQ(device->commitSave(), emc::STATUS_FILE_DAMAGED);
        EXPECT_EQ(fileBytes(path("3")), bytes);
        // The player's word: the slot is saved over.
        printedBy([&] { device->allowSlotOverwrite(2); });
        EXPECT_FALSE(device->isSlotUnreadable(2));
        printedBy([&] { EXPECT_TRUE(device->saveFile("2.ZirorIrudu", u"", theSaveGame)); });
        EXPECT_NE(fileBytes(path("3")), bytes);
    }
    theGame.setPersistentFloat(200, 0.0f);


    // A file longer than a save image is not read at all.
    std::vector<unsigned char> longer = good;
    longer.resize(819204);
    ASSERT_TRUE(writeTestFile(path("3"), longer.data(), longer.size()));
    printedBy([&] { EXPECT_FALSE(device->loadFile("2.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
}

TEST_F(SaveDevice, ACutWriteLeavesTheOldSaveOrTheNewOneWhole)
{
    makeImage(0xA1);
    printedBy([&] { ASSERT_TRUE(device->saveFile("1.ZirorIrudu", u"", theSaveGame)); });
    const std::vector<unsigned char> oldSave = fileBytes(path("2"));
    makeImage(0xB2);
    const std::vector<unsigned char> newSave(theSaveGame.bytes(), theSaveGame.bytes() + eSaveGame::TOTAL_SAVE_SIZE);
    ASSERT_NE(oldSave, newSave);

    struct Step
    {
        eSaveStep step;
        int chunk;
    };
    std::vector<Step> steps = {{SAVE_STEP_CREATE, 0}};
    for (int k = 0; k < saveChunkCount(eSaveGame::TOTAL_SAVE_SIZE); ++k)
        steps.push_back({SAVE_STEP_WRITE, k});
    for (int k : {0, saveChunkCount(eSaveGame::TOTAL_SAVE_SIZE) - 1})
        steps.push_back({SAVE_STEP_SHORT_WRITE, k});
    for (eSaveStep s : {SAVE_STEP_SYNC, SAVE_STEP_READBACK, SAVE_STEP_RENAME, SAVE_STEP_DIRSYNC})
        steps.push_back({s, 0});

    for (const Step& s : steps)
        for (eSaveFaultAction action : {SAVE_FAULT_FAIL, SAVE_FAULT_STOP})
        {
            SCOPED_TRACE("step " + std::to_string(s.step) + " chunk " + std::to_string(s.chunk) +
                         (action == SAVE_FAULT_STOP ? ", stopped" : ", failing"));
            ASSERT_TRUE(writeTestFile(path("2"), oldSave.data(), oldSave.size()));
            std::memcpy(theSaveGame.bytes(), newSave.data(), newSave.size());
            bool reported = false;
            if (action == SAVE_FAULT_FAIL)
            {
                saveInjectFault(s.step, s.chunk, action, ENOSPC);
                const std::string out =
                    printedBy([&] { reported = !device->saveFile("1.ZirorIrudu", u"", theSaveGame); });
                if (s.step == SAVE_STEP_DIRSYNC)
                {
                    // The new save is in place; only its durability is unsure,
                    // and that is what the game says.
                    EXPECT_FALSE(reported);
                    EXPECT_EQ(device->commitSave(), emc::STATUS_NORMAL);
                    EXPECT_NE(out.find("'1.ZirorIrudu' saved in '" + path("2") +
                                       "', but the save folder could not be synced (No space left on device)"),
                              std::string::npos)
                        << out;
                    EXPECT_EQ(out.find("not saved"), std::string::npos) << out;
                    EXPECT_EQ(fileBytes(path("2")), newSave);
                }
                else
                    EXPECT_NE(device->commitSave(), emc::STATUS_NORMAL);
                saveClearFaults();
            }
            else
            {
                std::fflush(stdout);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0)
                {
                    std::freopen("/dev/null", "w", stdout);
                    saveInjectFault(s.step, s.chunk, action, 0);
                    device->saveFile("1.ZirorIrudu", u"", theSaveGame);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status));
                EXPECT_EQ(WEXITSTATUS(status), SAVE_STOP_EXIT) << "the write stopped at its step";
            }
            // A new run: the old save byte for byte, or the new one whole.
            freshDevice();
            const std::vector<unsigned char> found = fileBytes(path("2"));
            EXPECT_TRUE(found == oldSave || found == newSave);
            if (found != newSave && action == SAVE_FAULT_FAIL)
            {
                EXPECT_TRUE(reported);
            }
            EXPECT_TRUE(tempFiles().empty());
            bool loaded = false;
            printedBy([&] { loaded = device->loadSlotInfoTheBuffer(1) && theSaveGame.beginLoad(819200); });
            EXPECT_TRUE(loaded);
        }
}

// A slot whose file is there but fails to read may hold the player's
// progress: the game says which file and why, keeps it as present, and does
// not save over it until the player agrees or deletes the slot.
TEST_F(SaveDevice, ASlotThatFailsToReadIsNeverSavedOverUnasked)
{
    makeImage(0x21);
    printedBy([&] { ASSERT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    const std::vector<unsigned char> unread = fileBytes(path("1"));

    freshDevice();
    saveInjectFault(SAVE_STEP_READ, 0, SAVE_FAULT_FAIL, EIO);
    bool loaded = true;
    std::string out = printedBy([&] { loaded = device->loadSlotAndDeserialize(0); });
    saveClearFaults();
    EXPECT_FALSE(loaded);
    EXPECT_NE(out.find("WARNING: eMemoryCard::loadFile: '" + path("1") +
                       "' cannot be read: Input/output error; the slot is kept as it is and not saved over"),
              std::string::npos)
        << out;
    EXPECT_EQ(device->commitSave(), emc::STATUS_FILE_DAMAGED);
    EXPECT_TRUE(device->isSlotExist(0));
    EXPECT_TRUE(device->isSlotUnreadable(0));

    // The next save (the game carried on from zero) leaves the file alone.
    makeImage(0x01);
    out = printedBy([&] { EXPECT_FALSE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    EXPECT_NE(out.find("not saved: '" + path("1") + "' could not be read"), std::string::npos) << out;
    EXPECT_EQ(device->commitSave(), emc::STATUS_FILE_DAMAGED);
    EXPECT_EQ(fileBytes(path("1")), unread);
    // Other slots save as ever.
    printedBy([&] { EXPECT_TRUE(device->saveFile("1.ZirorIrudu", u"", theSaveGame)); });

    // The player's word: the slot may be saved over.
    printedBy([&] { device->allowSlotOverwrite(0); });
    printedBy([&] { EXPECT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    EXPECT_NE(fileBytes(path("1")), unread);

    // A read that works again clears the mark; deleting the slot does too.
    saveInjectFault(SAVE_STEP_READ, 0, SAVE_FAULT_FAIL, EACCES);
    long long length = 0;
    out = printedBy([&] { EXPECT_FALSE(device->loadFile("0.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
    saveClearFaults();
    EXPECT_NE(out.find("cannot be read: Permission denied"), std::string::npos) << out;
    EXPECT_TRUE(device->isSlotUnreadable(0));
    printedBy([&] { EXPECT_TRUE(device->loadFile("0.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
    EXPECT_FALSE(device->isSlotUnreadable(0));
    saveInjectFault(SAVE_STEP_READ, 0, SAVE_FAULT_FAIL, EIO);
    printedBy([&] { device->loadFile("0.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length); });
    saveClearFaults();
    printedBy([&] { EXPECT_TRUE(device->removeFile("0.ZirorIrudu")); });
    EXPECT_FALSE(device->isSlotUnreadable(0));
    makeImage(0x02); // the failed read left the image empty
    printedBy([&] { EXPECT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
}

// Lengths are 64-bit: a slot file of gigabytes is present (not a negative
// length, which would read as absent) and is refused with its size. What it
// holds (a whole save and more) is kept as a damaged save is, until the
// player says it may be saved over.
TEST_F(SaveDevice, OversizedSlotFilesAreRefusedWithTheirSize)
{
    for (const long long size : {819201LL, 819204LL, 3LL << 30, 5LL << 30})
    {
        SCOPED_TRACE(size);
        {
            std::ofstream f(path("3"), std::ios::binary | std::ios::trunc);
        }
        std::filesystem::resize_file(path("3"), (uintmax_t)size); // sparse: no disk space taken
        freshDevice();
        EXPECT_TRUE(device->isSlotExist(2));
        EXPECT_EQ(device->getSlotLength(2), size > INT_MAX ? INT_MAX : int(size));
        bool loaded = true;
        std::string out = printedBy([&] { loaded = device->loadSlotAndDeserialize(2); });
        EXPECT_FALSE(loaded);
        EXPECT_NE(out.find("WARNING: eMemoryCard::loadFile: '" + path("3") + "' is " + std::to_string(size) +
                           " bytes, more than a save (819200); it is not read."),
                  std::string::npos)
            << out;
        EXPECT_EQ(std::filesystem::file_size(path("3")), (uintmax_t)size);

        EXPECT_TRUE(device->isSlotUnreadable(2));
        makeImage(0x44);
        out = printedBy([&] { EXPECT_FALSE(device->saveFile("2.ZirorIrudu", u"", theSaveGame)); });
        EXPECT_NE(out.find("not saved: '" + path("3") + "' was refused as damaged"), std::string::npos) << out;
        EXPECT_EQ(std::filesystem::file_size(path("3")), (uintmax_t)size);
        printedBy([&] { device->allowSlotOverwrite(2); });
        printedBy([&] { EXPECT_TRUE(device->saveFile("2.ZirorIrudu", u"", theSaveGame)); });
        EXPECT_EQ(std::filesystem::file_size(path("3")), uintmax_t(eSaveGame::TOTAL_SAVE_SIZE));
    }
}

// A slot or quick save that is a symbolic link is never read through: the
// game says so. A save replaces the link itself, not what it points to.
TEST_F(SaveDevice, LinksOutOfTheFolderAreNotFollowed)
{
    const std::string outside = makeTempDir("savelinks") + "/passwd";
    ASSERT_TRUE(writeTestFile(outside, std::string("root:x:0:0:root:/root:/bin/bash\n")));
    std::filesystem::create_symlink(outside, path("1"));
    freshDevice();
    std::string out = printedBy([&] { device->init(); });
    EXPECT_NE(out.find("'" + path("1") + "' is a symbolic link, which is not followed out of the save folder"),
              std::string::npos)
        << out;
    long long length = 0;
    out = printedBy([&] { EXPECT_FALSE(device->loadFile("0.ZirorIrudu", eSaveGame::TOTAL_SAVE_SIZE, length)); });
    EXPECT_NE(out.find("'" + path("1") + "' cannot be read: a symbolic link"), std::string::npos) << out;
    EXPECT_EQ(out.find("root:x"), std::string::npos) << out;

    makeImage(0x33);
    printedBy([&] { EXPECT_TRUE(device->saveFile("0.ZirorIrudu", u"", theSaveGame)); });
    EXPECT_FALSE(std::filesystem::is_symlink(path("1")));
    EXPECT_EQ(fileBytes(outside).size(), 32u);

    // Quick saves read through the same layer.
    std::filesystem::create_symlink(outside, path("observer.ar"));
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(saveReadFile("observer.ar", bytes));
    EXPECT_EQ(saveLastError(), ELOOP);
    EXPECT_TRUE(bytes.empty());
    std::filesystem::create_directory(path("folder.ar"));
    EXPECT_FALSE(saveReadFile("folder.ar", bytes));
    EXPECT_EQ(saveLastError(), EINVAL);
    EXPECT_FALSE(saveReadFile("absent.ar", bytes));
    EXPECT_EQ(saveLastError(), ENOENT);
}

TEST_F(SaveDevice, DamagedStorageAsksTheQuestionBox)
{
    struct Box : eAskCallback
    {
        std::string title;
        int answer = 0;
        void ask(const eString& t, const eString& o1, const eString& o2, const eString& o3, int kind) override
        {
            title = std::string(t.c_str()) + "/" + o1.c_str() + "/" + o2.c_str() + "/" + o3.c_str() + "/" +
                    std::to_string(kind);
        }
        int getAnswer() override { return answer; }
    } box;
    device->beginAutosave(emc::STATUS_FILE_DAMAGED, &box);
    EXPECT_EQ(box.title, "gcn_load_failed/retry/skip_saving//1");
    device->beginAutosave(emc::STATUS_MEMORY_DAMAGED, &box);
    EXPECT_EQ(box.title, "wii_sysmem_corrupted/retry/skip_saving//1");
    box.title.clear();
    device->beginAutosave(emc::STATUS_NORMAL, &box);
    EXPECT_EQ(box.title, "");

    bool retry = true;
    box.answer = 2;
    EXPECT_FALSE(device->isAutosave(emc::STATUS_NORMAL, &box, retry)); // nothing to wait for
    EXPECT_FALSE(retry);
    box.answer = 0;
    EXPECT_TRUE(device->isAutosave(emc::STATUS_FILE_DAMAGED, &box, retry));
    box.answer = 1;
    printedBy([&] { EXPECT_TRUE(device->isAutosave(emc::STATUS_FILE_DAMAGED, &box, retry)); });
    EXPECT_TRUE(retry);
    box.answer = 2;
    printedBy([&] { EXPECT_FALSE(device->isAutosave(emc::STATUS_MEMORY_DAMAGED, &box, retry)); });
    EXPECT_FALSE(retry);
    box.answer = 7;
    EXPECT_FATAL(device->isAutosave(emc::STATUS_FILE_DAMAGED, &box, retry),
                 "askCallback->getAnswer returned unsupported answer. eAnswer = 7");
}
