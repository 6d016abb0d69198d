// Companions on a real navigation mesh: the pair walks from the leader's
// feet to its two places behind it, one on each side; the goto messages
// move only a follower whose script is in its state "tracker", which then
// reports its arrival.
#include "game/ai/GroupWorld.h"

#include "game/ai/follow/FollowLeader.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Box.h"
#include "engine/core/MathFuncs.h"
#include "game/physics/PushPhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const char* const kLeader = "actor Lead {\n  gadget eHistory hist\n}\n";
const char* const kPal = "actor Pal {\n  float radius\n  int _arrived\n  int _unable\n  int _reached\n  int _hits\n"
                         "  int _jumps\n  int _overPushed\n"
                         "  gadget eHistory hist\n  gadget eFollowLeader fl\n"
                         "  when fl.jump() { _jumps = _jumps + 1 }\n"
                         "  when fl.jumpOverPushableObject() { _overPushed = _overPushed + 1 }\n"
                         "  when fl.destPointReached() { _arrived = _arrived + 1 }\n"
                         "  when fl.unableToStartAttack() { _unable = _unable + 1 }\n"
                         "  when fl.naviMeshReached() { _reached = _reached + 1 }\n"
                         "  when fl.hitEnemy() { _hits = _hits + 1 }\n"
                         "  default state STATE { }\n}\n";

struct PairWorld
{
    GroupWorld w;
    CompiledScript leaderScript{kLeader};
    CompiledScript trackerScript{std::string(kPal).replace(std::string(kPal).find("STATE"), 5, "tracker")};
    CompiledScript idleScript{std::string(kPal).replace(std::string(kPal).find("STATE"), 5, "idle")};
    std::vector<eRef<Actor>> actors;
    eAnimate clock;

    explicit PairWorld(NaviCacheModel model = squareOf(2000.0f)) : w(std::move(model)) { clock.setDelta(1.0f); }
    ~PairWorld()
    {
        for (eRef<Actor>& a : actors)
        {
            a->end();
            w.scene->detachChild(a.get());
            a->disposeFields();
        }
        theMPGame.detachAllPlayers();
    }
    Actor* make(CompiledScript& s, const char* name, const ePoint3& p)
    {
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setScript(s.script);
        a->setupFields(true);
        a->activeStates[0] = s.script;
        a->activeStateCount = 1;
        w.scene->attachChild(a.get(), -1);
        GroupWorld::place(a.get(), p);
        a->initialSRP = a->localSRP;
        new eALBox(a.get(), eBox3(ePoint3(-20.0f), ePoint3(20.0f)));
        for (int i = 0; i < a->fields.count; ++i)
            a->fields[i].i = 0;
        if (a->fields.count > 0)
            a->fields[0].f = 20.0f;
        actors.push_back(a);
        return a.get();
    }
    Actor* leader(const ePoint3& p)
    {
        Actor* l = make(leaderScript, "hero0", p);
        theMPGame.attachPlayer(l, nullptr);
        w.app->setHero(l);
        return l;
    }
    static void start(Actor* a)
    {
        a->begin();
        a->restart(nullptr);
        a->launch();
    }
    static eFollowLeader* fl(Actor* a) { return GroupWorld::gadget<eFollowLeader>(a); }
    void step(int n)
    {
        for (int i = 0; i < n; ++i)
            for (eRef<Actor>& a : actors)
                if (eFollowLeader* f = fl(a.get()))
                {
                    f->update(&clock);
                    a->worldSRP = a->localSRP;
                }
    }
};
} // namespace

