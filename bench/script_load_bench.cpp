// Script loading: compiling the demo disc's scripts from their sources (the
// base chains and the dependency between the two actors in one batch), and
// the cache hit that every later load of a script takes.
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/script/codegen/Context.h"
#include "engine/script/codegen/ScriptLoad.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void useDemoDisc()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    discSetRoot(ENGINE_DISC_PATH);
    initLoadingSema();
    eFS::shutdown();
}

void BM_CompileDemoScripts(benchmark::State& state)
{
    useDemoDisc();
    for (auto _ : state)
    {
        factoryScript("scripts/demo/spinner.def");
        state.PauseTiming();
        theFactory.purge();
        Context::freeStaticData();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CompileDemoScripts)->Unit(benchmark::kMillisecond);

void BM_ScriptCacheHit(benchmark::State& state)
{
    useDemoDisc();
    factoryScript("scripts/demo/spinner.def");
    for (auto _ : state)
        benchmark::DoNotOptimize(factoryScript("scripts/demo/bell.def?variant").get());
    theFactory.purge();
    Context::freeStaticData();
}
BENCHMARK(BM_ScriptCacheHit);
} // namespace
