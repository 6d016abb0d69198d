// The 3-D save-slot chooser over slot files written by the game's own
// autosaver: play times, damaged and absent slots, the rider dressed from
// each save, navigation with its beam, starting, loading and erasing.
#include "engine/ui/UIScreenWorld.h"

#include "DressedActor.h"
#include "game/custom/Customizator.h"
#include "game/screens/UISlotSelection.h"
#include "game/shell/Autosaver.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UITextArea.h"

#include <fstream>
#include <memory>

namespace
{
// Writes real save files, opens the slot chooser over them and checks what the stands, the beam,
// the texts and the script get to see. A test calls save() and damage() first, then open(), which
// builds and begins the world, then load(), which makes the screen read the slots; act() drives it
// from there. Messages to the beam and to the script go into one shared list, so their relative
// order can be checked, and heard() empties it on reading. The fixture replaces the game's level
// list and restores it afterwards.
std::string node(const char* type, const std::string& name)
{
    return std::string("    <item value=\"") + type + "\">\n      <property name=\"_name\" type=\"string\" value=\"" +
           name + "\"/>\n    </item>\n";
}

// The effects all blend node 0 for a duration of 1; they differ in name alone, which is what the
// screen asks for.
std::string effect(const std::string& name)
{
    return "    <item value=\"eUIBlendEffect\">\n      <property name=\"_name\" type=\"string\" value=\"" + name +
           "\"/>\n      <property name=\"_node\" type=\"weakPtr\" value=\"$._nodes[0]\"/>\n"
           "      <property name=\"_duration\" type=\"float\" value=\"1\"/>\n    </item>\n";
}

std::string slotLayout()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<object type=\"eUIAsset\">\n"
                    "  <property name=\"_nodes\" type=\"objectRef[]\">\n";
    // "arrow" has to stay the first node, because the effects refer to $._nodes[0].
    s += node("eUIImage", "arrow") + node("eUITextArea", "time") + node("eUIButton", "start");
    for (int n = 0; n < 5; ++n)
        s += node("eUITextArea", "slot" + std::to_string(n) + ".text");
    s += "  </property>\n  <property name=\"_effects\" type=\"objectRef[]\">\n";
    for (const char* e : {"show_right", "show_left", "arrow_resize", "show_confirmation"})
        s += effect(e);
    for (int n = 0; n < 5; ++n)
        s += effect("show_erase" + std::to_string(n));
    return s + "  </property>\n</object>\n";
}

std::vector<std::string> theHeard;
// Leaves out "action" and "endPlayEffect", so that expected strings list just the messages meant
// for the beam or the script, such as "beam:showMe".
void hear(const char* who, eMsg* msg)
{
    if (msg->name != "action" && msg->name != "endPlayEffect")
        theHeard.push_back(std::string(who) + ":" + msg->name.c_str());
}
int beamHears(eObject*, eMsg* msg)
{
    hear("beam", msg);
    return -1;
}
int scriptHears(eObject*, eMsg* msg)
{
    hear("script", msg);
    return -1;
}

class SlotChooser : public SaveFolder
{
protected:
    // Copied while the fixture is constructed, which happens before SetUp replaces the list and
    // the current level.
    eArray<eRef<eLevelDesc>> savedLevels = theGame.spLevels;
    int savedLevel = theGame.getCurrentLevel();
    std::unique_ptr<ScreenWorld> world;
    // Holds the stands in pairs once open() has filled it: index 2n is the rider's stand of slot n
    // and 2n + 1 its empty stand, so slots[4] belongs to slot 2.
    std::vector<std::unique_ptr<DressedActor>> slots;
    std::unique_ptr<CompiledScript> beamScript;
    eRef<Actor> beam;
    eUISlotSelection* screen = nullptr;

