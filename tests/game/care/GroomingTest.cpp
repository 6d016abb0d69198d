// The grooming screen on a layout with every node it looks up, run by a
// scripted actor: brush spots, the brushing hit, treats and sugar, the back
// button, the meter indexes, the exclamation blink and the stroking hearts.
#include "engine/ui/UIScreenWorld.h"
#include "GroomingLayout.h"

#include "engine/anim/Animate.h"
#include "engine/core/CRand.h"
#include "game/fx/ParticleEmiter.h"
#include "game/care/UIGroomingActivities.h"
#include "game/shell/LevelList.h"
#include "game/shell/SaveGame.h"
#include "engine/render/Ortho.h"
#include "engine/scene/Transform.h"

namespace
{

std::vector<std::string> theSent;

int recordSent(eObject*, eMsg* msg)
{
    if (msg->sender && msg->sender->instanceOf(&eUIGroomingActivities::_TypeInfo) && msg->name != "action" &&
        msg->name != "endPlayEffect")
        theSent.push_back(msg->name.c_str());
    return -1;
}

std::string groomActor(const std::string& props = "")
{
    return "actor Groom {\n  gadget eUIGroomingActivities screen\n"
           "  prop screen.rootAssetFilename = \"ui/groom.exui\"\n" +
           props + "}\n";
}

struct Groom : ScreenWorld
{
    eUIGroomingActivities* g = nullptr;
    explicit Groom(const std::string& props = "", const char* owner = nullptr) : ScreenWorld(groomActor(props), false)
    {
        if (actor && owner)
            actor->setName(eString(owner));
        const std::string media = discGetRoot() + std::string("/media/ui/");
        EXPECT_TRUE(writeTestFile(media + "groom.exui", groomingLayout()));
        EXPECT_TRUE(writeTestFile(media + "treat.exui", treatLayout()));
        if (!actor)
            return;
        testing::internal::CaptureStdout();
        const std::string fatal = FATAL_TEXT(begin());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(fatal, "<no fatal error>");
        g = gadget<eUIGroomingActivities>();
        actor->addListener(nullptr, recordSent, nullptr, nullptr);
        theSent.clear();
        for (int i : {29, 30, 31, 101, 102, 103})
            theGame.setPersistentFloat(i, 0.0f);
    }
    int shownSpots(const char* list)
    {
        eUIArrayArea* a = static_cast<eUIArrayArea*>(g->findNode(eString(list)));
        int n = 0;
        for (int i = 0; i < a->getNumCells(); ++i)
            n += a->getCell(i)->getBlendMod() == 1.0f;
        return n;
    }
    // The owner's animation: a track of `length` frames at `time`.
    void track(float length, float time)
    {
        eAnimState& s = static_cast<ePivot*>(static_cast<ScriptInstance*>(actor))->getAnimate()->newest();
        s.loopType = ANIM_ONCE;
        s.interval = eInterval(0.0f, length);
        s.time = time;
    }
    static void pointAt(float x, float y) { eInputManager::pad[0].cur.cursor = ePoint2(x / ORTHO_W, y / ORTHO_H); }
};

} // namespace

TEST(Grooming, BrushSpotsFollowTheBrushingMeter)
{
    Groom w;
    ASSERT_TRUE(w.g);
    struct Case
    {
        float meter;
        const char* list;
        int shown;
    };
    const Case cases[] = {
        {100, "targets_brushing", 4}, // 5 asked for, 4 there
        {150, "targets_brushing", 4}, // clamped first
        {40, "targets_brushing", 2},  // 40 / (100 / 5)
        {19, "targets_brushing", 0},
        {100, "empty_spots", 0},      // no spot to pick
    };
    for (const Case& k : cases)
    {
        // Each deal from the meter alone: no spots kept from the last one.
        theGame.buffers.clear();
        theGame.setPersistentFloat(31, k.meter);
        w.g->setUpTargets(eString(k.list), 0);
        EXPECT_EQ(w.shownSpots(k.list), k.shown) << k.meter << " " << k.list;
    }
}

