// The drawer's order and thresholds, its cursor, tooltips, rumble and
// loading-screen hook; the manager's overlay, groups, fade and aspect; the
// button's size, selection growth and text placement.
#include "engine/ui/UIScreenWorld.h"

#include "engine/core/String2.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImageLoad.h"
#include "engine/app/Startup.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/script/gadgets/Vibrate.h"
#include "engine/script/actor/Actor.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"

#include "engine/render/ImmediateMode.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The tooltip box: frame F, F's cell 0 an area whose cells 0 and 2 are the
// decoration layers (7 and 8 cells), F's cell 1 the text.
std::string tooltipLayout()
{
    // Builds a _nodes array of n plain images, which gives a layer its exact cell count.
    auto cells = [](int n) {
        std::string s = R"(<property name="_nodes" type="objectRef[]">)";
        for (int i = 0; i < n; ++i)
            s += R"(<item value="eUIImage"/>)";
        return s + "</property>";
    };
    // The asset holds one outer area. The lone eUIImage between the two layers fills cell 1, so
    // that the 8-cell layer lands at index 2; dropping it would move that layer to index 1 and
    // change the shape the drawer is given.
    return std::string(R"(<object type="eUIAsset"><property name="_nodes" type="objectRef[]">)") +
           R"(<item value="eUIArrayArea"><property name="_nodes" type="objectRef[]">)" +
           R"(<item value="eUIArrayArea"><property name="_nodes" type="objectRef[]">)" +
           R"(<item value="eUIArrayArea">)" + cells(7) + "</item>" + R"(<item value="eUIImage"/>)" +
           R"(<item value="eUIArrayArea">)" + cells(8) + "</item>" + "</property></item>" +
           R"(<item value="eUITextArea"/>)" + "</property></item></property></object>";
}

// One image with no areas around it. That suffices as a cursor, and it also serves below as a
// tooltip document of the wrong shape.
const char* const kCursorLayout = R"(<object type="eUIAsset"><property name="_nodes" type="objectRef[]">)"
                                  R"(<item value="eUIImage"/></property></object>)";

// The program's manager and drawer begun on a scene stepped one frame at a
// time, with the cursor and tooltip documents on the disc when asked.
struct Overlay : ScreenDisc
{
    // Declared before the scene, so it is read before the constructor body makes the new scene
    // current. The destructor puts this pointer back.
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    float t = 0.0f;

    // With documents false nothing is written, and the drawer begins without these two files. The
    // tooltip text can be replaced to test how a different layout is received.
    explicit Overlay(bool documents = true, const std::string& tooltip = tooltipLayout())
    {
        if (documents)
        {
            EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/tooltip.exui", tooltip));
            EXPECT_TRUE(writeTestFile(std::string(discGetRoot()) + "/media/ui/cursor.exui", kCursorLayout));
            eFS::shutdown();
        }
        // The scene becomes current before the manager and drawer begin, and both begin before
        // either restarts. The destructor ends them in the reverse order, drawer first.
        scene->setAsCurrent();
        ScreenWorld::clearPad();
        eInputManager::pad[1].rumbleWanted = 0;
        theUIManager.begin(nullptr, nullptr);
        theUIDrawer.begin(nullptr, nullptr);
        theUIManager.restart();
        theUIDrawer.restart();
    }
    ~Overlay()
    {
        theUIDrawer.end(nullptr, nullptr);
        theUIManager.end(nullptr, nullptr);
        // The scene member is released after this body has run, so the current-scene pointer must
        // be moved off it here.
        eScene::currentScene = previous;
        ScreenWorld::clearPad();
        // The rumble test clears this global switch; setting it again here keeps that from
        // reaching the tests that follow.
        eVibrate::_isVibrationEnabled = 1;
        eVibrate::turnVibration(&theUIDrawer, false);
    }
    // One displayed frame.
    void frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The clock moves first, so the scene gets the time at the end of the step: the first
            // frame passes a step of 1 and time 1. The drawer's postUpdate follows the scene's
            // update in the same frame.
            t += 1.0f;
            scene->update(1.0f, t);
            theUIDrawer.postUpdate();
        }
    }
};

