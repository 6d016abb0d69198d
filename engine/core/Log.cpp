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
#include <iostream>

namespace {

// Every report is formatted into a stack buffer of this size; longer texts
// are cut.
const int kFormatBuffer = 10240;

// The one place where the log's text leaves the program: the standard
// output, flushed on both sides so that it keeps its order with the error
// stream and with a panic that ends the process.
void writeToLog(const char* text, size_t n)
{
    std::fflush(stdout);
    std::fwrite(text, 1, n, stdout);
    std::fflush(stdout);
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
    osReport(buf);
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
    std::fflush(stdout);
    std::printf("\nError:%c%s\n", std::strchr(message, '\n') ? '\n' : ' ', message);
    std::fflush(stdout);
    const bool apart = !osReportSharesStdout();
    if (apart)
    {
        osReport("Error: ");
        osReport(message);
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
