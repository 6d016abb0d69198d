// theFactory: the process-wide cache of resources loaded by name (bitmaps,
// models and scenes, scripts, particle systems, materials).
//
// A resource is keyed by its normalised path together with the loader that
// made it. Callers share the cached object (get), ask for a private copy of
// an object that carries per-user state (clone), or only look (find). A
// loader that returns null is cached too, so a missing file is asked for once.
// Entries carry the factory's bit mask of the time they were added; an entry
// is visible only while its mask is not above the current one.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eFactory
{
public:
    typedef eRef<eRefCounter> (*Loader)(const char* name);

    struct CacheEntry
    {
        eString name;
        Loader loader;
        eRef<eRefCounter> object;
        unsigned int mask;
    };

    eFactory();
    ~eFactory();
    eFactory(const eFactory&) = delete;
    eFactory& operator=(const eFactory&) = delete;

    eRef<eRefCounter> get(eString name, Loader loader);
    eRef<eRefCounter> clone(eString name, Loader loader);
    // No loading, no new entry, no reference added.
    eRefCounter* find(eString name, Loader loader);
    void addExternal(eString name, eRefCounter* object, Loader loader);
    void setBitMask(unsigned int mask) { bitMask = mask; }
    unsigned int getBitMask() const { return bitMask; }
    void purge();

    eArray<CacheEntry> entries; // in the order of adding
    unsigned int bitMask;

private:
    CacheEntry* lookup(const eString& key, Loader loader);
};

template <>
struct eIsRelocatable<eFactory::CacheEntry> : std::true_type
{
};

extern eFactory theFactory;
