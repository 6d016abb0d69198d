// The compiler's error manager: messages are counted and collected during a
// phase; errmgrEnd stops the program with one report when any came.
#pragma once

#include "script/compiler/Token.h"

void errmgrBegin();
void errmgrSetMasterFileName(const char* name);
const char* errmgrGetMasterFileName();
void errmgrNotify(const char* text);
void errmgrEnd(const char* phase);
int errmgrNumErrors();
// An error at a position: printed in red and counted.
void yyerror2(const yyltype& where, const char* format, ...) __attribute__((format(printf, 2, 3)));
