// Voiced dialogue on compiled scripts: the tag checker at begin, the
// speaking gadget's voice files and bone motion, the dialogue writer's
// layout, pacing, speakers and skip button, and the hint panel. Speeches are
// "dsp" files the project's writer puts on a test disc, with their speech
// values given by the test.
#include "engine/script/support/CompileSupport.h"

#include "engine/anim/ExtraRotMultiCtrl.h"
#include "engine/app/InputManager.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/String2.h"
#include "engine/core/lang.h"
#include "platform/disc/disc.h"
#include "engine/render/Font.h"
#include "engine/render/Ortho.h"
#include "engine/render/TextField.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "game/sound/SampleGCN.h"
#include "game/sound/ScriptSnd.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/Speaking.h"
#include "game/sound/TextWriterEx.h"
#include "game/sound/TipsWriter.h"
#include "game/sound/gcadpcm.h"
#include "engine/ui/HudPictures.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace
{
std::vector<std::string> theEvents;

int logEvent(eObject*, eMsg* msg)
{
    if (msg->name == "textFinished")
        theEvents.push_back(msg->name.c_str());
    return -1;
}

struct Entry
{
    const char* tag;
    const char16_t* text;
    unsigned short audio;
};

const Entry kEntries[] = {
    {"ONE", u"Hello there", 0},
    {"THREE", u"aaaa bbbb cccc", 0},
    {"VAR", u"You have $N$ apples, $N$ left", 0},
    {"VARSTART", u"$N$ apples", 0},
    {"VAREND", u"apples: $N", 0},
    {"7", u"Seventeen glyphs!", 1},
    {"22", u"Helmet: ", 0},
    {"TIP", u"Ride on", 0},
};

class Dialogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in fonts come from the disc the program started with.
        savedRoot = discGetRoot();
        initLoadingSema();
        eFS::shutdown();
        createTheFont(FONT_BUILT_IN);
        root = makeTempDir("dialogue");
        makeFolders(root + "/media/voices_en");
        discSetRoot(root.c_str());
        eFS::shutdown();
        theEvents.clear();
        savedVoice = theLang.voiceLang;
        theLang.voiceLang = "en";
        saved.swap(theLang.entries);
        for (const Entry& e : kEntries)
        {
            eLangEntry le;
            le.tag = e.tag;
            le.text = eStringW(e.text);
            le.audioFlag = e.audio;
            le.used = false;
            theLang.entries.add(le);
        }
        theLang.sort();
        savedLight = theLang.lightTagLinking;
        theLang.lightTagLinking = false;
        savedLinkMode = NodeRefLinker::_LinkMode;
        NodeRefLinker::_LinkMode = 0;
    }
    void TearDown() override
    {
        world.reset();
        eInputManager::getPad(eInputManager::getActivePad())->cur.buttons[8] = 0;
        theLang.entries.swap(saved);
        theLang.voiceLang = savedVoice;
        theLang.lightTagLinking = savedLight;
        NodeRefLinker::_LinkMode = savedLinkMode;
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        deleteTheFont();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
    void soundOn() { eSoundDevice::initialize(nullptr); }
    // A speech of the given values for a tag, with a short tone as its sound.
    void putSpeech(const std::string& tag, const std::vector<unsigned short>& values, int samples = 3200)
    {
        std::vector<int16_t> pcm(size_t(samples), 0);
        for (int i = 0; i < samples; ++i)
            pcm[size_t(i)] = int16_t(std::lrint(5000.0 * std::sin(6.2831853 * 300.0 * i / 32000.0)));
        const std::vector<unsigned char> bytes =
            writeDspFile(pcm.data(), samples, 32000, false, values.data(), unsigned(values.size()));
        ASSERT_TRUE(writeTestFile(root + "/media/voices_en/" + tag + ".dsp", bytes.data(), bytes.size()));
    }
    // Compiles the actor; extra hangs nodes under it before begin.
    bool start(const std::string& source, bool begin = true)
    {
        world.reset();
        world.reset(new ScriptActorWorld());
        if (!world->compileActor(source))
            return false;
        world->actor->addListener(nullptr, logEvent, nullptr, nullptr);
        if (begin)
            world->begin();
        return true;
    }
    template <class G>
    G* gadget() const
    {
        return world->gadget<G>();
    }
    eTransform* addBone(const char* name)
    {
        eTransform* t = new eTransform();
        t->setName(eString(name));
        world->actor->attachChild(t, -1);
        return t;
    }
    static int sendString(Gadget* g, const char* name, const char* value)
    {
        eRef<eString2> s(new eString2(eString(value)));
        eRefMsg m(eString(name), s.get());
        return g->vhandler(&m);
    }
    static int sendFloat(Gadget* g, const char* name, float v)
    {
        eRef<eFloat> f(new eFloat(v));
        eRefMsg m(eString(name), f.get());
        return g->vhandler(&m);
    }
    static int sendBare(Gadget* g, const char* name)
    {
        eMsg m{eString(name)};
        return g->vhandler(&m);
    }
    void step(int n) { world->step(n, 1.0f); } // one animation frame each

    std::string root;
    std::string savedRoot;
    eString savedVoice;
    eArray<eLangEntry> saved;
    bool savedLight = false;
    int savedLinkMode = 0;
    std::unique_ptr<ScriptActorWorld> world;
};

