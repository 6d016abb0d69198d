// The multiplayer bot's brain over navigation meshes loaded from a cache
// the demo builder's writer made: which filed actors count as reachable,
// the go-for choices and the "trackerGoto" they send, punching, goals,
// mine fields, the level's settings and a power-up manager found at
// another place than player 0's.
#include "engine/script/support/CompileSupport.h"
#include "shared/NaviCache.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Msg.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/combat/mp/TrackerHelper.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_goto;

int g_noField = 0;
int countNoField(eObject*, eMsg*)
{
    ++g_noField;
    return -1;
}

int recordGoto(eObject*, eMsg* msg)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    g_goto.push_back(v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v)->getName().c_str() : "?");
    return -1;
}

const char* const kBot = "actor Bot {\n  gadget eTrackerHelper th\n"
                         "  int _punch\n  int _taken\n"
                         "  when th.punchOpponent() { _punch = _punch + 1 }\n"
                         "  when th.allGoalsTaken() { _taken = _taken + 1 }\n"
                         "}\n";

// Meshes as cells of 100: the bot's floor, and optionally more; the bot is
// player 0 with its power-up manager; things of the named script classes
// stand where the test puts them before the bot begins.
struct BotWorld
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    std::unique_ptr<CompiledScript> bot;
    std::vector<std::unique_ptr<CompiledScript>> classes;
    std::vector<eRef<Actor>> things;
    eRef<Gadget> recorder = new Gadget();
    bool begun = false;

    explicit BotWorld(NaviCacheModel model)
    {
        scene->setAsCurrent();
        theMPGame.detachAllPlayers();
        theMPGame.activeViewport = 0;
        theMPGame.isServer = true;
        theMiscINI.free();
        theNaviWorld.clearData();
        theNaviWorld._numNaviTables = 1;
        theNaviWorld.setDefaultNaviTableSettings();
        model.finish();
        const std::vector<unsigned char> b = model.bytes();
        theNaviWorld.loadCacheFromMemory(b.data(), b.size(), "levels\\test/_build/_output.NaviWorld");
        bot = std::make_unique<CompiledScript>(kBot);
        EXPECT_TRUE(bot->ok()) << bot->fatal;
        scene->attachChild(bot->actor.get(), -1);
        put(bot->actor.get(), ePoint3(50.0f, 50.0f, 0.0f));
        bot->actor->setName("bot");
        bot->actor->addListener(recorder.get(), &recordGoto, "trackerGoto", &Actor::_TypeInfo);
        bot->actor->addListener(recorder.get(), &countNoField, "goToMineFieldFailed", nullptr);
        theMPGame.attachPlayer(bot->actor.get(), nullptr);
        g_goto.clear();
        g_noField = 0;
    }
    ~BotWorld()
    {
        if (begun)
            bot->actor->end();
        theMPGame.detachAllPlayers();
        theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
        theMPGame.isServer = false;
        for (auto& t : things)
        {
            t->gadgets.empty();
            scene->detachChild(t.get());
        }
        scene->detachChild(bot->actor.get());
        theMiscINI.free();
        theNaviWorld.clearData();
        eScene::currentScene = previous;
    }
    static void put(eTransform* n, const ePoint3& p)
    {
        n->localSRP = n->worldSRP = n->prevWorldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        if (n->instanceOf(&ePivot::_TypeInfo))
            static_cast<ePivot*>(n)->initialSRP = n->localSRP;
    }
    // An actor of script class `cls` named `name` at p.
    Actor* thing(const char* cls, const char* name, const ePoint3& p)
    {
        classes.push_back(std::make_unique<CompiledScript>("actor " + std::string(cls) + " {\n  int _x\n}\n"));
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setScript(classes.back()->script);
        a->setEnable(true);
        a->setVisible(true);
        scene->attachChild(a.get(), -1);
        put(a.get(), p);
        things.push_back(a);
        return a.get();
    }
    // A player of class `cls` with a power-up manager after `before` other
    // gadgets.
    Actor* opponent(const char* cls, const char* name, const ePoint3& p, int before = 0)
    {
        Actor* a = thing(cls, name, p);
        for (int i = 0; i < before; ++i)
            a->gadgets.add(eRef<Gadget>(new Gadget()));
        eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
        m->actor = a;
        a->gadgets.add(eRef<Gadget>(m.get()));
        theMPGame.attachPlayer(a, nullptr);
        return a;
    }
    // The bot's own manager joins after its begin: it would want the whole
    // hero (pad, history) to begin.
    void begin()
    {
        bot->actor->begin();
        begun = true;
        scene->restart(nullptr);
        bot->actor->launch();
        eRef<ePowerUpManagerMP> m = new ePowerUpManagerMP();
        m->actor = bot->actor.get();
        bot->actor->gadgets.add(eRef<Gadget>(m.get()));
    }
    eTrackerHelper* th() const { return static_cast<eTrackerHelper*>(bot->actor->findGadget(&eTrackerHelper::_TypeInfo)); }
    int call(const char* name)
    {
        eMsg m{eString(name)};
        return th()->vhandler(&m);
    }
    int status(const char* name) { return th()->getStatus(eString(name), nullptr); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            scene->update(1.0f, float(i + 1));
    }
    int field(const char* name) const { return bot->intField(name); }
};

