/*
 * Deep-copies an object graph: cloneObject asks the source's own clone for a new object, then
 * cloneFields walks the reflected properties and cloneItemR copies each value, calling back into
 * cloneObject for counted references. The pair is in the instance table before the fields are
 * copied, which ends the recursion on cycles. Weak pointers are first copied as they stand and
 * queued, then redirected by the outermost call. Array fields are brought to the source's length
 * first and filled item by item afterwards.
 */
#include "engine/core/Cloner.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <cstring>

// The storage of every eArray<T>, whatever T is.
struct eArrayHeader
{
    int count;
    int capacity;
    unsigned char* items;
};
static_assert(sizeof(eArray<int>) == sizeof(eArrayHeader) && offsetof(eArray<int>, items) == offsetof(eArrayHeader, items),
              "the field copy reads every array through one header layout");

namespace {

// Plain items of the value types, by size.
struct Bytes8
{
    float v[2];
};
struct Bytes12
{
    float v[3];
};
struct Bytes16
{
    float v[4];
};

static_assert(sizeof(eString) == sizeof(void*) && sizeof(eRef<eRefCounter>) == sizeof(void*),
              "strings and counted references are one pointer each");

// T only has to match the real item's size and ownership. T{} leaves each item in a valid empty
// state, which the string and reference assignments in cloneItemR need, since they replace an
// existing value.
template <class T>
void refillArray(unsigned char* field, int n)
{
    eArray<T>& a = *reinterpret_cast<eArray<T>*>(field);
    a.empty();
    for (int i = 0; i < n; ++i)
        a.add(T{});
}

// Multiplies and keeps the top bits, so the result is already a slot index: with 64 slots the
// shift is 58 and the result lies in 0..63. The shift must stay below 64, so the table must exist
// before this is called.
inline size_t hashPointer(const void* p, int shift)
{
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(p));
    return size_t((x * 0x9E3779B97F4A7C15ull) >> shift);
}

// The smallest b with 2^b >= n: 64 gives 6, and 1 gives 0.
int log2Of(int n)
{
    int b = 0;
    while ((1 << b) < n)
        ++b;
    return b;
}

} // namespace

