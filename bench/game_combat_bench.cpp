// The combat gadgets' hot paths: one line-of-sight trace of the trace gadget
// over a level's colliders (the flocking code asks it for every member),
// with the frame's cost for a flock of 50 tracing once each; and melee
// combat's sweep, hurt and message round (below); the fire-position
// post-update, the throwers' target searches and the projectile pool (at
// the end).
#include "engine/collision/ALBox.h"
#include "game/combat/melee/AttackSphere.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/EggsFactory.h"
#include "game/combat/melee/EnemyKiller.h"
#include "game/combat/throwers/FirePosMaster.h"
#include "game/combat/melee/GenericIsectAction.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/melee/TraceGadget.h"
#include "game/combat/melee/ZunKiller.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// A watcher's sight line over a level of 64 wall pieces listed by its box;
// a flock of 50 asks once each per frame.
static void BM_TraceCanTraceTo(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    scene->setAsCurrent();
    Actor* actor = new Actor();
    scene->attachChild(actor, -1);
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    const int pieces = 64;
    g->setVertexCount(3 * pieces);
    for (int i = 0; i < pieces; ++i)
    {
        const float x = float(i % 8) * 100.0f - 350.0f, y = float(i / 8) * 100.0f - 350.0f;
        g->pointArray->items[3 * i] = ePoint3(x, y, 0.0f);
        g->pointArray->items[3 * i + 1] = ePoint3(x + 40.0f, y, 0.0f);
        g->pointArray->items[3 * i + 2] = ePoint3(x, y, 150.0f);
    }
    g->buildAB();
    const eBox3 b(ePoint3(-400.0f, -400.0f, -10.0f), ePoint3(400.0f, 400.0f, 200.0f));
    eTriMesh* m = new eTriMesh(eString("walls"), scene, new eMaterial(), b);
    m->setGeoSet(g);
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    m->getALBox()->set(b);
    new eALBox(actor, eBox3(ePoint3(-500.0f), ePoint3(500.0f)));
    eRef<eTraceGadget> eye = new eTraceGadget();
    eye->begin(actor, nullptr);
    int i = 0;
    for (auto _ : state)
    {
        const float a = float(++i & 255) * 0.0245f;
        benchmark::DoNotOptimize(eye->canTraceTo(ePoint3(-380.0f, -380.0f, 50.0f),
                                                 ePoint3(380.0f * std::cos(a), 380.0f * std::sin(a), 60.0f)));
    }
    // Seconds per 50 calls: one frame of the flock.
    state.counters["flock50_per_frame"] =
        benchmark::Counter(double(state.iterations()) / 50.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene->discard();
    eScene::currentScene = previous;
}
BENCHMARK(BM_TraceCanTraceTo)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Melee combat: the attack sphere's sweep (a bone that moved 10 radii: four
// sphere queries) in a dense scene of 100 boxed actors round the hero; the
// enemy killer hurting a touching hero; the intersection action's message
// round over 100 actors.

namespace
{
struct Crowd
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    eRef<Actor> hero = new Actor();
    std::vector<eRef<Actor>> others;

    Crowd()
    {
        scene->setAsCurrent();
        hero->attachTo(scene, -1);
        hero->setNoCollisionFlags(0);
        eALBox* box = new eALBox(hero.get(), eBox3(ePoint3(-400.0f), ePoint3(400.0f)));
        box->kind = eALBox::KIND_INTERACTIVE;
        box->setPos(ePoint3(0.0f));
        for (int i = 0; i < 100; ++i)
        {
            eRef<Actor> a = new Actor();
            const ePoint3 p(float(i % 10) * 70.0f - 315.0f, float(i / 10) * 70.0f - 315.0f, 0.0f);
            a->localSRP = a->worldSRP = a->prevWorldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
            a->attachTo(scene, -1);
            a->setNoCollisionFlags(0);
            eALBox* b = new eALBox(a.get(), eBox3(ePoint3(-30.0f), ePoint3(30.0f)));
            b->kind = eALBox::KIND_INTERACTIVE;
            b->setPos(p);
            others.push_back(a);
        }
    }
    ~Crowd() { eScene::currentScene = previous; }
};
} // namespace

