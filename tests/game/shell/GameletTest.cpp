// The game application on a small disc written with the project's archive
// writer: levels loaded by number from the level table in their stages,
// layers, a scene without a global environment, shared package groups, the
// misc.ini check; the quit counter, the script messages and the placement
// of extra actors.
#include "engine/app/FileHandlers.h"
#include "engine/app/Video.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/FS.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/Factory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LevelList.h"
#include "game/shell/LoadingScreen.h"
#include "platform/disc/disc.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/PadCamera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/script/models/ModelSet.h"
#include "support/ArchiveSupport.h"
#include "support/DemoRun.h"
#include "support/TestSupport.h"
#include "engine/ui/Ortho2D.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIPackage.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A scene archive: "global_env" (when asked) holding one transform.
std::vector<unsigned char> sceneBytes(bool withEnv, const char* child)
{
    eRef<eScene> scene(new eScene());
    eGroup* parent = scene.get();
    if (withEnv)
    {
        eEnvironment* env = new eEnvironment();
        env->setName("global_env");
        env->attachTo(scene.get(), -1);
        parent = env;
    }
    eTransform* t = new eTransform(eString(child), parent);
    (void)t;
    return saveRoot(scene.get(), eScene::AR_VERSION_CURRENT);
}

struct GameletTest : ::testing::Test
{
    std::string savedRoot = discGetRoot();
    std::string media;
    // These discs carry no customisation banks: nothing loads them.
    void (*savedBanks)() = eDod2Gamelet::_Hooks.loadCustomisationBanks;

    void SetUp() override
    {
        eDod2Gamelet::_Hooks.loadCustomisationBanks = nullptr;
        const std::string disc = makeTempDir("gamelet");
        media = disc + "/media";
        makeFolders(media);
        discSetRoot(disc.c_str());
        initLoadingSema();
        installScriptLoading();
        menuRegistration(); // the UI manager and drawer begin with each level
        eFS::shutdown();
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setMPMode(false);
        theGame.setActiveLevel(-1);
    }
    void TearDown() override
    {
        // A level load ends the tracker's recording; the next test starts
        // it afresh.
        eMemoryTracker::resetForTests();
        theFactory.purge();
        eDod2Gamelet::_Hooks.loadCustomisationBanks = savedBanks;
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setActiveLevel(-1);
    }
    void put(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(writeTestFile(media + "/" + path, bytes.data(), bytes.size()));
    }
    void put(const std::string& path, const std::string& text) { ASSERT_TRUE(writeTestFile(media + "/" + path, text)); }
    // A level folder's base scene, under the name the game reads.
    void level(const std::string& name, bool withEnv, const std::string& misc)
    {
        const std::string ar = theGlobalSettings.getOutputARName(eString(("levels\\" + name).c_str())).c_str();
        std::string path = ar;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        put(path, sceneBytes(withEnv, (name + "_box").c_str()));
        put("levels/" + name + "/misc.ini", misc);
    }
    void table(const std::string& levels)
    {
        put("levels.ini", levels);
        put("items.ini", "");
        theGame.initialize();
    }
};

std::vector<std::string> entryNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < eMemoryTracker::getNumEntries(); ++i)
        names.push_back(eMemoryTracker::getEntry(i)->name);
    return names;
}
} // namespace

