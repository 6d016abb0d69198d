// The companion follower's hot paths: one update of the main tracker (which
// computes both places) and of the second tracker, walking behind a leader
// on a square mesh; the obstacle scan among 50 overlapping obstacle actors.
#include "game/ai/follow/FollowLeader.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/anim/Animate.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/Cell.h"
#include "shared/NaviCache.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Measures follower updates and the obstacle scan on actors built by hand, without a script.
// followerUpdate() loads a square mesh, links two followers of one leader to each other and times
// just the one chosen by its flag, which lets both update benchmarks share the same setup. The
// scan benchmark needs neither scene nor mesh: it passes a plain array of nodes straight to the
// follower. Actors carry their settings in numbered fields, so the field indices used here have to
// agree with those the follower reads.
eRef<Actor> actorAt(const ePoint3& p, float radius)
{
    eRef<Actor> a = new Actor();
    a->localSRP = a->worldSRP = a->prevWorldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
    a->initialSRP = a->localSRP;
    // Five cells are added although only the radius is set here; the scan benchmark later writes
    // fields 1 and 2.
    for (int i = 0; i < 5; ++i)
        a->fields.add(Cell());
    a->fields[0].f = radius;
    return a;
}

void loadSquare(float size)
{
    NaviCacheModel m;
    m.tables = 1;
    m.vertices = {ePoint3(0, 0, 0), ePoint3(size, 0, 0), ePoint3(size, size, 0), ePoint3(0, size, 0)};
    NaviCacheMesh mesh;
    mesh.name = "naviMeshFloor";
    mesh.tris = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
    m.meshes.push_back(mesh);
    m.finish();
    const std::vector<unsigned char> bytes = m.bytes();
    theNaviWorld.clearData();
    // The table count and its settings are in place before the load, and m.tables gives the same
    // count of 1.
    theNaviWorld._numNaviTables = 1;
    theNaviWorld.setDefaultNaviTableSettings();
    theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), "bench.NaviWorld");
}

void followerUpdate(benchmark::State& state, bool main)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    loadSquare(4000.0f);
    eRef<Actor> leader = actorAt(ePoint3(2000.0f, 1000.0f, 0.0f), 20.0f);
    eRef<Actor> a = actorAt(ePoint3(1800.0f, 1600.0f, 0.0f), 20.0f);
    eRef<Actor> b = actorAt(ePoint3(2200.0f, 1600.0f, 0.0f), 20.0f);
    eFollowLeader fa, fb;
    fa.actor = a.get();
    fb.actor = b.get();
    for (eFollowLeader* f : {&fa, &fb})
    {
        f->leader = leader.get();
        f->locator.init(f->actor->getLocalPos());
    }
    // The links run both ways, but only fa is marked as the main tracker.
    fa.secondTracker = b.get();
    fa.secondFollower = &fb;
    fa.isMainTracker = true;
    fb.secondTracker = a.get();
    fb.secondFollower = &fa;
    eAnimate clock;
    clock.setDelta(1.0f);
    eFollowLeader& f = main ? fa : fb;
    Actor* me = main ? a.get() : b.get();
    const ePoint3 start = me->getLocalPos();
    int n = 0;
    for (auto _ : state)
    {
        // Walk a stretch, then start again so every update still walks.
        if (++n == 40)
        {
            // Happens on every 40th pass. The locator is put back along with the position, since
            // it would otherwise still be at the end of the walk.
            n = 0;
            me->localSRP.position = start;
            f.locator.init(start);
        }
        f.update(&clock);
        me->worldSRP = me->localSRP;
        benchmark::DoNotOptimize(me->localSRP.position);
    }
    fa.actor = fb.actor = nullptr;
    theNaviWorld.clearData();
    state.SetItemsProcessed(state.iterations());
}
} // namespace

static void BM_FollowerUpdateMain(benchmark::State& state)
{
    followerUpdate(state, true);
}
BENCHMARK(BM_FollowerUpdateMain)->Unit(benchmark::kMicrosecond);

static void BM_FollowerUpdateSecond(benchmark::State& state)
{
    followerUpdate(state, false);
}
BENCHMARK(BM_FollowerUpdateSecond)->Unit(benchmark::kMicrosecond);

// 50 avoidable obstacles of radius 30 in a ring round the follower, some
// close enough to merge.
static void BM_FollowerObstacleScan50(benchmark::State& state)
{
    eRef<Actor> me = actorAt(ePoint3(0.0f, 0.0f, 0.0f), 20.0f);
    std::vector<eRef<Actor>> obs;
    // Bare pointers for the scan; obs holds the references that keep the actors alive.
    std::vector<eNode*> nodes;
    for (int i = 0; i < 50; ++i)
    {
        // Steps of 7.2 degrees, with distances cycling through 60, 120 and 180. Neighbours at the
        // same distance are 21.6 degrees apart: about 22 units at 60 and 45 at 120, where discs of
        // radius 30 overlap, but about 67 at 180, where they do not.
        const float ang = float(i) * 6.2831853f / 50.0f;
        eRef<Actor> o = actorAt(ePoint3(60.0f * float(1 + i % 3) * std::cos(ang), 60.0f * float(1 + i % 3) * std::sin(ang), 0.0f), 30.0f);
        o->fields[1].i = 1;
        o->fields[2].i = 1;
        nodes.push_back(o.get());
        obs.push_back(o);
    }
    eFollowLeader f;
    f.actor = me.get();
    f.pathPoint = ePoint3(0.0f, 300.0f, 0.0f);
    for (auto _ : state)
    {
        ePoint3 c;
        float r = 0.0f;
        f.scanObstacles(nodes.data(), int(nodes.size()), c, r);
        benchmark::DoNotOptimize(r);
    }
    f.actor = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FollowerObstacleScan50)->Unit(benchmark::kMicrosecond);