static void BM_AttackSphereSweep(benchmark::State& state)
{
    Crowd crowd;
    eRef<eEnemyKiller> killer = new eEnemyKiller();
    killer->actor = crowd.hero.get();
    killer->attackType = eEnemyKiller::PUNCH;
    killer->endFrame = -1.0f;
    eRef<eAttackSphere> sphere = new eAttackSphere();
    sphere->actor = crowd.hero.get();
    sphere->heroKiller = killer.get();
    sphere->boneNode = crowd.hero.get();
    sphere->sphereR = 40.0f;
    crowd.hero->prevWorldSRP.position = ePoint3(400.0f, 0.0f, 0.0f);
    for (auto _ : state)
        sphere->update(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AttackSphereSweep)->Unit(benchmark::kMicrosecond);

static void BM_CombatResolverPerTouch(benchmark::State& state)
{
    Crowd crowd;
    theMPGame.detachAllPlayers();
    theMPGame.attachPlayer(crowd.hero.get(), nullptr);
    eRef<eEnemyKiller> killer = new eEnemyKiller();
    killer->actor = crowd.hero.get();
    eRef<eZunKiller> enemy = new eZunKiller();
    enemy->actor = crowd.others[0].get();
    enemy->heroKillers[0] = killer.get();
    enemy->canHurt = true;
    enemy->energyDecrease = 2.0f;
    for (auto _ : state)
        enemy->combatResolver(crowd.hero.get());
    theMPGame.detachAllPlayers();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CombatResolverPerTouch)->Unit(benchmark::kNanosecond);

static void BM_UpdateAllObjectsAround100(benchmark::State& state)
{
    Crowd crowd;
    eRef<eGenericIsectAction> bell = new eGenericIsectAction();
    bell->actor = crowd.hero.get();
    bell->r = 80.0f;
    bell->h = 120.0f;
    bell->actorKind = eString("Lamp");
    bell->actorMessage = eString("ring");
    for (auto _ : state)
        bell->updateAllObjectsAround();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateAllObjectsAround100)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Thrown things: the sphere sweep of a fast ball over a floor (one update of
// eight sub-steps and its sphere tests); one rigid-body sub-step of a
// throwable (its two Runge-Kutta passes); the raft's and the falling prop's
// updates.

#include "game/combat/thrown/FloatObject.h"
#include "game/combat/thrown/Gravitation.h"
#include "game/combat/thrown/ThrowableObject.h"

namespace
{
struct BallYard
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    Actor* actor = new Actor();
    BallYard()
    {
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(6);
        const float s = 2000.0f;
        const ePoint3 p[6] = {ePoint3(-s, -s, 0), ePoint3(s, -s, 0), ePoint3(s, s, 0),
                              ePoint3(-s, -s, 0), ePoint3(s, s, 0), ePoint3(-s, s, 0)};
        for (int i = 0; i < 6; ++i)
            g->pointArray->items[i] = p[i];
        g->buildAB();
        const eBox3 b(ePoint3(-s, -s, -1.0f), ePoint3(s, s, 1.0f));
        eTriMesh* m = new eTriMesh(eString("floor"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
        scene->attachChild(actor, -1);
        new eALBox(actor, eBox3(ePoint3(-3000.0f), ePoint3(3000.0f)));
        scene->anim.setDelta(1.0f);
    }
    ~BallYard()
    {
        scene->discard();
        eScene::currentScene = previous;
    }
};
} // namespace

// A ball crossing 200 units an update 300 above the floor: the sweep's full
// run of sphere tests, no contact.
static void BM_SphereSweepFastBall(benchmark::State& state)
{
    BallYard yard;
    eRef<eThrowableObject> ball = new eThrowableObject();
    ball->actor = yard.actor;
    ball->numQuants = 8;
    ball->radius = 10.0f;
    ball->useRigidBodyDynamics = false;
    ball->active = true;
    for (auto _ : state)
    {
        yard.actor->localSRP.position = ePoint3(-1000.0f, 0.0f, 300.0f);
        ball->velocity = ePoint3(200.0f, 0.0f, 0.0f);
        ball->gravityFactor = 0.0f;
        ball->update(&yard.scene->anim);
    }
}
BENCHMARK(BM_SphereSweepFastBall)->Unit(benchmark::kMicrosecond);

// One rigid-body sub-step: loads, then the dynamic and kinematic passes.
static void BM_RigidBodySubStep(benchmark::State& state)
{
    BallYard yard;
    eRef<eThrowableObject> stone = new eThrowableObject();
    stone->actor = yard.actor;
    stone->mass = 1.0f;
    stone->radius = 10.0f;
    stone->gravityFactor = 2.0f;
    stone->useRigidBodyDynamics = true;
    stone->autoSetInertia = true;
    stone->centerGravity = ePoint3(0.0f, 1.0f, 0.0f);
    stone->computeInertiaTensor();
    ePoint3 p(0.0f, 0.0f, 100.0f);
    for (auto _ : state)
    {
        stone->bodyVelocity = ePoint3(3.0f, 1.0f, 2.0f);
        stone->bodyAngVelocity = ePoint3(0.1f, 0.0f, 0.05f);
        stone->calcLoads(1.0f, 0.125f, 8);
        benchmark::DoNotOptimize(p = stone->integrate(ePoint3(0.0f, 0.0f, 100.0f), 0.125f));
    }
}
BENCHMARK(BM_RigidBodySubStep)->Unit(benchmark::kNanosecond);

// A settled raft with its hero walking on it.
static void BM_FloatObjectUpdate(benchmark::State& state)
{
    BallYard yard;
    eRef<eFloatObject> raft = new eFloatObject();
    raft->actor = yard.actor;
    raft->deep = 18.0f;
    raft->totalTime = 100.0f;
    raft->numCycles = 3.0f;
    raft->objectLength = 150.0f;
    raft->downAngleInterpolation = raft->upAngleInterpolation = 0.05f;
    eRef<Actor> hero = new Actor();
    raft->steppedOnto(hero.get(), 120.0f);
    eAnimate clock;
    clock.setDelta(1.0f);
    float x = 0.0f;
    for (auto _ : state)
    {
        hero->localSRP.position = ePoint3(x = x > 50.0f ? -50.0f : x + 2.0f, 10.0f, 0.0f);
        raft->update(&clock);
    }
}
BENCHMARK(BM_FloatObjectUpdate)->Unit(benchmark::kNanosecond);

// A prop falling onto the floor (its floor search included).
static void BM_GravitationUpdate(benchmark::State& state)
{
    BallYard yard;
    eRef<eGravitation> fall = new eGravitation();
    fall->actor = yard.actor;
    fall->useGravitation = fall->useProps = true;
    fall->gravityFactor = 5.0f;
    yard.actor->getAnimate()->setDelta(1.0f);
    for (auto _ : state)
    {
        yard.actor->localSRP.position = ePoint3(0.0f, 0.0f, 500.0f);
        fall->update(yard.actor->getAnimate());
    }
}
BENCHMARK(BM_GravitationUpdate)->Unit(benchmark::kNanosecond);

// ---------------------------------------------------------------------------
// The fire-position master's post-update: an active gadget choosing among
// 128 egg targets round its player (the camera's cost for each) and turning
// the arm towards the cheapest.

static void BM_FirePosPostUpdate(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    scene->setAsCurrent();
    eRef<Actor> shooter = new Actor();
    scene->attachChild(shooter.get(), -1);
    eGroup* parent = shooter.get();
    for (const char* name : {"RightArm", "RightForeArm", "RightHand"})
    {
        eTransform* bone = new eTransform(eString(name), parent);
        bone->localSRP.position = ePoint3(0.0f, 0.0f, -40.0f);
        parent = bone;
    }
    eRef<eObserver> camera = new eObserver();
    camera->dir = ePoint3(0.0f, -1.0f, 0.0f);
    theMPGame.detachAllPlayers();
    theMPGame.attachPlayer(shooter.get(), camera.get());
    std::vector<eRef<Actor>> owners;
    std::vector<eRef<eEggTarget>> targets;
    for (int i = 0; i < 128; ++i)
    {
        eRef<Actor> a = new Actor();
        scene->attachChild(a.get(), -1);
        const float angle = float(i) * 0.049f; // round the shooter, nearer ones in front
        const float d = 300.0f + 12.0f * float(i);
        a->localSRP = a->worldSRP =
            eSRP(eQuat::identityQuat, ePoint3(d * std::sin(angle), -d * std::cos(angle), 128.0f), 1.0f);
        eRef<eEggTarget> t = new eEggTarget();
        a->gadgets.add(t.get());
        t->begin(a.get(), nullptr);
        t->enableTarget(true);
        owners.push_back(a);
        targets.push_back(t);
    }
    eRef<eFirePosMaster> fire = new eFirePosMaster();
    fire->begin(shooter.get(), nullptr);
    fire->timeToDeactivate = 0.0f;
    fire->active = true;
    for (auto _ : state)
        fire->postUpdate();
    fire->end(shooter.get(), nullptr);
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i]->end(owners[i].get(), nullptr);
    theMPGame.detachAllPlayers();
    scene->discard();
    eScene::currentScene = previous;
}
BENCHMARK(BM_FirePosPostUpdate)->Unit(benchmark::kMicrosecond);
// --- Projectile pools and the multi-target thrower -----------------------

namespace
{
// 128 targets on three rings ahead of and round a thrower at the origin
// facing -y, every one a candidate; the thrower is set up as begin leaves it.
struct TargetField
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    eRef<Actor> self = new Actor();
    eRef<eMultiTargetThrower> thrower = new eMultiTargetThrower();
    std::vector<eRef<Actor>> owners;
    std::vector<eRef<eEggTarget>> targets;

    TargetField()
    {
        scene->setAsCurrent();
        scene->attachChild(self.get(), -1);
        thrower->actor = self.get();
        thrower->directionBone = self.get();
        thrower->useCameraDirection = false;
        thrower->distanceLimit = thrower->minAutoTargetDistance;
        for (int i = 0; i < 128; ++i)
        {
            const float a = float(i) * 0.049f, r = 300.0f + 250.0f * float(i % 3);
            eRef<Actor> owner = new Actor();
            owner->localSRP.position = owner->worldSRP.position =
                ePoint3(r * std::sin(a), -r * std::cos(a), float(i % 5) * 40.0f);
            scene->attachChild(owner.get(), -1);
            eRef<eEggTarget> t = new eEggTarget();
            t->begin(owner.get(), nullptr);
            t->enableTarget(true);
            owners.push_back(owner);
            targets.push_back(t);
        }
    }
    ~TargetField()
    {
        for (auto& t : targets)
            t->end(t->getActor(), nullptr);
        for (auto& o : owners)
            scene->detachChild(o.get());
        scene->detachChild(self.get());
        eScene::currentScene = previous;
    }
};
} // namespace

static void BM_ThrowerCameraConeSearch128(benchmark::State& state)
{
    TargetField f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.thrower->findNextTargetInCameraCone(false));
}
BENCHMARK(BM_ThrowerCameraConeSearch128)->Unit(benchmark::kMicrosecond);

