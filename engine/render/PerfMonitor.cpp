/*
 * Samples the graphics processor's counters two at a time and prints what was read.
 * perfMonitorBegin programs and clears the counters for the current table entry; perfMonitorEnd
 * stores the readings in that same entry and moves on, so 34 begin/end brackets refresh the whole
 * table. Both work on g_perfMonitor, which also holds the texts for the report. The dump functions
 * only read the table, so they show the last stored readings, taken in different brackets, and not
 * running totals.
 */
#include "engine/render/PerfMonitor.h"
#include "engine/core/Log.h"

#include "platform/gfx/gfx.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Fills the counter-1 half of the pairs from the 23rd on, where only counter 0 still has a metric
// to measure. Those records have a null description, which keeps them out of the report.
constexpr int NO_METRIC_1 = 22; // counter 1: nothing measured
}

// The counter-0 metric of entry i is i + 1, so metric 34 sits at index 33. A row added here
// without raising PERF_PAIR_COUNT does not compile, while raising the constant without adding a
// row leaves a zeroed pair that is still measured in its turn, as metric 0 on both counters.
PerfMonitorState g_perfMonitor = {{
    {{1, 0, "number of vertices clipped by the GP"}, {0, 0, "the number of texels processed by the GP"}},
    {{2, 0, "number of GP clock cycles spent clipping"},
     {1, 0, "the number of clock cycles for which the TX (texture unit) is idle"}},
    {{3, 0, "how many cycles the XF is waiting on input"},
     {2, 0, "the number of GP clock cycles spent writing to state registers in the TX (texture unit)"}},
    {{4, 0, "how many cycles the XF waits to send its output to the rest of the GP pipeline"},
     {3, 0, "the number of GP clock cycles for which the TX (texture unit) is stalled while waiting for main memory"}},
    {{5, 0, "number of cycles for which the transform engine is busy"},
     {4, 0, "counts when texture cache misses 1 and 2 lines during pixel drawing"}},
    {{6, 0, "number of cycles for which the lighting engine is busy"},
     {5, 0, "counts when texture cache misses 3 and 4 lines during pixel drawing"}},
    {{7, 0, "number of cycles for which the bottom of the pipe is busy"},
     {6, 0, "counts when texture cache misses 5 and 6 lines during pixel drawing"}},
    {{8, 0, "number of cycles spent loading XF registers"},
     {7, 0, "counts when texture cache misses 7 and 8 lines during pixel drawing"}},
    {{9, 0, "number of cycles for which the XF reads state registers"},
     {8, 0, "counts how many accesses missed the texture cache"}},
    {{10, 0, "ratio of clipped vertices to all processed vertices"},
     {9, 0, "counts the number of vertex caches stalled because element queue is full"}},
    {{11, 0, "counts all triangles"}, {10, 0, "counts the number of vertex caches stalled because miss queue is full"}},
    {{12, 0, "counts triangles that were front/back-face culled"},
     {11, 0,
      "counts the number of vertex caches stalled because too many main memory requests are unresolved"}},
    {{13, 0, "counts triangles that were not front/back-face culled"},
     {12, 0,
      "counts the number of vertex cache stalls because too many elements in the queue are dependent on a single "
      "cache line"}},
    {{14, 0, "counts scissored triangles"},
     {13, 0,
      "counts vertex cache stalls caused by cache misses when all sets are being used (no replacements "
      "available)"}},
    {{15, 0, "counts triangles not using texture coordinates"},
     {14, 0,
      "counts vertex cache stalls caused by a near-empty FIFO (streaming buffer) with a higher priority than the "
      "vertex cache"}},
    {{16, 0, "counts triangles using one texture coordinate"},
     {15, 0, "counts all the states for which the above vertex cache stalls"}},
    {{17, 0, "counts triangles using two texture coordinates"},
     {16, 0, "returns the number of vertices processed by the GP"}},
    {{18, 0, "counts triangles using three texture coordinates"},
     {17, 0, "counts the number of lines (32 bytes) read from the GP FIFO"}},
    {{19, 0, "counts triangles using four texture coordinates"},
     {18, 0, "counts the number of lines (32 bytes) read from called display lists (GXCallDisplayList)"}},
    {{20, 0, "counts triangles using five texture coordinates"},
     {19, 0, "counts the number of vertex cache miss requests"}},
    {{21, 0, "counts triangles using six texture coordinates"},
     {20, 0, "counts all requests from the GP command processor (CP)"}},
    {{22, 0, "counts triangles using seven texture coordinates"},
     {21, 0, "counts the number of GP clock cycles that have elapsed since the previous call to GXReadGPlMetric"}},
    {{23, 0, "counts triangles using eight texture coordinates"}, {NO_METRIC_1, 0, nullptr}},
    {{24, 0, "counts triangles that are not using a color channel"}, {NO_METRIC_1, 0, nullptr}},
    {{25, 0, "counts triangles using one color channel"}, {NO_METRIC_1, 0, nullptr}},
    {{26, 0, "counts triangles using two color channels"}, {NO_METRIC_1, 0, nullptr}},
    {{27, 0, "counts number of quads with zero coverage"}, {NO_METRIC_1, 0, nullptr}},
    {{28, 0, "counts number of quads not having zero coverage"}, {NO_METRIC_1, 0, nullptr}},
    {{29, 0, "counts number of quads with one coverage"}, {NO_METRIC_1, 0, nullptr}},
    {{30, 0, "counts number of quads with two coverages"}, {NO_METRIC_1, 0, nullptr}},
    {{31, 0, "counts number of quads with three coverages"}, {NO_METRIC_1, 0, nullptr}},
    {{32, 0, "counts number of quads with four coverages"}, {NO_METRIC_1, 0, nullptr}},
    {{33, 0, "the average quad count (number of pixels covering triangles divided by four)"},
     {NO_METRIC_1, 0, nullptr}},
    {{34, 0, "counts number of GP clock cycles elapsed since previous call to GXReadGP0Metric"},
     {NO_METRIC_1, 0, nullptr}},
}};

