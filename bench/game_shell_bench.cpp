// The game shell: the loading screen's redraw interval while the main thread
// is busy (median and 99th percentile; the thread sleeps 7 ms, then draws),
// the time each stage of loading each demo level takes (the game program's
// load test) with the loading screen's frames during it against how long the
// stages held the graphics lock, the game's own cost per frame (at the end of a frame, and over
// a whole frame against the game layer under it), the post-load validation
// walk and the child-actor scan in nodes per millisecond, and one frame of
// the start-up picture shower.
#include "engine/app/FileHandlers.h"
#include "engine/app/Video.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/MemoryTracker.h"
#include "engine/core/Platform.h"
#include "engine/core/lang.h"
#include "game/shell/Gamelet.h"
#include "game/shell/OrezeRovidiv.h"
#include "game/shell/ScreenShower.h"
#include "game/shell/ValidateEverything.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/shell/LevelList.h"
#include "game/shell/LoadingScreen.h"
#include "platform/disc/disc.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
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
    long long drawMicros = 0;
    int frames = 0;
    for (auto _ : state)
    {
        screen->beginLoadingScreen("demo/bench", 0);
        busyFor(std::chrono::milliseconds(300));
        screen->endLoadingThread();
        drawMicros += screen->getThreadDrawMicros();
        frames += screen->getThreadFrames();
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
    // The part of an interval the thread spends drawing its frame.
    if (frames > 0)
        state.counters["draw_ms"] = double(drawMicros) / 1000.0 / frames;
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

// The game's own frame work on top of the game layer under it, on the same
// empty application: the freeze key, the quit combo, the players' leader,
// the frame's end (the quit counter, the pending command). The two ticks run
// alternately; the difference of their times is the game's share.
void BM_GameFramesOverTheGameLayer(benchmark::State& state)
{
    setUpDisc();
    std::unique_ptr<eDod2Gamelet> game(new eDod2Gamelet());
    game->firstTickDone = true;
    game->userFreezeKey = true;
    game->loadedLevel = 1;
    game->quitCounter = 1 << 30;
    std::unique_ptr<eGameApplication> layer(new eGameApplication());
    const int frames = 200;
    double gameSeconds = 0.0, layerSeconds = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            game->quitFrames = 0;
            auto t0 = std::chrono::steady_clock::now();
            game->tick(1.0f / 30.0f);
            game->update(1.0f / 30.0f, 0.0f);
            game->endOfFrame();
            auto t1 = std::chrono::steady_clock::now();
            layer->tick(1.0f / 30.0f);
            layer->update(1.0f / 30.0f, 0.0f);
            auto t2 = std::chrono::steady_clock::now();
            gameSeconds += std::chrono::duration<double>(t1 - t0).count();
            layerSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    const double n = double(state.iterations()) * frames;
    state.counters["game_us_per_frame"] = gameSeconds / n * 1e6;
    state.counters["layer_us_per_frame"] = layerSeconds / n * 1e6;
    state.counters["game_share_us"] = (gameSeconds - layerSeconds) / n * 1e6;
}
BENCHMARK(BM_GameFramesOverTheGameLayer)->Iterations(20)->Unit(benchmark::kMillisecond);

// How long each stage of loading each demo level takes, from the game's own
// table ("-ms"): the game runs the load test (both levels) once per
// iteration; the counters are each stage's median in milliseconds, named
// "<level> <stage>".
void BM_DemoLevelLoadStages(benchmark::State& state)
{
    if (!std::filesystem::exists(ENGINE_GAME_PATH))
    {
        state.SkipWithError("the game is not built");
        return;
    }
    std::map<std::string, std::vector<double>> stages;
    for (auto _ : state)
    {
        const std::string cmd = std::string("'") + ENGINE_GAME_PATH + "' -disc='" + ENGINE_DISC_PATH +
                                "' -frames=0 -loadtest -ms 2>&1";
        FILE* out = popen(cmd.c_str(), "r");
        if (!out)
        {
            state.SkipWithError("the game did not start");
            return;
        }
        char line[1024];
        int found = 0;
        while (std::fgets(line, sizeof line, out))
        {
            // "LOADSCREEN: <level> | frames <n> | draw <ms> ms | interval median <ms> ms, p99 <ms> ms |
            // lock longest <ms> ms, held <ms> ms": the loading screen during a real load.
            if (std::strncmp(line, "LOADSCREEN: ", 12) == 0)
            {
                std::string level(line + 12);
                const size_t bar = level.find(" | ");
                const char* rest = std::strstr(line, " | frames ");
                int frames = 0;
                double draw = 0, median = 0, p99 = 0, longest = 0, held = 0;
                if (bar == std::string::npos || !rest ||
                    std::sscanf(rest,
                                " | frames %d | draw %lf ms | interval median %lf ms, p99 %lf ms | lock longest %lf "
                                "ms, held %lf ms",
                                &frames, &draw, &median, &p99, &longest, &held) != 6)
                    continue;
                level = level.substr(0, bar);
                const size_t slash = level.find_last_of("/\\");
                if (slash != std::string::npos)
                    level = level.substr(slash + 1);
                stages[level + " screen: draw"].push_back(draw);
                stages[level + " screen: interval median"].push_back(median);
                stages[level + " screen: interval p99"].push_back(p99);
                stages[level + " screen: lock longest"].push_back(longest);
                stages[level + " screen: lock held"].push_back(held);
                continue;
            }
            // "LOADTIME: <level> | <indent><stage> | <ms> ms"
            if (std::strncmp(line, "LOADTIME: ", 10) != 0)
                continue;
            const char* level = line + 10;
            const char* bar1 = std::strstr(level, " | ");
            const char* bar2 = bar1 ? std::strstr(bar1 + 3, " | ") : nullptr;
            if (!bar2)
                continue;
            const char* stage = bar1 + 3;
            while (*stage == ' ')
                ++stage;
            std::string name = std::string(level, size_t(bar1 - level));
            const size_t slash = name.find_last_of("/\\");
            if (slash != std::string::npos)
                name = name.substr(slash + 1);
            stages[name + " " + std::string(stage, size_t(bar2 - stage))].push_back(std::atof(bar2 + 3));
            ++found;
        }
        if (pclose(out) != 0 || found == 0)
        {
            state.SkipWithError("the game's load test failed or printed no stage times");
            return;
        }
    }
    for (auto& [name, ms] : stages)
    {
        std::sort(ms.begin(), ms.end());
        state.counters[name] = ms[ms.size() / 2];
    }
}
BENCHMARK(BM_DemoLevelLoadStages)->Iterations(3)->Unit(benchmark::kMillisecond);
// A synthetic level of 100,000 nodes: transforms in rows of ten under a row
// transform, each holding two pieces of geometry without collision boxes
// (static geometry; boxes would measure the broad phase's sorting instead).
eRef<eScene> syntheticScene(int nodes)
{
    eRef<eScene> scene(new eScene());
    int made = 1;
    eGroup* row = scene.get();
    for (int i = 0; made < nodes; ++i)
    {
        if (i % 10 == 0)
        {
            row = new eTransform("row", scene.get());
            ++made;
        }
        eTransform* t = new eTransform("t", row);
        t->setPos(ePoint3(float(i), 0.0f, 0.0f));
        new eGeometry("m", t, nullptr);
        new eGeometry("g", t, nullptr);
        made += 3;
    }
    return scene;
}

int countNodes(eNode* n)
{
    int c = 1;
    if (n->instanceOf(&eGroup::_TypeInfo))
        for (int i = 0; i < static_cast<eGroup*>(n)->numChildren(); ++i)
            c += countNodes(static_cast<eGroup*>(n)->getIthChild(i));
    return c;
}

void BM_ValidateEverything(benchmark::State& state)
{
    eRef<eScene> scene = syntheticScene(100000);
    const int nodes = countNodes(scene.get());
    double ms = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        validateEverything(scene.get());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["nodes"] = nodes;
    state.counters["nodes_per_ms"] = double(nodes) * double(state.iterations()) / ms;
}
BENCHMARK(BM_ValidateEverything)->Unit(benchmark::kMillisecond);

// The scan for child actors after the proxies: a level without actors is
// walked whole.
void BM_ChildActorScan(benchmark::State& state)
{
    std::unique_ptr<rOrezeRovidiv> game(new rOrezeRovidiv());
    eRef<eScene> scene = syntheticScene(100000);
    game->scene = scene.get();
    int visited = 0;
    double ms = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        visited = game->uploadChildActors();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["nodes"] = visited;
    state.counters["nodes_per_ms"] = double(visited) * double(state.iterations()) / ms;
    game->scene = nullptr;
}
BENCHMARK(BM_ChildActorScan)->Unit(benchmark::kMillisecond);

// One frame of the start-up picture shower: a 16:9 picture under a fading
// overlay, drawn and presented headless.
void BM_ScreenShowerFrame(benchmark::State& state)
{
    setUpDisc();
    eRef<eBitmap> picture(new eBitmap(320, 180, eBitmap::RGBA8));
    eRef<eBitmap> overlay(new eBitmap(320, 180, eBitmap::RGBA8));
    eScreenShower shower;
    shower._frameSeconds = [](void*, unsigned long long) { return 1.0f / 60.0f; };
    shower._skipHeld = [](void*) { return false; };
    long long frames = 0;
    shower._user = &frames;
    shower._frameShown = [](void* u, const eScreenShower::Frame&) { ++*static_cast<long long*>(u); };
    double ms = 0.0;
    for (auto _ : state)
    {
        float timer = eScreenShower::NO_SKIP;
        const auto t0 = std::chrono::steady_clock::now();
        // About four frames: a fade in, a hold and a fade out.
        shower.showFullscreenBitmap(timer, picture.get(), 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 0.0f, true,
                                    overlay.get(), overlay.get());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_frame"] = frames ? ms / double(frames) : 0.0;
}
BENCHMARK(BM_ScreenShowerFrame)->Unit(benchmark::kMillisecond);
} // namespace