std::string writerActor(const std::string& body)
{
    return "actor Tester {\n"
           "  gadget eTextWriterEx writer\n" +
           body + "}\n";
}

bool isIdentity(const eQuat& q)
{
    return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
}

bool isWhite(const ePoint4& c)
{
    return c.x == 1.0f && c.y == 1.0f && c.z == 1.0f && c.w == 1.0f;
}

std::u16string text(const eStringW& s)
{
    return std::u16string(s.c_str(), size_t(s.length()));
}
} // namespace

// ---------------------------------------------------------------------------
// The tag checker

// A literal tag missing from the tables stops begin, naming the message, the
// tag and the state; the lenient mode lets it pass. A computed tag, a send
// to another gadget and a number sent with another message are not checked.
TEST_F(Dialogue, TheCheckerStopsBeginAtAMisspeltLiteralTag)
{
    const std::string body = "  default state S {\n"
                             "    enter {\n"
                             "      writer.setText(\"ONE\")\n"
                             "      writer.setText(\"NOSUCH\")\n"
                             "    }\n"
                             "  }\n";
    ASSERT_TRUE(start(writerActor(body), false));
    const std::string fatal = FATAL_TEXT(world->begin());
    EXPECT_THAT(fatal, HasSubstr("setText/checkTag: Tag <NOSUCH> not found in state <Tester::S>."));

    theLang.enableLightTagLinking();
    ASSERT_TRUE(start(writerActor(body), false));
    EXPECT_EQ(FATAL_TEXT(world->begin()), "<no fatal error>");
}

TEST_F(Dialogue, TheCheckerSeesOnlyLiteralsSentToItsGadget)
{
    const std::string body = "  gadget eTextWriterEx other\n"
                             "  str _t\n"
                             "  default state S {\n"
                             "    enter {\n"
                             "      other.setText(\"NOSUCH\")\n"
                             "      _t = \"ONE\"\n"
                             "      writer.setText(_t)\n"
                             "      writer.setLetterTime(3.0)\n"
                             "    }\n"
                             "  }\n";
    ASSERT_TRUE(start(writerActor(body), false));
    // The writer sees its own computed send checked against the last
    // literal ("ONE"); only "other"'s check sees "NOSUCH".
    const std::string fatal = FATAL_TEXT(world->begin());
    EXPECT_THAT(fatal, HasSubstr("Tag <NOSUCH>"));
    EXPECT_THAT(fatal, HasSubstr("gadget: eTextWriterEx other"));
}

TEST_F(Dialogue, AnAnimationBeforeAnyLiteralSpeakerIsReported)
{
    ASSERT_TRUE(start(writerActor("  default state S {\n"
                                  "    enter {\n"
                                  "      writer.setAnim(\"wave\")\n"
                                  "    }\n"
                                  "  }\n"),
                      false));
    EXPECT_THAT(FATAL_TEXT(world->begin()), HasSubstr("setAnim/checkAnim: Actor index -1 is wrong."));
}

