// The script sound gadget on compiled scripts: random volume and pitch, the
// held loop and the pitch glide, fades, stereo pairs, the finish event,
// localised waves and the gadget's errors. Samples are "dsp" files the
// project's writer puts on a test disc.
#include "engine/script/support/CompileSupport.h"

#include "engine/app/Application.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/lang.h"
#include "platform/audio/audio.h"
#include "platform/disc/disc.h"
#include "engine/script/classes/StaticPool.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/musicManager.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/VirtualSoundWii.h"
#include "game/sound/gcadpcm.h"
#include "support/DiscRoot.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> theSoundEvents;

int logSoundEvent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&eSnd::_TypeInfo))
        theSoundEvents.push_back(msg->name.c_str());
    return -1;
}

// An actor with one sound gadget; extra goes into the actor's body.
std::string actorWith(const std::string& extra)
{
    return "actor Tester {\n"
           "  gadget eSnd snd\n" +
           extra + "}\n";
}

class ScriptSound : public ::testing::Test
{
protected:
    RestoreDiscRoot restoreRoot;
    void SetUp() override
    {
        root = makeTempDir("scriptsound");
        makeFolders(root + "/media");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        theSoundEvents.clear();
        eRnd::randomSeed = 18;
        savedLang = theLang.textLang;
    }
    void TearDown() override
    {
        world.reset();
        eSpeechUploader::_LocalisedWaves.empty();
        theLang.textLang = savedLang;
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        eFS::shutdown();
    }
    // A sample of count samples of a tone, as file path on the disc.
    void putDsp(const std::string& path, bool looped, int count = 3200)
    {
        std::vector<int16_t> pcm(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            pcm[size_t(i)] = int16_t(std::lrint(6000.0 * std::sin(6.2831853 * 440.0 * i / 32000.0)));
        const std::vector<unsigned char> bytes = writeDspFile(pcm.data(), count, 32000, looped);
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, bytes.data(), bytes.size()));
    }
    // Compiles and begins the actor (its errors are the test's to catch).
    eSnd* start(const std::string& source, bool begin = true)
    {
        world.reset(); // it brings back the scene that was current before it
        world.reset(new ScriptActorWorld());
        if (!world->compileActor(source))
            return nullptr;
        world->actor->addListener(nullptr, logSoundEvent, nullptr, nullptr);
        if (begin)
            world->begin();
        return world->gadget<eSnd>();
    }
    static void send(eSnd* g, const char* name)
    {
        eMsg m{eString(name)};
        eSnd::handler(g, &m);
    }
    static void sendf(eSnd* g, const char* name, float v)
    {
        eRef<eFloat> f(new eFloat(v));
        eRefMsg m(eString(name), f.get());
        eSnd::handler(g, &m);
    }
    void step(int n) { world->step(n, 0.5f); } // half an animation frame each

    std::string root;
    eString savedLang;
    std::unique_ptr<ScriptActorWorld> world;
};
} // namespace

// Where the script's waves are looked for: beside the script, under
// "_sound"; the scene's ambient emitter is made once and shared.
TEST_F(ScriptSound, WavesLieBesideTheScriptAndPlayThroughTheSceneAmbience)
{
    eSnd* g = start(actorWith("  prop snd.wave = \"hum.wav\"\n"), false);
    ASSERT_TRUE(g);
    const eString path = world->actor->expandRelativePath(eString("hum.wav"), eString("_sound"));
    putDsp(std::string(path.c_str()).replace(path.length() - 3, 3, "dsp"), true);
    world->begin();
    EXPECT_STREQ(g->expandedPath.c_str(), path.c_str());
    ASSERT_TRUE(g->sample);
    EXPECT_TRUE(g->sample->isLooped());
    eSndEmiter* amb = g->getSndEmiter();
    ASSERT_TRUE(amb);
    EXPECT_STREQ(amb->getName().c_str(), "&SceneAmbSndEmtr");
    EXPECT_EQ(world->scene->getIthChild(0), amb);
    send(g, "play");
    ASSERT_TRUE(g->sound);
    EXPECT_EQ(amb->numSounds(), 1);
}

