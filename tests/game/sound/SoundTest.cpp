// The sound engine on the host: the voices' volume, pan and pitch laws and
// their limits, "dsp" samples and the cache with surface variants, sounds,
// sound-key emission with its history, the emitter kinds' rules and their
// records. Samples are files the project's writer makes on a test disc.

#include "support/ArchiveSupport.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/KeyToggles.h"
#include "engine/script/models/Model.h"
#include "engine/script/models/ModelCache.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "platform/audio/audio.h"
#include "platform/disc/disc.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/gcadpcm.h"
#include "game/sound/snd.h"
#include "engine/ui/UIRoot.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A sine of amplitude 8000, well inside the int16_t range. At the default 440 Hz and 32 kHz one
// period lasts about 73 samples, so the usual 1400 samples hold about 19 periods. A count of 0
// gives an empty vector; a negative one would turn into a huge size.
std::vector<int16_t> tone(int count, float hz = 440.0f)
{
    std::vector<int16_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = int16_t(std::lrint(8000.0 * std::sin(6.2831853 * hz * i / 32000.0)));
    return v;
}

// The fixture gives each test its own disc folder and a freshly started sound device. Tests write
// sample files under media, make emitters through emitter() and pass times to update() by hand, so
// nothing depends on a real clock or on real audio output.
class Sound : public ::testing::Test
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override
    {
        root = makeTempDir("sounddisc");
        makeFolders(root + "/media");
        // The root has to be in place before the sound device starts and before a test asks for a
        // sample, since put() writes its files under this same folder.
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        // Both settings live in a global that tests change, so each test starts from stereo and
        // full volume whatever the one before it did.
        g_soundDevice.forceMonoOutput = false;
        g_soundDevice.mVol = 1.0f;
    }
    void TearDown() override
    {
        // The order matters: the emitters hold sounds, and the sounds use samples and voices.
        // Letting the emitters go first means no sound is left in them when the samples and then
        // the device are taken away.
        emitters.clear();
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        // Sound stays off between tests. A test that turns it off for itself needs no restore,
        // because SetUp brings the device up again.
        eSoundDevice::isNoSound = true;
        g_soundDevice.forceMonoOutput = false;
        eFS::shutdown();
    }
    void put(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        // A failed ASSERT in this helper returns from put() only. The test itself goes on, and
        // will then most likely fail again where it asks for the sample.
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
    }
    // A sample file of count samples (a tone) at 32 kHz.
    void putDsp(const std::string& path, int count = 1400, bool looped = false)
    {
        const std::vector<int16_t> pcm = tone(count);
        put(path, writeDspFile(pcm.data(), count, 32000, looped));
    }
    // Takes a bare new object and keeps a counted reference until TearDown, so a test can use the
    // returned pointer freely to its end. The type T is kept, so fields of the derived emitter can
    // be reached without a cast.
    template <class T>
    T* emitter(T* e)
    {
        emitters.push_back(eRef<eSndEmiter>(e));
        return e;
    }

    std::string root;
    std::vector<eRef<eSndEmiter>> emitters;
};

// Where a voice's channel stands.
audioMixChannel channelOf(const eSound* s) { return audioMixGetChannel(s->voice->voice); }

// Pumps the mixer by n frames.
void pump(int n)
{
    // Two values a frame, left and right. The rendered audio is thrown away: tests call this only
    // for the progress it makes in the voices and the music stream.
    std::vector<int16_t> out(size_t(n) * 2);
    audioRenderInto(out.data(), n);
}

// Sound keys of one track: k.wav at the given times, in [0, 30].
eRef<eSoundCtrl> keysAt(std::initializer_list<float> times, int before, int after)
{
    eRef<eSoundCtrl> c = new eSoundCtrl();
    c->oortBefore = before;
    c->oortAfter = after;
    // The interval is 30 long, which makes the repetitions easy to follow: with looping, the key
    // at 10 comes again at 40 and 70. The caller has to put a k.dsp where its emitter's sample
    // folder leads.
    c->start = 0.0f;
    c->end = 30.0f;
    for (float t : times)
    {
        eSoundKey k;
        k.time = t;
        k.sampleName = "k.wav";
        c->keys.add(k);
    }
    return c;
}

// The key times of the sounds an emitter holds, in order of creation.
std::vector<float> soundTimes(eSndEmiter* e)
{
    std::vector<float> t;
    // A sound started without a key shows as -1, which cannot be mistaken for a key time, as the
    // tests place their keys at 0 or later.
    for (int i = 0; i < e->numSounds(); ++i)
        t.push_back(e->getSound(i)->key ? e->getSound(i)->key->time : -1.0f);
    return t;
}
} // namespace

// ---------------------------------------------------------------------------
// Voices

