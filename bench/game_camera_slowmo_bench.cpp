// The slow-motion controller's postUpdate, run after every simulation
// sub-step (nanoseconds): with nothing tracked, and with an enemy tracked
// and the leader dead. No game (and so no hero) runs here, so the enemy's
// distance, a handful of multiplications, is not part of the figure.
#include "engine/app/Application.h"
#include "game/camera/SlowMotionCtrl.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_SlowMotionUpdate(benchmark::State& state)
{
    eApplication app;
    eSlowMotionCtrl ctrl;
    eRef<Actor> enemy = new Actor();
    enemy->localSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(300.0f, 0.0f, 0.0f), 1.0f);
    if (state.range(0))
    {
        ctrl.startTrackingEnemy(enemy.get());
        ctrl.leaderDied();
    }
    for (auto _ : state)
    {
        ctrl.postUpdate();
        benchmark::DoNotOptimize(app.slowRate);
        if (ctrl.timeSinceLeaderDied > 200.0f)
            ctrl.timeSinceLeaderDied = 0.0f;
    }
    ctrl.restart();
}
BENCHMARK(BM_SlowMotionUpdate)->Arg(0)->Arg(1);

} // namespace
