/*
 * Checks reading from disc through eFSRaw on files that the DiscTest fixture puts in place:
 * positions, whole-file loads, path lookup and recovery from drive trouble. The RawFile fixture
 * installs two hooks before each test, and they write into its BoxLog through g_log for the test
 * to examine afterwards. Drive states and read errors are queued with the discInject calls first,
 * and the eFSRaw call that follows has to cope with them.
 */
#include "engine/core/FsFixture.h"

#include "engine/core/DiscHooks.h"
#include "engine/core/FSRaw.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"

#include <vector>

namespace {

struct BoxLog
{
    // One entry for each call of the box hook, in call order, so a box that is shown three times
    // leaves three entries.
    std::vector<int> kinds;
    // Starts true and is cleared by the first call that finds the semaphore free. Nothing sets it
    // back, so it speaks for the whole test.
    bool semaphoreHeldEveryTime = true;
    bool musicMutedEveryTime = true;
    int restartChecks = 0;
};
// The hooks have no object of their own to write to, so they reach the running test's log through
// this pointer. SetUp sets it before it installs them.
BoxLog* g_log = nullptr;

void recordBox(ErrorBoxEnum kind, int frames, float scale, float y)
{
    g_log->kinds.push_back(kind);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(y, 240.0f);
    // Getting the semaphore here means nobody held it. It is given back at once, so that the probe
    // itself does not keep it taken.
    if (tryWaitLoadingSema())
    {
        g_log->semaphoreHeldEveryTime = false;
        releaseLoadingSema();
    }
    if (!musicIsMuted())
        g_log->musicMutedEveryTime = false;
}

class RawFile : public DiscTest
{
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        g_log = &log;
        setErrorBoxHook(&recordBox);
        setRestartDemandHook([] { ++g_log->restartChecks; });
    }
    BoxLog log;
};

} // namespace

TEST_F(RawFile, ReadsMoveThePositionIn32ByteUnits)
{
    eByteBuffer data = patternBytes(100, 1);
    put("media/levels/farm/rivuz.ar", data);
    // Case and the kind of slash do not matter: this finds levels/farm/rivuz.ar.
    int h = eFSRaw::openFile("Levels\\Farm\\Rivuz.AR");
    EXPECT_EQ(eFSRaw::fileSize(h), 100);
    unsigned char buf[40];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(eFSRaw::readFile(h, buf, 10), 10);
    EXPECT_EQ(asString(buf, 10), asString(&data[0], 10));
    EXPECT_EQ(buf[10], 0xEE); // only the requested bytes reach the caller
    EXPECT_EQ(eFSRaw::tellFile(h), 32u);
    EXPECT_EQ(eFSRaw::readFile(h, buf, 10), 10);
    EXPECT_EQ(asString(buf, 10), asString(&data[32], 10));
    EXPECT_EQ(eFSRaw::tellFile(h), 64u);
    // A position that is no multiple of 32 is kept as given: from 95, five bytes are left of the
    // 100.
    eFSRaw::seekFile(h, 95);
    eFSRaw::readFile(h, buf, 10); // past the end reads as zero
    EXPECT_EQ(asString(buf, 10), asString(&data[95], 5) + std::string(5, '\0'));
    eFSRaw::closeFile(h);
    EXPECT_EQ(eFSRaw::tellFile(h), unsigned(-1));
}

