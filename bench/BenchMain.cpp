// The benchmark programs' entry: the engine is wired as the game wires it,
// then the benchmarks named on the command line run.
#include "root/Services.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    registerEngineServices();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