TEST(FollowLeaderWorld, PairTakesItsPlacesBehindTheLeader)
{
    PairWorld p;
    ASSERT_TRUE(p.trackerScript.ok()) << p.trackerScript.fatal;
    const ePoint3 lp(1000.0f, 600.0f, 0.0f);
    p.leader(lp); // facing -y: the places lie towards +y
    Actor* main = p.make(p.idleScript, "$hero-2", ePoint3(900.0f, 900.0f, 0.0f));
    Actor* dog = p.make(p.idleScript, "Tikko", ePoint3(1100.0f, 900.0f, 0.0f));
    PairWorld::start(main);
    PairWorld::start(dog);
    eFollowLeader* fm = PairWorld::fl(main);
    eFollowLeader* fd = PairWorld::fl(dog);
    ASSERT_TRUE(fm && fd);
    EXPECT_TRUE(fm->isMainTracker);
    EXPECT_FALSE(fd->isMainTracker);
    EXPECT_EQ(fm->secondFollower, fd);

    p.step(60);
    const ePoint3 a = main->getLocalPos(), b = dog->getLocalPos();
    for (const ePoint3& c : {a, b})
    {
        EXPECT_NEAR(dist2D(c, lp), 200.0f, 25.0f) << c;
        EXPECT_GT(c.y, lp.y + 100.0f) << c;
    }
    EXPECT_LT((a.x - lp.x) * (b.x - lp.x), 0.0f) << "one on each side: " << a << " " << b;
    EXPECT_EQ(status(fm, "isDestPointReachable"), 1);
    // A step of no time moves nothing and leaves the velocity as it was.
    const float vx = main->velocity[0];
    p.clock.setDelta(0.0f);
    p.step(1);
    EXPECT_EQ(main->velocity[0], vx);
    EXPECT_TRUE(std::isfinite(main->velocity[1]));
    p.clock.setDelta(1.0f);
    EXPECT_EQ(statusF(fm, "heroInside2D", 250.0f), 1);
    EXPECT_EQ(statusF(fm, "heroInside2D", 150.0f), 0);
    // The leader faces away from its companions: they are not in its sight.
    EXPECT_EQ(statusF(fm, "heroInsight", 30.0f), 0);
    EXPECT_EQ(statusF(fm, "meInsight", 60.0f), 1);
}

TEST(FollowLeaderWorld, GotoOnlyInStateTracker)
{
    PairWorld p;
    p.leader(ePoint3(1000.0f, 600.0f, 0.0f));
    eFollowLeader::_leaderFlying = false;
    testing::internal::CaptureStdout();
    Actor* idle = p.make(p.idleScript, "Rex", ePoint3(900.0f, 900.0f, 0.0f));
    Actor* walker = p.make(p.trackerScript, "$hero-2", ePoint3(1100.0f, 900.0f, 0.0f));
    PairWorld::start(idle);
    PairWorld::start(walker);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: 2nd tracker not found. ($hero-2)"), std::string::npos) << out;

    eRef<eTransform> post = new eTransform(eString("post"), nullptr);
    GroupWorld::place(post.get(), ePoint3(1500.0f, 1500.0f, 0.0f));
    auto sendGoto = [&](Actor* a, const char* name) {
        eRef<eRefMsg> m = new eRefMsg(eString(name), post.get());
        return PairWorld::fl(a)->vhandler(m.get());
    };
    EXPECT_EQ(sendGoto(idle, "trackerGoto"), 1);
    EXPECT_FALSE(PairWorld::fl(idle)->gotoActive);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sendGoto(walker, "trackerGotoSlow"), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("$hero-2: trackerGoto at (1500, 1500, 0) to post"),
              std::string::npos);
    eFollowLeader* f = PairWorld::fl(walker);
    EXPECT_TRUE(f->gotoActive);
    EXPECT_EQ(status(f, "isTrackerGotoSlow"), 1);

    p.step(60);
    EXPECT_LT(dist2D(walker->getLocalPos(), ePoint3(1500.0f, 1500.0f, 0.0f)), 2.0f) << walker->getLocalPos();
    EXPECT_GT(walker->fields[p.trackerScript.field("_arrived")].i, 0) << "destPointReached";
    EXPECT_GT(dist2D(idle->getLocalPos(), ePoint3(1500.0f, 1500.0f, 0.0f)), 500.0f) << "kept following";

    // Sent to the actor, as the riding agents send it, the message reaches
    // the follower through the class's listener.
    eRef<eMsg> stop = new eMsg(eString("trackerBreakGoto"));
    f->send(walker, stop.get());
    EXPECT_FALSE(f->gotoActive);
    EXPECT_EQ(f->vhandler(stop.get()), -1);
    EXPECT_EQ(status(f, "isTrackerGoto"), 0);
    EXPECT_EQ(PairWorld::fl(idle)->vhandler(stop.get()), 1);
}