void addEmptyItemsToArray(unsigned char* array, int n, ePropType type)
{
    switch (propBaseType(type))
    {
    case PT_BOOL:
        refillArray<unsigned char>(array, n);
        break;
    case PT_INT:
    case PT_FLOAT:
    case PT_ENUM:
        refillArray<uint32_t>(array, n);
        break;
    case PT_FLOAT2:
        refillArray<Bytes8>(array, n);
        break;
    case PT_FLOAT3:
    case PT_COLOR3F:
        refillArray<Bytes12>(array, n);
        break;
    case PT_QUAT:
    case PT_FLOAT4:
        refillArray<Bytes16>(array, n);
        break;
    case PT_STRING:
        refillArray<eString>(array, n);
        break;
    case PT_OBJECTREF:
        refillArray<eRef<eRefCounter>>(array, n);
        break;
    case PT_WEAKPTR:
        refillArray<eObject*>(array, n);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The generic copy of reflected fields

void eObject::cloneItemR(int type, eObject* owner, unsigned char* dst, const unsigned char* src, eCloner& cloner)
{
    switch (type)
    {
    case PT_BOOL:
        std::memcpy(dst, src, 1);
        break;
    case PT_INT:
    case PT_FLOAT:
    case PT_ENUM:
        std::memcpy(dst, src, 4);
        break;
    case PT_FLOAT2:
        std::memcpy(dst, src, 8);
        break;
    case PT_FLOAT3:
    case PT_COLOR3F:
        std::memcpy(dst, src, 12);
        break;
    case PT_QUAT:
    case PT_FLOAT4:
        std::memcpy(dst, src, 16);
        break;
    case PT_STRING:
        // The copy shares the source's buffer.
        *reinterpret_cast<eString*>(dst) = *reinterpret_cast<const eString*>(src);
        break;
    case PT_OBJECTREF: {
        eRef<eRefCounter>& d = *reinterpret_cast<eRef<eRefCounter>*>(dst);
        eRefCounter* r = reinterpret_cast<const eRef<eRefCounter>*>(src)->get();
        if (!r)
        {
            d = nullptr;
            break;
        }
        // Counted for the length of this block, so the source object outlives the clone and the
        // assignment even if another holder lets go of it meanwhile.
        eRef<eRefCounter> hold(r);
        if (r->getType()->UID == 0x1001) // bitmaps are shared, never copied
            d = r;
        else
            d = static_cast<eRefCounter*>(cloner.cloneObject(r));
        break;
    }
    case PT_WEAKPTR: {
        eObject* target;
        std::memcpy(&target, src, sizeof target);
        // The source's target is written first and stays if that object is never copied. The entry
        // keeps the address dst, so the field must not move before the fixup.
        std::memcpy(dst, &target, sizeof target);
        if (target)
            cloner.addWeakEntry(owner, dst, target);
        break;
    }
    default: // void and the types that carry no value
        break;
    }
}

// Offsets from the source's type are applied to both objects, so copy must have the same layout as
// source. The walk runs from the object's own class up through its parents, which brings in
// inherited fields.
void eObject::cloneFields(eObject* source, eObject* copy, eCloner& cloner)
{
    unsigned char* from = reinterpret_cast<unsigned char*>(source);
    unsigned char* to = reinterpret_cast<unsigned char*>(copy);
    for (const eTypeInfo* t = source->getType(); t; t = t->parent)
    {
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            // A value kept outside the object belongs to whatever holds that
            // memory, not to this copy.
            if (d.kind != PROP_FIELD || d.location)
                continue;
            if (!propIsArray(d.type))
            {
                cloneItemR(d.type, copy, to + d.offset, from + d.offset, cloner);
                continue;
            }
            ePropType e = propBaseType(d.type);
            if (!propCarriesValue(e))
                continue;
            const eArrayHeader* s = reinterpret_cast<const eArrayHeader*>(from + d.offset);
            eArrayHeader* c = reinterpret_cast<eArrayHeader*>(to + d.offset);
            int n = s->count;
            // The full length is set before the first item is copied: queued weak entries hold
            // item addresses, and growing the array later could move them.
            addEmptyItemsToArray(to + d.offset, n, e);
            int size = g_propTypesDescs[e].size;
            for (int j = 0; j < n; ++j)
                cloneItemR(e, copy, c->items + j * size, s->items + j * size, cloner);
        }
    }
}

// ---------------------------------------------------------------------------
// eCloner

eCloner::eCloner(Type t)
    : outermost(true), defaultType(t == CLONE_DEFAULT), m_slots(nullptr), m_slotCount(0), m_used(0), m_shift(64)
{
}

eCloner::~eCloner()
{
    delete[] m_slots;
}

// newCount must be a power of two, as the probe wraps with newCount - 1 as a mask. The new slots
// are zeroed, and a null source marks a free one. Every old entry is placed again because its
// index depends on the shift; the keys are already distinct, so no comparison is needed.
void eCloner::rehash(int newCount)
{
    Slot* old = m_slots;
    int oldCount = m_slotCount;
    m_slots = new Slot[size_t(newCount)]();
    m_slotCount = newCount;
    m_shift = 64 - log2Of(newCount);
    const int shift = m_shift;
    for (int i = 0; i < oldCount; ++i)
    {
        if (!old[i].source)
            continue;
        size_t h = hashPointer(old[i].source, shift);
        while (m_slots[h].source)
            h = (h + 1) & size_t(newCount - 1);
        m_slots[h] = old[i];
    }
    delete[] old;
}

void eCloner::addInstance(eObject* source, eObject* copy)
{
    instances.add(Instance{source, copy});
    // A pair with a null side stays in the ordered list but never enters the table, where a null
    // source means a free slot.
    if (!source || !copy)
        return;
    // Keeps the table at most half full, so a probe always meets a free slot and ends. With 64
    // slots the 32nd entry still fits; for the 33rd, 2 * 33 = 66 exceeds 64 and the table doubles
    // to 128.
    if (2 * (m_used + 1) > m_slotCount)
        rehash(m_slotCount ? 2 * m_slotCount : 64);
    size_t h = hashPointer(source, m_shift);
    while (m_slots[h].source)
    {
        if (m_slots[h].source == source)
            return; // the first copy recorded stays the answer
        h = (h + 1) & size_t(m_slotCount - 1);
    }
    m_slots[h] = Slot{source, copy};
    ++m_used;
}

eObject* eCloner::findInstance(const eObject* source) const
{
    if (!source || !m_slotCount)
        return nullptr;
    // A free slot ends the search: entries are never removed singly, so no gap can open between a
    // key's home slot and its place.
    size_t h = hashPointer(source, m_shift);
    while (m_slots[h].source)
    {
        if (m_slots[h].source == source)
            return m_slots[h].copy;
        h = (h + 1) & size_t(m_slotCount - 1);
    }
    return nullptr;
}

void eCloner::addWeakEntry(eObject* owner, unsigned char* field, eObject* target)
{
    weakEntries.add(WeakEntry{owner, field, target});
}

// An owner with several redirected fields gets one postEdit for each of them.
void eCloner::fixupWeakEntries()
{
    for (int i = 0; i < weakEntries.count; ++i)
    {
        WeakEntry e = weakEntries[i];
        eObject* copy = findInstance(e.target);
        if (!copy)
            continue;
        std::memcpy(e.field, &copy, sizeof copy);
        e.owner->postEdit();
    }
}

eObject* eCloner::cloneObject(eObject* source)
{
    if (!source)
        return nullptr;
    // The copy returned here may still be under construction, when a cycle leads back to an object
    // whose fields are being copied.
    if (eObject* known = findInstance(source))
        return known;
    bool wasOutermost = outermost;
    outermost = false;
    const int before = instances.count;
    eObject* copy = source->clone(*this);
    if (!copy)
        errorf("no clone in %s.", source->getType()->name);
    // A class whose clone did not record the pair would otherwise be copied
    // again at its next mention. Clone constructors record it first thing,
    // which saves the search.
    const bool recordedFirst =
        instances.count > before && instances[before].source == source && instances[before].copy;
    if (!recordedFirst && !findInstance(source))
        addInstance(source, copy);
    eObject::cloneFields(source, copy, *this);
    // Nested calls leave their entries queued, because a target may be copied only later in the
    // walk. Their own postEdit below therefore runs while weak fields still point at source
    // objects, and the fixup calls it again for the owners it changes.
    if (wasOutermost)
        fixupWeakEntries();
    copy->postEdit();
    return copy;
}
