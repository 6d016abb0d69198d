/*
 * Collects what a native class offers to scripts and finds it again by name. extractFeatures runs
 * the class's handler with an ExtractEnumMsg visitor, whose callbacks put each feature in through
 * FeatureList::add, and then sorts the list. Lookups use binary search, so a list that has grown
 * must go through resort before it is searched. A hash set beside the features makes the duplicate
 * test in add cheap. String defaults are kept as positions in TypeRegistry's shared string table.
 */
#include "engine/compiler/FeatureList.h"

#include "engine/compiler/ExtractEnumMsg.h"

#include "engine/core/FloatPair.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Object.h"
#include "engine/core/String2.h"
#include "engine/compiler/TypeRegistry.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/StxNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

// Indexed by FeatureKind, so the order must follow that enum.
const char* const _FeatureDesciption[NUM_FEATURE_KINDS] = {"prop",          "msg",  "status",      "event",
                                                           "const",         "gadget", "global_gadget", "node",
                                                           "global_node",   "field", "native_fnct"};

FeatureHooks theFeatureHooks;

FeatureList::~FeatureList()
{
    for (Feature& f : features)
    {
        // A name made by add has its own allocation, but a copied one points into nameBlock. Such
        // a pointer must not go to free; its memory goes with the block.
        if (ownsOnItsOwn(f.name))
            std::free(f.name);
        if (f.kind == FK_MSG)
            delete f.actorClasses();
    }
    std::free(nameBlock);
}

// Appends the other list's features and reserves space for room more, so that the caller's own
// additions need not grow the array again. The result is not sorted here.
void FeatureList::copyFeaturesOf(const FeatureList& list, int room)
{
    // One block for the copied names: a script's list starts as a copy of a
    // class's hundred and more features.
    size_t total = 0;
    for (const Feature& f : list.features)
        total += std::strlen(f.name) + 1;
    // malloc may return null for a size of 0, which would look like a failure, so an empty list
    // asks for one byte.
    char* block = static_cast<char*>(std::malloc(total ? total : 1));
    if (!block)
        errorf("Failed to allocate %u bytes (new).", unsigned(total));
    if (nameBlock)
    {
        // Names of an earlier copy stay where they are: keep only the newest
        // block as ours, and give the earlier names their own storage.
        for (Feature& f : features)
            if (!ownsOnItsOwn(f.name))
                f.name = strdup(f.name);
        // The old block can go only now: until the loop has duplicated them, earlier names still
        // point into it.
        std::free(nameBlock);
    }
    nameBlock = block;
    nameBlockSize = total;
    const int needed = features.length() + list.features.length() + room;
    if (features.capacity < needed)
        features.resize(needed);
    for (const Feature& f : list.features)
    {
        Feature c = f;
        // Names are packed end to end with their terminators: "open" and "close" take 5 + 6 = 11
        // bytes, and the second starts at offset 5.
        const size_t n = std::strlen(f.name) + 1;
        std::memcpy(block, f.name, n);
        c.name = block;
        block += n;
        features.add(c);
    }
}

namespace
{
// Hashes the four fields that together make a feature a duplicate. Equal features must give equal
// hashes, so this has to cover the same fields as the comparison in add, or fewer.
size_t keyHash(FeatureKind kind, int type, const eTypeInfo* cls, const char* name)
{
    // Only 16 bits of type count because Feature stores it as a short. A type of 32768 reads back
    // as -32768, and both mask to 0x8000.
    size_t h = (reinterpret_cast<uintptr_t>(cls) * 0x9E3779B97F4A7C15ull) ^ (size_t(unsigned(kind)) << 40) ^
               size_t(unsigned(type) & 0xFFFF);
    for (const char* c = name; *c; ++c)
        h = (h ^ static_cast<unsigned char>(*c)) * 0x100000001B3ull;
    // The slot is picked from the low bits, so the high bits are folded into them.
    h ^= h >> 29;
    // Zero marks an empty slot in the table and can't serve as a hash.
    return h ? h : 1;
}
} // namespace

