// The scorpion that crawls after players and the menhir stone: the
// scorpion's target search (range, height, sight), its speed factor, its
// deadly ground and the class-wide list; the menhir's arc, fall, sweep,
// server-only flight and camera shake; the local stone's hang and drop.
#include "game/gadgets/GadgetWorld.h"
#include "engine/collision/MeshFixture.h"
#include "support/TestSupport.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Msg.h"
#include "game/fx/ParticleEmiter.h"
#include "platform/disc/disc.h"
#include "engine/scene/Scene.h"
#include "game/camera/GameCamera.h"
#include "game/combat/mp/Menhir.h"
#include "game/combat/mp/ScorpionAttack.h"
#include "game/physics/MaterialService.h"
#include "engine/render/Material.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Pivot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
eMaterial* surface(unsigned int value)
{
    eMaterial* m = new eMaterial();
    m->physicProp.surface = value;
    return m;
}

// A wall across the y axis at y, 2000 wide and 2000 high from z = -1000.
eGeoSet* wallAt(float y)
{
    const float s = 1000.0f;
    eGeoSet* g = triangles({ePoint3(-s, y, -s), ePoint3(s, y, -s), ePoint3(s, y, s), ePoint3(-s, y, -s),
                            ePoint3(s, y, s), ePoint3(-s, y, s)});
    g->buildAB();
    return g;
}

// A compiled actor with one gadget, boxed so that its queries see the
// meshes the test lays, players made on demand; frames of 1.
struct CombatGadgetWorld : GadgetWorld
{
    explicit CombatGadgetWorld(const std::string& lines) : GadgetWorld(lines, false)
    {
        scene->setAsCurrent();
        theMPGame.detachAllPlayers();
        theMPGame.setupSPGame();
        theMPGame.isServer = false;
    }
    ~CombatGadgetWorld()
    {
        theMPGame.detachAllPlayers();
        theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
        theMPGame.isServer = false;
        for (auto& p : players)
            if (p)
                scene->detachChild(p.get());
    }
    void start(const ePoint3& p)
    {
        eALBox* b = new eALBox(actor, eBox3(ePoint3(-3000.0f), ePoint3(3000.0f)));
        b->kind = eALBox::KIND_INTERACTIVE;
        begin();
        put(actor, p);
        b->setPos(ePoint3(0.0f));
    }
    static void put(eTransform* n, const ePoint3& p)
    {
        n->localSRP.position = n->worldSRP.position = p;
    }
    Actor* player(const ePoint3& p, const char* name = "rider")
    {
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setEnable(true);
        scene->attachChild(a.get(), -1);
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        theMPGame.attachPlayer(a.get(), nullptr);
        players.push_back(a);
        return a.get();
    }
    eTriMesh* mesh(eGeoSet* g, eMaterial* m = nullptr) { return boxedMeshOf(scene, g, m); }
    int field(const char* name) const { return actor->fields[compiled->field(name)].i; }
    // A message to the actor's first gadget, as a script's call sends it.
    int call(const char* name)
    {
        eMsg m{eString(name)};
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && (g->instanceOf(&eScorpionAttack::_TypeInfo) ||
                                                           g->instanceOf(&eMenhir::_TypeInfo) ||
                                                           g->instanceOf(&eMenhirSP::_TypeInfo)))
                return g->vhandler(&m);
        ADD_FAILURE() << "no gadget for " << name;
        return -1;
    }
    // A message to the actor, which its listeners hear.
    int sendTo(const char* name, eRefCounter* param = nullptr)
    {
        if (param)
        {
            eRefMsg m(eString(name), param);
            return actor->vhandler(&m);
        }
        eMsg m{eString(name)};
        return actor->vhandler(&m);
    }
    // What a thrower hands as "eagle": an actor spawned by owner.
    Actor* spawnedBy(Actor* owner)
    {
        eRef<Actor> a = new Actor();
        a->owner = owner;
        spawned.push_back(a);
        return a.get();
    }
    std::vector<eRef<Actor>> players;
    std::vector<eRef<Actor>> spawned;
};

const char* const kScorpion = "  gadget eScorpionAttack sc\n  int _die\n"
                              "  when sc.die() { _die = _die + 1 }\n";

float speedFactorAfter(CombatGadgetWorld& w, int frames)
{
    w.frames(frames);
    return w.gadget<eScorpionAttack>()->speedFactor;
}
} // namespace

