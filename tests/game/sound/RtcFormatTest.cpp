// Cut-scene header and data files: a fixture written by the format's writer
// read back field by field, its data file walked sub-packet by sub-packet,
// and hostile variants of both stopping with their reports.
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "game/sound/RtcFixture.h"

#include "platform/os/ByteOrder.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "game/sound/RtcFormat.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/musicDriverWii.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The shared fixture, its tail's constant channels at their extremes.
eRtcWriterHeader fixture(uint32_t numFrames = 40)
{
    // The rotation covers both int16 limits, -32768 and 32767, so a sign or width slip in writing
    // or reading shows up; 1e6 does the same for a float far from the small constants beside it.
    return rtcFixture(numFrames, {-100, 200, -32768, 32767}, 1e6f);
}

// Frame i: the camera at x = i, its rotation z = i, value 48 = i / 2.
std::vector<unsigned char> frames(uint32_t n)
{
    // The buffer starts zeroed, so the channels not written below (the target's position, the
    // looker's two rotations and the values at 52, 56 and 60) hold plain zeros.
    std::vector<unsigned char> out(size_t(n) * 64);
    for (uint32_t i = 0; i < n; ++i)
    {
        unsigned char* f = out.data() + 64 * i;
        const float p[3] = {float(i), 2.0f, 3.0f};
        // The frame index goes in as a raw int16, so it must stay below 32768 to read back
        // unchanged; the quaternion is not normalised, which is enough for comparing stored bits.
        const int16_t q[4] = {0, 0, int16_t(i), 32767};
        rtcPutPosition(f, 0, p);
        rtcPutRotation(f, 24, q);
        // Halves of small integers are exact in a float, which is why the tests can compare this
        // channel with EXPECT_EQ instead of a tolerance.
        rtcPutFloat(f, 48, float(i) / 2);
    }
    return out;
}

// Reads the bytes with a new eRtcHeaderFile per call, so one damaged file leaves no state for the
// next. The result is the fatal report, or "<no fatal error>" when the header is accepted.
std::string readText(std::vector<unsigned char> bytes)
{
    eRtcHeaderFile f;
    return FATAL_TEXT(f.read("intro", bytes.data(), bytes.size()));
}
} // namespace

TEST(RtcFormat, FixtureHeaderReadsBack)
{
    const std::vector<unsigned char> bytes = writeRtcHeaderFile(fixture());
    eRtcHeaderFile f;
    f.read("intro", bytes.data(), bytes.size());
    EXPECT_EQ(f.header.version, 3);
    EXPECT_EQ(f.header.frameSize(), 64u);
    // A sub-packet starts with a 16-byte header, so (1040 - 16) / 64 gives 16 frames with no bytes
    // left over.
    EXPECT_EQ(f.framesPerSubpacket(), 16u);
    EXPECT_EQ(f.header.numFrames, 40u);
    ASSERT_EQ(f.actors.size(), 3u);
    ASSERT_EQ(f.elements.size(), 5u);
    EXPECT_STREQ(f.getString(f.actors[0].name), "RTC_");
    EXPECT_STREQ(f.getString(f.actors[1].name), "looker");
    EXPECT_STREQ(f.getString(f.actors[2].name), "");
    // Elements of all actors share one table: the camera actor's two take indices 0 and 1, so the
    // looker's three start at 2 and its tail is element 4.
    EXPECT_EQ(f.actors[1].firstElement, 2);
    EXPECT_EQ(f.actors[1].numElements, 3);
    EXPECT_EQ(f.actors[2].numElements, 0);
    EXPECT_STREQ(f.getString(f.elements[1].name), "Camera01.Target");
    EXPECT_EQ(f.elements[1].posOffset, 12);
    // 0xFFFF as an offset marks a channel the element does not have; the target has a position and
    // a value but no rotation.
    EXPECT_EQ(f.elements[1].rotOffset, 0xFFFF);
    const eRtchElementDesc& tail = f.elements[4];
    EXPECT_STREQ(f.getString(tail.name), "tail");
    // The AND of the four offsets is 0xFFFF just when every one of them is, so this single check
    // proves that the tail has no channel.
    EXPECT_EQ(tail.posOffset & tail.rotOffset & tail.scaleOffset & tail.valueOffset, 0xFFFF);
    EXPECT_EQ(tail.constRot[0], -100);
    EXPECT_EQ(tail.constRot[2], -32768);
    EXPECT_EQ(tail.constRot[3], 32767);
    EXPECT_EQ(tail.constPos[0], 1.5f);
    EXPECT_EQ(tail.constPos[2], 1e6f);
    EXPECT_EQ(tail.constScale, 0.25f);
    EXPECT_EQ(tail.constValue, 0.5f);
}

