// Language tables: loading a large table (read, sort, duplicate check), tag
// lookup, and a conversion that substitutes two variables.
#include "engine/core/IniFile.h"
#include "engine/core/lang.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

eString tagOf(int i, int distinct = 20000)
{
    eString t;
    t.printf("MENU_ITEM_%05d_TITLE", (i * 7919) % distinct);
    return t;
}

// The bytes of a table of n entries in shuffled tag order, with `distinct`
// different tags (fewer than n: the rest are duplicates).
eArray<unsigned char> makeTable(int n, int distinct = 20000)
{
    eArray<eLangEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.add(eLangEntry{tagOf(i, distinct), eStringW(u"A menu entry with a text of ordinary length"),
                               static_cast<unsigned short>(i & 1), false});
    return eLang::formatTable(entries, true);
}

void withVariables(eLang& lang)
{
    const char* ini = "[default]\nplayerName = \"Rider\"\nhorseName = \"Star\"\n";
    eIniFile f("variables.ini", ini, unsigned(std::strlen(ini)));
    lang.variables.parseIni(f);
}

} // namespace

static void BM_LangLoad20000(benchmark::State& state)
{
    eArray<unsigned char> bytes = makeTable(20000);
    for (auto _ : state)
    {
        eLang lang;
        lang.parseTable("lang_en.ini", bytes.items, unsigned(bytes.count));
        lang.sort();
        lang.checkDuplicates();
        benchmark::DoNotOptimize(lang.entries.count);
    }
}
BENCHMARK(BM_LangLoad20000)->Unit(benchmark::kMillisecond);

// Half of the entries repeat a tag: the load must stay linear in the table's
// size (compare the two sizes) however many duplicates are removed.
static void BM_LangLoadHalfDuplicates(benchmark::State& state)
{
    const int n = int(state.range(0));
    eArray<unsigned char> bytes = makeTable(n, n / 2);
    // Each duplicate is reported on both outputs: those go to /dev/null
    // while timing.
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    int savedOut = dup(1), savedErr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    for (auto _ : state)
    {
        eLang lang;
        lang.parseTable("lang_en.ini", bytes.items, unsigned(bytes.count));
        lang.sort();
        lang.checkDuplicates();
        benchmark::DoNotOptimize(lang.entries.count);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    close(null);
    state.SetComplexityN(n);
}
BENCHMARK(BM_LangLoadHalfDuplicates)->Arg(20000)->Arg(40000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

static void BM_LangFindEntry(benchmark::State& state)
{
    eArray<unsigned char> bytes = makeTable(20000);
    eLang lang;
    lang.parseTable("lang_en.ini", bytes.items, unsigned(bytes.count));
    lang.sort();
    eString tags[64];
    for (int i = 0; i < 64; ++i)
        tags[i] = tagOf(i * 301);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lang.findEntry(tags[i++ & 63]));
}
BENCHMARK(BM_LangFindEntry);

static void BM_LangConvertTwoVariables(benchmark::State& state)
{
    eLang lang;
    withVariables(lang);
    const char16_t* text = u"Hello %playerName%! %horseName% is waiting for you.";
    eArray<eLangEntry> entries;
    entries.add(eLangEntry{"GREETING", eStringW(text), 1, false});
    eArray<unsigned char> bytes = eLang::formatTable(entries, false);
    lang.parseTable("lang_en.ini", bytes.items, unsigned(bytes.count));
    lang.sort();
    eString tag("GREETING");
    for (auto _ : state)
    {
        bool audio;
        eStringW s = lang.convert(audio, tag);
        benchmark::DoNotOptimize(s.buffer());
    }
}
BENCHMARK(BM_LangConvertTwoVariables);

// One very long line, in an INI file (many keys, then a long string) and in a
// language table (a text of doubled percent signs): reading must stay linear
// in the line's length (compare the two sizes).
static void BM_LongLineIni(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    std::string text = "[default]\n";
    for (int i = 0; text.size() < n / 2; ++i)
        text += "k" + std::to_string(i) + " = " + std::to_string(i) + " ";
    text += "long = \"" + std::string(n / 2, 's') + "\"\n";
    for (auto _ : state)
    {
        eIniFile ini("variables.ini", text.data(), unsigned(text.size()));
        benchmark::DoNotOptimize(ini.sections.count);
    }
    state.SetComplexityN(int64_t(n));
}
BENCHMARK(BM_LongLineIni)->Arg(150 << 10)->Arg(600 << 10)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

static void BM_LongLineTable(benchmark::State& state)
{
    const int n = int(state.range(0));
    eArray<eLangEntry> entries;
    entries.add(eLangEntry{"PERCENT", eStringW(std::u16string(size_t(n), u'%').c_str()), 0, false});
    eArray<unsigned char> bytes = eLang::formatTable(entries, true);
    for (auto _ : state)
    {
        eLang lang;
        lang.parseTable("lang_en.ini", bytes.items, unsigned(bytes.count));
        benchmark::DoNotOptimize(lang.entries.count);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LongLineTable)->Arg(150 << 10)->Arg(600 << 10)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
