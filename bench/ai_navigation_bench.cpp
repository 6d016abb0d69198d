// Navigation: the world clamp over eight meshes of 2,048 triangles by the
// box trees (queries per second and the 99th percentile of one query) and
// by the linear fallback, a waypoint across a 30-triangle corridor, a
// locator step inside its triangle and across one edge, loading a cache of
// eight tables at 2,048 triangles, and building one box tree. Generation:
// one next-hop table of 2,048 nodes (heap search against the plain scan),
// traced portals between 4,000 boundaries, shrinking a mesh of 10,000
// boundaries, and generating a level of 4,096 source triangles.
#include "game/ai/navi/AdjacencyGraph.h"
#include "game/ai/navi/NaviGenStages.h"
#include "game/ai/navi/NaviLocator.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"
#include "engine/scene/Scene.h"
#include "shared/NaviCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace
{
// A 32 x 32 grid of cells (2,048 triangles) of the given cell size at
// (x0, y0), with gentle hills.
NaviCacheModel gridModel(int tables, float x0, float y0, float cell = 50.0f)
{
    NaviCacheModel m;
    m.tables = tables;
    NaviCacheMesh mesh;
    mesh.name = "naviMeshGrid";
    const int n = 32;
    // 33 x 33 vertices, row by row, since 32 cells need one more line of corners each way. Heights
    // run from 0 to 80 in steps of 20: i = 1, j = 0 gives 7 % 5 = 2, so 40.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.vertices.push_back(ePoint3(x0 + cell * float(i), y0 + cell * float(j), 20.0f * float((i * 7 + j * 3) % 5)));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // Corners counter-clockwise from the lower left, with the diagonal from a to c. Cell
            // (3, 3) has a = 3 * 33 + 3 = 102, b = 103, c = 136 and d = 135, and its triangles are
            // numbers 198 and 199.
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            mesh.tris.push_back({{a, b, c}, 0});
            mesh.tris.push_back({{a, c, d}, 0});
        }
    m.meshes.push_back(mesh);
    m.finish();
    return m;
}

// A current scene for the loads, theNaviWorld emptied when done.
struct Stage
{
    // Initialised before the constructor body makes the new scene current, so it holds the scene
    // to go back to.
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eArray<eNaviMesh*> meshes;
    Stage() { scene->setAsCurrent(); }
    ~Stage()
    {
        // The world is emptied and the old scene made current again while this stage's scene is
        // still referenced; the member is released only after this body.
        theNaviWorld.clearData();
        theNaviWorld._numNaviTables = 1;
        eScene::currentScene = previous;
    }
    void add(NaviCacheModel& m)
    {
        const std::vector<unsigned char> b = m.bytes();
        theNaviWorld.loadCacheFromMemory(b.data(), b.size(), "bench.NaviWorld");
        // Collects the meshes of several loads: those just loaded join the stage's own list, which
        // then replaces the world's. This counts on a load leaving just its own meshes in the
        // world's list, as earlier ones found there would be added twice.
        for (eNaviMesh* mesh : theNaviWorld._meshes)
            meshes.add(mesh);
        theNaviWorld._meshes = meshes;
    }
};

// Eight grids side by side, 1,600 units each with gaps between them.
void eightGrids(Stage& stage)
{
    for (int k = 0; k < 8; ++k)
    {
        // Four columns and two rows, 2,000 apart: k = 5 starts at (2000, 2000). A grid is 32 * 50
        // = 1,600 wide, which leaves gaps of 400.
        NaviCacheModel m = gridModel(1, float(k % 4) * 2000.0f, float(k / 4) * 2000.0f);
        stage.add(m);
    }
}

