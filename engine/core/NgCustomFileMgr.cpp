/*
 * Keeps asset handlers in the order they were added and searches them from the front.
 */
#include "engine/core/NgCustomFileMgr.h"

eNgCustomFileMgr theNgCustomFileMgr;

void eNgCustomFileMgr::addHandler(const eTypeInfo* type, const char* description, const char* mask,
                                  eNgAssetLoader loader, eNgFileNameGetter fileNameGetter,
                                  eNgEditablerGetter editablerGetter)
{
    handlers.add(eNgCustomFileHandler{type, description, mask, loader, fileNameGetter, editablerGetter});
}

const eNgCustomFileHandler* eNgCustomFileMgr::findHandler(const eTypeInfo* cls) const
{
    if (!cls)
        return nullptr;
    // A handler for a base class also matches its derived classes, so the handler of a derived
    // class must be added before it to be found.
    for (int i = 0; i < handlers.count; ++i)
        if (cls->isSpecializationOf(handlers.items[i].type))
            return &handlers.items[i];
    return nullptr;
}
