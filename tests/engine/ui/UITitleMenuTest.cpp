// The demo disc's title menu, as the game shows it: the disc's own title
// script compiled into an actor whose screen loads ui/title.exui, with the
// program's UI manager and drawer begun on the disc's cursor and tooltip
// documents, the pointer and the pad under the test's hand; and the game
// itself showing the menu over the demo level, driven by input scripts.
#include "engine/ui/UIScreenWorld.h"

#include "engine/core/lang.h"
#include "game/shell/Autosaver.h"
#include "game/shell/LevelChanger.h"
#include "engine/script/classes/StaticPool.h"
#include "game/sound/musicManager.h"
#include "support/DemoRun.h"
#include "support/FrameSupport.h"
#include "engine/script/gadgets/ScriptPackage.h"
#include "engine/ui/UIManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// The game runs the title script in place of a level.
const char* const kTitle = "scripts/demo/title.def";

std::string readDisc(const std::string& path)
{
    std::ifstream in(binaryDir() + "/disc/media/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TitleWorld : ScriptActorWorld
{
    std::string savedRoot = discGetRoot();

    explicit TitleWorld(int controlType = 0)
    {
        registerEngineFileHandlers();
        menuRegistration();
        registerMathGadget(); // the script compares action names through "math"
        // It sets the volumes, saves and quits through these, by name.
        soundRegistration();
        for (Gadget* g : {static_cast<Gadget*>(&theAutosaver), static_cast<Gadget*>(&theLevelChanger)})
            if (theStaticPool.findGadget(g) < 0)
                theStaticPool.registerGadget(g);
        createTheFont(FONT_BUILT_IN);
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
        theLang.load();
        theGlobalSettings.controlType = controlType;
        eRef<eGroup> emitter = new eGroup();
        emitter->setName("&SceneAmbSndEmtr");
        scene->attachChild(emitter.get(), -1);
        ScreenWorld::clearPad();
        eUIRoot::_SoundRequests.empty();
        theUIManager.begin(nullptr, nullptr);
        theUIDrawer.begin(nullptr, nullptr);
        theUIManager.restart();
        theUIDrawer.restart();
        if (compileActor(readDisc("scripts/demo/title.def")))
            begin();
    }
    ~TitleWorld()
    {
        if (actor && begun)
            actor->end();
        begun = false;
        theUIDrawer.end(nullptr, nullptr);
        theUIManager.end(nullptr, nullptr);
        ScreenWorld::clearPad();
        theGlobalSettings.controlType = 0;
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        deleteTheFont();
    }
    // A displayed frame: the level's step, then the drawer's upkeep.
    void frame(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            ScriptActorWorld::step(1, 1.0f);
            theUIDrawer.postUpdate();
        }
    }
    eUIRoot* screen() const { return gadget<eUIRoot>(); }
    // The pointer on the middle of a node.
    void pointAt(const char* name)
    {
        eUINode* n = screen()->findNode(name);
        const ePoint2 lt = n->getLeftTopBasePlusMod();
        const ePoint2 space = n->getMaxSpace();
        ScreenWorld::point(lt.x + 0.5f * space.x, lt.y + 0.5f * space.y);
    }
    float blendOf(const char* name) { return screen()->findNode(name)->getBlendMod(); }
};
} // namespace

TEST(UITitleMenu, TheDiscsDocumentsHaveTheShapesTheDrawerNeeds)
{
    TitleWorld w;
    ASSERT_TRUE(w.screen());
    EXPECT_TRUE(theUIDrawer.getCursorAsset());
    EXPECT_TRUE(theUIDrawer.tooltipsEnabled());
    for (const char* effect : {"pressed", "got_wand_stars", "resize_wand"})
        EXPECT_NE(theUIDrawer.getCursorAsset()->getEffect(effect, false), nullptr) << effect;
    EXPECT_NE(theUIDrawer.getTooltipAsset()->getEffect("show", false), nullptr);
    // The four buttons are the observed nodes, in layout order.
    const eArray<eUINode*>& observed = w.screen()->getObservedNodes();
    ASSERT_EQ(observed.count, 4);
    EXPECT_EQ(observed[0]->_name, "start");
    EXPECT_EQ(observed[1]->_name, "career");
    EXPECT_EQ(observed[2]->_name, "options");
    EXPECT_EQ(observed[3]->_name, "quit");
}

