// Streamed music and cut-scene audio, and the music manager: stream files on
// a test disc read through the ring into the halves the audio frame fills,
// sub-packets handed to a consumer, resume positions, the music volume law,
// the manager's fade, nested muting, "-mute", the cut-scene floor and the
// package registration.
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "engine/app/MiscINI.h"
#include "engine/core/DiscHooks.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/String2.h"
#include "platform/audio/audio.h"
#include "platform/disc/disc.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/StaticPool.h"
#include "game/sound/RtcFile.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/musicDriverWii.h"
#include "game/sound/musicManager.h"

#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// Bytes that tell every position of the file apart (odd, so no block of it
// is silence).
Bytes streamBytes(size_t n, unsigned seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (unsigned char)(((i * 131u + (i >> 8) * 7u + seed) & 0xFF) | 1u);
    return b;
}

class Music : public ::testing::Test
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override
    {
        root = makeTempDir("musicdisc");
        makeFolders(root + "/media");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        theMusicDriver.release();
        theMusicDriver.setMasterVolume(1.0f);
        theMusicDriver.setVolume(1.0f);
    }
    void TearDown() override
    {
        theMusicDriver.release();
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        eFS::shutdown();
    }
    void put(const std::string& path, const Bytes& bytes)
    {
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
    }
    // Lets the driver take every read the disc completes, at most n updates.
    static void feed(int n = 50)
    {
        for (int i = 0; i < n; ++i)
            theMusicDriver.update();
    }
    // What the audio frame callback would copy into the next pair of halves.
    struct Halves
    {
        Bytes first = Bytes(8192, 0xEE), second = Bytes(8192, 0xEE);
        bool filled = false;
    };
    static Halves pass()
    {
        Halves h;
        h.filled = theMusicDriver.streamCallback2(h.second.data(), h.first.data(), 8192);
        return h;
    }
    // The two channels of the block at offset in file, as the halves get them.
    static Halves block(const Bytes& file, size_t offset)
    {
        Halves h;
        for (size_t i = 0; i < 8192; ++i)
        {
            h.first[i] = offset + i < file.size() ? file[offset + i] : 0;
            h.second[i] = offset + 8192 + i < file.size() ? file[offset + 8192 + i] : 0;
        }
        return h;
    }
    static void expectBlock(const Halves& got, const Bytes& file, size_t offset)
    {
        const Halves want = block(file, offset);
        EXPECT_TRUE(got.filled);
        EXPECT_TRUE(got.first == want.first) << "first channel of the block at " << offset;
        EXPECT_TRUE(got.second == want.second) << "second channel of the block at " << offset;
    }

    std::string root;
};

// A cut-scene stand-in: records each sub-packet's first bytes.
struct FakeConsumer : eIAnimSubpacketConsumer
{
    unsigned int size;
    std::vector<unsigned> packets;
    explicit FakeConsumer(unsigned int s) : size(s) {}
    unsigned int getConstantAnimSubpacketSize() override { return size; }
    void consumeAnimSubpacket(void* p) override
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        packets.push_back(unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[size - 1]) << 16);
    }
};

int musicInput() { return audioMixGetChannel(theStreamOutput.voice1).input; }
} // namespace

// 40,000 bytes: two whole blocks, then 7,232 bytes and zeros, then the song
// starts over; each block feeds exactly one pass of both halves.
TEST_F(Music, ASongPlaysItsBlocksAndLoops)
{
    const Bytes file = streamBytes(40000);
    put("music/wii/song.raw", file);
    theMusicDriver.load("song");
    ASSERT_EQ(theMusicDriver.songs.count, 1);
    EXPECT_STREQ(theMusicDriver.songs[0].getName().c_str(), "music/wii/song.raw");
    theMusicDriver.play(0);
    ASSERT_TRUE(theMusicDriver.isPlaying());
    for (size_t offset : {0u, 16384u, 32768u, 0u, 16384u})
    {
        feed();
        expectBlock(pass(), file, offset);
    }
    EXPECT_EQ(theMusicDriver.blocksRead, 6u);
}