static void BM_ThrowerPlayerConeSearch128(benchmark::State& state)
{
    TargetField f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.thrower->findNextTargetInPlayerCone());
}
BENCHMARK(BM_ThrowerPlayerConeSearch128)->Unit(benchmark::kMicrosecond);

namespace
{
// A pool of 64 eggs as loading leaves it, half of them handed out.
struct EggPool
{
    eRef<eEggsFactory> pool = new eEggsFactory();
    eRef<eGroup> hand = new eGroup();
    EggPool()
    {
        pool->maxEggs = 64;
        for (int i = 0; i < 64; ++i)
        {
            pool->eggs.add(eRef<Actor>(new Actor()));
            pool->freeFlags.add(i % 2 ? 1 : 0);
            if (i % 2 == 0)
                hand->attachChild(pool->eggs[i].get(), -1);
        }
    }
};
} // namespace

// Takes the lowest free egg (past the first 32 handed out) and gives it back.
static void BM_EggsGetNextEgg64(benchmark::State& state)
{
    EggPool p;
    for (int i = 0; i < 31; ++i)
        p.pool->getNextEgg();
    for (auto _ : state)
    {
        Actor* egg = p.pool->getNextEgg();
        benchmark::DoNotOptimize(egg);
        p.pool->markEggAsFree(egg, true);
    }
}
BENCHMARK(BM_EggsGetNextEgg64)->Unit(benchmark::kNanosecond);

