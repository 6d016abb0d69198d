// Context: the compiler's working state. This part holds the symbol table
// (names to tokens), the string table of interned literals, the list of
// included files and the type model's shared registries. The configuration
// readers make a bare context for the tables alone.
#pragma once

#include "core/String.h"
#include "script/compiler/SymbolTable.h"

class ExtType;
class StxNode;
struct eTypeInfo;
class eRefCounter;
struct yyltype;
class FeatureList;
typedef FeatureList ClassInfo;

class Context
{
public:
    // Builds the standard types (once per level) and fills the symbol table
    // with the base type names, "return" and the keywords.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void initSymbolTable();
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

    // --- The type model's shared registries --------------------------------
    // They outlive one compilation and serve every script of a level; the
    // next context after freeStaticData builds them again.
    static void initStdExtTypes();
    static ExtType* createNullExtType();
    static ExtType* findExtType(const char* name);
    static ExtType* findExtType(const eTypeInfo* ti, eRefCounter* script);
    static ExtType* lookupRefType(const yyltype* loc, const char* name, const eTypeInfo* ti);
    static ExtType* convertClassInfoToExtType(ClassInfo* ci, eRefCounter* script);
    static ExtType* getExtTypeFromTypeInfoScriptDims(const eTypeInfo* ti, eRefCounter* script, int dims);
    static ExtType* getArrayType(ExtType* t, int n);
    static ExtType* convertTypeDeclToExtType(const eTypeInfo* decl);
    static void resolveStdExtType(ExtType* t);
    static int findExtTypeIdx(const ExtType* t);
    static void freeStaticData();
    // Script paths in type names: the file system's normalisation to lower
    // case with forward slashes; the second form drops the last four
    // characters (the ".def").
    static eString standardizeUnixFilePath(eString path);
    static eString standardizeUnixFilePathAndRemoveExt(eString path);

    static ExtType _StdExtTypesStorage[23];
    static ExtType* _StdExtTypesRemap[23];
    static eArray<ExtType*> _OtherExtTypes;
    static ExtType* _NullExtType;
    static eArray<eString> _PropValueStringTable;
};

template <>
struct eIsRelocatable<Context::ParsedDependency> : std::true_type
{
};
