// Value types as the runtime sees them: the small Type codes that bytecode,
// native declarations and the data-stack layout share, their cell widths, and
// the type records (ExtType) that functions and casts name.
//
// The compiler owns the full type model (its interning, member lists and
// source locations); the runtime needs only the fields below, under the same
// names, and the shared list by whose positions bytecode names a type.
#pragma once

#include "core/Array.h"
#include "core/String.h"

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
    T_COUNT = 26
};

// Cells a value of each code takes on the data stack; 255 for the codes
// that have no values (error and list).
extern const unsigned char _TypeWidths[T_COUNT];
extern const char* const _TypeDescription[T_COUNT];

inline int typeWidth(int code)
{
    if (code < 0 || code >= T_COUNT || _TypeWidths[code] == 255)
        return 0;
    return _TypeWidths[code];
}
inline bool isRefableType(int code) { return code == T_REF || code == T_ARRAY; }
inline bool isStrableType(int code) { return code == T_STR || code == T_WSTR; }
// Object references of every kind: gadget, node, actor, object, ref, array.
inline bool isObjectType(int code) { return (code >= T_GADGET && code <= T_OBJECT) || code == T_REF || code == T_ARRAY; }

class ExtType
{
public:
    ExtType() = default;
    ExtType(Type t, const char* name) : _name(name), _type(t) {}

    Type getType() const { return _type; }
    int width() const { return typeWidth(_type); }
    // The display text: "actor <script>", "c++ gadget <class>", ...
    eString toString() const;

    eString _name;
    Type _type = T_ERROR;
    const eTypeInfo* _typeInfo = nullptr; // class references: the class record
    Script* _script = nullptr;            // script classes: the script (held by the compiler)
    ExtType* _arrayType = nullptr;
    ExtType* _elemType = nullptr;         // arrays: the element type
};

// The shared type list: the operand of `cast`, `new` and `new_array` is a
// position in it. It only grows while a level runs.
eArray<ExtType*>& scriptTypeList();

// One interned record per base code 0-22 (gadget, node, actor and object are
// plain codes here), for functions built outside the compiler.
ExtType* stdExtType(Type code);
