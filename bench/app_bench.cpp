// Application framework: the event system with many pending entries, and
// whole headless frames of an application without a scene.
#include "app/Application.h"
#include "core/EventSys.h"
#include "app/Video.h"
#include "render/DrawContext.h"

#include <benchmark/benchmark.h>

namespace
{
struct Nothing : eExecable
{
    int runs = 0;
    void immediateExec(eObject*, eObject*) override { ++runs; }
};
} // namespace

// 10,000 entries pending; each update runs the few that fall due and
// schedules as many again, so the queue keeps its size.
static void BM_EventSysUpdate10k(benchmark::State& state)
{
    eEventSys es;
    eObject sender;
    Nothing work;
    for (int i = 0; i < 10000; ++i)
        es.schedule(&work, &sender, nullptr, 1.0f + float(i) * 0.01f);
    for (auto _ : state)
    {
        const int before = work.runs;
        es.update(0.01f);
        for (int k = before; k < work.runs; ++k)
            es.schedule(&work, &sender, nullptr, 100.0f);
    }
    state.counters["pending"] = double(es.pendingCount());
}
BENCHMARK(BM_EventSysUpdate10k);

static void BM_EventSysSchedule(benchmark::State& state)
{
    eObject sender;
    Nothing work;
    for (auto _ : state)
    {
        eEventSys es;
        for (int i = 0; i < 10000; ++i)
            es.schedule(&work, &sender, nullptr, float((i * 7919) % 10000) + 1.0f);
        benchmark::DoNotOptimize(es.pendingCount());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EventSysSchedule);

// One headless frame: clear, draw bracket, copy, flip; items are frames, so
// items per second is frames per second.
static void BM_EmptySceneFrame(benchmark::State& state)
{
    DEMOInitCW(nullptr);
    eDrawContext* dc = new eDrawContext();
    dc->addRef();
    eApplication* app = new eApplication();
    for (auto _ : state)
    {
        app->preTick();
        app->tick(1.0f / 60.0f);
        app->postTick();
    }
    state.SetItemsProcessed(state.iterations());
    delete app;
    dc->release();
}
BENCHMARK(BM_EmptySceneFrame);
