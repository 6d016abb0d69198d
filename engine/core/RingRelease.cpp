#include "engine/core/RingRelease.h"

#include "engine/core/Archive.h"
#include "engine/core/Object.h"

#include <climits>
#include <unordered_map>
#include <vector>

namespace {

struct Link
{
    int holder; // index of the holding object, -1 for one outside the count
    int target;
    void* slot;
    void (*clear)(void*);                            // a link seen by a save walk
    bool (*cut)(void*, int, eObject*, bool);          // or one noted by a load
    int item;

    void cutIt(eObject* target) const
    {
        if (cut)
            cut(slot, item, target, true);
        else
            clear(slot);
    }
};

// Collects the counted links of a graph while it is written to a scratch
// archive: objects by index, links by holder.
struct GraphWalk final : eArchive::LinkSink
{
    std::unordered_map<eObject*, int> index;
    std::vector<eRefCounter*> objects;
    std::vector<Link> links;

    int indexOf(eRefCounter* o)
    {
        auto [it, fresh] = index.emplace(o, int(objects.size()));
        if (fresh)
            objects.push_back(o);
        return it->second;
    }

    void counted(eObject* holder, void* slot, eRefCounter* target, void (*clear)(void*)) override
    {
        int h = -1;
        if (eRefCounter* rc = dynamic_cast<eRefCounter*>(holder))
            h = indexOf(rc);
        links.push_back(Link{h, indexOf(target), slot, clear, nullptr, -1});
    }

