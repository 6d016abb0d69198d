// The compiler's semantic side: reading every registered class's script
// interface, the first semantic pass and both passes per 1,000 source lines,
// and overload
// resolution over a method table of 200 slots.
#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/ExtractEnumMsg.h"
#include "engine/compiler/FeatureList.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "engine/script/codegen/Check1.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ExtractAllFeatures(benchmark::State& state)
{
    Context ctx;
    int classes = 0;
    for (auto _ : state)
    {
        classes = 0;
        for (eTypeInfo* ti : *eTypeInfo::_RegisteredTypeInfos)
        {
            delete extractFeatures(ti);
            ++classes;
        }
    }
    state.counters["classes"] = classes;
}
BENCHMARK(BM_ExtractAllFeatures)->Unit(benchmark::kMillisecond);

// About 1,000 lines: fields, functions and nested states with code.
std::string thousandLines()
{
    std::string s = "actor Bench {\n";
    int lines = 1;
    for (int i = 0; i < 100; ++i, ++lines)
        s += "  int _f" + std::to_string(i) + "\n";
    for (int st = 0; lines < 990; ++st)
    {
        s += "  state S" + std::to_string(st) + " {\n";
        s += "    float _g" + std::to_string(st) + "\n";
        for (int k = 0; k < 8; ++k)
        {
            s += "    int f" + std::to_string(k) + "(int a, float b) {\n";
            s += "      int c = a + 1\n";
            s += "      return c\n";
            s += "    }\n";
        }
        s += "    enter { _f1 = 2 }\n";
        s += "  }\n";
        lines += 37;
    }
    s += "}\n";
    return s;
}

// One or both semantic passes over a freshly parsed thousand-line script;
// only the passes are timed.
void runPasses(benchmark::State& state, bool second)
{
    const std::string text = thousandLines();
    errmgrSetMasterFileName("bench.def");
    for (auto _ : state)
    {
        state.PauseTiming();
        Context ctx;
        scannerSetContext(&ctx);
        StxNode* tree = parserParseText(&ctx, "bench.def", text.c_str(), (long long)text.size());
        eRef<Script> script(new Script());
        ctx.begin(script);
        state.ResumeTiming();
        check1(tree, &ctx);
        if (second)
            check2(tree, &ctx);
        state.PauseTiming();
        ctx.end();
        scannerSetContext(nullptr);
        delete tree;
        state.ResumeTiming();
    }
    // The text is clean: a report would mean the figure times error paths.
    state.counters["errors"] = errmgrNumErrors();
}

void BM_Pass1ThousandLines(benchmark::State& state) { runPasses(state, false); }
BENCHMARK(BM_Pass1ThousandLines)->Unit(benchmark::kMillisecond);

// Both passes: declarations, then every expression typed and every name and
// call resolved.
void BM_Passes12ThousandLines(benchmark::State& state) { runPasses(state, true); }
BENCHMARK(BM_Passes12ThousandLines)->Unit(benchmark::kMillisecond);

// 200 slots; 50 of them overloads of f with two numeric parameters.
void BM_FindFunction200(benchmark::State& state)
{
    Context ctx;
    eRef<Script> script(new Script());
    const Type numeric[] = {T_BOOL, T_BYTE, T_SHORT, T_INT, T_FLOAT};
    for (int i = 0; i < 200; ++i)
    {
        eRef<Fnct> f(new Fnct(i % 4 == 0 ? eString("f") : eString("g") + eString(std::to_string(i).c_str()),
                              Context::_StdExtTypesRemap[T_VOID]));
        int combo = (i / 4) % 25;
        f->addArg(Context::_StdExtTypesRemap[numeric[combo / 5]]);
        f->addArg(Context::_StdExtTypesRemap[numeric[combo % 5]]);
        script->functionSlots.add((unsigned short)script->functions.add(f));
    }
    const yyltype at{1, 1, 1, 1, "bench.def", nullptr};
    StxNode args(at, K_IDENTIFIER, "a");
    args.setStdType(T_SHORT);
    args.next = new StxNode(at, K_IDENTIFIER, "b");
    args.next->setStdType(T_INT);
    for (auto _ : state)
    {
        FindFunctionResult r;
        benchmark::DoNotOptimize(Context::findFunction(r, script, script, "f", &args, &args, false, nullptr));
    }
}
BENCHMARK(BM_FindFunction200)->Unit(benchmark::kMicrosecond);

} // namespace
