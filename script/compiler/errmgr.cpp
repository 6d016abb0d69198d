/*
 * Collects compile errors and turns them into one final report. A message from yyerror is held
 * back, because a more specific one from yyerror2 on the same line may replace it. Messages that
 * get through are printed at once and passed to errmgrNotify, which counts them and joins their
 * texts. errmgrEnd closes the phase; a message still held then is not in the count, so
 * yyerrorFlush has to come before it.
 */
#include "script/compiler/errmgr.h"

#include "core/FS.h"
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int errmgrNumWarnings = 0;

namespace {
eString g_message;
int g_numErrors = 0;
const char* g_masterFileName = "";

// The held parser message.
char g_lastErrorMsg[256];
// Doubles as the flag for a held message: null means none is waiting.
const char* g_lastFileName = nullptr;
int g_lastLineNo = 0;
int g_lastColumnNo = 0;

void report(const eString& message)
{
    cerrorf("%s\n", message.c_str());
    errmgrNotify(message.c_str());
}
} // namespace

// The parser's lookahead position, kept by the generated parser.
extern yyltype yylloc;

void errmgrBegin() {}

// The pointer is kept, not the text, so the name must stay valid until errmgrEnd has used it.
void errmgrSetMasterFileName(const char* name)
{
    g_masterFileName = name ? name : "";
}

const char* errmgrGetMasterFileName()
{
    return g_masterFileName;
}

int errmgrNumErrors()
{
    return g_numErrors;
}

// The first 19 texts are kept, the 20th is replaced by the "more" line, and later ones are just
// counted.
void errmgrNotify(const char* text)
{
    ++g_numErrors;
    if (g_numErrors < 20)
    {
        if (!g_message.isEmpty())
            g_message += "\n";
        g_message += text;
    }
    else if (g_numErrors == 20)
        g_message += "\n  --- more --- ";
}

void errmgrEnd(const char* phase)
{
    if (g_numErrors == 0)
        return;
    // Copied and cleared before errorfAt, since nothing after that call runs.
    eString report = g_message;
    int n = g_numErrors;
    g_message = eString();
    g_numErrors = 0;
    errorfAt("errmgr", 0, "%s\n\n%s - %i error(s)\n\nwhile compiling '%s'", report.c_str(), phase, n,
             g_masterFileName);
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
    if (!g_lastFileName)
        return;
    eString message = errmgrFormat(g_lastFileName, g_lastLineNo, g_lastColumnNo, g_lastErrorMsg);
    // Cleared before reporting, so the same message cannot be flushed twice.
    g_lastFileName = nullptr;
    report(message);
}

void yyerrorReset()
{
    g_lastFileName = nullptr;
}

void yyerror(const char* text)
{
    yyerrorFlush();
    std::snprintf(g_lastErrorMsg, sizeof g_lastErrorMsg, "%s", text);
    // A missing source becomes "" rather than null, as null would mark the message as not held.
    g_lastFileName = yylloc.source ? yylloc.source : "";
    g_lastLineNo = yylloc.first_line;
    g_lastColumnNo = yylloc.first_column;
}

void yyerror2(const yyltype& where, const char* format, ...)
{
    if (g_lastFileName)
    {
        if (g_lastLineNo != where.first_line)
            yyerrorFlush();
        else
            g_lastFileName = nullptr; // the specific message replaces the generic one
    }
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report(errmgrFormat(where.source, where.first_line, where.first_column, text));
}

// Warnings have a count of their own, which errmgrEnd neither reads nor resets.
void panicOnWarnings()
{
    if (errmgrNumWarnings > 0)
        errorf("Too many warnings, %i.", errmgrNumWarnings);
}