TEST_F(GameletTest, LevelsLoadInTheirStagesWithLayersAndGroups)
{
    level("base", true, "noHero = 1\nfoo = bar\n");
    level("lay", true, "");
    level("bare", false, "");
    table("base [layer2=\"lay\"] [layer2IsCollide=0]\nbase\nbare\n");

    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    eMemoryTracker::resetForTests();
    testing::internal::CaptureStdout();
    game->loadLevel(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: unreferenced key <foo> = <bar> in"), std::string::npos) << out;
    EXPECT_EQ(game->loadedLevel, 1);
    EXPECT_EQ(theGame.getCurrentLevel(), 0);
    const int firstGroup = game->groupNumber;
    EXPECT_EQ(firstGroup, 2);

    // The one layer sits first under the level's global environment, without
    // collision.
    eScene* scene = game->getScene();
    ASSERT_NE(scene, nullptr);
    eNode* env = findNodeByNameAndType(scene, "global_env", &eEnvironment::_TypeInfo);
    ASSERT_NE(env, nullptr);
    eGroup* g = static_cast<eGroup*>(env);
    ASSERT_GE(g->children.count, 2);
    EXPECT_STREQ(g->children[0]->getName().c_str(), "#layer2-levels\\lay");
    EXPECT_FALSE(g->children[0]->isCollide());

    // The UI manager's overlay hangs last under the scene, after the begin.
    ASSERT_NE(theUIManager.getOrtho(), nullptr);
    ASSERT_GT(scene->children.count, 0);
    EXPECT_EQ(scene->children[scene->children.count - 1].get(), static_cast<eNode*>(theUIManager.getOrtho()));

    // The stages' scopes, in the order they ran ("menu", the menus' begin,
    // shares its tag with the menus' making, which comes first).
    const std::vector<std::string> names = entryNames();
    const std::vector<std::string> order = {"level",
                                            "level.0-A theSP.b",
                                            "theStaticPool.loadExtTypes()",
                                            "theStaticPool.begin",
                                            "level.1",
                                            "level geometry|base 'levels/base'",
                                            "level textures|base 'levels/base'",
                                            "hero: script/geoms/anims",
                                            "hero: textures",
                                            "level geometry|layer 'lay'",
                                            "level textures|layer 'lay'",
                                            "NaviWorld",
                                            "proxies: geometry",
                                            "proxies: textures",
                                            "level.2",
                                            "buildVis3_computeVisMasksForInstances",
                                            "validateEverything",
                                            "processAllCompileActions",
                                            "regenerateMaps",
                                            "attachWaterModifiers",
                                            "level-3",
                                            "beginScene",
                                            "level-5",
                                            "reloadTextures_process-final",
                                            "compileScene",
                                            "compileAllRoots",
                                            "level-6",
                                            "1st-restart"};
    size_t at = 0;
    for (const std::string& n : names)
        if (at < order.size() && n == order[at])
            ++at;
    EXPECT_EQ(at, order.size()) << "missing or out of order: " << (at < order.size() ? order[at] : "");
    // The load's table of stage times has every stage in the same order,
    // closed, nested under "level" and its numbered stages.
    at = 0;
    for (int i = 0; i < game->loadStageTimes.count; ++i)
    {
        const eDod2Gamelet::LoadStageTime& t = game->loadStageTimes[i];
        EXPECT_GE(t.ms, 0.0) << t.tag.c_str();
        if (at < order.size() && t.tag.c_str() == order[at])
            ++at;
    }
    EXPECT_EQ(at, order.size());
    const auto depthOf = [&](const char* tag) {
        for (int i = 0; i < game->loadStageTimes.count; ++i)
            if (game->loadStageTimes[i].tag == tag)
                return game->loadStageTimes[i].depth;
        return -1;
    };
    EXPECT_EQ(depthOf("level"), 0);
    EXPECT_EQ(depthOf("level.1"), 1);
    EXPECT_EQ(depthOf("level geometry|base 'levels/base'"), 2);
    EXPECT_EQ(depthOf("theStaticPool.loadExtTypes()"), 1); // after stage 0 closed
    EXPECT_GE(game->loadStageTimes[0].ms, game->loadStageTimes[1].ms); // the whole holds its parts

    // The same disk name again: the same package group.
    game->loadLevel(2);
    EXPECT_EQ(game->groupNumber, firstGroup);
    EXPECT_EQ(game->loadedLevel, 2);

    // A scene without a global environment gets one around its children and
    // runs bare.
    game->loadLevel(3);
    EXPECT_TRUE(game->bareLevel);
    scene = game->getScene();
    ASSERT_NE(scene, nullptr);
    env = findNodeByNameAndType(scene, "global_env", &eEnvironment::_TypeInfo);
    ASSERT_NE(env, nullptr);
    EXPECT_NE(findNode(env, "bare_box"), nullptr);
    EXPECT_EQ(game->groupNumber, 4);
    EXPECT_EQ(scene->children[scene->children.count - 1].get(), static_cast<eNode*>(theUIManager.getOrtho()));
    // A plain scene load keeps the overlay over the new scene.
    put("plain.ar", sceneBytes(true, "plain_box"));
    game->loadScene("plain.ar", false);
    ASSERT_NE(game->getScene(), nullptr);
    EXPECT_NE(findNode(game->getScene(), "plain_box"), nullptr);
    EXPECT_EQ(game->getScene()->children[game->getScene()->children.count - 1].get(), static_cast<eNode*>(theUIManager.getOrtho()));

    game->freeLevel();
    EXPECT_EQ(game->loadedLevel, -1);
    EXPECT_FALSE(game->uiOverlay);
}

// The three global fonts keep their glyphs for the whole run, but their
// pages leave the graphics processor with a level, as they were, and go back
// when the next level's group opens.
TEST_F(GameletTest, TheFontsPagesLeaveWithALevelAndComeBackWithTheNext)
{
    level("base", true, "noHero = 1\n");
    table("base\nbase\n");
    const eRef<eFont> saved[3] = {theFont, theTextFont, theDigitsFont};
    eRef<eFont>* const globals[3] = {&theFont, &theTextFont, &theDigitsFont};
    const auto pixel = [](int k, int x, int y) {
        return eColor4ub{(unsigned char)(30 * k + x), (unsigned char)(8 * y), 7, (unsigned char)(255 - x)};
    };
    eRef<eBitmap> pages[3];
    for (int k = 0; k < 3; ++k)
    {
        pages[k] = new eBitmap(8, 8, eBitmap::RGBA8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pages[k]->setPixel(x, y, pixel(k, x, y));
        *globals[k] = new eFont();
        (*globals[k])->addMap(new eTexture(pages[k].get()));
        (*globals[k])->upload();
        ASSERT_TRUE(pages[k]->isUploaded());
    }

    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->loadLevel(1);
    EXPECT_TRUE(pages[0]->isUploaded());
    game->freeLevel();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FALSE(pages[k]->isUploaded()) << k;
        int wrong = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                wrong += pages[k]->getPixel(x, y, false, false) != pixel(k, x, y);
        EXPECT_EQ(wrong, 0) << k;
    }
    game->loadLevel(2);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(pages[k]->isUploaded()) << k;
    game.reset();
    for (int k = 0; k < 3; ++k)
        *globals[k] = saved[k];
}

namespace
{
// A global gadget that notes its session calls, and whether the level's base
// scene stood when it began.
struct SessionProbe : Gadget
{
    eDod2Gamelet* game = nullptr;
    std::vector<std::string> calls;
    void begin(Actor* a, State*) override
    {
        eScene* s = game ? game->getScene() : nullptr;
        calls.push_back(std::string(a ? "begin(actor)" : "begin") + (s && findNode(s, "base_box") ? " late" : ""));
    }
    void end(Actor* a, State*) override { calls.push_back(a ? "end(actor)" : "end"); }
};
} // namespace

// The global gadgets begin with every level before its base scene loads,
// with no actor of their own, and end when it is freed; the level's
// checkpoint and its shared model sets go with it.
TEST_F(GameletTest, AFreedLevelEndsTheGlobalGadgetsAndLetsGoOfItsOwn)
{
    level("base", true, "noHero = 1\n");
    table("base\n");
    const StaticPool kept = theStaticPool;
    SessionProbe probe;
    theStaticPool.registerGadget("sessionProbe", &probe);
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    probe.game = game.get();
    testing::internal::CaptureStdout();
    game->loadLevel(1);
    EXPECT_EQ(probe.calls, std::vector<std::string>{"begin"});
    eRef<Actor> checkpoint(new Actor());
    game->checkpoint = checkpoint;
    theModelMgr.sets.add(eRef<eModelSet>(new eModelSet()));
    game->freeLevel();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(checkpoint->getRefCount(), 1);
    EXPECT_EQ(theModelMgr.sets.count, 0);
    game.reset();
    theStaticPool = kept;
}

TEST_F(GameletTest, ALayerWithoutGlobalEnvironmentIsFatal)
{
    level("base", true, "noHero = 1\n");
    level("lay", false, "");
    table("base [layer1=\"lay\"]\n");
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    EXPECT_FATAL(game->loadLevel(1), "'global_env' not found in layer1 'levels\\lay'.");
}

// "-wx": a level whose loading warned stops the game once its actors have
// begun; without the option the same level loads.
TEST_F(GameletTest, WarningsWhileALevelLoadsAreFatalUnderWx)
{
    level("base", true, "noHero = 1\n");
    table("base\n");
    const auto saved = eDod2Gamelet::_Hooks.parentsPostBegin;
    eDod2Gamelet::_Hooks.parentsPostBegin = [] { warningf("WARNING: a test's warning.\n"); };
    {
        std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
        EXPECT_EQ(FATAL_TEXT(game->loadLevel(1)), "<no fatal error>");
    }
    {
        std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
        ASSERT_EQ(game->parseOption("-wx"), 1);
        EXPECT_NE(FATAL_TEXT(game->loadLevel(1)).find("Too many warnings, "), std::string::npos);
    }
    eDod2Gamelet::_Hooks.parentsPostBegin = saved;
}

// The load test runs its levels without the save session: their actors
// leave nothing in the stores.
TEST_F(GameletTest, TheLoadTestTurnsTheSaveSessionOff)
{
    theGame.enable();
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    ASSERT_EQ(game->parseOption("-loadtest"), 1);
    EXPECT_TRUE(theGame.isDisabled());
    theGame.enable();
}

// A frozen frame runs no sub-step: the music manager's step (its fades,
// the stream's refill) is called by the frame itself, once a frame, and
// only while frozen (otherwise the sub-steps run it).
TEST_F(GameletTest, FrozenFramesStillStepTheMusic)
{
    static int steps = 0;
    const auto saved = eDod2Gamelet::_Hooks.updateMusic;
    ASSERT_TRUE(saved) << "the sound module installs the music's step";
    eDod2Gamelet::_Hooks.updateMusic = [] { ++steps; };
    DEMOInitCW(nullptr); // the frame draws and shows
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->firstTickDone = true; // no level: the frame alone
    steps = 0;
    game->tick(1.0f / 60.0f);
    EXPECT_EQ(steps, 0);
    game->enableFreezeBit(8); // the popup
    for (int i = 0; i < 3; ++i)
        game->tick(1.0f / 60.0f);
    EXPECT_EQ(steps, 3);
    game->disableFreezeBit(8);
    game->tick(1.0f / 60.0f);
    EXPECT_EQ(steps, 3);
    eDod2Gamelet::_Hooks.updateMusic = saved;
}

// A level without a hero gets a free camera that the pad flies.
TEST_F(GameletTest, ALevelWithoutAHeroIsSeenThroughThePadCamera)
{
    level("base", true, "noHero = 1\n");
    table("base\n");
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->loadLevel(1);
    eObserver* o = game->getObserver();
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->getCtrl());
    EXPECT_TRUE(o->getCtrl()->instanceOf(&eXXXPadCamera::_TypeInfo));
}