TEST(Grooming, ABrushingHitCleansItsSpotAndLowersTheMeter)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("brushing_actions"), true);
    ASSERT_EQ(w.g->currentListIndex, 0);
    eUINode* spot = w.g->findNode(eString("spot2"));
    auto hit = [&](float meter) {
        theGame.setPersistentFloat(31, meter);
        spot->setBlendMod(1.0f);
        w.g->target = spot;
        w.g->dropHit(w.actor, ePoint3(1, 2, 3), eString("brush1"));
        return theGame.getPersistentFloat(31);
    };
    // Without an emitter in the list's slot the drop ends: nothing changes.
    EXPECT_EQ(hit(100.0f), 100.0f);
    EXPECT_EQ(w.g->target, spot);
    w.g->particleSlots[0].emitter = new ePointEmiter();
    w.g->particleSlots[0].holder = new eTransform();
    w.g->particleSlots[0].holder->attachChild(w.g->particleSlots[0].emitter.get(), -1);
    EXPECT_EQ(hit(100.0f), 75.0f); // 4 spots: a quarter each
    EXPECT_EQ(spot->getBlendMod(), 0.0f);
    EXPECT_EQ(w.g->target, nullptr);
    EXPECT_EQ(theSent, std::vector<std::string>{"brush1"});
    EXPECT_EQ(w.g->particleSlots[0].holder->getLocalPos().z, 3.0f);
    EXPECT_EQ(hit(10.0f), 0.0f);   // never below 0
    EXPECT_EQ(hit(180.0f), 75.0f); // clamped to 100 first
}

// The spots left dirty go with the brushing meter: the brush chosen again,
// or the game saved and loaded, shows the same ones, the wiped one clean; a
// meter set otherwise (a new game, a script dirtying the horse) deals them
// anew from its value.
TEST(Grooming, TheDirtySpotsAreKeptWithTheMeterThroughASaveAndALoad)
{
    // The later tests read the shared sequence where the earlier ones left
    // it: the deals here leave it as they found it.
    struct KeepSequence
    {
        uint32_t seed = eCRand::seed;
        ~KeepSequence() { eCRand::seed = seed; }
    } sequence;
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("brushing_actions"), true);
    w.g->particleSlots[0].emitter = new ePointEmiter();
    w.g->particleSlots[0].holder = new eTransform();
    w.g->particleSlots[0].holder->attachChild(w.g->particleSlots[0].emitter.get(), -1);
    const auto dirty = [&] {
        std::string shown;
        for (int i = 1; i <= 4; ++i)
            shown += w.g->findNode(eString(("spot" + std::to_string(i)).c_str()))->getBlendMod() == 1.0f ? "x" : ".";
        return shown;
    };
    theGame.setPersistentFloat(31, 80.0f);
    w.g->setUpTargets(eString("targets_brushing"), 0);
    ASSERT_EQ(dirty(), "xxxx");
    w.g->target = w.g->findNode(eString("spot2"));
    w.g->dropHit(w.actor, ePoint3(1, 2, 3), eString("brush1"));
    ASSERT_EQ(theGame.getPersistentFloat(31), 55.0f);
    w.g->setUpTargets(eString("targets_brushing"), 0);
    EXPECT_EQ(dirty(), "x.xx");

    theSaveGame.beginSave();
    ASSERT_EQ(theGame.serialize(theSaveGame), 1);
    theSaveGame.endSave();
    testing::internal::CaptureStdout();
    theGame.newGame();
    testing::internal::GetCapturedStdout();
    w.g->setUpTargets(eString("targets_brushing"), 0);
    EXPECT_EQ(dirty(), "....");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(theSaveGame.beginLoad(eSaveGame::TOTAL_SAVE_SIZE));
    ASSERT_EQ(theGame.serialize(theSaveGame), 1);
    ASSERT_TRUE(theSaveGame.endLoad());
    testing::internal::GetCapturedStdout();
    w.g->setUpTargets(eString("targets_brushing"), 0);
    EXPECT_EQ(dirty(), "x.xx");

    theGame.setPersistentFloat(31, 80.0f);
    w.g->setUpTargets(eString("targets_brushing"), 0);
    EXPECT_EQ(dirty(), "xxxx");
}

