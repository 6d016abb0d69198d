// The front end's working state: the symbol table (names to tokens), the
// string table of interned literals, the list of included files and the
// dependencies the parser met. The preprocessor, the scanner and the parser
// work on it alone, so the configuration readers make one of these for the
// tables without the compiler's back end.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/compiler/SymbolTable.h"

class StxNode;

class ParseContext
{
public:
    // Builds the standard types (once per level) and enters "return"; the
    // base type names and the keywords are shared by every context.
    ParseContext();
    ParseContext(const ParseContext&) = delete;
    ParseContext& operator=(const ParseContext&) = delete;

    void initSymbolTable();
    // The context's most recent entry of that name, else the base type name
    // or keyword, else null.
    Symbol* getSymbol(const char* name);
    // Enters a name (a later entry hides an earlier one of the same name).
    Symbol* putSymbol(const char* name, int token);
    // Always a new entry; returns the stored characters.
    const char* putString(const char* text);

    // The parser reports every import (isImport) and every actor reference
    // declaration with its qualified name (a chain of identifiers); they are
    // kept, joined with ".", for resolving once the parse is done.
    void addDependency(StxNode* qualifiedName, bool isImport);
    struct ParsedDependency
    {
        eString name;
        bool isImport;
    };

    SymbolTable symbolTable;
    SymbolTable stringTable;
    Symbol* returnSymbol;
    eArray<eString> includedFiles;
    eArray<ParsedDependency> parsedDependencies;
};

template <>
struct eIsRelocatable<ParseContext::ParsedDependency> : std::true_type
{
};