// "attackEnemy" while going somewhere is refused with "unableToStartAttack";
// trace mode walks an actor that left the mesh back to its locator point
// and raises "naviMeshReached"; "teleport" puts the pair on its places
// beside the leader at once.
TEST(FollowLeaderWorld, AttackRefusedTraceModeAndTeleport)
{
    PairWorld p;
    const ePoint3 lp(1000.0f, 600.0f, 0.0f);
    p.leader(lp);
    Actor* main = p.make(p.trackerScript, "$hero-2", ePoint3(900.0f, 900.0f, 0.0f));
    Actor* dog = p.make(p.idleScript, "Tikko", ePoint3(1100.0f, 900.0f, 0.0f));
    PairWorld::start(main);
    PairWorld::start(dog);
    eFollowLeader* fm = PairWorld::fl(main);
    eFollowLeader* fd = PairWorld::fl(dog);

    eRef<eTransform> post = new eTransform(eString("post"), nullptr);
    GroupWorld::place(post.get(), ePoint3(1500.0f, 1500.0f, 0.0f));
    eRef<eRefMsg> go = new eRefMsg(eString("trackerGoto"), post.get());
    ASSERT_EQ(fm->vhandler(go.get()), -1);
    eRef<eMsg> attack = new eMsg(eString("attackEnemy"));
    EXPECT_EQ(fm->vhandler(attack.get()), 1);
    EXPECT_EQ(main->fields[p.trackerScript.field("_unable")].i, 1);
    EXPECT_FALSE(fm->attacking);
    // Nothing to attack round the idle dog either.
    fd->vhandler(attack.get());
    EXPECT_EQ(dog->fields[p.idleScript.field("_unable")].i, 1);

    // Teleport: both on their places behind the leader, facing as it does.
    eRef<eMsg> tp = new eMsg(eString("teleport"));
    fm->vhandler(tp.get());
    for (Actor* a : {main, dog})
    {
        EXPECT_NEAR(dist2D(a->getLocalPos(), lp), 200.0f, 1.0f) << a->getLocalPos();
        EXPECT_GT(a->getLocalPos().y, lp.y);
    }
    EXPECT_LT((main->getLocalPos().x - lp.x) * (dog->getLocalPos().x - lp.x), 0.0f);

    // Trace mode from 100 off the mesh's edge: 18 a step, then onto the
    // nearest point of the mesh.
    dog->localSRP.position = ePoint3(-100.0f, 300.0f, 0.0f);
    fd->locator.init(dog->getLocalPos());
    fd->moveUsingTrace = true;
    p.step(3);
    EXPECT_EQ(dog->fields[p.idleScript.field("_reached")].i, 0);
    EXPECT_NEAR(dog->getLocalPos().x, -100.0f + 3.0f * 18.0f, 0.5f);
    EXPECT_EQ(status(fd, "isOnNaviMesh2D"), 0);
    p.step(3);
    EXPECT_EQ(dog->fields[p.idleScript.field("_reached")].i, 1);
    EXPECT_LT(dist2D(dog->getLocalPos(), ePoint3(0.0f, 300.0f, 0.0f)), 2.0f);
    EXPECT_EQ(status(fd, "isOnNaviMesh3D"), 1);
}

