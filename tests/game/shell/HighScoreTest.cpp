// The high-score table: where a result goes among a level's five, what is
// refused, the multiplayer unlocks, and the high-score file each change
// writes (and what a failed write leaves).
#include "SaveSupport.h"

#include "game/shell/Autosaver.h"
#include "game/shell/HOF.h"
#include "game/shell/SaveGame.h"
#include "platform/os/ByteOrder.h"

#include <cerrno>
#include <vector>

namespace
{
// Fixture giving each test an empty table of its own, a profile named Ann and current level 3. The
// level is global state shared with other tests, so it is put back afterwards. Only the last test
// works on the global theHOF, because that is the table the autosaver writes.
class HighScores : public SaveFolder
{
protected:
    eRef<eHOF> hof{new eHOF()};
    eRef<ePlayerProfile> player{new ePlayerProfile()};
    // Read while the fixture is constructed, before SetUp switches to level 3, so it holds the
    // level to restore.
    int savedLevel = theGame.getCurrentLevel();

    void SetUp() override
    {
        SaveFolder::SetUp();
        theGame.setCurrentLevel(3);
        player->setNick(u"Ann");
    }
    void TearDown() override
    {
        theGame.setCurrentLevel(savedLevel);
        SaveFolder::TearDown();
    }
    // Collects a level's values in rank order and skips empty records, so the length also tells
    // how many places are taken.
    std::vector<float> values(int level) const
    {
        std::vector<float> out;
        for (int r = 0; r < eHOF::NUM_RECORDS; ++r)
            if (hof->getRecord(level, r).kind != HOF_EMPTY)
                out.push_back(hof->getRecord(level, r).value);
        return out;
    }
    // How many times the high-score file was written since the last call.
    int writes()
    {
        // Detects a write by the file's presence and then deletes it, so the next call sees only
        // later writes. The result is 0 or 1, however many writes happened in between.
        const std::string p = path("7");
        const bool there = std::filesystem::exists(p);
        if (there)
            std::filesystem::remove(p);
        return there ? 1 : 0;
    }
};
} // namespace

TEST_F(HighScores, TimesKeepTheFiveLowest)
{
    // The first five times fill the table as 10, 20, 30, 40, 50. Then 25 goes in third and pushes
    // 50 out.
    for (float t : {30.0f, 20.0f, 40.0f, 10.0f, 50.0f, 25.0f})
        printedBy([&] { hof->saveRecordSeconds(player.get(), t); });
    EXPECT_EQ(values(3), (std::vector<float>{10, 20, 25, 30, 40}));
    const eHOF::Record& best = hof->getRecord(3, 0);
    EXPECT_EQ(best.kind, HOF_SECONDS);
    EXPECT_EQ(eStringW(u"Ann"), eStringW(best.nick));
    EXPECT_TRUE(values(2).empty());
    EXPECT_EQ(eStringW(u"-----"), eStringW(hof->getRecord(2, 0).nick));
}

TEST_F(HighScores, PointsEqualToTheFifthDoNotEnterAndEqualsQueueBehind)
{
    printedBy([&] { hof->saveRecordPoints(player.get(), 7); });
    EXPECT_EQ(values(3), std::vector<float>{7});
    eRef<ePlayerProfile> other = new ePlayerProfile();
    other->setNick(u"Bob");
    printedBy([&] {
        // With Ann's 7 already there, Bob's 5, 9, 7 and 3 fill the table exactly, leaving 3 as the
        // score to beat.
        for (int p : {5, 9, 7, 3})
            hof->saveRecordPoints(other.get(), p);
    });
    EXPECT_EQ(values(3), (std::vector<float>{9, 7, 7, 5, 3}));
    EXPECT_EQ(eStringW(u"Ann"), eStringW(hof->getRecord(3, 1).nick)); // the earlier 7 stays ahead
    // Discards the file left by the saves above, so the next check covers only the refused 3.
    writes();
    printedBy([&] { hof->saveRecordPoints(other.get(), 3); });
    EXPECT_EQ(writes(), 0);
    // One point more than the fifth place is enough: 4 replaces 3 and the file is written.
    printedBy([&] { hof->saveRecordPoints(other.get(), 4); });
    EXPECT_EQ(values(3), (std::vector<float>{9, 7, 7, 5, 4}));
    EXPECT_EQ(writes(), 1);
}

TEST_F(HighScores, NothingIsRecordedOutsideTheTable)
{
    hof->clearDirtyFlag();
    for (int level : {-1, 50})
    {
        theGame.setCurrentLevel(level);
        printedBy([&] { hof->saveRecordSeconds(player.get(), 1.0f); });
    }
    theGame.setCurrentLevel(3);
    // The level is valid again here, so the null profile alone is the reason for the refusal.
    printedBy([&] { hof->saveRecordSeconds(nullptr, 1.0f); });
    EXPECT_FALSE(hof->isDirty());
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(values(3).empty());
}

