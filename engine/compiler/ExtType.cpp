/*
 * Interns the compiler's types: the lookups search one shared list and append a record when none
 * matches, so two types can be compared by address. initStdExtTypes fills the list with the
 * standard types, later lookups add native classes, script classes and arrays, and
 * resolveDependencies gives class records their member lists through the hooks. Until
 * freeStaticData empties the list, records are only appended, which keeps every position valid.
 * After that, initStdExtTypes can build the registry again.
 */
#include "engine/compiler/ExtType.h"

#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/compiler/TypeRegistry.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

const char* const _TypeDescription[NUM_TYPES] = {
    "<error>", "void", "bool", "byte", "short", "int",    "float", "gadget", "node",  "actor", "object", "char", "wchar",
    "str",     "wstr", "vec2f", "vec3f", "vec4f", "pt2f", "pt3f",  "planef", "linef", "quatf", "ref",    "array", "list"};

// Indexed by Type code, so the order must follow the enum. A vec3f (16) takes 3 cells and a quatf
// (22) takes 4, while a string, reference or array takes 1.
const unsigned char _TypeWidths[NUM_TYPES] = {255, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                              1,   1, 2, 3, 4, 2, 3, 4, 3, 4, 1, 1, 255};

ExtTypeHooks theExtTypeHooks;

ExtType TypeRegistry::_StdExtTypesStorage[23];
// Leads from a code to the record in use: codes 7 to 10 go to interned native class records, the
// others to their own storage slot.
ExtType* TypeRegistry::_StdExtTypesRemap[23];
namespace
{
// Constant-initialised and never destroyed: the type records stay reachable
// through the list to the end of the program.
union TypeListState
{
    eArray<ExtType*> list;
    constexpr TypeListState() : list() {}
    ~TypeListState() {}
};
TypeListState g_typeList;
} // namespace
eArray<ExtType*>& TypeRegistry::_OtherExtTypes = g_typeList.list;
ExtType* TypeRegistry::_NullExtType = nullptr;
eArray<eString> TypeRegistry::_PropValueStringTable;

ExtType::ExtType()
    : _type(T_ERROR), _typeInfo(nullptr), _classInfo(nullptr), _arrayType(nullptr), _elemType(nullptr)
{
    std::memset(&_loc, 0, sizeof _loc);
}

ExtType::ExtType(Type type, const char* name) : ExtType()
{
    _type = type;
    _name = name;
}

// Only the member list is owned here. Array and element types are records of their own in the
// shared list, so deleting them here would free them twice.
ExtType::~ExtType()
{
    delete _classInfo;
    freeArrayTypes();
}

eString ExtType::toString() const
{
    if (_type == T_REF)
    {
        // The script is tested first because a script class may also carry the Actor type record;
        // the other order would print it as a native class.
        if (_script)
            return eString("actor ") + (theExtTypeHooks.scriptName ? theExtTypeHooks.scriptName(_script) : eString());
        if (_typeInfo)
        {
            static const eTypeInfo* gadget = eTypeInfo::getTypeInfoByName("Gadget");
            static const eTypeInfo* node = eTypeInfo::getTypeInfoByName("eNode");
            const char* what = "c++ class ";
            if (gadget && _typeInfo->isSpecializationOf(gadget))
                what = "c++ gadget ";
            else if (node && _typeInfo->isSpecializationOf(node))
                what = "c++ node ";
            return eString(what) + _typeInfo->name;
        }
        return "???";
    }
    if (_type == T_ARRAY)
        return (_elemType ? _elemType->toString() : eString()) + "[]";
    if (_type >= 0 && _type < NUM_TYPES)
        return _TypeDescription[_type];
    return "???";
}

bool ExtType::isResolved() const
{
    // Only class references can be unresolved. An array passes even while its element class still
    // lacks a member list.
    return _type != T_REF || (_typeInfo && _classInfo);
}

// --- The shared registries -------------------------------------------------------------

