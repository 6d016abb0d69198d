// The type model: the Type codes every value type of the script language has
// (shared by the compiler, the bytecode, native declarations and the data
// stack), and ExtType, the compiler's resolved type of an expression, field,
// parameter or return value. ExtType objects are interned in TypeRegistry's static
// registries: one object per distinct type, so types compare by identity, and
// a type's position in TypeRegistry::_OtherExtTypes is how bytecode names it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/compiler/FeatureList.h"
#include "engine/compiler/Token.h"

struct eTypeInfo;
class Script;

enum Type : int
{
    T_ERROR = 0,
    T_VOID = 1,
    T_BOOL = 2,
    T_BYTE = 3,
    T_SHORT = 4,
    T_INT = 5,
    T_FLOAT = 6,
    T_GADGET = 7,
    T_NODE = 8,
    T_ACTOR = 9,
    T_OBJECT = 10,
    T_CHAR = 11,
    T_WCHAR = 12,
    T_STR = 13,
    T_WSTR = 14,
    T_VEC2F = 15,
    T_VEC3F = 16,
    T_VEC4F = 17,
    T_PT2F = 18,
    T_PT3F = 19,
    T_PLANEF = 20,
    T_LINEF = 21,
    T_QUATF = 22,
    T_REF = 23,
    T_ARRAY = 24,
    T_LIST = 25,
    NUM_TYPES = 26,
    NUM_STD_TYPES = 23 // codes with a standard ExtType: 0 to 22
};

// Names of the codes ("<error>", "void", ... "list").
extern const char* const _TypeDescription[NUM_TYPES];
// Data-stack cells a value occupies; 255 for a type without width.
extern const unsigned char _TypeWidths[NUM_TYPES];

// Values of these are reference-counted strings or references and need the
// string or reference variants of the load, store and pop instructions.
inline bool isStrable(int t)
{
    return t == T_STR || t == T_WSTR;
}
inline bool isRefable(int t)
{
    return t == T_REF || t == T_ARRAY;
}

class ExtType
{
public:
    ExtType();
    // A plain record of one code under a name (tests, functions built by hand).
    ExtType(Type type, const char* name);
    ~ExtType();
    ExtType(const ExtType&) = delete;
    ExtType& operator=(const ExtType&) = delete;

    // "actor <script>", "c++ gadget|node|class <name>", "???", "<elem>[]" or
    // the code's name.
    eString toString() const;
    // False for a class reference that lacks its type record or member list.
    bool isResolved() const;
    // Forgets the cached array type (which belongs to the shared list).
    void freeArrayTypes() { _arrayType = nullptr; }

    yyltype _loc;
    eString _name;
    Type _type;
    const eTypeInfo* _typeInfo;
    ClassInfo* _classInfo; // owned
    eRef<eRefCounter> _script; // the compiled Script of a script class
    ExtType* _arrayType;
    ExtType* _elemType;
};

// What the type model needs of the script runtime and of the native-class
// reader, installed by them at start-up. Every hook may be left null: a
// script's name and path then come out empty and no member list is made.
// The four hooks that take or give a script pass it as eRefCounter*, not as
// Script*. A type counts its script (ExtType::_script), and counting needs
// the eRefCounter inside the Script; reaching it from a Script* is a
// derived-to-base conversion, which needs Script's complete class with its
// bases (State, StateRecord in script/classes, above the compiler). A
// forward declaration of Script names the type but cannot convert or count
// it, so the compiler keeps the counted object and the installers, which
// see Script whole, convert it back.
struct ExtTypeHooks
{
    // The name and the source path of a compiled Script.
    eString (*scriptName)(eRefCounter* script) = nullptr;
    eString (*scriptPath)(eRefCounter* script) = nullptr;
    // The member list of a native class (the "enum" answer) and of a script.
    ClassInfo* (*extractFeatures)(const eTypeInfo* ti) = nullptr;
    ClassInfo* (*extractScriptFeatures)(eRefCounter* script) = nullptr;
    // Loads or compiles the script at path (with its ".def"); null when it
    // cannot be had.
    eRefCounter* (*factoryScript)(const eString& path) = nullptr;
    // Run when the static data is freed: the runtime forgets its links to
    // the types being deleted.
    void (*freeStaticData)() = nullptr;
};
extern ExtTypeHooks theExtTypeHooks;