TEST_F(RawFile, LoadsWholeFilesWithSpareBytes)
{
    put("media/empty.txt", "");
    put("media/text.txt", "hello");
    // Starts at 99, so the 0 checked below must have been written by the load.
    unsigned size = 99;
    unsigned char* b = static_cast<unsigned char*>(eFSRaw::loadFile("empty.txt", size, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(size, 0u);
    // The spare byte is zero, so even an empty file gives a readable buffer, and the text below
    // can be compared as a C string.
    EXPECT_EQ(b[0], 0);
    eFSRaw::freeBuffer(b);
    b = static_cast<unsigned char*>(eFSRaw::loadFile("TEXT.txt", size, 1));
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(b), "hello");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
    eFSRaw::freeBuffer(b);
    eFSRaw::freeBuffer(nullptr);
}

TEST_F(RawFile, MissingAndEscapingPathsAreNotFound)
{
    put("outside.txt", "not on the game's path");
    put("media/in.txt", "in");
    EXPECT_FATAL(eFSRaw::openFile("nothere.txt"), "'nothere.txt': File not found.");
    EXPECT_FATAL(eFSRaw::openFile("../outside.txt"), "'../outside.txt': File not found.");
    EXPECT_FATAL(eFSRaw::openFile("../../../../etc/passwd"), "'../../../../etc/passwd': File not found.");
    EXPECT_EQ(eFSRaw::fileExists("../outside.txt"), 0);
    EXPECT_EQ(eFSRaw::fileExists("In.TXT"), 1);
    eFS::setCommonPath("../");
    EXPECT_EQ(eFSRaw::fileExists("outside.txt"), 0);
    eFS::setCommonPath("/");
    EXPECT_EQ(eFSRaw::fileExists("etc/passwd"), 0);
    // With an empty common path the lookup starts in the directory that holds media, where
    // outside.txt lies.
    eFS::setCommonPath("");
    EXPECT_EQ(eFSRaw::fileExists("outside.txt"), 1);
}

TEST_F(RawFile, DriveProblemShowsTheBoxUntilReadyAndRetriesTheRead)
{
    eByteBuffer data = patternBytes(64, 2);
    put("media/d.bin", data);
    int h = eFSRaw::openFile("d.bin");
    // Busy does not change the box: the third entry in the log is the cover box again, and ready
    // adds none.
    const int statuses[] = {DISC_STATUS_COVER_OPEN, DISC_STATUS_COVER_OPEN, DISC_STATUS_BUSY, DISC_STATUS_READY};
    discInjectDriveStatus(statuses, 4);
    discInjectReadErrors(1);
    unsigned char buf[64];
    EXPECT_EQ(eFSRaw::readFile(h, buf, 64), 64);
    EXPECT_EQ(asString(buf, 64), asString(data.data(), 64));
    EXPECT_EQ(log.kinds, (std::vector<int>{EBE_COVER_OPEN, EBE_COVER_OPEN, EBE_COVER_OPEN}));
    EXPECT_TRUE(log.semaphoreHeldEveryTime);
    EXPECT_TRUE(log.musicMutedEveryTime);
    EXPECT_GE(log.restartChecks, 4);
    // Afterwards the music is back and the loading-screen thread may draw.
    EXPECT_FALSE(musicIsMuted());
    ASSERT_TRUE(tryWaitLoadingSema());
    releaseLoadingSema();

    // Music that was muted before the problem stays muted.
    musicMute();
    const int noDisc[] = {DISC_STATUS_NO_DISC, DISC_STATUS_READY};
    discInjectDriveStatus(noDisc, 2);
    eFSRaw::pollDeviceStatus(false);
    EXPECT_EQ(log.kinds.back(), EBE_NO_DISC);
    EXPECT_TRUE(musicIsMuted());
    musicTurnOn(0);
    eFSRaw::closeFile(h);
}

TEST_F(RawFile, StatusNotedDuringTheHomeMenuIsShownByTheNextBusyPoll)
{
    const int seen[] = {DISC_STATUS_WRONG_DISC, DISC_STATUS_BUSY, DISC_STATUS_BUSY, DISC_STATUS_READY};
    // Each update takes one status, so only the first two are queued here. The poll gets busy and
    // ready, and the wrong-disc box can come only from the note.
    discInjectDriveStatus(seen, 2);
    updateHomeMenuDvdStatus();
    updateHomeMenuDvdStatus(); // busy leaves the note
    EXPECT_EQ(eFSRaw::_HomeMenuDvdStatus, DISC_STATUS_WRONG_DISC);
    discInjectDriveStatus(seen + 2, 2);
    eFSRaw::pollDeviceStatus(true);
    EXPECT_EQ(log.kinds, (std::vector<int>{EBE_WRONG_DISC}));
    EXPECT_EQ(eFSRaw::_HomeMenuDvdStatus, 0);

    const int ready[] = {DISC_STATUS_RETRY, DISC_STATUS_READY};
    discInjectDriveStatus(ready, 2);
    updateHomeMenuDvdStatus();
    EXPECT_EQ(eFSRaw::_HomeMenuDvdStatus, DISC_STATUS_RETRY);
    updateHomeMenuDvdStatus();
    EXPECT_EQ(eFSRaw::_HomeMenuDvdStatus, 0);
}

TEST_F(RawFile, PolledReadIsCancelledAndIssuedAgainAfterAnError)
{
    eByteBuffer data = patternBytes(4096, 3);
    put("media/p.bin", data);
    int h = eFSRaw::openFile("p.bin");
    std::vector<unsigned char> buf(4096);
    discInjectReadErrors(2);
    eFSRaw::ireadFile(h, buf.data(), 4096);
    int polls = 0;
    // The bound turns a read that never finishes into a failed test instead of a hang.
    while (eFSRaw::ipollFile(h) != 0)
        ASSERT_LT(++polls, 100000);
    EXPECT_EQ(buf, data);
    eFSRaw::closeFile(h);
}

TEST_F(RawFile, ReadThatKeepsFailingIsGivenUp)
{
    put("media/bad.bin", "0123456789");
    int h = eFSRaw::openFile("bad.bin");
    // 1 << 20 is 1048576 errors, more than the reader is willing to retry.
    discInjectReadErrors(1 << 20);
    char buf[16];
    EXPECT_FATAL(eFSRaw::readFile(h, buf, 10), "file 'bad.bin' failed to read");
    discClearInjections();
}