// ---------------------------------------------------------------------------
// The speaking gadget

TEST_F(Dialogue, SpeechFilesArePaddedToFourCharactersInTheVoiceFolder)
{
    const std::pair<const char*, const char*> cases[] = {{"7", "voices_en\\0007.wav"},
                                                         {"17", "voices_en\\0017.wav"},
                                                         {"417", "voices_en\\0417.wav"},
                                                         {"4170", "voices_en\\4170.wav"},
                                                         {"12345", "voices_en\\12345.wav"}};
    for (const auto& c : cases)
        EXPECT_STREQ(eSpeaking::tagNameToWave(eString(c.first)).c_str(), c.second) << c.first;
    theLang.voiceLang = "de";
    EXPECT_STREQ(eSpeaking::tagNameToWave(eString("7")).c_str(), "voices_de\\0007.wav");
}

// N speech values move the bones for (N - 1) / 2 frames; the mouth closes
// over the last ten; a speech of one value or none ends at once.
TEST_F(Dialogue, ASpeechMovesTheBonesForHalfItsValues)
{
    soundOn();
    const unsigned counts[] = {0, 1, 3, 21, 41};
    for (unsigned n : counts)
    {
        putSpeech("0007", std::vector<unsigned short>(n, 20000));
        ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n  prop speak.bone1Name = \"jaw\"\n}\n", false));
        addBone("jaw");
        world->begin();
        eSpeaking* s = gadget<eSpeaking>();
        eSoundDevice::removeSmpls();
        s->say(eString("7"));
        int frames = 0;
        float peak = 0.0f, atEnd = 0.0f;
        while (s->sample && frames < 100)
        {
            step(1);
            if (s->sample)
            {
                ++frames;
                peak = std::max(peak, s->openness);
                atEnd = s->openness;
            }
        }
        EXPECT_EQ(frames, n > 1 ? int(n - 1) / 2 : 0) << n;
        if (n == 41)
        {
            EXPECT_LT(atEnd, peak); // closing over the last ten values
        }
        EXPECT_TRUE(isIdentity(s->ctrl1->extraRot)) << n;
    }
}

TEST_F(Dialogue, LoudnessThresholdsOpenTheMouth)
{
    soundOn();
    const std::pair<unsigned short, float> cases[] = {{511, 0.0f}, {512, 0.7f}, {9999, 0.7f}, {10000, 1.0f}};
    for (const auto& c : cases)
    {
        putSpeech("0007", std::vector<unsigned short>(30, c.first));
        ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n}\n"));
        eSpeaking* s = gadget<eSpeaking>();
        eSoundDevice::removeSmpls();
        s->say(eString("7"));
        step(1);
        EXPECT_FLOAT_EQ(s->openness, 0.09f * c.second) << c.first;
    }
}

// "enableBone" 1 holds bone 1 at rest while bone 2 moves; "disableBone"
// lets it move again; numbers outside 1 and 2 stop the game.
TEST_F(Dialogue, BonesAreHeldAndReleasedByNumber)
{
    soundOn();
    putSpeech("0007", std::vector<unsigned short>(200, 20000));
    ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n"
                      "  prop speak.bone1Name = \"jaw\"\n  prop speak.bone2Name = \"head\"\n}\n",
                      false));
    addBone("jaw");
    addBone("head");
    world->begin();
    eSpeaking* s = gadget<eSpeaking>();
    EXPECT_EQ(s->boneFactor1, 1.0f);
    EXPECT_EQ(s->boneFactor2, 1.0f);
    sendFloat(s, "enableBone", 1.0f);
    s->say(eString("7"));
    step(20);
    EXPECT_TRUE(isIdentity(s->ctrl1->extraRot));
    EXPECT_FALSE(isIdentity(s->ctrl2->extraRot));
    sendFloat(s, "disableBone", 1.0f);
    step(1);
    EXPECT_FALSE(isIdentity(s->ctrl1->extraRot));
    // The bone's own pose stays and the extra rotation comes after it.
    EXPECT_TRUE(s->ctrl1->postRotate);
    EXPECT_THAT(FATAL_TEXT(sendFloat(s, "disableBone", 3.0f)), HasSubstr("disableBone cannot be otheer than 1 or 2"));
    EXPECT_THAT(FATAL_TEXT(sendFloat(s, "enableBone", 0.5f)), HasSubstr("enabledBone cannot be otheer than 1 or 2"));
}

