// Application framework: the event system with many pending entries, whole
// headless frames of an application without a scene, and the bloom pass.
#include "engine/app/Application.h"
#include "engine/app/PostProcess.h"
#include "platform/gfx/gfx.h"
#include "platform/video/video.h"
#include "engine/core/EventSys.h"
#include "engine/app/Video.h"
#include "engine/render/DrawContext.h"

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
#include "engine/app/Crc.h"
#include "engine/core/String.h"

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
    // Per pixel of the frame, so that the figure compares with the
    // full-screen passes of the graphics benchmarks.
    const double pixels = double(state.iterations()) * 640 * 448;
    state.counters["ns/pixel"] = benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BloomFrame640x448)->Unit(benchmark::kMillisecond);
// ---------------------------------------------------------------------------
// One 128 x 128 thumbnail of the demo level (the disc the build writes beside
// the benchmarks, its textures loaded): clear, draw through a camera, copy
// into the bitmap.

#include "engine/app/GlobalSettings.h"
#include "engine/app/RenderToBitmap.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "platform/gfx/gfx.h"
#include "engine/render/ReloadTextures.h"
#include "engine/render/ShaderFactory.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string discPath()
{
    if (const char* disc = std::getenv("ENGINE_DISC"))
        return disc;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string(".");
    return dir.substr(0, dir.find_last_of('/')) + "/../disc";
}
} // namespace

static void BM_RenderToBitmap128(benchmark::State& state)
{
    std::ifstream in(discPath() + "/media/levels/demo.ar", std::ios::binary);
    if (!in)
    {
        state.SkipWithError("the demo disc is not built");
        return;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfxInit();
    drawInit();
    if (!theShaderFactory)
        installShaderFactory();
    eArchive ar;
    eRef<eScene> scene = static_cast<eScene*>(ar.loadFromMemory(bytes.data(), bytes.size(), eScene::AR_VERSION_MINIMAL,
                                                                eScene::AR_VERSION_CURRENT, "demo.ar"));
    theGlobalSettings.archivedBitmaps = true;
    theGlobalSettings.wiiSim = true;
    discSetRoot(discPath().c_str());
    eFS::shutdown();
    reloadTextures_process(scene.get());
    eFS::shutdown();

    gfxSetDispCopySrc(0, 0, 640, 480);
    gfxSetDispCopyDst(640, 480);
    gfxSetZMode(true, GFX_LEQUAL, true);
    eRef<eObserver> camera = new eObserver(eString("thumb"), ePoint3(3.0f, -13.0f, 7.0f), 0.0f, 0.0f);
    camera->setDir(ePoint3(0.0f, 0.0f, 0.8f) - ePoint3(3.0f, -13.0f, 7.0f));
    camera->setPersp(50.0f);
    camera->setRange(1.0f, 100.0f);
    eRef<eRenderToBitmapHelper> helper = createRenderToBitmapHelper();
    helper->create(1, 128, 128);
    eRef<eDrawContext> dc = new eDrawContext();
    for (auto _ : state)
    {
        helper->clear(0.25f, 0.35f, 0.55f, 1.0f);
        helper->render(dc, scene, camera);
        helper->present(0);
    }
    eDrawContext::_Current = nullptr;
}
BENCHMARK(BM_RenderToBitmap128)->Unit(benchmark::kMillisecond);
