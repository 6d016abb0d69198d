#include "engine/compiler/scan.h"

#include "engine/compiler/ParseContext.h"
#include "engine/compiler/Preprocessor.h"

// The parser's globals (the generated parser defines them).
extern YYSTYPE yylval;
extern yyltype yylloc;

namespace {
// The scanner's context, set for each compilation, and the preprocessor of
// the file open, which lives from its opening to scannerCloseFile.
struct ScanState
{
    ParseContext* context = nullptr;
    Preprocessor* preprocessor = nullptr;
};
ScanState g_scan;
} // namespace

void scannerSetContext(ParseContext* context)
{
    g_scan.context = context;
}

ParseContext* scannerGetContext()
{
    return g_scan.context;
}

void scannerOpenFile(const char* path)
{
    scannerCloseFile();
    g_scan.preprocessor = new Preprocessor(g_scan.context, path);
}

void scannerOpenText(const char* name, const char* text, long long size)
{
    scannerCloseFile();
    g_scan.preprocessor = new Preprocessor(g_scan.context, name, text, size);
}

void scannerCloseFile()
{
    delete g_scan.preprocessor;
    g_scan.preprocessor = nullptr;
}

Preprocessor* scannerGetPreprocessor()
{
    return g_scan.preprocessor;
}

int yylex()
{
    if (!g_scan.preprocessor)
        return 0;
    return g_scan.preprocessor->getToken(yylval, yylloc);
}

void scannerSetReturnToken(int token)
{
    if (g_scan.context && g_scan.context->returnSymbol)
        g_scan.context->returnSymbol->token = token;
}

Symbol* putSymbol(const char* name, int token)
{
    return g_scan.context->putSymbol(name, token);
}

const char* putString(const char* text)
{
    return g_scan.context->putString(text);
}
