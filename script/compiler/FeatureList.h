// The member list of a class as the compiler knows it (ClassInfo): the
// script-visible features a native class declares through the "enum" message,
// or a script class's fields, functions and messages. The type model keeps one
// per resolved class type; the semantic passes fill and search it.
#pragma once

#include "core/Array.h"

struct eTypeInfo;
class eString;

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
    FK_NATIVE_FNCT = 10
};

struct Feature
{
    FeatureKind kind;
    short type; // a Type code
    char* name; // owned
    int value;
    const eTypeInfo* typeInfo;
    int defaultValue;
    // A message's accepted sender classes ("." the actor itself); null:
    // any sender. Owned.
    eArray<eString>* senders = nullptr;
};

class FeatureList
{
public:
    explicit FeatureList(const eTypeInfo* ti = nullptr) : typeInfo(ti) {}
    // Orders the features by name (byte order), keeping the order of equal
    // names.
    void resort();
    ~FeatureList();
    FeatureList(const FeatureList&) = delete;
    FeatureList& operator=(const FeatureList&) = delete;

    eArray<Feature> features;
    const eTypeInfo* typeInfo; // the class whose features these are
};
typedef FeatureList ClassInfo;