// Who the scorpion sees from the origin: nearer than 1500, less than 400
// above, with the 400-long sight line clear for 390; never its own side.
TEST(ScorpionAttack, TargetSearch)
{
    struct Case
    {
        const char* what;
        ePoint3 at;
        float wallY; // 0: no wall
        bool seen;
    } cases[] = {
        {"1499 ahead", ePoint3(0.0f, -1499.0f, 0.0f), 0.0f, true},
        {"1500 ahead", ePoint3(0.0f, -1500.0f, 0.0f), 0.0f, false},
        {"399 above", ePoint3(0.0f, -100.0f, 399.0f), 0.0f, true},
        {"400 above", ePoint3(0.0f, -100.0f, 400.0f), 0.0f, false},
        {"far below", ePoint3(0.0f, -100.0f, -900.0f), 0.0f, true},
        {"wall 200 behind the player", ePoint3(0.0f, -100.0f, 0.0f), -300.0f, false},
        {"wall 500 behind the player", ePoint3(0.0f, -100.0f, 0.0f), -600.0f, true},
    };
    for (const Case& c : cases)
    {
        CombatGadgetWorld w(kScorpion);
        if (c.wallY != 0.0f)
            w.mesh(wallAt(c.wallY));
        w.start(ePoint3(0.0f));
        w.player(c.at);
        ePoint3 out(0.0f);
        EXPECT_EQ(w.gadget<eScorpionAttack>()->findTarget(out), c.seen) << c.what;
        if (c.seen)
            expectNear(out, c.at);
    }
    // Its own side is never a target; of two, the nearer wins.
    CombatGadgetWorld w(kScorpion);
    w.start(ePoint3(0.0f));
    Actor* owner = w.player(ePoint3(0.0f, -50.0f, 0.0f), "owner");
    w.player(ePoint3(0.0f, -700.0f, 0.0f));
    w.player(ePoint3(300.0f, 0.0f, 0.0f));
    EXPECT_EQ(w.sendTo("eagle", w.spawnedBy(owner)), -1);
    ASSERT_EQ(w.gadget<eScorpionAttack>()->sideOwner, owner);
    ePoint3 out(0.0f);
    ASSERT_TRUE(w.gadget<eScorpionAttack>()->findTarget(out));
    expectNear(out, ePoint3(300.0f, 0.0f, 0.0f));
}

// With a target the speed factor grows 2 % a frame from 0.5 up to 1, the
// legs' pace following; without one it falls 1.5 % a frame down to 0.35.
TEST(ScorpionAttack, SpeedFactorAndPace)
{
    {
        CombatGadgetWorld w(kScorpion);
        w.start(ePoint3(0.0f));
        w.player(ePoint3(0.0f, -1400.0f, 0.0f));
        w.call("start");
        eScorpionAttack* s = w.gadget<eScorpionAttack>();
        EXPECT_FLOAT_EQ(s->speedFactor, 0.5f);
        EXPECT_NEAR(speedFactorAfter(w, 1), 0.51f, 1e-6f);
        EXPECT_EQ(s->getStatus(eString("isTarget"), nullptr), 1);
        // The first step went 20 x 0.5 straight at the player.
        expectNear(w.actor->localSRP.position, ePoint3(0.0f, -10.0f, 0.0f), 1e-3f);
        EXPECT_FLOAT_EQ(speedFactorAfter(w, 40), 1.0f);
        EXPECT_NEAR(w.actor->getAnimate()->computeRate(), 1.0f, 1e-6f);
    }
    {
        CombatGadgetWorld w(kScorpion);
        w.start(ePoint3(0.0f));
        Actor* owner = w.player(ePoint3(0.0f, 100.0f, 0.0f), "owner");
        w.sendTo("eagle", w.spawnedBy(owner));
        w.call("start");
        eScorpionAttack* s = w.gadget<eScorpionAttack>();
        // Nobody to chase: it sets off along its side's facing.
        expectNear(s->heading, ePoint3(0.0f, -1.0f, 0.0f));
        EXPECT_NEAR(speedFactorAfter(w, 1), 0.5f * 0.985f, 1e-6f);
        EXPECT_EQ(s->getStatus(eString("isTarget"), nullptr), 0);
        EXPECT_FLOAT_EQ(speedFactorAfter(w, 100), 0.35f);
        EXPECT_NEAR(w.actor->getAnimate()->computeRate(), 0.87f, 1e-6f);
    }
}

