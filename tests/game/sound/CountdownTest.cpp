// The race-start countdown: its timeline, the "go" event, the words' sizes,
// fades and samples, the replay pause and which viewport draws it.

#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/render/Ortho.h"
#include "engine/render/TextField.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/ReadySteadyGo.h"
#include "game/sound/SndEmiter.h"
#include "game/sound/SoundDeviceWii.h"
#include "game/sound/gcadpcm.h"
#include "engine/ui/Ortho2D.h"

#include <string>
#include <vector>

namespace
{
// Stands in for the countdown's owner. It counts the "go" messages it receives and still hands
// each message on to Actor, so the base class handling is kept.
class HearingActor : public Actor
{
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("go"))
            ++gos;
        return Actor::vhandler(msg);
    }
    int gos = 0;
};

// Read by the replay hook that SetUp installs. It sits outside the fixture because that lambda
// captures nothing, and TearDown sets it back to false so that a test which leaves it on cannot
// stall the next one.
bool g_replay = false;

// Runs one countdown in a scene of its own. The tests drive it directly: start() sends the
// message, frames() calls update, and the scene itself is never stepped.
struct Countdown : ::testing::Test
{
    std::string root;
    // Taken when the fixture is constructed, so it holds the root from before SetUp points the
    // disc at the temporary folder.
    std::string savedRoot = discGetRoot();
    eRef<eScene> scene;
    eScene* previous = nullptr;
    eRef<HearingActor> actor;
    eRef<eOrtho2D> ortho;
    eRef<eReadySteadyGo> rsg;
    int keptViewport = 0;

    void SetUp() override
    {
        keptViewport = theMPGame.activeViewport;
        root = makeTempDir("countdown");
        makeFolders(root + "/media");
        discSetRoot(root.c_str());
        initLoadingSema();
        eFS::shutdown();
        eSoundDevice::initialize(nullptr);
        // 1400 samples at 32000 Hz are about 44 ms of sound, and the same data serves all three
        // words. The files are written before begin() is called below.
        const std::vector<int16_t> pcm(1400, 800);
        const std::vector<unsigned char> f = writeDspFile(pcm.data(), int(pcm.size()), 32000, false);
        for (const char* w : {"ready", "steady", "go"})
            ASSERT_TRUE(writeTestFile(root + "/media/_sound/rsg/" + w + ".dsp", f.data(), f.size()));
        previous = eScene::current();
        scene = new eScene();
        scene->setAsCurrent();
        // With a delta of 1, one update moves the countdown by one frame, so the frame numbers in
        // the tests are simply numbers of update calls.
        scene->anim.setDelta(1.0f);
        ortho = new eOrtho2D();
        scene->attachChild(ortho.get(), -1);
        actor = new HearingActor();
        scene->attachChild(actor.get(), -1);
        rsg = new eReadySteadyGo();
        rsg->setName(eString("rsg"));
        rsg->ready_tag = rsg->steady_tag = rsg->go_tag = "";
        rsg->begin(actor.get(), nullptr);
        // Set after begin(), so these texts replace whatever it left there.
        rsg->wordTexts[0] = eStringW("READY");
        rsg->wordTexts[1] = eStringW("STEADY");
        rsg->wordTexts[2] = eStringW("GO");
        eReadySteadyGo::_IsReplay = [] { return g_replay; };
    }
    void TearDown() override
    {
        eReadySteadyGo::_IsReplay = nullptr;
        g_replay = false;
        // end() is given the actor, so it has to run before the references below are dropped.
        rsg->end(actor.get(), nullptr);
        rsg = nullptr;
        // Put back before the fixture lets go of its own scene, so the current scene is not left
        // pointing at it.
        eScene::currentScene = previous;
        actor = nullptr;
        ortho = nullptr;
        scene = nullptr;
        theMPGame.activeViewport = keptViewport;
        eSoundDevice::removeSmpls();
        eSoundDevice::terminate();
        eSoundDevice::isNoSound = true;
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
    }
    void start()
    {
        eMsg m("start");
        rsg->vhandler(&m);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rsg->update(&scene->anim);
    }
    eTextField* field(int i) { return rsg->wordFields[i].get(); }
};
} // namespace