void clampBench(benchmark::State& state, bool linear)
{
    Stage stage;
    eightGrids(stage);
    // The fixed seed gives the tree and the linear benchmark the same points, so their figures can
    // be compared.
    std::mt19937 rnd(11);
    // The grids cover 0 to 7,600 by 0 to 3,600, so the points also fall up to 100 outside them and
    // into the gaps between them.
    std::uniform_real_distribution<float> x(-100.0f, 7700.0f), y(-100.0f, 3700.0f), z(-50.0f, 150.0f);
    std::vector<ePoint3> points(4096);
    for (ePoint3& p : points)
        p = ePoint3(x(rnd), y(rnd), z(rnd));
    std::vector<double> times;
    // Room for at least 65,536 samples is taken up front. Sampling stops when it is full, so the
    // vector never reallocates inside the loop.
    times.reserve(1 << 16);
    size_t i = 0;
    for (auto _ : state)
    {
        ePoint3 out;
        // The clock is read right round the query, so the percentile leaves out the bookkeeping.
        // The query rate, taken from the benchmark's own time, includes it.
        const auto t0 = std::chrono::steady_clock::now();
        const eNaviInfo info = linear ? theNaviWorld.moveToBoundaryLinS(out, points[i], 7, false)
                                      : theNaviWorld.moveToBoundaryS(out, points[i], 7, false);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(info);
        if (times.size() < times.capacity())
            times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        i = (i + 1) % points.size();
    }
    std::sort(times.begin(), times.end());
    state.counters["queries_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Picks from the sorted samples by rank: for 65,536 samples, 65535 * 0.99 is cut down to index
    // 64,879. With no samples the result is 0 instead of a read from an empty vector.
    state.counters["p99_us"] = times.empty() ? 0.0 : times[size_t(double(times.size() - 1) * 0.99)];
}

void BM_NaviClampTree(benchmark::State& state)
{
    clampBench(state, false);
}
BENCHMARK(BM_NaviClampTree);

void BM_NaviClampLinear(benchmark::State& state)
{
    clampBench(state, true);
}
BENCHMARK(BM_NaviClampLinear);

// A corridor of 15 cells (30 triangles) with a bend in the middle.
void BM_NaviWaypointCorridor(benchmark::State& state)
{
    Stage stage;
    NaviCacheModel m;
    m.tables = 1;
    NaviCacheMesh mesh;
    mesh.name = "naviMeshCorridor";
    // Returns the index of an existing corner or adds a new one, so that neighbouring cells share
    // vertex indices. Comparing floats exactly works here because the coordinates are whole
    // hundreds.
    auto vertex = [&](float px, float py) {
        for (size_t k = 0; k < m.vertices.size(); ++k)
            if (m.vertices[k].x == px && m.vertices[k].y == py)
                return int(k);
        m.vertices.push_back(ePoint3(px, py, 0.0f));
        return int(m.vertices.size() - 1);
    };
    for (int c = 0; c < 15; ++c)
    {
        // Cells 0 to 7 run along x at y = 0, and cells 8 to 14 climb from the last of them at x =
        // 700. Cell 10 starts at (700, 300).
        const float px = c < 8 ? 100.0f * float(c) : 700.0f, py = c < 8 ? 0.0f : 100.0f * float(c - 7);
        const int a = vertex(px, py), b = vertex(px + 100, py), cc = vertex(px + 100, py + 100), d = vertex(px, py + 100);
        mesh.tris.push_back({{a, b, cc}, 0});
        mesh.tris.push_back({{a, cc, d}, 0});
    }
    m.meshes.push_back(mesh);
    m.finish();
    stage.add(m);
    for (auto _ : state)
    {
        // The start lies in the first cell and the target in the last, so the route has to go
        // round the bend.
        eWaypoint w;
        benchmark::DoNotOptimize(theNaviWorld.genWaypointS(w, ePoint3(30, 40, 0), ePoint3(750, 750, 0), false));
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_NaviWaypointCorridor)->Unit(benchmark::kMicrosecond);

void locatorBench(benchmark::State& state, bool cross)
{
    Stage stage;
    NaviCacheModel m = gridModel(1, 0.0f, 0.0f);
    stage.add(m);
    eNaviLocator loc;
    // The lower triangle of cell (3, 3) and its upper neighbour.
    const ePoint3 a(170.0f, 155.0f, 0.0f), b(155.0f, 170.0f, 0.0f), c(172.0f, 160.0f, 0.0f);
    loc.init(a);
    for (auto _ : state)
    {
        // Cell (3, 3) spans 150 to 200 both ways. Points a and c are below its diagonal and b is
        // above it, so going to b crosses one edge. The step back to a makes each pass begin in
        // the same triangle.
        benchmark::DoNotOptimize(loc.setPos(cross ? b : c, nullptr));
        benchmark::DoNotOptimize(loc.setPos(a, nullptr));
    }
    // Two steps are made in each pass. The inverted rate gives seconds per step instead of steps
    // per second.
    state.counters["steps"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                      benchmark::Counter::kInvert);
}

void BM_NaviLocatorStay(benchmark::State& state)
{
    locatorBench(state, false);
}
BENCHMARK(BM_NaviLocatorStay);

void BM_NaviLocatorCrossEdge(benchmark::State& state)
{
    locatorBench(state, true);
}
BENCHMARK(BM_NaviLocatorCrossEdge);

void BM_NaviLoadCacheEightTables(benchmark::State& state)
{
    NaviCacheModel m = gridModel(8, 0.0f, 0.0f);
    const std::vector<unsigned char> bytes = m.bytes();
    eScene* previous = eScene::current();
    for (auto _ : state)
    {
        // A new scene for each load; making it and clearing the world again are part of the
        // measured time.
        eRef<eScene> scene = new eScene();
        scene->setAsCurrent();
        theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), "bench.NaviWorld");
        theNaviWorld.clearData();
        // Done before the end of the pass releases the scene, so the current scene is not left
        // pointing at it.
        eScene::currentScene = previous;
    }
    theNaviWorld._numNaviTables = 1;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_NaviLoadCacheEightTables)->Unit(benchmark::kMillisecond);