// The pool's per-update collection over 64 eggs, 32 of them visible at a bone.
static void BM_EggsGc64(benchmark::State& state)
{
    EggPool p;
    for (auto _ : state)
        p.pool->gc();
}
BENCHMARK(BM_EggsGc64)->Unit(benchmark::kNanosecond);

// ---------------------------------------------------------------------------
// Multiplayer powers: the bot brain's scan of a 10,000-node scene at begin,
// 16 scorpions crawling over a floor, the magnet's update (its trace and
// sphere query) with a player in its cone, and one update of the menhir's
// sweep through the air.

#include "engine/anim/Animate.h"
#include "game/combat/mp/Magnet.h"
#include "game/combat/mp/Menhir.h"
#include "game/combat/mp/PowerUpManagerMP.h"
#include "game/combat/mp/ScorpionAttack.h"
#include "game/combat/mp/TrackerHelper.h"
#include "game/physics/ExtraAlbox.h"

static void BM_BotBrainBeginScan10000(benchmark::State& state)
{
    BallYard y;
    // 100 groups of 99 transforms and one actor each.
    for (int g = 0; g < 100; ++g)
    {
        eGroup* group = new eGroup(eString("g"), y.scene.get());
        for (int i = 0; i < 98; ++i)
            new eTransform(eString("t"), group);
        group->attachChild(new Actor(), -1);
    }
    theMPGame.detachAllPlayers();
    theMPGame.attachPlayer(y.actor, nullptr);
    eRef<eTrackerHelper> first = new eTrackerHelper();
    first->begin(y.actor, nullptr); // the first bot writes the item report once
    for (auto _ : state)
    {
        eRef<eTrackerHelper> bot = new eTrackerHelper();
        bot->begin(y.actor, nullptr);
        bot->end(y.actor, nullptr);
    }
    first->end(y.actor, nullptr);
    theMPGame.detachAllPlayers();
}
BENCHMARK(BM_BotBrainBeginScan10000)->Unit(benchmark::kMillisecond);

