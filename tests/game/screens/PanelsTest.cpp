// The in-game volume panel on the demo disc's layout, the full-screen
// picture, the title's logo and the tutorial panel's sizes.
#include "FrontEndWorld.h"

#include "engine/app/Application.h"
#include "game/screens/UIFullscreenImage.h"
#include "game/screens/UIOptionsMenu.h"
#include "game/screens/UITitleScreenLogo.h"
#include "game/screens/UITutorial.h"
#include "game/shell/Autosaver.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LoadingScreen.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Ortho.h"
#include "engine/ui/UIArrayArea.h"
#include "engine/ui/UIImage.h"

namespace
{
// Tests four small screens by laying them out and comparing node positions, sizes and blends with
// values worked out here. The volume panel has its own fixture: act presses its sliders, the
// pointer drags them while the button is held, and travel works out independently where a handle
// may stand. The picture, logo and tutorial tests use the plain front-end fixture, the last two
// with small layouts written in the test itself. Tests that change the screen width or the current
// application restore them at the end.
class VolumePanel : public FrontEnd
{
protected:
    eUIOptionsMenu* panel = nullptr;

    void openPanel()
    {
        panel = open<eUIOptionsMenu>("actor Panel {\n  gadget eUIOptionsMenu panel\n"
                                     "  prop panel.rootAssetFilename = \"ui/optionsmenu.exui\"\n}\n");
        ASSERT_NE(panel, nullptr);
    }
    void act(const char* action)
    {
        outputOf([&] { panel->processAction(action); });
    }
    // The handle's travel in the label's frame, from the layout's nodes.
    struct Travel
    {
        float xMin, xMax;
    };
    Travel travel(const char* label, const char* track, const char* handle)
    {
        const ePoint2 L = panel->findNode(label)->getLeftTop(), T = panel->findNode(track)->getLeftTop();
        const float tw = panel->findNode(track)->getMaxSpace().x, hw = panel->findNode(handle)->getMaxSpace().x;
        // The handle is placed by its centre, so half its width is kept free at each end of the
        // track. With the label at 100, a track from 150 that is 200 wide and a handle of 20, the
        // centre runs from 60 to 240, and a volume of 0.25 puts it at 105.
        return {T.x - L.x + 0.5f * hw, T.x + tw - L.x - 0.5f * hw};
    }
    // The pointer at x (UI units) over the track's row.
    static void pointAt(float x) { ScreenWorld::point(x, 200.0f); }
};

TEST_F(VolumePanel, OpeningPlacesTheHandlesForTheVolumes)
{
    // Set before the panel is shown, as showing it is what places the handles. A quarter checks
    // the scale and 1 the far end.
    eAutosaver::_MusicHooks.setMasterMusicVolume(0.25f);
    eAutosaver::_MusicHooks.setMasterSFXVolume(1.0f);
    openPanel();
    outputOf([&] { panel->show(true); });
    EXPECT_TRUE(panel->isUsingCursor());
    EXPECT_EQ(panel->getActiveSlider(), int(eUIOptionsMenu::NONE));
    const Travel m = travel("music", "sliderM", "slideeM");
    // A track without room for its handle would make the position checks below meaningless.
    ASSERT_GT(m.xMax, m.xMin);
    EXPECT_NEAR(panel->getHandle(eUIOptionsMenu::MUSIC)->getLocalPosition().x, m.xMin + 0.25f * (m.xMax - m.xMin),
                1e-3f);
    const Travel s = travel("sound", "sliderS", "slideeS");
    EXPECT_NEAR(panel->getHandle(eUIOptionsMenu::SOUND)->getLocalPosition().x, s.xMax, 1e-3f);
    outputOf([&] { panel->show(false); });
    // Hiding the panel gives the pointer back.
    EXPECT_FALSE(panel->isUsingCursor());
}

TEST_F(VolumePanel, ADragGivesExactEndsAndHoldsItsSlider)
{
    openPanel();
    outputOf([&] { panel->show(true); });
    // Without a slider a drag moves nothing and reaches no volume.
    EXPECT_EQ(panel->dragSlider(ePoint2(300.0f, 200.0f)), -1.0f);
    // The button must be down before the press, since a step that finds it released lets the
    // slider go.
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    act("musicPressed");
    EXPECT_EQ(panel->getActiveSlider(), int(eUIOptionsMenu::MUSIC));
    // Far beyond either end of the track, so the volume has to be held to exactly 1 and then
    // exactly 0.
    pointAt(2000.0f);
    step();
    EXPECT_EQ(eAutosaver::_MusicHooks.getMasterMusicVolume(), 1.0f);
    pointAt(-500.0f);
    step();
    EXPECT_EQ(eAutosaver::_MusicHooks.getMasterMusicVolume(), 0.0f);
    // The other slider cannot be taken, nor its hover played, meanwhile.
    const float sfx = eAutosaver::_MusicHooks.getMasterSFXVolume();
    act("soundPressed");
    act("soundSelected");
    EXPECT_EQ(panel->getActiveSlider(), int(eUIOptionsMenu::MUSIC));
    EXPECT_FALSE(panel->isAssetPlayingEffect("root", "sound_selected"));
    // Moves the pointer with music still held: the drag must go on changing music and leave the
    // sound volume alone.
    pointAt(300.0f);
    step();
    EXPECT_EQ(eAutosaver::_MusicHooks.getMasterSFXVolume(), sfx);
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    // The release is noticed on the next step, and only then can the other slider be taken.
    step();
    EXPECT_EQ(panel->getActiveSlider(), int(eUIOptionsMenu::NONE));
    act("soundPressed");
    EXPECT_EQ(panel->getActiveSlider(), int(eUIOptionsMenu::SOUND));
}

TEST_F(VolumePanel, ATrackNoWiderThanItsHandleGivesZero)
{
    openPanel();
    // The handle's room is the track's width less its own, here zero or negative. Dividing by it
    // would give no usable volume, so every position must give 0, which also differs from the -1
    // returned when no slider is held.
    panel->findNode("sliderM")->setMaxSpace(ePoint2(10.0f, 16.0f));
    // Set directly, so that dragSlider can be called without a held button or a step.
    panel->setActiveSlider(eUIOptionsMenu::MUSIC);
    for (float x : {0.0f, 200.0f, 5000.0f})
        EXPECT_EQ(panel->dragSlider(ePoint2(x, 200.0f)), 0.0f) << x;
}

TEST_F(FrontEnd, AFullScreenPictureIsCutEquallyOnBothSides)
{
    const float savedW = ORTHO_W;
    // The widths of a 4:3 and a 16:9 screen 448 units high, about 597.3 and 796.4.
    for (float w : {448.0f * 4.0f / 3.0f, 448.0f * 16.0f / 9.0f})
    {
        // Changed before the screen opens, so that the picture is laid out for this width.
        ORTHO_W = w;
        eUIFullscreenImage* screen = open<eUIFullscreenImage>(
            "actor Map {\n  gadget eUIFullscreenImage map\n"
            "  prop map.imageName = \"ui/hub/maps/map3.tga\"\n  prop map.alpha = 0.5\n"
            "  prop map.blackBackgroundAlpha = 0.8\n}\n");
        ASSERT_NE(screen, nullptr);
        eUIImage* picture = screen->getPicture();
        ASSERT_NE(picture, nullptr);
        const float left = picture->getLeftTopBasePlusMod().x;
        const float width = picture->getMaxSpace().x;
        // The picture stays 896 wide on both screens and half the excess hangs off each side: left
        // is about -149.3 at 4:3 and -49.8 at 16:9.
        EXPECT_NEAR(width, 896.0f, 0.01f);
        EXPECT_NEAR(left, -(width - w) * 0.5f, 0.01f);
        EXPECT_EQ(picture->_blend, 0.5f);
        EXPECT_EQ(screen->getBackground()->_blend, 0.8f);
        // Every action is its own: the script hears none.
        outputOf([&] { screen->processAction("closed"); });
        EXPECT_EQ(screen->getActionID(), "");
        // Ends this screen before the width changes again for the next pass.
        world.reset();
    }
    ORTHO_W = savedW;
    // Without a picture only the background fades in.
    eUIFullscreenImage* black = open<eUIFullscreenImage>("actor Map {\n  gadget eUIFullscreenImage map\n}\n");
    EXPECT_EQ(black->getPicture(), nullptr);
    // The one cell left is the background; no empty cell is kept for the missing picture.
    EXPECT_EQ(black->getArea()->getNumCells(), 1);
    outputOf([&] { black->playEffect("show", eUIRoot::FORWARD, true); });
    step(40);
    EXPECT_EQ(black->getArea()->getBlendMod(), 1.0f);
}

TEST_F(FrontEnd, TheTitleShowsTheLoadingScreensLogo)
{
    const char* const withLogo = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage">
      <property name="_name" type="string" value="logo"/>
      <property name="_maxSpace" type="float2" value="200,100"/>
    </item>
  </property>
</object>
)";
    const char* const withoutLogo = R"(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <property name="_nodes" type="objectRef[]">
    <item value="eUIImage">
      <property name="_name" type="string" value="picture"/>
    </item>
  </property>
</object>
)";
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    eApplication* savedApp = eApplication::_Current;
    // The title finds the loading screen through the current application, so the game must be in
    // place before the screen opens.
    eApplication::_Current = game.get();
    game->loadingScreen = new eLoadingScreen();
    eRef<eBitmap> logo = new eBitmap();
    game->loadingScreen->_logoBitmap = logo;
    const std::string actor = "actor Title {\n  gadget eUITitleScreenLogo title\n"
                              "  prop title.rootAssetFilename = \"ui/logo.exui\"\n}\n";
    eUITitleScreenLogo* title = open<eUITitleScreenLogo>(actor, {{"ui/logo.exui", withLogo}});
    ASSERT_NE(title, nullptr);
    // The cast holds because the layout above declares this node as an eUIImage.
    eUIImage* node = static_cast<eUIImage*>(title->findNode("logo"));
    EXPECT_EQ(node->getBitmap(), logo.get());
    // Ending the title leaves the loading screen's logo as it was.
    world.reset();
    EXPECT_EQ(game->loadingScreen->_logoBitmap.get(), logo.get());
    // At least two references must remain: the test's own and the loading screen's. Fewer would
    // mean the title released one it didn't own.
    EXPECT_GE(logo->getRefCount(), 2);

    // Built by hand rather than through open, so that the layout can be swapped for one without
    // the logo node before begin starts the actor.
    world = std::make_unique<ScreenWorld>(actor, false);
    EXPECT_TRUE(writeTestFile(discGetRoot() + std::string("/media/ui/logo.exui"), withoutLogo));
    eFS::shutdown();
    std::string fatal;
    outputOf([&] { fatal = FATAL_TEXT(world->begin()); });
    EXPECT_EQ(fatal, "eUINode logo not found");
    // The world ends while the game is still current, and only afterwards are the loading screen
    // and the application pointer let go.
    world.reset();
    game->loadingScreen = nullptr;
    eApplication::_Current = savedApp;
}

