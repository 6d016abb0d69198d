// Cut-scene subtitles: breaking the texts of 100 timed tags into screen
// pieces with the built-in text font, as the subtitle screen does once when
// it begins (reported per 100 tags). A third of the texts fit one line, a
// third two, and a third need splitting at their sentence ends.
#include "engine/core/TextFileReader.h"
#include "engine/core/lang.h"
#include "engine/render/Font.h"
#include "game/sound/Movie.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const char16_t* const kTexts[3] = {
    u"The yard is quiet this morning.",
    u"Somewhere behind the stables, a grey mare is waiting for a rider who knows the way through the woods, past "
    u"the pond and up to the old oak on the hill.",
    u"Saddle up, the gate is open and the morning will not last! Ride out past the pond, over the wide meadow and "
    u"up the hill to the old oak, where the path turns towards the river. Keep your heels down, sit tall, and do "
    u"not keep her waiting any longer than you must.",
};

void BM_SubtitleLayout100Tags(benchmark::State& state)
{
    createTheFont(FONT_BUILT_IN_BARE);
    eArray<eLangEntry> saved;
    saved.swap(theLang.entries);
    std::string file;
    for (int i = 0; i < 100; ++i)
    {
        const std::string tag = "SUB_" + std::to_string(i);
        theLang.entries.add(eLangEntry{eString(tag.c_str()), eStringW(kTexts[i % 3]), 0, false});
        file += std::to_string(i * 10) + ":0 " + tag + "\n";
    }
    theLang.sort();
    eMovieText text;
    eTextFileReader reader(eString("movies\\bench.txt"), file.data(), unsigned(file.size()), false);
    text.readTags(reader);
    for (auto _ : state)
    {
        text.breakLongSentences(eString("bench"), 0.4f, 10.0f);
        benchmark::DoNotOptimize(text.sentences.count);
    }
    state.counters["pieces"] = double(text.sentences.count);
    theLang.entries.swap(saved);
}
BENCHMARK(BM_SubtitleLayout100Tags)->Unit(benchmark::kMillisecond);
} // namespace