// A screen reduced to its root and a priority. There is no explicit unregistering: when the last
// reference goes, the root leaves the drawer by itself. Declare it after the Overlay, so that it
// is destroyed while the drawer is still running.
struct Screen
{
    eRef<eUIRoot> root = new eUIRoot();
    Screen(float priority, bool registered = true)
    {
        root->priority = priority;
        if (registered)
            theUIDrawer.registerRoot(root.get(), priority);
    }
};

// Lists the priorities in drawer order as tenths cut to whole numbers, each followed by a space:
// 0.5 then 1.0 gives "5 10 ".
std::string order()
{
    std::string s;
    for (int i = 0; i < theUIDrawer.getNumRoots(); ++i)
        s += std::to_string(int(theUIDrawer.getRoot(i)->priority * 10.0f)) + " ";
    return s;
}
} // namespace

TEST(UIDrawer, EqualPrioritiesKeepTheirOrderAndADestroyedScreenLeaves)
{
    Overlay o(false);
    Screen a(1.0f), b(1.0f);
    {
        // Registered last but with the lowest priority, so it must come first; the two screens at
        // 1.0 keep their registration order behind it.
        Screen c(0.5f);
        EXPECT_EQ(theUIDrawer.getRoot(0), c.root.get());
        EXPECT_EQ(theUIDrawer.getRoot(1), a.root.get());
        EXPECT_EQ(theUIDrawer.getRoot(2), b.root.get());
    }
    // The inner scope has released the third screen, which leaves two entries of 1.0, and index 0
    // falls back to the first of them.
    EXPECT_EQ(order(), "10 10 ");
    EXPECT_EQ(theUIDrawer.getRoot(0), a.root.get());
}

TEST(UIDrawer, HideAndRevealThresholds)
{
    Overlay o(false);
    Screen low(1.0f), mid(3.0f), high(6.0f);
    // Two thresholds are held at once. Priority 1 is below both, 3 is below 5 but not below 2, and
    // 6 is below neither.
    theUIDrawer.hideAllBelow(2.0f);
    theUIDrawer.hideAllBelow(5.0f);
    // The fade takes ten frames: after nine the low screen is still partly visible, yet its
    // steering is already off. The tenth frame brings the blend to exactly 0.
    o.frame(9);
    EXPECT_GT(low.root->getGlobalBlend(), 0.0f);
    EXPECT_FALSE(low.root->isSteeringEnabled());
    o.frame();
    EXPECT_EQ(low.root->getGlobalBlend(), 0.0f);
    EXPECT_EQ(mid.root->getGlobalBlend(), 0.0f);
    EXPECT_EQ(high.root->getGlobalBlend(), 1.0f);
    theUIDrawer.revealAllBelow(3.0f); // not a threshold: nothing
    o.frame(10);
    EXPECT_EQ(mid.root->getGlobalBlend(), 0.0f);
    // Removing 5 leaves 2 in force, so the screen at 3 returns while the one at 1 stays hidden.
    theUIDrawer.revealAllBelow(5.0f);
    o.frame(10);
    EXPECT_EQ(mid.root->getGlobalBlend(), 1.0f);
    EXPECT_TRUE(mid.root->isSteeringEnabled());
    EXPECT_EQ(low.root->getGlobalBlend(), 0.0f);
    // Not visible: the same fade.
    high.root->setVisible(false);
    o.frame(10);
    EXPECT_EQ(high.root->getGlobalBlend(), 0.0f);
}

// A screen whose priority equals the threshold is not below it: with 2.0, the screen at 2.0 keeps
// steering and stays unlocked, while the one at 1.0 loses both. Calling the opposite function with
// the same value undoes it.
TEST(UIDrawer, ThresholdsAreStrict)
{
    Overlay o(false);
    Screen at(2.0f), under(1.0f);
    theUIDrawer.disableAllBelow(2.0f);
    theUIDrawer.lockAllBelow(2.0f);
    o.frame();
    EXPECT_TRUE(at.root->isSteeringEnabled());
    EXPECT_FALSE(at.root->isLocked());
    EXPECT_FALSE(under.root->isSteeringEnabled());
    EXPECT_TRUE(under.root->isLocked());
    theUIDrawer.enableAllBelow(2.0f);
    theUIDrawer.unlockAllBelow(2.0f);
    o.frame();
    EXPECT_TRUE(under.root->isSteeringEnabled());
    EXPECT_FALSE(under.root->isLocked());
}

