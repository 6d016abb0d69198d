// The scene helpers' hot paths: the node container collecting and sorting
// its nodes from a level of 20,000 nodes, and one pooled effect played and
// freed (physics impacts and footprints play often; heap allocations are
// counted per play and must stay 0).
#include "game/gadgets/spawn/AddFX.h"
#include "game/gadgets/spawn/NodeContainer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "CountedNew.h"

namespace
{
// A current scene with one actor, and what the benchmark adds to it.
struct Level
{
    Level()
    {
        previous = eScene::current();
        scene = new eScene;
        scene->setAsCurrent();
        actor = new Actor();
        actor->setName("bench");
        scene->attachChild(actor, -1);
    }
    ~Level()
    {
        scene->discard();
        eScene::currentScene = previous;
    }
    eScene* previous;
    eRef<eScene> scene;
    Actor* actor;
};
} // namespace

// 200 groups of 100 transforms each, named in a scrambled order, a quarter
// of them lamps: begin walks all 20,000 and sorts the lamps.
static void BM_NodeContainerBegin(benchmark::State& state)
{
    Level level;
    unsigned int seed = 7;
    for (int g = 0; g < 200; ++g)
    {
        eGroup* group = new eGroup(eString("group"), level.scene);
        for (int i = 0; i < 99; ++i)
        {
            seed = seed * 214013u + 2531011u;
            char name[32];
            std::snprintf(name, sizeof name, "%s_%05u", (seed >> 16) % 4 == 0 ? "Lamp" : "post", (seed >> 8) % 100000);
            new eTransform(eString(name), group);
        }
    }
    eRef<eNodeContainer> c = new eNodeContainer();
    c->prefix = "lamp";
    c->localSearch = false;
    c->allowEmpty = true;
    for (auto _ : state)
    {
        c->begin(level.actor, nullptr);
        benchmark::DoNotOptimize(c->length());
    }
    state.counters["collected"] = double(c->length());
}
BENCHMARK(BM_NodeContainerBegin)->Unit(benchmark::kMillisecond);

// One play of a pool of 4 and the effect freeing its copy again.
static void BM_AddFXAttachAndPlayAt(benchmark::State& state)
{
    Level level;
    eRef<eAddFX> fx = new eAddFX();
    fx->numCopies = 4;
    fx->begin(level.actor, nullptr);
    const eSRP at(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(1.0f, 2.0f, 3.0f), 1.0f);
    // One round first: the root's child list has grown to its size.
    for (int i = 0; i < 4; ++i)
        fx->attachAndPlayAt(at);
    for (int i = 0; i < 4; ++i)
        fx->_instances[i]->setEnable(false);
    const long before = g_allocations.load();
    long plays = 0;
    for (auto _ : state)
    {
        Actor* c = fx->allocEffect();
        fx->attachAndPlayAt(at);
        c->setEnable(false);
        ++plays;
    }
    state.counters["allocs_per_play"] = double(g_allocations.load() - before) / double(plays ? plays : 1);
    fx->end(level.actor, nullptr);
}
BENCHMARK(BM_AddFXAttachAndPlayAt);
