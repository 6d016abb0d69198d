#include "core/WeakPtrTable.h"

#include "core/NgCustomFileMgr.h"

#include <string>
#include <cstdio>
#include <unordered_map>
#include <vector>

// Path -> first entry with that path, so that resolving many weak pointers
// against a large graph stays linear.
struct eWeakPtrTable::Index
{
    std::unordered_map<std::string, int> first;
};

eWeakPtrTable::eWeakPtrTable() : m_index(new Index) {}

eWeakPtrTable::~eWeakPtrTable() = default;

void eWeakPtrTable::setRoot(eRefCounter* r)
{
    root = r;
    rebuild();
}

void eWeakPtrTable::rebuild()
{
    entries.empty();
    m_index->first.clear();
    if (!root)
        return;

    // Depth first from an explicit stack, so that a long chain of objects
    // cannot exhaust the call stack; children are pushed last first so that
    // they come off in field order. The objects of the current route are
    // counted in onRoute: a reference back to one of them closes a cycle and
    // is not followed.
    struct Pending
    {
        eRefCounter* object;
        eString path;
        int depth;
    };
    std::vector<Pending> stack;
    std::vector<eRefCounter*> route;
    std::unordered_map<eRefCounter*, int> onRoute;
    std::vector<Pending> children;
    stack.push_back(Pending{root.get(), "$", 0});
    while (!stack.empty())
    {
        Pending p = std::move(stack.back());
        stack.pop_back();
        while (int(route.size()) > p.depth)
        {
            auto it = onRoute.find(route.back());
            if (--it->second == 0)
                onRoute.erase(it);
            route.pop_back();
        }
        if (onRoute.count(p.object))
            continue;
        route.push_back(p.object);
        ++onRoute[p.object];

        int index = entries.add(Entry{p.object, p.path});
        m_index->first.emplace(std::string(p.path.c_str(), size_t(p.path.length())), index);

        children.clear();
        forEachReference(p.object, [&](eRefCounter* child, const ePropDesc& d, int k) {
            eString path = p.path;
            path += ".";
            path += d.name;
            if (k >= 0)
            {
                char buf[16];
                std::snprintf(buf, sizeof buf, "[%i]", k);
                path += buf;
            }
            children.push_back(Pending{child, path, p.depth + 1});
        });
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(std::move(*it));
    }
}

const eWeakPtrTable::Entry* eWeakPtrTable::findEntryByXmlStr(eString path) const
{
    auto it = m_index->first.find(std::string(path.c_str(), size_t(path.length())));
    return it == m_index->first.end() ? nullptr : &entries.items[it->second];
}

eRefCounter* eWeakPtrTable::toPtr(eString path) const
{
    const Entry* e = findEntryByXmlStr(path);
    return e ? e->object : nullptr;
}

bool eWeakPtrTable::isExternalAsset(eRefCounter* obj)
{
    return obj && theNgCustomFileMgr.findHandler(obj->getType()) != nullptr;
}