TEST_F(Dialogue, ABoneWithAnExtraRotationControllerSharesIt)
{
    ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n  prop speak.bone1Name = \"jaw\"\n}\n", false));
    eTransform* jaw = addBone("jaw");
    eExtraRotMultiCtrl* existing = nullptr;
    attachMultiRotController(&jaw, &existing);
    ASSERT_TRUE(existing);
    world->begin();
    EXPECT_EQ(gadget<eSpeaking>()->ctrl1, existing);
    EXPECT_EQ(jaw->getSRPCtrl(), existing);
    EXPECT_FALSE(existing->inner);
}

TEST_F(Dialogue, AMissingSpeechStopsTheGameOnlyWithSoundOn)
{
    ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n}\n"));
    eSpeaking* s = gadget<eSpeaking>();
    s->say(eString("99")); // sound off: silence
    EXPECT_FALSE(s->isSpeaking());
    soundOn();
    EXPECT_THAT(FATAL_TEXT(s->say(eString("99"))), HasSubstr("NO SAMPLE Actor tester tag 99 "));
}

// After stop the bones go to rest at once while the voice fades; the gadget
// speaks until the sound has ended.
TEST_F(Dialogue, AStoppedSpeechSpeaksUntilItsFadeEnds)
{
    soundOn();
    putSpeech("0007", std::vector<unsigned short>(400, 20000), 64000);
    ASSERT_TRUE(start("actor Tester {\n  gadget eSpeaking speak\n  prop speak.bone1Name = \"jaw\"\n}\n", false));
    addBone("jaw");
    world->begin();
    eSpeaking* s = gadget<eSpeaking>();
    s->say(eString("7"));
    step(10);
    ASSERT_TRUE(s->isSpeaking());
    s->stop();
    EXPECT_TRUE(isIdentity(s->ctrl1->extraRot));
    int frames = 0;
    while (s->isSpeaking() && frames < 200)
    {
        step(1);
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 200);
}

// ---------------------------------------------------------------------------
// Layout and pacing