TEST(UIDrawer, CursorFadesInOnlyForAScreenUnderTheTop)
{
    Overlay o;
    Screen top(2.0f);
    top.root->setUsingCursor(true);
    o.frame(20);
    EXPECT_EQ(theUIDrawer._cursorBlend, 0.0f) << "the top screen is not asked";
    // Now the top screen has another one beneath it, and that lower screen's request is what
    // counts.
    Screen under(1.0f);
    under.root->setUsingCursor(true);
    // The blend is still short of 1 after 16 frames and arrives on the 17th. Fading out, and
    // fading in when forced, take the same 17 frames.
    o.frame(16);
    EXPECT_LT(theUIDrawer._cursorBlend, 1.0f);
    o.frame();
    EXPECT_NEAR(theUIDrawer._cursorBlend, 1.0f, 1e-5f);
    under.root->setUsingCursor(false);
    o.frame(17);
    EXPECT_NEAR(theUIDrawer._cursorBlend, 0.0f, 1e-5f);
    // Forcing brings the cursor back although the lower screen has just withdrawn its request.
    theUIDrawer.forceCursorDisplay(true);
    o.frame(17);
    EXPECT_NEAR(theUIDrawer._cursorBlend, 1.0f, 1e-5f);
}

TEST(UIDrawer, TooltipOpensTowardsTheCentreAndStaysOnScreen)
{
    Overlay o;
    // Stops here if the layout was not accepted, since the position checks below would then have
    // no box to measure.
    ASSERT_TRUE(theUIDrawer.tooltipsEnabled());
    Screen s(1.0f);
    eRef<eUIButton> node = new eUIButton();
    node->setTooltip("tip");
    // Bottom right, near the corner.
    theUIDrawer._cursorPos = ePoint2(ORTHO_W - 5.0f, ORTHO_H - 5.0f);
    theUIDrawer.showTooltip(s.root.get(), node.get(), true);
    // The tooltip waits before it opens: five frames are not enough, the sixth shows it.
    o.frame(5);
    EXPECT_FALSE(theUIDrawer.isTooltipShown());
    o.frame();
    ASSERT_TRUE(theUIDrawer.isTooltipShown());
    const ePoint2 size = theUIDrawer.getTooltipSize(), at = theUIDrawer.getTooltipPosition();
    EXPECT_GT(size.x, 40.0f);
    // With the cursor in the bottom right quadrant, the box lies up and to the left, its bottom
    // right corner on the cursor; hence position = cursor - size on both axes.
    EXPECT_NEAR(at.x, ORTHO_W - 5.0f - size.x, 1e-3f);
    EXPECT_NEAR(at.y, ORTHO_H - 5.0f - size.y, 1e-3f);
    // Near the left edge in a right-hand quadrant: pushed back to 0.
    theUIDrawer._cursorPos = ePoint2(10.0f, ORTHO_H - 5.0f);
    o.frame();
    EXPECT_EQ(theUIDrawer.getTooltipPosition().x, 0.0f);
    // Disabling the screen's priority withdraws it at once.
    theUIDrawer.disableAllBelow(2.0f);
    EXPECT_FALSE(theUIDrawer.isTooltipShown());
}

// A tooltip pending when the drawer ends (the level is freed) neither keeps
// its screen alive nor comes up in the next level.
TEST(UIDrawer, TheEndForgetsAPendingTooltip)
{
    // Declared outside the block so that it outlives both the screen and the drawer's session,
    // which lets the reference count be read afterwards.
    eRef<eUIRoot> root;
    {
        Overlay o;
        Screen s(1.0f);
        root = s.root;
        eRef<eUIButton> node = new eUIButton();
        node->setTooltip("tip");
        theUIDrawer.showTooltip(s.root.get(), node.get(), true);
        // Two frames are fewer than the six the tooltip needs, so it is still pending when the
        // Overlay is destroyed.
        o.frame(2);
    }
    EXPECT_EQ(root->getRefCount(), 1); // this test's own
    Overlay next;
    // Eight frames exceed the opening delay, so a request carried over from the first session
    // would have appeared by now.
    next.frame(8);
    EXPECT_FALSE(theUIDrawer.isTooltipShown());
}