// The cells x 0..5, y 0..1 of 100 (the bot's floor), and an island cell
// at x 0..1, y 3..4 that no link joins.
NaviCacheModel floorAndIsland()
{
    NaviCacheModel m;
    m.tables = 1;
    auto addCells = [&](const char* name, std::vector<std::pair<int, int>> cells) {
        NaviCacheMesh mesh;
        mesh.name = name;
        auto vertex = [&](int i, int j) {
            const ePoint3 p(float(i) * 100.0f, float(j) * 100.0f, 0.0f);
            for (size_t k = 0; k < m.vertices.size(); ++k)
                if (m.vertices[k].x == p.x && m.vertices[k].y == p.y)
                    return int(k);
            m.vertices.push_back(p);
            return int(m.vertices.size() - 1);
        };
        for (auto [i, j] : cells)
        {
            const int a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
            mesh.tris.push_back({{a, b, c}, 0});
            mesh.tris.push_back({{a, c, d}, 0});
        }
        m.meshes.push_back(mesh);
    };
    addCells("naviMeshFloor", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                               {4, 1}, {5, 1}});
    addCells("naviMeshIsland", {{0, 3}});
    return m;
}
} // namespace

// Filing at begin: a patrol point 200 beside the meshes is unreachable (it
// needs less than 1), a goal target or a button 200 beside is reachable
// (less than 290); unreachable patrol points are not filed at all.
TEST(TrackerHelper, ReachabilityByKind)
{
    BotWorld w(floorAndIsland());
    w.thing("PatrolPoint", "inside", ePoint3(150.0f, 150.0f, 0.0f));
    w.thing("PatrolPoint", "beside", ePoint3(800.0f, 100.0f, 0.0f));
    w.thing("MPGoalTarget", "target", ePoint3(800.0f, 100.0f, 0.0f));
    w.thing("MPButton", "button", ePoint3(800.0f, 100.0f, 0.0f));
    w.thing("MPGoal", "goal", ePoint3(800.0f, 100.0f, 0.0f));
    w.begin();
    eTrackerHelper* t = w.th();
    ASSERT_EQ(t->patrolPoints.length(), 1);
    EXPECT_EQ(t->patrolPoints[0]->actor->getName(), eString("inside"));
    ASSERT_EQ(t->goalTargets.length(), 1);
    EXPECT_TRUE(t->goalTargets[0]->reachable);
    EXPECT_EQ(t->reachableGoalTargets.length(), 1);
    ASSERT_EQ(t->buttons.length(), 1);
    EXPECT_TRUE(t->buttons[0]->reachable);
    EXPECT_EQ(t->goals.length(), 1);
    EXPECT_EQ(t->reachableGoals.length(), 0);
    EXPECT_EQ(w.status("arePatrolPoints"), 1);
}

// Patrol points 0, 1, 2 of which 0 and 2 are reachable, from index 0: 2, 0,
// 2. Weapons at 300 (on the island, no link) and 400: the bot goes for the
// one at 400.
TEST(TrackerHelper, PatrolAndWeaponChoices)
{
    BotWorld w(floorAndIsland());
    w.thing("PatrolPoint", "p0", ePoint3(150.0f, 50.0f, 0.0f));
    w.thing("PatrolPoint", "p1", ePoint3(150.0f, 900.0f, 0.0f));
    w.thing("PatrolPoint", "p2", ePoint3(250.0f, 50.0f, 0.0f));
    w.thing("PowerUpBase", "near", ePoint3(50.0f, 350.0f, 0.0f));
    w.thing("PowerUpBase", "far", ePoint3(450.0f, 50.0f, 0.0f));
    w.begin();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.call("goForNextPatrolPoint"), 1);
    w.call("goForWeapon");
    EXPECT_EQ(g_goto, (std::vector<std::string>{"p2", "p0", "p2", "far"}));
    EXPECT_EQ(w.th()->lastChoice, 1);
    EXPECT_EQ(w.status("isThereAnyReachableWeapon"), 1);
    eRef<eFloat> near = new eFloat(401.0f);
    EXPECT_EQ(w.th()->getStatus(eString("isNearWeapon"), near.get()), 1);
}