void TypeRegistry::initStdExtTypes()
{
    // _NullExtType is set last, so it marks a finished set-up. freeStaticData clears it, and the
    // next call then builds everything again.
    if (_NullExtType)
        return;
    for (int code = 0; code < NUM_STD_TYPES; ++code)
    {
        _StdExtTypesStorage[code]._type = Type(code);
        _StdExtTypesStorage[code]._name = _TypeDescription[code];
        _StdExtTypesRemap[code] = &_StdExtTypesStorage[code];
    }
    // The class keywords stand for the native classes, so that "actor" and
    // "Actor" name one type.
    _StdExtTypesRemap[T_NODE] = lookupRefType(nullptr, "eNode", eTypeInfo::getTypeInfoByName("eNode"));
    _StdExtTypesRemap[T_GADGET] = lookupRefType(nullptr, "Gadget", eTypeInfo::getTypeInfoByName("Gadget"));
    _StdExtTypesRemap[T_ACTOR] = lookupRefType(nullptr, "Actor", eTypeInfo::getTypeInfoByName("Actor"));
    _StdExtTypesRemap[T_OBJECT] =
        lookupRefType(nullptr, "eRefCounter", eTypeInfo::getTypeInfoByName("eRefCounter"));
    resolveStdExtType(_StdExtTypesRemap[T_NODE]);
    resolveStdExtType(_StdExtTypesRemap[T_GADGET]);
    resolveStdExtType(_StdExtTypesRemap[T_ACTOR]);
    resolveStdExtType(_StdExtTypesRemap[T_OBJECT]);
    // In a list that started empty, the four class records already hold positions 0 to 3. The
    // identity check keeps them from being added twice, and the other standard records follow in
    // code order.
    for (int code = 0; code < NUM_STD_TYPES; ++code)
        if (findExtTypeIdx(_StdExtTypesRemap[code]) < 0)
            _OtherExtTypes.add(_StdExtTypesRemap[code]);
    _NullExtType = createNullExtType();
}

// Null is a class reference with a member list of its own, so it needs no resolving. It stays out
// of the shared list, which is why freeStaticData deletes it separately.
ExtType* TypeRegistry::createNullExtType()
{
    ExtType* t = new ExtType();
    t->_type = T_REF;
    t->_name = "<null>";
    t->_typeInfo = eTypeInfo::getTypeInfoByName("eObject");
    t->_classInfo = new FeatureList(t->_typeInfo);
    return t;
}

ExtType* TypeRegistry::findExtType(const char* name)
{
    for (ExtType* t : _OtherExtTypes)
        if (t->_name == name)
            return t;
    return nullptr;
}

// Both parts must match: script classes can share the Actor type record, and only the script tells
// them apart. A native class is found with a null script.
ExtType* TypeRegistry::findExtType(const eTypeInfo* ti, eRefCounter* script)
{
    for (ExtType* t : _OtherExtTypes)
        if (t->_typeInfo == ti && t->_script.get() == script)
            return t;
    return nullptr;
}

// The name alone decides. When it is already interned, loc and ti are ignored and the record comes
// back as it was first made.
ExtType* TypeRegistry::lookupRefType(const yyltype* loc, const char* name, const eTypeInfo* ti)
{
    if (ExtType* t = findExtType(name))
        return t;
    ExtType* t = new ExtType();
    t->_type = T_REF;
    t->_typeInfo = ti;
    t->_name = name;
    if (loc)
        t->_loc = *loc;
    _OtherExtTypes.add(t);
    return t;
}

eString TypeRegistry::standardizeUnixFilePath(eString path)
{
    eString s = eFS::standardizeFilePath(path, eFS::LCO_LOWER);
    s.replace('\\', '/');
    return s;
}

eString TypeRegistry::standardizeUnixFilePathAndRemoveExt(eString path)
{
    eString s = standardizeUnixFilePath(path);
    // Drops the last four characters whatever they are: "scripts/door.def" becomes "scripts/door".
    // A path of four characters or fewer gives an empty name.
    return s.left(s.length() > 4 ? s.length() - 4 : 0);
}

// Takes ownership of ci: it ends up in the record or is deleted. A record that was interned by
// name earlier is filled in place, so pointers already held to it stay good.
ExtType* TypeRegistry::convertClassInfoToExtType(ClassInfo* ci, eRefCounter* script)
{
    eString key;
    if (script)
        key = standardizeUnixFilePathAndRemoveExt(theExtTypeHooks.scriptPath ? theExtTypeHooks.scriptPath(script)
                                                                              : eString());
    else if (ci && ci->typeInfo)
        key = ci->typeInfo->name;
    ExtType* t = lookupRefType(nullptr, key.c_str(), nullptr);
    if (!t->_classInfo)
    {
        t->_typeInfo = ci ? ci->typeInfo : nullptr;
        t->_classInfo = ci;
        t->_type = T_REF;
        t->_name = key;
        t->_script = script;
    }
    else if (ci != t->_classInfo)
        delete ci; // the type keeps the list it had; this one has no owner
    return t;
}

ExtType* TypeRegistry::getExtTypeFromTypeInfoScriptDims(const eTypeInfo* ti, eRefCounter* script, int dims)
{
    ExtType* t = findExtType(ti, script);
    if (!t)
    {
        ClassInfo* ci = nullptr;
        if (script)
            ci = theExtTypeHooks.extractScriptFeatures ? theExtTypeHooks.extractScriptFeatures(script) : nullptr;
        else
            ci = theExtTypeHooks.extractFeatures ? theExtTypeHooks.extractFeatures(ti) : nullptr;
        // A fresh list stands in when extraction gives nothing, so the record still has a member
        // list and is not taken for an unresolved one.
        if (!ci)
            ci = new FeatureList(ti);
        t = convertClassInfoToExtType(ci, script);
    }
    return getArrayType(t, dims);
}