TEST(UIDrawer, MisshapenOrMissingDocumentsSwitchTheirWorkOff)
{
    // Whatever is printed while the bad documents load is captured and dropped; the text itself is
    // not checked.
    testing::internal::CaptureStdout();
    {
        // The cursor document is handed in as the tooltip: it can be read, but it lacks the nested
        // areas, so tooltips are switched off. The request below must then stay without effect,
        // even past the six-frame delay.
        Overlay o(true, kCursorLayout);
        EXPECT_FALSE(theUIDrawer.tooltipsEnabled());
        Screen s(1.0f);
        eRef<eUIButton> node = new eUIButton();
        node->setTooltip("tip");
        theUIDrawer.showTooltip(s.root.get(), node.get(), true);
        o.frame(8);
        EXPECT_FALSE(theUIDrawer.isTooltipShown());
    }
    {
        // An Overlay without documents does not shut the file system down itself, so it is done
        // here before the second session begins.
        eFS::shutdown();
        Overlay o(false);
        EXPECT_FALSE(theUIDrawer.getCursorAsset());
        // These calls have no result to check: the test is that each of them, and the draw, gets
        // through without a cursor asset.
        theUIDrawer.forceCursorDisplay(true);
        theUIDrawer.cursorGotWand(0.0f);
        theUIDrawer.playCursorEffect("show_x", true, false);
        o.frame(3);
        theUIDrawer.draw(nullptr);
    }
    testing::internal::GetCapturedStdout();
}

TEST(UIDrawer, SelectionRumbleIsShortAndSpaced)
{
    Overlay o(false);
    // Lets more time pass than the spacing of 4 frames between starts, so that the first request
    // below is accepted.
    o.frame(5);
    std::string seen;
    for (int f = 0; f < 12; ++f)
    {
        // Rumble is requested on every frame and read before the frame advances. A start at 0
        // therefore reads as on at 0, 1 and 2. The request at 4 is still refused, as exactly 4
        // frames have passed, and the one at 5 starts the next pulse.
        theUIDrawer.padVibrate();
        seen += eInputManager::isVibrating() ? "1" : "0";
        o.frame();
    }
    // On for about 2 frames, at most one start per 4.
    EXPECT_EQ(seen, "111001110011");
    // Stops the running pulse first, as it would otherwise be mistaken for a new one. The five
    // frames that follow clear the spacing, so the switch is the one reason left for the request
    // to be refused.
    eVibrate::turnVibration(&theUIDrawer, false);
    eVibrate::_isVibrationEnabled = 0; // "-novbr"
    o.frame(5);
    theUIDrawer.padVibrate();
    EXPECT_FALSE(eInputManager::isVibrating());
}

TEST(UIDrawer, LoadingScreenHook)
{
    // Counts the calls that reach it and returns a distinctive value, so a forwarded start can be
    // told from the drawer's own 0.
    struct Hook : eIDrawLoadingScreen
    {
        int draws = 0, ends = 0;
        void drawLoadingScreen(eDrawContext*) override { ++draws; }
        float startLoadingScreen() override { return 2.5f; }
        void endLoadingScreen() override { ++ends; }
    } hook;
    Overlay o(false);
    // With no hook set, starting returns 0 and ending does nothing. That first end is not counted,
    // which is why the total below is 1 and not 2.
    EXPECT_EQ(theUIDrawer.startLoadingScreen(), 0.0f);
    theUIDrawer.endLoadingScreen();
    theUIDrawer.setIDrawLoadingScreen(&hook);
    EXPECT_EQ(theUIDrawer.startLoadingScreen(), 2.5f);
    theUIDrawer.draw(nullptr);
    theUIDrawer.endLoadingScreen();
    // The hook lives on this test's stack, so the drawer must drop its pointer before the function
    // returns.
    theUIDrawer.setIDrawLoadingScreen(nullptr);
    EXPECT_EQ(hook.draws, 1);
    EXPECT_EQ(hook.ends, 1);
}

