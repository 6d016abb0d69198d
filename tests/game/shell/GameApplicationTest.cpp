// The game application: its options, requests, start points, players,
// checkpoints and the hero's quick save.

#include "support/TestSupport.h"

#include "game/ai/navi/NaviPoint.h"
#include "engine/app/InputManager.h"
#include "engine/app/Video.h"
#include "engine/core/KeyToggles.h"
#include "engine/render/DrawContext.h"
#include "engine/core/Msg.h"
#include "game/shell/GameApplication.h"
#include "game/shell/Gamelet.h"
#include "platform/save/save.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/ScriptLoad.h"
#include "engine/core/Factory.h"
#include "engine/script/classes/State.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/script/classes/Property.h"
#include "engine/script/vm/ExtType.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SlowMotionCtrl.h"
#include "game/physics/HeroParent.h"
#include "game/shell/LevelList.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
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
        keptHooks = eGameApplication::_Hooks;
        // The hero comes from the actor factory, as in the game: a script
        // built here and put in the factory's cache under "hero.def".
        eRef<Script> hero = new Script();
        hero->name = "Hero";
        useHeroScript(hero.get());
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
        eGameApplication::_Hooks = keptHooks;
        theFactory.purge();
    }
    // The scripts the factory makes the hero (and its child) of; the actors
    // made earlier go, as they go with the level in the game.
    static void useHeroScript(Script* hero, Script* child = nullptr)
    {
        theFactory.purge();
        cacheScript("hero.def", hero);
        if (child)
            cacheScript("rider.def", child);
    }
    // An actor of a script class, at x in the scene (or in a group of it).
    Actor* place(const char* kind, const char* name, float x, eGroup* in = nullptr)
    {
        eRef<Script> script = new Script();
        script->name = kind;
        eRef<Actor> a = new Actor();
        a->script = script;
        a->setName(name);
        a->localSRP.position = ePoint3(x, 0, 0);
        a->worldSRP = a->localSRP;
        (in ? in : static_cast<eScene*>(app->getScene()))->attachChild(a.get(), -1);
        return a.get();
    }

    eGameApplication* app = nullptr;
    int (*keptRoute)(Script*, eMsg*, Actor*) = nullptr;
    eGameApplication::Hooks keptHooks;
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
    EXPECT_EQ(g_gameShell.mpc, 1);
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
    // The restored hero is launched before it hears of the load.
    const auto keptProxyHooks = eProxy::_Hooks;
    eProxy::_Hooks.launch = [](eNode* n) { g_messages.push_back(std::string(n->getName().c_str()) + ":launch"); };
    g_messages.clear();
    testing::internal::CaptureStdout();
    app->quickLoad();
    testing::internal::GetCapturedStdout();
    eProxy::_Hooks = keptProxyHooks;
    EXPECT_EQ(g_messages,
              (std::vector<std::string>{"$hero:launch", "$hero:enablePlayer", "$hero:quickLoadNotification"}));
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

namespace
{
// A script whose misc section holds the entries (an int when the text reads
// as a number).
eRef<Script> miscScript(std::initializer_list<std::pair<const char*, const char*>> misc)
{
    eRef<Script> s = new Script();
    s->name = "Hero";
    for (const auto& [key, value] : misc)
    {
        Property* p = new Property(short(Script::addString(key)));
        if (value[0] >= '0' && value[0] <= '9')
            p->setIntValue(std::atoi(value));
        else
            p->setStringValue(Script::addString(value));
        s->properties.add(eRef<Property>(p));
    }
    return s;
}

} // namespace