    void SetUp() override
    {
        SaveFolder::SetUp();
        addDemoBanksToManager();
        // "menu" at index 0 becomes the current level; "hub" has to be in the list because
        // starting an occupied slot asks for it by name.
        const char* names[] = {"menu", "hub"};
        theGame.spLevels.empty();
        for (const char* n : names)
        {
            eRef<eLevelDesc> level = new eLevelDesc();
            level->_name = n;
            theGame.spLevels.add(level);
        }
        theGame.setCurrentLevel(0);
        theGame.newGame();
        theHeard.clear();
    }
    // Takes the actors out of the scene while the world that owns the scene still exists, so this
    // has to come before world.reset(). The base class is torn down last.
    void TearDown() override
    {
        for (auto& s : slots)
        {
            s->actor->end();
            world->scene->detachChild(s->actor);
        }
        slots.clear();
        // Null when the test opened the screen without actors.
        if (beam)
            world->scene->detachChild(beam.get());
        world.reset();
        // Undoes the disable() of the test with a disabled save session, so that later tests can
        // save again.
        theGame.enable();
        theGame.spLevels = savedLevels;
        theGame.setCurrentLevel(savedLevel);
        theGame.newGame();
        SaveFolder::TearDown();
    }
    // A save in slot n made by the game's own autosaver.
    void save(int n, float seconds, bool girl = false, std::initializer_list<int> look = {})
    {
        // Starts from a new game so that nothing of an earlier save gets into this one; the
        // newGame() at the end does the same for whatever follows.
        theGame.newGame();
        // The ticked seconds become the slot's play time: 7530 seconds are later shown as "2:05".
        theGame.gameTick(seconds);
        // Persistent float 8 carries the rider: 1 comes back as girlAvatar true, 0 as false.
        theGame.setPersistentFloat(8, girl ? 1.0f : 0.0f);
        // Without a look no selection is stored at all, which is how a test gets a slot that keeps
        // the default.
        if (look.size())
        {
            int sel[CUSTOMIZATION_SELECTION_SIZE];
            fillSelection(sel, look);
            eCustomizator::storeSelection(eString("My_Avatar"), sel);
        }
        emc::DeviceStatusEnum status = emc::STATUS_NONE;
        // The status leaves the lambda by reference, and the captured output is kept to explain a
        // failure.
        const std::string out = printedBy([&] { status = theAutosaver.saveGame(unsigned(n), true); });
        EXPECT_EQ(status, emc::STATUS_NORMAL) << out;
        theGame.newGame();
    }
    // Slots count from 0 and files from 1, so damage(3) overwrites file "4". The old content is
    // cut away first, leaving a few bytes of text.
    void damage(int n)
    {
        std::ofstream(path(std::to_string(n + 1).c_str()), std::ios::binary | std::ios::trunc) << "not a save";
    }
    // Returns the text of a fatal error raised by begin(), or "<no fatal error>". Layout and
    // actors have to be in place before begin(), and screen is set after it.
    std::string open(const char* source = "actor Slots {\n  gadget ePadGadget pad\n  gadget eUISlotSelection slots\n"
                                          "  prop slots.rootAssetFilename = \"ui/slots.exui\"\n}\n",
                     bool withActors = true)
    {
        freshDevice(); // sees the files as a new run would
        world = std::make_unique<ScreenWorld>(source, false);
        EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/slots.exui", slotLayout()));
        if (withActors)
        {
            for (int n = 0; n < 5; ++n)
            {
                slots.push_back(std::make_unique<DressedActor>(world->scene.get(), "slot" + std::to_string(n)));
                // The screen finds its stands by name, so both names of a pair carry the slot
                // number.
                slots.push_back(std::make_unique<DressedActor>(world->scene.get(), "empty_slot" + std::to_string(n)));
            }
            beamScript = std::make_unique<CompiledScript>("actor Beam {\n}\n");
            beam = beamScript->actor.get();
            beam->setName("+slot_selection_beam");
            world->scene->attachChild(beam.get(), -1);
            // The beam is listened to before begin() and the script after it. The "hideMe" sent at
            // start is therefore heard, while messages the script gets during begin() are not.
            beam->addListener(nullptr, beamHears, nullptr, nullptr);
        }
        std::string out;
        printedBy([&] { out = FATAL_TEXT(world->begin()); });
        world->actor->addListener(nullptr, scriptHears, nullptr, nullptr);
        screen = world->gadget<eUISlotSelection>();
        return out;
    }
    std::string load()
    {
        return printedBy([&] { screen->loadStates(); });
    }
    void act(const char* action)
    {
        printedBy([&] { screen->processAction(eString(action)); });
    }
    // Clears the list as it reads it, so a result covers just the time since the previous call.
    // Tests also call it and drop the result to forget what came before.
    std::string heard()
    {
        std::string s;
        for (const std::string& h : theHeard)
            s += (s.empty() ? "" : " ") + h;
        theHeard.clear();
        return s;
    }
    std::string texts() const
    {
        std::string s;
        for (int i = 0; i < screen->getNumEntries(); ++i)
            s += (i ? " " : "") + std::string(screen->getEntry(i).timeText.c_str());
        return s;
    }
    // Narrowing each wide character to char loses nothing here, as the times consist of digits,
    // colons, question marks and dashes.
    std::string timeShown() const
    {
        const eStringW t = static_cast<eUITextArea*>(screen->findNode("time"))->getText();
        std::string s;
        for (int i = 0; i < t.length(); ++i)
            s += char(t.c_str()[i]);
        return s;
    }
    // Valid only after open() with actors, for n from 0 to 4.
    Actor* slotActor(int n) const { return slots[size_t(2 * n)]->actor; }
    Actor* emptyActor(int n) const { return slots[size_t(2 * n + 1)]->actor; }
    bool shown(Actor* a) const { return a->isEnabled() && a->isVisible(); }
};
} // namespace

