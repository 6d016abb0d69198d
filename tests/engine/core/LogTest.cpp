#include "engine/core/Log.h"
#include "engine/core/LogCause.h"
#include "engine/core/Platform.h"
#include "platform/os/os.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(Log, ReportsWriteALineEach)
{
    CaptureStdout();
    informationf("info %d", 1);
    warningf("WARNING: twice\n");
    cerrorf("err");
    EXPECT_EQ(GetCapturedStdout(), "info 1\nWARNING: twice\n\nerr\n");
}

// Text written in pieces, as a stream or raw, keeps its place among the line
// reports, embedded NULs and all (the stream writes what it is given).
TEST(Log, PiecesAndStreamKeepTheirOrder)
{
    CaptureStdout();
    logWrite("a ");
    informationf("b");
    logStream() << "c " << 42 << ' ';
    logStream().write("d\0e", 3);
    logWrite("\n");
    warningf("f");
    EXPECT_EQ(GetCapturedStdout(), std::string("a b\nc 42 d\0e\nf\n", 15));
}

// The log is UTF-8: the game's own 8-bit texts (its Polish messages, names
// from its files) are in code page 1250 and are written as the letters they
// are; UTF-8 passes as it is; a byte the code page lacks shows as U+FFFD.
TEST(Log, CodePageTextReachesTheLogAsUtf8)
{
    struct Case
    {
        const char* given;
        const char* written;
    };
    const Case cases[] = {
        {"Materia\xb3 wody musi mie\xe6 2 kana\xb3y", "Materia\u0142 wody musi mie\u0107 2 kana\u0142y"},
        {"PO\x8CREDNIEJ \xA3\xF3" "d\x9F", "PO\u015AREDNIEJ \u0141\u00F3" "d\u017A"},
        {"already UTF-8: \xC5\x82\xC3\xB3 \xE2\x82\xAC", "already UTF-8: \u0142\u00F3 \u20AC"},
        {"cut short \xC5", "cut short \u0139"},            // a lead byte at the end
        {"overlong \xC0\xAF", "overlong \u0154\u017B"}, // not UTF-8: two letters
        {"lacking \x81", "lacking \uFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        CaptureStdout();
        warningf("%s", c.given);
        logStream() << c.given << "\n";
        EXPECT_EQ(GetCapturedStdout(), std::string(c.written) + "\n" + c.written + "\n");
        ::testing::internal::CaptureStderr();
        dprintf("%s", c.given);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
    }
    // A fatal report too; the handler (and the panic screen) take the
    // message as it was made.
    CaptureStdout();
    EXPECT_FATAL(errorf("B\xb3\xb9" "d"), "B\xb3\xb9" "d");
    EXPECT_EQ(GetCapturedStdout(), "\nError: B\u0142\u0105d\n");
}

TEST(Log, FatalReportWithAndWithoutErrno)
{
    // The whole report on the output, and on the error stream apart from it:
    // a run whose output is redirected still shows what ended it.
    errno = 0;
    CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FATAL(errorf("x"), "x");
    EXPECT_EQ(GetCapturedStdout(), "\nError: x\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: x\n");

    CaptureStdout();
    EXPECT_FATAL(errorf("two\nlines"), "two\nlines");
    EXPECT_EQ(GetCapturedStdout(), "\nError:\ntwo\nlines\n");

    // A system error is named only where the caller says one failed: errno
    // left over from an earlier call is not the cause.
    errno = ENOENT;
    CaptureStdout();
    EXPECT_FATAL(errorf("bad value %s", "f"), "bad value f");
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out.find("because:"), std::string::npos) << out;

    setFatalCause(ENOENT);
    CaptureStdout();
    EXPECT_FATAL(errorf("missing %s", "f"), "missing f");
    out = GetCapturedStdout();
    EXPECT_NE(out.find("because: [2] "), std::string::npos) << out;
    CaptureStdout();
    EXPECT_FATAL(errorf("later"), "later");
    out = GetCapturedStdout();
    EXPECT_EQ(out.find("because:"), std::string::npos) << out;
    errno = 0;
    EXPECT_NE(g_logging.errorf_Line, 0);
}

namespace {
std::vector<ePanicCell> layout(const char* message)
{
    std::vector<ePanicCell> cells;
    panicLayout(message, [](void* ctx, const ePanicCell& c) { static_cast<std::vector<ePanicCell>*>(ctx)->push_back(c); },
                &cells);
    return cells;
}
} // namespace