TEST(UITitleMenu, ThePointerSelectsWithGlowTooltipAndSoundAndStartFadesTheMenuOut)
{
    TitleWorld w;
    eUIRoot* s = w.screen();
    ASSERT_TRUE(s);
    // The menu fades in, and the cursor with it.
    EXPECT_EQ(w.blendOf("title"), 0.0f);
    w.frame(20);
    EXPECT_EQ(w.blendOf("title"), 1.0f);
    EXPECT_EQ(theUIDrawer._cursorBlend, 1.0f);
    EXPECT_EQ(w.blendOf("options_glow"), 0.0f);

    // Over "options": its glow fades in, the button grows, and after more
    // than 5 frames its tooltip opens; one select sound.
    w.pointAt("options");
    w.frame(5);
    EXPECT_GT(w.blendOf("options_glow"), 0.5f);
    EXPECT_FALSE(theUIDrawer.isTooltipShown());
    w.frame();
    EXPECT_EQ(w.blendOf("options_glow"), 1.0f);
    EXPECT_TRUE(theUIDrawer.isTooltipShown());
    EXPECT_GT(s->findNode("options")->getScale().x, 1.05f);
    ASSERT_EQ(eUIRoot::_SoundRequests.count, 1);
    EXPECT_EQ(eUIRoot::_SoundRequests[0].sample, eUIRoot::SELECT_SAMPLE);
    // The box holds the button's tooltip text and stays on screen.
    const ePoint2 at = theUIDrawer.getTooltipPosition(), size = theUIDrawer.getTooltipSize();
    EXPECT_GE(at.x, 0.0f);
    EXPECT_LE(at.x + size.x, ORTHO_W);
    EXPECT_GE(at.y, 0.0f);
    EXPECT_LE(at.y + size.y, ORTHO_H);
    // It hides no button: neither the label it explains nor "career" above
    // it or "quit" below it.
    for (eUINode* button : s->getObservedNodes())
    {
        const ePoint2 lt = button->getLeftTop(), br = lt + button->getMaxSpace() * button->getScale();
        EXPECT_TRUE(at.y >= br.y || at.y + size.y <= lt.y || at.x >= br.x || at.x + size.x <= lt.x)
            << "box " << at.x << "," << at.y << " over " << button->_name.c_str() << " " << lt.x << "," << lt.y
            << " to " << br.x << "," << br.y;
    }

    // Over "start" and A: the options glow goes, the accept sound plays and
    // the menu fades out over 10 frames, taking no input from the first.
    w.pointAt("start");
    w.frame(6);
    EXPECT_EQ(w.blendOf("options_glow"), 0.0f);
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    w.frame();
    EXPECT_EQ(w.compiled->intField("_accepts"), 1);
    EXPECT_EQ(eUIRoot::_SoundRequests[eUIRoot::_SoundRequests.count - 1].sample, eUIRoot::ACCEPT_SAMPLE);
    EXPECT_FALSE(s->isVisible());
    w.frame(8);
    EXPECT_GT(s->getGlobalBlend(), 0.0f);
    w.frame();
    EXPECT_EQ(s->getGlobalBlend(), 0.0f);
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, false);
    w.frame();
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    w.frame();
    EXPECT_EQ(w.compiled->intField("_accepts"), 1);
    w.frame(17);
    EXPECT_EQ(theUIDrawer._cursorBlend, 0.0f);
}

TEST(UITitleMenu, UnderButtonControlAAndBAcceptAndCancel)
{
    TitleWorld w(1);
    ASSERT_TRUE(w.screen());
    w.frame(20);
    ScreenWorld::hold(eUIRoot::BUTTON_CANCEL, true);
    w.frame();
    EXPECT_EQ(w.compiled->intField("_cancels"), 1);
    EXPECT_TRUE(w.screen()->isVisible());
    ScreenWorld::hold(eUIRoot::BUTTON_CANCEL, false);
    ScreenWorld::hold(eUIRoot::BUTTON_ACCEPT, true);
    w.frame();
    EXPECT_EQ(w.compiled->intField("_accepts"), 1);
    // The pad selects the first button of the layout: A pressed "start".
    EXPECT_FALSE(w.screen()->isVisible());
}