TEST_F(Dialogue, TheLetterTimeFollowsTheSpeech)
{
    ASSERT_TRUE(start(writerActor("")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    w->text = eStringW(u"Seventeen glyphs!");
    w->setTextTime(100.0f);
    EXPECT_FLOAT_EQ(w->letterTime, 5.0f);
    w->setTextTime(15.0f);
    EXPECT_FLOAT_EQ(w->letterTime, 0.05f);
    w->setTextTime(1e9f);
    EXPECT_FLOAT_EQ(w->letterTime, 100.0f);
    w->text = eStringW();
    w->setTextTime(100.0f);
    EXPECT_FLOAT_EQ(w->letterTime, 3.0f);
}

// A one-line text: eleven letters of three frames, a pass over the empty
// line 1, then letter steps until more than 15 frames of end wait.
TEST_F(Dialogue, AOneLineTextFinishesAfterItsEndWait)
{
    ASSERT_TRUE(start(writerActor("  prop writer.hideLastLine = false\n")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    sendString(w, "setText", "ONE");
    eTextField* line0 = eTextWriterEx::textFields[0].get();
    EXPECT_EQ(text(line0->text), u"Hello there");
    EXPECT_TRUE(w->isLastPage);
    int frames = 0;
    while (theEvents.empty() && frames < 500)
    {
        w->updateLetters(1.0f);
        ++frames;
    }
    ASSERT_EQ(theEvents.size(), 1u);
    EXPECT_GT(w->endWait, 15.0f);
    EXPECT_EQ(frames, 3 * (11 + 1 + 15));
    EXPECT_TRUE(isWhite(line0->colors[0]));
    // Without hideLastLine the text stays and the event repeats.
    w->updateLetters(1.0f);
    EXPECT_EQ(theEvents.size(), 2u);
}

// After line 1 is written the box scrolls: the old line 1 shows in white as
// line 0 and the third line is written in line 1.
TEST_F(Dialogue, AThreeLineTextScrolls)
{
    ASSERT_TRUE(start(writerActor("  prop writer.textSize = 2.0\n")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    // Room for one word a line.
    w->leftMargin = ORTHO_W - 100.0f;
    w->rightMargin = 48.0f;
    sendString(w, "setText", "THREE");
    eTextField* f0 = eTextWriterEx::textFields[0].get();
    eTextField* f1 = eTextWriterEx::textFields[1].get();
    ASSERT_EQ(text(f0->text), u"aaaa ");
    EXPECT_EQ(text(f1->text), u"bbbb ");
    EXPECT_FALSE(w->isLastPage);
    int frames = 0;
    while (text(f0->text) == u"aaaa " && frames < 200)
    {
        w->updateLetters(1.0f);
        ++frames;
    }
    EXPECT_EQ(text(f0->text), u"bbbb ");
    EXPECT_EQ(text(f1->text), u"cccc");
    EXPECT_TRUE(isWhite(f0->colors[4 * 3]));
    EXPECT_EQ(f1->colors[0].w, 0.0f);
    EXPECT_TRUE(w->isLastPage);
    EXPECT_EQ(w->lineIndex, 1);
}

TEST_F(Dialogue, AVariableAndOneClosingCharacterAreReplacedOnce)
{
    ASSERT_TRUE(start(writerActor("  prop writer.variableName = \"$N\"\n")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    const std::pair<const char*, const char16_t*> cases[] = {{"VAR", u"You have 12 apples, $N$ left"},
                                                             {"VARSTART", u"12 apples"},
                                                             {"VAREND", u"apples: 12"}};
    for (const auto& c : cases)
    {
        sendFloat(w, "setVarValue", 12.7f);
        sendString(w, "setText", c.first);
        EXPECT_EQ(text(w->text), c.second) << c.first;
    }
}

// ---------------------------------------------------------------------------
// The writer's speakers

TEST_F(Dialogue, VoiceModeNeedsItsActorsUnlessLinkingIsTolerant)
{
    const std::string body = "  gadget eSpeaking speak\n"
                             "  prop writer.isVoiceMode = true\n"
                             "  prop writer.actor1Name = \"nobody\"\n";
    ASSERT_TRUE(start(writerActor(body), false));
    EXPECT_THAT(FATAL_TEXT(world->begin()), HasSubstr("Actor nobody not found "));
    NodeRefLinker::_LinkMode = 2;
    ASSERT_TRUE(start(writerActor(body)));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    ASSERT_EQ(w->actors.length(), 4);
    EXPECT_EQ(w->actors[0], world->actor);
    EXPECT_EQ(w->speakers[3], gadget<eSpeaking>());
}

TEST_F(Dialogue, SpeakerIndicesAreTruncatedAndChecked)
{
    ASSERT_TRUE(start(writerActor("")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    sendFloat(w, "setActor", 3.9f);
    EXPECT_EQ(w->currentActor, 3);
    EXPECT_EQ(FATAL_TEXT(sendFloat(w, "setActor", 4.0f)),
              "eTextWriter::setActor() param out of range ! Param == 4 \n");
    EXPECT_THAT(FATAL_TEXT(sendFloat(w, "setActor", -1.0f)), HasSubstr("Param == -1"));
    // Without speakers the speaker messages only warn.
    EXPECT_EQ(sendString(w, "setAnim", "wave"), 1);
    EXPECT_EQ(sendBare(w, "startMovie"), 1);
    EXPECT_THAT(FATAL_TEXT(sendString(w, "setTag", "ONE")), HasSubstr("property 'isVoiceMode' should be set."));
}

// A voiced tag is said by the current speaker, paced by the speech and never
// shown; button 8 stops the voice and fades the text, and holding it skips
// nothing more.
TEST_F(Dialogue, AVoicedLineIsPacedHiddenAndSkipped)
{
    soundOn();
    putSpeech("0007", std::vector<unsigned short>(400, 20000), 64000);
    NodeRefLinker::_LinkMode = 2;
    ASSERT_TRUE(start(writerActor("  gadget eSpeaking speak\n  prop writer.isVoiceMode = true\n")));
    eTextWriterEx* w = gadget<eTextWriterEx>();
    eSpeaking* s = gadget<eSpeaking>();
    sendString(w, "setTag", "7");
    EXPECT_TRUE(w->isVoiced);
    EXPECT_EQ(s->textWriter, w);
    EXPECT_FLOAT_EQ(w->letterTime, (0.5f * 400.0f - 15.0f) / 17.0f);
    step(20);
    EXPECT_TRUE(s->isSpeaking());
    eTextField* f0 = eTextWriterEx::textFields[0].get();
    for (int i = 0; i < f0->letterCount; ++i)
        EXPECT_EQ(f0->colors[4 * i].w, 0.0f);
    EXPECT_EQ(w->getStatus(eString("isWorking"), nullptr), 1);

    ePadDevice* pad = eInputManager::getPad(eInputManager::getActivePad());
    pad->cur.buttons[8] = 1;
    step(1);
    EXPECT_TRUE(w->isFinishing);
    EXPECT_TRUE(w->isTextFinished);
    int frames = 0;
    while (s->isSpeaking() && frames < 200)
    {
        step(1);
        ++frames;
    }
    EXPECT_EQ(w->getStatus(eString("isWorking"), nullptr), 0);
    EXPECT_TRUE(theEvents.empty()); // a skipped text sends no "textFinished"
    // Still held: the next line plays on.
    sendString(w, "setTag", "7");
    step(5);
    EXPECT_FALSE(w->isFinishing);
    EXPECT_TRUE(s->isSpeaking());
    pad->cur.buttons[8] = 0;
    step(1);
    EXPECT_FALSE(w->skipLatch);
}

// The voiced tags a writer's script speaks are read when the level's
// speeches are, while it loads: the line then plays from what was read,
// with nothing taken from the disc. A tag without speech, a silent
// "setText" and a writer without speaking actors read nothing; an ended
// writer waits no more.
TEST_F(Dialogue, TheScriptsVoicedLinesAreReadWithTheLevel)
{
    soundOn();
    putSpeech("0007", std::vector<unsigned short>(400, 20000), 64000);
    NodeRefLinker::_LinkMode = 2;
    const std::string lines = "  default state S {\n"
                              "    enter {\n"
                              "      writer.setTag(\"7\")\n"
                              "      writer.setTag(\"ONE\")\n"
                              "      writer.setText(\"22\")\n"
                              "    }\n"
                              "  }\n";
    ASSERT_TRUE(start(writerActor("  gadget eSpeaking speak\n  prop writer.isVoiceMode = true\n" + lines), false));
    world->actor->begin();
    world->begun = true;
    eTextWriterEx* w = gadget<eTextWriterEx>();
    ASSERT_EQ(w->speechList.count, 1);
    EXPECT_STREQ(w->speechList[0].c_str(), "voices_en\\0007.wav");
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.find(w), 0);
    eFS::startLoad();
    eSpeechUploader::uploadAllSpeeches();
    eFS::endLoad();
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 0);
    ASSERT_TRUE(std::filesystem::remove(root + "/media/voices_en/0007.dsp"));
    world->scene->restart(nullptr);
    world->actor->launch();

    testing::internal::CaptureStdout();
    sendString(w, "setTag", "7");
    step(20);
    const std::string out = testing::internal::GetCapturedStdout();
    eFS::startLoad();
    EXPECT_TRUE(gadget<eSpeaking>()->isSpeaking());
    EXPECT_FLOAT_EQ(w->letterTime, (0.5f * 400.0f - 15.0f) / 17.0f);
    EXPECT_EQ(out.find(" in RUNTIME."), std::string::npos) << out;

    ASSERT_TRUE(start(writerActor(lines), false));
    world->actor->begin();
    world->begun = true;
    EXPECT_EQ(gadget<eTextWriterEx>()->speechList.count, 0);
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 0);

    ASSERT_TRUE(start(writerActor("  gadget eSpeaking speak\n  prop writer.isVoiceMode = true\n" + lines)));
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 1);
    world->actor->end();
    world->begun = false;
    EXPECT_EQ(eSpeechUploader::_LocalisedWaves.count, 0);
}

// ---------------------------------------------------------------------------
// The hint panel

std::string tipsActor(const std::string& body)
{
    return "actor Tester {\n"
           "  gadget eSpeaking speak\n"
           "  gadget eTipsWriter tips\n" +
           body + "}\n";
}

TEST_F(Dialogue, TheHintPanelNeedsTheOverlay)
{
    ASSERT_TRUE(start(tipsActor(""), false));
    EXPECT_THAT(FATAL_TEXT(world->begin()), HasSubstr("Cannot find ortho node in actor tester"));
}

TEST_F(Dialogue, TheHintPanelOpensAndLaysOutItsLines)
{
    for (const char* p : {"qorvelinhead", "left", "right", "center"})
        writeHudPicture(root + "/media", std::string("menu/userinterface/hint/") + p, 32, 32);
    ASSERT_TRUE(start(tipsActor("  gadget eTipsWriter second\n"), false));
    eGroup* ortho = new eGroup();
    ortho->setName(eString("OrthoNode"));
    world->scene->attachChild(ortho, -1);
    world->begin();
    eTipsWriter* t = gadget<eTipsWriter>();
    ASSERT_TRUE(t->rootXform);
    EXPECT_FALSE(t->rootXform->isEnabled());

    // The second gadget found the panel by name.
    eTipsWriter* second = nullptr;
    for (int i = 0; i < world->actor->gadgets.length(); ++i)
        if (world->actor->gadgets[i]->getName() == "second")
            second = static_cast<eTipsWriter*>(world->actor->gadgets[i].get());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->rootXform, t->rootXform);
    EXPECT_EQ(second->leftXform, t->leftXform);
    EXPECT_EQ(ortho->numChildren(), 1);

    // On the wide screen the panel stands where it was laid out.
    const float savedW = ORTHO_W;
    ORTHO_W = 448.0f * 16.0f / 9.0f;
    sendBare(t, "show");
    sendString(t, "setText", "TIP");
    EXPECT_FLOAT_EQ(eTipsWriter::textFields[0]->originY, -21.25f);
    EXPECT_EQ(text(eTipsWriter::textFields[1]->text), u"");
    EXPECT_FLOAT_EQ(t->rootXform->getLocalPos().x, 464.0f);
    EXPECT_FLOAT_EQ(t->rootXform->getLocalPos().y, 128.0f);
    step(5);
    EXPECT_NEAR(t->rootXform->getLocalScl(), std::sqrt(0.5f), 1e-6f);
    step(10);
    EXPECT_FLOAT_EQ(t->rootXform->getLocalScl(), 1.0f);
    EXPECT_EQ(t->getStatus(eString("isTipVisible"), nullptr), 1);

    // On the 4:3 screen it shrinks to stay whole: from the head's left edge
    // (the root less 362 + 64) to the right end's (the root plus 266 + 16).
    ORTHO_W = 448.0f * 4.0f / 3.0f;
    sendBare(t, "show");
    step(10);
    const float x = t->rootXform->getLocalPos().x, s = t->rootXform->getLocalScl();
    EXPECT_LT(s, 1.0f);
    EXPECT_GE(x - s * 426.0f, 0.0f);
    EXPECT_LE(x + s * 282.0f, ORTHO_W);
    ORTHO_W = savedW;

    // Two lines move up; a helmet tip starts with tag "22".
    t->isHelmetTip = true;
    sendBare(t, "show");
    EXPECT_EQ(t->leftXform->getLocalScl(), -1.0f);
    EXPECT_FALSE(t->headPiece->isEnabled());
    t->text = eStringW(u"A hint long enough that it runs over more than one line of the panel");
    t->setupTextfields();
    EXPECT_FLOAT_EQ(eTipsWriter::textFields[0]->originY, -40.0f);
    sendString(t, "setText", "TIP");
    EXPECT_EQ(text(t->text), u"Helmet: Ride on");

    sendBare(t, "hide");
    step(10);
    EXPECT_EQ(t->getStatus(eString("isTipVisible"), nullptr), 0);
    EXPECT_FALSE(t->rootXform->isEnabled());
}
