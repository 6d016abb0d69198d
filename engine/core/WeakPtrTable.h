// eWeakPtrTable: a textual reference path for every object reachable from a
// root through counted references, so that uncounted pointers written in a
// file as paths can be turned back into objects. The root is "$"; an object
// held by field F of an object with path P is "P.F", and item i of an
// object-reference array F is "P.F[i]". Null items have no entry.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <memory>
#include <vector>

class eWeakPtrTable
{
public:
    struct Entry
    {
        eRefCounter* object; // not counted
        eString path;
    };

    eWeakPtrTable();
    ~eWeakPtrTable();
    eWeakPtrTable(const eWeakPtrTable&) = delete;
    eWeakPtrTable& operator=(const eWeakPtrTable&) = delete;

    void setRoot(eRefCounter* root);
    // Walks the graph from the root again, depth first. An object reached
    // along several routes gets one entry per route; a route that comes back
    // to an object already on it is not followed again.
    void rebuild();

    eRefCounter* toPtr(eString path) const;
    const Entry* findEntryByXmlStr(eString path) const;
    static bool isExternalAsset(eRefCounter* obj);

    // What toPtr(path) answers for a table set to root, found by following
    // the path's steps from the root instead of listing every route: the
    // first route in walking order whose path is the given one, with no
    // object twice on it. Null when there is none.
    static eRefCounter* resolve(eRefCounter* root, const char* path);
    // Every object a table set to root would list, each once.
    static void collectReachable(eRefCounter* root, std::vector<const eRefCounter*>& out);

    // Calls fn(child, fieldDesc, index) for every non-null object held by
    // obj's objectRef fields and objectRef array items (index -1 for a plain
    // field), in the order of obj's type records (own first) and their
    // tables.
    template <class F>
    static void forEachReference(eRefCounter* obj, F fn);

    eRef<eRefCounter> root;
    eArray<Entry> entries;

private:
    struct Index;
    std::unique_ptr<Index> m_index;
};

#include "engine/core/Property.h"

template <class F>
void eWeakPtrTable::forEachReference(eRefCounter* obj, F fn)
{
    for (const eTypeInfo* t = obj->getType(); t; t = t->parent)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            if (d.kind != PROP_FIELD)
                continue;
            if (d.type == PT_OBJECTREF)
            {
                eRefCounter* child = reinterpret_cast<eRef<eRefCounter>*>(d.addressIn(obj))->get();
                if (child)
                    fn(child, d, -1);
            }
            else if (d.type == (PT_OBJECTREF | PT_ARRAY))
            {
                eArray<eRef<eRefCounter>>& a = *reinterpret_cast<eArray<eRef<eRefCounter>>*>(d.addressIn(obj));
                for (int k = 0; k < a.count; ++k)
                    if (eRefCounter* child = a.items[k].get())
                        fn(child, d, k);
            }
        }
}
