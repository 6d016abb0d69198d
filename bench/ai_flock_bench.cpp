// The flock's hot paths: the boundary force field of one agent heading into
// the edge of its triangle (the path's corner from the first table).
#include "ai/NaviWorld.h"
#include "scene/Scene.h"
#include "shared/NaviCache.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_GetForceFieldVector(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    NaviCacheModel m;
    m.tables = 1;
    NaviCacheMesh mesh;
    mesh.name = "naviMeshStrip";
    for (int i = 0; i < 4; ++i)
    {
        const int a = int(m.vertices.size());
        if (i == 0)
        {
            m.vertices.push_back(ePoint3(0, 0, 0));
            m.vertices.push_back(ePoint3(0, 500, 0));
        }
        m.vertices.push_back(ePoint3(500.0f * float(i + 1), 0, 0));
        m.vertices.push_back(ePoint3(500.0f * float(i + 1), 500, 0));
        const int b0 = i == 0 ? 0 : a - 2, t0 = i == 0 ? 1 : a - 1, b1 = i == 0 ? 2 : a, t1 = b1 + 1;
        mesh.tris.push_back({{b0, b1, t1}, 0});
        mesh.tris.push_back({{b0, t1, t0}, 0});
    }
    m.meshes.push_back(mesh);
    m.finish();
    const std::vector<unsigned char> bytes = m.bytes();
    theNaviWorld.clearData();
    theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), "bench.NaviWorld");
    eNaviMesh* nm = theNaviWorld._meshes[0];
    eNaviInfo cur, goal;
    cur._mesh = goal._mesh = nm;
    cur._triId = 0;
    goal._triId = nm->_numTris - 1;
    for (auto _ : state)
    {
        bool follow = true;
        ePoint3 pos(300.0f, 60.0f, 0.0f), target(1900.0f, 300.0f, 0.0f), pull(1.0f, 0.0f, 0.0f),
            push(0.2f, 0.0f, 0.0f), heading(-0.6f, -0.8f, 0.0f);
        int boundary = -1;
        benchmark::DoNotOptimize(
            nm->getForceFieldVector(follow, pos, target, pull, push, heading, 100.0f, cur, goal, boundary, 1.0f));
        benchmark::DoNotOptimize(heading);
    }
    theNaviWorld.clearData();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetForceFieldVector)->Unit(benchmark::kNanosecond);