void BM_NaviAbbTreeBuild(benchmark::State& state)
{
    Stage stage;
    NaviCacheModel m = gridModel(1, 0.0f, 0.0f);
    stage.add(m);
    eNaviMesh* mesh = theNaviWorld._meshes[0];
    for (auto _ : state)
    {
        // Every pass builds into the same tree object from the same mesh, so loading the mesh
        // stays out of the measured time.
        mesh->_abbTree.build(mesh);
        benchmark::DoNotOptimize(mesh->_abbTree._nodes);
    }
}
BENCHMARK(BM_NaviAbbTreeBuild)->Unit(benchmark::kMicrosecond);

// The triangles of a 32 x 64 grid (2,048 nodes), three slots each.
class GridGraph : public eAdjacencyGraph
{
public:
    int getNumNodes() override { return 2048; }
    int getNumAdjs(int) override { return 3; }
    int getAdj(int node, int k) override
    {
        // Two nodes for each cell, the even one being the lower half. Node 70 is the lower half of
        // cell 35, in column 3 of row 1: its neighbours are 71 across the diagonal, 7 in the row
        // below and 73 in the cell to the right. At the rim a node names itself as its neighbour.
        const int cell = node / 2, i = cell % 32, j = cell / 32;
        const bool lower = node % 2 == 0;
        if (k == 0)
            return lower ? node + 1 : node - 1; // the cell's other half
        if (lower)
            return k == 1 ? (j > 0 ? node - 64 + 1 : node) : (i < 31 ? node + 3 : node);
        return k == 1 ? (j < 31 ? node + 64 - 1 : node) : (i > 0 ? node - 3 : node);
    }
    // Every 37th node, starting with node 0, costs ten times as much, so the cheapest route is not
    // simply the one with the fewest steps.
    int getTriCost(int node) override { return node % 37 == 0 ? 10 : 1; }
    int getEdgeCost(int, int) override { return 0; }
};

