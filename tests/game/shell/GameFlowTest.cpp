// The game around its levels on a small disc written with the project's
// writers: the game-flow commands' cascade, a command queued during a load,
// the start-up pictures and the strap overlay, the menu and popup actors
// built with every level, the game class's options and its meta game, and
// the archive preview options.
#include "engine/app/FileHandlers.h"
#include "engine/app/GlobalSettings.h"
#include "engine/app/MiscINI.h"
#include "engine/app/Startup.h"
#include "engine/app/Video.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "game/shell/AR.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LevelList.h"
#include "game/shell/OrezeRovidiv.h"
#include "game/net/NetMgr.h"
#include "platform/disc/disc.h"
#include "platform/save/save.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The scene's one child is "global_env", and the transform named by the argument hangs under it,
// not under the scene itself. Tests can therefore look the environment up as a direct child of the
// loaded scene, and the bytes go to disc as a level's base scene.
std::vector<unsigned char> sceneBytes(const char* child)
{
    eRef<eScene> scene(new eScene());
    eEnvironment* env = new eEnvironment();
    env->setName("global_env");
    env->attachTo(scene.get(), -1);
    new eTransform(eString(child), env);
    return saveRoot(scene.get(), eScene::AR_VERSION_CURRENT);
}

// A 24-bit BMP, bottom-up, every pixel the colour.
std::vector<unsigned char> bmp(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    // A BMP row is padded to a multiple of four bytes: 16 pixels take 48 bytes and need no
    // padding, while 5 pixels take 15 and are stored in 16. Both the file size and the pixel
    // offsets below depend on this padded width.
    const int row = (w * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header, so a 16 by 12 picture
    // makes a file of 54 + 48 * 12 = 630 bytes.
    const int size = 54 + row * h;
    std::vector<unsigned char> out(size_t(size), 0);
    // Writes the low byte first whatever the host's byte order, as the format wants: 630 is 0x276
    // and becomes 76 02 00 00.
    auto put32 = [&out](int at, int v) {
        for (int i = 0; i < 4; ++i)
            out[size_t(at + i)] = (unsigned char)(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height means that the rows are stored from the bottom up.
    put32(22, h);
    // Planes and bits per pixel are 16-bit fields; their high bytes stay at the zero the vector
    // was filled with.
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Pixels are stored blue, green, red. The row order does not show here, because the
            // whole picture has one colour.
            unsigned char* p = &out[size_t(54 + y * row + x * 3)];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return out;
}

// The game class with the flow hooks counted.
struct Probe : rOrezeRovidiv
{
    int loadGames = 0, newGames = 0, quits = 0, autosaves = 0;
    // Zero means that nothing is queued. A value is used by one load only, since postLoadLevel
    // clears it.
    int queueDuringLoad = 0; // a command a level's load asks for
    int loads = 0;
    void onLoadGame() override { ++loadGames; }
    void onNewGame() override { ++newGames; }
    void onQuitGame() override { ++quits; }
    void onAutosave() override { ++autosaves; }
    void postLoadLevel() override
    {
        // The base class finishes its own work first, so the counter and the queued command see a
        // level that has completed this stage.
        rOrezeRovidiv::postLoadLevel();
        ++loads;
        if (queueDuringLoad)
            menuCallback(queueDuringLoad);
        // Without this reset the load that runs the queued command would queue it once more, and
        // the pending command would never return to 0.
        queueDuringLoad = 0;
    }
};

struct GameFlow : ::testing::Test
{
    // Member initialisers run when the fixture is constructed, before SetUp moves the disc root,
    // so this holds the root to go back to.
    std::string savedRoot = discGetRoot();
    std::string media;
    // These discs carry no customisation banks: nothing loads them.
    void (*savedBanks)() = eDod2Gamelet::_Hooks.loadCustomisationBanks;

    void SetUp() override
    {
        eDod2Gamelet::_Hooks.loadCustomisationBanks = nullptr;
        const std::string disc = makeTempDir("gameflow");
        media = disc + "/media";
        makeFolders(media);
        discSetRoot(disc.c_str());
        initLoadingSema();
        installScriptLoading();
        registerEngineFileHandlers();
        // Shut down here and again in TearDown, so that no file-system state passes from one
        // test's disc to another's.
        eFS::shutdown();
        // theGame is shared by the whole test program. Here empty() is called to clear the lists,
        // not to ask whether they are empty; initialize() fills them again from the test's own
        // tables.
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setMPMode(false);
        theGame.setActiveLevel(-1);
        theGame.lastVisitedLevel = -1;
        theNetMgr.stop();
        theMPGame.setupSPGame();
    }
    void TearDown() override
    {
        eMemoryTracker::resetForTests();
        theFactory.purge();
        eDod2Gamelet::_Hooks.loadCustomisationBanks = savedBanks;
        eFS::shutdown();
        discSetRoot(savedRoot.c_str());
        theGame.spLevels.empty();
        theGame.mpLevels.empty();
        theGame.setActiveLevel(-1);
        theGame.lastVisitedLevel = -1;
        // The quit command sets this shared flag to 0; it is raised again so that the next test
        // starts with a loop that runs.
        g_startup.doLoop = 1;
    }
    // Paths are relative to the media folder. The assertion sits in a helper, so a failed write is
    // recorded and ends only the helper; the test body carries on.
    void put(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(writeTestFile(media + "/" + path, bytes.data(), bytes.size()));
    }
    void put(const std::string& path, const std::string& text) { ASSERT_TRUE(writeTestFile(media + "/" + path, text)); }
    // Writes the two files of a level: the base scene, holding a transform "<name>_box", and
    // misc.ini. The default misc text says there is no hero, which spares a test from supplying
    // hero scripts.
    void level(const std::string& name, const std::string& misc = "noHero = 1\n")
    {
        std::string path = theGlobalSettings.getOutputARName(eString(("levels\\" + name).c_str())).c_str();
        // The archive name is built from a path with backslashes, while the test writes its files
        // with forward slashes.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        put(path, sceneBytes((name + "_box").c_str()));
        put("levels/" + name + "/misc.ini", misc);
    }
    // Three levels.
    void threeLevels()
    {
        // The order in levels.ini gives the numbers: "one" is level 1 and "three" is level 3. Both
        // tables have to be on the disc before initialize() is called.
        level("one");
        level("two");
        level("three");
        put("levels.ini", std::string("one\ntwo\nthree\n"));
        put("items.ini", std::string(""));
        theGame.initialize();
    }
};
} // namespace

TEST_F(GameFlow, MenuCommandsRunTheirCascade)
{
    threeLevels();
    enum
    {
        // Lies outside the level numbers, which start at 1, so it cannot be mistaken for an
        // expected load.
        NOTHING = -1
    };
    struct Case
    {
        const char* what;
        int loaded;      // the level loaded before (set, not loaded)
        int lastVisited; // theGame's last visited level
        bool blocked;    // after 0x1011
        int command;
        int expectLoaded; // NOTHING: no load
        int expectLoadGames;
    };
    // A plain number counts levels from 1, while the offsets from 0x5000 and 0x5500 count from 0:
    // 0x5001 loads level 2, 0x5502 loads level 3, and 0x5503 is already past a list of three. The
    // last visited level counts from 0 as well; both 0 and 1 continue in level 2.
    const Case cases[] = {
        {"next level on the last one", 3, -1, false, 0x304, NOTHING, 0},
        {"next level on the user level", eDod2Gamelet::USER_LEVEL, -1, false, 0x304, NOTHING, 0},
        {"next level", 1, -1, false, 0x304, 2, 0},
        {"continue, nothing visited", -1, -1, false, 0x5801, NOTHING, 0},
        {"continue from the first level", -1, 0, false, 0x5801, 2, 0},
        {"continue after level 2", -1, 1, false, 0x5801, 2, 0},
        {"host while blocked", -1, -1, true, 0x2000, NOTHING, 0},
        {"load game one past the list", -1, -1, false, 0x5500 + 3, NOTHING, 0},
        {"load game of level 3", -1, -1, false, 0x5500 + 2, 3, 1},
        {"level from its start", -1, -1, false, 0x5000 + 1, 2, 0},
        {"menu level", -1, -1, false, 0x5802, 1, 0},
        {"unknown code", -1, -1, false, 0x301, NOTHING, 0},
        {"a level number", -1, -1, false, 3, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new game for each row starts the counters at zero and carries over no block from an
        // earlier row.
        std::unique_ptr<Probe> game(new Probe());
        game->loadedLevel = c.loaded;
        theGame.lastVisitedLevel = c.lastVisited;
        // A marker unlike the -1 checked below, so the check passes only if the command itself
        // wrote the value.
        theGame.setPersistentFloat(17, 5.0f);
        if (c.blocked)
            game->processMenu(0x1011);
        // The command is handed over directly, not through menuCallback, so a load it causes has
        // finished when the call returns.
        game->processMenu(c.command);
        if (c.expectLoaded == NOTHING)
        {
            EXPECT_EQ(game->loads, 0);
            EXPECT_EQ(game->loadedLevel, c.loaded);
        }
        else
        {
            EXPECT_EQ(game->loads, 1);
            EXPECT_EQ(game->loadedLevel, c.expectLoaded);
        }
        EXPECT_EQ(game->loadGames, c.expectLoadGames);
        // This is the "level from its start" row. Only there is persistent float 17 expected to
        // have been reset.
        if (c.command == 0x5001)
        {
            EXPECT_EQ(theGame.getPersistentFloat(17), -1.0f);
        }
        if (c.blocked)
        {
            EXPECT_FALSE(theNetMgr.hasHostName());
        }
        // Some rows only claimed a loaded level by setting its number. The number is cleared by
        // hand so that the claim is gone before the game is destroyed.
        game->freeLevel();
        game->loadedLevel = eDod2Gamelet::NO_LEVEL;
    }
}

TEST_F(GameFlow, NetworkCommandsFallBackToTheSingleGameAndQuitEndsTheLoop)
{
    threeLevels();
    std::unique_ptr<Probe> game(new Probe());
    game->startLevel = 2;
    // No host named: the restart of the network manager loads the start
    // level.
    game->processMenu(0x1001);
    EXPECT_EQ(game->loadedLevel, 2);
    // Hosting cannot start without a network driver: the game stays
    // single-player and loads nothing.
    const auto keptFactory = theNetMgr.driverFactory;
    // A factory that returns null stands for a machine without a driver. The network manager is
    // shared, so the real factory is kept and put back right after the command.
    theNetMgr.driverFactory = []() -> eNetDrv* { return nullptr; };
    // The attempt may print; the text is captured and dropped to keep it out of the test's output.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    game->processMenu(0x2000 + 2);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    theNetMgr.driverFactory = keptFactory;
    EXPECT_EQ(game->loadedLevel, 2);
    EXPECT_FALSE(theNetMgr.hasHostName());
    EXPECT_EQ(theMPGame.requestedPlayers, 1);
    // New game and the profile saved reach their hooks; quit ends the loop.
    game->processMenu(0x307);
    // The code does not fit a signed int, so it is written unsigned and cast; processMenu receives
    // it as a negative number.
    game->processMenu(int(0x80000312u));
    EXPECT_EQ(game->newGames, 1);
    EXPECT_EQ(game->autosaves, 1);
    game->processMenu(0x5804);
    EXPECT_EQ(game->loadedLevel, int(eDod2Gamelet::NO_LEVEL));
    EXPECT_EQ(g_startup.doLoop, 0);
}

TEST_F(GameFlow, CommandQueuedDuringALoadRunsAtTheEndOfTheNextFrame)
{
    threeLevels();
    std::unique_ptr<Probe> game(new Probe());
    // menuCallback(1) only stores its command. The first endOfFrame loads level 1, whose
    // postLoadLevel stores command 2. That command survives the end of the same frame only if the
    // pending one is cleared before the load and not after it.
    game->queueDuringLoad = 2;
    game->menuCallback(1);
    game->endOfFrame();
    EXPECT_EQ(game->loadedLevel, 1);
    EXPECT_EQ(game->pendingCommand, 2);
    game->endOfFrame();
    EXPECT_EQ(game->loadedLevel, 2);
    EXPECT_EQ(game->pendingCommand, 0);
}

TEST_F(GameFlow, StrapCopyIsWhiteRightOfItsTextAndClippedOnSmallPictures)
{
    eRef<eBitmap> strap(new eBitmap(320, 360, eBitmap::RGBA8));
    const eColor4ub blue{10, 20, 200, 255};
    // The corners are inclusive: 0 to 319 and 0 to 359 cover all of a 320 by 360 picture.
    eScreenShower::fillRect(strap.get(), 0, 0, 319, 359, blue);
    eRef<eBitmap> copy = eDod2Gamelet::makeStrapCopy(strap.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getFormat(), eBitmap::RGBX8);
    const eColor4ub white{255, 255, 255, 255};
    struct Px
    {
        int x, y;
        bool white;
    };
    // The points sit on both sides of the edges of two white areas: rows 80 to 305 are white from
    // x = 248, and rows 306 to 343 from x = 269. Rows 79 and 344 lie just outside and keep the
    // picture's colour.
    const Px px[] = {{247, 80, false}, {248, 80, true},  {268, 306, false}, {269, 306, true}, {319, 343, true},
                     {319, 344, false}, {300, 79, false}, {248, 305, true}};
    for (const Px& p : px)
    {
        const eColor4ub c = copy->getPixel(p.x, p.y, false, false);
        EXPECT_EQ(c.r == 255 && c.g == 255 && c.b == 255, p.white) << p.x << "," << p.y;
    }
    // The picture itself keeps its colours.
    EXPECT_EQ(strap->getPixel(300, 100, false, false), blue);

    // A localised picture smaller than the areas: filled to its edges.
    eRef<eBitmap> small(new eBitmap(260, 100, eBitmap::RGBA8));
    // Of a 260 by 100 picture only columns 248 to 259 and rows 80 to 99 fall inside the upper
    // area. The fill has to stop at the last pixel, (259, 99), which is checked to be white.
    eScreenShower::fillRect(small.get(), 0, 0, 259, 99, blue);
    eRef<eBitmap> smallCopy = eDod2Gamelet::makeStrapCopy(small.get());
    EXPECT_EQ(smallCopy->getPixel(259, 99, false, false), white);
    EXPECT_NE(smallCopy->getPixel(247, 99, false, false), white);
}

TEST_F(GameFlow, StartupShowsTheLogosAndOnTheConsoleFourStrapsSharingOneTimer)
{
    put("ui/legal/publisherlogo.bmp", bmp(16, 12, 200, 0, 0));
    put("ui/legal/quiblogo.bmp", bmp(16, 12, 0, 200, 0));
    for (const char* l : {"de", "en", "es", "fr", "it", "nl"})
    {
        put(std::string("ui/legal/wii/strapon/eu/strapa_") + l + ".bmp", bmp(16, 12, 0, 0, 200));
        put(std::string("ui/legal/wii/strapon/eu/strapb_") + l + ".bmp", bmp(16, 12, 0, 0, 100));
    }
    DEMOInitCW(nullptr);
    drawInit();
    // The current drawing context is a global too; it is cleared for the show and put back at the
    // end, together with the two settings saved below.
    eDrawContext* previous = eDrawContext::_Current;
    eDrawContext::_Current = nullptr;
    theLang.setSystemLangID("en");
    const bool wasWii = theGlobalSettings.wiiSim;
    const bool wasArchived = theGlobalSettings.archivedBitmaps;
    // The pictures as the BMP files they are made from.
    theGlobalSettings.archivedBitmaps = false;

    struct Run
    {
        std::vector<float> starts; // the fade-in colour of each picture's first frame
        int frame = 0;
        // A frame number that the show does not reach, which means that no key is pressed.
        int pressFrom = 1 << 30;
    };
    // Plays the whole start-up sequence with a made-up clock and key, and returns what was shown.
    // The hooks have no captures, so they reach the run's record through the _user pointer.
    const auto showing = [](bool wii, int pressFrom) {
        theGlobalSettings.wiiSim = wii;
        std::unique_ptr<Probe> game(new Probe());
        Run run;
        run.pressFrom = pressFrom;
        eScreenShower& s = game->screenShower;
        s._user = &run;
        // With a fixed step of a tenth of a second, times follow from frame counts: 1.5 s is 15
        // frames, and a press from frame 20 on comes at about 2 s.
        s._frameSeconds = [](void*, unsigned long long) { return 0.1f; };
        s._skipHeld = [](void* u) {
            Run* r = static_cast<Run*>(u);
            return r->frame >= r->pressFrom;
        };
        s._frameShown = [](void* u, const eScreenShower::Frame& f) {
            Run* r = static_cast<Run*>(u);
            // A picture's time starts at exactly zero, so this picks out its first frame and adds
            // one entry per picture.
            if (f.t == 0.0f)
                r->starts.push_back(f.colour.x);
            // Counts through the entire show and does not restart with a picture, so pressFrom is
            // measured from the first picture's start.
            ++r->frame;
        };
        game->beginStartupScreens();
        // Each call advances the show by a step; the result turns false when it is over, so the
        // loop needs no body.
        while (game->stepStartupScreens())
        {
        }
        return run;
    };
    // Not the console: the two logos alone, the second fading in from the
    // first one's white.
    Run pc = showing(false, 1 << 30);
    EXPECT_EQ(pc.starts, (std::vector<float>{0.0f, 1.0f}));
    // The console: four strap showings, then the two logos.
    Run wii = showing(true, 1 << 30);
    EXPECT_EQ(wii.starts.size(), 6u);
    // A press in the first strap picture after 1.5 s ends every strap
    // picture; the logos have timers of their own.
    Run skipped = showing(true, 20);
    // One strap picture and two logos make three starts. The key stays held to the end, yet both
    // logos still appear, because the time that allowed the skip is not carried over to them.
    EXPECT_EQ(skipped.starts.size(), 3u);
    theGlobalSettings.wiiSim = wasWii;
    theGlobalSettings.archivedBitmaps = wasArchived;
    eDrawContext::_Current = previous;
}

TEST_F(GameFlow, MenuAndPopupActorsComeAndGoWithTheLevel)
{
    threeLevels();
    // The script roots of the demo disc, and two scripts of our own.
    put("scripts/object.def", std::string("class Object {\n}\n"));
    put("scripts/actor.def", std::string("actor Actor {\n}\n"));
    put("ui/menu/_scripts/menu.def", std::string("actor Menu {\n}\n"));
    put("ui/menu/_scripts/popup.def", std::string("actor Popup {\n}\n"));
    std::unique_ptr<Probe> game(new Probe());
    game->loadLevel(1);
    // The assertions stop the test before a missing group or child is dereferenced further down.
    ASSERT_TRUE(game->menuGroup);
    EXPECT_EQ(game->menuGroup->getName(), "menuNoVFCullGroup");
    ASSERT_EQ(game->menuGroup->numChildren(), 1);
    eGroup* ortho = static_cast<eGroup*>(game->menuGroup->getIthChild(0));
    EXPECT_EQ(ortho->getName(), "menuOrtho2DGroup");
    ASSERT_EQ(ortho->numChildren(), 2);
    EXPECT_EQ(ortho->getIthChild(0), game->menuActor.get());
    EXPECT_EQ(ortho->getIthChild(1), game->popupActor.get());
    // The class-wide pointer has to name this level's menu actor and must be null again after
    // freeLevel, as the actor goes with the level.
    EXPECT_EQ(eDod2Gamelet::_MenuCell, game->menuActor.get());
    // Not part of the level's scene.
    EXPECT_EQ(game->menuGroup->getParent(), nullptr);
    game->freeLevel();
    EXPECT_FALSE(game->menuGroup);
    EXPECT_EQ(eDod2Gamelet::_MenuCell, nullptr);
}

TEST_F(GameFlow, GameClassOptionsAndTheMetaGame)
{
    // Turns a fatal error into an exception; the refused options and the last call of this test
    // rely on that.
    installThrowingFatalHandler();
    std::unique_ptr<rOrezeRovidiv> game(new rOrezeRovidiv());
    EXPECT_EQ(game->getType()->UID, 0x08031809u);
    EXPECT_STREQ(game->getType()->parent->name, "eDod2Gamelet");
    // Written out as try and catch, not EXPECT_THROW, because the text of the error is checked as
    // well.
    try
    {
        game->parseOption("-mpseq=9");
        ADD_FAILURE() << "-mpseq=9 taken";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("invalid numPlayers for '-mpseq=numPlayers'. (numPlayers=9); allowed: "
                                             "1,2,3,4."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(game->parseOption("-mpseq=0"), std::exception);
    EXPECT_TRUE(game->parseOption("-drawframe"));
    EXPECT_TRUE(game->_drawSafetyFrames);
    EXPECT_TRUE(game->parseOption("-mpseq=8"));

    // The hooks are captureless lambdas, which can reach static locals only. Statics outlive a run
    // of the test, so both are reset before use.
    static std::vector<std::u16string> players;
    static int sequences = 0;
    players.clear();
    sequences = 0;
    const rOrezeRovidiv::MetaGameHooks saved = rOrezeRovidiv::_MetaGame;
    rOrezeRovidiv::_MetaGame.addPlayer = [](const char16_t* n) { players.push_back(n); };
    rOrezeRovidiv::_MetaGame.playMultiplayerSequence = [] { ++sequences; };
    // The count comes from "-mpseq=8" above: players PL1 to PL8 are added in order, then the
    // sequence is played once.
    game->startDummyMetaGame(false);
    ASSERT_EQ(players.size(), 8u);
    EXPECT_EQ(players.front(), u"PL1");
    EXPECT_EQ(players.back(), u"PL8");
    EXPECT_EQ(sequences, 1);
    EXPECT_THROW(game->startDummyMetaGame(true), std::exception);
    rOrezeRovidiv::_MetaGame = saved;
}

TEST_F(GameFlow, ArchiveOptionsChangeTheLoadedLevel)
{
    struct Case
    {
        const char* option;
        bool taken;
    };
    // An option has to match to its end: "-plane" and "-d" are taken, while "-planex" and "-dx"
    // are not. A separate eAR is asked, so the game below starts without these options.
    const Case cases[] = {{"-fluffy", true}, {"-planex", false}, {"-plane", true}, {"-bgg", true}, {"-bgb", true},
                          {"-ga0", true},    {"-ga1", true},     {"-d", true},     {"-dx", false}, {"-tri", true}};
    eAR probe;
    for (const Case& c : cases)
        EXPECT_EQ(probe.parseOption(c.option), c.taken) << c.option;

    level("one", "noHero = 1\nuseEyeSpaceLight = 1\n");
    put("levels.ini", std::string("one\n"));
    put("items.ini", std::string(""));
    theGame.initialize();
    std::unique_ptr<Probe> game(new Probe());
    for (const char* o : {"-bgg", "-bgb", "-ga0", "-ga1", "-plane", "-tri"})
        EXPECT_TRUE(game->parseOption(o)) << o;
    // The options are parsed and the archive helper is tied to the game before the load, since the
    // loaded scene is what they change.
    game->ar.init(game.get());
    game->loadLevel(1);
    eScene* scene = game->getScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->backgroundColor[0], 0.0f);
    EXPECT_EQ(scene->globalAmbient.x, 0.5f);
    EXPECT_EQ(scene->globalAmbient.w, 1.0f);
    eNode* env = scene->getChild("global_env");
    ASSERT_NE(env, nullptr);
    // The type is part of the search, which makes the cast to eTriMesh below valid.
    eNode* plane = findNodeByNameAndType(scene, "Plane01", &eTriMesh::_TypeInfo);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getParent(), env);
    const eBox3& box = static_cast<eTriMesh*>(plane)->getBoxBound();
    EXPECT_EQ(box.min.x, -1024.0f);
    EXPECT_EQ(box.max.y, 1024.0f);
    EXPECT_NE(findNodeByNameAndType(scene, "Tri01Transform", &eTransform::_TypeInfo), nullptr);
    // The level's misc.ini asks for the eye-space light without "-esl".
    eEnvironment* e = static_cast<eEnvironment*>(env);
    ASSERT_EQ(e->lights.count, 1);
    eLight* light = e->lights[0].get();
    EXPECT_EQ(light->getName(), "eyespace light");
    // Hung under the observer, the light moves with the eye and not with the level.
    EXPECT_EQ(light->getParent(), static_cast<eNode*>(game->getObserver()));
    EXPECT_EQ(static_cast<eEnvironment*>(env)->emissive.x, 0.5f);
}

TEST_F(GameFlow, SaveTexturesWritesSafeNamesOnceAndNeverThroughALink)
{
    // Traced over the cases: only the part after the last slash or backslash is kept, leading dots
    // are dropped, and a space or star becomes '_'. A path that ends in its separator leaves an
    // empty name.
    EXPECT_EQ(eAR::safeBaseName("../../etc/passwd"), "passwd");
    EXPECT_EQ(eAR::safeBaseName("textures\\..\\..\\x.tga"), "x.tga");
    EXPECT_EQ(eAR::safeBaseName("..hidden"), "hidden");
    EXPECT_EQ(eAR::safeBaseName("a b*c"), "a_b_c");
    EXPECT_EQ(eAR::safeBaseName("/"), "");

    eRef<eScene> scene(new eScene());
    auto textured = [&scene](const char* meshName, eBitmap* b) {
        eMaterial* m = new eMaterial(b);
        new eTriMesh(meshName, scene.get(), m, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
    };
    eRef<eBitmap> evil(new eBitmap(4, 4, eBitmap::RGBA8));
    evil->setName("../../escape");
    eRef<eBitmap> unnamed(new eBitmap(4, 4, eBitmap::RGBA8));
    eRef<eBitmap> extra(new eBitmap(2, 2, eBitmap::RGBA8));
    extra->setName("maps\\bump.tga");
    // Four different channel values in one pixel off the origin would show swapped channels or a
    // mirrored row when the file is read back.
    extra->setPixel(1, 0, eColor4ub{10, 20, 30, 40});
    textured("a", evil.get());
    textured("b", evil.get()); // the same bitmap once
    textured("c", unnamed.get());
    // The extra (normal) map slot is written too.
    static_cast<eGeometry*>(scene->getIthChild(2))->getMaterial()->normalMap = new eTexture(extra.get());
    const std::string root = makeTempDir("savetex");
    const std::string folder = root + "/textures";
    // The result counts files written. Three meshes share two bitmaps, and the normal map is the
    // third.
    EXPECT_EQ(eAR::saveTextures(scene.get(), folder.c_str()), 3);
    // The path's separators and dots become '_'; a serial of the pass follows.
    EXPECT_TRUE(std::filesystem::exists(folder + "/______escape_H001.tga"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/noname_1_H002.tga"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/maps_bump_tga_H003.tga"));
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.tga"));
    // The file reads back as the bitmap.
    std::ifstream in(folder + "/maps_bump_tga_H003.tga", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eRef<eBitmap> back(tgaParse("bump", bytes.data(), unsigned(bytes.size())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getWidth(), 2);
    const eColor4ub px = back->getPixel(1, 0, false, false);
    EXPECT_EQ(px, (eColor4ub{10, 20, 30, 40}));
    // Existing files are not overwritten; a folder that is a link is not
    // written through.
    EXPECT_EQ(eAR::saveTextures(scene.get(), folder.c_str()), 0);
    const std::string target = makeTempDir("savetex-target");
    const std::string link = root + "/linked";
    std::filesystem::create_directory_symlink(target, link);
    EXPECT_EQ(eAR::saveTextures(scene.get(), link.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(target));
}