// A cheat entered before a level loads acts while the level begins, before
// its first frame.
TEST_F(GameletTest, ACheatEnteredBeforeTheLoadActsWhileTheLevelBegins)
{
    level("base", true, "noHero = 1\n");
    table("base\n");
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    theGame.cheatCode.enableCheat(eCheatCode::LOADTEST);
    game->loadLevel(1);
    EXPECT_TRUE(game->loadTest);
    EXPECT_FALSE(theGame.cheatCode.isEnabled(eCheatCode::LOADTEST));
    game->loadTest = false;
}

TEST_F(GameletTest, QuitCounterReloadsThenQuits)
{
    struct Recorder : eDod2Gamelet
    {
        std::vector<int> commands;
        void processMenu(int command) override { commands.push_back(command); }
    };
    std::unique_ptr<Recorder> game(new Recorder());
    ASSERT_EQ(game->parseOption("-quit=3"), 1);
    EXPECT_EQ(game->quitCounter, 3);
    game->loadedLevel = 1;
    for (int frame = 0; frame < 101 * 3; ++frame)
        game->endOfFrame();
    EXPECT_EQ(game->commands, (std::vector<int>{1, 1, eDod2Gamelet::CMD_QUIT}));
    for (int frame = 0; frame < 500; ++frame)
        game->endOfFrame();
    EXPECT_EQ(game->commands.size(), 3u);

    std::unique_ptr<Recorder> once(new Recorder());
    ASSERT_EQ(once->parseOption("-quit"), 1);
    ASSERT_EQ(once->parseOption("-quit=99999999999999"), 1);
    EXPECT_EQ(once->quitCounter, 2147483647);
    EXPECT_EQ(once->parseOption("-foo"), 0);
}