// An enemy straight ahead, within both radii and towards the path point,
// raises "hitEnemy" on every scan while the follower does not attack; one
// off to the side or beyond reach does not.
TEST(FollowLeaderWorld, HitEnemyStraightAhead)
{
    PairWorld p;
    CompiledScript enemyScript("actor Enemy {\n  float radius\n  int obstacle\n  int avoidable\n  int target\n}\n");
    ASSERT_TRUE(enemyScript.ok()) << enemyScript.fatal;
    p.leader(ePoint3(1000.0f, 1600.0f, 0.0f));
    Actor* me = p.make(p.idleScript, "Rex", ePoint3(1000.0f, 1000.0f, 0.0f));
    PairWorld::start(me);
    GroupWorld::place(me, ePoint3(1000.0f, 1000.0f, 0.0f)); // facing -y
    eFollowLeader* f = PairWorld::fl(me);
    f->pathPoint = ePoint3(1000.0f, 700.0f, 0.0f);
    me->fields[0].f = 20.0f;
    struct Row
    {
        ePoint3 at;
        int hits;
    };
    const Row rows[] = {
        {ePoint3(1000.0f, 970.0f, 0.0f), 2},  // 30 ahead: within 20 + 20
        {ePoint3(1030.0f, 980.0f, 0.0f), 0},  // 56 degrees off the facing
        {ePoint3(1000.0f, 950.0f, 0.0f), 0},  // 50 ahead: out of reach
    };
    const int hits = p.idleScript.field("_hits");
    for (const Row& row : rows)
    {
        eRef<Actor> e = new Actor();
        e->setScript(enemyScript.script);
        e->setupFields(true);
        while (e->fields.count < 5)
            e->fields.add(Cell());
        for (int i = 1; i < e->fields.count; ++i)
            e->fields[i].i = 0;
        e->fields[0].f = 20.0f;
        GroupWorld::place(e.get(), row.at);
        me->fields[hits].i = 0;
        eNode* list[] = {e.get()};
        ePoint3 c;
        float r = 0.0f;
        f->scanObstacles(list, 1, c, r);
        f->scanObstacles(list, 1, c, r);
        EXPECT_EQ(me->fields[hits].i, row.hits) << row.at;
        EXPECT_EQ(r, 0.0f) << "an enemy is no obstacle while not attacking";
    }
}

// A dog whose script answers "hitEnemy" by attacking, met by an enemy in
// the scan that also finds something to notice: the attack keeps the enemy
// as its target (the noticed actor must not replace it), so the dog bites
// the enemy when it gets there.
TEST(FollowLeaderWorld, AnAttackStartedDuringTheScanKeepsItsEnemy)
{
    PairWorld p;
    std::string dogText = std::string(kPal).replace(std::string(kPal).find("STATE"), 5, "idle");
    dogText.replace(dogText.find("_hits = _hits + 1"), 17, "fl.attackEnemy()");
    CompiledScript dogScript(dogText);
    ASSERT_TRUE(dogScript.ok()) << dogScript.fatal;
    CompiledScript enemyScript("actor Enemy {\n  float _radius = 20.0\n  int _obstacle = 0\n  int _avoidable = 0\n"
                               "  int _target = 0\n  int _attention = 0\n  int _bites = 0\n"
                               "  when me.bite() { _bites = _bites + 1 }\n}\n");
    ASSERT_TRUE(enemyScript.ok()) << enemyScript.fatal;
    ASSERT_EQ(enemyScript.field("_target"), 3);
    ASSERT_EQ(enemyScript.field("_attention"), 4);
    p.leader(ePoint3(1000.0f, 1600.0f, 0.0f));
    Actor* dog = p.make(dogScript, "Tikko", ePoint3(1000.0f, 1000.0f, 0.0f));
    PairWorld::start(dog);
    GroupWorld::place(dog, ePoint3(1000.0f, 1000.0f, 0.0f)); // facing -y
    eFollowLeader* f = PairWorld::fl(dog);
    f->pathPoint = ePoint3(1000.0f, 700.0f, 0.0f);
    dog->fields[0].f = 20.0f;
    // A bone near the leader (the attention field) and an enemy 30 ahead.
    auto make = [&](const ePoint3& at, int field, const char* name) {
        Actor* e = p.make(enemyScript, name, at);
        e->fields[0].f = 20.0f;
        e->fields[field].i = 1;
        return e;
    };
    Actor* bone = make(ePoint3(1100.0f, 1500.0f, 0.0f), 4, "bone");
    Actor* enemy = make(ePoint3(1000.0f, 970.0f, 0.0f), 3, "enemy");
    dog->getALBox()->colliders.add(enemy);
    eNode* list[] = {bone, enemy};
    ePoint3 c;
    float r = 0.0f;
    f->scanObstacles(list, 2, c, r);
    EXPECT_TRUE(f->attacking);
    EXPECT_EQ(f->target.node, enemy);
    // Walked there, the dog bites the enemy.
    p.step(4);
    const int bites = enemyScript.field("_bites");
    EXPECT_GE(enemy->fields[bites].i, 1);
    EXPECT_EQ(bone->fields[bites].i, 0);
}

