// The group manager's hot paths: one sub-step (pre-update, every enemy's
// navigation helper, post-update with the coin step) with 8 heroes and 64
// enemies; the worst case of the position search (every candidate rejected
// at the last test, after 9 mesh tests); the coin step's sort of 64 enemies
// with its random draws.
#include "game/ai/groups/GroupCtrl.h"
#include "game/ai/groups/GroupInfo.h"
#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Random.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "shared/NaviCache.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
eRef<Actor> actorAt(const ePoint3& p)
{
    eRef<Actor> a = new Actor();
    a->localSRP = a->worldSRP = a->prevWorldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
    return a;
}

// One square mesh 0..size, 8 heroes along its middle, n enemies in a grid;
// each enemy carries the three group gadgets, set up as their begin and
// restart would.
struct Arena
{
    eRef<eScene> scene = new eScene();
    eGameApplication app;
    std::vector<eRef<Actor>> heroes, enemies;
    eAnimate clock;

    Arena(float size, int heroCount, int enemyCount)
    {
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
        theGroupManager.end(nullptr, nullptr);
        theGroupManager.begin(nullptr, nullptr);
        theGroupManager.restart();
        theMPGame.detachAllPlayers();
        for (int h = 0; h < heroCount; ++h)
        {
            heroes.push_back(actorAt(ePoint3(size * 0.1f + size * 0.1f * float(h), size * 0.5f, 0.0f)));
            scene->attachChild(heroes.back().get(), -1);
            theMPGame.attachPlayer(heroes.back().get(), nullptr);
        }
        app.setHero(heroes[0].get());
        for (int i = 0; i < enemyCount; ++i)
        {
            eRef<Actor> a = actorAt(ePoint3(size * 0.2f + float(i % 8) * size * 0.08f,
                                            size * 0.2f + float(i / 8) * size * 0.08f, 0.0f));
            scene->attachChild(a.get(), -1);
            eRef<eGroupCtrl> c = new eGroupCtrl();
            eRef<eGroupInfo> g = new eGroupInfo();
            eRef<eNaviMeshHelper> n = new eNaviMeshHelper();
            a->gadgets.add(c.get());
            a->gadgets.add(g.get());
            a->gadgets.add(n.get());
            g->actor = n->actor = a.get();
            g->restart();
            n->historySize = 1;
            n->time = -1.0f;
            n->dirHistory = new eDirHistory(1);
            n->groupCtrl = c.get();
            c->begin(a.get(), nullptr);
            c->restart();
            n->restart();
            enemies.push_back(a);
        }
        clock.setDelta(1.0f);
    }
    ~Arena()
    {
        theGroupManager.end(nullptr, nullptr);
        theMPGame.detachAllPlayers();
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
    }
};
} // namespace

static void BM_GroupSubStep8Heroes64Enemies(benchmark::State& state)
{
    Arena arena(20000.0f, 8, 64);
    eRnd::randomSeed = 18u;
    float t = 0.0f;
    for (auto _ : state)
    {
        arena.scene->setOuterTime(t += 1.0f);
        arena.subStep();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroupSubStep8Heroes64Enemies)->Unit(benchmark::kMicrosecond);

// Candidates on the mesh with room round them but never in the camera's
// view would stop early; here every candidate passes up to the room test and
// fails at its last point (the mesh is a strip 380 wide).
static void BM_CalculateNewPosWorstCase(benchmark::State& state)
{
    Arena arena(100000.0f, 1, 1);
    theNaviWorld.clearData();
    NaviCacheModel m;
    m.tables = 1;
    m.vertices = {ePoint3(0, 0, 0), ePoint3(100000, 0, 0), ePoint3(100000, 380, 0), ePoint3(0, 380, 0)};
    NaviCacheMesh mesh;
    mesh.name = "naviMeshStrip";
    mesh.tris = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    m.meshes.push_back(mesh);
    m.finish();
    const std::vector<unsigned char> b = m.bytes();
    theNaviWorld.loadCacheFromMemory(b.data(), b.size(), "bench.NaviWorld");
    Actor* e = arena.enemies[0].get();
    e->localSRP.position = e->worldSRP.position = ePoint3(50000.0f, 190.0f, 0.0f);
    arena.heroes[0]->localSRP.position = arena.heroes[0]->worldSRP.position = ePoint3(49000.0f, 190.0f, 0.0f);
    eNaviMeshHelper* n = static_cast<eNaviMeshHelper*>(e->gadgets[2].get());
    n->locator.init(e->getPos());
    eRnd::randomSeed = 18u;
    ePoint3 out;
    for (auto _ : state)
        benchmark::DoNotOptimize(theGroupManager.calculateNewPos(e, out, 0, true, false, true, true, true, false));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculateNewPosWorstCase)->Unit(benchmark::kMicrosecond);

static void BM_CoinSortOf64(benchmark::State& state)
{
    Arena arena(20000.0f, 1, 64);
    std::vector<Actor*> v;
    for (eRef<Actor>& a : arena.enemies)
        v.push_back(a.get());
    eRnd::randomSeed = 18u;
    for (auto _ : state)
    {
        std::vector<Actor*> w = v;
        eGroupManager::sortActors(w, [](Actor* a, Actor* b) { return theGroupManager.compare_ActorsByAttack(a, b); });
        benchmark::DoNotOptimize(w.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoinSortOf64)->Unit(benchmark::kMicrosecond);
