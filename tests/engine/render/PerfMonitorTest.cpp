// The performance monitor's pair table, its cycle and its print-out, and the
// particle emitters' sine table.
#include "engine/render/PerfMonitor.h"
#include "engine/render/PrtLookUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kUnread = 0xDEADu;

void markAllUnread()
{
    for (auto& pair : g_perfMonitor.settings)
        pair[0].count = pair[1].count = kUnread;
}

std::string dumpText()
{
    std::FILE* f = std::tmpfile();
    perfMonitorDump(f);
    std::string text(size_t(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
    return text;
}
} // namespace

TEST(PerfMonitor, PairsPairCounter0MetricsWithCounter1Metrics)
{
    struct Row
    {
        int pair;
        int metric0;
        const char* text0;
        int metric1;
        const char* text1; // null: counter 1 measures nothing
    };
    const Row rows[] = {
        {0, 1, "number of vertices clipped by the GP", 0, "the number of texels processed by the GP"},
        {2, 3, "how many cycles the XF is waiting on input", 2,
         "the number of GP clock cycles spent writing to state registers in the TX (texture unit)"},
        {21, 22, "counts triangles using seven texture coordinates", 21,
         "counts the number of GP clock cycles that have elapsed since the previous call to GXReadGPlMetric"},
        {22, 23, "counts triangles using eight texture coordinates", 22, nullptr},
        {32, 33, "the average quad count (number of pixels covering triangles divided by four)", 22, nullptr},
        {33, 34, "counts number of GP clock cycles elapsed since previous call to GXReadGP0Metric", 22, nullptr},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pair);
        EXPECT_EQ(g_perfMonitor.settings[r.pair][0].metric, r.metric0);
        EXPECT_STREQ(g_perfMonitor.settings[r.pair][0].description, r.text0);
        EXPECT_EQ(g_perfMonitor.settings[r.pair][1].metric, r.metric1);
        if (r.text1)
            EXPECT_STREQ(g_perfMonitor.settings[r.pair][1].description, r.text1);
        else
            EXPECT_EQ(g_perfMonitor.settings[r.pair][1].description, nullptr);
    }
    // Counter 0 runs through metrics 1..34 in order; counter 1 through 0..21, then none.
    for (int i = 0; i < PERF_PAIR_COUNT; ++i)
    {
        EXPECT_EQ(g_perfMonitor.settings[i][0].metric, i + 1);
        EXPECT_NE(g_perfMonitor.settings[i][0].description, nullptr);
        EXPECT_EQ(g_perfMonitor.settings[i][1].metric, i < 22 ? i : 22);
        EXPECT_EQ(g_perfMonitor.settings[i][1].description != nullptr, i < 22);
    }
}

// One pair is read per begin/end; after 34 frames every pair was read once
// and the cycle starts again. The host's counters read zero.
TEST(PerfMonitor, EachFrameReadsOnePairAndTheCycleWraps)
{
    perfMonitorInit();
    markAllUnread();
    if (!g_perfMonitor.working) // nothing in this run has begun a measurement yet
    {
        perfMonitorEnd();
        EXPECT_EQ(g_perfMonitor.settings[0][0].count, kUnread);
        EXPECT_EQ(g_perfMonitor.current, 0);
    }

    perfMonitorInit();
    for (const auto& pair : g_perfMonitor.settings)
        EXPECT_EQ(pair[0].count + pair[1].count, 0u);

    markAllUnread();
    for (int frame = 0; frame < PERF_PAIR_COUNT; ++frame)
    {
        EXPECT_EQ(g_perfMonitor.current, frame);
        perfMonitorBegin();
        perfMonitorEnd();
        EXPECT_EQ(g_perfMonitor.settings[frame][0].count, 0u);
        EXPECT_EQ(g_perfMonitor.settings[frame][1].count, 0u);
        if (frame + 1 < PERF_PAIR_COUNT)
        {
            EXPECT_EQ(g_perfMonitor.settings[frame + 1][0].count, kUnread);
        }
    }
    EXPECT_EQ(g_perfMonitor.current, 0);
    EXPECT_TRUE(g_perfMonitor.working);
}

