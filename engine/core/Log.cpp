#include "engine/core/Log.h"
#include "engine/core/ReportCount.h"
#include "engine/core/LogCause.h"

#include "platform/os/os.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <string>
#include <iostream>

namespace {

// Every report is formatted into a stack buffer of this size; longer texts
// are cut.
const int kFormatBuffer = 10240;

// The log is UTF-8. What reaches it is UTF-8 already or, where it comes
// from the game's own messages and data (node and file names, lines of its
// text files), 8-bit text in code page 1250: a byte that does not begin a
// whole UTF-8 sequence is read as that code page's character (one it lacks
// as U+FFFD), so that a Polish letter reads as itself and no line of the
// log is broken UTF-8.
const char16_t kCodePage1250[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The length of the whole, shortest-form UTF-8 sequence at p (n bytes
// left), or 0 when none begins there.
size_t utf8SequenceAt(const unsigned char* p, size_t n)
{
    const unsigned c = p[0];
    size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        len = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        len = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    }
    if (len == 0 || n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    return len;
}

void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
        return;
    }
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
}

// text as the log's UTF-8 (see kCodePage1250); ASCII comes back as it is.
std::string inUtf8(const char* text, size_t n)
{
    std::string out;
    out.reserve(n);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;)
    {
        if (p[i] < 0x80)
        {
            out += char(p[i++]);
            continue;
        }
        if (const size_t len = utf8SequenceAt(p + i, n - i))
        {
            out.append(text + i, len);
            i += len;
            continue;
        }
        appendUtf8(out, kCodePage1250[p[i++] - 0x80]);
    }
    return out;
}

