// The contest hub on a championship level list, drawn from the demo disc's
// pictures: which events and disciplines are open and why not, browsing,
// choosing, leaving, the medals it shows, and its nodes chosen by the
// pointer and the pad.
#include "engine/ui/UIScreenWorld.h"
#include "CareerWorld.h"

#include "engine/core/lang.h"
#include "game/career/ContestChoice.h"
#include "game/career/ContestKinds.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

namespace
{
// Filled by logHubEvent and emptied by events(). It is global because the listener is a plain
// function with no pointer to the fixture; open() clears it after the screen has begun, so
// messages from the start-up do not count.
std::vector<std::string> theHubEvents;

// Keeps four message names and drops the rest, so the tests can compare the whole log with one
// exact string. The return value is -1 whether the name was kept or not.
int logHubEvent(eObject*, eMsg* msg)
{
    const std::string name = msg->name.c_str();
    if (name == "contestChosen" || name == "contestChosenMultiplayer" || name == "closed" || name == "backPressed")
        theHubEvents.push_back(name);
    return -1;
}

// Opens a contest choice screen over results that start blank. A test sets up the passes, results
// or players it needs, calls open(), sends actions, and steps the world wherever an effect has to
// run before the outcome can be read.
class Hub : public CareerWorld
{
protected:
    // The results manager is a global shared by the tests, so its records are copied here before
    // being blanked and put back in TearDown.
    eResultsManager::Record savedRecords[eResultsManager::NUM_RECORDS];
    std::unique_ptr<ScreenWorld> world;
    // Borrowed from the world, which owns the gadget: valid from open() until world is reset.
    eContestChoice* hub = nullptr;