TEST_F(Countdown, BeginHangsThreeHiddenFieldsFirstInTheOverlay)
{
    ASSERT_EQ(ortho->numChildren(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(field(i), nullptr);
        EXPECT_EQ(field(i)->getName(), eString("eReadySteadyGoTextfield"));
        EXPECT_FALSE(field(i)->isEnabled());
        EXPECT_EQ(field(i)->maxLetters, 20);
    }
    // Each was attached at index 0: the last made comes first.
    EXPECT_EQ(ortho->getIthChild(0), field(2));
    EXPECT_EQ(field(1)->originY, 20.0f);
    ASSERT_NE(rsg->sndEmiter, nullptr);
    for (eSample* s : rsg->wordSamples)
        EXPECT_NE(s, nullptr);
}

TEST_F(Countdown, GoFiresOnceAtSixtyAndTheCountdownEndsAtEighty)
{
    start();
    EXPECT_TRUE(field(0)->isEnabled());
    // -1 means not seen yet. Each value keeps the first frame on which its condition held, and one
    // that never happens stays at -1 and fails the lower bound below.
    int goAt = -1, endAt = -1;
    for (int f = 1; f <= 100; ++f)
    {
        frames(1);
        if (actor->gos == 1 && goAt < 0)
            goAt = f;
        if (!rsg->isRunning && endAt < 0)
            endAt = f;
    }
    EXPECT_EQ(actor->gos, 1);
    // The third word shows at 50; "go" once it has shown for more than 10
    // frames, the end once for more than 30.
    EXPECT_GE(goAt, 60);
    EXPECT_LE(goAt, 61);
    EXPECT_GE(endAt, 80);
    EXPECT_LE(endAt, 81);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(field(i)->isEnabled());
    for (bool shown : rsg->wordShown)
        EXPECT_TRUE(shown);
    // The three words played through the ambient emitter, once each.
    EXPECT_EQ(rsg->sndEmiter->numSounds(), 3);

    // "start" again restarts from frame 0 and sends "go" again.
    start();
    // One frame past the latest "go" allowed above. The actor's counter is not reset between the
    // runs, hence 2.
    frames(62);
    EXPECT_EQ(actor->gos, 2);
}

TEST_F(Countdown, WordsGrowRiseAndFade)
{
    start();
    // The words start 25 frames apart. Size is a fifth of the frames shown: 5 give 1 and 30 give
    // 6. Opacity fits 1.2 - shown / 25: 5 frames give 1.0, 15 give 0.6 and 30 give 0.
    frames(30); // the second word has shown for 5 frames: scale 1, opaque
    eTextField* f = field(1);
    EXPECT_FLOAT_EQ(f->size, 1.0f);
    EXPECT_FLOAT_EQ(f->originY, 0.5f * ORTHO_H - 0.1f * ORTHO_H);
    EXPECT_EQ(f->text, eStringW("STEADY"));
    EXPECT_FLOAT_EQ(f->colors[0].w, 1.0f);
    EXPECT_FLOAT_EQ(field(0)->size, 6.0f); // the first at 30 frames
    EXPECT_FLOAT_EQ(field(0)->colors[0].w, 0.0f);
    frames(10);
    EXPECT_NEAR(f->colors[0].w, 1.2f - 15.0f / 25.0f, 1e-6f);
    EXPECT_FALSE(rsg->wordShown[2]);
}

// The limit is not a plain cut at maxLetters: 20 letters fit and stay whole, while 21 come out as
// 19.
TEST_F(Countdown, LongWordsKeepNineteenLetters)
{
    rsg->wordTexts[0] = eStringW("ABCDEFGHIJKLMNOPQRSTU"); // 21
    rsg->wordTexts[1] = eStringW("ABCDEFGHIJKLMNOPQRST");  // 20
    start();
    // Frame 26 is just past the second word's start at 25, so both fields have their text by then.
    frames(26);
    EXPECT_EQ(field(0)->text.length(), 19);
    EXPECT_EQ(field(1)->text.length(), 20);
}

TEST_F(Countdown, NothingAdvancesDuringAReplay)
{
    start();
    g_replay = true;
    frames(100);
    EXPECT_EQ(rsg->clock, 0.0f);
    EXPECT_EQ(actor->gos, 0);
    g_replay = false;
    // The clock stood at 0 through the 100 replay updates, so "go" needs the full count from here.
    frames(61);
    EXPECT_EQ(actor->gos, 1);
}

TEST_F(Countdown, OnlyTheLocalPlayersCountdownDraws)
{
    struct Case
    {
        int local;  // this console's slot in the match
        int avatar; // the byte the match gives it
        bool drawn;
    };
    eRef<Actor> other = new Actor();
    theMPGame.detachAllPlayers();
    // Attach order gives the slots: the other actor is 0 and the countdown's owner is 1.
    theMPGame.attachPlayer(other.get(), nullptr);
    theMPGame.attachPlayer(actor.get(), nullptr);
    // Static, so that the hooks' lambdas can read them without captures.
    static int s_local, s_avatar;
    const auto keptLocal = eApplication::_NetHooks.localClientIndex;
    const auto keptAvatar = eMPGame::_Hooks.playerAvatar;
    eApplication::_NetHooks.localClientIndex = [] { return s_local; };
    eMPGame::_Hooks.playerAvatar = [](int) { return s_avatar; };
    theMPGame.activeViewport = 0;
    // Only avatar 1 with a valid local slot matches the owner. Avatar 0 is the other player, local
    // -1 fails even with the right avatar, and 2, 200 and 0xFF lie beyond the two attached
    // players.
    const Case cases[] = {{0, 1, true}, {0, 0, false}, {-1, 1, false}, {0, 0xFF, false}, {0, 2, false}, {0, 200, false}};
    for (const Case& c : cases)
    {
        s_local = c.local;
        s_avatar = c.avatar;
        EXPECT_EQ(rsg->isActiveViewport(), c.drawn) << c.local << " " << c.avatar;
    }
    // Not drawn, but "go" still goes.
    s_avatar = 0;
    start();
    EXPECT_FALSE(field(0)->isEnabled());
    frames(62);
    EXPECT_EQ(actor->gos, 1);
    // At frame 62 the third word is past its start at 50, yet its field never received a text.
    EXPECT_EQ(field(2)->text.length(), 0);
    // The hooks and the player list are shared beyond this fixture and TearDown does not restore
    // them. The checks above are all EXPECTs, which do not return early, so a failed one still
    // reaches these lines.
    eApplication::_NetHooks.localClientIndex = keptLocal;
    eMPGame::_Hooks.playerAvatar = keptAvatar;
    theMPGame.detachAllPlayers();
}

TEST_F(Countdown, RestartStopsAndHidesForGood)
{
    start();
    frames(10);
    rsg->restart();
    EXPECT_FALSE(rsg->isRunning);
    // Both bits must be clear, the second so that a later restart does not show the field again.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(field(i)->flags & (eNode::ENABLED | eNode::ENABLED_ON_RESTART), 0u);
    // Ten frames had already run, so a countdown that was still going would have sent "go" well
    // within these 80.
    frames(80);
    EXPECT_EQ(actor->gos, 0);
}