// Stopping keeps the song's place: the next play goes on at the first block
// not yet read; restartSong forgets every place.
TEST_F(Music, StopKeepsThePlaceAndRestartSongForgetsIt)
{
    const Bytes a = streamBytes(5 * 16384, 3), b = streamBytes(3 * 16384, 9);
    put("music/wii/a.raw", a);
    put("music/wii/b.raw", b);
    theMusicDriver.load("a");
    theMusicDriver.load("b");
    theMusicDriver.play(0);
    feed();
    expectBlock(pass(), a, 0);
    feed(); // blocks 1 and 2 are read: the ring is full
    theMusicDriver.stop();
    EXPECT_FALSE(theMusicDriver.isPlaying());
    EXPECT_EQ(theMusicDriver.songs[0].resumeOffset, 3u * 16384u);
    theMusicDriver.play(0);
    feed();
    expectBlock(pass(), a, 3 * 16384);

    // Another song keeps this one's place too; a negative index changes
    // nothing.
    theMusicDriver.play(1);
    EXPECT_EQ(theMusicDriver.songs[0].resumeOffset, 5u * 16384u);
    theMusicDriver.play(-1);
    EXPECT_EQ(theMusicDriver.current, 1);
    feed();
    expectBlock(pass(), b, 0);

    theMusicDriver.stop();
    theMusicDriver.restartSong();
    theMusicDriver.play(0);
    feed();
    expectBlock(pass(), a, 0);
    // restartSong while a song plays: its next read is its first block.
    theMusicDriver.restartSong();
    feed();
    expectBlock(pass(), a, 16384); // already in the ring
    feed();
    expectBlock(pass(), a, 0);
}

// While paused nothing is read and the audio frames take nothing from the
// ring; after resume the blocks follow on. A block the disc has not yet
// handed over plays as silence and does not count as filled.
TEST_F(Music, PauseLosesNoBlockAndALateReadIsSilence)
{
    const Bytes file = streamBytes(4 * 16384);
    put("music/wii/p.raw", file);
    theMusicDriver.load("p");
    theMusicDriver.play(0);
    theMusicDriver.update(); // the first read is asked for, not yet taken
    Halves late = pass();
    EXPECT_FALSE(late.filled);
    EXPECT_TRUE(late.first == Bytes(8192, 0));
    EXPECT_TRUE(late.second == Bytes(8192, 0));

    feed();
    const uint32_t read = theMusicDriver.blocksRead;
    EXPECT_EQ(read, 2u);
    theMusicDriver.pause();
    feed();
    std::vector<int16_t> out(2 * 20000);
    audioRenderInto(out.data(), 20000); // several passes of the voices
    EXPECT_EQ(theMusicDriver.blocksRead, read);
    theMusicDriver.resume();
    expectBlock(pass(), file, 0);
    feed();
    expectBlock(pass(), file, 16384);
    feed();
    expectBlock(pass(), file, 32768);
}

// The voices mix what the driver hands over: a pass through the mixer fills
// the music buffers from the ring, and an empty ring leaves the fill count.
TEST_F(Music, TheAudioFrameTakesTheRingIntoTheMusicVoices)
{
    const Bytes file = streamBytes(8 * 16384);
    put("music/wii/m.raw", file);
    theMusicDriver.load("m");
    theMusicDriver.play(0);
    std::vector<int16_t> out(2 * 4096);
    audioRenderInto(out.data(), 4096); // nothing read yet: the halves stay silent
    EXPECT_EQ(theStreamOutput.fillCount, 0u);
    feed();
    audioRenderInto(out.data(), 4096);
    EXPECT_EQ(theStreamOutput.fillCount, 1u);
    // The first halves, filled while the voices played the second ones,
    // hold block 0.
    EXPECT_TRUE(Bytes(theStreamOutput.buffer1, theStreamOutput.buffer1 + 8192) == block(file, 0).first);
    EXPECT_TRUE(Bytes(theStreamOutput.buffer2, theStreamOutput.buffer2 + 8192) == block(file, 0).second);
    const std::pair<float, float> t = theMusicDriver.getOutputBackAndFront();
    EXPECT_FLOAT_EQ(t.first, 0.128f);
    EXPECT_FLOAT_EQ(t.second, 0.256f);
}

