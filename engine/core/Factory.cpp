#include "engine/core/Factory.h"

#include "engine/core/Cloner.h"
#include "engine/core/FS.h"

#include <cstdlib>
#include <cstring>

eFactory theFactory;

namespace
{
void purgeAtExit()
{
    theFactory.purge();
}

// The cache lets its objects go at exit before the other globals go: it is
// made before them (it is the lowest module) and so would outlive them,
// while the objects it holds (a level's actors and their gadgets) reach
// for them as they go. A handler registered once the program runs is run
// ahead of every global's destructor.
void purgeBeforeGlobalsGo()
{
    static const bool registered = std::atexit(&purgeAtExit) == 0;
    (void)registered;
}
} // namespace

eFactory::eFactory() : bitMask(1) {}

eFactory::~eFactory()
{
    purge();
}

eFactory::CacheEntry* eFactory::lookup(const eString& key, Loader loader)
{
    int n = key.length();
    for (CacheEntry& e : entries)
        if (e.loader == loader && e.mask <= bitMask && e.name.length() == n &&
            std::memcmp(e.name.c_str(), key.c_str(), size_t(n)) == 0)
            return &e;
    return nullptr;
}

eRef<eRefCounter> eFactory::get(eString name, Loader loader)
{
    eString key = eFS::standardizeFilePath(name, eFS::LCO_LOWER);
    if (CacheEntry* e = lookup(key, loader))
        return e->object;
    purgeBeforeGlobalsGo();
    eRef<eRefCounter> object = loader(name.c_str());
    // A loader may have registered what it made itself (addExternal): one
    // entry is enough.
    if (CacheEntry* e = lookup(key, loader))
        return e->object;
    entries.add(CacheEntry{key, loader, object, bitMask});
    return object;
}

eRef<eRefCounter> eFactory::clone(eString name, Loader loader)
{
    eString key = eFS::standardizeFilePath(name, eFS::LCO_LOWER);
    if (CacheEntry* e = lookup(key, loader))
    {
        eRefCounter* object = e->object;
        if (!object)
            return eRef<eRefCounter>();
        if (object->getRefCount() == 1)
            return eRef<eRefCounter>(object);
        eCloner cloner;
        return eRef<eRefCounter>(static_cast<eRefCounter*>(cloner.cloneObject(object)));
    }
    purgeBeforeGlobalsGo();
    eRef<eRefCounter> object = loader(name.c_str());
    entries.add(CacheEntry{key, loader, object, bitMask});
    return object;
}

eRefCounter* eFactory::find(eString name, Loader loader)
{
    CacheEntry* e = lookup(eFS::standardizeFilePath(name, eFS::LCO_LOWER), loader);
    return e ? e->object.get() : nullptr;
}

void eFactory::addExternal(eString name, eRefCounter* object, Loader loader)
{
    purgeBeforeGlobalsGo();
    entries.add(CacheEntry{eFS::standardizeFilePath(name, eFS::LCO_LOWER), loader, eRef<eRefCounter>(object), bitMask});
}

void eFactory::purge()
{
    entries.empty();
}
