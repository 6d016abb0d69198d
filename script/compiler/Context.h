// Context: the compiler's working state. This is the part of it that the
// scanner and the preprocessor use: the symbol table (names to tokens), the
// string table of interned literals and the list of included files. The
// configuration readers make a bare context for these alone.
#pragma once

#include "core/String.h"
#include "script/compiler/Token.h"

#include <string>
#include <unordered_map>
#include <vector>

class Context
{
public:
    // Fills the symbol table with the base type names, "return" and the
    // keywords.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Symbol* getSymbol(const char* name);
    // Enters a name (a later entry hides an earlier one of the same name).
    Symbol* putSymbol(const char* name, int token);
    // Always a new entry; returns the stored characters.
    const char* putString(const char* text);

    Symbol* returnSymbol;
    eArray<eString> includedFiles;

private:
    std::unordered_map<std::string, Symbol*> m_symbols;
    std::vector<Symbol*> m_allSymbols;
    std::vector<char*> m_strings;
};

extern const char* const _TypeNames[23]; // type codes 1..22