// The tutorial panel sizes its layout's background for the page's kind
// through the layout's editable points, and takes the pointer while shown.
TEST_F(FrontEnd, TheTutorialPanelIsShortForTabAndIconPages)
{
    // Every editable size starts at 1,1, so the sizes found below can only have been set by the
    // panel.
    const char* const layout = R"xml(<?xml version="1.0" encoding="windows-1250"?>
<object type="eUIAsset">
  <editable name="maxSpaceBg" type="float2" value="1,1"/>
  <editable name="maxSpaceSideFrames" type="float2" value="1,1"/>
  <editable name="maxSpaceCenterBg" type="float2" value="1,1"/>
  <property name="_nodes" type="objectRef[]">
    <item value="eUIArrayArea">
      <property name="_name" type="string" value="bg"/>
      <property name="_maxSpace" type="float2" value="$(maxSpaceBg)"/>
      <property name="_nodes" type="objectRef[]">
        <item value="eUIImage">
          <property name="_name" type="string" value="side"/>
          <property name="_maxSpace" type="float2" value="$(maxSpaceSideFrames)"/>
        </item>
        <item value="eUIImage">
          <property name="_name" type="string" value="centre"/>
          <property name="_maxSpace" type="float2" value="$(maxSpaceCenterBg)"/>
        </item>
      </property>
    </item>
  </property>
</object>
)xml";
    eUITutorial* panel = open<eUITutorial>("actor Tips {\n  gadget eUITutorial tips\n"
                                           "  prop tips.rootAssetFilename = \"ui/tutorial.exui\"\n}\n",
                                           {{"ui/tutorial.exui", layout}});
    ASSERT_NE(panel, nullptr);
    // The kind is read from what follows the page name's first eight characters, whatever those
    // are. Only "Tab" and "mapIcon" give the short panel; "backpack" after "tutorial" doesn't.
    const struct
    {
        const char* page;
        bool small;
    } pages[] = {
        {"backpackTab", true},      // "Tab" follows the first eight characters
        {"tutorialmapIcon", true},  // so does "mapIcon"
        {"backpacTab", false},      // ten: only "ab" follows them
        {"abcdeTab", false},        // eight or fewer: nothing follows
        {"Tab", false},
        {"", false},
        {"tutorialbackpack", false},
    };
    // One panel goes through all the pages, so a tall page after a short one must also set its
    // size back.
    for (const auto& p : pages)
    {
        outputOf([&] { panel->setBackgroundSize(eString(p.page)); });
        // Only the height depends on the page. The side frames are 32 lower than the panel, 218 or
        // 318, and the centre's 468 is the full 500 less two frames of 16.
        const float h = p.small ? 250.0f : 350.0f;
        const ePoint2 bg = panel->findNode("bg")->getMaxSpace(), side = panel->findNode("side")->getMaxSpace(),
                      centre = panel->findNode("centre")->getMaxSpace();
        EXPECT_TRUE(bg.x == 500.0f && bg.y == h) << p.page;
        EXPECT_TRUE(side.x == 16.0f && side.y == h - 32.0f) << p.page;
        EXPECT_TRUE(centre.x == 468.0f && centre.y == h) << p.page;
    }
    step(1);
    EXPECT_TRUE(panel->isUsingCursor());
    // The pointer follows the background's visibility at each step: once the background has faded
    // to 0, the next step gives the pointer back.
    panel->findNode("bg")->setBlend(0.0f);
    step(1);
    EXPECT_FALSE(panel->isUsingCursor());
}
} // namespace