TEST_F(HighScores, EachRecordWritesTheFileWithTheTableInIt)
{
    player->setNick(u"ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 units: 20 are kept
    printedBy([&] { hof->saveRecordSeconds(player.get(), 12.5f); });
    // The flag stays set although the record's own write succeeded; in the last test it is an
    // autosave that clears it.
    EXPECT_TRUE(hof->isDirty());
    const std::vector<unsigned char> bytes = fileBytes(path("7"));
    ASSERT_EQ(bytes.size(), size_t(eSaveGame::TOTAL_SAVE_SIZE));
    eString why;
    ASSERT_TRUE(eSaveGame::checkImage(bytes.data(), (long long)bytes.size(), &why)) << why.c_str();
    EXPECT_EQ(getBE16(bytes.data() + eSaveGame::PROFILE_NAME_AT), 0); // an empty profile name
    // Level 3, record 0: kind 0, 12.5, then the name, big-endian.
    const unsigned char* r = bytes.data() + eSaveGame::HEADER_SIZE + 3 * eHOF::LEVEL_SIZE;
    EXPECT_EQ(getBE32(r), 0u);
    // 12.5 is 1.5625 times 2^3, so the exponent field is 127 + 3 = 0x82 and the float's bits are
    // 0x41480000.
    EXPECT_EQ(getBE32(r + 4), 0x41480000u);
    EXPECT_EQ(getBE16(r + 8), u'A');
    // Index 19 is the twentieth and last kept unit, two bytes each.
    EXPECT_EQ(getBE16(r + 8 + 19 * 2), u'T');
    EXPECT_EQ(getBE16(r + 52 + 8), u'-'); // record 1 is empty
    // Records are 52 bytes apart, and an empty one is stored with kind 3.
    EXPECT_EQ(getBE32(r + 52), 3u);
    // The whole table reads back the same.
    eHOF copy;
    // The image must be in the save buffer before beginLoad, which puts serialize into reading
    // mode.
    std::memcpy(theSaveGame.bytes(), bytes.data(), bytes.size());
    ASSERT_TRUE(theSaveGame.beginLoad((long long)bytes.size()));
    copy.serialize(theSaveGame);
    // The position shows that serialize consumed exactly the table, no more and no less.
    EXPECT_EQ(theSaveGame.getPos(), int(eSaveGame::HEADER_SIZE) + int(eHOF::TABLE_SIZE));
    EXPECT_EQ(copy.getRecord(3, 0).value, 12.5f);
    EXPECT_EQ(std::memcmp(copy.getRecord(3, 0).nick, hof->getRecord(3, 0).nick, 40), 0);
}

TEST_F(HighScores, UnlocksWriteOnlyWhenAskedAndOnlyOnce)
{
    printedBy([&] { hof->unlockIthMPLevel(3, false); });
    EXPECT_TRUE(hof->isMPLevelUnlocked(3));
    // Level 3 is already unlocked in memory, so even a call that asks for a write changes nothing
    // and writes nothing.
    printedBy([&] { hof->unlockIthMPLevel(3, true); });
    EXPECT_FALSE(hof->isDirty());
    EXPECT_EQ(writes(), 0);
    printedBy([&] { hof->unlockIthMPLevel(4, true); });
    EXPECT_TRUE(hof->isDirty());
    EXPECT_EQ(writes(), 1);
    for (int level : {-1, 50})
        printedBy([&] { hof->unlockIthMPLevel(level, true); });
    EXPECT_FALSE(hof->isMPLevelUnlocked(50));
    EXPECT_EQ(writes(), 0);
}

TEST_F(HighScores, AFailedWriteKeepsTheDirtyFlagUntilTheAutosaverGetsItThrough)
{
    saveInjectFault(SAVE_STEP_WRITE, 0, SAVE_FAULT_FAIL, ENOSPC);
    printedBy([&] { theHOF.saveRecordSeconds(player.get(), 9.0f); });
    EXPECT_TRUE(theHOF.isSaveFailed());
    EXPECT_EQ(theHOF.getRecord(3, 0).value, 9.0f); // kept in memory
    EXPECT_EQ(writes(), 0);
    // The autosaver tries again; that write fails too.
    saveInjectFault(SAVE_STEP_WRITE, 0, SAVE_FAULT_FAIL, ENOSPC);
    printedBy([] { theAutosaver.endAutosave(); });
    // The flag has to survive the failed retry, since it marks the table as still needing a write.
    EXPECT_TRUE(theHOF.isDirty());
    // The next autosave writes it again, and only then is it clean.
    saveClearFaults();
    printedBy([] { theAutosaver.endAutosave(); });
    EXPECT_FALSE(theHOF.isSaveFailed());
    EXPECT_FALSE(theHOF.isDirty());
    EXPECT_EQ(writes(), 1);
    // theHOF outlives this test, so its record is removed to keep it out of later ones.
    theHOF.clear();
}