// Lava underneath: "die" on every frame of contact while it keeps crawling;
// the floor's upward push is not applied.
TEST(ScorpionAttack, DiesOnLavaAndIgnoresTheFloorsPush)
{
    CombatGadgetWorld w(kScorpion);
    w.mesh(floorSquare(2000.0f, 3.0f), surface(eMaterialService::HURT_LAVA)); // under its eyes (4)
    w.start(ePoint3(0.0f));
    w.player(ePoint3(0.0f, -1400.0f, 0.0f));
    w.call("start");
    w.frames(3);
    EXPECT_EQ(w.field("_die"), 3);
    EXPECT_FLOAT_EQ(w.actor->localSRP.position.z, 0.0f);
    EXPECT_LT(w.actor->localSRP.position.y, -25.0f);
    w.call("stop");
    w.frames(2);
    EXPECT_EQ(w.field("_die"), 3);
}

// "start" twice lists the actor twice, "stop" takes one away; ending the
// gadget takes the rest, so nothing is left for the next level.
TEST(ScorpionAttack, ClassWideList)
{
    eScorpionAttack::scorpionsOnScene.empty();
    {
        CombatGadgetWorld w(kScorpion);
        w.start(ePoint3(0.0f));
        w.player(ePoint3(0.0f, -300.0f, 0.0f));
        w.call("start");
        w.call("start");
        EXPECT_EQ(eScorpionAttack::scorpionsOnScene.length(), 2);
        w.call("stop");
        EXPECT_EQ(eScorpionAttack::scorpionsOnScene.length(), 1);
        w.call("start");
        w.frames(2); // a list holding itself twice: the separation is its own offset, 0
        EXPECT_TRUE(std::isfinite(w.gadget<eScorpionAttack>()->heading.x));
    }
    EXPECT_EQ(eScorpionAttack::scorpionsOnScene.length(), 0);
}

namespace
{
const char* const kStone = "  gadget eMenhir stone\n  int _hit\n"
                           "  when stone.worldCollision() { _hit = _hit + 1 }\n";
const char* const kStoneSP = "  gadget eMenhirSP stone\n  int _hit\n"
                             "  when stone.worldCollision() { _hit = _hit + 1 }\n";

// The demo disc, which holds the arc's end sparks and picture that the
// local stone loads at begin.
struct MenhirDisc
{
    std::string saved = discGetRoot();
    MenhirDisc()
    {
        discSetRoot((binaryDir() + "/disc").c_str());
        eFS::shutdown();
    }
    ~MenhirDisc()
    {
        theFactory.purge();
        eFS::shutdown();
        discSetRoot(saved.c_str());
    }
};

struct StoneWorld : CombatGadgetWorld
{
    explicit StoneWorld(const char* lines, bool server = true) : CombatGadgetWorld(lines)
    {
        new eTransform(eString("+wybuch"), actor);
        theMPGame.activeViewport = 0;
        theMPGame.isServer = server;
    }
    // The thrower hands over what the stone needs, as its thrower does.
    void handOver(Actor* thrower, const ePoint3& from, float distance)
    {
        eRef<eTransform> at = new eTransform(eString("start"), nullptr);
        at->worldSRP = eSRP(eQuat::identityQuat, from, 1.0f);
        sendTo("eagle", thrower);
        sendTo("position", at.get());
        eRef<eFloat> power = new eFloat(distance);
        sendTo("powerL", power.get());
    }
};
} // namespace

// From (0, 0, 0) to 1000 ahead: the arc is 268 high and the stone advances
// 25 + 25 x 1000 / 1024 a frame along an eased curve; at u = 0.5 it stands
// above the middle at the full arc height plus half the clamped rise.
TEST(Menhir, ArcFromStartToTarget)
{
    StoneWorld w(kStone);
    w.start(ePoint3(0.0f));
    Actor* thrower = w.player(ePoint3(0.0f));
    w.handOver(thrower, ePoint3(0.0f), 1000.0f);
    w.call("start");
    eMenhir* m = w.gadget<eMenhir>();
    ASSERT_TRUE(m->flying);
    expectNear(m->flightTarget, ePoint3(0.0f, -1000.0f, 0.0f), 1e-3f);
    EXPECT_FLOAT_EQ(m->arcHeight, 268.0f);
    w.frames(1);
    const float step = 25.0f + 25.0f * 1000.0f / 1024.0f;
    EXPECT_NEAR(m->travelled, step, 1e-3f);
    const float u = step / 1000.0f, e = (std::pow(2.0f * u - 1.0f, 3.0f) + 1.0f) / 2.0f, p = 0.4f * e + 0.6f * u;
    expectNear(w.actor->localSRP.position, ePoint3(0.0f, -1000.0f * p, 268.0f * std::sin(3.14159265f * p)), 1e-2f);

    // u = 0.5 with a target 900 above: the rise is clamped to 512.
    m->flightTarget.z = 900.0f;
    m->travelled = 500.0f - step;
    w.frames(1);
    expectNear(w.actor->localSRP.position, ePoint3(0.0f, -500.0f, 268.0f + 256.0f), 1e-2f);
}