// Fixed seed: with randomVolRange 0.5 the volume lies in (0.5 v, v], with
// randomPitchRange 0.4 the pitch in (0.8, 1.2], and the pan stays in [-1, 1].
TEST_F(ScriptSound, RandomVolumePitchAndPanStayInTheirRanges)
{
    putDsp("loop.dsp", true);
    eSnd* g = start(actorWith("  prop snd.wave = \"/loop.wav\"\n"
                              "  prop snd.volume = 0.8\n"
                              "  prop snd.randomVolRange = 0.5\n"
                              "  prop snd.randomPitchRange = 0.4\n"
                              "  prop snd.randomPanRange = 3.0\n"));
    ASSERT_TRUE(g);
    float lowV = 1, highV = 0, lowP = 2, highP = 0;
    for (int i = 0; i < 200; ++i)
    {
        send(g, "play");
        ASSERT_TRUE(g->sound);
        const float v = g->sound->globalVolume, p = g->sound->globalPitch, pan = g->sound->globalPan;
        EXPECT_TRUE(v > 0.4f && v <= 0.8f) << v;
        EXPECT_TRUE(p > 0.8f && p <= 1.2f) << p;
        EXPECT_TRUE(pan >= -1.0f && pan <= 1.0f) << pan;
        lowV = std::fmin(lowV, v), highV = std::fmax(highV, v);
        lowP = std::fmin(lowP, p), highP = std::fmax(highP, p);
        send(g, "stop");
        EXPECT_FALSE(g->sound);
    }
    // The draws spread over the ranges.
    EXPECT_LT(lowV, 0.45f);
    EXPECT_GT(highV, 0.75f);
    EXPECT_LT(lowP, 0.85f);
    EXPECT_GT(highP, 1.15f);
}

// "play" while the looped sound is held plays nothing and only resets the
// pitch glide; "stop" then "play" plays again. The glide halves the distance
// every update.
TEST_F(ScriptSound, PlayWhileALoopIsHeldOnlyResetsTheGlide)
{
    putDsp("loop.dsp", true);
    eSnd* g = start(actorWith("  prop snd.wave = \"/loop.wav\"\n"));
    ASSERT_TRUE(g);
    send(g, "play");
    eSound* first = g->sound;
    sendf(g, "setPitch", 2.0f);
    step(1);
    EXPECT_FLOAT_EQ(first->globalPitch, 1.5f);
    step(1);
    EXPECT_FLOAT_EQ(first->globalPitch, 1.75f);
    send(g, "play");
    EXPECT_EQ(g->sound.get(), first);
    EXPECT_EQ(g->getSndEmiter()->numSounds(), 1);
    EXPECT_EQ(g->targetPitch, 1.0f);
    step(1);
    EXPECT_FLOAT_EQ(first->globalPitch, 1.75f); // no glide: it is at its target
    send(g, "stop");
    step(1); // the emitter drops the stopped sound
    send(g, "play");
    EXPECT_NE(g->sound.get(), nullptr);
    EXPECT_EQ(g->getSndEmiter()->numSounds(), 1);
    // A value that is not a float is ignored.
    eMsg bare{eString("setPitch")};
    eSnd::handler(g, &bare);
    EXPECT_EQ(g->targetPitch, 1.0f);
}

// "fadeOutSnd" 30 takes one second (30 animation frames); a "fadeInSnd"
// started halfway through starts from the level the fade-out reached. A fade
// of no length reaches its end at once.
TEST_F(ScriptSound, FadesRunTheirFramesAndPickUpEachOther)
{
    putDsp("loop.dsp", true);
    eSnd* g = start(actorWith("  prop snd.wave = \"/loop.wav\"\n"
                              "  prop snd.volume = 0.5\n"));
    ASSERT_TRUE(g);
    send(g, "play");
    eSound* s = g->sound;
    sendf(g, "fadeOutSnd", 30.0f);
    step(59);
    EXPECT_GT(s->globalVolume, 0.008f); // half a frame's share is left
    EXPECT_TRUE(g->fadingOut);
    step(1);
    EXPECT_NEAR(s->globalVolume, 0.0f, 1e-5f); // the steps' rounding aside
    step(1);
    EXPECT_EQ(s->globalVolume, 0.0f);
    EXPECT_FALSE(g->fadingOut);

    sendf(g, "fadeInSnd", 30.0f);
    step(30); // 15 frames: half way
    EXPECT_NEAR(s->globalVolume, 0.25f, 1e-4f);
    sendf(g, "fadeOutSnd", 30.0f);
    step(2);
    EXPECT_NEAR(s->globalVolume, 0.5f * (0.5f - 1.0f / 30.0f), 1e-4f);
    EXPECT_FALSE(g->fadingIn);

    sendf(g, "fadeOutSnd", 0.0f);
    sendf(g, "fadeInSnd", 0.0f);
    step(1);
    EXPECT_EQ(s->globalVolume, 0.5f);
    EXPECT_FALSE(std::isnan(s->globalVolume));
}

