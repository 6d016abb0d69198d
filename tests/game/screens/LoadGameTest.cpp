// The save-slot screen: which slots each mode lets the player choose, the
// events that follow, the information panel's texts, the title by level,
// the closing animation after "back" and "ok", the pad's first selection
// and a damaged slot.
#include "FrontEndWorld.h"

#include "game/screens/UILoadGame.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

namespace
{
// Drives the save-slot screen the way a script and a player would, then reads back its nodes and
// the events it sent. openSlots builds the screen from actor source in the wanted mode and
// normally plays its opening to the end. name fills slots as the script does, and act delivers a
// press by its action name. events() hands over what arrived since its last call, so the tests
// also call it just to drop events they don't care about. Confirming and going back are announced
// only after a closing animation, which is why those tests step until the event comes.
class LoadGame : public FrontEnd
{
protected:
    eUILoadGame* screen = nullptr;

    void openSlots(bool loadMode, int controlType = 0, bool shown = true)
    {
        theGlobalSettings.controlType = controlType;
        const std::string source = std::string("actor Slots {\n  gadget eUILoadGame slots\n") +
                                   "  prop slots.isLoadMode = " + (loadMode ? "true" : "false") + "\n}\n";
        screen = open<eUILoadGame>(source);
        ASSERT_NE(screen, nullptr);
        // Left unshown for tests that must fill slots before the opening, or start the opening
        // themselves.
        if (!shown)
            return;
        outputOf([&] { screen->playEffect("show", eUIRoot::FORWARD, true); });
        step(80);
        // Drops whatever the opening sent, so a test's first check sees only its own events.
        events();
    }
    void act(const std::string& action)
    {
        outputOf([&] { screen->processAction(action.c_str()); });
    }
    void name(int slot, const char* profile)
    {
        outputOf([&] { screen->setSlotName(slot, eStringW(profile)); });
    }
    std::string markers() const
    {
        std::string s;
        // One character per slot, so a single comparison also proves that no other slot is marked:
        // slot 4 alone gives "....*.".
        for (int i = 0; i < eUILoadGame::NUM_SLOTS; ++i)
            s += screen->getMarker(i)->_blend > 0.5f ? '*' : '.';
        return s;
    }
    // Steps until the event arrives; the number of steps, or -1.
    int stepsUntil(const std::string& event, int limit = 200)
    {
        for (int n = 1; n <= limit; ++n)
        {
            step();
            // Compares all that one step brought, so the event must arrive alone in its step. Each
            // call consumes what it reads, and other events met on the way are lost.
            if (events() == event)
                return n;
        }
        return -1;
    }
};

TEST_F(LoadGame, EachModePressesItsSlots)
{
    // New-game mode takes any slot, named or not; load mode takes only a named one.
    const struct
    {
        bool loadMode;
        int slot;
        bool named;
        bool chosen;
    } cases[] = {
        {false, 0, false, true}, {false, 5, false, true}, {false, 3, true, true},
        {true, 0, false, false}, {true, 5, false, false}, {true, 3, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.loadMode) + " slot " + std::to_string(c.slot));
        openSlots(c.loadMode);
        if (c.named)
            name(c.slot, "Anna");
        act(eUILoadGame::pressName(c.slot).c_str());
        // A refused press leaves the selection at -1, sends nothing and lights neither the marker
        // nor OK.
        EXPECT_EQ(screen->getSelectedSlot(), c.chosen ? c.slot : -1);
        EXPECT_EQ(events(), c.chosen ? "slotSelected" : "");
        EXPECT_EQ(screen->getMarker(c.slot)->_blend, c.chosen ? 1.0f : 0.0f);
        EXPECT_EQ(screen->getOkButton()->_blend, c.chosen ? 1.0f : 0.0f);
    }
}

TEST_F(LoadGame, AnOccupiedSlotStartsANewGameLikeAnEmptyOne)
{
    openSlots(false);
    name(1, "Anna");
    act("pressedSlot1");
    act("pressedSlot4");
    EXPECT_EQ(markers(), "....*.");
    EXPECT_EQ(events(), "slotSelected slotSelected");
    // Slot 4 holds the selection by now, so this press moves it back to slot 1. A press on the
    // slot already selected would confirm instead.
    act("pressedSlot1");
    EXPECT_EQ(markers(), ".*....");
    events();
    act("ok");
    EXPECT_GT(stepsUntil("selectionConfirmed"), 0);
    EXPECT_EQ(screen->getSelectedSlot(), 1);
}

TEST_F(LoadGame, ThePointerPressesOnlyNamedSlotsInLoadMode)
{
    openSlots(true);
    name(2, "Anna");
    click(screen->getSlotText(0)->getParent());
    EXPECT_EQ(screen->getSelectedSlot(), -1);
    click(screen->getSlotText(2)->getParent());
    EXPECT_EQ(screen->getSelectedSlot(), 2);
    // A single event for both clicks: the one on the empty slot 0 sent none.
    EXPECT_EQ(events(), "slotSelected");
}

