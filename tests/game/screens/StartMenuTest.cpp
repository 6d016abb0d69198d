// The start menu: its entries on each platform setting, the frame's width,
// the demo's disabled entries, what the pointer and the pad choose, and the
// logos on a wide screen.
#include "FrontEndWorld.h"

#include "game/screens/UIStartMenu.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UITextArea.h"

#include <cmath>

namespace
{
// Opens the start menu under a chosen platform setting, plays its "show" effect and takes 60 steps
// before checking layout or input. Platform, demo flag and screen width are global settings, so a
// test sets them before openMenu(). Choices are made by clicking an entry and read back with
// getOptionSelected().
const char* const kMenuActor = "actor Menu {\n  gadget eUIStartMenu menu\n}\n";

class StartMenu : public FrontEnd
{
protected:
    eUIStartMenu* menu = nullptr;

    // A failed ASSERT leaves this method but not the test that called it.
    void openMenu()
    {
        menu = open<eUIStartMenu>(kMenuActor);
        ASSERT_NE(menu, nullptr);
        outputOf([&] { menu->playEffect("show", eUIRoot::FORWARD, true); });
        step(60);
    }
    // Presses A with the pointer over the entry's text.
    void click(int entry) { FrontEnd::click(menu->getEntry(entry), 0.25f); }
};

TEST_F(StartMenu, EntriesStepAndFrameOnEachSetting)
{
    const struct
    {
        const char* platform;
        int entries;
        // Distance between entries as a share of the row area. Six entries at 0.13 put the last at
        // 0.65, five at 0.155 put it at 0.62, so both lists take up nearly the same height.
        float step;
    } cases[] = {{"wii", 5, 0.155f}, {"xbox", 5, 0.155f}, {"pc", 6, 0.13f}};
    // Negative until the first setting has been measured; the later ones are compared with it.
    float frameWidth = -1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.platform);
        platform(c.platform);
        openMenu();
        ASSERT_EQ(menu->getNumEntries(), c.entries);
        EXPECT_EQ(menu->getStep(), c.step);
        // The steps are scaled by 0.7 of the screen height: entry 2 on "pc" sits 0.26 * 0.7 =
        // 0.182 of that height below entry 0.
        const float rowHeight = 0.7f * ORTHO_H;
        const float top = menu->getEntry(0)->getLeftTopBasePlusMod().y;
        for (int i = 0; i < c.entries; ++i)
        {
            // Index 5 exists just in the "pc" case, so the exit text is expected there alone.
            EXPECT_TRUE(menu->getEntry(i)->getText() == text(i == 5 ? "startmenu_exit" : i == 0 ? "startmenu_new_game"
                                                            : i == 1 ? "startmenu_load_game"
                                                            : i == 2 ? "startmenu_multiplayer"
                                                            : i == 3 ? "options"
                                                                     : "credits"));
            EXPECT_NEAR(menu->getEntry(i)->getLeftTopBasePlusMod().y - top, c.step * float(i) * rowHeight, 0.01f);
        }
        // Every setting measures all six texts, the exit among them: one
        // width everywhere.
        const float w = menu->getMenuArea()->getMaxSpace().x;
        // The area is 3 units narrower than the widest text: a text of 100 gives 97.
        EXPECT_NEAR(w, menu->getWidestText() - 3.0f, 0.01f);
        if (frameWidth >= 0.0f)
        {
            EXPECT_EQ(w, frameWidth);
        }
        frameWidth = w;
        // Measures the six texts again at scale 0.5 and expects the menu to have found the same
        // maximum.
        float widest = 0.0f;
        for (const char* tag : {"credits", "startmenu_new_game", "startmenu_load_game", "startmenu_multiplayer",
                                "options", "startmenu_exit"})
            widest = std::max(widest, theTextFont->getTextScreenWidth(text(tag).c_str(), 0.5f));
        EXPECT_EQ(menu->getWidestText(), widest);
        EXPECT_GT(widest, 0.0f);
    }
}

