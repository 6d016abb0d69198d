// The sound engine's hot paths: the host mixer with 64 ADPCM voices and both
// music voices (CPU time per second of audio, and the worst 3 ms audio
// frame), the emitters' per-sub-step update (200 emitters x 3 sounds), a
// sample cache lookup among 500 cached samples, and the music stream: the
// main thread's update with the audio frame's copy per block, and how many
// audio frames a block waits between its read and its first pass.
#include "platform/audio/audio.h"
#include "platform/audio/audioSink.h"
#include "platform/disc/disc.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/gcadpcm.h"
#include "game/sound/musicDriverWii.h"
#include "game/sound/snd.h"
#include "game/sound/TagCheckerInterface.h"
#include "game/sound/TextWriterEx.h"
#include "BenchCode.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "engine/render/TextField.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A sample made from a synthesised tone, cached under name.
eSample* cachedSample(const std::string& name, bool looped, float hz)
{
    std::vector<int16_t> pcm(8000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(6000.0 * std::sin(6.2831853 * hz * double(i) / 32000.0));
    const std::vector<unsigned char> file = writeDspFile(pcm.data(), int(pcm.size()), 32000, looped);
    eGCAdpcm loader;
    const char* why = nullptr;
    loader.loadFromMemory(name.c_str(), file.data(), unsigned(file.size()), &why);
    eSample* s = new eSample(loader, false, false);
    s->setName(name.c_str());
    s->addRef();
    eSoundDevice::samples.add(s);
    return s;
}

void tearDown()
{
    eSoundDevice::removeSmpls();
    eSoundDevice::terminate();
    eSoundDevice::isNoSound = true;
}

void BM_MixSixtyFourVoices(benchmark::State& state)
{
    eSoundDevice::initialize(nullptr);
    {
        // Eight samples, eight voices each, at rates from 0.7 to 1.4.
        eRef<eSndEmiterAmb> amb = new eSndEmiterAmb();
        std::vector<eRef<eSound>> sounds;
        for (int k = 0; k < 8; ++k)
        {
            eSample* s = cachedSample("mix" + std::to_string(k), true, 200.0f + 100.0f * float(k));
            for (int i = 0; i < 8; ++i)
            {
                eRef<eSound> snd = new eSound(s, amb.get(), nullptr);
                snd->voice->play();
                snd->voice->setAll(0.2f, -1.0f + 0.25f * float(i), 0.7f + 0.1f * float(i));
                sounds.push_back(snd);
            }
        }
        std::vector<int16_t> frame(2 * AUDIO_FRAME_SAMPLES);
        double worst = 0.0;
        for (auto _ : state)
        {
            // One second of audio, an audio frame at a time.
            for (int f = 0; f < AUDIO_RATE / AUDIO_FRAME_SAMPLES; ++f)
            {
                const auto t0 = std::chrono::steady_clock::now();
                audioRenderInto(frame.data(), AUDIO_FRAME_SAMPLES);
                const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                worst = std::max(worst, us);
            }
            benchmark::DoNotOptimize(frame.data());
        }
        state.counters["worst_frame_us"] = worst;
        state.counters["voices"] = double(audioVoicesInUse());
        state.SetLabel("per second of audio");
    }
    tearDown();
}
BENCHMARK(BM_MixSixtyFourVoices)->Unit(benchmark::kMillisecond);

void BM_EmitterSubStep(benchmark::State& state)
{
    eSoundDevice::initialize(nullptr);
    {
        eRef<eTransform> listener = new eTransform();
        eNode* oldLeader = theMPGame.leader;
        const int oldViewport = theMPGame.activeViewport, oldPlayers = theMPGame.numPlayers;
        theMPGame.leader = listener.get();
        theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
        theMPGame.numPlayers = 1;
        eSample* looped = cachedSample("emitLoop", true, 300.0f);
        std::vector<eRef<eSndEmiterOmni>> emitters;
        for (int i = 0; i < 200; ++i)
        {
            eRef<eSndEmiterOmni> e = new eSndEmiterOmni(500.0f, 2000.0f);
            e->worldSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(float(i % 20) * 60.0f, float(i / 20) * 60.0f, 0.0f), 1.0f);
            for (int k = 0; k < 3; ++k)
                e->play(looped, 0.5f, 1.0f, 0.0f, nullptr, nullptr);
            emitters.push_back(e);
        }
        float time = 0.0f;
        for (auto _ : state)
        {
            time += 1.0f;
            for (eRef<eSndEmiterOmni>& e : emitters)
                e->update(nullptr, 1.0f, time, nullptr, false);
        }
        state.SetLabel("200 emitters x 3 sounds per sub-step");
        emitters.clear();
        theMPGame.leader = oldLeader;
        theMPGame.activeViewport = oldViewport;
        theMPGame.numPlayers = oldPlayers;
    }
    tearDown();
}
BENCHMARK(BM_EmitterSubStep)->Unit(benchmark::kMicrosecond);