// Past the arc the stone falls: its way ahead shrinks by 0.97 a frame and
// its fall speed grows by 0.05 a frame; a sweep step that hits ends the
// flight at that step's centre, not at the computed position.
TEST(Menhir, FallAndSweep)
{
    StoneWorld w(kStone);
    w.mesh(wallAt(-100.0f));
    w.start(ePoint3(0.0f, 0.0f, 500.0f));
    Actor* thrower = w.player(ePoint3(0.0f, 0.0f, 500.0f));
    w.handOver(thrower, ePoint3(0.0f, 0.0f, 500.0f), 4000.0f);
    w.call("start");
    eMenhir* m = w.gadget<eMenhir>();
    m->travelled = 10000.0f; // beyond the arc
    m->fallSpeed = 0.0f;
    CombatGadgetWorld::put(w.actor, ePoint3(0.0f, 0.0f, 500.0f));
    w.frames(1);
    // One step is 122.66 long: at 40 the sphere reaches -81, at 80 it meets
    // the wall at -100.
    EXPECT_EQ(w.field("_hit"), 1);
    EXPECT_FALSE(m->flying);
    expectNear(w.actor->localSRP.position, ePoint3(0.0f, -80.0f, 500.0f), 1e-2f);

    StoneWorld f(kStone);
    f.start(ePoint3(0.0f, 0.0f, 500.0f));
    thrower = f.player(ePoint3(0.0f, 0.0f, 500.0f));
    f.handOver(thrower, ePoint3(0.0f, 0.0f, 500.0f), 1000.0f);
    f.call("start");
    m = f.gadget<eMenhir>();
    m->travelled = 10000.0f;
    m->fallSpeed = 2.0f;
    CombatGadgetWorld::put(f.actor, ePoint3(0.0f, 0.0f, 500.0f));
    f.frames(1);
    const float step = 25.0f + 25.0f * 1000.0f / 1024.0f;
    expectNear(f.actor->localSRP.position, ePoint3(0.0f, -step, 500.0f - 2.0f * step), 1e-2f);
    expectNear(m->flightDirection, ePoint3(0.0f, -0.97f, 0.0f), 1e-6f);
    EXPECT_NEAR(m->fallSpeed, 2.05f, 1e-6f);
}

// A target straight below the start: no arc at all, it falls from where it
// is with the fall speed it has (0 for a new stone); nothing turns NaN.
TEST(Menhir, TargetAtTheStartFalls)
{
    StoneWorld w(kStone);
    w.start(ePoint3(0.0f, 0.0f, 300.0f));
    Actor* thrower = w.player(ePoint3(0.0f, 0.0f, 300.0f));
    w.handOver(thrower, ePoint3(0.0f, 0.0f, 300.0f), 0.0f);
    w.call("start");
    w.frames(3);
    const ePoint3 p = w.actor->localSRP.position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LE(p.z, 300.0f);
    EXPECT_TRUE(w.gadget<eMenhir>()->flying);
}

// A network client's stone is flying but stays; the server and a local
// game (split screen or one screen, no network) fly it.
TEST(Menhir, OnlyANetworkClientLeavesTheStone)
{
    struct Case
    {
        int viewport;
        bool server;
        bool moves;
    } const cases[] = {{0, false, false}, {0, true, true}, {eMPGame::SPLIT_SCREEN, false, true},
                       {eMPGame::ONE_SCREEN, false, true}};
    for (const Case& c : cases)
    {
        StoneWorld w(kStone, c.server);
        theMPGame.activeViewport = c.viewport;
        w.start(ePoint3(7.0f, 8.0f, 9.0f));
        Actor* thrower = w.player(ePoint3(0.0f));
        w.handOver(thrower, ePoint3(0.0f), 1000.0f);
        w.call("start");
        w.frames(5);
        EXPECT_TRUE(w.gadget<eMenhir>()->flying) << c.viewport << c.server;
        EXPECT_EQ((w.actor->localSRP.position - ePoint3(7.0f, 8.0f, 9.0f)).length() > 1.0f, c.moves)
            << c.viewport << c.server;
    }
}

