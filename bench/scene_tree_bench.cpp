// The scene tree's hot paths: one update sub-step of a large tree, a search
// by name over it, and the lazy bound refresh after leaves move.
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// A scene of about n nodes: groups of ten transforms, every other one a
// pivot, each with a leaf group.
struct Level
{
    eRef<eScene> scene = new eScene;
    std::vector<eNode*> leaves;

    explicit Level(int n)
    {
        int made = 0;
        for (int g = 0; made < n; ++g)
        {
            char name[32];
            std::snprintf(name, sizeof name, "block%i", g);
            eTransform* block = new eTransform(eString(name), scene);
            block->setPos(ePoint3(float(g), 0.0f, 0.0f));
            ++made;
            for (int i = 0; i < 10 && made < n; ++i)
            {
                std::snprintf(name, sizeof name, "node%i_%i", g, i);
                eTransform* t = (i & 1) ? new ePivot(eString(name), block) : new eTransform(eString(name), block);
                t->setPos(ePoint3(0.0f, float(i), 0.0f));
                eGroup* leaf = new eGroup(eString("leaf"), t);
                leaf->setSphBound(eSphere(ePoint3(0.0f), 1.0f));
                leaves.push_back(leaf);
                made += 2;
            }
        }
    }
};

void BM_SceneUpdate(benchmark::State& state)
{
    Level level(int(state.range(0)));
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 1.0f;
        level.scene->update(1.0f, t);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FindNode(benchmark::State& state)
{
    Level level(int(state.range(0)));
    eString missing("not-there"); // the whole tree is searched
    for (auto _ : state)
        benchmark::DoNotOptimize(findNode(level.scene, missing));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindNode)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BoundsAfterMovingLeaves(benchmark::State& state)
{
    Level level(10000);
    level.scene->recomputeSphBound();
    const int moved = int(state.range(0));
    const size_t stride = level.leaves.size() / size_t(moved);
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 0.5f;
        for (int i = 0; i < moved; ++i)
            level.leaves[size_t(i) * stride]->setSphBound(eSphere(ePoint3(x, 0.0f, 0.0f), 1.0f));
        level.scene->recomputeSphBound();
        benchmark::DoNotOptimize(level.scene->sphBound.radius);
    }
}
BENCHMARK(BM_BoundsAfterMovingLeaves)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
