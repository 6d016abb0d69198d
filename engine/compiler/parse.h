// Parsing one script source into its syntax tree.
#pragma once

#include "engine/compiler/Token.h"

class ParseContext;
class StxNode;

// The caller has made context current (scannerSetContext). Parses the source
// at path (a "?" path is inline text) as one diagnostics phase: any error
// stops the program with the phase's report. Returns the tree: the imports in
// source order followed by the class or actor declaration; the caller owns it.
StxNode* parserParse(ParseContext* context, const char* path);
// The same over text in memory; name stands for the file in messages and is
// the base of relative includes.
StxNode* parserParseText(ParseContext* context, const char* name, const char* text, long long size);

// The tree of the last successful parse.
extern StxNode* _Root;
// The position of the parser's lookahead token (where a syntax error is).
extern yyltype yylloc;