TEST_F(LoadGame, ThePanelShowsWhatTheScriptGives)
{
    openSlots(true);
    // Out of range: nothing changes, nothing breaks.
    name(6, "Six");
    name(-1, "Minus");
    // Valid slots are 0 to 5, so names given to 6 and -1 must not have landed in any of them.
    for (int i = 0; i < eUILoadGame::NUM_SLOTS; ++i)
    {
        EXPECT_FALSE(screen->isOccupied(i));
        EXPECT_TRUE(screen->getSlotText(i)->getText() == text("savegame_empty_slot"));
    }
    // Medal counts lose their fraction, 2.9 showing as "2", and a negative count is shown as it
    // is.
    outputOf([&] { screen->setInfoMedals(2.9f, -1.0f, 0.0f); });
    EXPECT_EQ(utf8(screen->getMedalText(0)->getText()), "2");
    EXPECT_EQ(utf8(screen->getMedalText(1)->getText()), "-1");
    EXPECT_EQ(utf8(screen->getMedalText(2)->getText()), "0");
    // Difficulty isn't cut to a whole number as the medals are: 0.5 is already professional, where
    // cutting would give amateur. Values outside 0 to 2 fall back to amateur.
    const struct
    {
        float value;
        const char* tag;
    } difficulties[] = {{1.0f, "slot_selection_difficulty_professional"},
                        {0.5f, "slot_selection_difficulty_professional"},
                        {0.0f, "slot_selection_difficulty_amateur"},
                        {3.0f, "slot_selection_difficulty_amateur"},
                        {-1.0f, "slot_selection_difficulty_amateur"},
                        {2.0f, "slot_selection_difficulty_expert"}};
    for (const auto& d : difficulties)
    {
        outputOf([&] { screen->setInfoDifficulty(d.value); });
        EXPECT_TRUE(screen->getDifficultyText()->getText() == text(d.tag)) << d.value;
    }
    outputOf([&] {
        screen->setInfoVisible(true);
        screen->setInfoName(eStringW("Anna"));
    });
    EXPECT_EQ(screen->getInfoArea()->_blend, 1.0f);
    EXPECT_EQ(utf8(screen->getInfoNameText()->getText()), "Anna");
}

TEST_F(LoadGame, TheTitleFollowsModeAndLevel)
{
    // Only the new-game title depends on the level. The back button depends on the level alone and
    // shows just at the start level.
    const struct
    {
        bool loadMode;
        const char* level;
        const char* tag;
        float back;
    } cases[] = {{false, "sp_start", "slot_selection_new_game", 1.0f},
                 {false, "gallery", "select_slot_progress", 0.0f},
                 {true, "sp_start", "slot_selection_load_game", 1.0f},
                 {true, "gallery", "slot_selection_load_game", 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        atLevel(c.level);
        openSlots(c.loadMode);
        EXPECT_TRUE(screen->getTitleText()->getText() == text(c.tag));
        EXPECT_EQ(screen->getBackButton()->_blend, c.back);
    }
}

TEST_F(LoadGame, BackPlaysTheWholeClosingAndOkReversesFromWhereItStands)
{
    atLevel("sp_start");
    openSlots(false, 0, false);
    int steps[2];
    // Both passes restart the screen and play four steps of the opening, so the two closings begin
    // from the same point and their lengths can be compared.
    for (int ok = 0; ok < 2; ++ok)
    {
        outputOf([&] {
            screen->restart();
            screen->playEffect("show", eUIRoot::FORWARD, true);
        });
        step(4);
        events();
        act(ok ? "ok" : "back");
        steps[ok] = stepsUntil(ok ? "selectionConfirmed" : "back");
    }
    // Checked first because a missing event gives -1, which would make the comparison below far
    // too easy to pass.
    EXPECT_GT(steps[1], 0);
    // From the end of the opening: longer than the four steps played.
    EXPECT_GT(steps[0], steps[1] + 4);
}

TEST_F(LoadGame, ThePadSelectsTheFirstSlotOnceShown)
{
    // The back button is visible only at the start level, so it can take the selection here.
    atLevel("sp_start");
    // Load mode with no saves: the back button.
    openSlots(true, 1);
    EXPECT_EQ(screen->getCurrentTraversed(), "back");
    // Load mode: the first named slot, whose selection tells the script.
    openSlots(true, 1, false);
    outputOf([&] { screen->restart(); });
    // Named between the restart and the opening, since the first selection is made as the screen
    // is shown. With 3 and 4 both filled, the lower one wins.
    name(3, "Anna");
    name(4, "Ben");
    outputOf([&] { screen->playEffect("show", eUIRoot::FORWARD, true); });
    step(80);
    EXPECT_EQ(screen->getCurrentTraversed(), "pressedSlot3");
    EXPECT_EQ(screen->getSelectedSlot(), 3);
    EXPECT_EQ(events(), "slotSelected");
    // Pressing the selected slot again confirms.
    act("pressedSlot3");
    EXPECT_GT(stepsUntil("selectionConfirmed"), 0);
    // New-game mode: the first empty slot.
    openSlots(false, 1, false);
    outputOf([&] { screen->restart(); });
    name(0, "Anna");
    outputOf([&] { screen->playEffect("show", eUIRoot::FORWARD, true); });
    step(80);
    EXPECT_EQ(screen->getSelectedSlot(), 1);
    // Here the first selection is made silently, unlike in load mode, where it sends slotSelected.
    EXPECT_EQ(events(), "");
}

TEST_F(LoadGame, ADamagedSlotIsRedAndOccupied)
{
    for (const char* p : {"wii", "xbox"})
    {
        SCOPED_TRACE(p);
        platform(p);
        openSlots(true);
        // This name marks a damaged save. The slot counts as occupied, which is what lets load
        // mode select it below, and its text is the Xbox message or nothing on the Wii.
        name(2, "#corrupted#");
        EXPECT_TRUE(screen->isOccupied(2));
        EXPECT_TRUE(screen->getSlotText(2)->getText() ==
                    (std::string(p) == "xbox" ? text("xbox_snamecorrupted") : eStringW()));
        const ePoint4 red = screen->getSlotText(2)->getFontColor();
        EXPECT_EQ(red.x, 1.0f);
        EXPECT_EQ(red.y, 0.0f);
        act("pressedSlot2");
        EXPECT_EQ(screen->getSelectedSlot(), 2);
    }
}
} // namespace