// The brush is carried off its icon with the button held: the released
// action the pointer's leaving sends is not the drop; the button going up is.
TEST(Grooming, TheBrushIsCarriedUntilTheButtonGoesUp)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("brushing_actions"), true);
    w.g->processAction(eString("brush1Pressed"));
    ASSERT_TRUE(w.g->dragging);
    eInputManager::pad[0].cur.buttons[0] = 1;
    w.g->processAction(eString("brush1Released"));
    EXPECT_TRUE(w.g->dragging);
    EXPECT_EQ(w.g->selectedIndex, 0);
    w.g->processAction(eString("brush1_target2_selected"));
    EXPECT_TRUE(w.g->dropAccepted);
    eInputManager::pad[0].cur.buttons[0] = 0;
    w.g->processAction(eString("brush1Released"));
    EXPECT_FALSE(w.g->dragging);
    EXPECT_EQ(w.g->selectedIndex, -1);
}

TEST(Grooming, TreatsAreDraggedOntoTheirTargetAndEaten)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("feeding_actions"), true);
    // No apple held: no drag, the script only hears of the press.
    theGame.setPersistentFloat(101, 0.5f);
    w.events();
    w.g->processAction(eString("applePressed"));
    EXPECT_FALSE(w.g->dragging);
    EXPECT_EQ(w.events(), "action:applePressed");
    theGame.setPersistentFloat(101, 2.0f);
    w.g->processAction(eString("applePressed"));
    ASSERT_TRUE(w.g->dragging);
    EXPECT_EQ(w.g->selectedIndex, 0);
    // Over its target: eaten, one apple fewer, the menus below locked.
    w.g->processAction(eString("apple_target_selected"));
    EXPECT_TRUE(w.g->eating);
    EXPECT_FALSE(w.g->dragging);
    EXPECT_EQ(theGame.getPersistentFloat(101), 1.0f);
    EXPECT_EQ(theSent, std::vector<std::string>{"feedingTime"});
    // While it eats every action is ignored, the back button too.
    w.events();
    w.g->processAction(eString("backPressed"));
    EXPECT_FALSE(w.g->isExitGrooming());
    EXPECT_EQ(w.events(), "");
    w.g->finishEating();
    EXPECT_FALSE(w.g->eating);
    // Feeding's bonus keeps the meter within 0 to 100.
    theGame.setPersistentFloat(30, 130.0f);
    w.g->bonusEating();
    EXPECT_EQ(theGame.getPersistentFloat(30), 100.0f);
}

TEST(Grooming, SugarEmptiesTheStrokingMeter)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("petting_actions"), true);
    theGame.setPersistentFloat(29, 60.0f);
    theGame.setPersistentFloat(103, 0.5f);
    w.g->processAction(eString("sugarPressed"));
    EXPECT_EQ(theGame.getPersistentFloat(29), 60.0f);
    theGame.setPersistentFloat(103, 2.0f);
    w.g->processAction(eString("sugarPressed"));
    EXPECT_EQ(theGame.getPersistentFloat(29), 0.0f);
    EXPECT_EQ(theGame.getPersistentFloat(103), 1.0f);
}

TEST(Grooming, BackClosesTheListThenAsksToLeave)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showActions(eString("petting_actions"), true);
    w.events();
    // Not while stroking, and the script does not hear of it.
    w.g->startStroking();
    w.g->processAction(eString("backPressed"));
    EXPECT_EQ(w.events(), "");
    EXPECT_EQ(w.g->currentListName, "petting_actions");
    w.g->stroking = false;
    w.g->processAction(eString("backPressed"));
    EXPECT_TRUE(w.g->currentListName.isEmpty());
    EXPECT_FALSE(w.g->isExitGrooming());
    w.g->processAction(eString("backPressed"));
    EXPECT_TRUE(w.g->isExitGrooming());
}

TEST(Grooming, MeterIndexesOutsideTheFloatsAreRefused)
{
    {
        Groom w("  prop screen.pfStroking = 40\n  prop screen.pfBrushing = 300\n");
        ASSERT_TRUE(w.g);
        EXPECT_EQ(w.g->pfStroking, 40);
        EXPECT_EQ(w.g->pfBrushing, 31);
    }
    Groom w;
    ASSERT_TRUE(w.g);
    testing::internal::CaptureStdout();
    w.g->setPfFeeding(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.g->pfFeeding, 30);
    EXPECT_NE(out.find("ID <-1> out of range"), std::string::npos) << out;
    w.g->setPfFeeding(255);
    EXPECT_EQ(w.g->pfFeeding, 255);
}

