// The riding game's HUD helpers: the catching screen's progress pie (its
// strips for a sweep through every sector, reporting the vertices a frame
// sends, which must stay at most 28) and the mirror placement of an actor.
#include "game/riding/MirrorActor.h"
#include "game/riding/UIHorseCatcher.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_CatchingPieStrips(benchmark::State& state)
{
    float strips[7][4][4];
    float percent = 0.0f;
    long long vertices = 0, frames = 0;
    int most = 0;
    for (auto _ : state)
    {
        const int n = eUIHorseCatcher::pieStrips(percent, ePoint2(100.0f, 80.0f), 64.0f, 64.0f, strips);
        benchmark::DoNotOptimize(strips);
        vertices += 4 * n;
        most = n * 4 > most ? n * 4 : most;
        ++frames;
        percent = percent >= 100.0f ? 0.0f : percent + 0.37f;
    }
    state.counters["vertices/frame"] = frames ? double(vertices) / double(frames) : 0.0;
    state.counters["most vertices"] = most;
}
BENCHMARK(BM_CatchingPieStrips);

void BM_MirrorPlacement(benchmark::State& state)
{
    eSRP world(eQuat(0.0f, 0.0f, 0.3f, 0.9539392f), ePoint3(10.0f, 100.0f, 5.0f), 1.0f);
    for (auto _ : state)
    {
        eSRP m = eMirrorActor::mirrorSRP(world);
        benchmark::DoNotOptimize(m);
        world.position.x += 0.001f;
    }
}
BENCHMARK(BM_MirrorPlacement);

} // namespace
