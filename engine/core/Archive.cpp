#include "engine/core/Archive.h"
#include "engine/core/Platform.h"

#include "engine/core/Box.h"
#include "engine/core/FS.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"

#include "engine/core/RingRelease.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#include <new>

const char eArchive::OBJECT_KIND[] = "object";
const char eArchive::STRING_KIND[] = "string";

namespace {

inline uint32_t hashSlot(const void* p, int capacity)
{
    return uint32_t((reinterpret_cast<uintptr_t>(p) / 8) % uintptr_t(unsigned(capacity)));
}

// The objects a load made, by address, with their table index: an
// open-addressing hash in one flat block (a load makes tens of thousands of
// objects, and a node-based map would allocate and free a node for each).
class LoadedIndex
{
public:
    struct Entry
    {
        eObject* object;
        int index;
    };

    template <class Item>
    LoadedIndex(const Item* items, int n, const void* objectKind)
    {
        size_t size = 16;
        while (size < 2 * size_t(n))
            size *= 2;
        slots.assign(size, Entry{nullptr, -1});
        mask = size - 1;
        for (int i = 0; i < n; ++i)
        {
            if (i + kAhead < n)
                prefetch(static_cast<const eObject*>(items[i + kAhead].pointer));
            if (items[i].created && items[i].kind == objectKind && items[i].pointer)
            {
                eObject* o = static_cast<eObject*>(items[i].pointer);
                size_t k = slotOf(o);
                while (slots[k].object && slots[k].object != o)
                    k = (k + 1) & mask;
                if (!slots[k].object) // an address made twice keeps its first index
                    slots[k] = Entry{o, i};
                else
                    twice = true;
            }
        }
    }
    // How far ahead loops over many entries ask for the slots they will
    // probe: a table of a large file is far larger than the caches, and a
    // probe that waits for memory each time would cost more per object the
    // larger the file.
    static const int kAhead = 16;
    void prefetch(const eObject* o) const { __builtin_prefetch(&slots[slotOf(o)]); }
    // o's table index, or -1 when the load did not make o.
    int find(const eObject* o) const
    {
        if (!o)
            return -1;
        for (size_t k = slotOf(o); slots[k].object; k = (k + 1) & mask)
            if (slots[k].object == o)
                return slots[k].index;
        return -1;
    }
    // Whether an address was made twice (an object freed during the load and
    // its block reused): then not every object's entry is its first.
    bool anyTwice() const { return twice; }
    // Every entry, in no particular order.
    template <class F>
    void forEach(F&& f) const
    {
        for (const Entry& e : slots)
            if (e.object)
                f(e.object, e.index);
    }

private:
    size_t slotOf(const eObject* o) const
    {
        const uint64_t a = reinterpret_cast<uintptr_t>(o);
        return size_t((a >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    }
    std::vector<Entry> slots;
    size_t mask = 0;
    bool twice = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Reference table

void eArchive::RefTable::initLoad(int size)
{
    empty();
    count = 0;
    // The header's count is only a limit: the items grow as entries come, so
    // a hostile count costs no memory.
    capacity = size == 0 ? 1 : size;
}

void eArchive::RefTable::initSave(int size)
{
    empty();
    count = 0;
    capacity = size == 0 ? 1 : size;
    entries = new Entry[size_t(capacity)]();
}

void eArchive::RefTable::rehash(int newCapacity)
{
    Entry* old = entries;
    int oldCapacity = capacity;
    entries = new Entry[size_t(newCapacity)]();
    capacity = newCapacity;
    for (int i = 0; i < oldCapacity; ++i)
    {
        if (!old[i].pointer)
            continue;
        uint32_t slot = hashSlot(old[i].pointer, capacity);
        while (entries[slot].pointer)
            slot = slot + 1 == uint32_t(capacity) ? 0 : slot + 1;
        entries[slot] = old[i];
    }
    delete[] old;
}

int eArchive::RefTable::add(void* p, const void* kind, bool created)
{
    if (items || !entries)
    {
        // Loading.
        if (count >= capacity)
            return -1;
        if (count == allocated)
        {
            int grown = allocated ? 2 * allocated : 64;
            if (grown > capacity)
                grown = capacity;
            Item* fresh = new Item[size_t(grown)];
            if (count)
                std::memcpy(fresh, items, sizeof(Item) * size_t(count));
            delete[] items;
            items = fresh;
            allocated = grown;
        }
        items[count] = Item{p, kind, created, false};
        return count++;
    }
    // Saving. The table is kept at most 70% full so that probing always ends;
    // indexes come from the count, so growing changes nothing in the output.
    if (int64_t(count + 1) * 10 > int64_t(capacity) * 7)
        rehash(2 * capacity + 1);
    uint32_t slot = hashSlot(p, capacity);
    while (entries[slot].pointer)
        slot = slot + 1 == uint32_t(capacity) ? 0 : slot + 1;
    entries[slot] = Entry{p, count};
    return count++;
}

int eArchive::RefTable::find(const void* p) const
{
    if (!entries)
        return -1;
    uint32_t slot = hashSlot(p, capacity);
    while (entries[slot].pointer)
    {
        if (entries[slot].pointer == p)
            return entries[slot].index;
        slot = slot + 1 == uint32_t(capacity) ? 0 : slot + 1;
    }
    return -1;
}

void eArchive::RefTable::empty()
{
    delete[] entries;
    delete[] items;
    entries = nullptr;
    items = nullptr;
    allocated = 0;
    count = 0;
    capacity = -1;
}

// ---------------------------------------------------------------------------
// Life cycle

eArchive::eArchive()
    : mode(MODE_IDLE), dataLength(0), position(0), capacity(0), buffer(nullptr), version(0), quickSave(false),
      name(nullptr), fileHandle(-1), fileSize(0xFFFFFFFFu), filePos(0), m_ownsBuffer(false), m_streamMode(false),
      m_nesting(0)
{
}

eArchive::~eArchive()
{
    // Still loading: the load was abandoned (a fatal report unwound through
    // its caller), and what it made that nothing holds goes with it.
    if (mode == MODE_LOADING)
        releaseLoaded(true);
    closeFile();
    refs.empty();
    emptyStrTable();
    freeBuffer();
    strTable.empty();
}

void eArchive::setName(const char* n)
{
    std::free(name);
    name = n ? strdup(n) : nullptr;
}

void eArchive::closeFile()
{
    if (fileHandle >= 0)
        eFS::closeFile(fileHandle);
    fileHandle = -1;
}

void eArchive::freeBuffer()
{
    // A memory archive's block stays the caller's, and in stream mode the
    // buffer belongs to the stream.
    if (m_ownsBuffer)
        eFS::freeBuffer(buffer);
    buffer = nullptr;
    capacity = 0;
    m_ownsBuffer = false;
    setName(nullptr);
}

void eArchive::allocBuffer(unsigned long size)
{
    if (size > 0x7FFFFFFFul)
        errorf("archive %s: too large to save (%lu bytes).", getName(), size);
    auto* fresh = static_cast<unsigned char*>(eFS::allocBuffer(int(size)));
    if (!fresh)
        errorf("archive %s: no memory for %lu bytes.", getName(), size);
    if (position)
        std::memcpy(fresh, buffer, position);
    if (m_ownsBuffer)
        eFS::freeBuffer(buffer);
    buffer = fresh;
    capacity = unsigned(size);
    m_ownsBuffer = true;
}

void eArchive::addStr(eString::StringBuffer* b)
{
    b->mkRef();
    strTable.add(b);
}

struct eArchiveRingPass
{
    // Frees the rings among the objects the load made that nothing outside
    // them holds; gone marks (and gets) the table's items freed. A finished
    // load keeps its roots and what they reach.
    // indexOf: the table's index of every object the load made.
    static void run(eArchive& ar, bool finished, std::vector<bool>& gone, const LoadedIndex& indexOf);
    // Whether the roots reach every counted object the load made (and not
    // freed) through the accepted links.
    template <class Find, class Accept>
    static bool reachesAll(eArchive& ar, const std::vector<bool>& gone, const LoadedIndex& indexOf, const Find& find,
                           const Accept& accepted);
};

void eArchive::emptyStrTable()
{
    for (eString::StringBuffer* b : strTable)
        b->unRef();
    strTable.count = 0;
}

// Objects made while loading hold one reference of the archive's until the
// load ends, so that nothing the file drops can be freed while a later record
// may still refer to it. A finished load gives the objects to their holders
// (the counts become what the holders took, as if the archive had never held
// any); an abandoned one destroys what nothing else holds.
void eArchive::releaseLoaded(bool discard)
{
    if (!refs.items)
        return;
    if (discard)
    {
        discardLoaded();
        return;
    }
    for (int i = refs.count - 1; i >= 0; --i)
    {
        RefTable::Item& it = refs.items[i];
        if (!it.created || it.kind != OBJECT_KIND)
            continue;
        if (eRefCounter* rc = asRefCounter(static_cast<eObject*>(it.pointer)))
            rc->_refHeader -= eRefCounter::COUNT_ONE;
    }
}

// An abandoned load: rings among what it made go first, then the table's
// references to counted objects, and objects without a count last, so that a
// counted holder's destructor still finds the uncounted objects it names (a
// list that asks each item for its class, a box leaving its manager). Links
// held by the uncounted objects themselves are cleared before they go, as
// what they name may be gone by then.
void eArchive::discardLoaded()
{
    std::vector<bool> gone(size_t(refs.count), false);
    const LoadedIndex indexOf(refs.items, refs.count, OBJECT_KIND);
    eArchiveRingPass::run(*this, false, gone, indexOf);
    std::unordered_set<eObject*> plain;
    for (int i = 0; i < refs.count; ++i)
    {
        RefTable::Item& it = refs.items[i];
        if (gone[size_t(i)])
        {
            it.pointer = nullptr;
            it.created = false;
        }
        else if (it.created && it.kind == OBJECT_KIND && !asRefCounter(static_cast<eObject*>(it.pointer)))
            plain.insert(static_cast<eObject*>(it.pointer));
    }
    for (int i = refs.count - 1; i >= 0; --i)
    {
        RefTable::Item& it = refs.items[i];
        if (it.created && it.kind == OBJECT_KIND && !plain.count(static_cast<eObject*>(it.pointer)))
            static_cast<eRefCounter*>(static_cast<eObject*>(it.pointer))->release();
    }
    for (int k = 0; k < m_uncounted.count; ++k)
        if (plain.count(m_uncounted[k].holder))
            m_uncounted[k].clear(m_uncounted[k].field);
    for (int i = refs.count - 1; i >= 0; --i)
    {
        RefTable::Item& it = refs.items[i];
        if (it.created && it.kind == OBJECT_KIND && plain.count(static_cast<eObject*>(it.pointer)))
            delete static_cast<eObject*>(it.pointer);
    }
}

eRefCounter* eArchive::asRefCounter(eObject* o)
{
    // A dynamic_cast walks the class hierarchy comparing type names, hundreds
    // of instructions, and a load asks several times for every object. The
    // answer depends on the object's dynamic type alone, so each thread keeps
    // the last answers by type (a slot taken by another type asks again).
    if (!o)
        return nullptr;
    struct Slot
    {
        const std::type_info* type;
        std::ptrdiff_t offset; // from the object to its counted base
        bool counted;
    };
    static thread_local Slot cache[64] __attribute__((tls_model("initial-exec")));
    const std::type_info* type = &typeid(*o);
    Slot& slot = cache[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
    if (slot.type != type)
    {
        eRefCounter* rc = dynamic_cast<eRefCounter*>(o);
        slot.type = type;
        slot.offset = rc ? reinterpret_cast<char*>(rc) - reinterpret_cast<char*>(o) : 0;
        slot.counted = rc != nullptr;
        return rc;
    }
    return slot.counted ? reinterpret_cast<eRefCounter*>(reinterpret_cast<char*>(o) + slot.offset) : nullptr;
}

void eArchive::noteUncountedSlot(eObject* holder, void* field, eObject* (*get)(void*), void (*clear)(void*))
{
    m_uncounted.add(UncountedSlot{holder, field, get, clear});
}

// Objects this load made that nothing holds once it ends: read into a field
// that drops them (reserved or obsolete references), or held only by uncounted
// links or by other such objects. Each is freed; links to it are cleared
// first. The table's own reference keeps every object alive while the pass
// runs, so freeing one never frees another behind its back: an object whose
// last holder was freed is found by a further pass. Rings of counted
// references that nothing else holds go last (eArchiveRingPass).
void eArchive::freeUnowned()
{
    if (!refs.items)
        return;
    const int n = refs.count;
    const LoadedIndex indexOf(refs.items, n, OBJECT_KIND);
    std::vector<bool> gone(size_t(n), false);
    auto alive = [&](eObject* o) {
        const int i = indexOf.find(o);
        return i < 0 || !gone[size_t(i)];
    };
    // The noted links by the object they refer to, made when the first
    // unowned object is found (before any link is cleared): a whole file
    // usually has none, and every node notes its parent link.
    std::unordered_multimap<eObject*, int> linksTo;
    bool linksIndexed = false;

    bool changed = true;
    for (int pass = 0; changed; ++pass)
    {
        changed = false;
        // Holders usually come before what they hold; directions alternate
        // so that chains either way are undone in few passes.
        for (int j = 0; j < n; ++j)
        {
            int i = (pass & 1) ? n - 1 - j : j;
            if (j + LoadedIndex::kAhead < n) // the object a few entries on, as above
            {
                const int ahead = j + LoadedIndex::kAhead;
                __builtin_prefetch(refs.items[(pass & 1) ? n - 1 - ahead : ahead].pointer);
            }
            RefTable::Item& it = refs.items[i];
            if (!it.created || it.kind != OBJECT_KIND || it.topLevel || gone[size_t(i)])
                continue;
            eObject* o = static_cast<eObject*>(it.pointer);
            eRefCounter* rc = asRefCounter(o);
            // Uncounted objects have no owning fields at all.
            bool unowned = rc ? rc->getRefCount() == 1 : pass == 0;
            if (!unowned)
                continue;
            if (!linksIndexed)
            {
                for (int k = 0; k < m_uncounted.count; ++k)
                    linksTo.emplace(m_uncounted[k].get(m_uncounted[k].field), k);
                linksIndexed = true;
            }
            auto range = linksTo.equal_range(o);
            for (auto l = range.first; l != range.second; ++l)
            {
                UncountedSlot& slot = m_uncounted[l->second];
                if (alive(slot.holder) && slot.get(slot.field) == o)
                    slot.clear(slot.field);
            }
            gone[size_t(i)] = true;
            changed = true;
            if (rc)
                rc->release();
            else
                delete o;
        }
    }
    eArchiveRingPass::run(*this, true, gone, indexOf);
    // The table no longer refers to what was freed.
    for (int i = 0; i < n; ++i)
        if (gone[size_t(i)])
        {
            refs.items[i].pointer = nullptr;
            refs.items[i].created = false;
        }
}

// The links as holder and target table indexes, grouped by holder (a count
// per holder, then one run of targets each), walked from the roots. Tables
// indexed by entry keep this linear in the links however many there are: a
// sort or a search per object would grow faster than the file. A place noted
// twice needs no merging here, as only the noting whose target the place
// still holds is accepted.
template <class Find, class Accept>
bool eArchiveRingPass::reachesAll(eArchive& ar, const std::vector<bool>& gone, const LoadedIndex& indexOf,
                                  const Find& find, const Accept& accepted)
{
    auto& refs = ar.refs;
    const size_t n = size_t(refs.count);
    std::vector<std::pair<int, int>> edges;
    edges.reserve(size_t(ar.m_loadLinks.count));
    for (int k = 0; k < ar.m_loadLinks.count; ++k)
    {
        if (k + LoadedIndex::kAhead < ar.m_loadLinks.count)
        {
            const eArchive::LoadLink& ahead = ar.m_loadLinks[k + LoadedIndex::kAhead];
            indexOf.prefetch(ahead.holder);
            indexOf.prefetch(ahead.target);
            __builtin_prefetch(ahead.holder);
            __builtin_prefetch(ahead.place);
            __builtin_prefetch(ahead.target);
        }
        const eArchive::LoadLink& l = ar.m_loadLinks[k];
        int holder = -1;
        eRefCounter* target = accepted(l, &holder);
        if (!target)
            continue;
        const int to = find(static_cast<eObject*>(target));
        if (to >= 0)
            edges.emplace_back(holder, to);
    }
    std::vector<int> first(n + 1, 0); // targets of holder i: first[i] .. first[i + 1] - 1
    for (const std::pair<int, int>& e : edges)
        ++first[size_t(e.first) + 1];
    for (size_t i = 0; i < n; ++i)
        first[i + 1] += first[i];
    std::vector<int> targets(edges.size());
    {
        std::vector<int> next(first.begin(), first.end() - 1);
        for (const std::pair<int, int>& e : edges)
            targets[size_t(next[size_t(e.first)]++)] = e.second;
    }
    std::vector<bool> reached(n, false);
    std::vector<int> stack;
    auto root = [&](int i) {
        if (!gone[size_t(i)] && refs.items[i].topLevel)
        {
            reached[size_t(i)] = true;
            stack.push_back(i);
        }
    };
    // In table order where every object's entry is its first (the table is
    // read in sequence, not in the index's scattered order).
    if (indexOf.anyTwice())
        indexOf.forEach([&](eObject*, int i) { root(i); });
    else
        for (int i = 0; i < refs.count; ++i)
        {
            const eArchive::RefTable::Item& it = refs.items[i];
            if (it.created && it.kind == eArchive::OBJECT_KIND && it.pointer)
                root(i);
        }
    while (!stack.empty())
    {
        const int i = stack.back();
        stack.pop_back();
        for (int t = first[size_t(i)]; t < first[size_t(i) + 1]; ++t)
        {
            const int j = targets[size_t(t)];
            if (!reached[size_t(j)])
            {
                reached[size_t(j)] = true;
                stack.push_back(j);
            }
        }
    }
    bool unreached = false;
    indexOf.forEach([&](eObject* o, int i) {
        unreached = unreached || (!gone[size_t(i)] && !reached[size_t(i)] && eArchive::asRefCounter(o));
    });
    return !unreached;
}

// A ring of counted references among the objects a load made (a hostile file
// can make an object hold itself) keeps every count above the table's own, so
// neither the pass above nor an abandoned load's release ever frees it. The
// counted links noted while reading make the graph: each is trusted only while
// its place lies inside its holder's own heap block (the holder came from its
// class's factory) or inside the items of an array the holder noted, and
// still holds its target. A finished load whose roots
// reach everything it made (every sound file) has no ring to free and stops
// there.
void eArchiveRingPass::run(eArchive& ar, bool finished, std::vector<bool>& gone, const LoadedIndex& indexOf)
{
    // Objects freed already count as none of the load's.
    auto find = [&](eObject* o) {
        const int i = indexOf.find(o);
        return i < 0 || gone[size_t(i)] ? -1 : i;
    };

    // A place inside the holder's own heap block, or inside the items of an
    // array whose field lies there (read now, so storage the holder let go
    // of since is never touched).
    std::unordered_multimap<eObject*, const eArchive::LoadArray*> arraysOf;
    for (int k = 0; k < ar.m_loadArrays.count; ++k)
        arraysOf.emplace(ar.m_loadArrays[k].holder, &ar.m_loadArrays[k]);
    auto trusted = [&](eObject* holder, const void* at) {
        const char* block = static_cast<const char*>(dynamic_cast<const void*>(holder));
        const size_t size = heapBlockSize(block);
        auto inside = [](const char* p, size_t n, const char* begin, size_t bytes) {
            return begin && p >= begin && p + n <= begin + bytes;
        };
        const char* place = static_cast<const char*>(at);
        if (inside(place, sizeof(void*), block, size))
            return true;
        auto range = arraysOf.equal_range(holder);
        for (auto a = range.first; a != range.second; ++a)
        {
            const char* field = static_cast<const char*>(a->second->field);
            if (!inside(field, sizeof(eArray<char>), block, size))
                continue;
            const char* begin = nullptr;
            size_t bytes = 0;
            a->second->items(field, &begin, &bytes);
            if (inside(place, sizeof(void*), begin, bytes))
                return true;
        }
        return false;
    };

    // A noted link counts while its holder is one of the load's, its place
    // is trusted and still holds its target, and the target is counted.
    // holder: the holder's table index.
    auto accepted = [&](const eArchive::LoadLink& l, int* holder) -> eRefCounter* {
        // The holder first: what it held when read may be gone since.
        *holder = find(l.holder);
        if (*holder < 0 || !trusted(l.holder, l.place) || !l.cut(l.place, l.index, l.target, false))
            return nullptr;
        return eArchive::asRefCounter(l.target);
    };
    // Rings the roots reach live with them: a finished load whose roots
    // reach everything it made stops here.
    if (finished && reachesAll(ar, gone, indexOf, find, accepted))
        return;

    std::vector<eRingLink> links;
    {
        // A place noted twice counts once (the last noting holds): by place
        // and index, the link's position in links + 1, by open addressing
        // over a table twice the links' count (a whole file notes one link
        // for nearly every object, so no node per link is allocated).
        size_t size = 16;
        while (size < 2 * size_t(ar.m_loadLinks.count))
            size *= 2;
        std::vector<size_t> seen(size, 0);
        const size_t mask = size - 1;
        auto slotOf = [&](const void* place, int index) {
            const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(place)) ^ (uint64_t(unsigned(index)) << 40)) *
                               0x9E3779B97F4A7C15ull;
            size_t k = size_t(h >> 32) & mask;
            while (seen[k] && (links[seen[k] - 1].place != place || links[seen[k] - 1].index != index))
                k = (k + 1) & mask;
            return k;
        };
        for (int k = 0; k < ar.m_loadLinks.count; ++k)
        {
            const eArchive::LoadLink& l = ar.m_loadLinks[k];
            int holder = -1;
            eRefCounter* target = accepted(l, &holder);
            if (!target)
                continue;
            const size_t at = slotOf(l.place, l.index);
            eRingLink link{l.holder, target, l.place, l.index, l.cut};
            if (!seen[at])
            {
                links.push_back(link);
                seen[at] = links.size();
            }
            else
                links[seen[at] - 1] = link;
        }
    }

    struct TableHolder final : eRingHolder
    {
        eArchive& ar;
        bool finished;
        std::vector<bool>& gone;
        const std::function<int(eObject*)>& find;
        std::vector<int> freed;
        TableHolder(eArchive& a, bool f, std::vector<bool>& g, const std::function<int(eObject*)>& fi)
            : ar(a), finished(f), gone(g), find(fi)
        {
        }
        bool holds(eRefCounter* o) const override { return find(o) >= 0; }
        bool keeps(eRefCounter* o) const override
        {
            const int i = find(o);
            return finished && i >= 0 && ar.refs.items[i].topLevel;
        }
        void freeing(eRefCounter* o) override
        {
            // Every object to be freed is still alive here, so a noted link
            // held by any object not freed before is safe to clear.
            for (int k = 0; k < ar.m_uncounted.count; ++k)
            {
                eArchive::UncountedSlot& slot = ar.m_uncounted[k];
                const int h = find(slot.holder);
                if (h >= 0 && slot.get(slot.field) == o)
                    slot.clear(slot.field);
            }
            freed.push_back(find(o));
        }
    };
    const std::function<int(eObject*)> findFn = find;
    TableHolder table(ar, finished, gone, findFn);
    eReleaseRings(links.data(), int(links.size()), table);
    for (int i : table.freed)
        if (i >= 0)
            gone[size_t(i)] = true;
}

// ---------------------------------------------------------------------------
// Reading

int eArchive::load(const char* path)
{
    if (path && path[0] == 0)
    {
        MemoryBlock block;
        std::memcpy(&block, path, sizeof block);
        return loadFromMemory(block.data, block.size);
    }
    closeFile();
    freeBuffer();
    setName(path);
    m_streamMode = eFS::isInStreamMode();
    if (!m_streamMode)
    {
        buffer = static_cast<unsigned char*>(eFS::allocBuffer(int(READ_BLOCK)));
        if (!buffer)
            errorf("archive %s: no memory for %u bytes.", getName(), unsigned(READ_BLOCK));
        capacity = READ_BLOCK;
        m_ownsBuffer = true;
    }
    fileHandle = eFS::openFile(path);
    int size = eFS::fileSize(fileHandle);
    if (size < 0)
        failed();
    fileSize = unsigned(size);
    filePos = 0;
    dataLength = 0;
    position = 0;
    return 1;
}

int eArchive::loadFromMemory(const void* data, size_t size, const char* n)
{
    if (size > 0xFFFFFFFFu)
        errorf("archive %s: too large (%zu bytes).", n ? n : "<memory>", size);
    closeFile();
    freeBuffer();
    setName(n);
    m_streamMode = false;
    buffer = static_cast<unsigned char*>(const_cast<void*>(data));
    m_ownsBuffer = false;
    dataLength = unsigned(size);
    fileSize = unsigned(size);
    filePos = unsigned(size); // the whole block is in the buffer already
    position = 0;
    fileHandle = -1;
    return 1;
}

void eArchive::loadBegin(int minimum, int current, bool quick)
{
    mode = MODE_LOADING;
    quickSave = quick;
    position = 0;
    m_nesting = 0;
    m_holder = nullptr;
    m_loadLinks.empty();
    m_loadArrays.empty();

    unsigned int magic = 0;
    int ver = 0;
    swap4(&magic);
    swap4(&ver);
    version = ver;

    bool counted = ver == 6 ? dataLength == 150 : ver > 10;
    int count = UNCOUNTED_TABLE_SIZE;
    if (counted)
        swap4(&count);

    if (magic != MAGIC)
        errorf("%s: invalid archive magic [0x%08X].", getName(), magic);
    if (ver < minimum)
        errorf("%s: invalid archive version %i (versions: current: %i, minimum: %i).", getName(), ver, current,
               minimum);
    if (ver > current)
        errorf("%s: invalid archive version %i (versions: required: %i, current: %i, minimum: %i).", getName(), ver,
               ver, current, minimum);
    if (count < 0)
        failed();
    refs.initLoad(count);
}

void eArchive::loadClose()
{
    if (mode == MODE_LOADING)
    {
        freeUnowned();
        releaseLoaded(false);
    }
    m_uncounted.empty();
    m_loadLinks.empty();
    m_loadArrays.empty();
    refs.empty();
    emptyStrTable();
    mode = MODE_IDLE;
    closeFile();
}

eObject* eArchive::loadRoot(int minimum, int current)
{
    loadBegin(minimum, current, false);
    eObject* root = nullptr;
    serializeObject(root);
    loadClose();
    freeBuffer();
    strTable.empty();
    return root;
}

eObject* eArchive::load(const char* path, int minimum, int current, bool)
{
    load(path);
    return loadRoot(minimum, current);
}

eObject* eArchive::loadFromMemory(const void* data, size_t size, int minimum, int current, const char* n)
{
    loadFromMemory(data, size, n);
    return loadRoot(minimum, current);
}

unsigned int eArchive::remaining() const
{
    if (mode != MODE_LOADING)
        return 0;
    unsigned inBuffer = dataLength - position;
    unsigned inFile = fileSize > filePos ? fileSize - filePos : 0;
    return inBuffer + inFile;
}

void eArchive::checkCount(int n, unsigned int bytesEach)
{
    if (n < 0)
        failed();
    if (bytesEach && uint64_t(unsigned(n)) * bytesEach > remaining())
        failed();
}

void eArchive::failed() const
{
    errorf("archive %s failed to read.", getName());
}

// The buffer is used up: the next block of the file. Running out of file
// before the reader is satisfied is a short read.
void eArchive::refill()
{
    unsigned left = fileSize > filePos ? fileSize - filePos : 0;
    if (fileHandle < 0 || left == 0)
        failed();
    if (m_streamMode)
    {
        // The stream lends its next bytes in place.
        unsigned char* lent = nullptr;
        unsigned n = left;
        eFS::grabData(fileHandle, lent, n);
        if (n == 0 || n > left)
            failed();
        buffer = lent;
        dataLength = n;
    }
    else
    {
        dataLength = left < unsigned(READ_BLOCK) ? left : unsigned(READ_BLOCK);
        if (eFS::readFile(fileHandle, buffer, dataLength) != int(dataLength))
            failed();
    }
    position = 0;
    filePos += dataLength;
}

void eArchive::swapSlow(void* p, unsigned int n)
{
    if (mode == MODE_LOADING)
    {
        unsigned char* dst = static_cast<unsigned char*>(p);
        while (n)
        {
            unsigned take = dataLength - position;
            if (take > n)
                take = n;
            if (take)
            {
                std::memcpy(dst, buffer + position, take);
                position += take;
                dst += take;
                n -= take;
            }
            if (!n)
                break;
            // The buffer is used up. A long run (the pixels of a big
            // bitmap) goes from the file straight into place rather than
            // through the buffer, in whole 32-byte units: the disc position
            // moves by those, so the next read starts at the right byte. The
            // rest comes through the buffer as before.
            const unsigned left = fileSize > filePos ? fileSize - filePos : 0;
            const unsigned direct = (n < left ? n : left) & ~31u;
            if (!m_streamMode && fileHandle >= 0 && n >= unsigned(READ_BLOCK) && direct)
            {
                if (eFS::readFile(fileHandle, dst, direct) != int(direct))
                    failed();
                filePos += direct;
                dst += direct;
                n -= direct;
                continue;
            }
            refill();
        }
        return;
    }
    if (mode == MODE_SAVING)
    {
        if (n > capacity - position)
            allocBuffer(2ul * (unsigned long)(position + (unsigned long)n) + SAVE_GROWTH);
        if (n)
            std::memcpy(buffer + position, p, n);
        position += n;
        return;
    }
    errorf("archive %s: transfer while neither loading nor saving.", getName());
}

// Little-endian words: the bytes of the file in ascending significance.
void eArchive::swapWord(void* p, unsigned int n)
{
    unsigned char bytes[8];
    if (mode == MODE_SAVING)
    {
        uint64_t v = 0;
        std::memcpy(&v, p, n);
        for (unsigned i = 0; i < n; ++i)
            bytes[i] = uint8_t(v >> (8 * i));
        swapSlow(bytes, n);
        return;
    }
    swap(bytes, n);
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i)
        v |= uint64_t(bytes[i]) << (8 * i);
    if (n == 2)
    {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if (n == 4)
    {
        uint32_t w = uint32_t(v);
        std::memcpy(p, &w, 4);
    }
    else
    {
        std::memcpy(p, &v, 8);
    }
}

void eArchive::swap2(void* p) { swapWord(p, 2); }
void eArchive::swap8(void* p) { swapWord(p, 8); }

// ---------------------------------------------------------------------------
// Writing

void eArchive::saveBegin(int ver, bool quick)
{
    if (mode == MODE_LOADING)
        releaseLoaded(false);
    refs.initSave(SAVE_TABLE_SIZE);
    emptyStrTable();
    mode = MODE_SAVING;
    quickSave = quick;
    freeBuffer();
    setName("<untitled>");
    dataLength = 0;
    position = 0;
    version = ver;
    m_nesting = 0;
    unsigned int magic = MAGIC;
    int count = -1;
    swap4(&magic);
    swap4(&version);
    swap4(&count);
}

void eArchive::saveClose()
{
    unsigned int n = unsigned(refs.count);
    if (buffer && capacity >= 12)
    {
        putLE32(buffer + 8, n);
    }
    refs.empty();
    emptyStrTable();
    mode = MODE_IDLE;
    dataLength = position;
}

void eArchive::save(const char* path)
{
    eFS::saveFile(path, buffer, int(dataLength));
}

// ---------------------------------------------------------------------------
// References

int eArchive::readTag()
{
    int tag = 0;
    swap4(&tag);
    if (tag < 0)
        failed();
    return tag;
}

int eArchive::addRef(eObject* o)
{
    int i = refs.add(o, OBJECT_KIND, false);
    if (i < 0)
        failed();
    return i;
}

int eArchive::addRefRecord(void* p, const void* kind)
{
    int i = refs.add(p, kind, false);
    if (i < 0)
        failed();
    return i;
}

eObject* eArchive::getRef(int index) const
{
    if (!refs.items || index < 0 || index >= refs.count || refs.items[index].kind != OBJECT_KIND)
        failed();
    return static_cast<eObject*>(refs.items[index].pointer);
}

eObject* eArchive::backReferenceObject(int tag, const eTypeInfo* expected)
{
    // The tag is checked before the index is made from it: a stored tag can
    // be any number, the smallest included.
    if (tag < 2 || !refs.items || tag - 2 >= refs.count || refs.items[tag - 2].kind != OBJECT_KIND)
        failed();
    const int i = tag - 2;
    eObject* o = static_cast<eObject*>(refs.items[i].pointer);
    if (o && expected && !o->instanceOf(expected))
        failed();
    return o;
}

void* eArchive::backReferenceRecord(int tag, const void* kind)
{
    if (tag < 2 || !refs.items || tag - 2 >= refs.count || refs.items[tag - 2].kind != kind)
        failed();
    const int i = tag - 2;
    return refs.items[i].pointer;
}

eObject* eArchive::loadObjectRecord(const eTypeInfo* expected)
{
    // Between two objects nothing is half-drawn: a loading screen waiting
    // for the graphics may draw its frame here.
    yieldLoadingSema();
    unsigned int uid = 0;
    swap4(&uid);
    eTypeInfo* type = eTypeInfo::getTypeInfoByUID(int(uid));
    // Checked on the record, before anything is made: a class the field
    // cannot hold is never constructed.
    if (expected && !type->isSpecializationOf(expected))
        failed();
    eObject* o = type->factory ? type->factory() : nullptr;
    if (!o)
        errorf("abstract object deserialization [TypeInfo: 0x%08X - %s].", uid, type->name);
    if (eRefCounter* rc = asRefCounter(o))
        rc->addRef();
    int index = refs.add(o, OBJECT_KIND, true);
    if (index < 0)
    {
        if (eRefCounter* rc = asRefCounter(o))
            rc->release();
        else
            delete o;
        failed();
    }
    refs.items[index].topLevel = m_nesting == 0;
    if (++m_nesting > MAX_NESTING)
        failed();
    eObject* outer = m_holder;
    m_holder = o;
    o->serialize(*this);
    m_holder = outer;
    --m_nesting;
    return o;
}

// The tag of a reference record while saving: 1 for none, the table index
// plus 2 for a pointer written before. A new pointer enters the table and
// gets tag 0: true, its record follows.
bool eArchive::saveReferenceTag(void* p)
{
    if (mode != MODE_SAVING)
        errorf("archive %s: transfer while neither loading nor saving.", getName());
    int tag = 1;
    if (p)
    {
        int i = refs.find(p);
        if (i >= 0)
            tag = i + 2;
        else
        {
            refs.add(p);
            tag = 0;
        }
    }
    const bool fresh = tag == 0;
    swap4(&tag);
    return fresh;
}

void eArchive::serializeObject(eObject*& p, const eTypeInfo* expected)
{
    if (mode == MODE_LOADING)
    {
        int tag = readTag();
        if (tag == 0)
            p = loadObjectRecord(expected);
        else if (tag == 1)
            p = nullptr;
        else
            p = backReferenceObject(tag, expected);
        return;
    }
    if (!saveReferenceTag(p))
        return;
    unsigned int uid = p->getType()->UID;
    swap4(&uid);
    if (++m_nesting > MAX_NESTING)
        errorf("archive %s: objects nested more than %i deep.", getName(), int(MAX_NESTING));
    eObject* outer = m_holder;
    m_holder = p;
    p->serialize(*this);
    m_holder = outer;
    --m_nesting;
}

void eArchive::serializeString(eString& s)
{
    if (mode == MODE_LOADING)
    {
        int tag = readTag();
        if (tag == 0)
        {
            int n = 0;
            swap4(&n);
            checkCount(n, 1);
            if (n == 0x7FFFFFFF)
                failed();
            eString::StringBuffer* b = eString::StringBuffer::make(n + 1);
            if (refs.add(b, STRING_KIND, true) < 0)
            {
                b->unRef();
                failed();
            }
            // The table's reference keeps the buffer for later back-references
            // even when the string lets go of it.
            strTable.add(b);
            b->mkRef();
            s = eString::adopt(b);
            swap(b->chars(), unsigned(n));
            b->chars()[n] = 0;
            b->length = n;
        }
        else if (tag == 1)
        {
            // Strings here always have a buffer: null reads as empty.
            s = eString();
        }
        else
        {
            auto* b = static_cast<eString::StringBuffer*>(backReferenceRecord(tag, STRING_KIND));
            b->mkRef();
            s = eString::adopt(b);
        }
        return;
    }
    eString::StringBuffer* b = s.buffer();
    if (!saveReferenceTag(b))
        return;
    int n = b->length;
    swap4(&n);
    swap(b->chars(), unsigned(n));
    // Keeps every written buffer alive until the save ends, so that no
    // address in the table can be freed and reused meanwhile.
    addStr(b);
}

void eString::serialize(eArchive& ar, eString& s)
{
    ar.serializeString(s);
}

void eArchive::serializeType(const eTypeInfo*& t)
{
    unsigned int uid = t ? t->UID : 0;
    swap4(&uid);
    if (mode == MODE_LOADING)
        t = uid ? eTypeInfo::getTypeInfoByUID(int(uid)) : nullptr;
}

eArchive& operator<<(eArchive& ar, eInterval& i)
{
    return ar << i.min << i.max;
}
