// The script front end: tokens per second through the scanner and the
// preprocessor over a 10,000-line corpus with includes and macros, parse time
// per 1,000 source lines, and symbol-table lookups per second.
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/Preprocessor.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/SymbolTable.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
void writeFile(const std::string& path, const std::string& text)
{
    // A failed open ends the program, so no benchmark runs on a missing corpus. The folder has to
    // exist already, since fopen creates no directories.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A disc in a temporary folder with the corpus: main.def of 10,000 lines that
// includes two files of definitions and macros and calls the macros.
const char* corpusDisc()
{
    // The lambda runs on the first call only, so later calls reuse the same folder, and the
    // pointer returned below stays valid because the string is static.
    static std::string root = [] {
        std::string dir = "/tmp/engine-bench-script-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so from here on dir holds the real
        // path.
        if (!mkdtemp(dir.data()))
            std::abort();
        mkdir((dir + "/media").c_str(), 0755);
        mkdir((dir + "/media/scripts").c_str(), 0755);
        std::string defs;
        for (int i = 0; i < 50; ++i)
            defs += "#define K" + std::to_string(i) + " " + std::to_string(i * 7) + "\n";
        writeFile(dir + "/media/scripts/defs.def", defs);
        writeFile(dir + "/media/scripts/macros.def",
                  "#macro CLAMP(v, lo, hi) { if (v < lo) v = lo else if (v > hi) v = hi }\n"
                  "#macro NAME(a, b) { a##b }\n");
        std::string main = "#include \"defs.def\"\n#include \"macros.def\"\nactor Corpus {\n";
        // The two includes and the actor line are already counted. Each pass adds six lines, so
        // 1,666 passes give 3 + 9,996 = 9,999, and the closing brace makes 10,000.
        int lines = 3;
        for (int i = 0; lines < 9999; ++i)
        {
            std::string n = std::to_string(i);
            main += "    int f" + n + "(int a, float b) {\n";
            // The index wraps at 50 because defs.def defines only K0 to K49: f53 uses K3, which
            // expands to 21.
            main += "        int x = a * K" + std::to_string(i % 50) + " + 3 ; a comment\n";
            main += "        CLAMP(x, 0, 100)\n";
            // For f12 the macro pastes g and 12 into the single name g12.
            main += "        NAME(g, " + n + ")(x, b * 1.5s, \"text " + n + "\")\n";
            main += "        return x << 2 | a >>> 1\n";
            main += "    }\n";
            lines += 6;
        }
        main += "}\n";
        writeFile(dir + "/media/scripts/main.def", main);
        return dir;
    }();
    return root.c_str();
}

void BM_ScanPreprocessTokens(benchmark::State& state)
{
    discSetRoot(corpusDisc());
    initLoadingSema();
    eFS::shutdown();
    Context context;
    Preprocessor pp(&context, "scripts/main.def");
    long long tokens = 0;
    for (auto _ : state)
    {
        YYSTYPE value;
        yyltype loc;
        // A zero from getToken ends the pass. The restart after it lets the next iteration scan
        // the corpus again, and is part of the measured time.
        while (pp.getToken(value, loc) != 0)
            ++tokens;
        pp.restart();
    }
    state.SetItemsProcessed(tokens);
    eFS::shutdown();
}
BENCHMARK(BM_ScanPreprocessTokens)->Unit(benchmark::kMillisecond);

std::string thousandLines()
{
    std::string s = "actor Bench {\n";
    // Starting from 1 and adding five lines a pass, the loop stops after 200 passes at 1,001, and
    // the closing brace makes 1,002.
    int lines = 1;
    for (int i = 0; lines < 999; ++i)
    {
        std::string n = std::to_string(i);
        s += "    int _f" + n + " = " + n + "\n";
        s += "    state S" + n + "(\"anim\") {\n";
        s += "        enter { x = a + b * c - " + n + " if (x > 2) shift T" + n + " else y.z(1, 2.5, \"t\") }\n";
        s += "        when g.tick() { for (i = 0, i < 3, i++) f(i) }\n";
        s += "    }\n";
        lines += 5;
    }
    s += "}\n";
    return s;
}

void BM_ParseThousandLines(benchmark::State& state)
{
    const std::string text = thousandLines();
    for (auto _ : state)
    {
        // A fresh context for each parse keeps the declarations of one iteration out of the next.
        // Its construction and destruction are timed too.
        Context context;
        scannerSetContext(&context);
        StxNode* root = parserParseText(&context, "bench.def", text.c_str(), (long long)text.size());
        benchmark::DoNotOptimize(root);
        delete root;
    }
    // The last context died with the loop body, so the scanner must not go on pointing at it.
    scannerSetContext(nullptr);
}
BENCHMARK(BM_ParseThousandLines)->Unit(benchmark::kMillisecond);

void BM_SymbolLookups(benchmark::State& state)
{
    Context context; // the keywords and type names
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
    {
        names.push_back("name" + std::to_string(i * 7919));
        context.putSymbol(names.back().c_str(), VAR);
    }
    for (const char* k : {"if", "while", "int", "return", "state", "enter", "vec3f", "beginSession"})
        names.push_back(k);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(context.getSymbol(names[i].c_str()));
        // Wraps by comparison, which costs less than a division in so short a loop: with 2,008
        // names, index 2,007 is followed by 0.
        i = i + 1 == names.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SymbolLookups);
} // namespace