// A stereo wave on an emitter that is not positional plays its left file at
// pan +1 and its right file at -1; on a positional one a pair that does not
// loop is an error.
TEST_F(ScriptSound, StereoPairs)
{
    putDsp("rainl.dsp", true); // the disc's names are in lower case
    putDsp("rainr.dsp", true);
    const std::string body = "  prop snd.wave = \"/rain.wav\"\n"
                             "  prop snd.stereo = true\n"
                             "  prop snd.emiterName = \"speaker\"\n";
    eSnd* g = start(actorWith(body), false);
    ASSERT_TRUE(g);
    eSndEmiterAmb* speaker = new eSndEmiterAmb();
    speaker->setName(eString("speaker"));
    speaker->_isPositional = false;
    world->actor->attachChild(speaker, -1);
    world->begin();
    EXPECT_EQ(g->getSndEmiter(), speaker);
    EXPECT_STREQ(g->sample->getName().c_str(), "rainL.wav");
    send(g, "play");
    ASSERT_TRUE(g->sound && g->rightSound);
    EXPECT_STREQ(g->sound->sample->getName().c_str(), "rainL.wav");
    EXPECT_EQ(g->sound->globalPan, 1.0f);
    EXPECT_STREQ(g->rightSound->sample->getName().c_str(), "rainR.wav");
    EXPECT_EQ(g->rightSound->globalPan, -1.0f);
    sendf(g, "setVolume", 2.0f);
    EXPECT_EQ(g->sound->globalVolume, 1.0f);
    EXPECT_EQ(g->rightSound->globalVolume, 1.0f);

    putDsp("dropl.dsp", false);
    putDsp("dropr.dsp", false);
    eSnd* d = start(actorWith("  prop snd.wave = \"/drop.wav\"\n"
                              "  prop snd.stereo = true\n"));
    ASSERT_TRUE(d);
    EXPECT_EQ(FATAL_TEXT(send(d, "play")), "Both channels should be looped !  drop.wav");
}

// A one-shot with sendFinishMessage sends "finished" once, in the update
// after it has ended.
TEST_F(ScriptSound, AOneShotSendsFinishedOnce)
{
    putDsp("ding.dsp", false, 1600);
    eSnd* g = start(actorWith("  int _finished\n"
                              "  prop snd.wave = \"/ding.wav\"\n"
                              "  prop snd.sendFinishMessage = true\n"
                              "  when snd.finished() { _finished = _finished + 1 }\n"));
    ASSERT_TRUE(g);
    send(g, "play");
    EXPECT_FALSE(g->sound); // a one-shot is its emitter's alone
    EXPECT_TRUE(eSnd::isAnyCallbackForNonLoopedSoundsActive());
    step(2);
    EXPECT_EQ(world->compiled->intField("_finished"), 0);
    std::vector<int16_t> out(2 * 4000);
    audioRenderInto(out.data(), 4000); // the voice plays to its end
    step(4);
    EXPECT_EQ(world->compiled->intField("_finished"), 1);
    EXPECT_EQ(theSoundEvents, std::vector<std::string>{"finished"});
    EXPECT_FALSE(eSnd::isAnyCallbackForNonLoopedSoundsActive());
    step(10);
    EXPECT_EQ(world->compiled->intField("_finished"), 1);
}