// Multiplayer: each player's hero follows the other player, any other
// follower the second player; a "$hero" follower that is no player has no
// slot to follow and follows itself.
TEST(FollowLeaderWorld, MultiplayerLeaders)
{
    PairWorld p;
    Actor* h0 = p.make(p.idleScript, "$hero", ePoint3(500.0f, 500.0f, 0.0f));
    Actor* h1 = p.make(p.idleScript, "$hero-2", ePoint3(900.0f, 500.0f, 0.0f));
    Actor* other = p.make(p.idleScript, "Rex", ePoint3(700.0f, 900.0f, 0.0f));
    Actor* stray = p.make(p.idleScript, "$hero-3", ePoint3(700.0f, 300.0f, 0.0f));
    theMPGame.attachPlayer(h0, nullptr);
    theMPGame.attachPlayer(h1, nullptr);
    p.w.app->setHero(h0);
    const int kept = theMPGame.activeViewport;
    theMPGame.setActiveViewport(0);
    ASSERT_TRUE(theMPGame.isMP());
    for (Actor* a : {h0, h1, other, stray})
        PairWorld::start(a);
    EXPECT_EQ(PairWorld::fl(h0)->leader, h1);
    EXPECT_EQ(PairWorld::fl(h1)->leader, h0);
    EXPECT_EQ(PairWorld::fl(other)->leader, h1);
    EXPECT_EQ(PairWorld::fl(stray)->leader, stray);
    for (Actor* a : {h0, h1, other, stray})
    {
        EXPECT_TRUE(PairWorld::fl(a)->isMainTracker);
        EXPECT_EQ(PairWorld::fl(a)->secondFollower, nullptr);
    }
    p.step(2); // no partner, no crash
    theMPGame.setActiveViewport(kept);
}

// Running away with no obstacle: a path point outside the leader's reach is
// kept; one inside it sends the follower to its partner; without a partner
// there is nowhere to run.
TEST(FollowLeaderWorld, RunAwayHeadsForThePartner)
{
    PairWorld p;
    const ePoint3 lp(1000.0f, 600.0f, 0.0f);
    p.leader(lp);
    Actor* main = p.make(p.idleScript, "$hero-2", ePoint3(900.0f, 900.0f, 0.0f));
    Actor* dog = p.make(p.idleScript, "Tikko", ePoint3(1300.0f, 1200.0f, 0.0f));
    PairWorld::start(main);
    PairWorld::start(dog);
    GroupWorld::place(dog, ePoint3(1300.0f, 1200.0f, 0.0f));
    main->fields[0].f = 20.0f;
    eFollowLeader* f = PairWorld::fl(main);
    f->obstacle.radius = 0.0f;

    bool toPartner = true;
    ePoint3 q;
    f->pathPoint = ePoint3(1100.0f, 600.0f, 0.0f);
    ASSERT_TRUE(f->canRunAway(toPartner, q));
    EXPECT_FALSE(toPartner);
    EXPECT_LT(dist2D(q, f->pathPoint), 0.001f);

    f->pathPoint = lp + ePoint3(5.0f, 0.0f, 0.0f);
    ASSERT_TRUE(f->canRunAway(toPartner, q));
    EXPECT_TRUE(toPartner);
    EXPECT_LT(dist2D(q, dog->getPos()), 1.0f) << q;

    // Alone: the partner is itself.
    f->secondFollower = f;
    f->secondTracker = main;
    EXPECT_FALSE(f->canRunAway(toPartner, q));
    EXPECT_EQ(status(f, "canRunAway"), 0);
}

