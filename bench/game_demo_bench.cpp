// Frames per second of the game on the demo level, headless, with the time
// base stepped per frame (no "-realtime"): the game runs start-up plus a short
// and a long run of frames, and the difference of the two runs' times gives
// the cost of the extra frames alone. The frame rate is one shading thread's
// (one core's); the pinned pairs below compare runs on a set number of cores.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The first level of the disc's table, named so that the runs draw the level
// itself: with no level named the game's frames are its start-up pictures,
// and a frame limit ends the run inside them.
const std::string kDefaultLevel = "'levels\\gallery'";

double runGame(int frames, const std::string& args = "")
{
    const std::string cmd = std::string("'") + ENGINE_GAME_PATH + "' -disc='" + ENGINE_DISC_PATH +
                            "' -frames=" + std::to_string(frames) + " " + args + " > /dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    auto t1 = std::chrono::steady_clock::now();
    return status == 0 ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
}

void BM_DemoLevelFrames(benchmark::State& state)
{
    if (!std::filesystem::exists(ENGINE_GAME_PATH))
    {
        state.SkipWithError("the game is not built");
        return;
    }
    const int shortRun = 5, longRun = 5 + int(state.range(0));
    double extra = 0;
    for (auto _ : state)
    {
        double a = runGame(shortRun, kDefaultLevel + " -gfxthreads=1"),
               b = runGame(longRun, kDefaultLevel + " -gfxthreads=1");
        if (a < 0 || b < 0)
        {
            state.SkipWithError("the game failed on the demo disc");
            return;
        }
        extra += b - a;
    }
    double frames = double(state.iterations()) * double(state.range(0));
    state.counters["fps"] = extra > 0 ? frames / extra : 0;
    state.counters["ms_per_frame"] = extra / frames * 1e3;
}
BENCHMARK(BM_DemoLevelFrames)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(3);

// Wall time per frame of a run pinned to the first `cores` processors this
// process may use: the game's run of 5 + frames frames less its run of 5,
// per frame, in ms; -1 when the game fails or there are not enough cores.
double pinnedFrameMs(const std::string& args, int cores, int frames)
{
    cpu_set_t allowed, pinned;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) < cores)
        return -1.0;
    CPU_ZERO(&pinned);
    for (int c = 0, n = 0; c < CPU_SETSIZE && n < cores; ++c)
        if (CPU_ISSET(c, &allowed))
            CPU_SET(c, &pinned), ++n;
    sched_setaffinity(0, sizeof(pinned), &pinned);
    const double a = runGame(5, args), b = runGame(5 + frames, args);
    sched_setaffinity(0, sizeof(allowed), &allowed);
    return a < 0 || b < 0 ? -1.0 : (b - a) / frames * 1e3;
}

// Pairs of pinned runs, one after the other so that the machine's load
// falls on both alike: the ratio of the second to the first, its minimum
// and median over the iterations.
void reportPairs(benchmark::State& state, const std::string& argsA, int coresA, const std::string& argsB, int coresB,
                 int frames, const char* nameA, const char* nameB)
{
    if (!std::filesystem::exists(ENGINE_GAME_PATH))
    {
        state.SkipWithError("the game is not built");
        return;
    }
    std::vector<double> ratios, msA, msB;
    for (auto _ : state)
    {
        const double a = pinnedFrameMs(argsA, coresA, frames), b = pinnedFrameMs(argsB, coresB, frames);
        if (a <= 0 || b <= 0)
        {
            state.SkipWithError("the game failed, or this process may not use enough cores");
            return;
        }
        msA.push_back(a), msB.push_back(b), ratios.push_back(b / a);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters[std::string(nameA) + "_ms"] = median(msA);
    state.counters[std::string(nameB) + "_ms"] = median(msB);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = median(ratios);
}

// Shots written on the writer thread: a PNG every frame against none, both
// on two cores (the game and the writer), on the default level.
void BM_DemoShotsEveryFrameOnTwoCores(benchmark::State& state)
{
    const std::string shots = (std::filesystem::temp_directory_path() / "game_demo_bench_shots").string();
    reportPairs(state, kDefaultLevel, 2, kDefaultLevel + " -shots='" + shots + "' -shotevery=1", 2, int(state.range(0)),
                "plain", "png");
    std::filesystem::remove_all(shots);
}
BENCHMARK(BM_DemoShotsEveryFrameOnTwoCores)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

// The pond (the level with the most shaded pixels) on one core with one
// shading thread, then on four cores with four.
void BM_PondOnOneCoreThenFour(benchmark::State& state)
{
    reportPairs(state, "-gfxthreads=1 'levels\\pond'", 1, "-gfxthreads=4 'levels\\pond'", 4, int(state.range(0)),
                "one", "four");
}
BENCHMARK(BM_PondOnOneCoreThenFour)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
