// The combat gadgets' hot path: one line-of-sight trace of the trace gadget
// over a level's colliders (the flocking code asks it for every member),
// with the frame's cost for a flock of 50 tracing once each.
#include "collision/ALBox.h"
#include "game/combat/TraceGadget.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cmath>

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
