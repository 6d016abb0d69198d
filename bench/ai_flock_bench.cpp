// The flock's hot paths: the boundary force field of one agent heading into
// the edge of its triangle (the path's corner from the first table); one
// flock controller's update and its obstacle search among 200 actors; the
// camera-view placement; a sub-step of 64 flocking enemies.
#include "game/ai/flock/FlockEx.h"
#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/navi/NaviWorld.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/script/actor/Actor.h"
#include "engine/scene/Scene.h"
#include "shared/NaviCache.h"

#include "engine/core/Random.h"
#include "engine/script/vm/Cell.h"

#include <benchmark/benchmark.h>

#include <vector>

// Each benchmark builds its world once, outside the timed loop, and then repeats one operation on
// it. The force field benchmark loads a small strip mesh into theNaviWorld and calls that mesh
// directly. The others build a FlockArena, which fills the same global world, the group manager
// and the player list, and clears them again in its destructor, so two arenas cannot be alive
// together. A sub-step runs from the manager through the navigation helpers back to the manager,
// then to the flock controllers, and ends by copying the moved local transforms to the world ones.
static void BM_GetForceFieldVector(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    NaviCacheModel m;
    m.tables = 1;
    NaviCacheMesh mesh;
    mesh.name = "naviMeshStrip";
    // Four cells of 500 x 500 in a row, two triangles each. The first pass adds the left edge, and
    // each pass adds one right edge that the next cell reuses.
    for (int i = 0; i < 4; ++i)
    {
        const int a = int(m.vertices.size());
        if (i == 0)
        {
            m.vertices.push_back(ePoint3(0, 0, 0));
            m.vertices.push_back(ePoint3(0, 500, 0));
        }
        m.vertices.push_back(ePoint3(500.0f * float(i + 1), 0, 0));
        m.vertices.push_back(ePoint3(500.0f * float(i + 1), 500, 0));
        // For i = 1, a is 4, so the cell takes corners 2 and 3 from the cell before and 4 and 5
        // from this pass. For i = 0 the corners are simply 0 to 3.
        const int b0 = i == 0 ? 0 : a - 2, t0 = i == 0 ? 1 : a - 1, b1 = i == 0 ? 2 : a, t1 = b1 + 1;
        mesh.tris.push_back({{b0, b1, t1}, 0});
        mesh.tris.push_back({{b0, t1, t0}, 0});
    }
    m.meshes.push_back(mesh);
    m.finish();
    const std::vector<unsigned char> bytes = m.bytes();
    theNaviWorld.clearData();
    theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), "bench.NaviWorld");
    eNaviMesh* nm = theNaviWorld._meshes[0];
    eNaviInfo cur, goal;
    cur._mesh = goal._mesh = nm;
    // Triangle 0 is the lower half of the first cell, below its diagonal, and pos (300, 60) lies
    // in it because y is less than x.
    cur._triId = 0;
    goal._triId = nm->_numTris - 1;
    for (auto _ : state)
    {
        // The arguments are set afresh in each pass, so nothing the call writes into them carries
        // over to the next one.
        bool follow = true;
        ePoint3 pos(300.0f, 60.0f, 0.0f), target(1900.0f, 300.0f, 0.0f), pull(1.0f, 0.0f, 0.0f),
            push(0.2f, 0.0f, 0.0f), heading(-0.6f, -0.8f, 0.0f);
        int boundary = -1;
        benchmark::DoNotOptimize(
            nm->getForceFieldVector(follow, pos, target, pull, push, heading, 100.0f, cur, goal, boundary, 1.0f));
        benchmark::DoNotOptimize(heading);
    }
    theNaviWorld.clearData();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetForceFieldVector)->Unit(benchmark::kNanosecond);

namespace
{
// All the transforms start equal, so the actor shows no movement before its first step. Field 0
// carries the radius as a float.
eRef<Actor> flockActorAt(const ePoint3& p, float radius)
{
    eRef<Actor> a = new Actor();
    a->localSRP = a->worldSRP = a->prevWorldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
    a->initialSRP = a->localSRP;
    a->fields.add(Cell());
    a->fields[0].f = radius;
    return a;
}

// A square mesh, one hero in its middle, `flocking` enemies with the group
// gadgets and a flock controller in a grid round it and `others` plain
// actors of radius 40 scattered over the rest: every top-level actor is
// looked at by the separation.
struct FlockArena
{
    eRef<eScene> scene = new eScene();
    eGameApplication app;
    eRef<Actor> hero;
    std::vector<eRef<Actor>> enemies, others;
    std::vector<eRef<eFlockEx>> flocks;
    eAnimate clock;