TEST_F(GameletTest, ScriptMessages)
{
    put("levels.ini", "a\nb\n");
    put("items.ini", "");
    theGame.initialize();
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    eRef<eIntMsg> current(new eIntMsg("getCurrentLevel", 7));
    game->vhandler(current.get());
    EXPECT_EQ(numberIn(current.get()), -1);

    eRef<eFloatMsg> load(new eFloatMsg("loadLevel", 2.9f));
    EXPECT_EQ(game->vhandler(load.get()), 1);
    EXPECT_EQ(game->pendingCommand, 2);
    eRef<eIntMsg> newer(new eIntMsg("loadLevel", 1));
    game->vhandler(newer.get());
    EXPECT_EQ(game->pendingCommand, 1); // the newer request replaces it

    // A value that is no integer is fatal, in whatever form it came.
    eRef<eFloatMsg> byFraction(new eFloatMsg("activateLevelByIdx", 1.5f));
    EXPECT_FATAL(game->vhandler(byFraction.get()), "activateLevelByIdx requires int msg !");
    eRef<eMsg> byNothing(new eMsg("activateLevelByIdx"));
    EXPECT_FATAL(game->vhandler(byNothing.get()), "activateLevelByIdx requires int msg !");
    for (int idx : {0, 3})
    {
        eRef<eIntMsg> m(new eIntMsg("activateLevelByIdx", idx));
        game->vhandler(m.get());
    }
    EXPECT_EQ(theGame.spLevels[0]->_accessible, 0);
    EXPECT_EQ(theGame.spLevels[1]->_accessible, 0);
    eRef<eIntMsg> second(new eIntMsg("activateLevelByIdx", 2));
    game->vhandler(second.get());
    EXPECT_EQ(theGame.spLevels[1]->_accessible, 1);
    // An integer as a script sends it, boxed as a float, is taken too.
    eRef<eRefMsg> boxed(new eRefMsg("activateLevelByIdx", new eFloat(1.0f)));
    game->vhandler(boxed.get());
    EXPECT_EQ(theGame.spLevels[0]->_accessible, 1);

    eRef<eMsg> quit(new eMsg("quitToOS"));
    game->vhandler(quit.get());
    EXPECT_EQ(game->pendingCommand, eDod2Gamelet::CMD_QUIT);
}

