// Reflected property descriptors: one per published member of a class, in
// the class's type record. A class's table lists only what the class itself
// adds; inherited properties are found through the parent records, and a
// subclass's descriptor hides a parent's of the same name. The same tables
// drive XML loading, deep copies and the links between flow-diagram objects.
//
// Declaring a table:
//   static const ePropDesc s_props[] = {
//       ePropDesc::field("_score", PT_INT, E_OFFSETOF(eMyClass, _score)),
//       ePropDesc::input("exit", &eMyClass::exit),
//       ePropDesc::output("out", E_OFFSETOF(eMyClass, out)),
//   };
//   E_TYPE_IMPL(eMyClass, eParent, 0x1234, TYPE_CLASS, handler, s_props, E_COUNTOF(s_props))
#pragma once

#include "engine/core/String.h"

#include <cstddef>

class eObject;
class eRefCounter;
class eAttribute;
class eINgEnumDesc;
struct eTypeInfo;

enum ePropKind : int
{
    PROP_NONE = 0,   // an empty slot
    PROP_FIELD = 2,  // a stored value at the descriptor's offset
    PROP_INPUT = 3,  // an entry point for events: the method handles them
    PROP_OUTPUT = 4, // an eNgOutput member at the descriptor's offset
};

// A base type in the low five bits, plus PT_ARRAY for an eArray of items of
// that type.
enum ePropType : int
{
    PT_VOID = 0,
    PT_BOOL = 1,
    PT_INT = 2,
    PT_QUAT = 3,
    PT_FLOAT = 4,
    PT_FLOAT2 = 5,
    PT_FLOAT3 = 6,
    PT_FLOAT4 = 7,
    PT_STRING = 8,
    PT_OBJECTREF = 9, // eRef<eRefCounter>; the type argument is the class
    PT_ENUM = 10,     // int; the type argument is the enumeration descriptor
    PT_WEAKPTR = 11,  // uncounted pointer; the type argument is the class
    PT_RGB_ALPHA_4UB = 12,
    PT_RGB_ALPHA_4F = 13,
    PT_RGB_3UB = 14,
    PT_COLOR3F = 15, // three floats r, g, b
    PT_ALPHA_UB = 16,
    PT_ALPHA_F = 17,
    PT_INTERVAL = 18,
    PT_COUNT = 19,
    PT_TIME = 20,
    PT_BOX = 21,
    PT_BITMAP = 22,
    PT_MODEL = 23,
    PT_SOUND = 24,
    PT_NUM_TYPES = 25,

    PT_BASE_MASK = 0x1F,
    PT_ARRAY = 0x20,
};

constexpr ePropType operator|(ePropType a, ePropType b)
{
    return ePropType(int(a) | int(b));
}
constexpr ePropType propBaseType(int type)
{
    return ePropType(type & PT_BASE_MASK);
}
constexpr bool propIsArray(int type)
{
    return (type & PT_ARRAY) != 0;
}
// Only these base types carry values (and so can be array items, be loaded,
// copied and cloned); the others are names only.
constexpr bool propCarriesValue(int baseType)
{
    return (baseType >= PT_BOOL && baseType <= PT_WEAKPTR) || baseType == PT_COLOR3F;
}

// One row of the type table: the name used in XML files and warnings, and the
// size of one array item (0 for the types that carry no value). Strings,
// object references and weak pointers are pointer-sized on this host.
struct ePropTypeDesc
{
    const char* name;
    int size;
};
extern const ePropTypeDesc g_propTypesDescs[PT_NUM_TYPES];
// A type's name for reports: its table name ("?" past the table), "[]"
// added for an array.
eString propTypeName(int type);

typedef void (eObject::*ePropMethod)();

// The byte offset of a member, for field and output descriptors.
#define E_OFFSETOF(Class, member) int(offsetof(Class, member))
#define E_COUNTOF(table) int(sizeof(table) / sizeof((table)[0]))

struct ePropDesc
{
    ePropKind kind;
    ePropType type;
    int offset;
    eString name;
    // The class (eTypeInfo) of objectRef and weakPtr fields, the enumeration
    // descriptor (eINgEnumDesc) of enum fields, otherwise null.
    const void* typeArg;
    ePropMethod method;    // inputs only
    eAttribute* attribute; // editor hint, or null
    // Set: the field's value lives here, outside any object (a field that a
    // run-time type extension publishes from another block of memory), and
    // offset is unused. Null for every member field.
    unsigned char* location;

    ePropDesc()
        : kind(PROP_NONE), type(PT_VOID), offset(0), typeArg(nullptr), method(nullptr), attribute(nullptr),
          location(nullptr)
    {
    }
    ePropDesc(ePropKind kind_, ePropType type_, int offset_, const char* name_, const void* typeArg_ = nullptr,
              ePropMethod method_ = nullptr, eAttribute* attribute_ = nullptr)
        : kind(kind_), type(type_), offset(offset_), name(name_), typeArg(typeArg_), method(method_),
          attribute(attribute_), location(nullptr)
    {
    }

    static ePropDesc field(const char* name, ePropType type, int offset, const void* typeArg = nullptr,
                           eAttribute* attribute = nullptr)
    {
        return ePropDesc(PROP_FIELD, type, offset, name, typeArg, nullptr, attribute);
    }
    template <class C>
    static ePropDesc input(const char* name, void (C::*handler)())
    {
        return ePropDesc(PROP_INPUT, PT_VOID, 0, name, nullptr, static_cast<ePropMethod>(handler));
    }
    static ePropDesc output(const char* name, int offset)
    {
        return ePropDesc(PROP_OUTPUT, PT_VOID, offset, name);
    }

    const eTypeInfo* getClassArg() const { return static_cast<const eTypeInfo*>(typeArg); }
    const eINgEnumDesc* getEnumDesc() const { return static_cast<const eINgEnumDesc*>(typeArg); }
    // Where the value (or the output) lies in obj.
    unsigned char* addressIn(eObject* obj) const
    {
        return location ? location : reinterpret_cast<unsigned char*>(obj) + offset;
    }
    // Runs an input's handler on the target.
    void invoke(eObject* target) const;

    // The name without one leading '_'.
    eString getDisplayName() const;

    // Lookups through obj's own type record (getType) and then its parents;
    // the first match in declaration order wins. Kind and type must match
    // exactly (the array flag included); names are case-sensitive.
    static const ePropDesc* getPropDescByName(const eObject* obj, const char* name, ePropKind kind, ePropType type);
    static const ePropDesc* getOutputByName(const eObject* obj, const char* name, ePropType type);
    static const ePropDesc* getInputByName(const eObject* obj, const char* name, ePropType type);
    // The first field of that name, whatever its type.
    static const ePropDesc* getFieldByName(const eObject* obj, const char* name);
};

// One connection of an output.
struct eNgLink
{
    eRefCounter* target; // not counted
    const ePropDesc* input;
    eNgLink* next;
};

// An output member of a flow-diagram object: its connections, in the order
// they were added. Firing posts one event per connection to theNgEventSys.
class eNgOutput
{
public:
    eNgLink* links;
    bool firing; // true while fire runs

    eNgOutput() : links(nullptr), firing(false) {}
    ~eNgOutput();
    eNgOutput(const eNgOutput&) = delete;
    eNgOutput& operator=(const eNgOutput&) = delete;

    // Appends a connection to target's input and returns it.
    eNgLink* addEvent(eRefCounter* target, const ePropDesc* input);
    // Posts one event per connection, in list order, due now.
    void fire();
};
