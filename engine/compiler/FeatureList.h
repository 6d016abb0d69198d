// The member list of a class as the compiler knows it (ClassInfo): the
// script-visible features a native class declares through the "enum" message,
// or a script class's fields, functions and messages. The type model keeps one
// per resolved class type; the semantic passes search it and the diagnostics
// print it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct eTypeInfo;
class StxNode;

enum FeatureKind : short
{
    FK_PROP = 0,
    FK_MSG = 1,
    FK_STATUS = 2,
    FK_EVENT = 3,
    FK_CONST = 4,
    FK_GADGET = 5,
    FK_GLOBAL_GADGET = 6,
    FK_NODE = 7,
    FK_GLOBAL_NODE = 8,
    FK_FIELD = 9,
    FK_NATIVE_FNCT = 10,
    NUM_FEATURE_KINDS = 11
};

// Lookups select kinds by a mask: bit k stands for kind k.
enum : unsigned int
{
    FM_PROP = 1u << FK_PROP,
    FM_MSG = 1u << FK_MSG,
    FM_STATUS = 1u << FK_STATUS,
    FM_EVENT = 1u << FK_EVENT,
    FM_CONST = 1u << FK_CONST,
    FM_NATIVE_FNCT = 1u << FK_NATIVE_FNCT,
    FM_CALLABLE = FM_MSG | FM_STATUS | FM_NATIVE_FNCT // 0x406
};

// "prop", "msg", "status", "event", "const", "gadget", "global_gadget",
// "node", "global_node", "field", "native_fnct".
extern const char* const _FeatureDesciption[NUM_FEATURE_KINDS];

struct Feature
{
    FeatureKind kind;
    short type; // a Type code
    char* name; // owned
    // A property's member offset, a constant's value (an int or the bits of a
    // float), a native function's index in g_nativeMembers.fncts, or for a
    // message a script handles its owned list of accepted actor classes
    // (eArray<eString>*, may be null). Pointer-sized for that last use.
    intptr_t value;
    // A gadget or node property's class; the argument class of a message,
    // status or event.
    const eTypeInfo* typeInfo;
    union
    {
        bool b;
        int i;
        float f;
    } defaultValue; // a property's default; a str default is a position in TypeRegistry::_PropValueStringTable

    eArray<eString>* actorClasses() const { return reinterpret_cast<eArray<eString>*>(value); }
    void setActorClasses(eArray<eString>* l) { value = reinterpret_cast<intptr_t>(l); }
};

template <>
struct eIsRelocatable<Feature> : std::true_type
{
};

class FeatureList
{
public:
    explicit FeatureList(const eTypeInfo* ti = nullptr) : typeInfo(ti) {}
    ~FeatureList();
    FeatureList(const FeatureList&) = delete;
    FeatureList& operator=(const FeatureList&) = delete;

    // Appends a feature; a second one of the same kind, type, class and name
    // is fatal ("Class %s has duplicated feature '%s %s'.\n").
    Feature* add(FeatureKind kind, int type, const char* name, intptr_t value, const eTypeInfo* cls);
    // Sorts by name; features of one name keep the order they were added in.
    void resort();

    // One feature of that name (binary search), or null.
    Feature* findFeature(const char* name) const;
    // The binary search's hit when its kind is kind, else null (the other
    // features of that name are not looked at).
    Feature* findFeature(const char* name, FeatureKind kind) const;
    // The first feature of that name whose kind is in mask and whose argument
    // or property class is cls or, both given, a base class of cls.
    Feature* findFFeatureByTypeAndMask(const char* name, const eTypeInfo* cls, unsigned int mask) const;
    // "(float) or ()": the argument forms of the features named name whose
    // kind is in mask; empty for an unknown name.
    eString getFeaturePossibleArguments(const char* name, unsigned int mask) const;
    Feature* findConst(const char* name) const { return findFeature(name, FK_CONST); }

    // Listings for diagnostics, written to standard output.
    void dumpProps(const char* instName) const;
    void dumpEvents(const char* instName) const;
    void dumpStatusOrMsgOrProc() const;

    // A copy of list's features, their names in one block this list owns.
    // A message's accepted actor classes are not copied: list must have none.
    void copyFeaturesOf(const FeatureList& list, int room);

    eArray<Feature> features;
    const eTypeInfo* typeInfo; // the class whose features these are

private:
    // The names copyFeaturesOf made, freed together; every other name is
    // freed on its own.
    char* nameBlock = nullptr;
    size_t nameBlockSize = 0;
    bool ownsOnItsOwn(const char* name) const
    {
        return !nameBlock || uintptr_t(name) < uintptr_t(nameBlock) ||
               uintptr_t(name) >= uintptr_t(nameBlock) + nameBlockSize;
    }

    // The duplicate check's hash set of (kind, type, class, name) over the
    // whole array, so that a native class's hundreds of features are not
    // compared with each other: only a hit is checked by a scan. Made again
    // when the array's length changed other than through add().
    std::vector<size_t> keyHashes; // power of two slots, 0 empty
    int hashed = 0;   // the array's length the set stands for
    int keyCount = 0; // slots in use
    void insertKey(size_t h);
    void rehashKeys(size_t slots);
};
typedef FeatureList ClassInfo;

// The argument description of a message, status or event's argument class:
// "", "float", "float, float", "float, float, float", "str" or the class name.
eString describeArgClass(const eTypeInfo* cls);

int cmpFeatures(const void* a, const void* b);
Feature* findFeature(const char* name, Feature* features, int count);