TEST_F(GameletTest, ExtraActorsArePlacedAndHeadingsWrap)
{
    eString entry = "a.def@1,2,3";
    ePoint3 p;
    eQuat q;
    eDod2Gamelet::parsePlacement(entry, p, q);
    EXPECT_STREQ(entry.c_str(), "a.def");
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    const auto rotation = [](const char* text) {
        eString e = text;
        ePoint3 p;
        eQuat q;
        eDod2Gamelet::parsePlacement(e, p, q);
        return q;
    };
    const eQuat minus90 = rotation("a.def@0,0,0,-90");
    const eQuat plus270 = rotation("a.def@0,0,0,270");
    EXPECT_EQ(minus90.z, plus270.z);
    EXPECT_EQ(minus90.w, plus270.w);
    EXPECT_EQ(rotation("a.def@0,0,0,360").w, rotation("a.def@0,0,0,0").w);
    EXPECT_NEAR(plus270.z, std::sin(3.0f * 3.14159265f / 4.0f), 1e-4f);
    // A heading beyond the int range saturates instead of overflowing.
    EXPECT_TRUE(std::isfinite(rotation("a.def@0,0,0,1e30").w));

    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    EXPECT_EQ(game->parseOption("a.def@1,2,3,90"), 1);
    EXPECT_EQ(game->parseOption("eLevelList"), 1);
    ASSERT_EQ(game->extraScripts.count, 2);
    EXPECT_STREQ(game->extraScripts[0].c_str(), "a.def@1,2,3,90");
    EXPECT_STREQ(game->extraScripts[1].c_str(), "?actor eLevelList\n{\n    gadget eLevelList g\n}");
}