bool isAscii(const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// The one place where the log's text leaves the program: the standard
// output, flushed on both sides so that it keeps its order with the error
// stream and with a panic that ends the process.
void writeToLog(const char* text, size_t n)
{
    std::fflush(stdout);
    if (isAscii(text, n))
        std::fwrite(text, 1, n, stdout);
    else
    {
        const std::string utf8 = inUtf8(text, n);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    }
    std::fflush(stdout);
}

// The error stream's share of the log, in the same UTF-8.
void reportInUtf8(const char* text)
{
    const size_t n = std::strlen(text);
    if (isAscii(text, n))
        osReport(text);
    else
        osReport(inUtf8(text, n).c_str());
}

void writeLine(const char* text)
{
    writeToLog(text, std::strlen(text));
    writeToLog("\n", 1);
}

// The fatal handler, the panic screen's drawing and the counts of warnings
// and survivable errors: set and read from any thread, for the length of the
// program.
struct LogLocalState
{
    std::atomic<ePanicScreenHook> panicHook{nullptr};
    std::atomic<eFatalHandler> fatalHandler{nullptr};
    std::atomic<unsigned int> errorCount{0};
    std::atomic<unsigned int> warningCount{0};
    std::atomic<int> fatalCause{0}; // set by setFatalCause, taken by the next fatal report
};
LogLocalState g_logLocal;

[[noreturn]] void defaultFatalHandler(const char* message)
{
    if (ePanicScreenHook hook = g_logLocal.panicHook.exchange(nullptr))
        hook(message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

LogState g_logging;

void dprintf(const char* format, ...)
{
    char buf[kFormatBuffer];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    reportInUtf8(buf);
}

#define E_REPORT_LINE(format)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        char buf[kFormatBuffer];                                                                                       \
        va_list ap;                                                                                                    \
        va_start(ap, format);                                                                                          \
        std::vsnprintf(buf, sizeof buf, format, ap);                                                                   \
        va_end(ap);                                                                                                    \
        writeLine(buf);                                                                                                \
    } while (0)

void informationf(const char* format, ...) { E_REPORT_LINE(format); }
void warningf(const char* format, ...)
{
    ++g_logLocal.warningCount;
    E_REPORT_LINE(format);
}
void cerrorf(const char* format, ...)
{
    ++g_logLocal.errorCount;
    E_REPORT_LINE(format);
}

unsigned int reportedErrorCount()
{
    return g_logLocal.errorCount.load();
}

unsigned int reportedWarningCount()
{
    return g_logLocal.warningCount.load();
}

#undef E_REPORT_LINE

namespace {
// Every character written to the log stream goes out through writeToLog.
class LogStreamBuf : public std::streambuf
{
protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        writeToLog(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        writeToLog(s, size_t(n));
        return n;
    }
};
} // namespace

void logWrite(const char* text)
{
    writeToLog(text, std::strlen(text));
}

std::ostream& logStream()
{
    // Lives as long as the program: dumps may run while it ends.
    static LogStreamBuf* buf = new LogStreamBuf;
    static std::ostream* stream = new std::ostream(buf);
    return *stream;
}

namespace {

[[noreturn]] void fatalReport(const char* format, va_list ap)
{
    const int cause = g_logLocal.fatalCause.exchange(0);
    char message[kFormatBuffer];
    std::vsnprintf(message, sizeof message, format, ap);

    // The whole report on the standard output (the log), and on the error
    // stream too when that is apart: a run whose output goes to a file still
    // shows what ended it where the user looks.
    // The report in the log's UTF-8; the fatal handler and the panic screen
    // take the message as it was made.
    const std::string shown = inUtf8(message, std::strlen(message));
    std::fflush(stdout);
    std::printf("\nError:%c%s\n", std::strchr(message, '\n') ? '\n' : ' ', shown.c_str());
    std::fflush(stdout);
    const bool apart = !osReportSharesStdout();
    if (apart)
    {
        osReport("Error: ");
        osReport(shown.c_str());
        osReport("\n");
    }
    if (cause != 0)
    {
        char because[512];
        std::snprintf(because, sizeof because, "because: [%i] %s\n", cause, std::strerror(cause));
        std::fputs(because, stdout);
        if (apart)
            osReport(because);
    }
    std::fflush(stdout);
    dcolorNormal();
    eLogf_Exit();
    panic(message);
}

} // namespace

void setFatalCause(int err)
{
    g_logLocal.fatalCause = err;
}

void errorfInnerf(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    fatalReport(format, ap);
}

void errorfAt(const char* file, int line, const char* format, ...)
{
    g_logging.errorf_File = file;
    g_logging.errorf_Line = line;
    va_list ap;
    va_start(ap, format);
    fatalReport(format, ap);
}

// The host layer's fatal errors end through the engine's report like every
// other, so tests catch them and the game shows the panic screen.
void installHostFatalHandler()
{
    osSetFatalHandler([](const char* file, int line, const char* message) { errorfAt(file, line, "%s", message); });
}

eFatalHandler setFatalHandler(eFatalHandler handler)
{
    return g_logLocal.fatalHandler.exchange(handler);
}

eFatalHandler getFatalHandler()
{
    return g_logLocal.fatalHandler.load();
}

void panic(const char* message)
{
    if (eFatalHandler h = g_logLocal.fatalHandler.load())
        h(message);
    defaultFatalHandler(message);
}

void setPanicScreenHook(ePanicScreenHook hook)
{
    g_logLocal.panicHook = hook;
}

ePanicScreenHook getPanicScreenHook()
{
    return g_logLocal.panicHook.load();
}

void panicLayoutText(const char* text, int& column, int& row, void (*put)(void*, const ePanicCell&), void* ctx)
{
    for (const char* p = text; *p; ++p)
    {
        if (*p == '\n')
        {
            column = 0;
            ++row;
            continue;
        }
        if (column >= PANIC_COLUMNS)
        {
            column = 0;
            ++row;
        }
        unsigned char code = static_cast<unsigned char>(*p);
        if (code >= 0x21 && code <= 0x7F)
            put(ctx, ePanicCell{column, row, static_cast<char>(code)});
        ++column;
    }
}

void panicLayout(const char* message, void (*put)(void*, const ePanicCell&), void* ctx)
{
    int column = 8, row = 2;
    panicLayoutText("panic...", column, row, put, ctx);
    column = 0;
    row = 5;
    panicLayoutText(message, column, row, put, ctx);
}

void panicCellRect(int column, int row, int& x0, int& y0, int& x1, int& y1)
{
    x0 = PANIC_CELL_W * (column + PANIC_MARGIN_CELLS);
    x1 = PANIC_CELL_W * (column + PANIC_MARGIN_CELLS + 1);
    y0 = PANIC_CELL_H * row;
    y1 = PANIC_CELL_H * (row + 1);
}

void setErrorfThrowExceptionMode(bool on)
{
    g_logging.doesErrorfThrowException = on;
}

void eLogf_setLogName(const char* name)
{
    std::snprintf(g_logging.__LogName, sizeof g_logging.__LogName, "%s", name ? name : "");
}

void eLogf_setDefaultLogPath(const char* path)
{
    std::snprintf(g_logging.defaultLogPath, sizeof g_logging.defaultLogPath, "%s", path ? path : "");
}

void eLogf_Init(char*, bool)
{
    if (g_logging.__LogName[0] == 0)
        std::snprintf(g_logging.__LogName, sizeof g_logging.__LogName, "%s", g_logging.defaultLogPath);
}

// The log is the standard output and the error stream: nothing is written
// to a file, and syncing writes out what is buffered.
void eLogf_Sync()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

void eLogf_Exit()
{
    eLogf_Sync();
}

// No colours: a colour change only writes out what was reported before it,
// so that a report and the output around it keep their order.
void dcolorDRed() { eLogf_Sync(); }
void dcolorRed() { eLogf_Sync(); }
void dcolorBlue() { eLogf_Sync(); }
void dcolorGreen() { eLogf_Sync(); }
void dcolorYellow() { eLogf_Sync(); }
void dcolorNormal() { eLogf_Sync(); }
void dcolorWhite() { eLogf_Sync(); }

namespace {
std::ostream& flushIfStdout(std::ostream& s)
{
    if (&s == &std::cout)
        s.flush();
    return s;
}
} // namespace

std::ostream& enormal(std::ostream& s) { return flushIfStdout(s); }
std::ostream& ewhite(std::ostream& s) { return flushIfStdout(s); }
std::ostream& edred(std::ostream& s) { return flushIfStdout(s); }
std::ostream& edgreen(std::ostream& s) { return flushIfStdout(s); }
std::ostream& edblue(std::ostream& s) { return flushIfStdout(s); }
std::ostream& edcyan(std::ostream& s) { return flushIfStdout(s); }
std::ostream& edyellow(std::ostream& s) { return flushIfStdout(s); }
std::ostream& ered(std::ostream& s) { return flushIfStdout(s); }
std::ostream& egreen(std::ostream& s) { return flushIfStdout(s); }
std::ostream& eblue(std::ostream& s) { return flushIfStdout(s); }
std::ostream& ecyan(std::ostream& s) { return flushIfStdout(s); }
std::ostream& emagenta(std::ostream& s) { return flushIfStdout(s); }
std::ostream& eyellow(std::ostream& s) { return flushIfStdout(s); }

std::ostream& eendl(std::ostream& s)
{
    flushIfStdout(s);
    s << '\n';
    return flushIfStdout(s);
}

void theWXExtLogger_start() {}
void theWXExtLogger_end() {}
void reportBug() {}
