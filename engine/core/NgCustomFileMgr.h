// theNgCustomFileMgr: the asset classes whose objects live in files of their
// own. A field of such a class is written in XML files as a file name, and
// the class's loader brings the asset in; a class may also publish an
// editabler, so that a file that uses the asset can override its editables.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eNgTypeEditabler;

typedef eRef<eRefCounter> (*eNgAssetLoader)(eString fileName, const eTypeInfo* cls);
// Members of the asset class, stored as members of eObject.
typedef const eString& (eObject::*eNgFileNameGetter)() const;
typedef eNgTypeEditabler* (eObject::*eNgEditablerGetter)();

struct eNgCustomFileHandler
{
    const eTypeInfo* type; // serves this class and every class derived from it
    const char* description;
    const char* mask; // file name patterns separated by ';'
    eNgAssetLoader loader;
    eNgFileNameGetter fileNameGetter;   // may be null
    eNgEditablerGetter editablerGetter; // may be null

    eNgTypeEditabler* getEditabler(eRefCounter* asset) const
    {
        return editablerGetter && asset ? (asset->*editablerGetter)() : nullptr;
    }
};

class eNgCustomFileMgr
{
public:
    void addHandler(const eTypeInfo* type, const char* description, const char* mask, eNgAssetLoader loader,
                    eNgFileNameGetter fileNameGetter, eNgEditablerGetter editablerGetter);
    // The first handler, in registration order, for cls or one of its ancestors.
    const eNgCustomFileHandler* findHandler(const eTypeInfo* cls) const;

    eArray<eNgCustomFileHandler> handlers;
};

extern eNgCustomFileMgr theNgCustomFileMgr;

// Casts a member of an asset class to the stored form.
template <class C>
eNgFileNameGetter eNgFileNameGetterOf(const eString& (C::*m)() const)
{
    return static_cast<eNgFileNameGetter>(m);
}
template <class C>
eNgEditablerGetter eNgEditablerGetterOf(eNgTypeEditabler* (C::*m)())
{
    return static_cast<eNgEditablerGetter>(m);
}
