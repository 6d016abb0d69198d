// The level load pipeline: uploading proxies, drawing instanced grass (the
// processor's share), splitting a large skin by the bone limit and reordering
// a skinned geo set's vertices by their bones.
#include "engine/core/Matrix.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/BoneReorder.h"
#include "engine/scene/BoneSplitter.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/PhyTriMesh.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <sys/resource.h>

namespace {

unsigned int g_seed = 12345;
unsigned int next()
{
    g_seed = g_seed * 214013u + 2531011u;
    return (g_seed >> 16) & 0x7FFF;
}

// The process's page faults served without reading anything (fresh pages).
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// A level of n actor proxies under 20 groups (each actor a pivot).
// count fluff proxies in a row at height y, half birds, half fish.
void addFluffProxies(eGroup* group, int count, float y)
{
    for (int i = 0; i < count; ++i)
    {
        eProxy* p = new eProxy();
        p->setName("fluff");
        p->setTargetName(i & 1 ? "scripts/bird.def" : "scripts/fish.def");
        p->setCategory(eProxy::CAT_FLUFF);
        p->setPos(ePoint3(float(i), y, 0.0f));
        group->attachChild(p, -1);
    }
}

void BM_UploadProxies(benchmark::State& state)
{
    const eProxy::Hooks saved = eProxy::_Hooks;
    eProxy::_Hooks.loadActor = [](const char*) { return eRef<eNode>(new ePivot()); };
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        eRef<eGroup> level = new eGroup(eString("level"), nullptr);
        for (int g = 0; g < 20; ++g)
        {
            addFluffProxies(new eGroup(eString("area"), level), n / 20, float(g));
        }
        state.ResumeTiming();
        eProxy::uploadProxies(level, 0xFFFFFFFFu, false);
        benchmark::DoNotOptimize(level->getIthChild(0));
        state.PauseTiming();
        level = nullptr;
        state.ResumeTiming();
    }
    eProxy::_Hooks = saved;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UploadProxies)->Arg(2000)->Unit(benchmark::kMillisecond);