// The data file carries every frame once, in order and without a gap, each
// sub-packet behind a 16,384-byte audio block and within its 1,040 bytes.
TEST(RtcFormat, DataFileDeliversFramesInOrder)
{
    const eRtcWriterHeader h = fixture(40);
    // Two full blocks and 100 bytes make the sound end inside the third block, which the check of
    // each block's first byte relies on.
    std::vector<unsigned char> audio(RTC_AUDIO_BLOCK_BYTES * 2 + 100, 0x5A);
    const std::vector<unsigned char> data = writeRtcDataFile(h, audio, frames(40));
    const size_t blockBytes = RTC_AUDIO_BLOCK_BYTES + 1040;
    ASSERT_EQ(data.size() % blockBytes, 0u);
    const std::vector<unsigned char> hb = writeRtcHeaderFile(h);
    eRtcHeaderFile f;
    f.read("intro", hb.data(), hb.size());

    uint32_t received = 0;
    for (size_t at = 0; at < data.size(); at += blockBytes)
    {
        // Blocks start at 0, 17424, 34848 and 52272. The first three lie below 3 * 16384 = 49152
        // and begin with sound; from the fourth on the sound has run out and the block begins with
        // zero.
        EXPECT_EQ(data[at], at < 3 * RTC_AUDIO_BLOCK_BYTES ? 0x5A : 0);
        const unsigned char* sp = data.data() + at + RTC_AUDIO_BLOCK_BYTES;
        eRtcdAnimSubpacketHeader s;
        // The count of frames received so far is the sequence number the next sub-packet must
        // carry. A failure ends the test here, because the loop below depends on the header in s.
        ASSERT_EQ(readRtcSubpacket("intro", f.header, sp, received, s), eRtcSubpacketState::FRAMES);
        EXPECT_LE(s.numFrames, 16u);
        for (uint32_t k = 0; k < s.numFrames; ++k)
        {
            // Frames follow the 16-byte sub-packet header directly, 64 bytes apart.
            const unsigned char* fr = sp + 16 + 64 * k;
            float p[3];
            int16_t q[4];
            rtcReadPosition(fr, f.elements[0].posOffset, p);
            rtcReadRotation(fr, f.elements[0].rotOffset, q);
            EXPECT_EQ(p[0], float(received + k));
            EXPECT_EQ(q[2], int16_t(received + k));
            EXPECT_EQ(rtcReadFloat(fr, f.elements[0].valueOffset), float(received + k) / 2);
        }
        // Advanced after the loop, since the checks inside use the old count as the index of this
        // sub-packet's first frame.
        received += s.numFrames;
    }
    EXPECT_EQ(received, 40u);
    // Frames run at most a block (3.84 frames) ahead of their sound.
    EXPECT_LE(data.size() / blockBytes, 12u);

    // The stream starting over after the last frame is ignored, not fatal.
    eRtcdAnimSubpacketHeader s;
    // The first sub-packet has sequence 0 while 40 frames are already in. That counts as a loop
    // because 40 is the header's full frame count; the same sequence 0 after 16 frames is a fatal
    // error in HostileSubpackets.
    EXPECT_EQ(readRtcSubpacket("intro", f.header, data.data() + RTC_AUDIO_BLOCK_BYTES, 40, s),
              eRtcSubpacketState::LOOPED);
}