TEST_F(Sound, VolumeLawPanAndMonoSendTheirLevels)
{
    putDsp("v.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eRef<eSound> s = new eSound(createSmpl("v.wav", false, false), amb, nullptr);
    s->voice->play();
    ASSERT_TRUE(s->voice->acquired);
    EXPECT_EQ(channelOf(s.get()).input, -960); // silent until its first levels
    // Apart from the floor, the inputs fit 50 * ln(v) - 26, rounded. For 0.5 that is -34.7 - 26 =
    // -60.7, sent as -61; for 0.1 it is -115.1 - 26, sent as -141. From 0.0001 downwards the floor
    // of -920 is sent instead, while 0.00011 still follows the curve to -482.
    const struct
    {
        float v;
        int input;
    } table[] = {{1.0f, -26},      {0.75f, -40},     {0.5f, -61},     {0.25f, -95},     {0.1f, -141},
                 {0.01f, -256},    {0.001f, -371},   {0.0001f, -920}, {0.00011f, -482}, {0.0f, -920}};
    for (const auto& row : table)
    {
        // An impossible last volume forces the next call to send. Without it the step from 0.001
        // to 0.0001, a change of only 0.0009, would count as too small and leave the old level in
        // the channel.
        s->voice->lastVolume = -1.0f;
        s->voice->setVolume(row.v);
        EXPECT_EQ(channelOf(s.get()).input, row.input) << row.v;
        EXPECT_EQ(channelOf(s.get()).fader, -40);
    }
    // A change of 0.001 or less sends nothing; g_soundDevice.mVol scales.
    s->voice->lastVolume = -1.0f;
    s->voice->setVolume(1.0f);
    s->voice->setVolume(0.9995f);
    EXPECT_EQ(channelOf(s.get()).input, -26);
    // The argument of the next call is 1.0 again, yet a new level goes out, so the comparison with
    // the last volume has to be made after scaling. The product 0.5 gives the same -61 as the row
    // for 0.5 above.
    g_soundDevice.mVol = 0.5f;
    s->voice->setVolume(1.0f);
    EXPECT_EQ(channelOf(s.get()).input, -61);

    // The values fit 64 + 63 * pan with the fraction cut off: -1 gives 1, 0 gives 64, 1 gives 127,
    // and 0.5 gives 95.5, sent as 95.
    for (const auto& [pan, sent] : {std::pair{-1.0f, 1}, {0.0f, 64}, {1.0f, 127}, {0.5f, 95}})
    {
        s->voice->setAll(1.0f, pan, 1.0f);
        EXPECT_EQ(channelOf(s.get()).pan, sent) << pan;
    }
    // With mono output the pan asked for is ignored and the centre value is sent, here in place of
    // the 16 or so that -0.75 would give.
    g_soundDevice.forceMonoOutput = true;
    s->voice->setAll(1.0f, -0.75f, 1.0f);
    EXPECT_EQ(channelOf(s.get()).pan, 64);
}

TEST_F(Sound, NineVoicesASampleAndOneHundredTwentyEightInAll)
{
    putDsp("v.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eSample* one = createSmpl("v.wav", false, false);
    std::vector<eRef<eSound>> sounds;
    // The mixer is not pumped in this test, so no voice reaches its end and gives its slot back
    // while the limits are being counted.
    for (int i = 0; i < 10; ++i)
    {
        sounds.push_back(new eSound(one, amb, nullptr));
        sounds.back()->voice->play();
    }
    EXPECT_TRUE(sounds[8]->voice->acquired);
    EXPECT_FALSE(sounds[9]->voice->acquired); // the tenth of one sample
    EXPECT_EQ(eVirtualSound::playedSounds.count, 9);
    // Fifteen more samples fill the 128 channel slots; the 129th does nothing.
    for (int k = 0; sounds.size() < 129 + 1; ++k)
    {
        // The name changes after every nine sounds, so the limit for one sample is not met again
        // and only the limit on channels can refuse a voice. The file is written just before the
        // first sound that needs it.
        const std::string name = "s" + std::to_string(k / 9) + ".wav";
        if (k % 9 == 0)
            putDsp("s" + std::to_string(k / 9) + ".dsp", 28);
        sounds.push_back(new eSound(createSmpl(name.c_str(), false, false), amb, nullptr));
        sounds.back()->voice->play();
    }
    EXPECT_EQ(eVirtualSound::playedSounds.count, 128);
    EXPECT_EQ(eVirtualSound::findFreeChannel(), -1);
    EXPECT_FALSE(sounds.back()->voice->acquired);
    // A stopped voice frees its slot, and starts again on a fresh one.
    const int channel = sounds[3]->voice->channel;
    sounds[3]->voice->stop();
    EXPECT_EQ(eVirtualSound::findFreeChannel(), channel);
    sounds[3]->voice->play();
    EXPECT_TRUE(sounds[3]->voice->acquired);
}

TEST_F(Sound, APausedVoiceHoldsItsPitchUntilResumed)
{
    putDsp("v.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eRef<eSound> s = new eSound(createSmpl("v.wav", false, false), amb, nullptr);
    s->voice->play();
    s->voice->setAll(1.0f, 0.0f, 1.5f);
    // The ratio is 16.16 fixed point: 1.5 * 65536 = 98304. Pausing is done by sending a ratio of
    // 0, which holds the voice at its place without giving up the channel, so isPlaying() stays
    // true.
    EXPECT_EQ(audioVoiceSrcRatio(s->voice->voice), uint32_t(1.5 * 65536));
    s->voice->pause();
    EXPECT_EQ(audioVoiceSrcRatio(s->voice->voice), 0u);
    // A pitch set during the pause is neither sent nor remembered: resume() brings back the 1.5
    // from before the pause and not the 2.0 given here. The next setAll() after resuming is what
    // can change it.
    s->voice->setAll(1.0f, 0.0f, 2.0f);
    EXPECT_EQ(audioVoiceSrcRatio(s->voice->voice), 0u);
    EXPECT_TRUE(s->voice->isPlaying());
    s->voice->resume();
    EXPECT_EQ(audioVoiceSrcRatio(s->voice->voice), uint32_t(1.5 * 65536));
}

TEST_F(Sound, PurgingTheCacheRestartsTheMusicVoicesOnSilence)
{
    // The music voice runs from the start of the device, without a song. Moving it well away from
    // offset 0 first is what gives the later check for 0 its meaning.
    pump(5000);
    EXPECT_GT(audioVoiceCurrentOffset(theStreamOutput.voice1), 4095u);
    // A non-zero mark in the buffer, so that reading 0 afterwards shows the purge really cleared
    // it and did not just find silence there.
    theStreamOutput.buffer1[100] = 7;
    eSoundDevice::purgeCache();
    EXPECT_EQ(audioVoiceCurrentOffset(theStreamOutput.voice1), 0u);
    EXPECT_EQ(theStreamOutput.buffer1[100], 0);
    // With no song open the music driver fills the free halves with silence.
    theStreamOutput.buffer1[8192 + 100] = 7;
    pump(5000);
    EXPECT_EQ(theStreamOutput.buffer1[8192 + 100], 0);
    EXPECT_EQ(audioMixGetChannel(theStreamOutput.voice1).pan, 64);
    EXPECT_EQ(audioMixGetChannel(theStreamOutput.voice2).input, -904);
}

// Freeing a level (the game shell calls the hook the sound module installs)
// empties the sample cache and starts the libraries again with no voice.
TEST_F(Sound, FreeingALevelDropsItsSamplesAndVoices)
{
    putDsp("v.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    {
        eRef<eSound> s = new eSound(createSmpl("v.wav", false, false), amb, nullptr);
        s->voice->play();
        EXPECT_EQ(eSoundDevice::samples.count, 1);
    }
    ASSERT_NE(eApplication::_SoundHooks.levelFreed, nullptr);
    eApplication::_SoundHooks.levelFreed();
    EXPECT_EQ(eSoundDevice::samples.count, 0);
    EXPECT_EQ(audioVoiceCurrentOffset(theStreamOutput.voice1), 0u);
}

// A loaded model's emitter stops being positional; a model without one gets
// an omni emitter of 500 and 2000 (what the model loader asks of the sound
// module it finds installed).
TEST_F(Sound, ModelsGetTheirEmitterFromTheSoundModule)
{
    // The hook takes the reference itself and may fill it. An empty one comes back holding a new
    // emitter; one that already has an emitter keeps it and only has its flag changed.
    ASSERT_NE(eModel::_PrepareSndEmiter, nullptr);
    eRef<eNode> none;
    eModel::_PrepareSndEmiter(none);
    eSndEmiterOmni* omni = dynamic_cast<eSndEmiterOmni*>(none.get());
    ASSERT_NE(omni, nullptr);
    EXPECT_EQ(omni->_innerRadius, 500.0f);
    EXPECT_EQ(omni->_outerRadius, 2000.0f);
    eRef<eNode> found = new eSndEmiterBox();
    // Checked beforehand, so that the false found after the call is known to be the hook's work
    // and not the starting value of a box emitter.
    ASSERT_TRUE(static_cast<eSndEmiter*>(found.get())->_isPositional);
    eModel::_PrepareSndEmiter(found);
    EXPECT_FALSE(static_cast<eSndEmiter*>(found.get())->_isPositional);
}

// The model's emitter is shared: each actor's step gives it that actor's
// attenuation (what its model proxy was told) and key record, none
// included, before it runs.
TEST_F(Sound, AModelsEmitterTakesTheSteppingActorsAttenuationAndRecord)
{
    eRef<eModel> model = new eModel();
    eSndEmiterAmb* shared = new eSndEmiterAmb();
    // The model's reference is what keeps the emitter alive. The bare pointer is good for as long
    // as the model holds it, which here is to the end of the test.
    model->sndEmiter = shared;
    eRef<eModelCache> cache = new eModelCache();
    cache->link(model.get(), nullptr, 0);
    eMultiSoundCtrlHistory record;
    cache->setMultiSoundCtrlHistory(&record);
    cache->sndEmiterAttenuation = 0.25f;
    cache->updateSoundEmiter(1.0f);
    EXPECT_EQ(shared->_attenuation, 0.25f);
    EXPECT_EQ(shared->getMultiSoundCtrl()->history, &record);
    eRef<eModelCache> other = new eModelCache();
    other->link(model.get(), nullptr, 0);
    // This actor was given neither an attenuation nor a record. Its step still has to write both,
    // 1.0 and null, or it would play with the first actor's 0.25 and mark its keys in the first
    // actor's record.
    other->updateSoundEmiter(1.0f);
    EXPECT_EQ(shared->_attenuation, 1.0f);
    EXPECT_EQ(shared->getMultiSoundCtrl()->history, nullptr);
    // Both actors are unlinked while the model and the record still exist. The record is a local
    // declared after the first cache, so it is destroyed before that cache is.
    cache->link(nullptr, nullptr, 0);
    other->link(nullptr, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Samples

TEST_F(Sound, TheFileWriterPutsTheHeaderAfterTheSpeechValues)
{
    const std::vector<int16_t> pcm = tone(100);
    std::vector<unsigned short> speech(14);
    for (int i = 0; i < 14; ++i)
        speech[size_t(i)] = (unsigned short)(1000 + i);
    // With 14 speech values and with none the sample header starts at byte 32, so the checks on
    // header and data use the same offsets in both passes.
    for (unsigned n : {14u, 0u})
    {
        const std::vector<unsigned char> f = writeDspFile(pcm.data(), 100, 32000, false, speech.data(), n);
        // 4 + 28 = 32: no padding; N = 0: 28 bytes of padding.
        EXPECT_EQ(f[32 + 11], 32000 % 256) << n; // the rate's low byte, big-endian
        if (n == 0)
        {
            for (int i = 4; i < 32; ++i)
                EXPECT_EQ(f[size_t(i)], 0);
        }
        eGCAdpcm loader;
        const char* why = nullptr;
        ASSERT_TRUE(loader.loadFromMemory("t.dsp", f.data(), unsigned(f.size()), &why)) << why;
        // The sample header takes 96 bytes, which puts the ADPCM data at 32 + 96 = 128 from the
        // start of the file.
        EXPECT_EQ(loader.getAdpcmData() - loader.fileBuffer, 32 + 96);
        EXPECT_EQ(loader.speechCount, n);
        if (n)
        {
            EXPECT_EQ(loader.speechValues[13], 1013);
        }
        // A frame holds 14 samples in 8 bytes, so 100 samples need 8 frames, the last one only
        // partly used. That is 64 bytes, already a multiple of 32.
        EXPECT_EQ(loader.getLength(), 64); // 8 frames of 8 bytes, rounded to 32
        EXPECT_EQ(loader.getFreq(), 32000);
        // A sample without a loop is told by its equal loop start and end.
        EXPECT_EQ(loader.getLoopStart(), loader.getLoopEnd());
    }
}

TEST_F(Sound, NamesShareOneCachedSampleReadFromItsDspFile)
{
    putDsp("a/b.dsp");
    putDsp("noext.dsp");
    // Lookup ignores case and takes either slash. The sample keeps the spelling of the first
    // request, with only the slashes turned to backslashes, so the second spelling finds the same
    // object and leaves its name alone.
    eSample* s = createSmpl("A/b.WAV", false, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(createSmpl("a\\B.wav", false, false), s);
    EXPECT_EQ(s->getName(), "A\\b.WAV");
    EXPECT_EQ(eSoundDevice::samples.count, 1);
    // The extension in the name has no effect on the file read: .wav is replaced by .dsp, and a
    // name without an extension gets .dsp too.
    EXPECT_NE(createSmpl("noext", false, false), nullptr);
    EXPECT_FALSE(s->isLooped());

    // A looped file whose header names another loop start loops from 0.
    const std::vector<int16_t> pcm = tone(1400);
    std::vector<unsigned char> f = writeDspFile(pcm.data(), 1400, 32000, true);
    // The loop start is a big-endian 32-bit word at bytes 16 to 19 of the sample header, so byte
    // 19 is its lowest. The value is read past: looping depends on the header's loop flag, and the
    // start is set to 0.
    f[32 + 19] = 0x40; // loop start 0x40
    put("loop.dsp", f);
    eSample* loop = createSmpl("loop.wav", false, false);
    EXPECT_TRUE(loop->isLooped());
    EXPECT_EQ(loop->loopStart, 0);

    // Sound off: nothing is made and nothing read (no such file exists).
    eSoundDevice::isNoSound = true;
    EXPECT_EQ(createSmpl("missing.wav", false, false), nullptr);
}

TEST_F(Sound, ABaseSampleBringsItsSurfaceVariants)
{
    // The files are written in small letters and asked for below with capitals and backslashes, so
    // the lookup on the disc has to ignore case as well.
    const std::string p = "characters/zun/_sound/zun/";
    for (const char* n : {"stepsoft1", "stepsnow1", "stepwood1", "stepstone1", "stepsand1", "stepmetal1", "other"})
        putDsp(p + n + ".dsp", 28);
    eSample* base = createSmpl("characters\\zun\\_sound\\zun\\stepSoft1.wav", false, false);
    // One request loads six samples: the base and its five variants. The file called other is on
    // the disc too but is not part of the set, so it is not read.
    EXPECT_EQ(eSoundDevice::samples.count, 6);
    eTranslationTable& t = eSoundDevice::transTbl;
    // Code 0 stands for no change. The other codes pick a variant by its surface bits; bits that
    // match no known surface stop the program, with the code printed in decimal, 0x3000 as 12288.
    EXPECT_EQ(t.convertSample(base, 0), base);
    EXPECT_EQ(t.convertSample(base, 0x10001)->getName(), "characters\\zun\\_sound\\zun\\stepSand1.wav");
    EXPECT_EQ(t.convertSample(base, 0x8000)->getName(), "characters\\zun\\_sound\\zun\\stepSnow1.wav");
    EXPECT_FATAL(t.convertSample(base, 0x3000), "Unrecognized material type !!! 12288 ");
    eSample* other = createSmpl(eString((p + "other.wav").c_str()), false, false);
    // A sample without variants answers itself for each of these codes, so a caller can convert
    // whatever sample it has without asking first whether it has variants.
    for (int code : {0, 0x1000, 0x2000, 0x4000, 0x8000, 1})
        EXPECT_EQ(t.convertSample(other, code), other);
    // Capitals match the base; the unprefixed landing rows do not match the
    // prefixed sample.
    eSample* caps = createSmpl("CHARACTERS/ZUN/_SOUND/ZUN/STEPSOFT1.WAV", false, false);
    EXPECT_EQ(caps, base);
}

TEST_F(Sound, ACorruptDspFileStopsWithItsName)
{
    const std::vector<int16_t> pcm = tone(100);
    const std::vector<unsigned char> good = writeDspFile(pcm.data(), 100, 32000, false);
    // Writes bytes over a copy of the good file, so each case has just one thing wrong. The offset
    // plus the number of bytes has to stay inside the file, as nothing here checks it.
    auto patched = [&](size_t at, std::vector<unsigned char> bytes) {
        std::vector<unsigned char> f = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            f[at + i] = bytes[i];
        return f;
    };
    // Offsets from 32 on are in the big-endian sample header: +4 is the length in nibbles, +8 the
    // rate, +20 the end address in nibbles. The 64 data bytes hold 128 nibbles, so an end of 256
    // is past them, while an end of 1 falls in the first frame's header byte, before its first
    // sample. The file cut to 100 bytes is short of the 128 that the two headers need.
    const struct
    {
        const char* what;
        std::vector<unsigned char> file;
    } cases[] = {
        {"shorter than its speech count", {1, 0}},
        {"speech values past the end", patched(0, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"no room for the sample header", std::vector<unsigned char>(good.begin(), good.begin() + 100)},
        {"sample data past the end", patched(32 + 4, {0xFF, 0xFF, 0xFF, 0xF0})},
        {"end address outside the sample data", patched(32 + 20, {0, 0, 1, 0})},
        {"end address outside the sample data", patched(32 + 20, {0, 0, 0, 1})},
        {"bad sample rate", patched(32 + 8, {0, 0, 0, 0})},
    };
    // The loader reports the reason through the pointer and returns false, leaving it to its
    // caller to stop. A new loader for each case keeps one failure from touching the next.
    for (const auto& c : cases)
    {
        eGCAdpcm loader;
        const char* why = nullptr;
        EXPECT_FALSE(loader.loadFromMemory("bad.dsp", c.file.data(), unsigned(c.file.size()), &why)) << c.what;
        EXPECT_STREQ(why, c.what);
    }
    // The same damage through the cache: here the failure is fatal and names the file, and the
    // sample being loaded must not stay behind in the cache.
    put("bad.dsp", cases[3].file);
    EXPECT_FATAL(createSmpl("bad.wav", false, false), "file 'bad.dsp' is corrupt: sample data past the end");
    EXPECT_EQ(eSoundDevice::samples.count, 0);
}

// ---------------------------------------------------------------------------
// Sounds

TEST_F(Sound, AOneShotPlaysToItsEndAndIsDropped)
{
    putDsp("one.dsp", 280);
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eSample* s = createSmpl("one.wav", false, false);
    // The cast picks the overload that takes a callback. A plain null would fit the one that takes
    // a sound key just as well, and the call would not compile.
    EXPECT_EQ(amb->play(s, static_cast<eSoundCallback*>(nullptr)), nullptr); // a one-shot: no sound returned
    ASSERT_EQ(amb->numSounds(), 1);
    // A second reference, so the sound can still be looked at after its emitter has dropped it.
    eRef<eSound> held = amb->getSound(0);
    amb->update(nullptr, 1.0f, 1.0f, nullptr, false);
    ASSERT_TRUE(held->voice->isPlaying());
    EXPECT_EQ(channelOf(held.get()).input, -26);
    // 300 frames are more than the 280 samples of the file, so the voice has run out. The emitter
    // notices only at its next update, which is why the sound is counted as gone after that and
    // not here.
    pump(300);
    amb->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_EQ(amb->numSounds(), 0);
    // The holder keeps a counted, ended sound.
    EXPECT_TRUE(held->isEnded());
    EXPECT_EQ(held->emitter, nullptr);
}

TEST_F(Sound, AOneShotOutlivesTheUpdateThatStartsIt)
{
    // The tenth one-shot of a sample gets no voice. The update that starts
    // the ten keeps all of them; the next one drops the silent one.
    putDsp("one.dsp", 280);
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eSample* s = createSmpl("one.wav", false, false);
    for (int i = 0; i < 10; ++i)
        amb->play(s, static_cast<eSoundCallback*>(nullptr));
    ASSERT_EQ(amb->numSounds(), 10);
    amb->update(nullptr, 1.0f, 1.0f, nullptr, false);
    // Nothing is pumped, so the nine sounds with a voice are still playing at the second update.
    // The one that goes is the tenth, which could not get a voice because of the limit for one
    // sample.
    EXPECT_EQ(amb->numSounds(), 10);
    amb->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_EQ(amb->numSounds(), 9);
}

TEST_F(Sound, ComposedValuesClampPitchAndPan)
{
    putDsp("v.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    eRef<eSound> s = new eSound(createSmpl("v.wav", false, false), amb, nullptr);
    // The composed pitch is kept within 0.5 and 2.5; a value inside that range passes unchanged,
    // as 1.2 does.
    for (const auto& [set, want] : {std::pair{4.0f, 2.5f}, {0.1f, 0.5f}, {1.2f, 1.2f}})
    {
        s->setGlobalPitch(set);
        EXPECT_EQ(s->composedPitch(), want);
    }
    // Pans add and are then clamped: 0.8 + 0.5 = 1.3 becomes 1.0. Volumes multiply: the sound's
    // own 0.5, the global 0.5 and the emitter's attenuation 0.5 give 0.125, which is exact in
    // binary, so comparing for equality is sound.
    s->params.pan = 0.8f;
    s->setGlobalPan(0.5f);
    EXPECT_EQ(s->composedPan(), 1.0f);
    amb->setAttenuation(0.5f);
    s->params.volume = 0.5f;
    s->setGlobalVolume(0.5f);
    EXPECT_EQ(s->composedVolume(), 0.125f);
}

TEST_F(Sound, ACallbackReturningFalseDropsAPlayingSound)
{
    struct Stop : eSoundCallback
    {
        // True on the first update and false on the second. The sample loops and would not end by
        // itself, so only the callback's answer can be what removes the sound.
        bool update(eSound*, eAnimate*, float, float) override { return ++calls < 2; }
        void soundRemoved() override { ++removed; }
        void soundPlay() override { ++played; }
        int calls = 0, removed = 0, played = 0;
    };
    putDsp("loop.dsp", 1400, true);
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    // The test holds its own reference, so the counters can still be read after the sound that
    // used the callback is gone.
    eRef<Stop> cb = new Stop();
    eSound* s = amb->play(createSmpl("loop.wav", false, false), cb.get());
    ASSERT_NE(s, nullptr); // looped: returned
    EXPECT_EQ(cb->played, 1);
    amb->update(nullptr, 1.0f, 1.0f, nullptr, false);
    EXPECT_EQ(amb->numSounds(), 1);
    amb->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_EQ(amb->numSounds(), 0);
    EXPECT_EQ(cb->removed, 1);
}

TEST_F(Sound, SoundOffAnswersTheSharedEmptySound)
{
    // Callers get a real object and not null, so they can go on using the result without knowing
    // that sound is off. It is shared and is not added to the emitter, whose count stays 0.
    eSoundDevice::isNoSound = true;
    eSndEmiterOmni* omni = emitter(new eSndEmiterOmni(500.0f, 2000.0f));
    eSoundKey k;
    k.sampleName = "nowhere.wav";
    EXPECT_EQ(omni->play(nullptr, &k), eSndEmiter::theEmptySound());
    EXPECT_EQ(omni->play(nullptr, static_cast<eSoundCallback*>(nullptr)), eSndEmiter::theEmptySound());
    EXPECT_EQ(omni->numSounds(), 0);
}

TEST_F(Sound, TheRecordLoadsWithoutItsKey)
{
    // A holder writes the record by hand with an inline key (tag 0), then a
    // marker that must follow it.
    struct Holder : eObject
    {
        void serialize(eArchive& ar) override
        {
            // Loading goes through the engine's own code while saving is spelled out by hand, so
            // the expected layout does not come from the code under test. The order of the writes
            // below is the record's layout and must not change.
            if (ar.isLoading())
            {
                sound.serialize(ar);
                ar << marker;
                return;
            }
            eSndEmiter* none = nullptr;
            ar.serializeObject(none);
            eString name("v.wav");
            ar << name;
            float f[6] = {0.25f, 0.5f, 1.0f, 0.75f, 1.5f, -0.5f};
            for (float& x : f)
                ar << x;
            eSoundCallback* cb = nullptr;
            ar.serializeObject(cb);
            int tag = 0;
            float t = 12.0f, vol = 0.5f;
            eString keyName("hoof.wav");
            unsigned char rnd = 1;
            ar << tag << t << keyName << vol << rnd;
            float reserved = 0.0f;
            ar << reserved << marker;
        }
        eSound sound;
        int marker = 0x5EED;
    };
    putDsp("v.dsp");
    eArchive out;
    Holder h;
    out.saveBegin(177, false);
    h.serialize(out);
    out.saveClose();
    eArchive in;
    in.loadFromMemory(out.data(), out.length(), "sound");
    in.loadBegin(139, 177, false);
    Holder back;
    // A new Holder already has the expected marker, so it is cleared first. Finding it again after
    // loading then shows that the record was read to its exact length, the skipped key included.
    back.marker = 0;
    back.serialize(in);
    in.loadClose();
    EXPECT_EQ(back.marker, 0x5EED);
    // The inline key is read only to get past it. The sample comes from the name in the record and
    // the pitch from the fifth of the six floats.
    EXPECT_EQ(back.sound.key, nullptr);
    EXPECT_EQ(back.sound.globalPitch, 1.5f);
    EXPECT_EQ(back.sound.params.volume, 0.5f);
    ASSERT_NE(back.sound.sample, nullptr);
    EXPECT_EQ(back.sound.sample->getName(), "v.wav");
    EXPECT_NE(back.sound.voice, nullptr);
}

// ---------------------------------------------------------------------------
// Sound keys

TEST_F(Sound, KeysEmitByTheOutOfRangeTypes)
{
    putDsp("e/_sound/k.dsp", 28);
    // A window takes in its start but not its end: 0 to 10 gives only the key at 0, and 10 to 10.5
    // gives the one at 10. Looping from 5 to 65 meets 10 and 20, then 0, 10 and 20 at 30, 40 and
    // 50, then 0 at 60. In ping-pong the keys 20 and 10 come back at 40 and 50; at 60 the key at 0
    // sounds twice, as the end of the way back and as the start of the next way forward.
    const struct
    {
        int before, after;
        float from, to;
        std::vector<float> times;
    } table[] = {
        {OORT_NONE, OORT_NONE, 0, 10, {0}},
        {OORT_NONE, OORT_NONE, 10, 10.5f, {10}},
        {OORT_NONE, OORT_NONE, 31, 35, {}},
        {OORT_NONE, OORT_NONE, -5, 1, {0}},
        {OORT_LOOP, OORT_LOOP, 25, 35, {0}},
        {OORT_LOOP, OORT_LOOP, -5, 1, {0}},
        {OORT_LOOP, OORT_LOOP, 5, 65, {10, 20, 0, 10, 20, 0}},
        // Ping-pong: the second repetition backwards, at 30 + (30 - t).
        {OORT_NONE, OORT_PINGPONG, 25, 55, {20, 10}},
        {OORT_NONE, OORT_PINGPONG, 25, 70, {20, 10, 0, 0}},
    };
    for (const auto& row : table)
    {
        // A new emitter for each row, as its sounds stay in it and would add to the next row's
        // list. The folder e turns the key's k.wav into e/_sound/k.dsp.
        eSndEmiterAmb* e = emitter(new eSndEmiterAmb());
        e->_sampleFolder = "e";
        eRef<eSoundCtrl> c = keysAt({0, 10, 20}, row.before, row.after);
        c->emit(row.from, row.to, e);
        EXPECT_EQ(soundTimes(e), row.times) << row.from << ".." << row.to << " " << row.after;
    }
    // A looping controller with an empty interval emits nothing.
    eSndEmiterAmb* e = emitter(new eSndEmiterAmb());
    e->_sampleFolder = "e";
    eRef<eSoundCtrl> empty = keysAt({0}, OORT_LOOP, OORT_LOOP);
    // Start and end are now both 0, so there is no length by which a time could be brought back
    // into the interval. The controller has to leave before it tries.
    empty->end = 0.0f;
    empty->emit(-5, 5, e);
    EXPECT_EQ(e->numSounds(), 0);
}

TEST_F(Sound, ALoopedKeyKeepsItsSoundAliveOnce)
{
    putDsp("e/_sound/k.dsp", 1400, true);
    eRef<eSoundCtrl> c = keysAt({12}, OORT_NONE, OORT_NONE);
    // Loading finds that the key's sample loops and reshapes the controller: it now starts at the
    // key, is still 30 long, so runs from 12 to 42, and loops on both sides. The key's looped
    // flag, which play() relies on below, is set here as well.
    c->uploadSamples("e");
    EXPECT_EQ(c->oortBefore, OORT_LOOP);
    EXPECT_EQ(c->oortAfter, OORT_LOOP);
    EXPECT_EQ(c->start, 12.0f);
    EXPECT_EQ(c->end, 42.0f);
    ASSERT_TRUE(c->keys[0].looped);

    eSndEmiterAmb* e = emitter(new eSndEmiterAmb());
    e->_sampleFolder = "e";
    EXPECT_NE(e->play(nullptr, &c->keys[0]), nullptr);
    EXPECT_EQ(e->play(nullptr, &c->keys[0]), nullptr); // the same loop goes on
    EXPECT_EQ(e->numSounds(), 1);
    // A copy that differs only in its time counts as another key. Playing it stops the running
    // loop but starts nothing in its place, so the emitter ends up empty.
    eSoundKey other = c->keys[0];
    other.time = 20.0f;
    EXPECT_EQ(e->play(nullptr, &other), nullptr); // another key of its sample ends it
    EXPECT_EQ(e->numSounds(), 0);
}

TEST_F(Sound, TheHistorySkipsAWindowAlreadyEmitted)
{
    putDsp("e/_sound/k.dsp", 28);
    eSndEmiterAmb* e = emitter(new eSndEmiterAmb());
    e->_sampleFolder = "e";
    // The controllers hold only a pointer to the history. It is declared first, so it is destroyed
    // after them, and it is reset before its first use.
    eMultiSoundCtrlHistory history;
    history.reset();
    eMultiSoundCtrl multi;
    multi.tracks.add(keysAt({0, 10, 20}, OORT_LOOP, OORT_LOOP));
    multi.history = &history;
    eAnimate clock;
    // The animation state is filled in by hand in place of a running animation. The track index
    // picks the controller, and the previous and current inner times are the window to emit.
    eAnimState& slot = clock.newest();
    slot.trackIndex = 0;
    slot.interval = eInterval(0.0f, 30.0f);
    slot.prevInnerTime = 5.0f;
    slot.innerTime = 15.0f;
    multi.emit(0, 0, &clock, e);
    EXPECT_EQ(soundTimes(e), std::vector<float>({10}));
    // The window 5 to 15 is already in the history for this track, so the key at 10 is not emitted
    // again. Without that, two actors or emitters on one stretch would double each sound. The next
    // window, 15 to 25, is new and brings the key at 20.
    multi.emit(0, 0, &clock, e); // a second emitter on the same stretch
    EXPECT_EQ(e->numSounds(), 1);
    slot.prevInnerTime = 15.0f;
    slot.innerTime = 25.0f;
    multi.emit(0, 0, &clock, e);
    EXPECT_EQ(soundTimes(e), std::vector<float>({10, 20}));
    // A track past the controllers is skipped.
    slot.trackIndex = 7;
    multi.emit(0, 0, &clock, e);
    EXPECT_EQ(e->numSounds(), 2);
    // Six lookups of other tracks free the entry.
    for (int t = 1; t <= 6; ++t)
        history.findEntry(t % 2 ? 1 : 2);
    EXPECT_NE(history.entries[0].track, 0);
}

// ---------------------------------------------------------------------------
// Emitters

TEST_F(Sound, OmniAndBoxRulesFollowTheListener)
{
    eSndEmiterOmni* omni = emitter(new eSndEmiterOmni(500.0f, 2000.0f));
    eSoundParams p;
    // The emitters stand at the origin unless moved, so x is the listener's distance along one
    // axis, with no rotation and a scale of 1.
    auto at = [](float x) { return eSRP(eQuat(0, 0, 0, 1), ePoint3(x, 0, 0), 1.0f); };
    // The distance is doubled before it is compared with the radii, so 500 and 2000 act as
    // diameters. At 250 the listener is just on the inner edge and hears full volume. At 600 the
    // fall is (1200 - 500) / 1500 = 700 / 1500. At 1000 the volume is 0 but the sound still counts
    // as in range; a little further out the answer is false.
    eSRP l = at(250.0f);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_EQ(p.factor, 1.0f);
    EXPECT_GT(p.pan, 0.99f); // x cubed of the source-to-listener direction
    // On the debug graph's page 7 the rule shows its pan.
    esetKeyToggleCount('\\', 20);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    // Set back at once, or the later calls would go on writing to the debug graph.
    esetKeyToggleCount('\\', 0);
    EXPECT_STREQ(g_application.userBName, "p->pan * 50.0f + 50.0f");
    EXPECT_FLOAT_EQ(g_application.userBData, p.pan * 50.0f + 50.0f);
    EXPECT_EQ(g_application.userYData, 50.0f);
    l = at(600.0f);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    EXPECT_NEAR(p.volume, 1.0f - 700.0f / 1500.0f, 1e-6);
    l = at(1000.0f);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    EXPECT_NEAR(p.volume, 0.0f, 1e-6);
    l = at(1000.5f);
    EXPECT_FALSE(omni->calcParamsFor(&p, &l, nullptr));
    // The scale widens the radii, so the distance refused a moment ago is now in range. A missing
    // listener is refused whatever the scale is.
    omni->setEmiterScale(2.0f);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    EXPECT_FALSE(omni->calcParamsFor(&p, nullptr, nullptr));

    eSndEmiterBox* box = emitter(new eSndEmiterBox());
    box->_outerHalfSize = ePoint3(1.5f, 1.5f, 1.5f);
    for (float x : {1.2f, 1.45f, -1.3f})
    {
        l = at(x);
        EXPECT_TRUE(box->calcParamsFor(&p, &l, nullptr));
        EXPECT_EQ(p.volume, 0.0f) << x; // less than a unit between the boxes
    }
    l = at(0.5f);
    EXPECT_TRUE(box->calcParamsFor(&p, &l, nullptr));
    EXPECT_EQ(p.volume, 1.0f);
    l = at(1.6f);
    EXPECT_FALSE(box->calcParamsFor(&p, &l, nullptr));
    box->_outerHalfSize = ePoint3(4.0f, 4.0f, 4.0f);
    l = at(2.0f); // dIn 1, dOut 2
    // Between the boxes the volume is dOut / (dIn + dOut), here 2 / (1 + 2). Inside the inner box
    // it is 1, and outside the outer one the answer is false, as at 1.6 with a half size of 1.5.
    EXPECT_TRUE(box->calcParamsFor(&p, &l, nullptr));
    EXPECT_NEAR(p.volume, 2.0f / 3.0f, 1e-6);
    EXPECT_NE(p.pan, 0.0f);
    g_soundDevice.forceMonoOutput = true;
    EXPECT_TRUE(box->calcParamsFor(&p, &l, nullptr));
    EXPECT_EQ(p.pan, 0.0f);
    l = at(600.0f);
    EXPECT_TRUE(omni->calcParamsFor(&p, &l, nullptr));
    EXPECT_EQ(p.pan, 0.0f);

    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    // The ambient emitter does not look at the listener at all, so a null one is accepted and the
    // volume stays 1.
    EXPECT_TRUE(amb->calcParamsFor(&p, nullptr, nullptr));
    EXPECT_EQ(p.volume, 1.0f);
}

TEST_F(Sound, ANetworkAvatarPastTheSlotsMeansNoPlayer)
{
    // The hooks and the game state are global, so they are saved here and put back at the end. The
    // checks in between are EXPECTs, which go on after a failure, so the restore is reached.
    const auto savedNet = eApplication::_NetHooks;
    const auto savedMP = eMPGame::_Hooks;
    const int players = theMPGame.numPlayers, viewport = theMPGame.activeViewport, viewports = theMPGame.numViewports;
    theMPGame.numPlayers = 2;
    theMPGame.activeViewport = 0;
    theMPGame.numViewports = 2;
    eApplication::_NetHooks.localClientIndex = [] { return 0; };
    // Static because the hook is a lambda without captures: it can read a static variable but not
    // an ordinary local one. The loop changes the answer by writing to it.
    static int avatar;
    eMPGame::_Hooks.playerAvatar = [](int) { return avatar; };
    for (int a : {2, 64, 0xFE, 0xFF, -3})
    {
        avatar = a;
        eObserver* observer = nullptr;
        eTransform* player = nullptr;
        getPlayerAndObserver(observer, player);
        EXPECT_EQ(player, static_cast<eTransform*>(observer)) << a; // listens at the observer
    }
    // With no local client there is no avatar to ask for, and the result has to be the same
    // fallback to the observer.
    eApplication::_NetHooks.localClientIndex = [] { return -1; };
    eObserver* observer = nullptr;
    eTransform* player = nullptr;
    getPlayerAndObserver(observer, player);
    EXPECT_EQ(player, static_cast<eTransform*>(observer));
    eApplication::_NetHooks = savedNet;
    eMPGame::_Hooks = savedMP;
    theMPGame.numPlayers = players;
    theMPGame.activeViewport = viewport;
    theMPGame.numViewports = viewports;
}

TEST_F(Sound, EmitterRecordsRoundTripAndRefuseTheReservedWord)
{
    eRef<eSndEmiterBox> box = new eSndEmiterBox();
    box->_innerHalfSize = ePoint3(1, 2, 3);
    box->_outerHalfSize = ePoint3(4, 5, 6);
    // Sound keys are part of the emitter's record, so the round trip must bring back the track and
    // its two keys along with the box sizes.
    box->getMultiSoundCtrl()->tracks.add(keysAt({0, 10}, OORT_LOOP, OORT_NONE));
    eRef<eSndEmiterBox> b2 = loadRootAs<eSndEmiterBox>(saveRoot(box.get(), 177), 139, 177);
    EXPECT_EQ(b2->_outerHalfSize.z, 6.0f);
    EXPECT_EQ(b2->_innerHalfSize.y, 2.0f);
    ASSERT_EQ(b2->getMultiSoundCtrl()->tracks.count, 1);
    EXPECT_EQ(b2->getMultiSoundCtrl()->tracks[0]->keys.count, 2);
    EXPECT_TRUE(b2->_isPositional);

    eRef<eSndEmiterDir> dir = new eSndEmiterDir();
    dir->setRadiuses(123.5f, 456.25f);
    dir->_dirA = 7.0f;
    dir->_dirB = -1.0f;
    std::vector<unsigned char> bytes = saveRoot(dir.get(), 177);
    eRef<eSndEmiterDir> d2 = loadRootAs<eSndEmiterDir>(bytes, 139, 177);
    EXPECT_EQ(d2->_innerRadius, 123.5f);
    EXPECT_EQ(d2->_outerRadius, 456.25f);
    EXPECT_EQ(d2->_dirB, -1.0f);

    // The word before the radii must be 0.
    float inner = 123.5f;
    unsigned char pattern[4];
    std::memcpy(pattern, &inner, 4);
    size_t at = 0;
    for (size_t i = 4; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], pattern, 4) == 0)
            at = i;
    ASSERT_GT(at, 4u);
    // One non-zero byte is enough to make the word differ from 0, whichever end of it this byte
    // is.
    bytes[at - 4] = 1;
    EXPECT_FATAL(loadRootAs<eSndEmiterDir>(bytes, 139, 177),
                 "eSndEmiterDir: ar.version() no longer supported. THIS SHOULD NEVER HAPPEN.");

    // A clone keeps its boxes and computes once, when its sounds start.
    eCloner cloner;
    eRef<eSndEmiterBox> copy = static_cast<eSndEmiterBox*>(cloner.cloneObject(box.get()));
    EXPECT_EQ(copy->_outerHalfSize.x, 4.0f);
    EXPECT_FALSE(copy->_isPositional);
}

TEST_F(Sound, SoundsOfEmittersThatDidNotRunAreRefreshedAfterTheFrame)
{
    putDsp("loop.dsp", 1400, true);
    // The sample loops, so play() returns each sound and none of them ends by itself during the
    // test. Three voices are also well within the limit for one sample.
    eSample* loop = createSmpl("loop.wav", false, false);
    eSndEmiterAmb* ran = emitter(new eSndEmiterAmb());
    eSndEmiterAmb* paused = emitter(new eSndEmiterAmb());
    eSndEmiterAmb* fixed = emitter(new eSndEmiterAmb());
    fixed->_isPositional = false;
    eSound* a = ran->play(loop, static_cast<eSoundCallback*>(nullptr));
    eSound* b = paused->play(loop, static_cast<eSoundCallback*>(nullptr));
    eSound* c = fixed->play(loop, static_cast<eSoundCallback*>(nullptr));
    for (eSndEmiter* e : {static_cast<eSndEmiter*>(ran), static_cast<eSndEmiter*>(paused), static_cast<eSndEmiter*>(fixed)})
        e->update(nullptr, 1.0f, 1.0f, nullptr, false);
    ASSERT_TRUE(a->voice->acquired && b->voice->acquired && c->voice->acquired);
    // This is the order of a frame: mark the voices, let the emitters that run clear the marks of
    // their own sounds, then refresh what is still marked. Marking after the updates would make
    // the last step do the work of each running emitter a second time.
    eVirtualSound::setDirtyFlagForSounds();
    ran->update(nullptr, 1.0f, 2.0f, nullptr, false);
    EXPECT_FALSE(a->voice->dirty);
    EXPECT_TRUE(b->voice->dirty);
    eVirtualSound::updateSoundsFromPausedEmiters(1.0f, 2.0f);
    EXPECT_FALSE(b->voice->dirty); // refreshed by its emitter
    EXPECT_TRUE(c->voice->dirty);  // computed once, when it started
    EXPECT_EQ(paused->numSounds(), 1);
}

// ---------------------------------------------------------------------------
// Menu sounds of the UI screens

TEST_F(Sound, MenuSamplesLoadAtBeginAndPlayOnTheAmbientEmitter)
{
    makeFolders(root + "/media/ui/_sound/menu");
    putDsp("ui/_sound/menu/select2.dsp");
    eSndEmiterAmb* amb = emitter(new eSndEmiterAmb());
    ASSERT_TRUE(eUIRoot::_LoadSound && eUIRoot::_PlaySound);

    // A screen begins while the level loads; the disc lacks the accept sample.
    testing::internal::CaptureStdout();
    // Samples may be read from the disc only between startLoad() and endLoad(), so a screen has to
    // name its sounds in that time. A missing file gives a message and not a fatal stop.
    eFS::startLoad();
    eUIRoot::_LoadSound(eUIRoot::SELECT_SAMPLE);
    eUIRoot::_LoadSound(eUIRoot::ACCEPT_SAMPLE);
    eFS::endLoad();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("menu sound 'ui\\_sound\\menu\\accept2.dsp' not found"), std::string::npos) << said;
    EXPECT_EQ(eSoundDevice::samples.count, 1);

    // While the game runs nothing is read: the loaded sample plays, the
    // missing one stays silent, and an emitter that is no sound emitter
    // makes no sound.
    const unsigned int errors = reportedErrorCount();
    eUIRoot::_PlaySound(amb, eUIRoot::SELECT_SAMPLE);
    eUIRoot::_PlaySound(amb, eUIRoot::ACCEPT_SAMPLE);
    eRef<eNode> plain = new eNode();
    eUIRoot::_PlaySound(plain.get(), eUIRoot::SELECT_SAMPLE);
    eUIRoot::_PlaySound(nullptr, eUIRoot::SELECT_SAMPLE);
    EXPECT_EQ(reportedErrorCount(), errors);
    ASSERT_EQ(amb->numSounds(), 1);
    EXPECT_EQ(amb->getSound(0)->sample->getName(), "ui\\_sound\\menu\\select2.wav");
}