TEST_F(SlotChooser, EachSlotShowsItsPlayTimeOrItsState)
{
    // 125 minutes and 30 seconds show as "2:05": the half minute is dropped.
    save(0, 125 * 60.0f + 30.0f);
    save(1, 59 * 60.0f);
    // 20 seconds show as "0:01", so a saved game never reads as zero minutes in this case.
    save(2, 20.0f);
    save(3, 600.0f);
    damage(3);
    ASSERT_EQ(open(), "<no fatal error>");
    EXPECT_EQ(heard(), "beam:hideMe");
    const std::string out = load();
    EXPECT_EQ(texts(), "2:05 0:59 0:01 ?:?? ------");
    EXPECT_NE(out.find("INFO: eUISlotSelection::loadStates(): "), std::string::npos) << out;
    // Four files exist, but the damaged one is not counted as active.
    EXPECT_NE(out.find(" seconds, 3 active slots\n"), std::string::npos) << out;
    for (int n = 0; n < 5; ++n)
    {
        // The damaged slot 3 shows the rider's stand, not the empty one; slot 4 alone is treated
        // as empty.
        EXPECT_EQ(shown(slotActor(n)), n < 4) << n;
        EXPECT_EQ(shown(emptyActor(n)), n == 4) << n;
    }
    EXPECT_FALSE(screen->noSaves());
    // Reading the slots leaves a new game and no active slot behind.
    EXPECT_EQ(theMC->getActiveProfile(), -1);
    // The total time is in minutes and a new game already reports 1.
    EXPECT_EQ(theGame.getGameTotalTime(), 1);
    EXPECT_EQ(timeShown(), "2:05");
    EXPECT_EQ(heard(), "beam:showMe");
    EXPECT_EQ(beam->getPos().x, slotActor(0)->getPos().x);

    printedBy([&] { screen->hideAll(); });
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(shown(slotActor(n)) || shown(emptyActor(n))) << n;
    // Brings back the stand that fits each slot rather than both: the rider's for slot 3, the
    // empty one for slot 4.
    printedBy([&] { screen->showAll(); });
    EXPECT_TRUE(shown(slotActor(3)));
    EXPECT_TRUE(shown(emptyActor(4)));
    EXPECT_FALSE(shown(slotActor(4)));
}

TEST_F(SlotChooser, EachStandWearsTheSavedRidersLook)
{
    save(0, 60.0f, true, {1, 2, 0, 1, 1});
    save(1, 60.0f, false, {0, 1});
    save(2, 60.0f, false); // no look saved: the bank's default stays
    open();
    load();
    EXPECT_TRUE(screen->getEntry(0).girlAvatar);
    EXPECT_FALSE(screen->getEntry(1).girlAvatar);
    // slots[0] and slots[2] are the riders' stands of slots 0 and 1.
    EXPECT_EQ(std::string(slots[0]->look->bank->name.c_str()), std::string(bankName("characters\\Girl_avatar").c_str()));
    EXPECT_EQ(std::string(slots[2]->look->bank->name.c_str()), std::string(bankName("characters\\Boy_avatar").c_str()));
    EXPECT_EQ(slots[0]->look->state.selection[1], 2);
    EXPECT_EQ(slots[2]->look->state.selection[1], 1);
    // The default look, not another slot's.
    eCustomizationState defaults;
    // Asks the stand for its default look and compares the first two choices, the ones that slots
    // 0 and 1 set to other values.
    slots[4]->look->getSelection(defaults);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(slots[4]->look->state.selection[i], defaults.selection[i]) << i;
    // Nothing of the last save is left in the level list.
    int sel[CUSTOMIZATION_SELECTION_SIZE];
    // False means that no selection is stored under this name any more.
    EXPECT_FALSE(eCustomizator::loadSelection(eString("My_Avatar"), sel));
}