// Every damaged header stops with a report naming the file; versions 1 and
// 2 are read with a warning.
TEST(RtcFormat, HostileHeaders)
{
    const std::vector<unsigned char> good = writeRtcHeaderFile(fixture());
    // Start of the element table: a 48-byte header, then three actor entries of 8 bytes, so 72.
    // Elements are 40 bytes each and begin with their position, rotation, scale and value offsets
    // as u16 at +0, +2, +4 and +6.
    const size_t elements = 48 + 8 * 3;
    // The channel cases sit on both sides of the 64-byte frame's end: a 12-byte position at 52
    // ends at 64 and fits, at 53 it does not; an 8-byte rotation at 57 and a 4-byte value at 61
    // both end at 65. For the element table, first index 200 plus the actor's 2 elements gives the
    // reported 202.
    struct Case
    {
        const char* what;
        size_t at;
        int bits; // 16: u16 at `at`; -1: the file cut to `at` bytes
        uint32_t value;
        // A std::string rather than a literal, because the string table report contains the file's
        // size, known only at run time.
        std::string text;
    } cases[] = {
        {"version 4", 8, 16, 4, "intro: Wrong version. (got v4, required v3)."},
        {"version 0", 8, 16, 0, "intro: Wrong version. (got v0, required v3)."},
        {"version 2", 8, 16, 2, "<no fatal error>"},
        {"17 actors", 16, 16, 17, "intro: Too many actors 17. Max 16."},
        {"sub-packet 15", 10, 16, 15, "intro: Wrong sub-packet size 15 (16..32768)."},
        {"sub-packet 16", 10, 16, 16, "<no fatal error>"},
        {"sub-packet 32768", 10, 16, 32768, "<no fatal error>"},
        {"sub-packet 32769", 10, 16, 32769, "intro: Wrong sub-packet size 32769 (16..32768)."},
        {"strings past the end", 12, 16, unsigned(good.size()),
         "intro: String table at " + std::to_string(good.size()) + " is outside the file (" +
             std::to_string(good.size()) + " bytes)."},
        {"actor name past the end", 48, 16, 5000, "intro: Name of actor 0 is not a terminated string in the file."},
        {"element past the table", 48 + 2, 16, 200, "intro: Element table (202 elements) is outside the file."},
        {"position at 52", elements + 0, 16, 52, "<no fatal error>"},
        {"position at 53", elements + 0, 16, 53, "intro: A channel of element 'Camera01' is outside the 64-byte frame."},
        {"rotation at 57", elements + 2, 16, 57, "intro: A channel of element 'Camera01' is outside the 64-byte frame."},
        {"scale at 60", elements + 40 + 4, 16, 60, "<no fatal error>"},
        {"value at 61", elements + 40 + 6, 16, 61,
         "intro: A channel of element 'Camera01.Target' is outside the 64-byte frame."},
        {"no header", 47, -1, 0, "intro: Header file too short (47 bytes)."},
        {"actor table cut", 48 + 8 * 2, -1, 0, "intro: Actor table is outside the file."},
        {"last name unterminated", good.size() - 1, -1, 0,
         "intro: Name of actor 2 is not a terminated string in the file."},
    };
    for (const Case& c : cases)
    {
        // Each case damages its own copy, so the reports cannot come from an earlier change.
        std::vector<unsigned char> b = good;
        if (c.bits == 16)
            putLE16(b.data() + c.at, uint16_t(c.value));
        else
            b.resize(c.at);
        EXPECT_EQ(readText(b), c.text) << c.what;
    }
}

// Cut anywhere, the header file is refused with a report, never read past.
TEST(RtcFormat, EveryTruncatedHeaderIsRefused)
{
    const std::vector<unsigned char> good = writeRtcHeaderFile(fixture());
    // Runs from the empty file up to one byte short. Even that last cut must fail, as the final
    // byte is the terminator of the empty actor's name.
    for (size_t n = 0; n < good.size(); ++n)
    {
        std::vector<unsigned char> b(good.begin(), good.begin() + long(n));
        // Checks just that there is a report, since which one appears depends on where the cut
        // falls.
        EXPECT_NE(readText(b), "<no fatal error>") << n;
    }
}

TEST(RtcFormat, HostileSubpackets)
{
    const std::vector<unsigned char> hb = writeRtcHeaderFile(fixture());
    eRtcHeaderFile f;
    f.read("intro", hb.data(), hb.size());
    // One frame more than a sub-packet holds, so the 17-frame case has real data to copy: 16 + 17
    // * 64 = 1104 bytes against 1040.
    const std::vector<unsigned char> fr = frames(17);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> sp;
        // Frames the reader already has, and so the sequence it expects; 17 then leaves a gap and
        // 0 is a repeat.
        uint32_t received;
        const char* text;
    } cases[] = {
        {"16 frames fill it", writeRtcSubpacket(1040, 16, 16, fr.data(), 64), 16, "<no fatal error>"},
        {"17 frames", writeRtcSubpacket(1040, 16, 17, fr.data(), 64), 16,
         "intro: Anim subframes can't fit into constant subpacket. (?)"},
        {"129 frames", writeRtcSubpacket(1040, 16, 129, nullptr, 0), 16, "intro: Wrong numFrames=129; max=128"},
        {"gap", writeRtcSubpacket(1040, 17, 1, fr.data(), 64), 16, "intro: Wrong sequence: player.seq=16, stream.seq=17"},
        {"again", writeRtcSubpacket(1040, 0, 1, fr.data(), 64), 16, "intro: Wrong sequence: player.seq=16, stream.seq=0"},
        {"magic", writeRtcSubpacket(1040, 16, 1, fr.data(), 64), 16, "intro: Wrong eRtcdAnimSubpacketHeader.magic. seq=16"},
    };
    // Spoils the last byte before the sequence field at 8, so the magic alone is wrong. The index
    // ties this line to the table's order: the "magic" case must stay sixth.
    cases[5].sp[7] = 'S';
    for (Case& c : cases)
    {
        // Gives every case the size the header promises, whatever length the writer returned, so
        // the reader never sees a shorter buffer.
        c.sp.resize(1040);
        eRtcdAnimSubpacketHeader s;
        EXPECT_EQ(FATAL_TEXT(readRtcSubpacket("intro", f.header, c.sp.data(), c.received, s)), c.text) << c.what;
    }
}