// An opponent 100 ahead, within 45 degrees and 30 lower is punched every
// update; 70 lower is not. Before any "goForOpponent" the followed
// opponent counts as alive; the opponent's manager sits at another index
// than player 0's and is found all the same.
TEST(TrackerHelper, PunchingAndOpponents)
{
    BotWorld w(floorAndIsland());
    Actor* rival = w.opponent("Rider", "rival", ePoint3(50.0f + 60.0f, 50.0f - 80.0f, -30.0f), 2);
    w.begin();
    EXPECT_EQ(w.status("isFollowedOpponentAlive"), 1);
    EXPECT_EQ(w.status("isAnyAliveOpponent"), 1);
    w.frames(3);
    EXPECT_EQ(w.field("_punch"), 3);
    BotWorld::put(rival, ePoint3(110.0f, -30.0f, -70.0f));
    w.frames(2);
    EXPECT_EQ(w.field("_punch"), 3);
    w.call("goForOpponent");
    EXPECT_EQ(g_goto, std::vector<std::string>{"rival"});
    EXPECT_EQ(w.th()->followedOpponent, rival);
    EXPECT_EQ(w.status("isEnemyInSight"), 1);
    EXPECT_EQ(w.th()->enemyInSight, rival);
}

// One goal target: "allGoalsTaken" once every goal is disabled. Two: both
// targets must be hidden or disabled.
TEST(TrackerHelper, AllGoalsTaken)
{
    {
        BotWorld w(floorAndIsland());
        Actor* goal = w.thing("MPGoal", "goal", ePoint3(150.0f, 50.0f, 0.0f));
        w.thing("MPGoalTarget", "target", ePoint3(250.0f, 50.0f, 0.0f));
        w.begin();
        w.frames(2);
        EXPECT_EQ(w.field("_taken"), 0);
        goal->setEnable(false);
        w.frames(2);
        EXPECT_EQ(w.field("_taken"), 2);
    }
    {
        BotWorld w(floorAndIsland());
        w.thing("MPGoal", "goal", ePoint3(150.0f, 50.0f, 0.0f));
        Actor* a = w.thing("MPGoalTarget", "a", ePoint3(250.0f, 50.0f, 0.0f));
        Actor* b = w.thing("MPGoalTarget", "b", ePoint3(350.0f, 50.0f, 0.0f));
        w.begin();
        a->setVisible(false);
        w.frames(1);
        EXPECT_EQ(w.field("_taken"), 0);
        b->setEnable(false);
        w.frames(1);
        EXPECT_EQ(w.field("_taken"), 1);
    }
}

// No mine field: "goToMineFieldFailed". The level's settings choose the
// defender and the match kind; a client does nothing on its own.
TEST(TrackerHelper, MineFieldsSettingsAndClient)
{
    BotWorld w(floorAndIsland());
    theMiscINI.props.add(eMiscProperty{eString("varnsDefend"), eString("1"), false});
    theMiscINI.props.add(eMiscProperty{eString("deathMatch"), eString("2"), false});
    w.opponent("Rider", "rival", ePoint3(50.0f, -50.0f, 0.0f));
    w.begin();
    w.call("goToMineField");
    EXPECT_EQ(g_noField, 1);
    EXPECT_TRUE(g_goto.empty());
    EXPECT_EQ(w.status("areMineFields"), 0);
    EXPECT_EQ(w.status("isDeathMatch"), 1);
    EXPECT_EQ(w.status("amIDefender"), 0); // not of the Varns side, and the Varns defend
    theMPGame.isServer = false;
    w.frames(2);
    EXPECT_EQ(w.field("_punch"), 0);
    // A local game (no network match) acts for its bot itself.
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    w.frames(2);
    EXPECT_GT(w.field("_punch"), 0);
}