// Restarts the cycle at the first pair and clears the readings, leaving metric numbers and
// descriptions alone. A pair not yet measured is reported as 0.
void perfMonitorInit()
{
    g_perfMonitor.current = 0;
    for (auto& pair : g_perfMonitor.settings)
        pair[0].count = pair[1].count = 0;
}

// Does not advance the cycle: a second begin without an end measures the same pair afresh.
void perfMonitorBegin()
{
    const perfRecord* pair = g_perfMonitor.settings[g_perfMonitor.current];
    gfxSetGPMetric(pair[0].metric, pair[1].metric);
    // Cleared after the metrics are chosen, so the new pair starts from zero and carries nothing
    // over from the previous one.
    gfxClearGPMetric();
    g_perfMonitor.working = true;
}

void perfMonitorEnd()
{
    // An end that comes before the first begin returns here, so it neither stores a reading nor
    // skips a pair.
    if (!g_perfMonitor.working)
        return;
    // The index has not moved since perfMonitorBegin, so the readings land beside the metrics that
    // produced them, replacing the pair's earlier values.
    perfRecord* pair = g_perfMonitor.settings[g_perfMonitor.current];
    gfxReadGPMetric(&pair[0].count, &pair[1].count);
    // Wraps from the last pair to the first: (33 + 1) % 34 is 0.
    g_perfMonitor.current = (g_perfMonitor.current + 1) % PERF_PAIR_COUNT;
}

namespace
{
// The count of the first counter-0 record measuring the metric; 0 if none.
uint32_t counter0Count(int metric)
{
    // Searching by metric number instead of indexing lets the table be reordered without
    // disturbing the percentages in the report.
    for (const auto& pair : g_perfMonitor.settings)
        if (pair[0].metric == metric)
            return pair[0].count;
    return 0;
}
} // namespace

// The stream belongs to the caller and is left open.
void perfMonitorDump(std::FILE* out)
{
    std::fprintf(out, "\n\n");
    for (const auto& pair : g_perfMonitor.settings)
        if (pair[0].description)
            std::fprintf(out, "GP0:%10u: %s\n", pair[0].count, pair[0].description);
    std::fprintf(out, "\n\n\n");
    for (const auto& pair : g_perfMonitor.settings)
        if (pair[1].description)
            std::fprintf(out, "GP1:%10u: %s\n", pair[1].count, pair[1].description);

    // Metric 34, the elapsed clocks, is the common divisor; 2, 3 and 4 are the clocks spent
    // clipping, waiting for input and waiting to send output. With 50,000 clipping clocks out of
    // 2,000,000 elapsed, the first line prints 2.5000%. The readings come from different brackets,
    // so the percentages are estimates across frames.
    const float clipClocks = float(counter0Count(2));
    const float clocks = float(counter0Count(34));
    const float waitIn = float(counter0Count(3));
    const float waitOut = float(counter0Count(4));
    std::fprintf(out, "--------------------------------------------------\n");
    std::fprintf(out, "Clipping pct:    %.4f%%\n", double(100.0f * clipClocks / clocks));
    // These two lines are kept in the Windows-1250 code page, byte for byte.
    std::fprintf(out,
                 "XF Wait IN pct:  %.4f%% - Procent czasu XF czeka na dane ( im wi\xEA"
                 "cej tym bardziej GP nie wyrabia z podawaniem danych )\n",
                 double(100.0f * waitIn / clocks));
    // The literal is broken after \xBF because a hex escape swallows every hex digit that follows
    // it, and the next letter, a, is one. The line above is broken before its c for the same
    // reason.
    std::fprintf(out,
                 "XF Wait OUT pct: %.4f%% - Procent czasu XF chce odda\xE6 dane, du\xBF"
                 "a liczba oznacza problemy z fill rate na GP\n",
                 double(100.0f * waitOut / clocks));
    std::fprintf(out, "\n\n");
}

void perfMonitorDump()
{
    // The report is written whole, then goes to the log in one piece.
    char* text = nullptr;
    size_t size = 0;
    if (std::FILE* f = open_memstream(&text, &size))
    {
        perfMonitorDump(f);
        // Closing flushes the stream, and only then do text and size describe the finished report,
        // so this has to come before logWrite.
        std::fclose(f);
        if (text)
            logWrite(text);
    }
    // The buffer that open_memstream allocates is the caller's to free; free accepts a null
    // pointer.
    std::free(text);
}
