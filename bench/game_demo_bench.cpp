// Frames per second of the game on the demo level, headless, with the time
// base stepped per frame (no "-realtime"): the game runs start-up plus a short
// and a long run of frames, and the difference of the two runs' times gives
// the cost of the extra frames alone. The game is one thread, so this is one
// core's rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double runGame(int frames)
{
    const std::string cmd = std::string("'") + ENGINE_GAME_PATH + "' -disc='" + ENGINE_DISC_PATH +
                            "' -frames=" + std::to_string(frames) + " > /dev/null 2>&1";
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
        double a = runGame(shortRun), b = runGame(longRun);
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

} // namespace
