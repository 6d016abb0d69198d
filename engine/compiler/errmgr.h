// The compiler's diagnostics. Errors are never returned to callers: they are
// counted and collected during a phase (parse, the semantic checks, code
// generation), and errmgrEnd stops the program with one report when any came.
// Every message has the form "<common path><source>(<line>,<column>):  <text>".
#pragma once

#include "engine/compiler/Token.h"

void errmgrBegin();
void errmgrSetMasterFileName(const char* name);
const char* errmgrGetMasterFileName();
// Counts one error; the first 19 texts of a phase are kept for the report.
void errmgrNotify(const char* text);
// Stops the program with the phase's report when it counted any error.
void errmgrEnd(const char* phase);
int errmgrNumErrors();

// The parser's syntax error: held back until the next message, so that a
// specific message of an error rule on the same line replaces it.
void yyerror(const char* text);
// An error at a position: printed and counted at once (a held message on an
// earlier line is reported first; one on the same line is dropped).
void yyerror2(const yyltype& where, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Reports the held message, if any.
void yyerrorFlush();
// Forgets a held message without reporting it (a parse that was abandoned).
void yyerrorReset();

// Forms "<common path><source>(<line>,<column>):  <text>", at most 4 KB.
eString errmgrFormat(const char* source, int line, int column, const char* text);

// Stops the program when the compiler counted warnings; it reports none of
// its own, so the count stays 0.
void panicOnWarnings();