// Linear probing: a taken slot sends the search to the next, wrapping at the end. The mask works
// only while the table size is a power of two, and the loop ends because the table is kept at most
// half full. An equal hash is stored once, so keyCount counts distinct hashes.
void FeatureList::insertKey(size_t h)
{
    const size_t mask = keyHashes.size() - 1;
    size_t at = h & mask;
    while (keyHashes[at] != 0 && keyHashes[at] != h)
        at = (at + 1) & mask;
    if (keyHashes[at] == 0)
    {
        keyHashes[at] = h;
        ++keyCount;
    }
}

void FeatureList::rehashKeys(size_t slots)
{
    // Doubling keeps the size a power of two and leaves at least half the slots empty: 100
    // features need 202 slots, so 64 grows to 256.
    while (slots < size_t(features.length() + 1) * 2)
        slots *= 2;
    keyHashes.assign(slots, 0);
    keyCount = 0;
    for (const Feature& f : features)
        insertKey(keyHash(f.kind, f.type, f.typeInfo, f.name));
    hashed = features.length();
}

// The returned pointer leads into the features array, which a later add may move, so it should be
// used at once. Features may share a name if they differ in kind, type or class.
Feature* FeatureList::add(FeatureKind kind, int type, const char* name, intptr_t value, const eTypeInfo* cls)
{
    // copyFeaturesOf appends without touching the table; a differing count reveals that, and the
    // table is rebuilt. Sorting needs no rebuild, as the hashes do not depend on order.
    if (keyHashes.empty() || hashed != features.length())
        rehashKeys(64);
    const size_t h = keyHash(kind, type, cls, name);
    bool seen = false;
    const size_t mask = keyHashes.size() - 1;
    for (size_t at = h & mask; keyHashes[at] != 0 && !seen; at = (at + 1) & mask)
        seen = keyHashes[at] == h;
    // A known hash only suggests a duplicate, since different features can collide. The full scan
    // settles it and runs only in this rare case.
    if (seen)
        for (const Feature& f : features)
            if (f.kind == kind && f.type == type && f.typeInfo == cls && std::strcmp(f.name, name) == 0)
                errorf("Class %s has duplicated feature '%s %s'.\n", typeInfo ? typeInfo->name : "",
                       _FeatureDesciption[kind], name);
    Feature f{};
    f.kind = kind;
    f.type = short(type);
    size_t n = std::strlen(name);
    f.name = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(f.name, name, n + 1);
    f.value = value;
    f.typeInfo = cls;
    Feature* added = &features[features.add(f)];
    // With 64 slots the 32nd distinct hash still fits (32 * 2 = 64), and the 33rd doubles the
    // table. The new feature is already in the array, so the rebuild hashes it too.
    if (size_t(keyCount + 1) * 2 > keyHashes.size())
        rehashKeys(keyHashes.size() * 2);
    else
    {
        insertKey(h);
        hashed = features.length();
    }
    return added;
}

// Orders by the bytes of the name alone. The searches below use the same strcmp, so a change of
// order here must be made there as well.
int cmpFeatures(const void* a, const void* b)
{
    return std::strcmp(static_cast<const Feature*>(a)->name, static_cast<const Feature*>(b)->name);
}

void FeatureList::resort()
{
    // Stable, so that features of one name keep their declaration order and
    // lookups pick the same one on every host.
    auto less = [](const Feature& a, const Feature& b) { return cmpFeatures(&a, &b) < 0; };
    // A script's list starts as a copy of its class's sorted list and adds a
    // few features of its own: only those are sorted, then merged in. The
    // stable merge keeps the earlier of equal names first, so the result is
    // the stable sort of the whole array.
    Feature* first = features.begin();
    Feature* last = features.end();
    // For the names a, c, e, b, d the sorted part ends before b. The tail b, d is sorted by itself
    // and merged in, giving a, b, c, d, e.
    Feature* tail = std::is_sorted_until(first, last, less);
    if (tail == last)
        return;
    std::stable_sort(tail, last, less);
    std::inplace_merge(first, tail, last, less);
}