TEST(Grooming, TheExclamationBlinksFasterDownToThree)
{
    Groom w;
    ASSERT_TRUE(w.g);
    w.g->showIcon(nullptr, true);
    eAnimate clock;
    clock.setDelta(1.0f);
    for (int i = 0; i < 10; ++i)
        w.g->update(&clock);
    EXPECT_NEAR(w.g->exclamationDuration, 99.0f, 1e-3f);
    clock.setDelta(960.0f);
    w.g->update(&clock);
    EXPECT_NEAR(w.g->exclamationDuration, 3.0f, 1e-3f);
    w.g->update(&clock);
    EXPECT_EQ(w.g->exclamationDuration, 3.0f);
    w.g->showIcon(nullptr, false);
    EXPECT_EQ(w.g->exclamationDuration, 0.0f);
}

TEST(Grooming, TheHerosScreenDrawsItsFirstListOverTheHero)
{
    eUIArrayArea* first = nullptr;
    {
        Groom w("", "$hero");
        ASSERT_TRUE(w.g);
        EXPECT_NE(w.g->exclamationIcon, nullptr);
        first = static_cast<eUIArrayArea*>(w.g->getRootAsset()->getNode(0));
        EXPECT_EQ(first->_customDrawChildren, w.g);
        w.actor->end();
        EXPECT_EQ(first->_customDrawChildren, nullptr);
        w.begun = false;
    }
    // Another owner's screen leaves the list as it is.
    Groom other;
    ASSERT_TRUE(other.g);
    EXPECT_EQ(other.g->exclamationIcon, nullptr);
    EXPECT_EQ(static_cast<eUIArrayArea*>(other.g->getRootAsset()->getNode(0))->_customDrawChildren, nullptr);
}

TEST(GroomingHearts, PettingSetsTheStrokesBonus)
{
    Groom w;
    ASSERT_TRUE(w.g);
    theGame.setPersistentFloat(29, 25.0f);
    w.g->processAction(eString("petting_2Pressed"));
    EXPECT_EQ(w.g->strokingBase, 25.0f);
    EXPECT_EQ(w.g->strokingMinimum, -5.0f);
    // Taken only when nothing strokes and every heart is idle.
    w.g->hearts[3].idle = false;
    w.g->processAction(eString("petting_3Pressed"));
    EXPECT_EQ(w.g->strokingMinimum, -5.0f);
}

TEST(GroomingHearts, PointerSpeedMakesGoodAndBadHearts)
{
    Groom w;
    ASSERT_TRUE(w.g);
    struct Case
    {
        float step; // pointer travel between spawns, ortho units
        bool good;
    };
    // Speed = summed travel / (10 x entries): 2 entries of step s give s / 20.
    const Case cases[] = {{0.0f, false}, {30.0f, false}, {40.0f, true}, {160.0f, true}, {170.0f, false}};
    for (const Case& k : cases)
    {
        w.g->restart();
        w.g->pointerHistory.empty();
        for (auto& h : w.g->hearts)
            h.idle = true;
        Groom::pointAt(100.0f, 100.0f);
        w.g->spawnHeart();
        // One entry: always good.
        eUIArrayArea* first = static_cast<eUIArrayArea*>(w.g->hearts[0].node);
        EXPECT_EQ(first->getCell(0)->getBlendMod(), 1.0f);
        Groom::pointAt(100.0f + k.step, 100.0f);
        w.g->spawnHeart();
        eUIArrayArea* second = static_cast<eUIArrayArea*>(w.g->hearts[1].node);
        EXPECT_EQ(second->getCell(0)->getBlendMod(), k.good ? 1.0f : 0.0f) << k.step;
    }
}