TEST_F(GameFixture, CommitAndRestartKeepTheCheckpointAndTheActorsFields)
{
    // One actor of the level keeps a persistent field in the level's store.
    eRef<Script> saved = new Script();
    saved->name = "Saved";
    const int cell = saved->fields[saved->addField("gate", stdExtType(T_INT), Script::FIELD_PERSISTENT, 0)].firstCell;
    eRef<Actor> keeper = new Actor();
    keeper->setName("keeper");
    keeper->setScript(saved);
    keeper->begin();
    theGame.setCurrentLevel(1);
    theGame.levelStoreActors.add(keeper.get());
    theGame.setCommitableFloat(3, 2.0f);

    Actor* gate = place("Checkpoint", "gate_with_a_name_longer_than_32_chars", 5);
    testing::internal::CaptureStdout();
    app->loadHero("hero");
    app->uploadProxies(0, false);
    setInt(keeper->fields[cell], 7);
    app->setCheckpoint(gate);
    app->requestSaveState();
    app->tick(1.0f / 60.0f);
    // The save point keeps 32 characters of the name.
    EXPECT_EQ(theGame.getSavePointName(), "gate_with_a_name_longer_than_32_");
    EXPECT_EQ(theGame.levelStore.cellCount, 1);

    setInt(keeper->fields[cell], 9);
    app->requestRestart();
    app->tick(1.0f / 60.0f);
    EXPECT_EQ(keeper->fields[cell].i, 7);
    EXPECT_EQ(app->getHero()->localSRP.position.x, 5.0f);

    // A store of another layout is refused, the fields stay.
    theGame.levelStore.crc ^= 1;
    setInt(keeper->fields[cell], 9);
    testing::internal::CaptureStderr();
    theGame.copySaveGameToFields();
    const std::string err = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("WARNING: copyStoreToActors: crc check failed"), std::string::npos) << err;
    EXPECT_EQ(keeper->fields[cell].i, 9);

    // The next level load starts at a save point that names a start point
    // and clears the commitable floats; an unknown one starts at 0.
    std::memcpy(theGame.checkPointName, "b", 2);
    place("Checkpoint", "b", 8);
    app->enumStartPoints();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app->configureInitialCheckPoint();
    EXPECT_EQ(app->startPointNames[app->startIndex], "b");
    EXPECT_EQ(theGame.getCommitableFloat(3), 0.0f);
    std::memcpy(theGame.checkPointName, "nowhere", 8);
    app->configureInitialCheckPoint();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("WARNING: savepoint 'nowhere' not found."), std::string::npos) << out;
    EXPECT_EQ(app->startIndex, 0);

    // An actor that ended leaves the session: nothing reads its fields.
    keeper->end();
    testing::internal::CaptureStdout();
    theGame.syncSession();
    EXPECT_EQ(theGame.levelStoreActors.count, 0);
    EXPECT_EQ(theGame.levelStore.cellCount, 0);
    theGame.discardSession();
    theGame.clearCheckPointData();
    testing::internal::GetCapturedStdout();
}