TEST(UIDrawer, EditorSwitchOnlyFromItsOption)
{
    // Offers one command-line option through the static handler, with no object behind it. A
    // result of 1 means that the option was taken.
    auto offer = [](const char* option) {
        eRef<eString2> v = new eString2(option);
        eRefMsg m("parseOption", v.get());
        return eUIDrawer::handler(nullptr, &m);
    };
    EXPECT_FALSE(eUINode::_EditorSwitch);
    EXPECT_NE(offer("-novbr"), 1);
    EXPECT_FALSE(eUINode::_EditorSwitch);
    EXPECT_EQ(offer("-ied"), 1);
    EXPECT_TRUE(eUINode::_EditorSwitch);
    // Both flags outlast this test, and no Overlay resets them here, so they are cleared by hand.
    eUINode::_EditorSwitch = false;
    theUIDrawer._editorSwitch = false;
}

TEST(UIManager, OverlayTreeAndGroups)
{
    // Writes a group as its name with its direct children in brackets, as in "A(B,C)". Deeper
    // levels are left out, so each level is checked by a call of its own.
    auto names = [](eGroup* g) {
        std::string s = g->getName().c_str();
        s += "(";
        for (int i = 0; i < g->numChildren(); ++i)
        {
            eNode* c = g->children[i].get();
            s += std::string(i ? "," : "") + c->getName().c_str();
        }
        return s + ")";
    };
    {
        Overlay o(false);
        EXPECT_EQ(names(theUIManager.getOrtho()), "OrthoNode(UI Enviroment,eUIDrawer drawProxy)");
        EXPECT_EQ(names(theUIManager.getEnvironment()), "UI Enviroment(UI group for player 0,UI Common Group)");
        eRef<Actor> player = new Actor(), other = new Actor();
        // The first player attached takes slot 0 and so gets the group for player 0. The flag true
        // asks for the common group instead, and an actor that is not attached falls back to it.
        theMPGame.attachPlayer(player.get(), nullptr);
        EXPECT_EQ(theUIManager.getUIGroup(player.get(), false)->getName(), eString("UI group for player 0"));
        EXPECT_EQ(theUIManager.getUIGroup(player.get(), true)->getName(), eString("UI Common Group"));
        EXPECT_EQ(theUIManager.getUIGroup(other.get(), false)->getName(), eString("UI Common Group"));
        eRef<eGroup> mine = new eGroup();
        // A replacement common group answers explicit requests for the common group. The fallback
        // for an actor without a slot still goes to the built-in one.
        theUIManager.setCommonGroup(mine.get());
        EXPECT_EQ(theUIManager.getUIGroup(player.get(), true), mine.get());
        EXPECT_EQ(theUIManager.getUIGroup(other.get(), false)->getName(), eString("UI Common Group"));
        theUIManager.setCommonGroup(nullptr);
        // A slot past the player groups: the common group.
        eRef<Actor> second = new Actor();
        // Outside multiplayer there is a single player group. These two actors take slots 1 and 2,
        // both past its end.
        theMPGame.attachPlayer(second.get(), nullptr);
        theMPGame.attachPlayer(other.get(), nullptr);
        EXPECT_EQ(theUIManager.getUIGroup(other.get(), false)->getName(), eString("UI Common Group"));
        theMPGame.detachAllPlayers();
    }
    const auto saved = eUIManager::_Hooks.isMPMode;
    // The mode must be set before the Overlay begins, because the manager builds a different tree
    // for it: a switch node with two player groups takes the place of the single group. The saved
    // hook goes back after that Overlay has ended.
    eUIManager::_Hooks.isMPMode = [] { return true; };
    {
        Overlay o(false);
        EXPECT_EQ(names(theUIManager.getEnvironment()), "UI Enviroment(UI Switch Node,UI Common Group)");
        EXPECT_EQ(names(theUIManager.getSwitchNode()), "UI Switch Node(UI group for player 0,UI group for player 1)");
        eRef<Actor> one = new Actor(), two = new Actor();
        theMPGame.attachPlayer(one.get(), nullptr);
        theMPGame.attachPlayer(two.get(), nullptr);
        EXPECT_EQ(theUIManager.getUIGroup(two.get(), false)->getName(), eString("UI group for player 1"));
        theMPGame.detachAllPlayers();
    }
    eUIManager::_Hooks.isMPMode = saved;
}