void BM_CreateSmplAmong500(benchmark::State& state)
{
    eSoundDevice::initialize(nullptr);
    for (int i = 0; i < 500; ++i)
        cachedSample("characters\\zun\\_sound\\zun\\sample" + std::to_string(i) + ".wav", false, 440.0f);
    // The last one cached: the whole linear scan.
    const eString name("characters/ZUN/_sound/zun/SAMPLE499.wav");
    for (auto _ : state)
        benchmark::DoNotOptimize(createSmpl(name, false, false));
    tearDown();
}
BENCHMARK(BM_CreateSmplAmong500)->Unit(benchmark::kNanosecond);

// A disc folder holding one song of 64 blocks (8.2 s of audio).
void musicDisc()
{
    static std::string root;
    if (root.empty())
    {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        root = std::string(base) + "/engine-music-bench-XXXXXX";
        if (!mkdtemp(root.data()))
            std::abort();
        std::filesystem::create_directories(root + "/media/music/wii");
        std::vector<unsigned char> song(64 * 16384);
        for (size_t i = 0; i < song.size(); ++i)
            song[i] = (unsigned char)(i * 131u + (i >> 9));
        FILE* f = std::fopen((root + "/media/music/wii/bench.raw").c_str(), "wb");
        if (!f || std::fwrite(song.data(), 1, song.size(), f) != song.size())
            std::abort();
        std::fclose(f);
    }
    discSetRoot(root.c_str());
}

// One block through the driver: the reads and the hand-over of the main
// thread's updates, then the audio frame's copy of both channels.
void BM_MusicUpdateAndCopyPerBlock(benchmark::State& state)
{
    musicDisc();
    theMusicDriver.release();
    theMusicDriver.load("bench");
    theMusicDriver.play(0);
    std::vector<unsigned char> first(8192), second(8192);
    for (auto _ : state)
    {
        theMusicDriver.update();
        theMusicDriver.update();
        benchmark::DoNotOptimize(theMusicDriver.streamCallback2(second.data(), first.data(), 8192));
    }
    theMusicDriver.release();
}
BENCHMARK(BM_MusicUpdateAndCopyPerBlock)->Unit(benchmark::kMicrosecond);

// The game's rhythm on the host: an audio frame every 96 samples, the
// driver's update once per 60 Hz frame (533 samples). A block is handed
// over by an update and reaches the voices when they next need a half; the
// counter is the mean wait in audio frames.
void BM_MusicBlockHandOverLatency(benchmark::State& state)
{
    musicDisc();
    eSoundDevice::initialize(nullptr);
    theMusicDriver.release();
    theMusicDriver.load("bench");
    double frames = 0, blocks = 0;
    std::vector<int16_t> out(2 * AUDIO_FRAME_SAMPLES);
    for (auto _ : state)
    {
        theMusicDriver.play(0);
        theStreamOutput.fillCount = 0;
        std::vector<long> handedAt;
        long frame = 0;
        double video = 0.0;
        while (theStreamOutput.fillCount < 32)
        {
            const uint32_t before = theMusicDriver.blocksRead;
            if (frame >= video)
            {
                theMusicDriver.update();
                video += 32000.0 / 60.0 / AUDIO_FRAME_SAMPLES;
            }
            for (uint32_t b = before; b < theMusicDriver.blocksRead; ++b)
                handedAt.push_back(frame);
            const uint32_t filled = theStreamOutput.fillCount;
            audioRenderInto(out.data(), AUDIO_FRAME_SAMPLES);
            if (theStreamOutput.fillCount > filled && filled < handedAt.size())
            {
                frames += double(frame - handedAt[filled]);
                blocks += 1;
            }
            ++frame;
        }
        theMusicDriver.stop();
    }
    state.counters["audio_frames_per_block"] = blocks > 0 ? frames / blocks : 0.0;
    theMusicDriver.release();
    tearDown();
}
BENCHMARK(BM_MusicBlockHandOverLatency)->Unit(benchmark::kMillisecond)->Iterations(3);