void BM_NaviGenTableHeap(benchmark::State& state)
{
    GridGraph g;
    for (auto _ : state)
    {
        g.genNaviTable();
        benchmark::DoNotOptimize(g.table());
    }
}
BENCHMARK(BM_NaviGenTableHeap)->Unit(benchmark::kMillisecond);

void BM_NaviGenTableLinear(benchmark::State& state)
{
    GridGraph g;
    for (auto _ : state)
    {
        g.genNaviTableLinear();
        benchmark::DoNotOptimize(g.table());
    }
}
// Limited to one pass, so the figure is a single measurement and not an average.
BENCHMARK(BM_NaviGenTableLinear)->Unit(benchmark::kMillisecond)->Iterations(1);

// A mesh of one zigzag strip of n triangles along x at (0, y0), its
// boundaries made and linked as generation makes them.
eNaviMesh* stripMesh(e3fXArray* verts, int n, float y0, int meshIdx)
{
    // The strip is appended to the shared vertex array, and its indices start at base. This lets
    // two meshes use one array.
    const int base = verts->count;
    const int numVerts = n + 2;
    verts->resize(base + numVerts);
    // Even vertices lie on y0 and odd ones 150 above, with x growing by 100 for each pair: vertex
    // 5 is at (200, y0 + 150).
    for (int v = 0; v < numVerts; ++v)
        verts->items[base + v] = ePoint3(100.0f * float(v / 2), y0 + (v % 2 ? 150.0f : 0.0f), 0.0f);
    std::vector<eNaviTri> src(static_cast<size_t>(n));
    std::vector<int> srcOf(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t)
    {
        eNaviTri& tri = src[size_t(t)];
        // The indices are stored in 16 signed bits, so base + n + 1 may not pass 32,767. The
        // longest strip here ends at 9,999.
        const int a = base + t, b = base + t + 1, c = base + t + 2;
        // Counter-clockwise seen from above.
        if (t % 2 == 0)
            tri.ia[0] = int16_t(a), tri.ia[1] = int16_t(c), tri.ia[2] = int16_t(b);
        else
            tri.ia[0] = int16_t(a), tri.ia[1] = int16_t(b), tri.ia[2] = int16_t(c);
        // A triangle starts as its own neighbour on each side, which marks an open edge. The next
        // loop overwrites the shared ones.
        for (int k = 0; k < 3; ++k)
            tri.at[k] = int16_t(t);
        // The mesh keeps the source triangles in their order, so the mapping is the identity.
        srcOf[size_t(t)] = t;
    }
    // Neighbours across the shared edges.
    for (int t = 0; t + 1 < n; ++t)
        for (int k = 0; k < 3; ++k)
        {
            eNaviTri &x = src[size_t(t)], &y = src[size_t(t + 1)];
            // Two triangles of the same winding run along their shared edge in opposite
            // directions, so the ends are compared crosswise. With base 0, triangle 0 is (0, 2, 1)
            // and triangle 1 is (1, 2, 3): edge 2 to 1 of the first meets edge 1 to 2 of the
            // second.
            for (int m = 0; m < 3; ++m)
                if (x.ia[k] == y.ia[(m + 1) % 3] && x.ia[(k + 1) % 3] == y.ia[m])
                {
                    x.at[k] = int16_t(t + 1);
                    y.at[m] = int16_t(t);
                }
        }
    eNaviMesh* mesh = new eNaviMesh();
    mesh->meshIdx = meshIdx;
    mesh->_vertices = verts;
    mesh->_numTris = n;
    mesh->_tris = new eNaviTri[size_t(n)];
    for (int t = 0; t < n; ++t)
    {
        mesh->_tris[t] = src[size_t(t)];
        for (int k = 0; k < 3; ++k)
            mesh->_tris[t].ib[k] = 0xFFFF;
    }
    bindMeshBoundaries(mesh, src, srcOf);
    return mesh;
}

