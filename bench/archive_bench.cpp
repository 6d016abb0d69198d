// Object archives and messages: saving and loading a synthetic scene of
// 50,000 objects (about 20 MB), loading it beside building the same objects
// by hand as the registry and the scene grow, and message dispatch through a
// handler chain four classes deep.
#include "engine/core/Archive.h"
#include "engine/core/Memory.h"
#include "engine/core/Msg.h"
#include "engine/scene/Group.h"
#include "engine/scene/Node.h"
#include "platform/os/os.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// A leaf with a mesh-sized body: 80 floats written one by one, as geometry
// records write their vertices.
class eBenchLeaf : public eNode
{
    E_TYPE(eBenchLeaf)
public:
    void serialize(eArchive& ar) override
    {
        eNode::serialize(ar);
        for (float& f : payload)
            ar << f;
    }
    float payload[80] = {};
};

E_TYPE_IMPL(eBenchLeaf, eNode, 0x7EBE0001, TYPE_CLASS, &eNode::handler, nullptr, 0)

// The same leaf under a record registered at run time, after a chosen number
// of other classes: the last class a game registers is the one a lookup that
// walks the registry finds last.
eTypeInfo* g_lateLeafType = &eBenchLeaf::_TypeInfo;

class eBenchLateLeaf : public eBenchLeaf
{
public:
    const eTypeInfo* getType() const override { return g_lateLeafType; }
};

eObject* newLateLeaf() { return new eBenchLateLeaf; }

// Registers filler classes until `extra` of them are there, then a record of
// the late leaf (one for each `extra`, kept for the benchmark's later runs);
// answers the registry's size.
int registerLateLeafAfter(int extra)
{
    static std::deque<std::string> names; // the records keep their names
    static std::map<int, eTypeInfo*> late;
    static int fillers = 0;
    if (late.count(extra))
    {
        g_lateLeafType = late[extra];
        return eTypeInfo::_RegisteredTypeInfos->count;
    }
    for (; fillers < extra; ++fillers)
    {
        names.push_back("eBenchFiller" + std::to_string(fillers));
        eTypeInfo::registerTypeInfo(new eTypeInfo(names.back().c_str(), 0x7EC00000u + unsigned(fillers),
                                                  &eObject::_TypeInfo, nullptr, nullptr, TYPE_CLASS, nullptr, 0));
    }
    names.push_back("eBenchLateLeaf" + std::to_string(extra));
    g_lateLeafType = new eTypeInfo(names.back().c_str(), 0x7ED00000u + unsigned(extra), &eBenchLeaf::_TypeInfo,
                                   &newLateLeaf, &eNode::handler, TYPE_CLASS, nullptr, 0);
    eTypeInfo::registerTypeInfo(g_lateLeafType);
    late[extra] = g_lateLeafType;
    return eTypeInfo::_RegisteredTypeInfos->count;
}

const int kGroups = 2500;
const int kLeavesPerGroup = 19; // 2,500 groups + 47,500 leaves, plus the root

// scale: the scene's size in multiples of kGroups groups.
eRef<eGroup> buildScene(bool lateLeaves = false, int scale = 1)
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eString shared("leaf"); // one buffer shared by every leaf's name
    // The root takes thousands of groups, and each attach refreshes the
    // root's draw-pass and collision bits from all its children so far: the
    // build would grow with the square of the scene, and the load would be
    // measured against that. Held, the bits are refreshed once, at the end.
    eGroup::HoldChildNotices hold(root);
    for (int g = 0; g < kGroups * scale; ++g)
    {
        eString name;
        name.printf("group%d", g);
        eGroup* group = new eGroup(name, root);
        for (int i = 0; i < kLeavesPerGroup; ++i)
        {
            eBenchLeaf* leaf = lateLeaves ? new eBenchLateLeaf : new eBenchLeaf;
            leaf->name = shared;
            for (int k = 0; k < 80; ++k)
                leaf->payload[k] = float(g * 80 + k);
            group->attachChild(leaf, -1);
        }
    }
    return root;
}

std::vector<unsigned char> saveScene(eGroup* root)
{
    eArchive ar;
    ar.saveBegin(177, false);
    ar.serializeObject(root);
    ar.saveClose();
    return std::vector<unsigned char>(ar.data(), ar.data() + ar.length());
}

const int kObjects = 1 + kGroups * (1 + kLeavesPerGroup);

