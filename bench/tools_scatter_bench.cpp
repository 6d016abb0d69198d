// The plant scatter: a whole run (5,000 grasses and 500 flowers over a
// terrain of 64,800 triangles, the colour texture included) and the colour
// texture's sampling alone at 128 x 128 texels of 4 ground queries.
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "platform/disc/disc.h"
#include "engine/render/Bitmap.h"
#include "engine/render/ImageLoad.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderFactory.h"
#include "engine/render/Texture.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "game/tools/GrassScatter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int kCells = 180; // a side: 180 x 180 quads, 64,800 triangles
const float kHalf = 5000.0f;

eRef<eBitmap> square(int size, eColor4ub (*f)(int, int))
{
    eRef<eBitmap> b = new eBitmap(size, size, eBitmap::RGBA8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b->setPixel(x, y, f(x, y));
    return b;
}

void writeFile(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// A disc folder with the legend, the class file and the terrain's maps; a
// scene holding the rolling terrain. Made once for every benchmark.
struct World
{
    std::string root;
    eRef<eScene> scene;
    eRef<eTriMesh> terrain;

    World()
    {
        char pattern[] = "/tmp/scatter-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and
        // afterwards it holds the folder's real name.
        root = ::mkdtemp(pattern) ? pattern : "scatter_bench";
        // mkdir makes one level at a time, so a parent has to stand before its children in this
        // list.
        for (const char* d : {"/media", "/media/objects", "/media/field"})
            ::mkdir((root + d).c_str(), 0755);
        discSetRoot(root.c_str());
        eFS::shutdown();
        eBitmapLoad_Hooks = eBitmapLoadHooks();
        if (!theShaderFactory)
            installShaderFactory();
        // The legend is three blocks, each 10 pixels wide: x / 10 picks the colour, so x = 17 is
        // blue. The terrain map below uses exactly these three colours, which ties its areas to
        // the legend.
        eRef<eBitmap> legend = new eBitmap(30, 10, eBitmap::RGBA8);
        const eColor4ub colours[3] = {{0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 10; ++y)
                legend->setPixel(x, y, colours[x / 10]);
        tgaSave((root + "/media/objects/px_scatter.tga").c_str(), legend);
        writeFile(root + "/media/objects/px_scatter.txt", "grass:tuft 20 0.5\nbluebell 40 0.2\nbuttercup 40 0.2\n");
        // Grass everywhere, with blue and yellow patches; a shaded band.
        eRef<eBitmap> map = square(64, [](int x, int y) {
            // The map is made of blocks of 8 x 8 pixels, and 12 of the 64 are flower patches.
            // Block (0, 0) has the sum 0 and an even column, so it is yellow; block (1, 4) has the
            // sum 5 and an odd column, so it is blue.
            return (x / 8 + y / 8) % 5 == 0 ? ((x / 8) % 2 ? eColor4ub{0, 0, 200, 255} : eColor4ub{200, 200, 0, 255})
                                             : eColor4ub{0, 200, 0, 255};
        });
        eRef<eBitmap> lightmap = square(64, [](int x, int) {
            const unsigned char v = (unsigned char)(x < 16 ? 60 : 255);
            return eColor4ub{v, v, v, 255};
        });
        tgaSave((root + "/media/field/map.tga").c_str(), map);
        tgaSave((root + "/media/field/lm.tga").c_str(), lightmap);
        map->setName(eString("field/map.tga"));
        lightmap->setName(eString("field/lm.tga"));

        for (const char* name : {"tuft", "bluebell", "buttercup"})
        {
            // These small meshes stand in the factory under the names that px_scatter.txt lists.
            // No model files are written to the disc folder, so a name changed in one place has to
            // change in the other.
            eMaterial* m = new eMaterial(new eTexture(new eBitmap(4, 4, eBitmap::RGBA8)));
            eTriMesh* p = new eTriMesh(eString(name), nullptr, m, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
            eGeoSet* g = new eGeoSet();
            g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS;
            g->setNumTexCoordArrays(1);
            g->setVertexCount(3);
            p->setGeoSet(g);
            theFactory.addExternal(eString(name), p, &loadObjectProxy);
        }

        scene = new eScene();
        scene->setAsCurrent();
        eMaterial* m = new eMaterial();
        // The order counts: the lightmap fills the first two map slots and the colour map the
        // third. The terrain therefore carries three sets of texture coordinates.
        for (eBitmap* b : {lightmap.get(), lightmap.get(), map.get()})
            m->addMap(new eTexture(b));
        eShaderDesc* d = theShaderFactory->getShaderByName(eString("Lightmap2+s"));
        eShaderData* data = new eShaderData(d);
        // Dividing by 4 turns a byte offset into an index of floats, so an offset of 8 becomes 2.
        // The search result is used directly, so the shader must have both parameters.
        data->setFloat(d->findParamByNameAndType(eString("g_minLightmapVal"), SPT_FLOAT)->offset / 4, 0.25f);
        data->setFloat(d->findParamByNameAndType(eString("g_maxLightmapVal"), SPT_FLOAT)->offset / 4, 0.5f);
        m->setShaderData(data);

        // Gently rolling ground: flat enough everywhere for plants.
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_TEXCOORDS;
        g->setNumTexCoordArrays(3);
        // No vertices are shared between triangles: 180 x 180 quads of 6 make 194,400.
        g->setVertexCount(kCells * kCells * 6);
        const float step = 2.0f * kHalf / kCells;
        // The height stays within 40 either way, inside the 50 that the terrain's bounding box
        // allows. A larger factor here needs a taller box.
        auto z = [](float x, float y) { return 40.0f * std::sin(x * 0.001f) * std::cos(y * 0.0013f); };
        int v = 0;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
            {
                const float x0 = -kHalf + i * step, y0 = -kHalf + j * step, x1 = x0 + step, y1 = y0 + step;
                // The corners give two triangles that split the quad along the diagonal from (x0,
                // y0) to (x1, y1). Both run anticlockwise seen from above, so they face the same
                // way.
                const float xs[6] = {x0, x1, x1, x0, x1, x0}, ys[6] = {y0, y0, y1, y0, y1, y1};
                for (int k = 0; k < 6; ++k, ++v)
                {
                    g->getPointArray()->items[v] = ePoint3(xs[k], ys[k], z(xs[k], ys[k]));
                    for (int c = 0; c < 3; ++c)
                        g->getTexCoordArray(c)->items[v] =
                            ePoint2((xs[k] + kHalf) / (2.0f * kHalf), (ys[k] + kHalf) / (2.0f * kHalf));
                }
            }
        terrain = new eTriMesh(eString("terrain"), scene.get(), m,
                               eBox3(ePoint3(-kHalf, -kHalf, -50.0f), ePoint3(kHalf, kHalf, 50.0f)));
        terrain->setGeoSet(g);
    }
};

World& world()
{
    // Built on the first call and never deleted, so the folder and the scene serve both
    // benchmarks. The scene is made current on every call because other benchmarks change that
    // global.
    static World* w = new World();
    w->scene->setAsCurrent();
    return *w;
}

void BM_GrassScatterDoWork(benchmark::State& state)
{
    World& w = world();
    long long placed = 0, queries = 0;
    for (auto _ : state)
    {
        eRef<eGrassScatter> s = new eGrassScatter();
        s->doWork();
        queries += s->groundQueries;
        for (const eGrassScatterClass& c : s->classes)
        {
            placed += c.count;
            // Taking the group off its parent keeps one run's plants from piling up in the scene
            // under the next. A class may have no group, hence the test.
            if (c.group)
                c.group->detach();
        }
    }
    (void)w;
    state.counters["placements/s"] = benchmark::Counter(double(placed), benchmark::Counter::kIsRate);
    // With the colour texture's queries (4 a texel of 128 x 128): what a
    // level load pays per plant; without them: what placing one costs.
    const double plants = double(placed > 0 ? placed : 1);
    // That is 65,536 queries a run. If 5,500 plants took 100,000 queries in one run, the first
    // figure would be 18.2 a plant and the second, from the remaining 34,464, about 6.3.
    const double texture = double(state.iterations()) * 128 * 128 * 4;
    state.counters["ground queries/s"] = benchmark::Counter(double(queries), benchmark::Counter::kIsRate);
    state.counters["queries/plant"] = double(queries) / plants;
    state.counters["placing queries/plant"] = (double(queries) - texture) / plants;
}
BENCHMARK(BM_GrassScatterDoWork)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GrassScatterSampleToBitmap(benchmark::State& state)
{
    world();
    eRef<eGrassScatter> s = new eGrassScatter();
    s->findMeshes();
    // The frame is a corner and two edge vectors, so w is 1 for the first and 0 for the others. It
    // starts at (-5000, 5000) and runs 10,000 along x and 10,000 down y, which covers the whole
    // terrain; halfway along both edges is the origin.
    s->setFrame(ePoint4(-kHalf, kHalf, 0.0f, 1.0f), ePoint4(2.0f * kHalf, 0.0f, 0.0f, 0.0f),
                ePoint4(0.0f, -2.0f * kHalf, 0.0f, 0.0f));
    for (auto _ : state)
        benchmark::DoNotOptimize(s->sampleToBitmap(1.0f));
    // This rate comes from the fixed texture size and not from the scatter's own counter, so it
    // has to follow any change to that size.
    state.counters["ground queries/s"] =
        benchmark::Counter(double(state.iterations()) * 128 * 128 * 4, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GrassScatterSampleToBitmap)->Unit(benchmark::kMillisecond);
} // namespace