// The local player's camera shakes by 1 - distance / 1500 below 1350; every
// avatar byte that names no player slot (8..255, and an empty slot) does
// nothing and the message still answers 1.
TEST(Menhir, ShakeTheCameraByAvatarByte)
{
    StoneWorld w(kStone);
    w.start(ePoint3(0.0f));
    eRef<eGameCamera> camera = new eGameCamera(eString("$observer"));
    w.player(ePoint3(0.0f, -300.0f, 0.0f));
    theMPGame.viewports[0].observer = camera.get();
    const auto oldClient = eApplication::_NetHooks.localClientIndex;
    const auto oldAvatar = eMPGame::_Hooks.playerAvatar;
    static int avatar = 0;
    eApplication::_NetHooks.localClientIndex = [] { return 0; };
    eMPGame::_Hooks.playerAvatar = [](int) { return avatar; };
    for (avatar = 0; avatar < 256; ++avatar)
    {
        camera->shakeTime[0] = 40.0f;
        camera->shakeAmplitude[0] = 0.0f;
        EXPECT_EQ(w.call("shakeTheCamera"), 1);
        if (avatar == 0)
        {
            EXPECT_FLOAT_EQ(camera->shakeTime[0], 0.0f);
            EXPECT_NEAR(camera->shakeAmplitude[0], 0.8f, 1e-6f);
        }
        else
            EXPECT_FLOAT_EQ(camera->shakeTime[0], 40.0f) << avatar;
    }
    avatar = 0;
    CombatGadgetWorld::put(w.players[0].get(), ePoint3(0.0f, -1350.0f, 0.0f));
    camera->shakeTime[0] = 40.0f;
    w.call("shakeTheCamera");
    EXPECT_FLOAT_EQ(camera->shakeTime[0], 40.0f);
    CombatGadgetWorld::put(w.players[0].get(), ePoint3(0.0f));
    w.call("shakeTheCamera");
    EXPECT_FLOAT_EQ(camera->shakeAmplitude[0], 1.0f);
    eApplication::_NetHooks.localClientIndex = oldClient;
    eMPGame::_Hooks.playerAvatar = oldAvatar;
    theMPGame.viewports[0].observer = nullptr;
}

// The local stone jumps to its drop point 800 above, hangs there until its
// flight time passes 5, then drops 38 a frame with its drift.
TEST(MenhirSP, HangsThenDrops)
{
    MenhirDisc disc;
    StoneWorld w(kStoneSP);
    w.start(ePoint3(0.0f));
    Actor* thrower = w.player(ePoint3(100.0f, 200.0f, 0.0f));
    w.sendTo("eagle", thrower);
    w.call("start");
    eMenhirSP* m = w.gadget<eMenhirSP>();
    const ePoint3 top = m->flightTarget;
    EXPECT_FLOAT_EQ(top.z, 800.0f);
    EXPECT_LE(std::fabs(top.x - 100.0f), 500.0f);
    EXPECT_LE(std::fabs(top.y - 200.0f), 500.0f);
    w.frames(1);
    expectNear(w.actor->localSRP.position, top, 1e-3f);
    w.frames(5); // flight time 6 after this: one unit of fall
    const ePoint3 j = m->fallJitter;
    expectNear(w.actor->localSRP.position, top + ePoint3(0.0f, 0.0f, 0.0f), 1e-3f);
    w.frames(1);
    expectNear(w.actor->localSRP.position, top + ePoint3(j.x, j.y, -38.0f), 1e-3f);
    w.frames(1);
    expectNear(w.actor->localSRP.position, top + ePoint3(2.0f * j.x, 2.0f * j.y, -76.0f), 1e-3f);
}

// Set-up errors: a stone without its hurt cylinder, and a second player
// without the torso the arc starts from.
TEST(Menhir, SetUpErrors)
{
    {
        CombatGadgetWorld w(kStone);
        EXPECT_FATAL(w.start(ePoint3(0.0f)), "Cannot find xfrom +wybuch");
    }
    {
        MenhirDisc disc;
        StoneWorld w(kStoneSP);
        w.player(ePoint3(0.0f));
        w.player(ePoint3(100.0f, 0.0f, 0.0f));
        EXPECT_FATAL(w.start(ePoint3(0.0f)), " NO bone Torse in OBRUNT");
    }
}