// A localised wave loads nothing at begin; the loaders' upload takes it from
// the text language's voice folder beside the script's sound folder. A
// gadget that ends first leaves the list.
TEST_F(ScriptSound, LocalisedWavesWaitForTheUpload)
{
    eSnd* g = start(actorWith("  prop snd.wave = \"Hello.wav\"\n"
                              "  prop snd.isLocalised = true\n"));
    ASSERT_TRUE(g);
    EXPECT_EQ(eSoundDevice::samples.count, 0);
    ASSERT_EQ(eSpeechUploader::_LocalisedWaves.count, 1);
    const eString std = eFS::standardizeFilePath(g->expandedPath, eFS::LCO_LOWER);
    const int cut = std.findLastChar('\\');
    const std::string folder = cut < 0 ? "" : std::string(std.c_str(), size_t(cut + 1));
    const std::string file = std.c_str() + (cut + 1);
    std::string disc = folder + "voices\\de\\" + file;
    for (char& c : disc)
        if (c == '\\')
            c = '/';
    putDsp(disc.substr(0, disc.size() - 3) + "dsp", false);
    theLang.textLang = "de";
    theLang.voiceLang = "en"; // script waves follow the text language
    // What the level and hero loaders call once they are done.
    ASSERT_NE(eApplication::_SoundHooks.uploadSpeeches, nullptr);
    eApplication::_SoundHooks.uploadSpeeches();
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 0);
    EXPECT_STREQ(g->expandedPath.c_str(), (folder + "voices\\de\\" + file).c_str());
    ASSERT_TRUE(g->sample);
    EXPECT_EQ(eSoundDevice::samples.count, 1);

    // Ended before the upload: nothing is left behind to call.
    eSnd* h = start(actorWith("  prop snd.wave = \"Bye.wav\"\n"
                              "  prop snd.isLocalised = true\n"));
    ASSERT_TRUE(h);
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 1);
    world.reset();
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 0);
}

// The gadget's errors name what is wrong.
TEST_F(ScriptSound, ErrorsOfTheEmitterAndTheModels)
{
    putDsp("a.dsp", true);
    struct
    {
        const char* body;
        const char* text;
    } rows[] = {
        {"  prop snd.wave = \"/a.wav\"\n  prop snd.emiterName = \"nowhere\"\n", "Cannot find sound emiter nowhere."},
        {"  prop snd.wave = \"/a.wav\"\n  prop snd.emiterName = \"plain\"\n", "'plain' is not a sound emiter."},
        {"  prop snd.wave = \"/a.wav\"\n  prop snd.perModel = true\n", "prop 'snd.perModel' requires 'misc.models'"},
    };
    for (const auto& r : rows)
    {
        start(actorWith(r.body), false);
        ASSERT_TRUE(world->actor);
        new eTransform(eString("plain"), world->actor);
        const std::string text = FATAL_TEXT(world->begin());
        EXPECT_NE(text.find(r.text), std::string::npos) << text;
    }
}

// An options screen sets the master volumes through the manager's script
// methods: a value outside 0..1 (or no number) is kept to the range, and
// each change is written to the console.
TEST(MusicManagerScript, TheVolumeSettersKeepToTheUnitRange)
{
    if (theStaticPool.findGadget(&theMusicManager) < 0)
        theStaticPool.registerGadget(&theMusicManager);
    const float sfx = theMusicManager.masterSFXVolume, music = theMusicManager.masterMusicVolume;
    const struct
    {
        const char* value;
        float expected;
    } cases[] = {{"0.5", 0.5f}, {"2.0", 1.0f}, {"-1.0", 0.0f}, {"0.0 / 0.0", 0.0f}};
    for (const auto& c : cases)
    {
        ScriptActorWorld world;
        const std::string v = c.value;
        ASSERT_TRUE(world.compileActor("actor Options {\n  default state S {\n    enter {\n"
                                       "      musicManager.setMasterSFXVolume(" +
                                       v + ")\n      musicManager.setMasterMusicVolume(" + v +
                                       ")\n    }\n  }\n}\n"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        world.begin();
        std::string out = testing::internal::GetCapturedStdout();
        out += testing::internal::GetCapturedStderr();
        EXPECT_EQ(theMusicManager.getMasterSFXVolume(), c.expected) << v;
        EXPECT_EQ(theMusicManager.getMasterMusicVolume(), c.expected) << v;
        char line[64];
        std::snprintf(line, sizeof line, "musicManager: music volume %.2f\n", double(c.expected));
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    theMusicManager.setMasterSFXVolume(sfx);
    theMusicManager.setMasterMusicVolume(music);
}