TEST_F(GameletTest, ALevelLoadsBehindTheLoadingScreen)
{
    // The demo disc's loading-screen layout on this disc.
    std::filesystem::copy(binaryDir() + "/disc/media/ui", media + "/ui", std::filesystem::copy_options::recursive);
    // Not its menu and popup scripts, which extend the disc's base actor.
    std::filesystem::remove_all(media + "/ui/menu");
    registerEngineFileHandlers();
    level("base", true, "noHero = 1\nloadingScreen = \"ui/loading/loadingLevel.tga\"\n");
    table("base\n");
    DEMOInitCW(nullptr);
    drawInit();
    eDrawContext* previous = eDrawContext::_Current;
    eRef<eDrawContext> dc(new eDrawContext());
    {
        std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
        game->loadingScreen = game->createLoadingScreen();
        game->loadLevel(1);
        EXPECT_FALSE(game->loadingScreen->isLoading());
        EXPECT_EQ(game->loadedLevel, 1);
        game->freeLevel();
    }
    dc = nullptr;
    eDrawContext::_Current = previous;
}

// "-loadoneoffourcharacters": a level whose misc.ini names no hero script
// plays the character that persistent float 10 chooses, from its own script
// under characters/zun/scripts/; a choice outside the four is fatal; a level
// with its own hero script keeps it.
TEST_F(GameletTest, TheFourCharacterOptionPlaysTheChosenCharacter)
{
    level("free", true, "");
    level("own", true, "heroScript = \"Own\"\n");
    table("free\nown\n");
    // Scripts extend the disc's base actor.
    std::filesystem::copy(binaryDir() + "/disc/media/scripts", media + "/scripts",
                          std::filesystem::copy_options::recursive);
    for (const char* name : {"rider", "groom", "trainer", "vet"})
        put(std::string("characters/zun/scripts/") + name + ".def", std::string("actor ") + name + " {\n}\n");
    put("characters/horseriding/own.def", "actor Own {\n}\n");

    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    ASSERT_EQ(game->parseOption("-loadoneoffourcharacters"), 1);
    theGame.setPersistentFloat(10, 2.0f);
    testing::internal::CaptureStdout();
    game->loadLevel(1);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(game->getHero(), nullptr);
    EXPECT_STREQ(game->getHero()->getName().c_str(), "$hero");
    EXPECT_STREQ(game->getHero()->scriptPath.c_str(), "characters/zun/scripts/Trainer.def");
    EXPECT_EQ(theMPGame.getPlayer(0), game->getHero());
    EXPECT_NE(out.find("levels/free/t"), std::string::npos) << out; // the report names the character

    testing::internal::CaptureStdout();
    game->loadLevel(2);
    out = testing::internal::GetCapturedStdout();
    ASSERT_NE(game->getHero(), nullptr);
    EXPECT_STREQ(game->getHero()->scriptPath.c_str(), "characters/horseRiding/Own.def");

    theGame.setPersistentFloat(10, 4.0f);
    EXPECT_FATAL(game->loadLevel(1), "leaderId=4 out of range.");
    theGame.setPersistentFloat(10, 0.0f);
}

