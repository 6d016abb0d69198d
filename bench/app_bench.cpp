// Application framework: the event system with many pending entries, whole
// headless frames of an application without a scene, and the bloom pass.
#include "app/Application.h"
#include "app/PostProcess.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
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

// Checksums: words and strings, in bytes per second.
#include "app/Crc.h"
#include "core/String.h"

static void BM_CrcWords(benchmark::State& state)
{
    crcInit();
    unsigned int c = 0;
    for (auto _ : state)
    {
        crcStart(&c);
        for (unsigned int i = 0; i < 4096; ++i)
            crcNext(&c, i);
        crcFinish(&c);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4);
}
BENCHMARK(BM_CrcWords);

static void BM_CrcString(benchmark::State& state)
{
    crcInit();
    const eString text(char('x'), 4096);
    unsigned int c = 0;
    for (auto _ : state)
    {
        crcStart(&c);
        crcNext(&c, text);
        crcFinish(&c);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}
BENCHMARK(BM_CrcString);

// One option that no class takes, offered to the application and then
// broadcast to every registered class (each run prints its warning).
static void BM_OptionBroadcast(benchmark::State& state)
{
    eApplication app;
    char prog[] = "game", unknown[] = "-nobody-takes-this", taken[] = "-noproxy";
    char* argv[] = {prog, unknown, taken};
    for (auto _ : state)
        app.parseOptions(3, argv);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_OptionBroadcast);

static void BM_UpdateFPS(benchmark::State& state)
{
    eApplication app;
    for (auto _ : state)
        app.updateFPS(1.0f / 60.0f);
}
BENCHMARK(BM_UpdateFPS);

// The bloom over a 640 x 448 frame in the frame's own format: four copies out
// of the frame buffer, the bright pass, the eight-tap blur, the restore and
// the full-screen screen blend.
static void BM_BloomFrame640x448(benchmark::State& state)
{
    vidRenderMode mode = vidNtsc480Prog;
    mode.fbWidth = 640;
    mode.efbHeight = 448;
    DEMOSetRenderMode(&mode);
    gfxInit();
    drawInit();
    gfxSetViewport(0, 0, 640, 448, 0, 1);
    gfxSetScissor(0, 0, 640, 448);
    gfxSetCopyClear(gfxColor{150, 120, 90, 255}, 0xFFFFFF);
    gfxSetDispCopySrc(0, 0, 640, 448);
    gfxCopyDisp(nullptr, true);
    initBloomEffect();
    eDrawContext* previous = eDrawContext::_Current;
    {
        eRef<eDrawContext> dc = new eDrawContext();
        for (auto _ : state)
            applyPostProcessFX();
    }
    eDrawContext::_Current = previous;
    DEMOSetRenderMode(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BloomFrame640x448)->Unit(benchmark::kMillisecond);
