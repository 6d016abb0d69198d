// The scene helpers' hot paths: the node container collecting and sorting
// its nodes from a level of 20,000 nodes; one pooled effect played and freed
// (physics impacts and footprints play often; heap allocations are counted
// per play and must stay 0); and one line-of-sight trace over a level's
// colliders, with the frame's cost for a flock of 50 tracing once each.
#include "collision/ALBox.h"
#include "core/Gadget.h"
#include "game/combat/TraceGadget.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/NodeContainer.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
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

// A watcher's sight line over a level of 64 wall pieces listed by its box;
// a flock of 50 asks once each per frame.
static void BM_TraceCanTraceTo(benchmark::State& state)
{
    Level level;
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
    eTriMesh* m = new eTriMesh(eString("walls"), level.scene, new eMaterial(), b);
    m->setGeoSet(g);
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    m->getALBox()->set(b);
    new eALBox(level.actor, eBox3(ePoint3(-500.0f), ePoint3(500.0f)));
    eRef<eTraceGadget> eye = new eTraceGadget();
    eye->begin(level.actor, nullptr);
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
}
BENCHMARK(BM_TraceCanTraceTo)->Unit(benchmark::kMicrosecond);
