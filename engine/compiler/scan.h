// The parser's side of the scanner: one source is parsed at a time, through
// the current preprocessor of the current context (both program-wide).
#pragma once

class ParseContext;
class Preprocessor;

void scannerSetContext(ParseContext* context);
ParseContext* scannerGetContext();
// Opens a preprocessor on path (a "?" path is inline text) and makes it
// current.
void scannerOpenFile(const char* path);
// Opens a preprocessor on text already in memory; name stands for the file.
void scannerOpenText(const char* name, const char* text, long long size);
void scannerCloseFile();
Preprocessor* scannerGetPreprocessor();
// The next token into the parser's yylval and yylloc.
int yylex();
// From the next scan on, the word "return" yields token.
void scannerSetReturnToken(int token);
// Entries in the current context's symbol and string tables.
struct Symbol;
Symbol* putSymbol(const char* name, int token);
const char* putString(const char* text);