// Expects the array sorted by cmpFeatures. Among equal names it returns whichever the halving
// meets first: of three features all named "open", the middle one. A count of 0 gives null.
Feature* findFeature(const char* name, Feature* features, int count)
{
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(name, features[mid].name);
        if (c == 0)
            return &features[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

Feature* FeatureList::findFeature(const char* name) const
{
    return ::findFeature(name, const_cast<Feature*>(features.begin()), features.length());
}

Feature* FeatureList::findFeature(const char* name, FeatureKind kind) const
{
    Feature* f = findFeature(name);
    return f && f->kind == kind ? f : nullptr;
}

namespace
{
// The run of features that share the hit's name: [first, last).
bool findRun(const FeatureList& list, const char* name, Feature*& first, Feature*& last)
{
    // The search may land in the middle of equal names, so the run is widened both ways. With
    // close, open, open, open, run the hit is at 2 and the range becomes [1, 4).
    Feature* hit = list.findFeature(name);
    if (!hit)
        return false;
    Feature* begin = const_cast<Feature*>(list.features.begin());
    Feature* end = begin + list.features.length();
    first = hit;
    while (first > begin && std::strcmp(first[-1].name, name) == 0)
        --first;
    last = hit + 1;
    while (last < end && std::strcmp(last->name, name) == 0)
        ++last;
    return true;
}
} // namespace

// Bit k of mask admits features of kind k. The first match in list order wins, so among features
// of one name the earlier declaration is preferred, even if a later one names cls exactly.
Feature* FeatureList::findFFeatureByTypeAndMask(const char* name, const eTypeInfo* cls, unsigned int mask) const
{
    Feature *first, *last;
    if (!findRun(*this, name, first, last))
        return nullptr;
    for (Feature* f = first; f < last; ++f)
    {
        if (!(mask & (1u << f->kind)))
            continue;
        // A feature without an argument class matches only a null cls; otherwise cls may be the
        // declared class or a specialization of it.
        if (f->typeInfo == cls || (f->typeInfo && cls && cls->isSpecializationOf(f->typeInfo)))
            return f;
    }
    return nullptr;
}

// Classes that wrap plain values are shown as the script types they carry. They are recognised by
// the address of their type record, and other classes show their own name.
eString describeArgClass(const eTypeInfo* cls)
{
    if (!cls)
        return eString();
    if (cls == &eFloatTriple::_TypeInfo)
        return eString("float, float, float");
    if (cls == &eFloatPair::_TypeInfo)
        return eString("float, float");
    if (cls == &eFloat::_TypeInfo)
        return eString("float");
    if (cls == &eString2::_TypeInfo)
        return eString("str");
    return eString(cls->name);
}

// Lists the accepted arguments for an error text, such as "(float) or (str)". A feature without
// arguments shows as "()", and an unknown name gives an empty string.
eString FeatureList::getFeaturePossibleArguments(const char* name, unsigned int mask) const
{
    eString s;
    Feature *first, *last;
    if (!findRun(*this, name, first, last))
        return s;
    for (Feature* f = first; f < last; ++f)
    {
        if (!(mask & (1u << f->kind)))
            continue;
        if (!s.isEmpty())
            s += " or ";
        s += "(";
        s += describeArgClass(f->typeInfo);
        s += ")";
    }
    return s;
}

// --- Listings ----------------------------------------------------------------

namespace
{
// A negative n writes nothing, so an over-long name merely pushes its line to the right.
void pad(int n)
{
    for (int i = 0; i < n; ++i)
        logStream() << ' ';
}
} // namespace

void FeatureList::dumpProps(const char* instName) const
{
    for (const Feature& f : features)
    {
        if (f.kind != FK_PROP)
            continue;
        const char* typeName = f.type >= 0 && f.type < NUM_TYPES ? _TypeDescription[f.type] : "???";
        logStream() << "  <prop>  ";
        // Right-aligns type and instance name: "int" and "door" use 3 + 4 + 1 = 8 columns, which
        // leaves 32 spaces.
        pad(40 - int(std::strlen(instName) + std::strlen(typeName) + 1));
        logStream() << typeName << "  " << instName << "." << f.name << " = ";
        // For a property, value holds the offset given by the enum callback. With 0 or 1 there,
        // the default is not read.
        if (f.value == 0 || f.value == 1)
            logStream() << "???";
        else if (f.type == T_INT)
            logStream() << f.defaultValue.i;
        else if (f.type == T_FLOAT)
            logStream() << f.defaultValue.f;
        else if (f.type == T_STR)
            logStream() << '"' << TypeRegistry::getPropValueStringByIndex(f.defaultValue.i).c_str() << '"';
        else if (f.type == T_BOOL)
            logStream() << (f.defaultValue.b ? "true" : "false");
        else
            logStream() << "null";
        logStream() << std::endl;
    }
}

void FeatureList::dumpEvents(const char* instName) const
{
    for (const Feature& f : features)
    {
        if (f.kind != FK_EVENT)
            continue;
        logStream() << "  <when>  ";
        pad(40);
        logStream() << instName << "." << f.name << "()" << std::endl;
    }
}

void FeatureList::dumpStatusOrMsgOrProc() const
{
    for (const Feature& f : features)
    {
        if (f.kind == FK_STATUS || f.kind == FK_MSG)
        {
            logStream() << (f.kind == FK_STATUS ? "  <status>  " : "  <msg>     ");
            pad(36);
            logStream() << (f.kind == FK_STATUS ? "bool" : "void") << " " << f.name << "("
                        << describeArgClass(f.typeInfo).c_str() << ")" << std::endl;
        }
        else if (f.kind == FK_NATIVE_FNCT)
        {
            // Both texts stay empty when no hook is installed, and the function is then listed by
            // its name alone.
            eString r, a;
            if (theFeatureHooks.describeNativeMemberFnct)
                theFeatureHooks.describeNativeMemberFnct(int(f.value), r, a);
            logStream() << "  <proc>    ";
            pad(40 - r.length());
            logStream() << r.c_str() << " " << f.name << "(" << a.c_str() << ")" << std::endl;
        }
    }
}

// --- The "enum" visitor ----------------------------------------------------

ExtractEnumMsg::ExtractEnumMsg(FeatureList* l) : list(l)
{
    setSender(this);
}

ExtractEnumMsg::~ExtractEnumMsg() = default;

void ExtractEnumMsg::enumStatus(const char* name, const eTypeInfo* arg)
{
    list->add(FK_STATUS, T_BOOL, name, 0, arg);
}

void ExtractEnumMsg::enumMsg(const char* name, const eTypeInfo* arg)
{
    list->add(FK_MSG, T_VOID, name, 0, arg);
}

void ExtractEnumMsg::enumEvent(const char* name, const eTypeInfo* arg)
{
    list->add(FK_EVENT, T_VOID, name, 0, arg);
}

void ExtractEnumMsg::enumAutoBProp3(const char* name, int offset, bool def)
{
    list->add(FK_PROP, T_BOOL, name, offset, nullptr)->defaultValue.b = def;
}

void ExtractEnumMsg::enumAutoFProp3(const char* name, int offset, float def)
{
    list->add(FK_PROP, T_FLOAT, name, offset, nullptr)->defaultValue.f = def;
}

void ExtractEnumMsg::enumAutoIProp3(const char* name, int offset, int def)
{
    list->add(FK_PROP, T_INT, name, offset, nullptr)->defaultValue.i = def;
}

void ExtractEnumMsg::enumAutoSProp3(const char* name, int offset, const char* def)
{
    // The default is stored as a position in the shared table, so the feature owns no text. A null
    // default is recorded as an empty string.
    int pos = TypeRegistry::addPropValueString(def ? def : "");
    list->add(FK_PROP, T_STR, name, offset, nullptr)->defaultValue.i = pos;
}

void ExtractEnumMsg::enumAutoNProp3(const char* name, int offset, const eTypeInfo* cls)
{
    list->add(FK_PROP, T_NODE, name, offset, cls)->defaultValue.i = -1;
}

void ExtractEnumMsg::enumAutoGProp3(const char* name, int offset, const eTypeInfo* cls)
{
    list->add(FK_PROP, T_GADGET, name, offset, cls)->defaultValue.i = -1;
}

void ExtractEnumMsg::enumFConst(const char* name, float v)
{
    // A constant has only the integer value field, so the float's bits are copied into it: 1.0 is
    // stored as 0x3F800000. A plain conversion would turn 0.5 into 0, and readers must copy the
    // bits back the same way.
    int bits;
    std::memcpy(&bits, &v, sizeof bits);
    list->add(FK_CONST, T_FLOAT, name, bits, nullptr);
}

void ExtractEnumMsg::enumIConst(const char* name, int v)
{
    list->add(FK_CONST, T_INT, name, v, nullptr);
}

void ExtractEnumMsg::enumStackExProc(const char* name, eNativeMethod method, const eTypeInfo*, eNativeThunk thunk,
                                     int n, const eScriptTypeDesc* types)
{
    if (!theFeatureHooks.indexOfNativeMemberFnct)
        errorf("no native member function table installed.");
    int index = theFeatureHooks.indexOfNativeMemberFnct(name, method, thunk, n, types);
    // types[0] holds either a type code or the address of a class record. Code 5 gives T_INT,
    // while any class becomes T_REF, and its details are reached through the table index stored as
    // the value.
    int type = eIsScriptTypeCode(types[0]) ? int(reinterpret_cast<uintptr_t>(types[0])) : int(T_REF);
    list->add(FK_NATIVE_FNCT, type, name, index, nullptr);
}

FeatureList* extractFeatures(const eTypeInfo* cls)
{
    // A duplicated feature stops the program: the list is given back then.
    std::unique_ptr<FeatureList> list(new FeatureList(cls));
    {
        ExtractEnumMsg m(list.get());
        // The handler gets a null object, so a class must answer this message without touching an
        // instance. A null cls or one without a handler yields an empty list.
        if (cls && cls->handler)
            cls->handler(nullptr, &m);
    }
    list->resort();
    return list.release();
}

// --- Instances in scope ------------------------------------------------------

Feature* InstanceInfo::findProp(StxNode* instName, StxNode* propName) const
{
    // A null instName means the property was written without an instance and fits any; a node
    // without a name fits none.
    if (instName && !(instName->name && name == instName->name))
        return nullptr;
    if (!type || !type->_classInfo || !propName || !propName->name)
        return nullptr;
    Feature* f = type->_classInfo->findFeature(propName->name);
    return f && f->kind == FK_PROP ? f : nullptr;
}

void InstanceInfo::searchNameAndDumpProp(StxNode* instName) const
{
    // The same name rule as in findProp: a null instName lists the properties of whichever
    // instance is asked.
    if (instName && !(instName->name && name == instName->name))
        return;
    if (type && type->_classInfo)
        type->_classInfo->dumpProps(name.c_str());
}

// --- The property-value string table -----------------------------------------

int TypeRegistry::addPropValueString(const char* text)
{
    // Equal texts share one entry. Entries are only appended, so a stored position stays valid
    // until freeStaticData empties the table.
    for (int i = 0; i < _PropValueStringTable.length(); ++i)
        if (_PropValueStringTable[i] == text)
            return i;
    return _PropValueStringTable.add(eString(text));
}

const eString& TypeRegistry::getPropValueStringByIndex(int index)
{
    if (index < 0 || index >= _PropValueStringTable.length())
        errorf("property value string %i out of range.", index);
    return _PropValueStringTable[index];
}