TEST_F(GameFixture, TheFirstHeroSaysHowPlayersShareTheScreen)
{
    struct Case
    {
        const char* type;
        int viewport;
        int players;
        bool twoPlayers;
    } cases[] = {
        {"0", eMPGame::SPLIT_SCREEN, 2, false},
        {"1", eMPGame::ONE_SCREEN, 2, true},
        {"2", eMPGame::SPLIT_SCREEN, 2, true},
        // One hero for both: the second player is an empty actor with the
        // first one's camera.
        {"3", eMPGame::ONE_SCREEN, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        useHeroScript(miscScript({{"multiplayerType", c.type}}).get());
        theMPGame.detachAllPlayers();
        theMPGame.setMPSplitScreenMode();
        theMPGame.requestedPlayers = 2;
        app->loadHero("hero");
        EXPECT_EQ(theMPGame.activeViewport, c.viewport);
        EXPECT_EQ(theMPGame.numViewports, c.players);
        EXPECT_EQ(eInputManager::_HasTwoPlayers, c.twoPlayers);
        // One screen: both players look through the first camera.
        const bool shared = theMPGame.getObserver(1) == theMPGame.getObserver(0);
        EXPECT_EQ(shared, c.viewport == eMPGame::ONE_SCREEN);
        if (c.type[0] == '3')
        {
            EXPECT_EQ(theMPGame.getPlayer(1)->script, nullptr);
        }
    }
}

TEST_F(GameFixture, PlayersLookThroughGameCamerasOfTheirOwnPads)
{
    theMPGame.requestedPlayers = 2;
    app->loadHero("hero");
    ASSERT_TRUE(app->getObserver()->instanceOf(&eGameCamera::_TypeInfo));
    eGameCamera* first = static_cast<eGameCamera*>(theMPGame.getObserver(0));
    eGameCamera* second = static_cast<eGameCamera*>(theMPGame.getObserver(1));
    EXPECT_EQ(first->getName(), "$observer");
    EXPECT_EQ(first->activePad, 1);
    EXPECT_EQ(second->activePad, 2);
    EXPECT_FALSE(second->ignoreCuts);
    // The camera's box meets nothing.
    EXPECT_NE(first->getALBox(), nullptr);
    EXPECT_FALSE(first->isCollide());

    // 'k' switches between the debug and the game camera; 'x' restarts.
    app->onKey('k', 0, 0);
    EXPECT_TRUE(eisKeyToggled('*'));
    app->onKey('k', 0, 0);
    EXPECT_FALSE(eisKeyToggled('*'));
    app->onKey('!', 0, 0);
    EXPECT_TRUE(eisKeyToggled('*'));
    app->onKey('@', 0, 0);
    EXPECT_FALSE(eisKeyToggled('*'));
    app->onKey('x', 0, 0);
    EXPECT_EQ(app->request, eGameApplication::REQUEST_RESTART);
    eresetKeyToggleCount('*');
}

TEST_F(GameFixture, InANetworkMatchOnlyTheLocalPlayerActs)
{
    auto keptIndex = eApplication::_NetHooks.localClientIndex;
    eApplication::_NetHooks.localClientIndex = [] { return 1; };
    theMPGame.requestedPlayers = 2;
    theMPGame.setActiveViewport(0);
    app->loadHero("hero");
    ASSERT_EQ(theMPGame.numViewports, 2);
    EXPECT_FALSE(theMPGame.getPlayer(0)->isActivateModeEnabled());
    EXPECT_TRUE(theMPGame.getPlayer(1)->isActivateModeEnabled());
    // A client reads its one pad; only its own camera follows cuts.
    eGameCamera* first = static_cast<eGameCamera*>(theMPGame.getObserver(0));
    eGameCamera* second = static_cast<eGameCamera*>(theMPGame.getObserver(1));
    EXPECT_TRUE(first->ignoreCuts);
    EXPECT_FALSE(second->ignoreCuts);
    EXPECT_EQ(second->activePad, 1);
    eApplication::_NetHooks.localClientIndex = keptIndex;
}

namespace
{
template <class T>
T* named(T* n, const char* name, float x)
{
    n->setName(name);
    n->localSRP.position = ePoint3(x, 0, 0);
    n->worldSRP = n->localSRP;
    return n;
}
} // namespace

// A save object stands for the nearest proxy around it (any category), or
// for itself; the hero is put on the first navigation point inside that
// node, the start point keeps the node's name.
TEST_F(GameFixture, SaveObjectsStartAtTheirNavigationPoints)
{
    eScene* scene = static_cast<eScene*>(app->getScene());
    // "barn": a plain proxy whose first navigation point lies in a group
    // ahead of the save object, a second one after it.
    eProxy* barn = named(new eProxy(), "barn", 1);
    scene->attachChild(barn, -1);
    eRef<eGroup> yard = new eGroup();
    barn->attachChild(yard.get(), -1);
    eNaviPoint* gate = named(new eNaviPoint(), "gate", 7);
    yard->attachChild(gate, -1);
    place("SaveGameObject", "chest", 2, barn);
    barn->attachChild(named(new eNaviPoint(), "back", 9), -1);
    // "shed": a proxy without navigation points stands for itself.
    eProxy* shed = named(new eProxy(), "shed", 3);
    scene->attachChild(shed, -1);
    place("SaveGameObject", "box", 4, shed);
    // "altar": a save object outside any proxy, its own point as child.
    Actor* altar = place("SaveGameObject", "altar", 5);
    eNaviPoint* step = named(new eNaviPoint(), "step", 11);
    altar->attachChild(step, -1);
    // A navigation point alone is no start point.
    scene->attachChild(named(new eNaviPoint(), "lone", 13), -1);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app->loadHero("hero");
    app->enumStartPoints();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("startPts: 'altar' 'barn' 'shed' \n"), std::string::npos) << out;
    ASSERT_EQ(app->startPointNames.count, 3);
    const eTransform* expected[] = {step, gate, shed};
    const float x[] = {11, 7, 3};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(app->startPointNames[i].c_str());
        EXPECT_EQ(app->startPoints[i], expected[i]);
        app->startIndex = i;
        app->putHeroAtHeroProxy();
        EXPECT_EQ(app->getHero()->localSRP.position.x, x[i]);
    }
}