TEST_F(StartMenu, ThePointerChoosesAndTheScreenKeepsTheLatest)
{
    platform("wii");
    openMenu();
    EXPECT_EQ(menu->getOptionSelected(), "");
    click(3);
    EXPECT_EQ(menu->getOptionSelected(), "options");
    // The choice plays "show" backwards; no "action" reaches the script.
    EXPECT_EQ(menu->getNumPlayedEffects(), 1);
    EXPECT_EQ(menu->getPlayedEffect(0).direction, int(eUIRoot::BACKWARD));
    EXPECT_EQ(menu->getActionID(), "");
    // Replayed by the script, then another entry.
    outputOf([&] { menu->playEffect("show", eUIRoot::FORWARD, true); });
    step(60);
    click(4);
    EXPECT_EQ(menu->getOptionSelected(), "credits");
    // The pad's confirm and back choose nothing and play nothing.
    outputOf([&] { menu->playEffect("show", eUIRoot::FORWARD, true); });
    step(60);
    // Taken before the actions, so the check compares counts and does not depend on effects
    // already listed.
    const int played = menu->getNumPlayedEffects();
    for (const char* a : {"accept", "cancel"})
        outputOf([&] { menu->processAction(a); });
    EXPECT_EQ(menu->getOptionSelected(), "credits");
    EXPECT_EQ(menu->getNumPlayedEffects(), played);
    // Forgets the choice, which is an empty string again.
    outputOf([&] { menu->restart(); });
    EXPECT_EQ(menu->getOptionSelected(), "");
}

TEST_F(StartMenu, ADemoGreysLoadingAndMultiplayer)
{
    platform("wii");
    // Set before the menu opens, so that its entries are set up for the demo.
    theGlobalSettings.demo = true;
    openMenu();
    // Entries 1 and 2, loading and multiplayer, are drawn at half blend; clicking them below
    // chooses nothing.
    for (int i = 0; i < menu->getNumEntries(); ++i)
        EXPECT_EQ(menu->getEntry(i)->_blend, i == 1 || i == 2 ? 0.5f : 1.0f) << i;
    click(1);
    click(2);
    EXPECT_EQ(menu->getOptionSelected(), "");
    click(0);
    EXPECT_EQ(menu->getOptionSelected(), "newGame");
}

TEST_F(StartMenu, AWideScreenMovesOnlyTheLogos)
{
    platform("wii");
    const float savedW = ORTHO_W;
    float x[2][2];
    float menuX[2];
    for (int wide = 0; wide < 2; ++wide)
    {
        // The height stays at 448: 4:3 gives a width of about 597, 16:9 about 796.
        ORTHO_W = wide ? 448.0f * 16.0f / 9.0f : 448.0f * 4.0f / 3.0f;
        openMenu();
        // Positions are stored as a share of the width, so the two passes can be compared
        // directly.
        for (int l = 0; l < 2; ++l)
            x[wide][l] = menu->getLogo(l)->getLeftTopBasePlusMod().x / ORTHO_W;
        menuX[wide] = menu->getMenuArea()->getLeftTopBasePlusMod().x / ORTHO_W;
        // Drops the world so that the next pass lays out a new menu at the other width; the menu
        // pointer is set again by openMenu().
        world.reset();
    }
    // The width is global, so it is put back for the tests that follow.
    ORTHO_W = savedW;
    EXPECT_NEAR(x[0][0], 0.06f, 1e-4f);
    EXPECT_NEAR(x[0][1], 0.096f, 1e-4f);
    EXPECT_NEAR(x[1][0], 0.043f, 1e-4f);
    EXPECT_NEAR(x[1][1], 0.072f, 1e-4f);
    // The menu keeps its relative place to within 0.02 of the width, while the logos move to
    // smaller shares.
    EXPECT_NEAR(menuX[0], menuX[1], 0.02f);
}
} // namespace
