/*
 * Connects the generated parser to the preprocessor that supplies its tokens. One context and at
 * most one open preprocessor are held at a time. The context must be set before a file or text is
 * opened, because it is handed to the preprocessor on construction.
 */
#include "script/compiler/scan.h"

#include "script/compiler/Context.h"
#include "script/compiler/Preprocessor.h"

// The parser's globals (the generated parser defines them).
extern YYSTYPE yylval;
extern yyltype yylloc;

namespace {
Context* g_context = nullptr;
Preprocessor* g_preprocessor = nullptr;
} // namespace

void scannerSetContext(Context* context)
{
    g_context = context;
}

Context* scannerGetContext()
{
    return g_context;
}

// Closing first frees the preceding preprocessor, whose pointer would otherwise be overwritten.
void scannerOpenFile(const char* path)
{
    scannerCloseFile();
    g_preprocessor = new Preprocessor(g_context, path);
}

void scannerOpenText(const char* name, const char* text, long long size)
{
    scannerCloseFile();
    g_preprocessor = new Preprocessor(g_context, name, text, size);
}

void scannerCloseFile()
{
    delete g_preprocessor;
    g_preprocessor = nullptr;
}

Preprocessor* scannerGetPreprocessor()
{
    return g_preprocessor;
}

// Without an open source it returns 0, the parser's end of input.
int yylex()
{
    if (!g_preprocessor)
        return 0;
    return g_preprocessor->getToken(yylval, yylloc);
}

// Changes the existing symbol in place, so no second "return" entry is made.
void scannerSetReturnToken(int token)
{
    if (g_context && g_context->returnSymbol)
        g_context->returnSymbol->token = token;
}

Symbol* putSymbol(const char* name, int token)
{
    return g_context->putSymbol(name, token);
}

const char* putString(const char* text)
{
    return g_context->putString(text);
}
