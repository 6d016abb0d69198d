#include "script/compiler/errmgr.h"

#include "core/FS.h"
#include "core/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {
eString g_message;
int g_numErrors = 0;
const char* g_masterFileName = "";
} // namespace

void errmgrBegin() {}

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
    eString report = g_message;
    int n = g_numErrors;
    g_message = eString();
    g_numErrors = 0;
    errorfAt("errmgr", 0, "%s\n\n%s - %i error(s)\n\nwhile compiling '%s'", report.c_str(), phase, n,
             g_masterFileName);
}

void yyerror2(const yyltype& where, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char message[8192];
    std::snprintf(message, sizeof message, "%s%s(%i,%i):  %s", eFS::getLocalCommonPath().c_str(),
                  where.source ? where.source : "", where.first_line, where.first_column, text);
    cerrorf("%s\n", message);
    errmgrNotify(message);
}
