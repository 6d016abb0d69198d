// eCloner: one deep copy of an object graph. It maps every source object to
// its copy, so an object reached twice is copied once and cycles close on the
// copy under construction, and it gathers the weak (uncounted) pointers met
// on the way, to point them at the copies of their targets once the whole
// graph is copied.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Property.h"

class eObject;
template <class T>
class eRef;

class eCloner
{
public:
    // The program always clones with type 0; classes that consult the type
    // share some members instead of cloning them.
    enum Type : int
    {
        CLONE_DEFAULT = 0,
    };

    struct Instance
    {
        eObject* source;
        eObject* copy;
    };

    struct WeakEntry
    {
        eObject* owner;       // the copy that holds the field
        unsigned char* field; // the pointer field inside that copy
        eObject* target;      // the source object the field points at
    };

    explicit eCloner(Type t = CLONE_DEFAULT);
    ~eCloner();
    eCloner(const eCloner&) = delete;
    eCloner& operator=(const eCloner&) = delete;

    // The copy of source in this cloning: made through source's clone and
    // the generic copy of its reflected fields on the first request, the same
    // copy on later ones; null for null. The outermost call points the weak
    // pointers at the copies before it returns. Fatal when source's class
    // makes no copy.
    eObject* cloneObject(eObject* source);
    template <class T>
    T* clone(const eRef<T>& r)
    {
        return static_cast<T*>(cloneObject(r.get()));
    }

    // Records that copy was made from source (clone constructors do it first
    // thing, so members that point back at source resolve to the copy).
    void addInstance(eObject* source, eObject* copy);
    // The first copy recorded for source, or null.
    eObject* findInstance(const eObject* source) const;

    void addWeakEntry(eObject* owner, unsigned char* field, eObject* target);
    // Points every weak entry whose target was copied at that copy and runs
    // its owner's postEdit; entries whose target was not copied keep
    // pointing at the source object.
    void fixupWeakEntries();

    bool isDefaultType() const { return defaultType; }

    bool outermost;
    bool defaultType;
    eArray<Instance> instances; // in order of creation
    eArray<WeakEntry> weakEntries;

private:
    // Source object -> first non-null copy, beside the ordered list, so that
    // a lookup costs the same in a graph of ten thousand objects as in one of
    // ten. Open addressing with linear probing; the size is a power of two.
    struct Slot
    {
        const eObject* source;
        eObject* copy;
    };
    Slot* m_slots;
    int m_slotCount;
    int m_used;
    int m_shift; // 64 less log2 of m_slotCount: the hash keeps the top bits

    void rehash(int newCount);
};

// Empties an eArray field of items of the given base type and appends n items
// (empty strings, null references, or storage to be overwritten) one at a
// time with the array's growth rule. Does nothing for types that carry no
// value.
void addEmptyItemsToArray(unsigned char* array, int n, ePropType type);