TEST(PerfMonitor, DumpPrintsCountsAndTheDerivedPercentages)
{
    perfMonitorInit();
    g_perfMonitor.settings[0][0].count = 7;       // metric 1
    g_perfMonitor.settings[1][0].count = 50;      // metric 2: clip clocks
    g_perfMonitor.settings[2][0].count = 20;      // metric 3: waiting for input
    g_perfMonitor.settings[3][0].count = 100;     // metric 4: waiting to send output
    g_perfMonitor.settings[33][0].count = 200;    // metric 34: clocks
    g_perfMonitor.settings[5][1].count = 1234567; // counter 1, metric 5
    const std::string text = dumpText();

    EXPECT_EQ(text.rfind("\n\nGP0:         7: number of vertices clipped by the GP\n", 0), 0u);
    EXPECT_NE(text.find("GP0:       200: counts number of GP clock cycles elapsed since previous call to "
                        "GXReadGP0Metric\n\n\n\nGP1:         0: the number of texels processed by the GP\n"),
              std::string::npos);
    EXPECT_NE(text.find("GP1:   1234567: counts when texture cache misses 3 and 4 lines during pixel drawing\n"),
              std::string::npos);
    // Pairs whose counter 1 measures nothing print no GP1 line.
    size_t gp0 = 0, gp1 = 0;
    for (size_t at = 0; (at = text.find("GP", at)) != std::string::npos; ++at)
    {
        gp0 += text.compare(at, 4, "GP0:") == 0;
        gp1 += text.compare(at, 4, "GP1:") == 0;
    }
    EXPECT_EQ(gp0, 34u);
    EXPECT_EQ(gp1, 22u);

    const std::string tail = "--------------------------------------------------\n"
                             "Clipping pct:    25.0000%\n"
                             "XF Wait IN pct:  10.0000% - Procent czasu XF czeka na dane ( im wi\xEA"
                             "cej tym bardziej GP nie wyrabia z podawaniem danych )\n"
                             "XF Wait OUT pct: 50.0000% - Procent czasu XF chce odda\xE6 dane, du\xBF"
                             "a liczba oznacza problemy z fill rate na GP\n\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// With nothing measured the percentages are zero over zero: not a number.
TEST(PerfMonitor, DumpWithZeroCountsPrintsNotANumber)
{
    perfMonitorInit();
    const std::string text = dumpText();
    EXPECT_NE(text.find("GP0:         0: counts all triangles\n"), std::string::npos);
    const size_t clip = text.find("Clipping pct:    ");
    ASSERT_NE(clip, std::string::npos);
    EXPECT_NE(text.find("nan%", clip), std::string::npos);
}

TEST(PrtLookUp, SineTableHoldsTenthsOfADegree)
{
    ePrtLookUp::initialize();
    const float* t = ePrtLookUp::sinfTbl;
    struct Entry
    {
        int index;
        double sine;
    };
    const Entry entries[] = {{0, 0.0}, {300, 0.5}, {450, std::sqrt(0.5)}, {900, 1.0}, {1800, 0.0}, {2700, -1.0},
                             {3600, 0.0}, {4499, std::sin(449.9 * 3.14159265358979323846 / 180.0)}};
    for (const Entry& e : entries)
        EXPECT_NEAR(t[e.index], e.sine, 1e-6) << "entry " << e.index;
    EXPECT_FLOAT_EQ(t[900], 1.0f);
    // The quarter turn past a full circle reads cosines for the whole circle.
    for (int i = 0; i < 3600; i += 7)
        EXPECT_NEAR(t[i + 900], std::cos(i / 10.0 * 3.14159265358979323846 / 180.0), 2e-6) << "cos " << i;
    // The second half of the table is room the emitters own; it stays empty.
    EXPECT_EQ(t[4500], 0.0f);
    EXPECT_EQ(t[ePrtLookUp::TABLE_SIZE - 1], 0.0f);
}