// What a follower cannot do without stops the level with its reason.
TEST(FollowLeaderWorld, MissingPartsStopWithTheirReason)
{
    CompiledScript bare("actor Bare {\n  float radius\n}\n");
    CompiledScript noHistory("actor Lonely {\n  float radius\n  gadget eFollowLeader fl\n}\n");
    ASSERT_TRUE(bare.ok() && noHistory.ok()) << bare.fatal << noHistory.fatal;
    struct Case
    {
        const char* what;
        bool leaderHasHistory;
        bool followerHasHistory;
        const char* partner; // a sibling without a follower, by name
        const char* name;
        const char* fatal;
    };
    const Case cases[] = {
        {"follower without eHistory", true, false, nullptr, "Rex", "no eHistory."},
        {"leader without eHistory", false, true, nullptr, "Rex", "no eHistory in leader."},
        {"partner without eFollowLeader", true, true, "Tikko", "$hero-2", "eFollowLeader not found in tracker"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PairWorld p;
        if (c.leaderHasHistory)
            p.leader(ePoint3(1000.0f, 600.0f, 0.0f));
        else
        {
            Actor* l = p.make(bare, "hero0", ePoint3(1000.0f, 600.0f, 0.0f));
            theMPGame.attachPlayer(l, nullptr);
            p.w.app->setHero(l);
        }
        if (c.partner)
            p.make(bare, c.partner, ePoint3(1100.0f, 900.0f, 0.0f));
        Actor* f = p.make(c.followerHasHistory ? p.idleScript : noHistory, c.name, ePoint3(900.0f, 900.0f, 0.0f));
        std::string text;
        testing::internal::CaptureStdout();
        text = FATAL_TEXT(f->begin());
        testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find(c.fatal), std::string::npos) << text;
    }
}

// A floor (0..1000 square) and, across a gap of 100 east of it, a ledge at
// height h reached by a jump from the floor's east side.
NaviCacheModel floorAndLedge(float h)
{
    NaviCacheModel m;
    m.tables = 1;
    std::vector<std::pair<int, int>> cells;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            cells.push_back({i, j});
    addCells(m, "naviMeshFloor", cells, 200.0f);
    addCells(m, "naviMeshLedge", {{0, 0}}, 200.0f, h, 0, 1100.0f, 400.0f);
    // The boundary edge of a triangle whose two ends stand at x.
    auto sideAt = [&m](int mesh, int tri, float x) {
        const NaviCacheMesh& me = m.meshes[size_t(mesh)];
        for (int k = 0; k < 3; ++k)
            if (m.vertices[size_t(me.tris[size_t(tri)].v[k])].x == x &&
                m.vertices[size_t(me.tris[size_t(tri)].v[(k + 1) % 3])].x == x)
                return k;
        return -1;
    };
    eNaviPortal p{};
    p._fromTri = 2 * (2 * 5 + 4); // the cell x 800..1000, y 400..600: its lower half holds the east side
    p._fromEdge = sideAt(0, p._fromTri, 1000.0f);
    p._toMesh = 1;
    p._toTri = 1; // the ledge's upper half holds its west side
    p._toEdge = sideAt(1, 1, 1100.0f);
    EXPECT_GE(p._fromEdge, 0);
    EXPECT_GE(p._toEdge, 0);
    m.meshes[0].portals.push_back(p);
    return m;
}