void BM_NaviGenBoundaries10000(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new strip is made for each pass with the timer stopped, so a pass never works on
        // vertices the one before has already moved.
        state.PauseTiming();
        eRef<e3fXArray> verts = new e3fXArray(0);
        // A strip of n triangles has n + 2 outer edges, so 9,998 triangles give the 10,000
        // boundaries.
        eRef<eNaviMesh> mesh = stripMesh(verts, 9998, 0.0f, 0);
        state.ResumeTiming();
        mesh->genBoundaries();
        benchmark::DoNotOptimize(verts->items);
    }
}
BENCHMARK(BM_NaviGenBoundaries10000)->Unit(benchmark::kMillisecond);

void BM_NaviGenTracedPortals4000(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eRef<e3fXArray> verts = new e3fXArray(0);
    // Two strips 200 apart, 2,000 boundaries each.
    eRef<eNaviMesh> a = stripMesh(verts, 1998, 0.0f, 0);
    // The mesh numbers 0 and 1 match the order in which the loop adds the two meshes to the world.
    eRef<eNaviMesh> b = stripMesh(verts, 1998, 350.0f, 1);
    for (auto _ : state)
    {
        // The mesh list and both portal lists are emptied first, so portals from an earlier pass
        // do not pile up.
        theNaviWorld._meshes.empty();
        a->_portals.empty();
        b->_portals.empty();
        theNaviWorld._meshes.add(a);
        theNaviWorld._meshes.add(b);
        theNaviWorld.genTracedPortals();
        benchmark::DoNotOptimize(a->_portals.count);
    }
    theNaviWorld.clearData();
    eScene::currentScene = previous;
}
BENCHMARK(BM_NaviGenTracedPortals4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A level of 4,096 source triangles: a 32 x 32 walkable grid of cells and a
// wall of as many steep ones beside it.
void BM_NaviGenLevel4096(benchmark::State& state)
{
    eScene* previous = eScene::current();
    std::vector<ePoint3> corners;
    // Splits a quad along p to r into two triangles and stores all six corners, without sharing
    // vertices.
    auto quad = [&](ePoint3 p, ePoint3 q, ePoint3 r, ePoint3 s) { corners.insert(corners.end(), {p, q, r, p, r, s}); };
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
        {
            const float x = 100.0f * float(i), y = 100.0f * float(j);
            quad(ePoint3(x, y, 0), ePoint3(x + 100, y, 0), ePoint3(x + 100, y + 100, 0), ePoint3(x, y + 100, 0));
            // The wall rises 100 for every 10 it leans back, about 84 degrees from level. Together
            // with the floor this makes 2,048 quads, or 12,288 corners.
            const float z = 100.0f * float(j);
            quad(ePoint3(x, 5000, z), ePoint3(x + 100, 5000, z), ePoint3(x + 100, 5010, z + 100),
                 ePoint3(x, 5010, z + 100));
        }
    for (auto _ : state)
    {
        state.PauseTiming();
        // The scene and its source mesh are built anew for each pass with the timer stopped, which
        // leaves genData() as the measured work.
        eRef<eScene> scene = new eScene();
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(int(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i)
            g->pointArray->items[i] = corners[i];
        eTriMesh* m = new eTriMesh(eString("naviMeshLevel"), scene, nullptr, eBox3(ePoint3(-1e5f), ePoint3(1e5f)));
        m->setGeoSet(g);
        state.ResumeTiming();
        theNaviWorld.genData(false, false, eString("levels\\bench"));
        state.PauseTiming();
        // The generated data is cleared off the clock, and the old scene is current again before
        // this pass's scene is released.
        theNaviWorld.clearData();
        eScene::currentScene = previous;
        state.ResumeTiming();
    }
    // The table count is global, so it is put back to 1 for the benchmarks that follow.
    theNaviWorld._numNaviTables = 1;
}
BENCHMARK(BM_NaviGenLevel4096)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
