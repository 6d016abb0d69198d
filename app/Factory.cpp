/*
 * Loads objects through caller-supplied loader functions and caches them, keyed by standardised
 * path plus loader. get and clone search the entries first and call the loader only on a miss;
 * find only searches, and addExternal files an object made elsewhere. Bitmaps go through the same
 * cache, with image lists copied for each caller.
 */
#include "app/Factory.h"

#include "core/Cloner.h"
#include "core/FS.h"
#include "render/Bitmap.h"
#include "render/ImageList.h"

#include <cstring>

eFactory theFactory;

eFactory::eFactory() : bitMask(1) {}

eFactory::~eFactory()
{
    purge();
}

// An entry is visible only while its mask is not above the current bitMask, compared as numbers:
// one added under mask 2 is skipped under mask 1. Lengths are compared first, so memcmp stays
// inside both strings.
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
    eRef<eRefCounter> object = loader(name.c_str());
    // A null result is stored too, so a failed load is not tried again while the entry is visible.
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
        // With a count of one the cache is the sole owner, so the cached object itself is handed
        // out; while someone else holds it, the caller gets a copy.
        if (object->getRefCount() == 1)
            return eRef<eRefCounter>(object);
        eCloner cloner;
        return eRef<eRefCounter>(static_cast<eRefCounter*>(cloner.cloneObject(object)));
    }
    eRef<eRefCounter> object = loader(name.c_str());
    entries.add(CacheEntry{key, loader, object, bitMask});
    return object;
}

// Does not load. Null means either no entry or a cached null, and the returned pointer adds no
// reference.
eRefCounter* eFactory::find(eString name, Loader loader)
{
    CacheEntry* e = lookup(eFS::standardizeFilePath(name, eFS::LCO_LOWER), loader);
    return e ? e->object.get() : nullptr;
}

void eFactory::addExternal(eString name, eRefCounter* object, Loader loader)
{
    entries.add(CacheEntry{eFS::standardizeFilePath(name, eFS::LCO_LOWER), loader, eRef<eRefCounter>(object), bitMask});
}

void eFactory::purge()
{
    entries.empty();
}

eRef<eRefCounter> theFactory_loadBitmap(const char* name)
{
    return eRef<eRefCounter>(eBitmap::load(name).get());
}

eRef<eBitmap> theFactory_getBitmap(eString name)
{
    eRef<eRefCounter> r = theFactory.get(name, &theFactory_loadBitmap);
    eRefCounter* object = r;
    // Image lists (registered by the image-list code) animate per user.
    static const eTypeInfo* iflType = eTypeInfo::getTypeInfoByName("eIflBitmap");
    if (object && iflType && object->instanceOf(iflType))
    {
        eCloner cloner;
        return eRef<eBitmap>(static_cast<eBitmap*>(cloner.cloneObject(object)));
    }
    return eRef<eBitmap>(static_cast<eBitmap*>(object));
}

// Image-list frames share the cache's bitmaps.
static const bool iflFramesThroughCache = (eIfl_getBitmap = [](const eString& n) { return theFactory_getBitmap(n); }, true);