TEST_F(SlotChooser, NavigationStopsAtTheEndsAndRefreshesEverything)
{
    // Slot 0 stays empty, so moving between the first two slots switches between the new-game and
    // the load state.
    save(1, 125 * 60.0f);
    open();
    // Nothing to navigate before the slots are read.
    act("left");
    act("start");
    act("erase0");
    EXPECT_EQ(screen->getSelection(), 0);
    EXPECT_FALSE(screen->isConfirmationShown());
    heard();
    load();
    heard();
    // Arrow positions for slots 0 and 1: 113 apart in x, with the same y.
    const ePoint2 arrowAt[] = {ePoint2(-230, 117), ePoint2(-117, 117)};
    act("left");
    EXPECT_EQ(screen->getSelection(), 0);
    // At the left end the selection stays, yet the refresh still runs and the beam is told to show
    // itself again.
    EXPECT_EQ(heard(), "beam:showMe");
    EXPECT_EQ(screen->findNode("arrow")->getLocalPosition().x, arrowAt[0].x);
    EXPECT_EQ(timeShown(), "------");
    EXPECT_EQ(std::string(static_cast<eUIButton*>(screen->findNode("start"))->_tag.c_str()), "startmenu_new_game");
    act("right");
    EXPECT_EQ(screen->findNode("arrow")->getLocalPosition().x, arrowAt[1].x);
    EXPECT_EQ(screen->findNode("arrow")->getLocalPosition().y, arrowAt[1].y);
    EXPECT_EQ(timeShown(), "2:05");
    EXPECT_EQ(std::string(static_cast<eUIButton*>(screen->findNode("start"))->_tag.c_str()), "button_load");
    // Starting from slot 1, three of these moves reach slot 4 and the other two have no effect on
    // the selection.
    for (int i = 0; i < 5; ++i)
        act("right");
    EXPECT_EQ(screen->getSelection(), 4);
    EXPECT_EQ(beam->getPos().x, slotActor(4)->getPos().x);
    heard();
    act("right");
    EXPECT_EQ(screen->getSelection(), 4);
    EXPECT_EQ(heard(), "beam:showMe");

    // The pad's left button acts when it is let go.
    ScreenWorld::hold(eUISlotSelection::BUTTON_LEFT, true);
    // With the button still down nothing moves; the step after the release changes 4 to 3.
    world->step(1);
    EXPECT_EQ(screen->getSelection(), 4);
    ScreenWorld::hold(eUISlotSelection::BUTTON_LEFT, false);
    printedBy([&] { world->step(1); });
    EXPECT_EQ(screen->getSelection(), 3);

    // A released A picks the stand under the pointer, empty or not; none
    // under it keeps the selection.
    auto pressA = [&] {
        // Takes one step with the button down and one with it up, since the screen needs to see
        // the change between them.
        ScreenWorld::hold(eUISlotSelection::BUTTON_A, true);
        printedBy([&] { world->step(1); });
        ScreenWorld::hold(eUISlotSelection::BUTTON_A, false);
        printedBy([&] { world->step(1); });
    };
    pressA();
    EXPECT_EQ(screen->getSelection(), 3);
    // Sets the flag by hand, standing in for the pointer resting on slot 2's empty stand.
    emptyActor(2)->actorFlags |= Actor::SELECTED;
    pressA();
    EXPECT_EQ(screen->getSelection(), 2);
    // Moves back to slot 3, so that a press on the flagged stand of slot 2 would be noticed if it
    // got through.
    act("right");
    act("erase");
    pressA(); // not while the question is open
    EXPECT_EQ(screen->getSelection(), 3);
    emptyActor(2)->actorFlags &= ~unsigned(Actor::SELECTED);
}