TEST(GroomingHearts, SpeedsAndOffsetsStayInTheirRanges)
{
    Groom w;
    ASSERT_TRUE(w.g);
    float lo = 1.0f, hi = 0.0f, olo = 1000.0f, ohi = -1000.0f;
    for (int i = 0; i < 600; ++i)
    {
        w.g->spawnHeart();
        const eUIGroomingActivities::SmallHeart& h = w.g->hearts[i % eUIGroomingActivities::NUM_HEARTS];
        lo = std::min(lo, h.speed);
        hi = std::max(hi, h.speed);
        olo = std::min(olo, h.offset);
        ohi = std::max(ohi, h.offset);
        if (i % eUIGroomingActivities::NUM_HEARTS == eUIGroomingActivities::NUM_HEARTS - 1)
            for (auto& x : w.g->hearts)
                x.idle = true;
    }
    EXPECT_NEAR(lo, 0.010f, 1e-6f);
    EXPECT_NEAR(hi, 0.029f, 1e-6f);
    EXPECT_EQ(olo, -200.0f);
    EXPECT_EQ(ohi, 199.0f);
    // Whole parts below 1 count as 1.
    w.g->setUpCurves(0.5f, 0.2f, ePoint2(0, 0), ePoint2(50, 200), ePoint2(150, 50), ePoint2(200, 150));
    for (auto& x : w.g->hearts)
        x.idle = true;
    w.g->spawnHeart();
    EXPECT_NEAR(w.g->hearts[0].speed, 0.001f * 0.25f, 1e-7f);
    EXPECT_NEAR(w.g->hearts[0].offset, -0.1f, 1e-6f);
    // With no idle heart the first one starts again.
    for (auto& x : w.g->hearts)
        x.idle = false;
    w.g->screenClock = 77.0f;
    w.g->spawnHeart();
    EXPECT_EQ(w.g->hearts[0].startTime, 77.0f);
}

TEST(GroomingHearts, GoodHeartsLowerTheMeterAndAStrokeEnds)
{
    Groom w;
    ASSERT_TRUE(w.g);
    theGame.setPersistentFloat(29, 25.0f);
    w.g->processAction(eString("petting_2Pressed"));
    w.g->startStroking();
    w.track(100.0f, 0.0f);
    // The pointer strokes at a moderate speed: hearts come about three a
    // second and each good one, arriving, takes 10 x 30 / 100 x 1.1 = 3.3
    // off the meter; the meter never goes below 0.
    bool sawHearts = false;
    for (int frame = 0; frame < 300; ++frame)
    {
        Groom::pointAt(100.0f + 4.0f * float(frame % 60), 100.0f);
        w.g->updateHearts(1.0f);
        sawHearts = sawHearts || w.g->anyHeartBusy();
        EXPECT_GE(theGame.getPersistentFloat(29), 0.0f);
    }
    EXPECT_TRUE(sawHearts);
    EXPECT_EQ(theGame.getPersistentFloat(29), 0.0f);
    EXPECT_LT(w.g->accumulatedBonus, 30.0f + 3.3f * 30.0f);
    EXPECT_TRUE(w.g->isStroking());
    // The end of the track ends the stroke; hearts still flying finish at
    // once and are idle.
    w.track(100.0f, 100.0f);
    w.g->updateHearts(1.0f);
    EXPECT_FALSE(w.g->stroking);
    ASSERT_FALSE(theSent.empty());
    EXPECT_EQ(theSent.back(), "strokingDone");
    w.g->updateHearts(1.0f);
    EXPECT_FALSE(w.g->isStroking());
}

TEST(GroomingHearts, ATrackOfNoLengthGivesNoShare)
{
    Groom w;
    ASSERT_TRUE(w.g);
    theGame.setPersistentFloat(29, 25.0f);
    w.g->processAction(eString("petting_1Pressed"));
    w.g->startStroking();
    Groom::pointAt(100.0f, 100.0f);
    w.g->spawnHeart(); // good: one pointer entry
    w.track(0.0f, 0.0f);
    w.g->updateHearts(1.0f); // the stroke ends at once
    EXPECT_FALSE(w.g->stroking);
    w.g->updateHearts(1.0f); // the heart arrives: no share of a track of no length
    EXPECT_FALSE(w.g->isStroking());
    EXPECT_EQ(theGame.getPersistentFloat(29), 25.0f);
}
