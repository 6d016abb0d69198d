// XML object files: the load of a UI-layout-sized document into objects, and
// the reference-path table that weak pointers are resolved against (a lookup
// per weak pointer, so a table searched linearly would make the load
// quadratic in the size of the file).
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/WeakPtrTable.h"
#include "engine/core/XmlDeserializer.h"

#include <benchmark/benchmark.h>

#include <string>

class eXBNode : public eRefCounter
{
    E_TYPE(eXBNode)
public:
    eString _name;
    ePoint2 _position;
    float _alpha;
    eXBNode* _next; // weak
    eArray<eRef<eXBNode>> _children;
};

static const ePropDesc s_nodeProps[] = {
    ePropDesc::field("_name", PT_STRING, E_OFFSETOF(eXBNode, _name)),
    ePropDesc::field("_position", PT_FLOAT2, E_OFFSETOF(eXBNode, _position)),
    ePropDesc::field("_alpha", PT_FLOAT, E_OFFSETOF(eXBNode, _alpha)),
    ePropDesc::field("_next", PT_WEAKPTR, E_OFFSETOF(eXBNode, _next), &eXBNode::_TypeInfo),
    ePropDesc::field("_children", PT_OBJECTREF | PT_ARRAY, E_OFFSETOF(eXBNode, _children), &eXBNode::_TypeInfo),
};
E_TYPE_IMPL(eXBNode, eRefCounter, 0xFFFFFFFF, TYPE_CLASS, &eObject::handler, s_nodeProps, E_COUNTOF(s_nodeProps))

// A root with n children of four properties each (five elements a child),
// each child pointing weakly at the next.
static std::string layoutText(int n)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<layout type=\"eXBNode\">\n"
                       "  <property name=\"_children\" type=\"objectRef[]\">\n";
    for (int i = 0; i < n; ++i)
    {
        std::string next = "$._children[" + std::to_string((i + 1) % n) + "]";
        text += "    <item value=\"eXBNode\">\n"
                "      <property name=\"_name\" type=\"string\" value=\"button" +
                std::to_string(i) +
                "\"/>\n"
                "      <property name=\"_position\" type=\"float2\" value=\"" +
                std::to_string(i % 640) + ".5," + std::to_string(i % 480) +
                ".25\"/>\n"
                "      <property name=\"_alpha\" type=\"float\" value=\"0.75\"/>\n"
                "      <property name=\"_next\" type=\"weakPtr\" value=\"" +
                next + "\"/>\n    </item>\n";
    }
    text += "  </property>\n</layout>\n";
    return text;
}

static void BM_LoadLayoutIntoObjects(benchmark::State& state)
{
    int n = int(state.range(0));
    std::string text = layoutText(n);
    for (auto _ : state)
    {
        eRef<eRefCounter> root = eXmlDeserializer::loadFromText("layout.exui", text.data(), text.size(),
                                                               &eXBNode::_TypeInfo);
        if (!root || static_cast<eXBNode*>(root.get())->_children.count != n)
            state.SkipWithError("layout did not load");
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["elements"] = double(n * 5 + 2);
}
BENCHMARK(BM_LoadLayoutIntoObjects)->Arg(100)->Arg(400)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond);

static void BM_ReferencePathTable(benchmark::State& state)
{
    int n = int(state.range(0));
    eRef<eXBNode> root = new eXBNode();
    // Two levels, so that paths have some length: n / 50 groups of 50.
    for (int g = 0; g < n / 50; ++g)
    {
        eRef<eXBNode> group = new eXBNode();
        for (int i = 0; i < 49; ++i)
            group->_children.add(new eXBNode());
        root->_children.add(group);
    }
    for (auto _ : state)
    {
        eWeakPtrTable table;
        table.setRoot(root);
        // Every object looked up once by its path, as the loader resolves
        // one weak pointer per object.
        int found = 0;
        for (const eWeakPtrTable::Entry& e : table.entries)
            found += table.toPtr(e.path) == e.object;
        if (found != table.entries.count)
            state.SkipWithError("paths do not resolve");
    }
}
BENCHMARK(BM_ReferencePathTable)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
