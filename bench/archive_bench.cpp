// Object archives and messages: saving and loading a synthetic scene of
// 50,000 objects (about 20 MB), and message dispatch through a handler chain
// four classes deep.
#include "core/Archive.h"
#include "core/Msg.h"
#include "scene/Group.h"
#include "scene/Node.h"

#include <benchmark/benchmark.h>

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

const int kGroups = 2500;
const int kLeavesPerGroup = 19; // 2,500 groups + 47,500 leaves, plus the root

eRef<eGroup> buildScene()
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eString shared("leaf"); // one buffer shared by every leaf's name
    for (int g = 0; g < kGroups; ++g)
    {
        eString name;
        name.printf("group%d", g);
        eGroup* group = new eGroup(name, root);
        for (int i = 0; i < kLeavesPerGroup; ++i)
        {
            eBenchLeaf* leaf = new eBenchLeaf;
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