// A cut-scene's stream: every block's sub-packet goes to the consumer once,
// in file order, as soon as the block is read; it plays once and then
// underruns, and the song it interrupted resumes where it was.
TEST_F(Music, ACutSceneHandsOverItsSubpacketsAndTheSongResumes)
{
    const Bytes song = streamBytes(6 * 16384, 5);
    put("music/wii/song.raw", song);
    // Blocks of 16,384 bytes of audio and 1,040 of animation data (not a
    // whole number of the disc's 32-byte units); the sub-packets are tagged
    // with their block's number.
    const unsigned S = 1040;
    Bytes rtc = streamBytes(3 * (16384 + S), 11);
    for (unsigned k = 0; k < 3; ++k)
    {
        const size_t at = k * (16384 + S) + 16384;
        rtc[at] = (unsigned char)(0x40 + k);
        rtc[at + 1] = 0xA5;
        rtc[at + S - 1] = (unsigned char)(0x80 + k);
    }
    put("voices/en/scene.esrtcd", rtc);
    theMusicDriver.load("song");
    theMusicDriver.play(0);
    feed();
    expectBlock(pass(), song, 0);
    feed();

    FakeConsumer consumer(S);
    theMusicDriver.playRtc("voices/en/scene.esrtcd", &consumer);
    EXPECT_EQ(theMusicDriver.songs[0].resumeOffset, 3u * 16384u);
    ASSERT_EQ(theMusicDriver.songs.count, 2);
    EXPECT_EQ(theMusicDriver.current, 1);
    feed();
    // Two blocks are read before any of their audio is played.
    EXPECT_EQ(consumer.packets, (std::vector<unsigned>{0x80A540u, 0x81A541u}));
    expectBlock(pass(), Bytes(rtc.begin(), rtc.begin() + 16384), 0);
    feed();
    expectBlock(pass(), Bytes(rtc.begin() + 16384 + S, rtc.begin() + 2 * 16384 + S), 0);
    feed(200);
    expectBlock(pass(), Bytes(rtc.begin() + 2 * (16384 + S), rtc.begin() + 3 * 16384 + 2 * S), 0);
    EXPECT_EQ(consumer.packets, (std::vector<unsigned>{0x80A540u, 0x81A541u, 0x82A542u}));
    EXPECT_EQ(theMusicDriver.remaining, 0u);
    EXPECT_FALSE(pass().filled); // played once: silence until stopped

    theMusicDriver.stop();
    EXPECT_EQ(theMusicDriver.songs[1].resumeOffset, 0u); // the cut-scene keeps no place
    theMusicDriver.play(0);
    feed();
    expectBlock(pass(), song, 3 * 16384);
    EXPECT_EQ(consumer.packets.size(), 3u);
}

// A sub-packet larger than the ring's slots can hold is refused before any
// read.
TEST_F(Music, AnOversizedSubpacketIsRefused)
{
    put("voices/en/big.esrtcd", streamBytes(100000));
    FakeConsumer consumer(32769);
    theMusicDriver.playRtc("voices/en/big.esrtcd", &consumer);
    EXPECT_FALSE(theMusicDriver.isPlaying());
    feed();
    EXPECT_TRUE(consumer.packets.empty());
    EXPECT_EQ(theMusicDriver.consumer, nullptr);
}

