// Reporting: debug traces, information, warnings, survivable errors and the
// fatal error that ends on the panic screen.
#pragma once

#include <ostream>

// dprintf(const char*, ...) sits beside POSIX's dprintf(int, const char*, ...);
// the first argument tells them apart.
void dprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void informationf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warningf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void cerrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// How many survivable errors (cerrorf) were reported so far, so that a
// caller can name the file a reader's errors came from.
unsigned int reportedErrorCount();
// The log's own text as it is, no line end added: a report written in pieces
// (a dump's columns, a line ended later), in order with the reports above.
void logWrite(const char* text);
// The log as a stream, for dumps written with operator<<. Unbuffered, so its
// text keeps its place among the other reports.
std::ostream& logStream();

// The fatal report. Each call site records its file and line (not printed)
// in g_logging.
[[noreturn]] void errorfInnerf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void errorfAt(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define errorf(...) errorfAt(__FILE__, __LINE__, __VA_ARGS__)

// What happens after the report. The default handler draws the panic screen
// (through the hook that the application layer installs) and ends the process with
// status 1. Tests install a handler that throws. A handler must not return.
typedef void (*eFatalHandler)(const char* message);
eFatalHandler setFatalHandler(eFatalHandler handler); // null restores the default
eFatalHandler getFatalHandler();

// The panic screen: runs the fatal handler with the message; never returns.
[[noreturn]] void panic(const char* message);

// Drawing of the panic screen, installed by the application layer at start-up.
// Called once by the default fatal handler with the message.
typedef void (*ePanicScreenHook)(const char* message);
void setPanicScreenHook(ePanicScreenHook hook);
ePanicScreenHook getPanicScreenHook();

// Layout of the panic screen's text: 34 columns of 16 x 32 pixel cells with a
// left margin of 3 cells; "panic..." at column 8 of row 2, the message from
// column 0 of row 5. Only the codes 0x21 to 0x7F are drawn.
struct ePanicCell
{
    int column;
    int row;
    char code;
};
enum
{
    PANIC_COLUMNS = 34,
    PANIC_CELL_W = 16,
    PANIC_CELL_H = 32,
    PANIC_MARGIN_CELLS = 3
};
// Lays out the title and the message; calls put for every cell that is drawn.
void panicLayout(const char* message, void (*put)(void* ctx, const ePanicCell& cell), void* ctx);
// Lays out one text from (column, row); returns the position after it.
void panicLayoutText(const char* text, int& column, int& row, void (*put)(void* ctx, const ePanicCell& cell),
                     void* ctx);
// Screen rectangle of a cell, in 640 x 480 pixels with y downwards.
void panicCellRect(int column, int row, int& x0, int& y0, int& x1, int& y1);

// The built-in 8 x 16 font: glyph g, row r is byte 16g + r; bit 7 is the
// leftmost pixel.
extern const unsigned char font8x16x128[128 * 16];

void setErrorfThrowExceptionMode(bool on);

// The reporting's state. It lives as long as the program: every fatal report
// records its call site, the options name the log once at start-up.
struct LogState
{
    // The call site of the last fatal report.
    const char* errorf_File = nullptr;
    int errorf_Line = 0;
    bool doesErrorfThrowException = false;
    // The log file name; no log file is written.
    char __LogName[128] = "";
    // The default log path, supplied by the game shell.
    char defaultLogPath[128] = "";
};
extern LogState g_logging;

// The calls that would act on an open log file.
void eLogf_setLogName(const char* name);
void eLogf_Init(char* unused, bool unusedFlag);
void eLogf_Sync();
void eLogf_Exit();
// The default log path, supplied by the game shell.
void eLogf_setDefaultLogPath(const char* path);

// Console colours: none are used; these only flush.
void dcolorDRed();
void dcolorRed();
void dcolorBlue();
void dcolorGreen();
void dcolorYellow();
void dcolorNormal();
void dcolorWhite();
std::ostream& enormal(std::ostream& s);
std::ostream& ewhite(std::ostream& s);
std::ostream& edred(std::ostream& s);
std::ostream& edgreen(std::ostream& s);
std::ostream& edblue(std::ostream& s);
std::ostream& edcyan(std::ostream& s);
std::ostream& edyellow(std::ostream& s);
std::ostream& ered(std::ostream& s);
std::ostream& egreen(std::ostream& s);
std::ostream& eblue(std::ostream& s);
std::ostream& ecyan(std::ostream& s);
std::ostream& emagenta(std::ostream& s);
std::ostream& eyellow(std::ostream& s);
std::ostream& eendl(std::ostream& s);

// Tool hooks with no effect.
void theWXExtLogger_start();
void theWXExtLogger_end();
void reportBug();
