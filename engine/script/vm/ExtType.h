// Value types as the runtime sees them. The type model (the Type codes, their
// cell widths and names, and the interned ExtType records) belongs to the
// compiler; the runtime adds the small queries its decoder and interpreter
// ask of a code, and the shared list by whose positions bytecode names a type.
#pragma once

#include "engine/compiler/ExtType.h"

#include "engine/core/Array.h"

class Script;

constexpr int T_COUNT = NUM_TYPES;

// Cells a value of the code takes on the data stack; 0 for codes without
// values (error, list) and for codes outside the table.
inline int typeWidth(int code)
{
    if (code < 0 || code >= T_COUNT || _TypeWidths[code] == 255)
        return 0;
    return _TypeWidths[code];
}
inline bool isRefableType(int code) { return isRefable(code); }
inline bool isStrableType(int code) { return isStrable(code); }
// Object references of every kind: gadget, node, actor, object, ref, array.
inline bool isObjectType(int code) { return (code >= T_GADGET && code <= T_OBJECT) || code == T_REF || code == T_ARRAY; }

inline int extTypeWidth(const ExtType* t) { return t ? typeWidth(t->_type) : 0; }
// The compiled script class a type names, or null.
Script* extTypeScript(const ExtType* t);

// The shared type list: the operand of `cast`, `new` and `new_array` is a
// position in it. It only grows while a level runs.
eArray<ExtType*>& scriptTypeList();

// One record per base code 0-22 (gadget, node, actor and object as plain
// codes), for functions built outside the compiler.
ExtType* stdExtType(Type code);
