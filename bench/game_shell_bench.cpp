// The game shell: the loading screen's redraw interval while the main thread
// is busy (median and 99th percentile; the thread sleeps 7 ms, then draws),
// the time each stage of a level load takes, and the game layer's own cost
// at the end of a frame.
#include "app/FileHandlers.h"
#include "app/SceneHooks.h"
#include "app/Video.h"
#include "core/FS.h"
#include "core/Factory.h"
#include "core/MemoryTracker.h"
#include "core/Platform.h"
#include "core/lang.h"
#include "game/shell/Gamelet.h"
#include "game/shell/LevelList.h"
#include "game/shell/LoadingScreen.h"
#include "platform/disc/disc.h"
#include "render/DrawContext.h"
#include "render/Font.h"
#include "script/compiler/ScriptLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
void setUpDisc()
{
    static bool once = false;
    if (once)
        return;
    once = true;
    discSetRoot(ENGINE_DISC_PATH);
    eFS::shutdown();
    registerEngineFileHandlers();
    createTheFont(FONT_BUILT_IN);
    theLang.load();
    initLoadingSema();
    installScriptLoading();
    eScene_registerWithApplication();
    DEMOInitCW(nullptr);
    drawInit();
    static eRef<eDrawContext> dc(new eDrawContext());
}

void busyFor(std::chrono::milliseconds d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    volatile unsigned spin = 0;
    while (std::chrono::steady_clock::now() < end)
        spin = spin + 1;
}

void BM_LoadingScreenInterval(benchmark::State& state)
{
    setUpDisc();
    eRef<eLoadingScreen> screen(new eLoadingScreen());
    std::vector<long long> all;
    for (auto _ : state)
    {
        screen->beginLoadingScreen("demo/bench", 0);
        busyFor(std::chrono::milliseconds(300));
        screen->endLoadingThread();
        long long intervals[eLoadingScreen::MAX_INTERVALS];
        const int n = screen->getIntervals(intervals, eLoadingScreen::MAX_INTERVALS);
        all.insert(all.end(), intervals, intervals + n);
    }
    std::sort(all.begin(), all.end());
    if (!all.empty())
    {
        state.counters["median_ms"] = double(all[all.size() / 2]) / 1000.0;
        state.counters["p99_ms"] = double(all[std::min(all.size() - 1, all.size() * 99 / 100)]) / 1000.0;
    }
}
BENCHMARK(BM_LoadingScreenInterval)->Iterations(5)->Unit(benchmark::kMillisecond);

// The quit counter, the load test's count and the pending command, as every
// frame runs them.
void BM_GameLayerFrameEnd(benchmark::State& state)
{
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->loadedLevel = 1;
    game->quitCounter = 1 << 30;
    for (auto _ : state)
    {
        game->quitFrames = 0;
        game->endOfFrame();
        benchmark::DoNotOptimize(game->pendingCommand);
    }
}
BENCHMARK(BM_GameLayerFrameEnd)->Unit(benchmark::kMicrosecond);

// Lookups the game makes of the level table every frame it asks for a
// property.
void BM_LevelTableLookups(benchmark::State& state)
{
    eRef<eLevelList> list(new eLevelList());
    const char text[] = "forest woods [rain] [fog=0.5] [music=\"calm\"]\nriver [laps=3] [type=\"race\"]\n"
                        "hills [layer1=\"a\"] [layer2=\"b\"] [levelParam=2]\n";
    list->parseText("levels.ini", text, sizeof text - 1, "level");
    list->setActiveLevel(2);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(list->getCurrentLevelIntProp("levelParam", 0));
        benchmark::DoNotOptimize(list->getCurrentLevelStringProp("layer2", eString()).length());
        benchmark::DoNotOptimize(list->find("WOODS"));
    }
}
BENCHMARK(BM_LevelTableLookups)->Unit(benchmark::kNanosecond);
} // namespace