TEST_F(GameFixture, TheHerosChildAndTheStartPointsLight)
{
    // The first start point stands in a lit environment.
    eRef<eEnvironment> env = new eEnvironment(eString("lit"));
    eRef<eOmniLight> light = new eOmniLight();
    env->addLight(light.get());
    static_cast<eScene*>(app->getScene())->attachChild(env.get(), -1);
    Actor* start = place("Checkpoint", "zun01", 1);
    env->attachChild(start, -1);

    eRef<Script> hero = miscScript({{"childName", "rider.def"}});
    eRef<Script> rider = miscScript({});
    rider->name = "Rider";
    useHeroScript(hero.get(), rider.get());
    // Without a parent gadget on the hero the declared child is fatal.
    EXPECT_FATAL(app->loadHero("hero"),
                 "childName = 'rider.def' specified in actor '$/$hero', but eHeroParent not found.");

    // The hero's script declares the carrier gadget, which takes the child.
    GadgetDesc carrier;
    carrier.name = "carrier";
    carrier.type = &eHeroParent::_TypeInfo;
    carrier.index = 0;
    hero->gadgetCount = 1;
    hero->gadgets.add(carrier);
    useHeroScript(hero.get(), rider.get());
    theMPGame.detachAllPlayers();
    app->loadHero("hero");
    ASSERT_NE(app->heroChild.get(), nullptr);
    EXPECT_EQ(app->heroChild->getName(), "$child-1");
    Gadget* parent = app->getHero()->findGadget(&eHeroParent::_TypeInfo);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(static_cast<eHeroParent*>(parent)->getChild(), app->heroChild.get());
    testing::internal::CaptureStdout();
    app->uploadProxies(0, false);
    testing::internal::GetCapturedStdout();
    for (Actor* a : {app->getHero(), app->heroChild.get()})
    {
        ASSERT_EQ(a->numChildren(), 1);
        ASSERT_TRUE(a->getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo));
        eEnvironment* own = static_cast<eEnvironment*>(a->getIthChild(0));
        EXPECT_EQ(own->getName(), "global_env");
        ASSERT_EQ(own->lights.count, 1);
        EXPECT_EQ(own->lights[0].get(), light.get());
    }
    // A second light goes to the same environment.
    eArray<eRef<eLight>> more;
    more.add(eRef<eLight>(new eOmniLight()));
    eGameApplication::attachLightsToActor(app->getHero(), more);
    EXPECT_EQ(static_cast<eEnvironment*>(app->getHero()->getIthChild(0))->lights.count, 2);
}

// Each player's horse carries its own rider, and after the heroes are moved
// to the end of the level each rider still follows its own carrier: the
// carrier must begin before its child.
TEST_F(GameFixture, EveryPlayersChildFollowsItsOwnCarrier)
{
    eRef<Script> hero = miscScript({{"childName", "rider.def"}});
    GadgetDesc carrier;
    carrier.name = "carrier";
    carrier.type = &eHeroParent::_TypeInfo;
    carrier.index = 0;
    hero->gadgetCount = 1;
    hero->gadgets.add(carrier);
    eRef<Script> rider = miscScript({});
    rider->name = "Rider";
    useHeroScript(hero.get(), rider.get());
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->scene = new eScene();
    eScene* scene = static_cast<eScene*>(game->scene.get());
    eRef<Actor> scenery = new Actor();
    scene->attachChild(scenery.get(), -1);
    theMPGame.detachAllPlayers();
    theMPGame.requestedPlayers = 3;
    game->loadHero("hero");
    ASSERT_EQ(theMPGame.numViewports, 3);
    EXPECT_EQ(game->heroChild.get(), game->heroChildren[0].get());
    game->reattachHeroesAndCameras();
    std::vector<std::string> order;
    for (int i = 0; i < scene->children.count; ++i)
        if (scene->children[i]->instanceOf(&Actor::_TypeInfo))
            order.push_back(scene->children[i]->getName().c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"", "$hero", "$child-1", "$hero-2", "$child-2", "$hero-3", "$child-3"}));
    for (int i = 0; i < 3; ++i)
    {
        Gadget* g = theMPGame.getPlayer(i)->findGadget(&eHeroParent::_TypeInfo);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(static_cast<eHeroParent*>(g)->getChild(), game->heroChildren[i].get()) << i;
    }
    theMPGame.detachAllPlayers();
    game->deleteHero();
    EXPECT_EQ(game->heroChildren.count, 0);
}