TEST(UIManager, FadeAspectAndSender)
{
    Overlay o(false);
    theUIManager.setVisible(false);
    // Each visibility step follows a frame. Nine steps leave some alpha, and the tenth reaches
    // exactly 0, for the full-screen sprite as well.
    for (int i = 0; i < 9; ++i)
    {
        o.frame();
        theUIManager.updateVisibility();
    }
    EXPECT_GT(theUIManager.getEnvironment()->getAlpha(), 0.0f);
    o.frame();
    theUIManager.updateVisibility();
    EXPECT_EQ(theUIManager.getEnvironment()->getAlpha(), 0.0f);
    EXPECT_EQ(eUIManager::getFullScreenSpriteAlpha(), 0.0f);
    // Restarting alone brings the overlay back; nothing calls setVisible(true).
    theUIManager.restart();
    o.frame(10);
    for (int i = 0; i < 10; ++i)
        theUIManager.updateVisibility();
    EXPECT_EQ(theUIManager.getEnvironment()->getAlpha(), 1.0f);

    const int x = g_startup.aspectRatioX, y = g_startup.aspectRatioY;
    theUIManager.setAspect(16, 9);
    // The height stays at 448 and the width follows the aspect: 448 * 16 / 9 = 796.444.
    EXPECT_NEAR(theUIManager.getOrthoW(), 796.444f, 1e-3f);
    EXPECT_EQ(theUIManager.getOrthoH(), 448.0f);
    setAspectRatio(x, y);

    eMsg m("setSender");
    eRef<eUIRoot> notAnActor = new eUIRoot();
    m.sender = notAnActor.get();
    // A sender that is not an Actor ends in a fatal error with this exact text, while an Actor is
    // accepted and remembered.
    EXPECT_EQ(FATAL_TEXT(eUIManager::handler(&theUIManager, &m)), "setSender can be called only from character actor");
    eRef<Actor> a = new Actor();
    m.sender = a.get();
    EXPECT_EQ(eUIManager::handler(&theUIManager, &m), 1);
    EXPECT_EQ(theUIManager._sender, a.get());
}

