/*
 * Exercises eMPGame: attaching players to viewports, turning actor names into viewport indexes,
 * script statuses, the leader with its static pool slots, and drawing. Each test builds its own
 * eMPGame, with named pivots standing in for actors, and observers held by eRef so that reference
 * counts can be checked. Some tests also change process-wide state (theGame's persistent floats,
 * theStaticPool, theNetMgr, eStaticSwitch::_childIndex) and put plain values back at their end, so
 * an early return there would leak into later tests.
 */
#include "engine/core/EnumMsg.h"
#include "game/shell/LevelList.h"
#include "game/net/NetMgr.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/classes/StaticPool.h"
#include "support/TestSupport.h"
#include "game/tools/MeshInstanceMgr.h"

#include <vector>

namespace
{
// Player actors are pivots named after their player.
struct Players
{
    // Owns the pivots, since make() hands out raw pointers; they live as long as this object.
    std::vector<eRef<ePivot>> nodes;
    Actor* make(const char* name)
    {
        ePivot* p = new ePivot();
        p->setName(eString(name));
        nodes.push_back(p);
        // The step through eNode makes the pointer address the node part, because reinterpret_cast
        // adjusts nothing. The result serves as a node handle with a name; no Actor member may be
        // touched through it.
        return reinterpret_cast<Actor*>(static_cast<eNode*>(p));
    }
};

// Notes the observer of the frame it is drawn in.
struct ObserverProbe : eNode
{
    eObserver* seen = nullptr;
    // -99 is a value no test expects, so a probe that was never drawn cannot pass by chance.
    int staticSwitchIndex = -99;
    explicit ObserverProbe(eGroup* parent)
    {
        flags = VISIBLE | ENABLED | D1 | NO_VFC;
        attachTo(parent, -1);
    }
    void innerDraw(eDrawContext* dc) override
    {
        seen = dc->observer;
        staticSwitchIndex = eStaticSwitch::_childIndex;
    }
};

// Keeps names in call order, because the test compares whole lists and so pins the order of
// registration too.
struct RecordingEnum : eEnumMsg
{
    std::vector<std::string> statuses;
    std::vector<std::string> methods;
    void enumStatus(const char* n, const eTypeInfo*) override { statuses.push_back(n); }
    void enumStackExProc(const char* n, eNativeMethod, const eTypeInfo*, eNativeThunk, int,
                         const eScriptTypeDesc*) override
    {
        methods.push_back(n);
    }
};
} // namespace

TEST(MPGame, ViewportsAndPlayers)
{
    eMPGame g;
    Players actors;
    eRef<eObserver> cams[9];
    for (eRef<eObserver>& c : cams)
        c = new eObserver;

    // A null actor opens a viewport without counting as a player.
    g.attachPlayer(nullptr, cams[0]);
    EXPECT_EQ(g.numViewports, 1);
    EXPECT_EQ(g.numPlayers, 0);
    g.detachAllPlayers();
    EXPECT_EQ(g.numViewports, 0);

    Actor* a = actors.make("$0001");
    Actor* b = actors.make("$0001_2");
    Actor* stranger = actors.make("hero");
    g.attachPlayer(a, cams[0]);
    g.attachPlayer(b, cams[1]);
    EXPECT_EQ(g.numPlayers, 2);
    EXPECT_EQ(g.findPlayer(b), 1);
    EXPECT_EQ(g.findPlayer(stranger), -1);
    EXPECT_EQ(g.getObserverByActor(b), cams[1].get());
    // An unknown actor has index -1, yet the observer lookup falls back to the first viewport's
    // observer.
    EXPECT_EQ(g.getObserverByActor(stranger), cams[0].get());
    EXPECT_EQ(g.getPlayer(1), b);
    EXPECT_EQ(g.getObserver(0), cams[0].get());
    // One reference is the test's own and one the viewport's; detaching must bring it back to 1.
    EXPECT_EQ(cams[1]->getRefCount(), 2);

    // Indexes 2 to 7 fill the remaining six viewports. The ninth attach is fatal even with a null
    // actor, and the count stays at 8.
    for (int i = 2; i < 8; ++i)
        g.attachPlayer(actors.make("$0002"), cams[i]);
    EXPECT_FATAL(g.attachPlayer(nullptr, cams[8]), "Too many players. (max 8)");
    EXPECT_EQ(g.numViewports, 8);

    g.detachAllPlayers();
    EXPECT_EQ(cams[1]->getRefCount(), 1);
    g.attachPlayer(a, cams[0]);
    g.attachPlayer(b, cams[1]);
    EXPECT_EQ(g.numPlayers, 2);
}