    void walk(eRefCounter* const* starts, int count)
    {
        for (int i = 0; i < count; ++i)
            indexOf(starts[i]);
        eArchive ar;
        ar.setLinkSink(this);
        ar.saveBegin(INT_MAX, false);
        for (int i = 0; i < count; ++i)
        {
            eObject* o = starts[i];
            ar.serializeObject(o);
        }
        ar.setLinkSink(nullptr);
    }
};

// Frees the walked objects that nothing outside the graph holds. held[i]
// counts references the caller has to object i that it gives up with it.
int freeUnheld(GraphWalk& walk, eRingHolder& caller)
{
    const int n = int(walk.objects.size());
    // Counts from inside the graph and the caller's; what is left of an
    // object's count is held from outside.
    std::vector<long> outside(size_t(n), 0);
    std::vector<bool> live(size_t(n), false);
    std::vector<bool> held(size_t(n), false);
    std::vector<int> stack;
    for (int i = 0; i < n; ++i)
    {
        eRefCounter* o = walk.objects[size_t(i)];
        held[size_t(i)] = caller.holds(o);
        outside[size_t(i)] = long(o->getRefCount()) - (held[size_t(i)] ? 1 : 0);
        if (caller.keeps(o))
        {
            live[size_t(i)] = true;
            stack.push_back(i);
        }
    }
    // The links by holder, each holder's in the order they were met: the
    // links of holder i are fromLinks[fromAt[i], fromAt[i + 1]).
    const int linkCount = int(walk.links.size());
    std::vector<int> fromAt(size_t(n) + 1, 0);
    for (const Link& l : walk.links)
        if (l.holder >= 0)
            ++fromAt[size_t(l.holder) + 1];
    for (int i = 0; i < n; ++i)
        fromAt[size_t(i) + 1] += fromAt[size_t(i)];
    std::vector<int> fromLinks(static_cast<size_t>(fromAt[size_t(n)]));
    {
        std::vector<int> fill(fromAt.begin(), fromAt.end() - 1);
        for (int k = 0; k < linkCount; ++k)
            if (walk.links[size_t(k)].holder >= 0)
                fromLinks[size_t(fill[size_t(walk.links[size_t(k)].holder)]++)] = k;
    }
    for (int k = 0; k < linkCount; ++k)
    {
        const Link& l = walk.links[size_t(k)];
        --outside[size_t(l.target)];
        if (l.holder >= 0)
            continue;
        if (!live[size_t(l.target)])
        {
            // A holder that is not counted is owned some other way: what it
            // holds stays.
            live[size_t(l.target)] = true;
            stack.push_back(l.target);
        }
    }
    for (int i = 0; i < n; ++i)
        if (outside[size_t(i)] > 0 && !live[size_t(i)])
        {
            live[size_t(i)] = true;
            stack.push_back(i);
        }
    while (!stack.empty())
    {
        int i = stack.back();
        stack.pop_back();
        for (int at = fromAt[size_t(i)]; at < fromAt[size_t(i) + 1]; ++at)
        {
            const int k = fromLinks[size_t(at)];
            int t = walk.links[size_t(k)].target;
            if (!live[size_t(t)])
            {
                live[size_t(t)] = true;
                stack.push_back(t);
            }
        }
    }
    int garbage = 0;
    for (int i = 0; i < n; ++i)
        if (!live[size_t(i)])
            ++garbage;
    if (!garbage)
        return 0;

    // Everything left is garbage. Each is held while the links that close
    // rings (those to an object on the current search path) are cut; what
    // remains is a forest of counts that releases in the usual order, each
    // destructor seeing its children as always.
    for (int i = 0; i < n; ++i)
        if (!live[size_t(i)])
            caller.freeing(walk.objects[size_t(i)]);
    for (int i = 0; i < n; ++i)
        if (!live[size_t(i)])
            walk.objects[size_t(i)]->addRef();
    std::vector<int> order;
    std::vector<char> state(size_t(n), 0); // 0 unseen, 1 on the path, 2 done
    struct Frame
    {
        int object;
        size_t next;
    };
    std::vector<Frame> path;
    for (int s = 0; s < n; ++s)
    {
        if (live[size_t(s)] || state[size_t(s)])
            continue;
        path.push_back(Frame{s, size_t(fromAt[size_t(s)])});
        state[size_t(s)] = 1;
        order.push_back(s);
        while (!path.empty())
        {
            Frame& f = path.back();
            const size_t end = size_t(fromAt[size_t(f.object) + 1]);
            if (f.next == end)
            {
                state[size_t(f.object)] = 2;
                path.pop_back();
                continue;
            }
            const Link& l = walk.links[size_t(fromLinks[f.next++])];
            const int t = l.target;
            if (live[size_t(t)])
                continue;
            if (state[size_t(t)] == 1)
                l.cutIt(walk.objects[size_t(t)]); // closes a ring: cut
            else if (state[size_t(t)] == 0)
            {
                state[size_t(t)] = 1;
                order.push_back(t);
                path.push_back(Frame{t, size_t(fromAt[size_t(t)])});
            }
        }
    }
    // The caller's references, then ours, holders before what they hold.
    for (int i : order)
        if (held[size_t(i)])
            walk.objects[size_t(i)]->release();
    for (int i : order)
        walk.objects[size_t(i)]->release();
    return garbage;
}

// The caller of eReleaseGraph holds the root and nothing else.
struct RootHolder final : eRingHolder
{
    eRefCounter* root;
    bool freed = false;
    explicit RootHolder(eRefCounter* r) : root(r) {}
    bool holds(eRefCounter* o) const override { return o == root; }
    bool keeps(eRefCounter*) const override { return false; }
    void freeing(eRefCounter* o) override { freed = freed || o == root; }
};

} // namespace

int eReleaseGraph(eRefCounter* root)
{
    if (!root)
        return 0;
    GraphWalk walk;
    walk.walk(&root, 1);
    RootHolder caller(root);
    const int garbage = freeUnheld(walk, caller);
    if (!caller.freed)
        root->release();
    return garbage;
}

int eReleaseRings(const eRingLink* links, int count, eRingHolder& caller)
{
    GraphWalk graph;
    graph.index.reserve(size_t(count > 0 ? count : 0));
    graph.links.reserve(size_t(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k)
    {
        const eRingLink& l = links[k];
        int h = -1;
        if (eRefCounter* rc = dynamic_cast<eRefCounter*>(l.holder))
            h = graph.indexOf(rc);
        graph.links.push_back(Link{h, graph.indexOf(l.target), l.place, nullptr, l.cut, l.index});
    }
    return freeUnheld(graph, caller);
}