// A hero whose script names another script's class as the type of an actor
// reference finds that actor on every load of its level: each load compiles
// the level's scripts anew, and the reference must meet the class of this
// load, not the one the previous level left behind.
TEST_F(GameletTest, AnActorOfAScriptClassLinksOnEveryLoadOfItsLevel)
{
    level("ride", true, "heroScript = \"Rider\"\n");
    table("ride\n");
    std::filesystem::copy(binaryDir() + "/disc/media/scripts", media + "/scripts",
                          std::filesystem::copy_options::recursive);
    put("characters/horseriding/rival.def", "actor Rival {\n    void go() {\n        println(\"rival: off\")\n    }\n}\n");
    put("characters/horseriding/rider.def", "import characters.horseriding.Rival\n"
                                            "actor Rider {\n"
                                            "    actor Rival rival(\"/*/0\")\n"
                                            "    default state Ride {\n"
                                            "        enter {\n"
                                            "            rival.go()\n"
                                            "        }\n"
                                            "    }\n"
                                            "}\n");
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    ASSERT_EQ(game->parseOption("characters/horseriding/rival.def"), 1);
    for (int load = 0; load < 2; ++load)
    {
        testing::internal::CaptureStdout();
        game->loadLevel(1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Failed to link"), std::string::npos) << "load " << load << "\n" << out;
        EXPECT_EQ(countOf(out, "rival: off"), 1) << "load " << load << "\n" << out;
    }
    game->freeLevel();
}

// The application is a class of the registry: found by its name and id,
// made by its factory, answering script messages through its handler.
TEST_F(GameletTest, TheApplicationIsARegisteredClass)
{
    const eTypeInfo* type = eTypeInfo::getTypeInfoByName("eDod2Gamelet");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, &eDod2Gamelet::_TypeInfo);
    EXPECT_EQ(type->getUID(), 0xCA027A7Eu);
    EXPECT_EQ(eTypeInfo::getTypeInfoByUID(int(0xCA027A7Eu)), type);
    EXPECT_EQ(type->parent, &eObject::_TypeInfo);
    std::unique_ptr<eObject> made(type->factory());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->instanceOf(&eObject::_TypeInfo));
    EXPECT_EQ(made->getType(), type);
    eRef<eIntMsg> current(new eIntMsg("getCurrentLevel", 7));
    made->vhandler(current.get());
    EXPECT_EQ(numberIn(current.get()), -1);
}

