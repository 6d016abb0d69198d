/*
 * Gathers error messages in one program-wide state until errmgrEnd reports them together. yyerror
 * only holds its message: a later flush reports it, or a yyerror2 on the same line drops it.
 * Reported messages are printed, then counted through errmgrNotify. A held message is not yet
 * counted, so it must be flushed before errmgrEnd to be part of the phase's report.
 */
#include "engine/compiler/errmgr.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// The error manager's state. It lives as long as the program: each
// compilation names its master file, and each phase's end reports the
// gathered messages and clears them.
struct ErrmgrState
{
    eString message;
    int numErrors = 0;
    int numWarnings = 0; // the compiler reports no warnings of its own
    const char* masterFileName = "";

    // The held parser message.
    char lastErrorMsg[256] = {};
    // Null means that no message is held.
    const char* lastFileName = nullptr;
    int lastLineNo = 0;
    int lastColumnNo = 0;
};
ErrmgrState g_errmgr;

void report(const eString& message)
{
    cerrorf("%s\n", message.c_str());
    errmgrNotify(message.c_str());
}
} // namespace

// The parser's lookahead position, kept by the generated parser.
extern yyltype yylloc;

void errmgrBegin() {}

void errmgrSetMasterFileName(const char* name)
{
    // Only the pointer is kept, so the name must stay valid until the last errmgrEnd that prints
    // it.
    g_errmgr.masterFileName = name ? name : "";
}

const char* errmgrGetMasterFileName()
{
    return g_errmgr.masterFileName;
}

int errmgrNumErrors()
{
    return g_errmgr.numErrors;
}

void errmgrNotify(const char* text)
{
    ++g_errmgr.numErrors;
    // With 25 errors the report shows 19 texts, then the "more" marker once, and errmgrEnd still
    // gives 25 as the count.
    if (g_errmgr.numErrors < 20)
    {
        if (!g_errmgr.message.isEmpty())
            g_errmgr.message += "\n";
        g_errmgr.message += text;
    }
    else if (g_errmgr.numErrors == 20)
        g_errmgr.message += "\n  --- more --- ";
}

void errmgrEnd(const char* phase)
{
    if (g_errmgr.numErrors == 0)
        return;
    // Copied out and cleared first because errorfAt does not come back here; a later phase then
    // starts from zero.
    eString report = g_errmgr.message;
    int n = g_errmgr.numErrors;
    g_errmgr.message = eString();
    g_errmgr.numErrors = 0;
    errorfAt("errmgr", 0, "%s\n\n%s - %i error(s)\n\nwhile compiling '%s'", report.c_str(), phase, n,
             g_errmgr.masterFileName);
}

eString errmgrFormat(const char* source, int line, int column, const char* text)
{
    char message[4096];
    std::snprintf(message, sizeof message, "%s%s(%i,%i):  %s", eFS::getLocalCommonPath().c_str(),
                  source ? source : "", line, column, text);
    return eString(message);
}

void yyerrorFlush()
{
    if (!g_errmgr.lastFileName)
        return;
    eString message = errmgrFormat(g_errmgr.lastFileName, g_errmgr.lastLineNo, g_errmgr.lastColumnNo, g_errmgr.lastErrorMsg);
    g_errmgr.lastFileName = nullptr;
    report(message);
}

void yyerrorReset()
{
    g_errmgr.lastFileName = nullptr;
}

void yyerror(const char* text)
{
    yyerrorFlush();
    std::snprintf(g_errmgr.lastErrorMsg, sizeof g_errmgr.lastErrorMsg, "%s", text);
    // An empty name stands in for a null source, since null would mark the message as not held.
    g_errmgr.lastFileName = yylloc.source ? yylloc.source : "";
    g_errmgr.lastLineNo = yylloc.first_line;
    g_errmgr.lastColumnNo = yylloc.first_column;
}

void yyerror2(const yyltype& where, const char* format, ...)
{
    if (g_errmgr.lastFileName)
    {
        if (g_errmgr.lastLineNo != where.first_line)
            yyerrorFlush();
        else
            g_errmgr.lastFileName = nullptr; // the specific message replaces the generic one
    }
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report(errmgrFormat(where.source, where.first_line, where.first_column, text));
}

void panicOnWarnings()
{
    if (g_errmgr.numWarnings > 0)
        errorf("Too many warnings, %i.", g_errmgr.numWarnings);
}