// A script sets the aspect through theUIManager: 16:9 is taken; a height or
// a width of 0 or below is refused with a warning naming the call, and the
// aspect and the 2-D screen's width stay as they were.
TEST(UIManager, AScriptsAspectNeedsTermsAboveZero)
{
    menuRegistration();
    const int x = g_startup.aspectRatioX, y = g_startup.aspectRatioY;
    // Starting from 4:3 means that the 16:9 found at the end can have come from nowhere but the
    // script.
    setAspectRatio(4, 3);
    {
        ScriptActorWorld world;
        // The valid call comes first, so each refusal has 16:9 to preserve. The other three cover
        // a zero height, a negative height and a zero width.
        ASSERT_TRUE(world.compileActor("actor Screen {\n  default state S {\n    enter {\n"
                                       "      theUIManager.setAspect(16, 9)\n"
                                       "      theUIManager.setAspect(16, 0)\n"
                                       "      theUIManager.setAspect(4, -3)\n"
                                       "      theUIManager.setAspect(0, 3)\n"
                                       "    }\n  }\n}\n"));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        world.begin();
        // Both streams are joined, so the check does not depend on which one carries the warning.
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        for (const char* call : {"(16, 0)", "(4, -3)", "(0, 3)"})
            EXPECT_NE(out.find(std::string("WARNING: theUIManager.setAspect") + call +
                               ": both terms must be above 0; the aspect stays 16:9.\n"),
                      std::string::npos)
                << out;
    }
    EXPECT_EQ(g_startup.aspectRatioX, 16);
    EXPECT_EQ(g_startup.aspectRatioY, 9);
    EXPECT_NEAR(theUIManager.getAspect(), 16.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(theUIManager.getOrthoW(), 796.444f, 1e-3f);
    EXPECT_EQ(theUIManager.getOrthoH(), 448.0f);
    setAspectRatio(x, y);
}

TEST(UIButton, SizeFromTheBitmapAndGrowthWhenSelected)
{
    testing::internal::CaptureStdout();
    eRef<eUIButton> b = new eUIButton();
    // The button has no size of its own set; postEdit takes 200 by 40 from this picture and makes
    // the material.
    b->_normal = new eCheckerboard(200, 40, 8, 8, eBitmap::RGBA8, 0xFF000000u, 0xFFFFFFFFu);
    b->postEdit();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(b->_size.x, 200.0f);
    EXPECT_EQ(b->_size.y, 40.0f);
    EXPECT_TRUE(b->normalMaterial);

    b->_selected = true;
    std::vector<float> scale;
    // Update i applies the scale for time i and then advances the clock. So scale[0] is still 1,
    // scale[4] is short of the peak, and scale[5], taken at time 5, is the full 1.1.
    for (int i = 0; i < 7; ++i)
    {
        b->update(1.0f);
        scale.push_back(b->getScaleMod().x);
    }
    EXPECT_EQ(scale[0], 1.0f) << "the ease value is taken before the time moves";
    EXPECT_LT(scale[4], 1.1f);
    EXPECT_NEAR(scale[5], 1.1f, 1e-6f) << "the frame after time 5";
    b->_selected = false;
    // The same lag applies on the way back: the first update after deselecting still gives 1.1,
    // and six more bring it to exactly 1.
    b->update(1.0f);
    EXPECT_NEAR(b->getScaleMod().x, 1.1f, 1e-6f);
    for (int i = 0; i < 6; ++i)
        b->update(1.0f);
    EXPECT_EQ(b->getScaleMod().x, 1.0f);

    eRef<eUIButton> still = new eUIButton();
    still->_resizeOnSelect = false;
    still->_selected = true;
    still->update(1.0f);
    EXPECT_EQ(still->getScaleMod().x, 1.0f);
}

namespace
{
// Left edge of the drawn quads per row (rows by their top, rounded).
std::map<int, float> g_rows;
// Receives each immediate-mode draw. The trace is a plain function with no context argument, so
// its findings go into g_rows. Anything but a four-vertex strip is ignored, as it is not a quad of
// the kind measured here.
void traceRows(int prim, int n, const float (*xyz)[3], const float (*)[2], const gfxColor*)
{
    if (prim != GFX_TRIANGLESTRIP || n != 4)
        return;
    const int row = int(std::lround(std::min(xyz[0][1], xyz[2][1])));
    const float x = std::min(xyz[0][0], xyz[1][0]);
    // Keeps the smallest x seen for a row, so the result does not depend on the order in which the
    // quads are drawn.
    auto it = g_rows.find(row);
    if (it == g_rows.end() || x < it->second)
        g_rows[row] = x;
}

std::map<int, float> drawnRows(eUIButton* b)
{
    // Emptied first, so that rows from an earlier draw cannot mix with this one. The earlier trace
    // is put back afterwards, and the caller gets a copy that later draws leave alone.
    g_rows.clear();
    eImmediateTrace previous = setImmediateTrace(&traceRows);
    b->drawContent(nullptr, ePoint4(0.0f, 0.0f, ORTHO_W, ORTHO_H), 1.0f);
    setImmediateTrace(previous);
    return g_rows;
}
} // namespace

TEST(UIButton, TextPlacement)
{
    ScreenDisc disc;
    eRef<eUIButton> b = new eUIButton();
    // At 120 units wide the text has to wrap, and the alignment check needs at least two lines to
    // compare.
    b->_size = ePoint2(120.0f, 80.0f);
    b->setLocalPosition(ePoint2(100.0f, 100.0f));
    b->_textAlign = eUIButton::LEFT;
    b->setText(eStringW(eString("wide wide wide narrow")));
    ASSERT_GE(b->lines.count, 2);
    std::map<int, float> rows = drawnRows(b.get());
    ASSERT_GE(rows.size(), 2u);
    // The map is sorted by row, so its first entry is the topmost line. With LEFT, the other rows
    // must start within 1.5 units of it.
    const float first = rows.begin()->second;
    for (const auto& r : rows)
        EXPECT_NEAR(r.second, first, 1.5f) << "row " << r.first;

    b->_textAlign = eUIButton::RIGHT;
    const float plain = drawnRows(b.get()).begin()->second;
    b->_textOffset = ePoint2(50.0f, 0.0f);
    EXPECT_EQ(drawnRows(b.get()).begin()->second, plain) << "RIGHT ignores the offset";
    b->_textAlign = eUIButton::CENTER;
    // Measured with the offset of 50 still set. Clearing it must move the text left by exactly
    // that amount, which shows that CENTER adds the offset in full.
    const float centred = drawnRows(b.get()).begin()->second;
    b->_textOffset = ePoint2(0.0f, 0.0f);
    EXPECT_NEAR(drawnRows(b.get()).begin()->second, centred - 50.0f, 1e-3f);
}
