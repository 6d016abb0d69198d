// The sensing helpers' hot paths: one step of a 64-boid flock (the mate
// search is quadratic), the view-cone test, the partner test and the
// visibility walk up a node chain.
#include "game/ai/enemies/ActorHelpers.h"
#include "game/ai/enemies/Boids.h"
#include "engine/core/Random.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Group.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
eRef<Actor> actorAt(const ePoint3& p)
{
    eRef<Actor> a = new Actor();
    a->localSRP = a->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
    return a;
}
} // namespace

// 64 boids in a 2000 x 2000 x 400 box with the hero in its middle.
static void BM_BoidsStep64(benchmark::State& state)
{
    eGameApplication app;
    eRef<Actor> hero = actorAt(ePoint3(0.0f, 0.0f, 200.0f));
    app.setHero(hero.get());
    eRef<Actor> pond = actorAt(ePoint3(0.0f));
    eRef<eBoids> flock = new eBoids();
    flock->actor = pond.get();
    flock->wrap = false;
    flock->boxLow = ePoint3(-1000.0f, -1000.0f, 0.0f);
    flock->boxHigh = ePoint3(1000.0f, 1000.0f, 400.0f);
    eRnd::randomSeed = 18u;
    for (int i = 0; i < 64; ++i)
    {
        eRef<Actor> b = actorAt(ePoint3(eRnd::uniformf(-900.0f, 900.0f), eRnd::uniformf(-900.0f, 900.0f),
                                        eRnd::uniformf(20.0f, 380.0f)));
        pond->attachChild(b.get(), -1);
        eBoid boid;
        boid.actor = b;
        flock->boids.add(boid);
    }
    for (auto _ : state)
        flock->step(1.0f);
    flock->actor = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoidsStep64)->Unit(benchmark::kMicrosecond);

static void BM_CheckIfActorInCone(benchmark::State& state)
{
    eRef<Actor> a = actorAt(ePoint3(0.0f)), b = actorAt(ePoint3(40.0f, -100.0f, 30.0f));
    float yaw = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(checkIfActorInCone(a.get(), b.get(), 30.0f, &yaw, 20.0f));
}
BENCHMARK(BM_CheckIfActorInCone);

// Actors of no partner class: every name of the list is tried.
static void BM_IsActorPair(benchmark::State& state)
{
    eRef<Actor> a = actorAt(ePoint3(0.0f)), b = actorAt(ePoint3(1.0f));
    for (auto _ : state)
        benchmark::DoNotOptimize(isActorPair(a.get(), b.get()));
}
BENCHMARK(BM_IsActorPair);

// An actor five groups deep, all shown.
static void BM_IsTargetVisible(benchmark::State& state)
{
    std::vector<eRef<eGroup>> chain;
    for (int i = 0; i < 5; ++i)
    {
        chain.push_back(new eGroup());
        if (i > 0)
            chain[size_t(i - 1)]->attachChild(chain[size_t(i)].get(), -1);
    }
    eRef<Actor> a = actorAt(ePoint3(0.0f));
    chain.back()->attachChild(a.get(), -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(isTargetVisible(a.get()));
    chain.back()->detachChild(a.get());
}
BENCHMARK(BM_IsTargetVisible);
