/*
 * Supplies the runtime's type tables, display texts and shared type records. Both tables are
 * indexed by Type code, so their entries must stay in the order of the enum.
 */
#include "script/runtime/ExtType.h"

#include "core/Object.h"
#include "core/Gadget.h"
#include "script/runtime/Script.h"
#include "scene/Node.h"

// For example, vec3f (16) takes 3 cells and quatf (22) takes 4, while void takes none.
const unsigned char _TypeWidths[T_COUNT] = {255, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1,   1, 2, 3, 4, 2, 3, 4, 3, 4, 1, 1, 255};

const char* const _TypeDescription[T_COUNT] = {
    "<error>", "void", "bool",  "byte",  "short", "int",  "float",  "gadget", "node",
    "actor",   "object", "char", "wchar", "str", "wstr", "vec2f", "vec3f", "vec4f",
    "pt2f",    "pt3f", "planef", "linef", "quatf", "ref", "array", "list"};

// Arrays recurse into their element, so an array of int arrays reads "int[][]". For a reference,
// the script takes precedence over the native class record.
eString ExtType::toString() const
{
    if (_type == T_ARRAY)
        return (_elemType ? _elemType->toString() : eString("???")) + "[]";
    if (_type == T_REF)
    {
        if (_script)
            return eString("actor ") + _script->getName();
        if (_typeInfo)
        {
            const char* kind = _typeInfo->isSpecializationOf(&Gadget::_TypeInfo) ? "c++ gadget "
                               : _typeInfo->isSpecializationOf(&eNode::_TypeInfo) ? "c++ node "
                                                                                    : "c++ class ";
            return eString(kind) + _typeInfo->name;
        }
        return "???";
    }
    if (_type >= 0 && _type < T_COUNT)
        return _TypeDescription[_type];
    return "???";
}

// The list is built on first use, so static initialisers elsewhere can call this too.
eArray<ExtType*>& scriptTypeList()
{
    static eArray<ExtType*> list;
    return list;
}

ExtType* stdExtType(Type code)
{
    static ExtType types[T_REF];
    if (code < 0 || code >= T_REF)
        return nullptr;
    ExtType& t = types[code];
    // An empty name means the record is not filled in yet. Later calls return the same address, so
    // records can be compared by pointer.
    if (t._name.isEmpty())
    {
        t._type = code;
        t._name = _TypeDescription[code];
    }
    return &t;
}
