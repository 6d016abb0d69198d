#include "core/RingRelease.h"

#include "core/Archive.h"
#include "core/Object.h"

#include <climits>
#include <unordered_map>
#include <vector>

namespace {

struct Link
{
    int holder; // index of the holding object, -1 for one outside the count
    int target;
    void* slot;
    void (*clear)(void*);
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
        links.push_back(Link{h, indexOf(target), slot, clear});
    }
};

} // namespace

int eReleaseGraph(eRefCounter* root)
{
    if (!root)
        return 0;
    GraphWalk walk;
    walk.indexOf(root);
    {
        eArchive ar;
        ar.setLinkSink(&walk);
        ar.saveBegin(INT_MAX, false);
        eObject* o = root;
        ar.serializeObject(o);
        ar.setLinkSink(nullptr);
    }

    const int n = int(walk.objects.size());
    // Counts from inside the graph; what is left of an object's count is
    // held from outside it. The caller's reference to the root is the one
    // being given up.
    std::vector<long> outside(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        outside[size_t(i)] = long(walk.objects[size_t(i)]->getRefCount());
    --outside[0];
    std::vector<std::vector<int>> from(static_cast<size_t>(n));
    std::vector<bool> live(static_cast<size_t>(n), false);
    std::vector<int> stack;
    for (int k = 0; k < int(walk.links.size()); ++k)
    {
        const Link& l = walk.links[size_t(k)];
        --outside[size_t(l.target)];
        if (l.holder >= 0)
            from[size_t(l.holder)].push_back(k);
        else if (!live[size_t(l.target)])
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
        for (int k : from[size_t(i)])
        {
            int t = walk.links[size_t(k)].target;
            if (!live[size_t(t)])
            {
                live[size_t(t)] = true;
                stack.push_back(t);
            }
        }
    }
    if (live[0])
    {
        root->release();
        return 0;
    }

    // Everything left is garbage, all of it reachable from the root. Each is
    // held while the links that close rings (those to an object on the
    // current search path) are cut; what remains is a forest of counts that
    // releases in the usual order, each destructor seeing its children as
    // always.
    int garbage = 0;
    for (int i = 0; i < n; ++i)
        if (!live[size_t(i)])
        {
            walk.objects[size_t(i)]->addRef();
            ++garbage;
        }
    std::vector<int> order;
    std::vector<char> state(static_cast<size_t>(n), 0); // 0 unseen, 1 on the path, 2 done
    struct Frame
    {
        int object;
        size_t next;
    };
    std::vector<Frame> path;
    path.push_back(Frame{0, 0});
    state[0] = 1;
    order.push_back(0);
    while (!path.empty())
    {
        Frame& f = path.back();
        const std::vector<int>& out = from[size_t(f.object)];
        if (f.next == out.size())
        {
            state[size_t(f.object)] = 2;
            path.pop_back();
            continue;
        }
        const Link& l = walk.links[size_t(out[f.next++])];
        const int t = l.target;
        if (live[size_t(t)])
            continue;
        if (state[size_t(t)] == 1)
            l.clear(l.slot); // closes a ring: cut
        else if (state[size_t(t)] == 0)
        {
            state[size_t(t)] = 1;
            order.push_back(t);
            path.push_back(Frame{t, 0});
        }
    }
    // The caller's reference, then ours, holders before what they hold.
    root->release();
    for (int i : order)
        walk.objects[size_t(i)]->release();
    return garbage;
}