void BM_ArchiveSave(benchmark::State& state)
{
    eRef<eGroup> root = buildScene();
    size_t bytes = 0;
    for (auto _ : state)
    {
        eArchive ar;
        ar.saveBegin(177, false);
        eGroup* r = root.get();
        ar.serializeObject(r);
        ar.saveClose();
        bytes = ar.length();
        benchmark::DoNotOptimize(ar.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["archive_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ArchiveSave)->Unit(benchmark::kMillisecond);

void BM_ArchiveLoad(benchmark::State& state)
{
    std::vector<unsigned char> bytes;
    {
        eRef<eGroup> root = buildScene();
        bytes = saveScene(root);
    }
    for (auto _ : state)
    {
        eArchive ar;
        eRef<eGroup> root = static_cast<eGroup*>(ar.loadFromMemory(bytes.data(), bytes.size(), 139, 177));
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming(); // freeing the scene is not part of loading it
        root = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ArchiveLoad)->Unit(benchmark::kMillisecond);

// This thread's CPU time: what the machine's other work does not inflate.
double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Args: classes registered before the leaves' class, and the scene's size
// (1: 50,001 objects; 16: sixteen times that). The archive load and the
// same scene built by hand run in alternation (CPU time); per object each,
// and the ratio ("load_over_hand"), which should not grow with the registry,
// nor the load's time per object with the scene.
void BM_ArchiveLoadBesideByHand(benchmark::State& state)
{
    const int classes = registerLateLeafAfter(int(state.range(0)));
    const int scale = int(state.range(1));
    // The large scene's archive (about 16 x 20 MB) is written through the
    // file system's buffers, which the console's MEM2 budget would refuse: a
    // budget that holds it, for this run only.
    if (!osHeapsInitialized())
        InitDefaultHeap();
    const size_t mem1 = osHeapSize(OS_HEAP_MEM1), mem2 = osHeapSize(OS_HEAP_MEM2);
    if (scale > 1)
        osInitHeaps(mem1, size_t(2) << 30);
    std::vector<unsigned char> bytes;
    {
        eRef<eGroup> root = buildScene(true, scale);
        bytes = saveScene(root);
    }
    double load = 0.0, hand = 0.0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        eArchive ar;
        eRef<eGroup> loaded = static_cast<eGroup*>(ar.loadFromMemory(bytes.data(), bytes.size(), 139, 177));
        const double t1 = threadSeconds();
        eRef<eGroup> built = buildScene(true, scale);
        const double t2 = threadSeconds();
        benchmark::DoNotOptimize(loaded.get());
        benchmark::DoNotOptimize(built.get());
        load += t1 - t0;
        hand += t2 - t1;
        state.PauseTiming(); // freeing the scenes is neither loading nor building
        loaded = nullptr;
        built = nullptr;
        state.ResumeTiming();
    }
    const double objects = double(state.iterations()) * (1.0 + double(kObjects - 1) * scale);
    state.counters["classes"] = classes;
    state.counters["objects"] = 1.0 + double(kObjects - 1) * scale;
    state.counters["load_ns_per_object"] = load / objects * 1e9;
    state.counters["hand_ns_per_object"] = hand / objects * 1e9;
    state.counters["load_over_hand"] = load / hand;
    osInitHeaps(mem1, mem2);
}
BENCHMARK(BM_ArchiveLoadBesideByHand)
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Args({0, 16})
    ->Unit(benchmark::kMillisecond);

// Four classes, each comparing two names before passing the message to its
// base class's handler.
class eChain1 : public eRefCounter
{
    E_TYPE(eChain1)
    E_HANDLER(eChain1)
};
class eChain2 : public eChain1
{
    E_TYPE(eChain2)
    E_HANDLER(eChain2)
};
class eChain3 : public eChain2
{
    E_TYPE(eChain3)
    E_HANDLER(eChain3)
};
class eChain4 : public eChain3
{
    E_TYPE(eChain4)
    E_HANDLER(eChain4)
};

int eChain1::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("setSpeed"))
        return 1;
    if (msg->equals("setTarget"))
        return 2;
    return eObject::handler(self, msg);
}
int eChain2::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("startMoving"))
        return 3;
    if (msg->equals("stopMoving"))
        return 4;
    return eChain1::handler(self, msg);
}
int eChain3::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("showHealth"))
        return 5;
    if (msg->equals("hideHealth"))
        return 6;
    return eChain2::handler(self, msg);
}
int eChain4::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("playSound"))
        return 7;
    if (msg->equals("stopSound"))
        return 8;
    return eChain3::handler(self, msg);
}

E_TYPE_IMPL(eChain1, eRefCounter, 0x7EBE0011, TYPE_CLASS, &eChain1::handler, nullptr, 0)
E_TYPE_IMPL(eChain2, eChain1, 0x7EBE0012, TYPE_CLASS, &eChain2::handler, nullptr, 0)
E_TYPE_IMPL(eChain3, eChain2, 0x7EBE0013, TYPE_CLASS, &eChain3::handler, nullptr, 0)
E_TYPE_IMPL(eChain4, eChain3, 0x7EBE0014, TYPE_CLASS, &eChain4::handler, nullptr, 0)

// The name answered by the deepest base class: every handler compares first.
void BM_DispatchFourLevels(benchmark::State& state)
{
    eRef<eChain4> target = new eChain4;
    eObject sender;
    for (auto _ : state)
        benchmark::DoNotOptimize(sender.sendv(target, "setTarget"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchFourLevels);

// The same with a typed send (box and message built on the stack).
void BM_DispatchFourLevelsTyped(benchmark::State& state)
{
    eRef<eChain4> target = new eChain4;
    eObject sender;
    for (auto _ : state)
        benchmark::DoNotOptimize(sender.sendf(target, "setSpeed", 2.5f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchFourLevelsTyped);

// An unknown name falls through all four handlers.
void BM_DispatchUnknown(benchmark::State& state)
{
    eRef<eChain4> target = new eChain4;
    eObject sender;
    for (auto _ : state)
        benchmark::DoNotOptimize(sender.sendv(target, "nothingHere"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchUnknown);

} // namespace