// The music volume law: 0.39 x master x volume through the log scale to
// the mixer input of both music voices.
TEST_F(Music, TheVolumeLawReachesBothMusicVoices)
{
    const struct
    {
        float master, volume;
        int input;
    } rows[] = {{1.0f, 1.0f, -82}, {1.0f, 0.5f, -140}, {0.5f, 0.2f, -275}, {0.0f, 1.0f, -960}, {1.0f, 0.0f, -960}};
    for (const auto& r : rows)
    {
        theMusicDriver.setMasterVolume(r.master);
        theMusicDriver.setVolume(r.volume);
        EXPECT_EQ(audioMixGetChannel(theStreamOutput.voice1).input, r.input) << r.master << " " << r.volume;
        EXPECT_EQ(audioMixGetChannel(theStreamOutput.voice2).input, r.input) << r.master << " " << r.volume;
    }
}

// ---------------------------------------------------------------------------
// The manager

namespace
{
class MusicManager : public Music
{
protected:
    void SetUp() override
    {
        Music::SetUp();
        put("music/wii/first.raw", streamBytes(4 * 16384, 2));
        put("music/wii/third.raw", streamBytes(4 * 16384, 4));
        theMiscINI.loadFile("?music0 = \"first\"\nmusic2 = \"third\"\n");
        scene = new eScene();
        previous = eScene::current();
        scene->setAsCurrent();
        m.begin(nullptr, nullptr);
        m.restart();
    }
    void TearDown() override
    {
        m.end(nullptr, nullptr);
        eMusicManager::ForceMute = false;
        eRtcFile::_AlreadyPlayedRtcName = eString();
        resumeAll();
        setSoundSystemPaused(false);
        eScene::currentScene = previous;
        scene = nullptr;
        theMiscINI.free();
        g_soundDevice.mVol = 1.0f;
        Music::TearDown();
    }
    // One animation frame of the scene, then the manager's step.
    void frame()
    {
        t += 1.0f;
        scene->update(1.0f, t);
        m.postUpdate();
    }

    eMusicManager m;
    eRef<eScene> scene;
    eScene* previous = nullptr;
    float t = 0.0f;
};
} // namespace

// Six songs from the level's settings, missing ones named "empty"; after a
// restart the music is silent and fades in to 0.7 over 14 frames: with every
// volume at 1 the driver gets 0.35 and the voices -170.
TEST_F(MusicManager, ARestartFadesTheFirstSongIn)
{
    ASSERT_EQ(theMusicDriver.songs.count, 6);
    EXPECT_STREQ(theMusicDriver.songs[2].name.c_str(), "music/wii/third.raw");
    EXPECT_STREQ(theMusicDriver.songs[5].name.c_str(), "music/wii/empty.raw");
    EXPECT_EQ(theMusicDriver.current, 0);
    EXPECT_EQ(musicInput(), -960);
    for (int i = 0; i < 13; ++i)
        frame();
    EXPECT_LT(m.fade, 0.7f);
    EXPECT_GT(musicInput(), -960);
    frame();
    EXPECT_EQ(m.fade, 0.7f);
    EXPECT_FLOAT_EQ(theMusicDriver.masterVolume, 0.35f);
    EXPECT_EQ(musicInput(), -170);
    frame();
    EXPECT_EQ(musicInput(), -170);
    EXPECT_GT(theMusicDriver.blocksRead, 0u); // the steps feed the stream

    // A begin while begun loads nothing again.
    m.begin(nullptr, nullptr);
    EXPECT_EQ(theMusicDriver.songs.count, 6);
}