TEST(MPGame, ActorNamesGiveViewportIndexes)
{
    eMPGame g;
    Players actors;
    eRef<eObserver> cam = new eObserver;
    // Two viewports are open, so 0 and 1 are the valid results: "$0001_2" gives 2 - 1 = 1, while
    // "$0001_3" is past the end. "$0001_1" is refused as well, the first player having no suffix.
    g.attachPlayer(nullptr, cam);
    g.attachPlayer(nullptr, cam);
    // The literal with the byte \xb3 is split in two because a hex escape would otherwise swallow
    // the 4 after it.
    struct Case
    {
        const char* name;
        int index;
    } cases[] = {
        {"$0001", 0},  {"$1234", 0},     {"$0001_2", 1},  {"$0001-2", 1}, {"$0001_1", -1},
        {"$0001_3", -1}, {"$0001_", -1}, {"$0001_x", -1}, {"hero", -1},   {"$12a4", -1},
        {"$12\xb3" "4", -1}, {"$123", -1},  {"#0001", -1},
        // The shell's hero names: "$hero" for the first player, "$hero-2" on.
        {"$hero", 0}, {"$hero-2", 1}, {"$hero-3", -1}, {"$herb", -1}, {"$child-2", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.convertActorNameToMPViewportIndex(actors.make(c.name)), c.index) << c.name;
}

TEST(MPGame, StatusesAndScriptInterface)
{
    eMPGame g;
    struct Case
    {
        // A negative viewport turns the statuses off even when the server flag is set, as the
        // second row shows.
        int active;
        bool server;
        bool client, isServer, mp;
    } cases[] = {
        {-1, false, false, false, false}, {-2, true, false, false, false},
        {0, true, false, true, true},     {1, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        g.setActiveViewport(c.active);
        g.isServer = c.server;
        EXPECT_EQ(g.getStatus(eString("isMPClient"), nullptr), int(c.client));
        EXPECT_EQ(g.getStatus(eString("isMPServer"), nullptr), int(c.isServer));
        EXPECT_EQ(g.getStatus(eString("isMP"), nullptr), int(c.mp));
        EXPECT_EQ(g.getStatus(eString("isSP"), nullptr), int(c.mp));
    }
    EXPECT_FATAL(g.getStatus(eString("isCoop"), nullptr), "Undefined status isCoop");
    g.setupSPGame();
    EXPECT_EQ(g.activeViewport, -1);
    EXPECT_EQ(g.requestedPlayers, 1);
    g.setMPOneScreenMode();
    EXPECT_EQ(g.activeViewport, -2);

    RecordingEnum e;
    eMPGame::handler(nullptr, &e);
    EXPECT_EQ(e.statuses, (std::vector<std::string>{"isMPClient", "isMPServer", "isMP", "isSP"}));
    EXPECT_EQ(e.methods, std::vector<std::string>{"getObserverByActor"});
    EXPECT_EQ(theMPGame.getName(), eString("theMPGame"));
}

TEST(MPGame, LeaderAndGlobalNodeSlots)
{
    eMPGame g;
    Players actors;
    eRef<eObserver> cam = new eObserver;
    g.syncLeader();
    EXPECT_EQ(g.leader, nullptr);
    Actor* a = actors.make("$0001");
    Actor* b = actors.make("$0001_2");
    g.attachPlayer(a, cam);
    g.syncLeader();
    EXPECT_EQ(g.leader, eMPGame_actorNode(a));

    g.attachPlayer(b, cam);
    // The persistent value is a player index kept as a float, so 1 selects the second player.
    theGame.setPersistentFloat(eLevelList::PF_LEADER_ID, 1.0f);
    g.syncLeader();
    EXPECT_EQ(g.leader, eMPGame_actorNode(b));

    // A bad id keeps the leader and warns once in the program's run.
    theGame.setPersistentFloat(eLevelList::PF_LEADER_ID, 5.0f);
    // Both calls run inside one capture, so a repeated warning would show as doubled text. As it
    // is given once per run, an earlier test that triggered it would leave this output empty.
    testing::internal::CaptureStdout();
    g.syncLeader();
    g.syncLeader();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.leader, eMPGame_actorNode(b));
    EXPECT_EQ(out, "Bad value of PF_LEADER_ID = 5. theMPGame.numPlayers = 2\n\n");
    theGame.setPersistentFloat(eLevelList::PF_LEADER_ID, 0.0f);

    // The checks below use absolute counts and slot numbers, so the shared pool has to start
    // empty.
    theStaticPool.clearNodes();
    g.registerInStaticPool("game");
    EXPECT_EQ(theStaticPool.numNodes(), 5);
    EXPECT_EQ(theStaticPool.getNode(theStaticPool.findNode("a_leader")), eMPGame_actorNode(b));
    EXPECT_EQ(theStaticPool.getNode(theStaticPool.findNode("hero")), eMPGame_actorNode(a));
    EXPECT_EQ(theStaticPool.getNode(theStaticPool.findNode("hero2")), eMPGame_actorNode(b));
    EXPECT_EQ(theStaticPool.getNode(theStaticPool.findNode("hero4")), nullptr);
    // The slots follow the players.
    g.detachAllPlayers();
    // The first player is now the other actor, and "hero" finds it without a new registration.
    g.attachPlayer(b, cam);
    EXPECT_EQ(theStaticPool.getNode(theStaticPool.findNode("hero")), eMPGame_actorNode(b));
    EXPECT_EQ(std::string(theStaticPool.getNodeSlot(1).script), "game");
    // Node names are not compared with each other: a second registration
    // adds five slots, and a name finds the first.
    g.registerInStaticPool("game");
    EXPECT_EQ(theStaticPool.numNodes(), 10);
    EXPECT_EQ(theStaticPool.findNode("hero"), 1);
    theStaticPool.clearNodes();
}

TEST(MPGame, DrawsTheActiveViewport)
{
    eDrawContext dc;
    eMPGame g;
    eRef<eScene> scene = new eScene();
    ObserverProbe* probe = new ObserverProbe(scene);
    eRef<eObserver> cams[2] = {new eObserver, new eObserver};
    g.attachPlayer(nullptr, cams[0]);
    g.attachPlayer(nullptr, cams[1]);
    // Avatar 3 differs from player index 1, so the check can tell which of the two reaches the
    // static switch.
    theNetMgr.setPlayerAvatar(1, 3);
    // The counter is global, so the test compares with its starting value: two draws in the loop
    // and two for viewport 1 make four.
    const int frames = theMeshInstanceMgr.frames;

    for (int active : {-1, -2})
    {
        g.setActiveViewport(active);
        g.draw(&dc, scene);
        EXPECT_EQ(probe->seen, cams[0].get());
        EXPECT_EQ(probe->staticSwitchIndex, 0);
    }
    g.setActiveViewport(1);
    g.draw(&dc, scene);
    EXPECT_EQ(probe->seen, cams[1].get());
    EXPECT_EQ(probe->staticSwitchIndex, 3);
    theNetMgr.setPlayerAvatar(1, eNetMgr::NO_AVATAR);
    g.draw(&dc, scene);
    EXPECT_EQ(probe->staticSwitchIndex, -1); // every variant
    EXPECT_EQ(theMeshInstanceMgr.frames, frames + 4);

    // Without viewports the frame is empty.
    g.detachAllPlayers();
    // Cleared by hand, as the probe would otherwise still hold the observer of the previous frame.
    probe->seen = nullptr;
    g.draw(&dc, scene);
    EXPECT_EQ(probe->seen, nullptr);
    eStaticSwitch::_childIndex = -1;
    theNetMgr.setPlayerAvatar(1, 0);
}