TEST(Panic, TextLayout)
{
    std::vector<ePanicCell> cells = layout("0123456789012345678901234567890123456789");
    ASSERT_EQ(cells.size(), 8u + 40u);
    EXPECT_EQ(cells[0].column, 8);
    EXPECT_EQ(cells[0].row, 2);
    EXPECT_EQ(cells[0].code, 'p');
    EXPECT_EQ(cells[7].code, '.');
    EXPECT_EQ(cells[8 + 33].row, 5);
    EXPECT_EQ(cells[8 + 33].column, 33);
    EXPECT_EQ(cells[8 + 34].row, 6); // 34 columns, then 6 on the next row
    EXPECT_EQ(cells[8 + 34].column, 0);
    EXPECT_EQ(cells.back().column, 5);

    cells = layout("0123456789\nab c");
    ASSERT_EQ(cells.size(), 8u + 13u);
    EXPECT_EQ(cells[8 + 10].row, 6);
    EXPECT_EQ(cells[8 + 10].column, 0);
    EXPECT_EQ(cells.back().column, 3); // the space left column 2 empty

    int x0, y0, x1, y1;
    panicCellRect(0, 5, x0, y0, x1, y1);
    EXPECT_EQ(x0, 48);
    EXPECT_EQ(x1, 64);
    EXPECT_EQ(y0, 160);
    EXPECT_EQ(y1, 192);
}

TEST(Panic, FontGlyphs)
{
    auto glyph = [](int code) { return std::string(reinterpret_cast<const char*>(font8x16x128 + code * 16), 16); };
    const std::string blank(16, '\0');
    for (int code = 0; code <= 0x20; ++code)
        EXPECT_EQ(glyph(code), blank) << "code " << code;
    for (int code = 0x21; code <= 0x7E; ++code) {
        EXPECT_NE(glyph(code), blank) << "'" << char(code) << "'";
        for (int other = 0x21; other < code; ++other)
            EXPECT_NE(glyph(code), glyph(other)) << "'" << char(code) << "' looks like '" << char(other) << "'";
    }

    // Exact rows: row placement and bit 7 as the leftmost pixel.
    struct
    {
        char code;
        std::string rows;
    } cases[] = {
        {'|', std::string("\0\0", 2) + std::string(12, '\x10') + std::string("\0\0", 2)},
        {'-', std::string(7, '\0') + '\x7C' + std::string(8, '\0')},
        {'L', std::string("\0\0", 2) + std::string(10, '\x80') + '\xFE' + std::string(3, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glyph(c.code), c.rows) << "'" << c.code << "'";
}

namespace {
uint64_t g_now = 0;
uint64_t fakeClock() { return g_now; }
} // namespace

TEST(Platform, DeltaTimerInFrames)
{
    osTimeSource old = osSetTimeSource(&fakeClock);
    g_now = 1000;
    eDeltaTimer t;
    EXPECT_EQ(t.getNextDeltaTime(), 1.0f);
    g_now += osTicksPerSecond() / 2;
    EXPECT_FLOAT_EQ(t.getNextDeltaTime(), 15.0f);
    osSetTimeSource(old);
}

TEST(Platform, SquareRoot)
{
    EXPECT_EQ(eSqrt(0.0), 0.0);
    EXPECT_EQ(eSqrt(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    errno = 0;
    EXPECT_EQ(eSqrt(-4.0), 16.0);
    EXPECT_EQ(errno, 0); // no domain error left for a later fatal report
    EXPECT_NEAR(eSqrt(4.0), 2.0, 1e-6);
    EXPECT_NEAR(eSqrt(2.0f), 1.41421356f, 1e-6f);
    EXPECT_TRUE(std::isnan(eSqrt(std::nan(""))));
}

TEST(Platform, LoadingSemaphore)
{
    initLoadingSema();
    waitLoadingSema();
    EXPECT_FALSE(tryWaitLoadingSema()); // a second wait would block
    releaseLoadingSema();
    EXPECT_TRUE(tryWaitLoadingSema());
    releaseLoadingSema();
}

// A long holder hands the semaphore to a waiting drawer at each step and
// takes it back; without a waiter, or without holding it, a step costs
// nothing. The holds are timed per unbroken stretch.
TEST(Platform, LoadingSemaphoreYield)
{
    initLoadingSema();
    yieldLoadingSema(); // not held: nothing to hand over
    EXPECT_TRUE(tryWaitLoadingSema());
    yieldLoadingSema(); // held, nobody waiting: kept
    EXPECT_FALSE(tryWaitLoadingSema());

    std::atomic<int> frames{0};
    std::atomic<bool> stop{false};
    std::thread drawer([&] {
        while (!stop.load())
        {
            waitLoadingSema();
            ++frames;
            releaseLoadingSema();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    resetLoadingSemaHoldTimes();
    for (int step = 0; step < 5; ++step)
    {
        // While the holder keeps the semaphore the drawer cannot draw, so a
        // new frame shows that a step handed it over (and took it back).
        const int before = frames.load();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (frames.load() == before && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // a step of work
            yieldLoadingSema();
        }
        EXPECT_GT(frames.load(), before) << "step " << step;
        EXPECT_FALSE(tryWaitLoadingSema()); // held again
    }
    long long longest = 0, total = 0;
    releaseLoadingSema();
    loadingSemaHoldTimes(longest, total);
    stop = true;
    drawer.join();
    EXPECT_GT(total, 0);
    EXPECT_LT(longest, total); // the hold was broken into stretches
}
