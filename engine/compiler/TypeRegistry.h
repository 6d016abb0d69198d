// The type model's shared registries: the interned ExtType records of the
// standard codes, of native classes, of script classes and of their arrays,
// and the table of string property defaults. They outlive one compilation
// and serve every script of a level; the interpreter names types by their
// position here and the class model resolves its node slots against them.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/compiler/ExtType.h"

struct eTypeInfo;
class eRefCounter;
struct yyltype;

class TypeRegistry
{
public:
    // Builds the standard types; does nothing while they are built. The next
    // call after freeStaticData builds them again.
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

    // Gives a class reference its member list (compiling its script when it
    // names one that is not loaded yet).
    static void resolveDependent(ExtType* t);
    // Resolves every class reference of the shared list, including those
    // added on the way.
    static void resolveDependencies();

    static ExtType _StdExtTypesStorage[23];
    static ExtType* _StdExtTypesRemap[23];
    // Interned once for the program (freeStaticData empties it); the list is
    // never destroyed, so its records are not orphaned by the list's own
    // destructor at exit.
    static eArray<ExtType*>& _OtherExtTypes;
    static ExtType* _NullExtType;
    static eArray<eString> _PropValueStringTable;
    // The position of text in the table, added when it is not there yet.
    static int addPropValueString(const char* text);
    static const eString& getPropValueStringByIndex(int index);
};