static void BM_ScorpionsUpdate16(benchmark::State& state)
{
    BallYard y;
    theMPGame.detachAllPlayers();
    Actor* player = new Actor();
    player->setEnable(true);
    player->localSRP = player->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -1200.0f, 0.0f), 1.0f);
    y.scene->attachChild(player, -1);
    theMPGame.attachPlayer(player, nullptr);
    std::vector<eRef<eScorpionAttack>> scorpions;
    for (int i = 0; i < 16; ++i)
    {
        Actor* a = new Actor();
        a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, ePoint3(float(i % 4) * 60.0f, float(i / 4) * 60.0f, 0.0f), 1.0f);
        y.scene->attachChild(a, -1);
        new eALBox(a, eBox3(ePoint3(-3000.0f), ePoint3(3000.0f)));
        eRef<eScorpionAttack> s = new eScorpionAttack();
        s->speed = 20.0f;
        s->begin(a, nullptr);
        s->start();
        scorpions.push_back(s);
    }
    for (auto _ : state)
        for (auto& s : scorpions)
            s->update(&y.scene->anim);
    for (auto& s : scorpions)
        s->end(s->actor, nullptr);
    theMPGame.detachAllPlayers();
}
BENCHMARK(BM_ScorpionsUpdate16)->Unit(benchmark::kMicrosecond);