TEST_F(SlotChooser, ErasingAsksFirstAndRemovesOnlyThatSlot)
{
    save(0, 60.0f);
    save(1, 120.0f);
    open();
    load();
    act("right");
    heard();
    act("erase4"); // the number is not read: the selected slot is erased
    EXPECT_TRUE(screen->isConfirmationShown());
    EXPECT_EQ(heard(), "script:disableSelection");
    // While the question is open these neither move the selection nor send a message, and "erase1"
    // does not ask again.
    for (const char* ignored : {"left", "right", "start", "erase1"})
        act(ignored);
    EXPECT_EQ(screen->getSelection(), 1);
    EXPECT_EQ(heard(), "");
    act("no");
    EXPECT_FALSE(screen->isConfirmationShown());
    EXPECT_EQ(heard(), "script:enableSelection");
    // Slot 1 is file "2"; after "no" it still has its full size.
    EXPECT_EQ(fileBytes(path("2")).size(), 819200u);

    // Opens the same question as the "erase" action does.
    printedBy([&] { screen->processEraseCurrent(); });
    EXPECT_TRUE(screen->isConfirmationShown());
    act("yes");
    EXPECT_FALSE(screen->isConfirmationShown());
    EXPECT_FALSE(std::filesystem::exists(path("2")));
    EXPECT_EQ(fileBytes(path("1")).size(), 819200u);
    EXPECT_EQ(texts(), "0:01 ------ ------ ------ ------");
    EXPECT_TRUE(shown(emptyActor(1)));
    // The script stops selection when the question opens and gets it back last, after the refresh
    // has shown the beam again.
    EXPECT_EQ(heard(), "script:disableSelection beam:showMe script:enableSelection");
}

TEST_F(SlotChooser, StartBeginsANewGameOrLoadsTheSlotIntoTheHub)
{
    save(1, 180.0f);
    save(2, 60.0f);
    damage(2);
    open();
    load();
    heard();
    // An empty slot: the script starts the new game in it.
    act("start");
    // Nothing is loaded, but the empty slot becomes the active profile, so later saves go there.
    EXPECT_EQ(theMC->getActiveProfile(), 0);
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(std::string(world->screen()->getActionID().c_str()), "start");
    // An occupied one loads and asks for the hub.
    act("right");
    std::string out;
    out = printedBy([&] { screen->processAction("start"); });
    EXPECT_EQ(theMC->getActiveProfile(), 1);
    // The 180 seconds saved in slot 1 come back as 3 minutes.
    EXPECT_EQ(theGame.getGameTotalTime(), 3);
    EXPECT_EQ(out.find("Level 'hub' not found"), std::string::npos) << out;
    // A damaged one tries again and tells the script.
    act("right");
    heard();
    act("start");
    EXPECT_EQ(heard(), "script:failedToLoad");
}

TEST_F(SlotChooser, ADisabledSaveSessionShowsFiveEmptySlots)
{
    save(0, 600.0f);
    open();
    // Comes after open() and before load(), so the slots are read with the session disabled. Slot
    // 0 then looks empty although its file stays untouched.
    theGame.disable();
    load();
    EXPECT_EQ(texts(), "------ ------ ------ ------ ------");
    EXPECT_TRUE(screen->noSaves());
    EXPECT_EQ(fileBytes(path("1")).size(), 819200u);
}

TEST_F(SlotChooser, MissingActorsAreAbsentButThePadGadgetIsNeeded)
{
    save(0, 60.0f);
    open("actor Slots {\n  gadget ePadGadget pad\n  gadget eUISlotSelection slots\n"
         "  prop slots.rootAssetFilename = \"ui/slots.exui\"\n}\n",
         false);
    load();
    act("right");
    // Moving there and back has to work without stands to place the beam at.
    act("left");
    EXPECT_EQ(texts(), "0:01 ------ ------ ------ ------");
    EXPECT_EQ(screen->getBeam(), nullptr);
    // Destroys the first world before open() builds the second; the assignment in open() alone
    // would construct the new one while the old one still existed.
    world.reset();
    // The same actor without its pad gadget: begin() ends in a fatal error, which open() returns
    // as text.
    const std::string fatal = open("actor Slots {\n  gadget eUISlotSelection slots\n"
                                   "  prop slots.rootAssetFilename = \"ui/slots.exui\"\n}\n",
                                   false);
    EXPECT_NE(fatal.find("Need ePadGadget..."), std::string::npos) << fatal;
}
