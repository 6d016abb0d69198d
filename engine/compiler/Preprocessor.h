// Preprocessor: the token source of the script parser and of the INI-style
// data readers. On top of one Scanner per source file it executes three
// directives introduced by '#': "define" (a name standing for one token),
// "include" (another file read in place) and "macro" (a named token sequence
// with parameters, overloaded by their number, with ## pasting).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/compiler/Scanner.h"
#include "engine/compiler/SymbolTable.h"

#include <utility>

class ParseContext;

class Macro : public eRefCounter
{
public:
    eString name;
    eArray<eString> params;
    eArray<Token> body;

    // name "/" count "(" [" " params joined by ", " " "] ")"
    eString tag() const;
};

class MacroExpandContext : public eRefCounter
{
public:
    eArray<eArray<Token>> args;
    eRef<Macro> macro;
    int bodyPos = 0;
    int argIndex = -1; // the argument being copied out
    int argPos = 0;

    // The next token of the expansion (parameters replaced), or false.
    bool next(Token& out);
};

template <>
struct eIsRelocatable<eArray<Token>> : std::true_type
{
};

struct Definition
{
    eString name;
    Token token;
};
template <>
struct eIsRelocatable<Definition> : std::true_type
{
};

class Preprocessor : public Tokenizer
{
public:
    Preprocessor(ParseContext* context, const char* path);
    // Reads text already in memory; name stands for the file in messages and
    // is the base of relative includes.
    Preprocessor(ParseContext* context, const char* name, const char* text, long long size);
    ~Preprocessor() override;
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    int getToken(YYSTYPE& value, yyltype& loc) override;
    const char* getName() override { return current->getName(); }
    int getLine() override { return current->getLine(); }
    void dumpInfo(std::ostream& os) override;
    void restart() override;
    // Stops the program with the message, the current file and line and the
    // token (may be null).
    [[noreturn]] virtual void error(const char* message, Token* token);

    // name unchanged when it holds a separator, else in base's directory.
    static eString buildFileName(const eString& base, eString name);

    // In definition order.
    eArray<Definition> definitions;
    eArray<eRef<Macro>> macros;

private:
    int rawToken(Token& t);     // from the readers, following includes back; 0 at the end
    bool nextToken(Token& t);   // expansions first, then the readers; false at the end
    bool fetch(Token& t);       // a token after directives, definitions and macros
    void directive();
    void parseMacro();
    bool startExpansion(const Token& nameToken);
    void pasteTokens(MacroExpandContext* ctx, Token& t);
    Symbol* pastedName(const char* name);
    const Definition* findDefinition(const char* name) const;
    void addMacro(Macro* m);

    Scanner* mainScanner;
    eArray<Scanner*> includeScanners;
    eArray<Tokenizer*> includeStack;
    int includeReplay;
    Tokenizer* current;
    eArray<eRef<MacroExpandContext>> expansions;
    ParseContext* context;
    Token pending; // a token read ahead and given back
    bool hasPending;
    // Bounds of macro work in one pass: invocations being read inside the
    // arguments of others, and tokens made by expansions.
    int argDepth;
    long long expandedTokens;
    bool expansionStopped;
    // Names of the definitions (the entry's token is the list position) and
    // of the macros, so that an identifier is looked up once, not compared
    // with every definition.
    SymbolTable defIndex;
    SymbolTable macroNames;
};