namespace
{
// Checks every sub-packet the music driver hands over, as a player would.
struct CheckingConsumer : eIAnimSubpacketConsumer
{
    // Held by reference, so the header file must outlive the consumer and be loaded before
    // sub-packets arrive.
    const eRtcHeaderFile& file;
    uint32_t received = 0;
    std::vector<float> cameraX;
    explicit CheckingConsumer(const eRtcHeaderFile& f) : file(f) {}
    unsigned int getConstantAnimSubpacketSize() override { return file.header.subpacketSize; }
    void consumeAnimSubpacket(void* p) override
    {
        const unsigned char* sp = static_cast<const unsigned char*>(p);
        eRtcdAnimSubpacketHeader s;
        // Leaves before the count and the positions change, so a stream that starts over adds no
        // frames twice.
        if (readRtcSubpacket("intro", file.header, sp, received, s) == eRtcSubpacketState::LOOPED)
            return;
        for (uint32_t k = 0; k < s.numFrames; ++k)
        {
            float pos[3];
            rtcReadPosition(sp + 16 + 64 * k, file.elements[0].posOffset, pos);
            cameraX.push_back(pos[0]);
        }
        received += s.numFrames;
    }
};
} // namespace

// Both files from the voice language's folder of a disc: the header loaded
// whole, the data file streamed by the music driver with every frame
// arriving once and in order; a damaged header names its path.
TEST(RtcFormat, FilesFromTheDiscStreamThroughTheMusicDriver)
{
    const RestoreDiscRoot restoreRoot;
    const std::string root = makeTempDir("rtcdisc");
    makeFolders(root + "/media/voices/en");
    discSetRoot(root.c_str());
    initLoadingSema();
    eFS::shutdown();
    eSoundDevice::initialize(nullptr);
    theMusicDriver.release();
    // The language id becomes part of both paths, so it must be set before they are asked for.
    theLang.setLangID("en");

    const eRtcWriterHeader h = fixture(30);
    std::vector<unsigned char> header = writeRtcHeaderFile(h);
    const std::vector<unsigned char> data =
        writeRtcDataFile(h, std::vector<unsigned char>(3 * RTC_AUDIO_BLOCK_BYTES, 1), frames(30));
    ASSERT_TRUE(writeTestFile(root + "/media/voices/en/intro.esrtch", header.data(), header.size()));
    ASSERT_TRUE(writeTestFile(root + "/media/voices/en/intro.esrtcd", data.data(), data.size()));
    EXPECT_STREQ(getRtcHeaderPath("intro").c_str(), "voices\\en\\intro.esrtch");
    EXPECT_STREQ(getRtcDataPath("intro").c_str(), "voices\\en\\intro.esrtcd");

    eRtcHeaderFile f;
    f.load("intro");
    EXPECT_EQ(f.header.numFrames, 30u);
    CheckingConsumer consumer(f);
    theMusicDriver.playRtc(getRtcDataPath("intro"), &consumer);
    std::vector<unsigned char> first(8192), second(8192);
    // Each turn takes two buffers of 8192 bytes, together the size of one audio block. At 3.84
    // frames a block, 30 frames need about 8 blocks, so 40 turns leave ample room.
    for (int i = 0; i < 40; ++i)
    {
        theMusicDriver.update();
        theMusicDriver.update();
        theMusicDriver.streamCallback2(second.data(), first.data(), 8192);
    }
    // Releases the driver while the consumer it was given still exists.
    theMusicDriver.release();
    ASSERT_EQ(consumer.cameraX.size(), 30u);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(consumer.cameraX[i], float(i));

    // The version is the u16 at offset 8; the file is written again under the same name, and the
    // report now carries the path because load was used instead of read.
    putLE16(header.data() + 8, 4);
    ASSERT_TRUE(writeTestFile(root + "/media/voices/en/intro.esrtch", header.data(), header.size()));
    EXPECT_EQ(FATAL_TEXT(f.load("intro")), "voices\\en\\intro.esrtch: Wrong version. (got v4, required v3).");
    eSoundDevice::terminate();
    eSoundDevice::isNoSound = true;
    eFS::shutdown();
}