    FlockArena(int flocking, int others_)
    {
        const float size = 20000.0f;
        scene->setAsCurrent();
        NaviCacheModel m;
        m.tables = 1;
        m.vertices = {ePoint3(0, 0, 0), ePoint3(size, 0, 0), ePoint3(size, size, 0), ePoint3(0, size, 0)};
        NaviCacheMesh mesh;
        mesh.name = "naviMeshFloor";
        mesh.tris = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
        m.meshes.push_back(mesh);
        m.finish();
        const std::vector<unsigned char> b = m.bytes();
        theNaviWorld.clearData();
        theNaviWorld.loadCacheFromMemory(b.data(), b.size(), "bench.NaviWorld");
        // The manager and the player list are global and outlive an arena, so both are reset
        // before this arena's actors join them.
        theGroupManager.end(nullptr, nullptr);
        theGroupManager.begin(nullptr, nullptr);
        theGroupManager.restart();
        theMPGame.detachAllPlayers();
        hero = flockActorAt(ePoint3(size * 0.5f, size * 0.5f, 0.0f), 40.0f);
        scene->attachChild(hero.get(), -1);
        theMPGame.attachPlayer(hero.get(), nullptr);
        app.setHero(hero.get());
        for (int i = 0; i < flocking; ++i)
        {
            // Rows of eight, 300 apart, starting at 8000: enemy 10 is in column 2 of row 1, at
            // (8600, 8300).
            eRef<Actor> a = flockActorAt(ePoint3(size * 0.4f + float(i % 8) * 300.0f,
                                                 size * 0.4f + float(i / 8) * 300.0f, 0.0f), 40.0f);
            scene->attachChild(a.get(), -1);
            eRef<eGroupCtrl> c = new eGroupCtrl();
            eRef<eGroupInfo> g = new eGroupInfo();
            eRef<eNaviMeshHelper> n = new eNaviMeshHelper();
            eRef<eFlockEx> f = new eFlockEx();
            // The order matters: subStep() takes gadget 2 as the navigation helper with an
            // unchecked static_cast.
            a->gadgets.add(c.get());
            a->gadgets.add(g.get());
            a->gadgets.add(n.get());
            a->gadgets.add(f.get());
            g->actor = n->actor = f->actor = a.get();
            g->restart();
            n->historySize = 1;
            n->time = -1.0f;
            n->dirHistory = new eDirHistory(1);
            n->groupCtrl = c.get();
            c->begin(a.get(), nullptr);
            c->restart();
            n->restart();
            f->naviHelper = n.get();
            // Points inside the helper object, so the helper has to live as long as the flock
            // controller uses it.
            f->locator = &n->locator;
            f->forceSpeed = 100.0f;
            f->traceGadgetIndex = -1;
            f->dir = ePoint3(0.0f, -1.0f, 0.0f);
            f->restart();
            enemies.push_back(a);
            flocks.push_back(f);
        }
        for (int i = 0; i < others_; ++i)
        {
            // Rows of twenty, 900 apart, starting at 1000. With 198 actors the last one is at
            // (16300, 9100).
            eRef<Actor> a = flockActorAt(ePoint3(size * 0.05f + float(i % 20) * 900.0f,
                                                 size * 0.05f + float(i / 20) * 900.0f, 0.0f), 40.0f);
            scene->attachChild(a.get(), -1);
            others.push_back(a);
        }
        clock.setDelta(1.0f / 60.0f);
    }
    ~FlockArena()
    {
        theGroupManager.end(nullptr, nullptr);
        theMPGame.detachAllPlayers();
        // The gadgets point back at their actors, so they are dropped while the enemies vector
        // still holds those actors.
        for (eRef<Actor>& a : enemies)
            a->gadgets.empty();
        theNaviWorld.clearData();
    }
    void subStep()
    {
        theGroupManager.preUpdate();
        for (eRef<Actor>& a : enemies)
            static_cast<eNaviMeshHelper*>(a->gadgets[2].get())->update(&clock);
        theGroupManager.postUpdate();
        for (eRef<eFlockEx>& f : flocks)
            f->update(&clock);
        // The previous transform takes the world one before that is overwritten; the other way
        // round, both would hold the new position and the step's movement would be lost.
        for (eRef<Actor>& a : enemies)
            a->prevWorldSRP = a->worldSRP, a->worldSRP = a->localSRP;
    }
};
} // namespace

// One enemy's update with 200 top-level actors round it.
static void BM_FlockUpdateOf200(benchmark::State& state)
{
    // One enemy, 198 others and the hero make the 200 top-level actors.
    FlockArena arena(1, 198);
    arena.subStep();
    eFlockEx* f = arena.flocks[0].get();
    for (auto _ : state)
    {
        f->update(&arena.clock);
        // Makes the move visible in the world transform, so the next update starts from where this
        // one ended.
        arena.enemies[0]->worldSRP = arena.enemies[0]->localSRP;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlockUpdateOf200)->Unit(benchmark::kMicrosecond);

static void BM_FindNearestObstacleOf200(benchmark::State& state)
{
    FlockArena arena(1, 198);
    eFlockEx* f = arena.flocks[0].get();
    for (auto _ : state)
    {
        // No actor moves in this loop, so every pass asks the same question with a cleared result.
        ePoint3 c;
        float r = 0.0f;
        f->findNearestObstacle(c, r);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindNearestObstacleOf200)->Unit(benchmark::kMicrosecond);

static void BM_GenPosInCameraViewCone(benchmark::State& state)
{
    FlockArena arena(1, 0);
    arena.subStep();
    eFlockEx* f = arena.flocks[0].get();
    for (auto _ : state)
        benchmark::DoNotOptimize(f->genPosInCameraViewCone());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenPosInCameraViewCone)->Unit(benchmark::kNanosecond);

// The group manager, 64 navigation helpers and 64 flock controllers.
static void BM_FlockSubStep64(benchmark::State& state)
{
    FlockArena arena(64, 0);
    // A fixed seed starts the random draws at the same point in each run.
    eRnd::randomSeed = 18u;
    float t = 0.0f;
    for (auto _ : state)
    {
        // Scene time advances by the same 1/60 that the arena's clock gives as its delta.
        arena.scene->setOuterTime(t += 1.0f / 60.0f);
        arena.subStep();
    }
    // One item is a whole sub-step of 64 enemies, not one enemy.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlockSubStep64)->Unit(benchmark::kMillisecond);
