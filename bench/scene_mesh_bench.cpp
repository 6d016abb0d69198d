// Triangle meshes: stripifying at load time, loading geo-set records, and
// drawing many small meshes a frame through their compiled lists.
#include "ScreenSetup.h"

#include "engine/core/Archive.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MeshRecordWriter.h"
#include "engine/scene/TriMesh.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A grid of w x h quads, two triangles each, indexed.
eGeoSet* makeGrid(int w, int h, float size)
{
    eGeoSet* g = new eGeoSet();
    // The flags come before setVertexCount, which needs them to know the arrays to make; the loop
    // below writes to those arrays directly.
    g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
    g->numTexCoordArrays = 0;
    g->setVertexCount((w + 1) * (h + 1));
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
        {
            int i = y * (w + 1) + x;
            g->pointArray->items[i] = ePoint3(size * float(x) / float(w), size * float(y) / float(h), 0.0f);
            g->normalArray->items[i] = ePoint3(0.0f, 0.0f, 1.0f);
            // The casts wrap at 256, which only repeats the colour ramp: x = 37 gives 259, stored
            // as 3.
            g->colorArray->items[i] = eRGBAColor{(unsigned char)(x * 7), (unsigned char)(y * 5), 128, 255};
        }
    g->indexArray = new eIndexArray(6 * w * h);
    unsigned short* p = g->indexArray->items;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // a and b are on row y, c and d above them on the next; for w = 2, x = 1, y = 1 they
            // are 4, 5, 7, 8. Both triangles wind counterclockwise about the +z normal. Indices
            // are 16 bits, so a grid may have at most 65,536 vertices; 150 x 150 has 22,801.
            unsigned short a = (unsigned short)(y * (w + 1) + x), b = (unsigned short)(a + 1),
                           c = (unsigned short)(a + w + 1), d = (unsigned short)(c + 1);
            *p++ = a, *p++ = b, *p++ = c, *p++ = c, *p++ = b, *p++ = d;
        }
    return g;
}

void BM_Stripify20000(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // stripify changes the set it works on, so every pass needs a fresh grid, built with the
        // clock stopped.
        eRef<eGeoSet> g = makeGrid(100, 100, 10.0f); // 20,000 triangles
        state.ResumeTiming();
        g->stripify(nullptr);
        benchmark::DoNotOptimize(g->stripLength.get());
    }
}
BENCHMARK(BM_Stripify20000)->Unit(benchmark::kMillisecond);

void BM_GeoSetLoad(benchmark::State& state)
{
    eRef<eTriMesh> m = new eTriMesh();
    m->setGeoSet(makeGrid(150, 150, 10.0f));
    eArchive out;
    out.saveBegin(173, false);
    writeTriMeshRecord(out, m);
    out.saveClose();
    std::vector<unsigned char> bytes(out.data(), out.data() + out.length());
    for (auto _ : state)
    {
        eArchive ar;
        eObject* o = ar.loadFromMemory(bytes.data(), bytes.size(), 0, 177, "bench.ar");
        // The cast is unchecked and relies on the mesh record written above being what the archive
        // returns. The reference frees the mesh at the end of each pass.
        eRef<eTriMesh> loaded(static_cast<eTriMesh*>(o));
        benchmark::DoNotOptimize(loaded.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_GeoSetLoad)->Unit(benchmark::kMillisecond);

void BM_Draw2000Meshes(benchmark::State& state)
{
    setUpBenchScreen();
    eDrawContext dc;
    std::vector<eRef<eTriMesh>> meshes;
    for (int i = 0; i < 2000; ++i)
    {
        eRef<eTriMesh> m = new eTriMesh();
        eGeoSet* g = makeGrid(2, 2, 6.0f);
        // Puts mesh i in its own cell of a 50-column layout: i = 53 moves by (46, 21). This must
        // precede compileDList, so that the list is made from the moved points.
        for (int k = 0; k < g->numVerts; ++k)
            g->pointArray->items[k] += ePoint3(float(i % 50) * 12.0f + 10.0f, float(i / 50) * 11.0f + 10.0f, 0.0f);
        g->stripify(nullptr);
        m->setGeoSet(g);
        m->compileDList();
        meshes.push_back(m);
    }
    for (auto _ : state)
    {
        dc.beginFrame(nullptr);
        // innerDraw is called directly, with no traversal to set the cull state, so each frame
        // sets it here.
        dc.cullState = CULL_INSIDE;
        for (eTriMesh* m : meshes)
            m->innerDraw(&dc);
        dc.endFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_Draw2000Meshes)->Unit(benchmark::kMillisecond);

} // namespace
