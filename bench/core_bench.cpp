// Core object model: strings, arrays, registry lookups and the square root.
#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Platform.h"
#include "engine/core/String.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

// Times the small operations that other code leans on: copying and growing strings, filling an
// array, finding type records and taking square roots. Each loop passes its result to
// DoNotOptimize, so the compiler cannot drop the work. The two registry lookups share one set of
// synthetic records, made on first use.
static void BM_StringCopy(benchmark::State& state)
{
    eString s("a moderately long name of a scene node");
    for (auto _ : state)
    {
        eString copy(s);
        benchmark::DoNotOptimize(copy.buffer());
    }
}
BENCHMARK(BM_StringCopy);

// Appends reallocate to the exact size every time, by design.
static void BM_StringAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        eString s;
        for (int i = 0; i < 64; ++i)
            s += 'x';
        benchmark::DoNotOptimize(s.buffer());
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_StringAppend);

static void BM_ArrayPush(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The array starts empty in each iteration, so the time includes all its growth as well as
        // its release.
        eArray<int> a;
        for (int i = 0; i < 1000000; ++i)
            a.add(i);
        benchmark::DoNotOptimize(a.items);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ArrayPush)->Unit(benchmark::kMillisecond);

namespace {
// Fills the registry up to 600 records, as a full game registers.
std::vector<eTypeInfo*>& syntheticRecords()
{
    // Static, because the registered records must outlive the benchmark that asks for them first,
    // and the second one reuses them.
    static std::vector<eTypeInfo*> records;
    static std::vector<std::string> names;
    if (records.empty())
    {
        int have = eTypeInfo::_RegisteredTypeInfos->count;
        // Each record is given a pointer to its name's characters. A short string may keep these
        // inside itself, so a reallocation of the vector would move them; reserving the full
        // number up front prevents that.
        names.reserve(600);
        for (int i = have; i < 600; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "eBenchClass%03d", i);
            names.push_back(name);
            records.push_back(new eTypeInfo(names.back().c_str(), 0x7B000000u + unsigned(i), &eObject::_TypeInfo,
                                            nullptr, nullptr, TYPE_CLASS, nullptr, 0));
            eTypeInfo::registerTypeInfo(records.back());
        }
    }
    return records;
}
} // namespace

static void BM_RegistryLookupById(benchmark::State& state)
{
    // The record registered last: a search from the front would pass all the others before it.
    eTypeInfo* last = syntheticRecords().back();
    for (auto _ : state)
        benchmark::DoNotOptimize(eTypeInfo::getTypeInfoByUID(int(last->UID)));
}
BENCHMARK(BM_RegistryLookupById);

static void BM_RegistryLookupByName(benchmark::State& state)
{
    eTypeInfo* last = syntheticRecords().back();
    for (auto _ : state)
        benchmark::DoNotOptimize(eTypeInfo::getTypeInfoByName(last->name));
}
BENCHMARK(BM_RegistryLookupByName);

static void BM_EngineSqrt(benchmark::State& state)
{
    float x = 1.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(eSqrt(x));
        // The argument changes so that the root cannot be computed once and reused. The sum stops
        // growing at 8388608, where adding 0.5 to a float rounds back. BM_LibSqrtf steps alike,
        // which keeps the two comparable.
        x += 0.5f;
    }
}
BENCHMARK(BM_EngineSqrt);

static void BM_LibSqrtf(benchmark::State& state)
{
    float x = 1.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(std::sqrt(x));
        x += 0.5f;
    }
}
BENCHMARK(BM_LibSqrtf);