// A script's committed float lives in the level list: loading a level (its
// first checkpoint) empties the pool, and a restart then reads 0.
TEST_F(GameFixture, LevelLoadForgetsCommittedFloats)
{
    eRef<CommitableFloat> c(new CommitableFloat());
    c->begin(nullptr, nullptr);
    c->value = 3.0f;
    c->commit();
    EXPECT_EQ(theGame.getCommitableFloat(c->slot), 3.0f);
    c->restart();
    EXPECT_EQ(c->value, 3.0f);
    testing::internal::CaptureStdout();
    app->configureInitialCheckPoint();
    testing::internal::GetCapturedStdout();
    c->restart();
    EXPECT_EQ(c->value, 0.0f);
    c->end(nullptr, nullptr);
}

// A collision gadget that keeps no hero of its own hits the running game's.
TEST_F(GameFixture, CollisionGadgetsHitTheGamesHero)
{
    Actor* hero = place("Hero", "hero", 0);
    app->setHero(hero);
    eRef<Script> script = new Script();
    script->name = "Trap";
    script->gadgets.add(GadgetDesc(eString("shape"), &eCollisionSphere::_TypeInfo, 0));
    script->gadgetCount = 1;
    eRef<Actor> trap = new Actor();
    trap->setName("trap");
    trap->setScript(script);
    static_cast<eScene*>(app->getScene())->attachChild(trap.get(), -1);
    trap->begin();
    trap->launch();
    g_messages.clear();
    trap->sendf(trap->gadgets[0].get(), "hitHero", 25.0f);
    EXPECT_EQ(g_messages, (std::vector<std::string>{"hero:death_type", "hero:decrease_energy_position",
                                                    "hero:decrease_energy"}));
    // Without a hero nothing is hit.
    app->setHero(nullptr);
    g_messages.clear();
    trap->sendf(trap->gadgets[0].get(), "hitHero", 25.0f);
    EXPECT_TRUE(g_messages.empty());
}

// Scripts whose model is "$(PlayerModel)" take the rider the player chose,
// kept in the level list's persistent cell 8.
TEST(PlayerModel, ScriptsTakeThePlayersChoice)
{
    eRef<Script> s = new Script();
    Property* p = new Property(short(Script::addString("model")));
    p->setStringValue(Script::addString("$(PlayerModel)"));
    s->properties.add(eRef<Property>(p));
    const float kept = theGame.getPersistentFloat(8);
    theGame.setPersistentFloat(8, 1.0f);
    EXPECT_EQ(s->getActorModel(), "Girl");
    theGame.setPersistentFloat(8, 0.0f);
    EXPECT_EQ(s->getActorModel(), "Boy");
    theGame.setPersistentFloat(8, kept);
}

// A commitable float's checkpoint value lives in the level list: the game's
// commit stores it there, a restart reads it back, a cleared pool reads 0.
TEST_F(GameFixture, CommitableFloatsKeepTheirValuesInTheLevelList)
{
    eRef<CommitableFloat> c = new CommitableFloat();
    c->begin(nullptr, nullptr);
    ASSERT_GE(c->slot, 0);
    c->value = 3.0f;
    testing::internal::CaptureStdout();
    app->requestSaveState();
    app->tick(1.0f / 60.0f);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(theGame.getCommitableFloat(c->slot), 3.0f);
    c->value = 5.0f;
    c->restart();
    EXPECT_EQ(c->value, 3.0f);
    theGame.clearCommitablePool();
    c->restart();
    EXPECT_EQ(c->value, 0.0f);
    c->end(nullptr, nullptr);
}

