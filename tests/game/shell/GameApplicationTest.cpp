// The game application: its options, requests, start points, players,
// checkpoints and the hero's quick save.

#include "support/TestSupport.h"

#include "app/Video.h"
#include "core/KeyToggles.h"
#include "render/DrawContext.h"
#include "core/Msg.h"
#include "game/shell/GameApplication.h"
#include "platform/save/save.h"
#include "scene/MPGame.h"
#include "scene/Observer.h"
#include "scene/Scene.h"
#include "script/runtime/Actor.h"
#include "script/runtime/Script.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_messages;

struct GameFixture : ::testing::Test
{
    // The frame draws through the video set-up and one draw context.
    static void SetUpTestSuite()
    {
        DEMOInitCW(nullptr);
        dc = new eDrawContext();
        dc->addRef();
    }
    static void TearDownTestSuite() { dc->release(); }
    static eDrawContext* dc;

    void SetUp() override
    {
        theMPGame.detachAllPlayers();
        theMPGame.requestedPlayers = 1;
        theMPGame.setMPSplitScreenMode();
        eGameApplication::_Hooks.factoryActor = [](const eString&) { return eRef<Actor>(new Actor()); };
        app = new eGameApplication();
        app->scene = new eScene();
        keptRoute = Actor::_RouteMsg;
        Actor::_RouteMsg = [](Script*, eMsg* m, Actor* a) {
            g_messages.push_back(std::string(a->getName().c_str()) + ":" + m->name.c_str());
            return 1;
        };
        g_messages.clear();
    }
    void TearDown() override
    {
        theMPGame.detachAllPlayers();
        theMPGame.requestedPlayers = 1;
        delete app;
        Actor::_RouteMsg = keptRoute;
        eGameApplication::_Hooks = eGameApplication::Hooks();
    }
    // An actor of a script class, at x in the scene.
    Actor* place(const char* kind, const char* name, float x)
    {
        eRef<Script> script = new Script();
        script->name = kind;
        eRef<Actor> a = new Actor();
        a->script = script;
        a->setName(name);
        a->localSRP.position = ePoint3(x, 0, 0);
        a->worldSRP = a->localSRP;
        static_cast<eScene*>(app->getScene())->attachChild(a.get(), -1);
        return a.get();
    }

    eGameApplication* app = nullptr;
    int (*keptRoute)(Script*, eMsg*, Actor*) = nullptr;
};

eDrawContext* GameFixture::dc = nullptr;

struct Counter : eCommitable, ePreRestartCallback
{
    int commits = 0, restarts = 0;
    void commit() override { ++commits; }
    void preRestart() override { ++restarts; }
};
} // namespace

TEST_F(GameFixture, OptionsClampThePlayerCount)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(app->parseOption("-np=12"), 1);
    EXPECT_EQ(theMPGame.requestedPlayers, 8);
    EXPECT_EQ(app->parseOption("-np=0"), 1);
    EXPECT_EQ(theMPGame.requestedPlayers, 1);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->parseOption("-start=gate"), 1);
    EXPECT_EQ(app->startName, "gate");
    EXPECT_EQ(app->parseOption("-mpc=1"), 1);
    EXPECT_EQ(_mpc, 1);
    EXPECT_FATAL(app->parseOption("-mpc=2"), "'-mpc=2' out of range (max 2).");
    EXPECT_FATAL(app->parseOption("-mpc=-1"), "'-mpc=-1' out of range (max 2).");
    EXPECT_EQ(app->parseOption("-f"), 1); // the base options come first
    EXPECT_EQ(app->parseOption("-nothing"), 0);
}

TEST_F(GameFixture, StartPointsCheckpointsAndRequests)
{
    place("Checkpoint", "b", 3);
    Actor* zun = place("Checkpoint", "zun01", 1);
    place("Checkpoint", "a", 2);
    place("Other", "c", 4);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app->loadHero("hero");
    app->uploadProxies(0, false);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("startPts: 'zun01' 'a' 'b' \n"), std::string::npos) << out;
    ASSERT_EQ(app->startPointNames.count, 3);
    EXPECT_EQ(app->startPointNames[1], "a");
    EXPECT_EQ(app->startIndex, 0);
    EXPECT_EQ(app->getHero()->localSRP.position.x, 1.0f); // at "zun01"

    // Checkpoints: a change tells the old and the new one, the same one
    // sends nothing.
    app->setCheckpoint(zun);
    app->setCheckpoint(zun);
    Actor* b = static_cast<Actor*>(app->startPoints[2]);
    app->setCheckpoint(b);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"zun01:deactivate", "zun01:reactivate", "b:deactivate"}));

    // A restart after a commit request in the same frame is ignored.
    Counter c;
    app->addCommitable(&c);
    app->addPreRestartCallback(&c);
    app->requestSaveState();
    app->requestRestart();
    EXPECT_EQ(app->request, eGameApplication::REQUEST_COMMIT);
    testing::internal::CaptureStdout();
    app->tick(1.0f / 60.0f);
    EXPECT_EQ(c.commits, 1);
    EXPECT_EQ(c.restarts, 0);
    app->requestRestart();
    app->tick(1.0f / 60.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.restarts, 1);
    EXPECT_EQ(app->getHero()->localSRP.position.x, 3.0f); // back at checkpoint b
    app->removeCommitable(&c);
    app->removePreRestartCallback(&c);
}

TEST_F(GameFixture, TwoSplitScreenPlayers)
{
    theMPGame.requestedPlayers = 2;
    app->loadHero("hero");
    ASSERT_EQ(theMPGame.numViewports, 2);
    Actor* second = theMPGame.getPlayer(1);
    EXPECT_EQ(second->getName(), "$hero-2");
    EXPECT_EQ(theMPGame.getObserver(1)->getName(), "$observer-2");
    EXPECT_EQ(second->localSRP.position.x, 100.0f);
    EXPECT_EQ(second->getInitialPos().x, 100.0f);
    EXPECT_EQ(app->getHero(), theMPGame.getPlayer(0));
    EXPECT_EQ(app->getHero()->getName(), "$hero");
    EXPECT_EQ(app->getObserver(), theMPGame.getObserver(0));
}

TEST_F(GameFixture, HeroAndCameraQuickSave)
{
    const std::string dir = makeTempDir("heroquicksave");
    saveSetRoot(dir.c_str());
    app->levelName = "levels\\demo";
    app->loadHero("hero");
    Actor* hero = app->getHero();
    eObserver* camera = static_cast<eObserver*>(app->getObserver());
    hero->localSRP.position = ePoint3(4, 5, 6);
    camera->localSRP.position = ePoint3(7, 8, 9);
    testing::internal::CaptureStdout();
    app->quickSave();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::ifstream(dir + "/levels/demo/_build/_quicksave.qs").good());

    hero->localSRP.position = ePoint3(0, 0, 0);
    camera->localSRP.position = ePoint3(0, 0, 0);
    testing::internal::CaptureStdout();
    app->quickLoad();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hero->localSRP.position.y, 5.0f);
    EXPECT_EQ(hero->getInitialPos().z, 6.0f);
    EXPECT_EQ(camera->localSRP.position.x, 7.0f);

    // With '*' toggled three times only the camera is kept.
    esetKeyToggleCount('*', 3);
    hero->localSRP.position = ePoint3(1, 1, 1);
    testing::internal::CaptureStdout();
    app->quickSave();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::ifstream(dir + "/observer.ar").good());
    app->quickLoad();
    EXPECT_EQ(hero->localSRP.position.x, 1.0f);
    eresetKeyToggleCount('*');
}