    void SetUp() override
    {
        CareerWorld::SetUp();
        for (int i = 0; i < eResultsManager::NUM_RECORDS; ++i)
        {
            savedRecords[i] = theResultsManager.records[i];
            theResultsManager.records[i] = eResultsManager::Record();
        }
    }
    void TearDown() override
    {
        // The screen goes first, while the records and settings it was opened with are still in
        // place.
        world.reset();
        for (int i = 0; i < eResultsManager::NUM_RECORDS; ++i)
            theResultsManager.records[i] = savedRecords[i];
        // The demo flag and the multiplayer game are globals that single tests change; they are
        // put back here so that a test which stops halfway does not pass them on to the next one.
        theGlobalSettings.demo = false;
        outputOf([] { theMetaGame.startSingleplayer(); });
        CareerWorld::TearDown();
    }
    // An empty mode gives the championship screen, "multiplayer" the other one. The control type
    // is written each time, so the pad test's 1 does not reach a later test that takes the default
    // 0.
    void open(const char* mode = "", int controlType = 0)
    {
        theGlobalSettings.controlType = controlType;
        const std::string source = std::string("actor Hub {\n  gadget eContestChoice screen\n") +
                                   "  prop screen.mode = \"" + mode + "\"\n}\n";
        // The demo disc's pictures and fonts.
        world = std::make_unique<ScreenWorld>(source, false);
        // The root is switched and the file system shut down after the world is built but before
        // begin, so the screen starts with the new root in force.
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        outputOf([&] { world->begin(); });
        hub = world->gadget<eContestChoice>();
        ASSERT_NE(hub, nullptr);
        world->actor->addListener(nullptr, logHubEvent, nullptr, nullptr);
        theHubEvents.clear();
        // The gadget gets one update before its effects are started. The twelve updates after that
        // let "show" and "show0" run, so a test finds the screen in view and not half faded in.
        outputOf([&] {
            world->step();
            hub->playEffect("show", eUIRoot::FORWARD, true);
            hub->playEffect("show0", eUIRoot::FORWARD, true);
            world->step(12);
        });
    }
    // Sets only the success flags, by level name. Points and medals come from the records, which a
    // test that needs them fills in itself.
    void pass(std::initializer_list<const char*> levels)
    {
        for (const char* level : levels)
            theResultsManager.setSuccess(true, level);
    }
    // Passes trainings 1 to upTo, both included.
    void passTrainings(int upTo)
    {
        for (int n = 1; n <= upTo; ++n)
            theResultsManager.setSuccess(true, ("gp_t" + std::to_string(n)).c_str());
    }
    // Sends the action straight to the gadget without an update. What changes at once, such as
    // eventIndex, can be read right after it; what waits for an effect needs world->step.
    void act(const char* action)
    {
        outputOf([&] { hub->processAction(action); });
    }
    // Joins the log with spaces and clears it, so a second call reports only what arrived since
    // the first.
    std::string events()
    {
        std::string s;
        for (const std::string& e : theHubEvents)
            s += (s.empty() ? "" : " ") + e;
        theHubEvents.clear();
        return s;
    }
    // The expected text is looked up by its tag, so the checks hold whatever wording the language
    // data has.
    static eStringW text(const char* tag)
    {
        eStringW t;
        outputOf([&] { t = theLang.convert(tag); });
        return t;
    }
    // Gives the blends in the order dressage, jumping, cross-country: 1.0 for a discipline that
    // can be chosen, 0.5 for one that cannot. "1.0 0.5 0.5" means that only the dressage is open.
    std::string blends() const
    {
        std::string s;
        for (int kind : {CONTEST_DRESSAGE, CONTEST_JUMPING, CONTEST_CROSS_COUNTRY})
        {
            char b[16];
            std::snprintf(b, sizeof b, "%s%.1f", s.empty() ? "" : " ", hub->getDisciplineText(kind)->_blend);
            s += b;
        }
        return s;
    }
    // Finds a node by the action it sends when pressed. The action has to exist on the screen: a
    // miss is recorded as a failure and gives null, which centre() cannot take.
    eUINode* node(const char* action) const
    {
        for (int i = 0; i < hub->getObservedNodes().count; ++i)
            if (hub->getObservedNodes()[i]->_pressedAction == action)
                return hub->getObservedNodes()[i];
        ADD_FAILURE() << action;
        return nullptr;
    }
    // The corner plus half the extent: a corner at (100, 40) with a space of 60 by 20 gives (130,
    // 50).
    static ePoint2 centre(eUINode* n)
    {
        const ePoint2 corner = n->getLeftTopBasePlusMod();
        const ePoint2 space = n->getMaxSpace();
        return ePoint2(corner.x + 0.5f * space.x, corner.y + 0.5f * space.y);
    }
};

TEST_F(Hub, TheFirstEventWaitsForItsTrainings)
{
    open();
    EXPECT_FALSE(hub->eventOpen);
    EXPECT_TRUE(hub->getInfoText() == text("cannot_go_contest_1"));
    EXPECT_EQ(blends(), "0.5 0.5 0.5");
    const struct
    {
        const char* level;
        bool open;
    } steps[] = {{"gp_t1", false}, {"gp_t2", false}, {"gp_t3", false}, {"gp_t4", false}, {"gp_t5", true}};
    for (const auto& s : steps)
    {
        pass({s.level});
        // The passes are set behind the screen's back; the restart makes it work out again what is
        // open. Four of the five trainings are not enough.
        outputOf([&] { hub->restart(); });
        EXPECT_EQ(hub->eventOpen, s.open) << s.level;
    }
    EXPECT_TRUE(hub->getInfoText().isEmpty());
    // The first event's dressage is open; its jumping waits for it.
    EXPECT_EQ(blends(), "1.0 0.5 0.5");
    act("choseJumping");
    EXPECT_FALSE(hub->chosen);
    act("choseDressage");
    EXPECT_TRUE(hub->chosen);
    EXPECT_EQ(hub->getContestType(), CONTEST_DRESSAGE);
    EXPECT_TRUE(hub->getContestLevelName() == eString("D1"));
    // A second choice before the restart is ignored.
    act("choseCrossCountry");
    EXPECT_EQ(hub->getContestType(), CONTEST_DRESSAGE);
    // The choice is announced while the screen closes, so the log is read after enough updates for
    // that. A single entry also shows that the ignored second choice sent nothing.
    outputOf([&] { world->step(30); });
    EXPECT_EQ(events(), "contestChosen");
}

TEST_F(Hub, AnEventWaitsForThePrecedingOneAndItsDressage)
{
    passTrainings(8);
    open();
    // Two steps from event 0 to event 2. Level names count from one, so event 2 is round 3 and
    // waits for the round 2 levels passed below.
    act("right");
    act("right");
    EXPECT_EQ(hub->eventIndex, 2);
    EXPECT_TRUE(hub->eventOpen);
    EXPECT_FALSE(hub->precedingDone);
    EXPECT_TRUE(hub->getInfoText() == text("cannot_go_contest_preceding"));
    EXPECT_EQ(blends(), "0.5 0.5 0.5");
    act("choseDressage");
    EXPECT_FALSE(hub->chosen);

    pass({"gp_J2", "gp_D2", "C2"});
    // Going away and back makes the screen judge the event again; the new passes are not looked at
    // until then.
    act("left");
    act("right");
    EXPECT_TRUE(hub->precedingDone);
    EXPECT_TRUE(hub->getInfoText().isEmpty());
    EXPECT_EQ(blends(), "1.0 0.5 0.5");
    // Float 13 at 11 lifts the dressage gate...
    theGame.setPersistentFloat(13, 11.0f);
    act("left");
    act("right");
    EXPECT_EQ(blends(), "1.0 1.0 1.0");
    // ... and the stage's, but not the preceding event's.
    act("right");
    act("right");
    EXPECT_EQ(hub->eventIndex, 4);
    // Only eight trainings are passed, so it is the float that opens this stage. Event 3, round 4,
    // has no passes yet and still holds the choice back.
    EXPECT_TRUE(hub->eventOpen);
    EXPECT_FALSE(hub->precedingDone);
    act("choseJumping");
    EXPECT_FALSE(hub->chosen);
    // A ridden dressage opens its jumping.
    theGame.setPersistentFloat(13, 0.0f);
    pass({"gp_J4", "gp_D4", "C4", "gp_t9", "gp_t10"});
    at("gp_D5");
    outputOf([&] { theResultsManager.setResultForCurrentLevel(0.0f, 60); });
    act("left");
    act("right");
    EXPECT_EQ(blends(), "1.0 1.0 1.0");
    act("choseCrossCountry");
    EXPECT_TRUE(hub->chosen);
    // The level name is the discipline's letter and the event index plus one: cross-country at
    // event 4 gives "C5".
    EXPECT_TRUE(hub->getContestLevelName() == eString("C5"));
    EXPECT_TRUE(hub->getContestTypeName() == hub->kindNames[CONTEST_CROSS_COUNTRY]);
}

TEST_F(Hub, TheStagesMessagesAndTheFinal)
{
    open();
    const struct
    {
        int event;
        const char* tag;
    } rows[] = {{1, "cannot_go_contest_2"}, {4, "cannot_go_contest_3"}, {7, "cannot_go_cci"}};
    for (const auto& r : rows)
    {
        // The rows are in rising order, so the loop only walks right and never needs the wrap: one
        // step to event 1, then three each to 4 and 7.
        while (hub->eventIndex != r.event)
            act("right");
        EXPECT_TRUE(hub->getInfoText() == text(r.tag)) << r.event;
    }
    // The final needs rounds 5 to 7 passed and 305 points, whatever the
    // trainings.
    for (const char* p : {"gp_j", "gp_d", "gp_c"})
        for (int n = 5; n <= 7; ++n)
            pass({(p + std::to_string(n)).c_str()});
    for (int n = 1; n <= 7; ++n)
        for (const char* p : {"j", "d", "c"})
        {
            // Records share their index with the level list, so a level's record is found through
            // the game's own lookup.
            eResultsManager::Record& r = theResultsManager.records[theGame.find((p + std::to_string(n)).c_str())];
            r.time = r.total = 50.0f;
            r.score = 0;
            r.medal = MEDAL_GOLD;
        }
    pass({"gp_J7", "gp_D7"});
    theResultsManager.computePlayerPoints();
    act("left");
    act("right");
    EXPECT_FALSE(hub->stageOpen[3]);
    // The records stay as they were for the check above and the points are computed again both
    // times, so this pass is what makes the difference.
    pass({"C7"});
    theResultsManager.computePlayerPoints();
    act("left");
    act("right");
    EXPECT_TRUE(hub->stageOpen[3]);
    // No training was passed, so the first stage is still closed although the final is open.
    EXPECT_FALSE(hub->stageOpen[0]);
    EXPECT_TRUE(hub->eventOpen);
}

TEST_F(Hub, BrowsingWrapsAndTheDemoStaysOnTheFirstEvent)
{
    open();
    act("left");
    EXPECT_EQ(hub->eventIndex, 7);
    act("right");
    EXPECT_EQ(hub->eventIndex, 0);
    theGlobalSettings.demo = true;
    act("right");
    act("right");
    EXPECT_EQ(hub->eventIndex, 0);
    act("left");
    EXPECT_EQ(hub->eventIndex, 0);
    // The old event's "show" plays backwards; its end brings the new one in.
    theGlobalSettings.demo = false;
    act("right");
    // eventIndex moves at once, but the name shown changes only after the old event has faded out,
    // which these updates cover.
    outputOf([&] { world->step(12); });
    EXPECT_TRUE(hub->getContestName() == hub->eventNames[1]);
}

TEST_F(Hub, MedalsShowTheChampionshipsResults)
{
    // The results are stored before the screen opens. 59 in the jumping earns gold and 57 in the
    // dressage bronze; the cross-country has no result and shows the empty medal.
    at("j1");
    outputOf([&] { theResultsManager.setResultForCurrentLevel(59.0f, 0); });
    at("d1");
    outputOf([&] { theResultsManager.setResultForCurrentLevel(0.0f, 57); });
    open();
    EXPECT_EQ(hub->getMedalImage(CONTEST_JUMPING)->getImage(), hub->getMedalMaterial(MEDAL_GOLD));
    EXPECT_EQ(hub->getMedalImage(CONTEST_DRESSAGE)->getImage(), hub->getMedalMaterial(MEDAL_BRONZE));
    EXPECT_EQ(hub->getMedalImage(CONTEST_CROSS_COUNTRY)->getImage(), hub->getMedalMaterial(MEDAL_NONE));
    // The eighth event's contests ("j8" ...) are not in the list: no medal.
    act("left");
    outputOf([&] { world->step(12); });
    EXPECT_EQ(hub->getMedalImage(CONTEST_JUMPING)->getImage(), hub->getMedalMaterial(MEDAL_NONE));
}

TEST_F(Hub, MultiplayerOpensEverythingAndShowsNoMedals)
{
    // The players and the sequence must exist before the screen opens. It is the running sequence
    // that makes a choice go out at once.
    outputOf([&] {
        theMetaGame.startMultiplayer();
        theMetaGame.addPlayer(u"A");
        theMetaGame.addPlayer(u"B");
        theMetaGame.playMultiplayerSequence();
    });
    open("multiplayer");
    EXPECT_EQ(hub->getMedalMaterial(MEDAL_GOLD), nullptr);
    EXPECT_EQ(hub->getMedalImage(CONTEST_JUMPING)->getImage(), nullptr);
    EXPECT_TRUE(hub->getInfoText().isEmpty());
    act("right");
    act("right");
    act("right");
    EXPECT_TRUE(hub->getInfoText().isEmpty());
    EXPECT_EQ(blends(), "1.0 1.0 1.0");
    // In a sequence the choice goes out at once; "show" closes the screen.
    act("choseJumping");
    EXPECT_EQ(events(), "contestChosenMultiplayer");
    EXPECT_TRUE(hub->closing);
    // Once closing is set, browsing is refused and the index stays at 3.
    act("left");
    EXPECT_EQ(hub->eventIndex, 3);
    outputOf([&] { world->step(20); });
    // The first message was cleared by the earlier events() call, so only the one sent at the end
    // of the closing is left.
    EXPECT_EQ(events(), "contestChosen");
}

TEST_F(Hub, BackLeavesWithoutAChoice)
{
    open();
    act("back");
    EXPECT_EQ(events(), "backPressed");
    // "backPressed" goes out at once and "closed" after the effect; between the two the screen no
    // longer browses.
    act("right");
    EXPECT_EQ(hub->eventIndex, 0);
    outputOf([&] { world->step(20); });
    EXPECT_EQ(events(), "closed");
}

TEST_F(Hub, ThePointerAndThePadChooseTheObservedNodes)
{
    passTrainings(5);
    open();
    // The pointer on a node for one update, then A pressed for one.
    auto pointAndPress = [&](const ePoint2& at, bool press) {
        ScreenWorld::point(at.x, at.y);
        outputOf([&] { world->step(); });
        if (!press)
            return;
        ScreenWorld::hold(PAD_ACCEPT, true);
        outputOf([&] { world->step(); });
        // The key goes up without an update of its own. The next call begins with an update, which
        // sees it released, so a later press counts as a new one.
        ScreenWorld::hold(PAD_ACCEPT, false);
    };
    const ePoint2 arrow = centre(node("right"));
    pointAndPress(arrow, true);
    EXPECT_EQ(hub->eventIndex, 1);
    outputOf([&] { world->step(12); });
    // Event 1 is closed: its dressage is drawn, half faded, and cannot be
    // chosen.
    eUITextArea* dressage = hub->getDisciplineText(CONTEST_DRESSAGE);
    // The place is taken once and used again for event 0, since the same text node serves
    // whichever event is shown.
    const ePoint2 d = centre(dressage);
    pointAndPress(d, false);
    EXPECT_FALSE(dressage->_selected);
    EXPECT_GT(dressage->getBlend(), 0.0f);
    pointAndPress(ePoint2(arrow.x - 1000.0f, arrow.y), false);
    pointAndPress(centre(node("left")), true);
    EXPECT_EQ(hub->eventIndex, 0);
    outputOf([&] { world->step(12); });
    // The open dressage of event 0 is chosen by the pointer.
    pointAndPress(d, false);
    EXPECT_TRUE(dressage->_selected);
    pointAndPress(d, true);
    EXPECT_TRUE(hub->chosen);
    EXPECT_EQ(hub->getContestType(), CONTEST_DRESSAGE);
}

TEST_F(Hub, ThePadTraversesTheObservedNodes)
{
    passTrainings(5);
    open("", 1);
    // The traversal starts on the left arrow; down the list to the dressage
    // (left, right, dressage, jumping, cross-country, back).
    EXPECT_STREQ(hub->getCurrentTraversed().c_str(), "left");
    for (int i = 0; i < 2; ++i)
    {
        // A negative second value pushes the stick down. It is centred for one update after each
        // push so that the next counts as a separate step: left to right, then right to the
        // dressage.
        ScreenWorld::stick(0.0f, -0.6f);
        outputOf([&] { world->step(); });
        ScreenWorld::stick(0.0f, 0.0f);
        outputOf([&] { world->step(); });
    }
    EXPECT_STREQ(hub->getCurrentTraversed().c_str(), "choseDressage");
    ScreenWorld::hold(PAD_ACCEPT, true);
    outputOf([&] { world->step(); });
    ScreenWorld::hold(PAD_ACCEPT, false);
    EXPECT_TRUE(hub->chosen);
    // The pad's right key browses. (A restart hides the screen until its
    // "show" plays.)
    outputOf([&] {
        // The restart also drops the choice just made, which would otherwise stand in the way of
        // browsing.
        hub->restart();
        hub->playEffect("show", eUIRoot::FORWARD, true);
        world->step();
    });
    ScreenWorld::hold(eUIRoot::BUTTON_RIGHT, true);
    outputOf([&] { world->step(); });
    ScreenWorld::hold(eUIRoot::BUTTON_RIGHT, false);
    EXPECT_EQ(hub->eventIndex, 1);
    // setCurrentTraversed and the grid move the pad's place.
    hub->setCurrentTraversed("back");
    EXPECT_STREQ(hub->getCurrentTraversed().c_str(), "back");
    hub->setTraversionType(eUIRoot::GRID);
    // Only the way up from "back" is defined, yet the last check goes down from "left" to "back":
    // the link works in both directions. In the list order, down from "left" would have led to
    // "right".
    hub->setGridDefinition("back", eUIRoot::DIR_UP, "left", true);
    ScreenWorld::stick(0.0f, 0.6f);
    outputOf([&] { world->step(); });
    ScreenWorld::stick(0.0f, 0.0f);
    outputOf([&] { world->step(); });
    EXPECT_STREQ(hub->getCurrentTraversed().c_str(), "left");
    ScreenWorld::stick(0.0f, -0.6f);
    outputOf([&] { world->step(); });
    EXPECT_STREQ(hub->getCurrentTraversed().c_str(), "back");
}
} // namespace