// The slow-motion controller: the rate from a tracked enemy's distance to the
// hero, the leader's death and the script's factor.
TEST_F(GameFixture, SlowMotionFromEnemyDistanceLeaderDeathAndFactor)
{
    app->loadHero("hero");
    Actor* hero = app->getHero();
    ASSERT_TRUE(hero);
    hero->localSRP.position = ePoint3(0.0f, 0.0f, 0.0f);
    eSlowMotionCtrl& s = theSlowMotionCtrl;
    s.restart();
    s.begin(nullptr, nullptr);
    eRef<Actor> enemy(new Actor());
    eRefMsg track("startTrackingEnemy", enemy);
    EXPECT_EQ(s.vhandler(&track), 1);
    EXPECT_TRUE(s.isTrackingEnemy());
    // The distance is measured to the point 170 up in the enemy's frame:
    // tilted a quarter turn about y, that point lies 170 back along x.
    enemy->localSRP.rotation = eQuat(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    const struct
    {
        float x;
        float rate;
    } cases[] = {{520.0f, 0.7f}, {270.0f, 0.4f}, {670.0f, 1.0f}, {170.0f, 0.4f}, {-70.0f, 0.48f}};
    for (const auto& k : cases)
    {
        enemy->localSRP.position = ePoint3(k.x, 0.0f, 0.0f);
        s.update(1.0f);
        EXPECT_NEAR(app->slowRate, k.rate, 1e-5f) << k.x;
    }
    s.stopTrackingEnemy();
    s.setSlowDownFactor(0.5f);
    s.update(1.0f);
    EXPECT_FLOAT_EQ(app->slowRate, 0.5f);
    // After the leader's death time halves every 30 ln 2 frames.
    s.setSlowDownFactor(1.0f);
    s.leaderDied();
    s.update(30.0f * std::log(2.0f));
    EXPECT_NEAR(app->slowRate, 0.5f, 1e-5f);
    s.update(30.0f * std::log(2.0f));
    EXPECT_NEAR(app->slowRate, 0.25f, 1e-5f);
    s.restart();
    s.update(1.0f);
    EXPECT_FLOAT_EQ(app->slowRate, 1.0f);
    s.end(nullptr, nullptr);
    EXPECT_FALSE(s.registered);
}

// The rate stays positive whatever the script asks, an enemy deleted by its
// level ends the tracking, and without a hero only the distance term goes.
TEST_F(GameFixture, SlowMotionStaysPositiveAndLetsGoOfItsEnemy)
{
    eSlowMotionCtrl& s = theSlowMotionCtrl;
    s.restart();
    s.begin(nullptr, nullptr);
    eRef<Actor> enemy(new Actor());
    s.startTrackingEnemy(enemy);
    // No hero yet: the enemy's distance is not measured.
    ASSERT_EQ(app->getHero(), nullptr);
    s.update(1.0f);
    EXPECT_FLOAT_EQ(app->slowRate, 1.0f);
    s.leaderDied();
    s.update(30.0f * std::log(2.0f));
    EXPECT_NEAR(app->slowRate, 0.5f, 1e-5f);

    for (float factor : {0.0f, -2.0f, std::nanf("")})
    {
        s.setSlowDownFactor(factor);
        s.update(0.0f);
        EXPECT_EQ(app->slowRate, kMinSlowRate) << factor;
    }
    s.setSlowDownFactor(1.0f);
    s.update(10000.0f); // the leader's death long ago
    EXPECT_EQ(app->slowRate, kMinSlowRate);

    // Nothing else holds the enemy: it goes, and the controller with it.
    const int before = Actor::_InstanceCount;
    enemy = nullptr;
    EXPECT_TRUE(s.trackedEnemy);
    EXPECT_FALSE(s.isTrackingEnemy());
    EXPECT_EQ(Actor::_InstanceCount, before - 1);
    s.restart();
    s.end(nullptr, nullptr);
}