// While a networked match shows a viewport, a lost match (as the network
// manager answers) stops the network and loads level 1 at the end of the
// frame; level 1 itself, a match that holds and a game without a viewport
// stay where they are.
TEST_F(GameletTest, ALostNetworkMatchGoesBackToTheFirstLevel)
{
    level("home", true, "noHero = 1\n");
    level("arena", true, "noHero = 1\n");
    table("home\narena\n");
    static bool lost = false;
    static int served = 0, stops = 0;
    const eDod2Gamelet::Hooks keptHooks = eDod2Gamelet::_Hooks;
    const auto keptStop = eApplication::_NetHooks.stop;
    eDod2Gamelet::_Hooks.handleConnections = [] { ++served; };
    eDod2Gamelet::_Hooks.isMatchLost = [] { return lost; };
    eApplication::_NetHooks.stop = [] { ++stops; };

    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    testing::internal::CaptureStdout();
    game->loadLevel(2);
    struct Case
    {
        int viewport;
        bool lost;
        int level; // after the frame's end
    };
    const Case cases[] = {{eMPGame::SPLIT_SCREEN, true, 2}, {0, false, 2}, {0, true, 1}, {0, true, 1}};
    for (const Case& c : cases)
    {
        theMPGame.setActiveViewport(c.viewport);
        lost = c.lost;
        game->endOfFrame();
        EXPECT_EQ(game->loadedLevel, c.level) << c.viewport << " " << c.lost;
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(served, 4);
    EXPECT_EQ(stops, 1);
    theMPGame.setMPSplitScreenMode();
    eDod2Gamelet::_Hooks = keptHooks;
    eApplication::_NetHooks.stop = keptStop;
}

// A pending switch to multi-player gives the game two players and starts
// this side as the match's host, named by an empty host name (not with
// "-usesplitscreenonly"); the switch back gives one player and stops the
// network.
TEST_F(GameletTest, SwitchingToMultiPlayerHostsTheMatch)
{
    level("mp_ring", true, "noHero = 1\n");
    level("solo", true, "noHero = 1\n");
    table("solo\nmp_ring\n");
    static std::vector<int> calls; // 2: an empty host name, 1: start as host, 0: stop
    const auto kept = eApplication::_NetHooks;
    const auto keptNames = eDod2Gamelet::_NetHooks;
    eApplication::_NetHooks.start = [](bool host) {
        calls.push_back(host ? 1 : -1);
        return true;
    };
    eApplication::_NetHooks.stop = [] { calls.push_back(0); };
    eDod2Gamelet::_NetHooks.setHostName = [](const char* name) { calls.push_back(*name ? -2 : 2); };
    for (bool splitOnly : {false, true})
    {
        calls.clear();
        std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
        game->splitScreenOnly = splitOnly;
        testing::internal::CaptureStdout();
        game->pendingMPMode = 1;
        game->loadLevel(1);
        EXPECT_EQ(theMPGame.requestedPlayers, 2);
        EXPECT_TRUE(theGame.isMPMode());
        game->pendingMPMode = 0;
        game->loadLevel(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(theMPGame.requestedPlayers, 1);
        EXPECT_EQ(calls, splitOnly ? std::vector<int>{0} : (std::vector<int>{2, 1, 0}));
    }
    eApplication::_NetHooks = kept;
    eDod2Gamelet::_NetHooks = keptNames;
}

// Debug key 42 switched on before a reload keeps the free camera where it was
// (position, direction, field of view) for that one reload; a reload without
// it starts from the level's own camera with the key off.
TEST_F(GameletTest, KeyFortyTwoKeepsTheCameraAcrossOneReload)
{
    level("base", true, "noHero = 1\n");
    table("base\n");
    const auto near = [](const ePoint3& a, const ePoint3& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    };
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->loadLevel(1);
    eObserver* first = game->getObserver();
    ASSERT_NE(first, nullptr);
    const ePoint3 home = first->getLocalPos();
    first->setPos(ePoint3(1, 2, 3));
    first->setDir(ePoint3(0, 1, 0));
    first->setPersp(0.7f);
    esetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA, 1);
    game->deferReloadLevel();
    game->loadLevel(game->pendingCommand);
    eObserver* kept = game->getObserver();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(near(kept->getLocalPos(), ePoint3(1, 2, 3)));
    EXPECT_TRUE(near(kept->dir, ePoint3(0, 1, 0)));
    EXPECT_FLOAT_EQ(kept->fovY, 0.7f);

    esetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA, 2);
    kept->setPos(ePoint3(4, 5, 6));
    game->deferReloadLevel();
    game->loadLevel(game->pendingCommand);
    EXPECT_TRUE(near(game->getObserver()->getLocalPos(), home));
    EXPECT_EQ(egetKeyToggleCount(eDebugMenu::KEY_KEEP_CAMERA), 0);
    game->freeLevel();
}