// A gadget whose checks only count.
struct CountingChecker : eTagCheckerInterface
{
    int tags = 0;
    void checkTag(const eString&, const eString&, State*) override { ++tags; }
};

// The tag checker's walk over 10,002 instructions: a send of a literal tag
// to the checked gadget, repeated (three instructions each).
void BM_TagCheckerWalk10000(benchmark::State& state)
{
    const int text = Script::_stringPool.length();
    Script::_stringPool.add(eString("TAG_ONE"));
    const int message = Script::_stringPool.length();
    Script::_stringPool.add(eString("setText"));
    Code c;
    for (int i = 0; i < 3334; ++i)
        c.op(E_OP_GET_GADGET).x(0).op(E_OP_PUSH_T).x(text).op(int(E_OP_SEND) + int(MSGV_STR)).x(message);
    c.op(E_OP_END);
    eRef<Fnct> f(new Fnct("walk", stdExtType(T_VOID)));
    f->setData(c.b.data(), int(c.b.size()));
    eRef<Actor> actor(new Actor());
    eRef<CountingChecker> g(new CountingChecker());
    actor->gadgets.add(eRef<Gadget>(g.get()));
    g->actor = actor.get();
    for (auto _ : state)
    {
        eTextWriterTagChecker walk(g.get());
        walk.processFnct(f.get(), nullptr);
    }
    state.counters["tags_per_walk"] = double(g->tags) / double(state.iterations());
    actor->gadgets.empty();
}
BENCHMARK(BM_TagCheckerWalk10000)->Unit(benchmark::kMillisecond);

// Breaking a new dialogue text into the writer's two lines (a text of about
// three lines at the writer's default layout).
void BM_DialogueLineBreaking(benchmark::State& state)
{
    eRef<eFont> font = new eFont();
    int n = 0;
    for (char16_t code = 0x20; code < 0x7F; ++code, ++n)
    {
        eFont::Glyph& g = font->glyphs[n];
        g.code = code;
        g.u = float(n % 16) / 16.0f;
        g.v = float(n / 16) / 8.0f;
        g.du = 1.0f / 16.0f;
        g.dv = 1.0f / 8.0f;
        g.pageWidth = 512;
        g.pageHeight = 256;
    }
    font->glyphs[n] = eFont::Glyph{0xFEFE, 0.0f, 0.0f, 1.0f / 16.0f, 1.0f / 8.0f, 512, 256};
    font->count = n + 1;
    font->fontScale = 0.5f;
    eRef<eFont> savedFont = theFont, savedText = theTextFont;
    theFont = font;
    theTextFont = font;
    eTextWriterEx::textFields[0] = new eTextField(61);
    eTextWriterEx::textFields[1] = new eTextField(61);
    {
        eRef<eTextWriterEx> w(new eTextWriterEx());
        w->leftMargin = 50.0f;
        w->rightMargin = 16.0f;
        w->textSize = 0.5f;
        w->topMargin = 300.0f;
        w->lineSpacing = 30.0f;
        const eStringW line(u"The rider leads the horse along the fence, past the bell and the "
                            u"spinner, and stops at the gate where the keeper waits with the star.");
        for (auto _ : state)
        {
            w->text = line;
            w->isConverted = true;
            w->updateTextField();
            benchmark::DoNotOptimize(w->lineLetters[1]);
        }
    }
    eTextWriterEx::textFields[0] = nullptr;
    eTextWriterEx::textFields[1] = nullptr;
    theFont = savedFont;
    theTextFont = savedText;
}
BENCHMARK(BM_DialogueLineBreaking)->Unit(benchmark::kMicrosecond);
} // namespace
