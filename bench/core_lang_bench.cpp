// Language tables: loading a large table (read, sort, duplicate check), tag
// lookup, and a conversion that substitutes two variables.
#include "core/IniFile.h"
#include "core/lang.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

eString tagOf(int i)
{
    eString t;
    t.printf("MENU_ITEM_%05d_TITLE", (i * 7919) % 20000);
    return t;
}

// The bytes of a table of n entries in shuffled tag order.
eArray<unsigned char> makeTable(int n)
{
    eArray<eLangEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.add(eLangEntry{tagOf(i), eStringW(u"A menu entry with a text of ordinary length"),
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