// Mute answers what was already off; turning on with the inner mask leaves
// everything off, with the outer one everything comes back.
TEST_F(MusicManager, MutingNests)
{
    const int outer = m.mute();
    EXPECT_EQ(outer, 0);
    EXPECT_TRUE(isSoundSystemPaused());
    EXPECT_TRUE(theMusicDriver.paused);
    const int inner = m.mute();
    EXPECT_EQ(inner, eMusicManager::MASK_EFFECTS_PAUSED | eMusicManager::MASK_MUSIC_MUTED);
    m.turnOn(inner);
    EXPECT_TRUE(isSoundSystemPaused());
    EXPECT_TRUE(theMusicDriver.paused);
    EXPECT_EQ(m.muted, 1);
    m.turnOn(outer);
    EXPECT_FALSE(isSoundSystemPaused());
    EXPECT_FALSE(theMusicDriver.paused);
    EXPECT_EQ(m.muted, 0);

    // The HOME menu and the message boxes reach the manager through the
    // disc layer's hooks the sound module installs.
    const int home = musicMute();
    EXPECT_EQ(home, 0);
    EXPECT_TRUE(theMusicManager.muted);
    EXPECT_TRUE(theMusicDriver.paused);
    musicTurnOn(home);
    EXPECT_FALSE(theMusicManager.muted);
    EXPECT_FALSE(theMusicDriver.paused);
}

// "-mute" silences everything whatever the options say; while a cut-scene
// plays the music is never below the effects.
TEST_F(MusicManager, ForcedMuteAndTheCutSceneFloor)
{
    eRef<eString2> option(new eString2(eString("-mute")));
    eRefMsg msg(eString("parseOption"), option.get());
    EXPECT_EQ(eMusicManager::handler(nullptr, &msg), 1);
    EXPECT_TRUE(eMusicManager::ForceMute);
    for (int i = 0; i < 20; ++i)
        frame();
    m.setMasterSFXVolume(1.0f);
    EXPECT_EQ(g_soundDevice.mVol, 0.0f);
    EXPECT_EQ(theMusicDriver.masterVolume, 0.0f);
    EXPECT_EQ(musicInput(), -960);

    eMusicManager::ForceMute = false;
    eRtcFile::_AlreadyPlayedRtcName = "intro";
    m.setMasterSFXVolume(0.8f);
    m.setMasterMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(g_soundDevice.mVol, 0.8f);
    EXPECT_FLOAT_EQ(theMusicDriver.masterVolume, 0.4f);
    eRtcFile::_AlreadyPlayedRtcName = eString();
    m.setMasterMusicVolume(0.0f);
    EXPECT_EQ(theMusicDriver.masterVolume, 0.0f);
}

// A song past the first starts from its beginning and every place is
// forgotten, so the first song starts over too.
TEST_F(MusicManager, PlayingAnotherSongResetsThePlaces)
{
    for (int i = 0; i < 5; ++i)
        frame();
    m.play(2);
    EXPECT_GT(m.fadeTarget, 0.0f);
    EXPECT_EQ(m.fade, 0.0f);
    EXPECT_EQ(theMusicDriver.current, 2);
    for (const eSong& s : theMusicDriver.songs)
        EXPECT_EQ(s.resumeOffset, 0u) << s.name.c_str();
    m.play(0);
    EXPECT_EQ(theMusicDriver.remaining, theMusicDriver.size);
}

// The package's registration puts the manager into the static pool once
// and answers the sum of the package's class ids; later calls answer 0.
TEST(SoundRegistration, RegistersTheManagerOnce)
{
    theStaticPool.clearGadgets();
    const unsigned int sum = eMusicManager::_TypeInfo.UID + eSnd::_TypeInfo.UID + eStaticSnd::_TypeInfo.UID +
                             eSndEmiter::_TypeInfo.UID + eSndEmiterBox::_TypeInfo.UID +
                             eSndEmiterAmb::_TypeInfo.UID + eSndEmiterOmni::_TypeInfo.UID +
                             eSndEmiterDir::_TypeInfo.UID;
    EXPECT_EQ(soundRegistration(), sum);
    EXPECT_EQ(theStaticPool.findGadget("musicManager"), 0);
    EXPECT_EQ(soundRegistration(), 0u);
    EXPECT_EQ(theStaticPool.numGadgets(), 1);
    theStaticPool.clearGadgets();
}
