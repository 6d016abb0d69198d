// Deep copies of object graphs: every object is looked up in the cloner's
// instance map several times (shared references, weak back-pointers), so a
// map that searched linearly would make these quadratic.
#include "engine/core/Cloner.h"
#include "engine/core/Ref.h"

#include <benchmark/benchmark.h>

class eCBNode : public eRefCounter
{
    E_TYPE(eCBNode)
public:
    eRef<eCBNode> _next;            // a neighbour, also held by the root
    eCBNode* _root;                 // weak back-pointer
    eArray<eRef<eCBNode>> _children;
    eString _name;
    float _weight;
};

static const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_next", PT_OBJECTREF, E_OFFSETOF(eCBNode, _next), &eCBNode::_TypeInfo),
    ePropDesc::field("_root", PT_WEAKPTR, E_OFFSETOF(eCBNode, _root), &eCBNode::_TypeInfo),
    ePropDesc::field("_children", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eCBNode, _children), &eCBNode::_TypeInfo),
    ePropDesc::field("_name", PT_STRING, E_OFFSETOF(eCBNode, _name)),
    ePropDesc::field("_weight", PT_FLOAT, E_OFFSETOF(eCBNode, _weight)),
};
E_TYPE_IMPL(eCBNode, eRefCounter, 0x7E580001, TYPE_CLASS, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))

// A root holding n - 1 nodes; each node points at the one before it (copied
// already, so found in the map) and back at the root.
static eRef<eCBNode> makeGraph(int n)
{
    eRef<eCBNode> root(new eCBNode());
    root->_name = "root";
    eCBNode* prev = nullptr;
    for (int i = 1; i < n; ++i)
    {
        eCBNode* node = new eCBNode();
        node->_root = root;
        node->_name = "node";
        node->_weight = float(i);
        root->_children.add(node);
        node->_next = prev;
        prev = node;
    }
    return root;
}

static void BM_CloneGraph(benchmark::State& state)
{
    int n = int(state.range(0));
    eRef<eCBNode> root = makeGraph(n);
    for (auto _ : state)
    {
        eCloner cloner;
        eRef<eCBNode> copy(static_cast<eCBNode*>(cloner.cloneObject(root)));
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_CloneGraph)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
