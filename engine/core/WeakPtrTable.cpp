#include "engine/core/WeakPtrTable.h"

#include "engine/core/NgCustomFileMgr.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Path -> first entry with that path, so that resolving many weak pointers
// against a large graph stays linear: open addressing over the entries'
// indexes, with the paths' hashes beside them.
struct eWeakPtrTable::Index
{
    std::vector<int> slots; // entry index + 1; 0 is free
    std::vector<uint32_t> hashes;
    uint32_t mask = 0;

    static uint32_t hashOf(const char* s, int n)
    {
        uint32_t h = 2166136261u;
        for (int i = 0; i < n; ++i)
            h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
        return h;
    }
    void clear()
    {
        slots.clear();
        hashes.clear();
        mask = 0;
    }
    void build(const eArray<Entry>& entries)
    {
        size_t size = 16;
        while (size < size_t(entries.count) * 2)
            size *= 2;
        slots.assign(size, 0);
        mask = uint32_t(size - 1);
        hashes.resize(size_t(entries.count));
        for (int i = 0; i < entries.count; ++i)
        {
            const eString& p = entries.items[i].path;
            uint32_t h = hashOf(p.c_str(), p.length());
            hashes[size_t(i)] = h;
            uint32_t k = h & mask;
            while (slots[k])
            {
                // A later route to a path already listed is not indexed:
                // lookups answer with the first.
                const eString& q = entries.items[slots[k] - 1].path;
                if (hashes[size_t(slots[k] - 1)] == h && q == p)
                    break;
                k = (k + 1) & mask;
            }
            if (!slots[k])
                slots[k] = i + 1;
        }
    }
    int find(const eArray<Entry>& entries, const eString& path) const
    {
        if (slots.empty())
            return -1;
        uint32_t h = hashOf(path.c_str(), path.length());
        for (uint32_t k = h & mask; slots[k]; k = (k + 1) & mask)
        {
            int i = slots[k] - 1;
            if (hashes[size_t(i)] == h && entries.items[i].path == path)
                return i;
        }
        return -1;
    }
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
    m_index->clear();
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
    std::vector<char> pathChars;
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

        entries.add(Entry{p.object, p.path});

        children.clear();
        forEachReference(p.object, [&](eRefCounter* child, const ePropDesc& d, int k) {
            // The child's path "parent.name" or "parent.name[k]", put together
            // in place and made a string once.
            const int parentLength = p.path.length();
            const char* name = d.name ? d.name : "";
            const size_t nameLength = std::strlen(name);
            pathChars.resize(size_t(parentLength) + nameLength + 16);
            char* at = pathChars.data();
            std::memcpy(at, p.path.c_str(), size_t(parentLength));
            at += parentLength;
            *at++ = '.';
            std::memcpy(at, name, nameLength);
            at += nameLength;
            if (k >= 0)
            {
                char digits[12];
                int n = 0;
                for (unsigned int v = unsigned(k); n == 0 || v; v /= 10)
                    digits[n++] = char('0' + v % 10);
                *at++ = '[';
                while (n)
                    *at++ = digits[--n];
                *at++ = ']';
            }
            eString path;
            path.create(pathChars.data(), int(at - pathChars.data()));
            children.push_back(Pending{child, std::move(path), p.depth + 1});
        });
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    m_index->build(entries);
}

namespace
{
// The item of an object-reference array that the step "[index]" at the front
// of rest names, and where the step ends; -1 when rest names no item in the
// form the table writes (decimal, no sign, no leading zeros, within the int
// range), so that every other item of the array is left unvisited.
int indexStep(const char* rest, const char*& end)
{
    if (*rest++ != '[' || *rest < '0' || *rest > '9' || (rest[0] == '0' && rest[1] != ']'))
        return -1;
    long long k = 0;
    for (; *rest >= '0' && *rest <= '9'; ++rest)
        if ((k = k * 10 + (*rest - '0')) > 0x7FFFFFFF)
            return -1;
    if (*rest++ != ']' || (*rest != '\0' && *rest != '.'))
        return -1;
    end = rest;
    return int(k);
}

// Calls fn(child, rest after the step) for every reference of obj that the
// step at the front of rest names, in the order forEachReference meets
// them. An array's item is reached by its index, not by trying every item.
template <class F>
void forEachStepMatch(eRefCounter* obj, const char* rest, F fn)
{
    if (*rest != '.')
        return;
    for (const eTypeInfo* t = obj->getType(); t; t = t->parent)
        for (int i = 0; i < t->propertyCount; ++i)
        {
            const ePropDesc& d = t->properties[i];
            if (d.kind != PROP_FIELD || (d.type != PT_OBJECTREF && d.type != (PT_OBJECTREF | PT_ARRAY)))
                continue;
            const char* name = d.name ? d.name : "";
            const size_t n = std::strlen(name);
            if (std::strncmp(rest + 1, name, n) != 0)
                continue;
            const char* after = rest + 1 + n;
            if (d.type == PT_OBJECTREF)
            {
                eRefCounter* child = reinterpret_cast<eRef<eRefCounter>*>(d.addressIn(obj))->get();
                if (child && (*after == '\0' || *after == '.'))
                    fn(child, after);
                continue;
            }
            const char* end = nullptr;
            const int k = indexStep(after, end);
            eArray<eRef<eRefCounter>>& a = *reinterpret_cast<eArray<eRef<eRefCounter>>*>(d.addressIn(obj));
            if (k >= 0 && k < a.count)
                if (eRefCounter* child = a.items[k].get())
                    fn(child, end);
        }
}

} // namespace

eRefCounter* eWeakPtrTable::resolve(eRefCounter* root, const char* path)
{
    if (!root || !path || path[0] != '$')
        return nullptr;
    // The same walk as rebuild's, following only the references that match
    // the path's next step: depth first from an explicit stack, candidates
    // in field order, no object twice on a route.
    struct Step
    {
        eRefCounter* object;
        const char* rest;
        size_t depth;
    };
    std::vector<Step> stack{Step{root, path + 1, 0}};
    std::vector<eRefCounter*> route;
    std::unordered_set<const eRefCounter*> onRoute;
    std::vector<Step> candidates;
    while (!stack.empty())
    {
        const Step s = stack.back();
        stack.pop_back();
        while (route.size() > s.depth)
        {
            onRoute.erase(route.back());
            route.pop_back();
        }
        if (onRoute.count(s.object))
            continue;
        if (*s.rest == '\0')
            return s.object;
        route.push_back(s.object);
        onRoute.insert(s.object);
        candidates.clear();
        forEachStepMatch(s.object, s.rest,
                         [&](eRefCounter* child, const char* next) { candidates.push_back(Step{child, next, s.depth + 1}); });
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            stack.push_back(*it);
    }
    return nullptr;
}

void eWeakPtrTable::collectReachable(eRefCounter* root, std::vector<const eRefCounter*>& out)
{
    out.clear();
    if (!root)
        return;
    std::unordered_set<const eRefCounter*> seen;
    std::vector<eRefCounter*> stack{root};
    seen.insert(root);
    while (!stack.empty())
    {
        eRefCounter* obj = stack.back();
        stack.pop_back();
        out.push_back(obj);
        forEachReference(obj, [&](eRefCounter* child, const ePropDesc&, int) {
            if (seen.insert(child).second)
                stack.push_back(child);
        });
    }
}

const eWeakPtrTable::Entry* eWeakPtrTable::findEntryByXmlStr(eString path) const
{
    int i = m_index->find(entries, path);
    return i < 0 ? nullptr : &entries.items[i];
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