static void BM_MagnetUpdate(benchmark::State& state)
{
    BallYard y;
    theMPGame.detachAllPlayers();
    theMPGame.activeViewport = 0;
    theMPGame.isServer = true;
    y.actor->localSRP = y.actor->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, 10.0f), 1.0f);
    eRef<ePowerUpManagerMP> own = new ePowerUpManagerMP();
    own->actor = y.actor;
    own->magnetActive = true;
    y.actor->gadgets.add(eRef<Gadget>(own.get()));
    theMPGame.attachPlayer(y.actor, nullptr);
    Actor* other = new Actor();
    other->setEnable(true);
    other->localSRP = other->worldSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, -300.0f, 10.0f), 1.0f);
    y.scene->attachChild(other, -1);
    eRef<ePowerUpManagerMP> theirs = new ePowerUpManagerMP();
    theirs->actor = other;
    other->gadgets.add(eRef<Gadget>(theirs.get()));
    theMPGame.attachPlayer(other, nullptr);
    eRef<eExtraAlbox> box = new eExtraAlbox();
    box->r = box->h = 1000.0f;
    box->begin(y.actor, nullptr);
    eRef<eEggsFactory> eggs = new eEggsFactory();
    eRef<Actor> chain = new Actor();
    eTransform* parent = chain.get();
    for (int i = 0; i < 7; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, i ? "+BoneTraba1_%.2d" : "+Traba", i);
        parent = new eTransform(eString(name), parent);
    }
    eggs->eggs.add(chain);
    eggs->freeFlags.add(1);
    eRef<eMagnet> magnet = new eMagnet();
    magnet->extraAlbox = box.get();
    magnet->eggsFactory = eggs.get();
    magnet->begin(y.actor, nullptr);
    for (auto _ : state)
        magnet->update(&y.scene->anim);
    box->end(y.actor, nullptr);
    y.actor->gadgets.empty();
    other->gadgets.empty();
    theMPGame.detachAllPlayers();
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    theMPGame.isServer = false;
}
BENCHMARK(BM_MagnetUpdate)->Unit(benchmark::kMicrosecond);

static void BM_MenhirSweep(benchmark::State& state)
{
    BallYard y;
    theMPGame.activeViewport = 0;
    theMPGame.isServer = true;
    new eTransform(eString("+wybuch"), y.actor);
    eRef<eMenhir> stone = new eMenhir();
    stone->begin(y.actor, nullptr);
    for (auto _ : state)
    {
        // One update of a long arc high above the floor: the sweep's steps
        // of 40 over about 120 units, no contact.
        stone->flying = true;
        stone->flightStart = ePoint3(0.0f, 0.0f, 500.0f);
        stone->flightTarget = ePoint3(0.0f, -4000.0f, 500.0f);
        stone->flightDirection = ePoint3(0.0f, -1.0f, 0.0f);
        stone->arcHeight = 868.0f;
        stone->travelled = 0.0f;
        y.actor->localSRP.position = y.actor->worldSRP.position = ePoint3(0.0f, 0.0f, 500.0f);
        stone->update(&y.scene->anim);
    }
    theMPGame.activeViewport = eMPGame::SPLIT_SCREEN;
    theMPGame.isServer = false;
}
BENCHMARK(BM_MenhirSweep)->Unit(benchmark::kMicrosecond);