// Sent to a node on a ledge, a follower jumps up to it from the floor's
// edge, unless the ledge stands more than 420 above that edge: then the
// jump is walked as a plain waypoint that leads nowhere, and the follower
// waits at the edge with its destination unreachable. Swimming, it jumps
// up to just under 450.
TEST(FollowLeaderWorld, JumpsUpToALedgeOnlyWhenItIsLowEnough)
{
    struct Case
    {
        float height;
        bool swimming;
        bool jumps;
    } const cases[] = {
        {300.0f, false, true},
        {430.0f, false, false},
        {430.0f, true, true},
        {460.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ledge " << c.height << (c.swimming ? ", swimming" : ""));
        PairWorld p(floorAndLedge(c.height));
        p.leader(ePoint3(300.0f, 500.0f, 0.0f));
        eFollowLeader::_leaderFlying = false;
        testing::internal::CaptureStdout();
        Actor* walker = p.make(p.trackerScript, "$hero-2", ePoint3(700.0f, 500.0f, 0.0f));
        PairWorld::start(walker);
        testing::internal::GetCapturedStdout();
        eFollowLeader* f = PairWorld::fl(walker);
        eRef<eTransform> top = new eTransform(eString("top"), nullptr);
        GroupWorld::place(top.get(), ePoint3(1200.0f, 500.0f, c.height));
        eRef<eRefMsg> go = new eRefMsg(eString("trackerGoto"), top.get());
        ASSERT_EQ(f->vhandler(go.get()), -1);
        const int jumps = p.trackerScript.field("_jumps");
        for (int i = 0; i < 80 && walker->fields[jumps].i == 0; ++i)
        {
            f->swimming = c.swimming;
            p.step(1);
        }
        EXPECT_EQ(walker->fields[jumps].i > 0, c.jumps) << walker->getLocalPos();
        if (!c.jumps)
        {
            // Waiting at the floor's east side, the ledge out of reach.
            EXPECT_NEAR(walker->getLocalPos().x, 1000.0f, 30.0f);
            EXPECT_EQ(status(f, "isDestPointReachable"), 0);
        }
    }
}

// A follower standing in the object its leader is pushing jumps over it
// towards its place; with the leader not pushing, it walks on.
TEST(FollowLeaderWorld, JumpsOverTheObjectTheLeaderPushes)
{
    for (const char* leaderState : {"push", "walk"})
    {
        SCOPED_TRACE(leaderState);
        CompiledScript pusher(std::string("actor Pusher {\n  float radius\n  gadget eHistory hist\n"
                                          "  gadget ePushPhysics push\n  default state ") +
                              leaderState + " { }\n}\n");
        CompiledScript crateScript("actor Crate {\n  float radius\n}\n");
        ASSERT_TRUE(pusher.ok() && crateScript.ok()) << pusher.fatal << crateScript.fatal;
        PairWorld p;
        Actor* l = p.make(pusher, "hero0", ePoint3(1000.0f, 600.0f, 0.0f));
        theMPGame.attachPlayer(l, nullptr);
        p.w.app->setHero(l);
        // The leader's script stands in its one state (it is not begun: its
        // physics is not what is tested).
        State* st = nullptr;
        for (int i = 0; pusher.script->getState(i); ++i)
            if (pusher.script->getState(i)->name == eString(leaderState))
                st = pusher.script->getState(i);
        ASSERT_NE(st, nullptr);
        l->activeStates[1] = st;
        l->activeStateCount = 2;
        ASSERT_EQ(l->isInState("push"), std::string(leaderState) == "push");
        Actor* crate = p.make(crateScript, "crate", ePoint3(1000.0f, 1000.0f, 0.0f));
        while (crate->fields.count < 1)
            crate->fields.add(Cell());
        crate->fields[0].f = 80.0f;
        eRef<ePushableObject> pushed = new ePushableObject();
        pushed->actor = crate;
        ePushPhysics* push = static_cast<ePushPhysics*>(l->findGadget(&ePushPhysics::_TypeInfo));
        ASSERT_NE(push, nullptr);
        push->pushable = pushed;
        testing::internal::CaptureStdout();
        Actor* walker = p.make(p.idleScript, "$hero-2", ePoint3(1000.0f, 1000.0f, 0.0f));
        PairWorld::start(walker);
        testing::internal::GetCapturedStdout();
        GroupWorld::place(walker, ePoint3(1000.0f, 1000.0f, 0.0f));
        eFollowLeader* f = PairWorld::fl(walker);
        f->locator.init(walker->getLocalPos());
        p.step(1);
        const int over = p.idleScript.field("_overPushed");
        EXPECT_EQ(walker->fields[over].i, std::string(leaderState) == "push" ? 1 : 0);
        push->pushable = nullptr;
        pushed->actor = nullptr;
    }
}

// Sent through an avoidable obstacle on the mesh, a follower walks on
// towards it until it is close enough to go round, then round it on the
// obstacle's rim plus its own radius, and arrives beyond it (it used to stop
// for good as soon as it noticed the obstacle); an unavoidable one in the
// same place stops it short.
TEST(FollowLeaderWorld, WalksRoundAnAvoidableObstacle)
{
    CompiledScript barrelScript("actor Barrel {\n  float radius\n  int obstacle\n  int avoidable\n  int target\n"
                                "  int attention\n}\n");
    ASSERT_TRUE(barrelScript.ok()) << barrelScript.fatal;
    for (const bool avoidable : {true, false})
    {
        SCOPED_TRACE(avoidable ? "avoidable" : "unavoidable");
        PairWorld p;
        p.leader(ePoint3(300.0f, 300.0f, 0.0f));
        eFollowLeader::_leaderFlying = false;
        testing::internal::CaptureStdout();
        Actor* walker = p.make(p.trackerScript, "$hero-2", ePoint3(1000.0f, 600.0f, 0.0f));
        PairWorld::start(walker);
        testing::internal::GetCapturedStdout();
        GroupWorld::place(walker, ePoint3(1000.0f, 600.0f, 0.0f));
        eFollowLeader* f = PairWorld::fl(walker);
        f->locator.init(walker->getLocalPos());
        walker->fields[0].f = 20.0f; // its radius (begin set the fields up afresh)
        eRef<Actor> barrel = new Actor();
        barrel->setScript(barrelScript.script);
        barrel->setupFields(true);
        while (barrel->fields.count < 5)
            barrel->fields.add(Cell());
        for (int i = 1; i < barrel->fields.count; ++i)
            barrel->fields[i].i = 0;
        barrel->fields[0].f = 60.0f;
        barrel->fields[1].i = 1;
        barrel->fields[2].i = avoidable ? 1 : 0;
        GroupWorld::place(barrel.get(), ePoint3(1000.0f, 1000.0f, 0.0f));
        eRef<eTransform> beyond = new eTransform(eString("beyond"), nullptr);
        GroupWorld::place(beyond.get(), ePoint3(1000.0f, 1400.0f, 0.0f));
        eRef<eRefMsg> go = new eRefMsg(eString("trackerGoto"), beyond.get());
        ASSERT_EQ(f->vhandler(go.get()), -1);
        float nearest = 1e9f;
        for (int i = 0; i < 120; ++i)
        {
            // The collision pass would list the barrel as overlapping.
            walker->getALBox()->colliders.empty();
            walker->getALBox()->colliders.add(barrel.get());
            p.step(1);
            nearest = std::min(nearest, dist2D(walker->getLocalPos(), barrel->getLocalPos()));
        }
        // Round the rim grown by the follower's radius (60 + 20), never in it.
        EXPECT_GE(nearest, avoidable ? 75.0f : 60.0f) << "walked through the barrel";
        const float left = dist2D(walker->getLocalPos(), beyond->getLocalPos());
        if (avoidable)
            EXPECT_LT(left, 5.0f) << walker->getLocalPos();
        else
            EXPECT_GT(left, 300.0f) << walker->getLocalPos();
        walker->getALBox()->colliders.empty();
    }
}