// n actor proxies in one group: replaced in place with the group's bits
// refreshed once, the work per proxy stays flat as n grows (instructions per
// proxy are the same at 500 and 2,000). Time per proxy ("per_proxy") does not:
// freeing each level between two runs lets the C library give the top of its
// heap back to the system once the freed memory passes its trim threshold,
// so the next upload builds its actors in fresh pages, each a page fault the
// kernel serves with a zeroed page ("faults_per_proxy"). A few hundred
// proxies stay below the threshold. With the heap kept (for instance
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864)
// time per proxy is flat too.
void BM_UploadProxiesOneGroup(benchmark::State& state)
{
    const eProxy::Hooks saved = eProxy::_Hooks;
    eProxy::_Hooks.loadActor = [](const char*) { return eRef<eNode>(new ePivot()); };
    const int n = int(state.range(0));
    long faults = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        eRef<eGroup> level = new eGroup(eString("level"), nullptr);
        eGroup* group = new eGroup(eString("area"), level);
        addFluffProxies(group, n, 0.0f);
        state.ResumeTiming();
        const long before = minorFaults(); // a system call, next to nothing beside the upload
        eProxy::uploadProxies(level, 0xFFFFFFFFu, false);
        faults += minorFaults() - before;
        benchmark::DoNotOptimize(group->getIthChild(0));
        state.PauseTiming();
        level = nullptr;
        state.ResumeTiming();
    }
    eProxy::_Hooks = saved;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_proxy"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["faults_per_proxy"] = double(faults) / (double(state.iterations()) * n);
}
BENCHMARK(BM_UploadProxiesOneGroup)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// 50,000 tufts in a 250-unit square seen from its edge, swaying; the mesh has
// no compiled list, so a batch only loads its matrices and the time is the
// per-instance work.
void BM_GrassInstances(benchmark::State& state)
{
    eDrawContext dc;
    eRef<eMultiTransform> grass = new eMultiTransform();
    eTriMesh* tuft = new eTriMesh(eString("tuft"), grass, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    eGeoSet* g = new eGeoSet();
    g->beginEdit(eGeoSet::HAS_POINTS);
    g->setVertexCount(9);
    tuft->setGeoSet(g);
    const int n = int(state.range(0));
    grass->setMatrixCount(n);
    for (int i = 0; i < n; ++i)
    {
        eMatrix4 m = eMatrix4::identityMatrix;
        m.m[12] = float(i % 224) * 2.0f - 224.0f;
        m.m[14] = -float(i / 224) * 2.0f - 2.0f;
        grass->setMatrix(i, m);
    }
    grass->setDegradationDist(400.0f, 100.0f);
    dc.modelview.loadIdentity();
    dc.cullState = CULL_CROSSING;
    const float s = std::sqrt(0.5f);
    dc.frustumPlanes[0] = ePoint4(0.0f, s, -s, 0.0f);
    dc.frustumPlanes[1] = ePoint4(0.0f, -s, -s, 0.0f);
    dc.frustumPlanes[2] = ePoint4(s, 0.0f, -s, 0.0f);
    dc.frustumPlanes[3] = ePoint4(-s, 0.0f, -s, 0.0f);
    float t = 0.0f;
    for (auto _ : state)
    {
        dc.texAnimTime = t;
        t += 1.0f;
        grass->innerDraw(&dc);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GrassInstances)->Arg(50000)->Unit(benchmark::kMicrosecond);

// A ribbon skin: vertex i on bone i x bones / vertices (and the next one), its
// triangles over consecutive vertices.
eRef<eGroup> ribbonSkin(int tris, int bones)
{
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eTriMesh* mesh = new eTriMesh(eString("ribbon"), root, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    mesh->setALBox(nullptr);
    const int verts = tris + 2;
    eGeoSet* g = new eGeoSet();
    g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS);
    g->setVertexCount(verts);
    g->setAssignArray(new eGeoArray<ePhyVertex>(verts));
    g->setBindPosePointArray(new e3fXArray(verts));
    g->setBindPoseNormalArray(new e3fXArray(verts));
    for (int i = 0; i < verts; ++i)
    {
        const int b = int((long long)i * bones / verts);
        ePhyVertex& v = g->getAssignArray()->items[i];
        v.bones[0] = (unsigned char)b;
        v.bones[1] = (unsigned char)(b + 1 < bones ? b + 1 : b);
        v.bones[2] = 0;
        v.numBones = 2;
        g->getPointArray()->items[i] = ePoint3(float(i), float(i & 1), 0.0f);
    }
    eIndexArray* idx = new eIndexArray(3 * tris);
    for (int t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k)
            idx->items[3 * t + k] = (unsigned short)(t + k);
    g->setIndexArray(idx);
    mesh->setGeoSet(g);
    ePhyTriMesh* skin = new ePhyTriMesh(mesh);
    mesh->setModifier(skin);
    for (int b = 0; b < bones; ++b)
        skin->addBone(new eTransform(eString("bone"), root), eMatrix4::identityMatrix);
    return root;
}

void BM_SplitBones(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        eRef<eGroup> root = ribbonSkin(int(state.range(0)), int(state.range(1)));
        state.ResumeTiming();
        runDirectxBoneSplitter(root);
        benchmark::DoNotOptimize(root->numChildren());
        state.PauseTiming();
        root = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SplitBones)->Args({30000, 120})->Unit(benchmark::kMillisecond);

void BM_ReorderBones(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        g_seed = 12345;
        eRef<eGeoSet> g = new eGeoSet();
        g->setNumTexCoordArrays(1);
        g->beginEdit(eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS);
        g->setVertexCount(n);
        g->setAssignArray(new eGeoArray<ePhyVertex>(n));
        for (int i = 0; i < n; ++i)
        {
            ePhyVertex& v = g->getAssignArray()->items[i];
            v.numBones = (unsigned char)(1 + next() % 3);
            for (int k = 0; k < 3; ++k)
                v.bones[k] = (unsigned char)(k < v.numBones ? next() % 40 : 0);
        }
        eIndexArray* idx = new eIndexArray(3 * (n - 2));
        for (int t = 0; t < n - 2; ++t)
            for (int k = 0; k < 3; ++k)
                idx->items[3 * t + k] = (unsigned short)(t + k);
        g->setIndexArray(idx);
        state.ResumeTiming();
        reorderBones(g);
        benchmark::DoNotOptimize(g->getAssignArray());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReorderBones)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