// The game with the title menu over the gallery, on tests/engine/ui/data/
// title_menu.pads. Frame 50 (title_options_frame.png): the menu with its
// picture, title and four buttons, the pointer on "options", which has grown
// and glows, its tooltip open above the row of buttons (below it would hide
// "quit", above it "career", and beside it does not fit at 4:3). Frame 60
// (title_start_frame.png): the pointer on "start", which has grown, the
// options tooltip fading.
// Frame 100 (title_level_frame.png): A pressed "start" at frame 62; the menu
// and the cursor faded out and the game changed to the show-jumping course,
// seen from beside the first obstacle under the hint naming the keys, the
// stopwatch at 00:00.00 at the right below the hint, clear of it, and the
// computer rider standing at the right. Two runs give the same frames.
TEST(UITitleMenuDemo, ThePointerPicksOptionsThenStartAndTheMenuLeadsToTheJumpingCourse)
{
    const std::string pads = "-pads='" + sourceDir() + "/tests/engine/ui/data/title_menu.pads'";
    DemoRun runs[2];
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(runDemo(run == 0 ? "titlemenu" : "titlemenu2", kTitle, 101, {50, 60, 100}, pads, runs[run]), "");
    const std::string log = runs[0].log();
    const size_t start = log.find("title: start riding");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_NE(log.find("Loading level 'levels/jumping'...", start), std::string::npos) << log;
    expectDemoFrames(runs[0], runs[1], {"title_options_frame", "title_start_frame", "title_level_frame"},
                     "tests/engine/ui/data");
}

// Under button control the pad's B and A on the menu are "cancel" and
// "accept" (the console's trace of actions, "-z9", shows what the screen
// sent its script); A also presses the first button, "start".
TEST(UITitleMenuDemo, UnderButtonControlBAndAOnTheMenuAreCancelAndAccept)
{
    const std::string options = "-usebuttons -z9 -pads='" + sourceDir() + "/tests/engine/ui/data/title_menu_buttons.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("titlebuttons", kTitle, 40, {}, options, run), "");
    const std::string log = run.log();
    const size_t cancel = log.find("sending action \"cancel\"");
    const size_t accept = log.find("sending action \"accept\"");
    const size_t start = log.find("sending action \"start\"");
    ASSERT_NE(cancel, std::string::npos) << log;
    ASSERT_NE(accept, std::string::npos) << log;
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_LT(cancel, accept);
    EXPECT_LT(accept, start);
}

// The title's options and quit, on tests/engine/ui/data/title_options.pads with a
// save folder of the run's own: A on "Options" opens the options screen over
// the hidden title, A on "Music" switches the music off (frame 100,
// title_options_screen_frame.png: the board with "Options", "Sound
// effects" on, "Music" off under the pointer, and "Back"); B goes back to
// the title, saving the options with the game in slot 0; the options open
// again, their "back" button returns, and A on "Quit" ends the game. A second
// run on the same save folder starts with the music off: its first A on
// "Music" switches it on.
TEST(UITitleMenuDemo, OptionsSwitchTheMusicOffAndSaveItAndQuitEndsTheGame)
{
    const std::string options = "-z9 -gfxstats='{dir}/stats.txt' -savedir='{dir}/save' -pads='" + sourceDir() +
                                "/tests/engine/ui/data/title_options.pads'";
    DemoRun run;
    ASSERT_EQ(runDemo("titleoptions", kTitle, 400, {100}, options, run), "");
    expectDemoReference(run, 0, "title_options_screen_frame", "tests/engine/ui/data");
    const std::string log = run.log();
    EXPECT_EQ(countOf(log, "musicManager: music volume 0.00\n"), 1) << log;
    EXPECT_EQ(countOf(log, "musicManager: effects volume"), 0) << log;
    // Both ways back save; the gallery's coin keeper also saves on B.
    const size_t musicOff = log.find("musicManager: music volume 0.00");
    const size_t back = log.find("sending action \"back\"");
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_LT(musicOff, log.find("END: saveGame( 0 )", musicOff)) << log;
    EXPECT_NE(log.find("END: saveGame( 0 )", back), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/save/1"));
    // "Quit" at frame 250 ends the game there, as the HOME menu's does,
    // long before the 400 frames asked for.
    ASSERT_NE(log.find("sending action \"quit\""), std::string::npos) << log;
    EXPECT_NE(log.rfind("theEnd\n"), std::string::npos) << log;
    std::ifstream stats(run.dir + "/stats.txt");
    int shown = 0;
    for (std::string line; std::getline(stats, line);)
        ++shown;
    EXPECT_GT(shown, 250);
    EXPECT_LT(shown, 260);

    // The next run loads slot 0 with the level, and the options with it.
    const std::string next = "-savedir='" + run.dir + "/save' " +
                             demoPadsOption("titleoptions2", "20 0 pointer 0 0.56\n40 0 press A\n42 0 release A\n"
                                                             "60 0 pointer -0.2 0.339\n80 0 press A\n82 0 release A\n");
    DemoRun second;
    ASSERT_EQ(runDemo("titleoptions2", kTitle, 90, {}, next, second), "");
    const std::string log2 = second.log();
    EXPECT_EQ(countOf(log2, "musicManager: music volume 1.00\n"), 1) << log2;
    EXPECT_EQ(countOf(log2, "musicManager: music volume 0.00\n"), 0) << log2;
}