// Each step follows or creates the cached array type, so "int" with n = 2 yields "int[]" and then
// "int[][]", the same records on every call. With n = 0 the type itself comes back, and null stays
// null.
ExtType* TypeRegistry::getArrayType(ExtType* t, int n)
{
    for (int i = 0; i < n && t; ++i)
    {
        if (!t->_arrayType)
        {
            ExtType* a = new ExtType();
            a->_type = T_ARRAY;
            a->_name = t->_name + "[]";
            a->_elemType = t;
            _OtherExtTypes.add(a);
            t->_arrayType = a;
        }
        t = t->_arrayType;
    }
    return t;
}

ExtType* TypeRegistry::convertTypeDeclToExtType(const eTypeInfo* decl)
{
    // A declaration is either a small type code stored in the pointer or the address of a real
    // type record. The value 5 gives the int record, 8 gives the eNode class, and a null pointer
    // is code 0, the error type.
    uintptr_t code = reinterpret_cast<uintptr_t>(decl);
    if (code < NUM_TYPES)
    {
        // Codes 23 to 25 have no standard type: a native declaration that
        // names them is broken, not a type to index past the table with.
        if (code >= NUM_STD_TYPES)
            errorf("bad native type descriptor %i.", int(code));
        return _StdExtTypesRemap[code];
    }
    ExtType* t = findExtType(decl->name);
    if (!t)
        t = lookupRefType(nullptr, decl->name, decl);
    // A record interned by name alone may have no member list yet, so it is extracted on first
    // use.
    if (!t->_classInfo && theExtTypeHooks.extractFeatures)
        t->_classInfo = theExtTypeHooks.extractFeatures(decl);
    return t;
}

void TypeRegistry::resolveStdExtType(ExtType* t)
{
    // Does nothing when a list exists, so calling it again is harmless. With no hook installed the
    // type stays unresolved, and resolveDependencies can pick it up later.
    if (!t->_classInfo && t->_typeInfo && theExtTypeHooks.extractFeatures)
        t->_classInfo = theExtTypeHooks.extractFeatures(t->_typeInfo);
}

int TypeRegistry::findExtTypeIdx(const ExtType* t)
{
    for (int i = 0; i < _OtherExtTypes.count; ++i)
        if (_OtherExtTypes[i] == t)
            return i;
    return -1;
}

void TypeRegistry::freeStaticData()
{
    for (ExtType* t : _OtherExtTypes)
    {
        t->freeArrayTypes();
        // Standard records live in the static array and must not be deleted; the rest came from
        // new. Deletion order does not matter, since no destructor follows a link to another type.
        if (t < _StdExtTypesStorage || t >= _StdExtTypesStorage + NUM_STD_TYPES)
            delete t;
    }
    _OtherExtTypes.empty();
    delete _NullExtType;
    _NullExtType = nullptr;
    // The types are already gone at this point, so the hook may drop its pointers to them but must
    // not follow them.
    if (theExtTypeHooks.freeStaticData)
        theExtTypeHooks.freeStaticData();
    _PropValueStringTable.empty();
    for (int code = 0; code < NUM_STD_TYPES; ++code)
    {
        _StdExtTypesRemap[code] = nullptr;
        _StdExtTypesStorage[code]._name = eString();
        _StdExtTypesStorage[code].freeArrayTypes();
    }
}

void TypeRegistry::resolveDependent(ExtType* t)
{
    if (!t || t->_type != T_REF || t->_classInfo)
        return;
    if (t->_typeInfo)
    {
        resolveStdExtType(t);
        return;
    }
    // A script class: load or compile its script once.
    if (!t->_script && theExtTypeHooks.factoryScript)
        t->_script = theExtTypeHooks.factoryScript(t->_name + ".def");
    t->_typeInfo = eTypeInfo::getTypeInfoByName("Actor");
    // Loading the script can already have filled this record through convertClassInfoToExtType, so
    // the list is tested again before it is assigned.
    if (!t->_classInfo && t->_script && theExtTypeHooks.extractScriptFeatures)
        t->_classInfo = theExtTypeHooks.extractScriptFeatures(t->_script);
}

void TypeRegistry::resolveDependencies()
{
    // Scripts compiled on the way add types: the length is read again.
    for (int i = 0; i < _OtherExtTypes.length(); ++i)
    {
        ExtType* t = _OtherExtTypes[i];
        // The second test also skips a class that has members but no native type record, which
        // isResolved alone would report as open.
        if (t->isResolved() || t->_classInfo)
            continue;
        resolveDependent(t);
    }
}
