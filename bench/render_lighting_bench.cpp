// Lighting, skinning and shadow volumes: skinned vertices per second with one,
// two and three bones, a shadow volume of a mesh at the size limits, the cost
// of drawing through an environment, and a lit frame of boxes.
#include "ScreenSetup.h"

#include "engine/core/Matrix.h"
#include "platform/gfx/gfx.h"
#include "engine/render/DrawContext.h"
#include "engine/render/MaterialState.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MiniMatrix.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/Skinning.h"
#include "engine/scene/Billboard.h"
#include "engine/scene/Environment.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Light.h"
#include "engine/scene/TriMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// n vertices of `bones` influences each, in runs of 16 with equal bones.
std::vector<unsigned char> skinInput(int n, int bones)
{
    // A vertex takes 20 bytes: six 16-bit values, three weights, a byte left at zero, three bone
    // numbers and a run count. The offsets below depend on this layout.
    std::vector<unsigned char> in(size_t(n) * 20, 0);
    for (int i = 0; i < n; ++i)
    {
        unsigned char* v = in.data() + 20 * size_t(i);
        const int16_t s[6] = {int16_t(i % 200), 32, -48, 0, 0, 256};
        std::memcpy(v, s, 12);
        // Each row of weights adds up to 128, the whole influence: 64 + 32 + 32 for three bones.
        // The row is picked by bones - 1, so bones must be 1, 2 or 3.
        const unsigned char w[3][3] = {{128, 0, 0}, {64, 64, 0}, {64, 32, 32}};
        std::memcpy(v + 12, w[bones - 1], 3);
        // Sixteen vertices in a row share their bones, and the modulo keeps the numbers within the
        // eight matrices. Vertex 40 is in group 2 and uses bones 2, 3 and 4.
        const int group = i / 16;
        v[16] = (unsigned char)(group % 8);
        v[17] = (unsigned char)((group + 1) % 8);
        v[18] = (unsigned char)((group + 2) % 8);
        // Counts the vertices left in the run, this one included: 16 at its start, 8 for vertex
        // 40, 1 at its end. The 10000 vertices make 625 whole runs, so no count reaches past the
        // data.
        v[19] = (unsigned char)(16 - i % 16);
    }
    return in;
}

void BM_Skinning(benchmark::State& state)
{
    const int bones = int(state.range(0));
    const int n = 10000;
    const std::vector<unsigned char> in = skinInput(n, bones);
    eMatrix4 m[8];
    for (int i = 0; i < 8; ++i)
    {
        m[i] = eMatrix4::identityMatrix;
        // Bone i only shifts x by i, so the matrices differ and blending them gives a real mix.
        m[i].m[12] = float(i);
    }
    std::vector<unsigned char> out(size_t(n) * 12);
    for (auto _ : state)
    {
        // The two counts after n give the vertices with one and with two bones. For three bones
        // both are zero, which leaves all n to the three-bone case.
        lockedCacheSkinning(out.data(), in.data(), n, bones == 1 ? n : 0, bones == 2 ? n : 0, m, 8);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_Skinning)->Arg(1)->Arg(2)->Arg(3);

void BM_ShadowVolume250x500(benchmark::State& state)
{
    eRef<eGeoSet> g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->numTexCoordArrays = 0;
    g->setVertexCount(250);
    // The points lie on a circle of radius 1 around the z axis, at depths from -10 to -16, all
    // beyond the plane z = -1 set below.
    for (int i = 0; i < 250; ++i)
        g->pointArray->items[i] = ePoint3(std::cos(0.3f * float(i)), std::sin(0.3f * float(i)), -10.0f - float(i % 7));
    eIndexArray* idx = new eIndexArray(1500);
    std::vector<eSVTri> tris(500);
    for (int k = 0; k < 500; ++k)
    {
        // The modulo keeps the corners within the 250 points: k = 249 gives 249, 0 and 6.
        // Triangles k and k + 250 have the same corners, which is how 250 points serve 500
        // triangles.
        const int a = k % 250, b = (k + 1) % 250, c = (k + 7) % 250;
        idx->items[3 * k] = (unsigned short)a;
        idx->items[3 * k + 1] = (unsigned short)b;
        idx->items[3 * k + 2] = (unsigned short)c;
        tris[size_t(k)] = {{int16_t(a), int16_t(b), int16_t(c)},
                           {int16_t(k), int16_t(k > 0 ? k - 1 : k), int16_t(k)},
                           {}};
    }
    g->indexArray = idx;
    skinning_init();
    eRef<eDrawContext> dc = new eDrawContext();
    // A plane of (0, 0, 0, 1) gives distance 1 for any point, so it has everything on its positive
    // side. Only plane 4 is then made a real one, at z = -1, and a point at z = -10 is 9 units
    // inside it.
    for (ePoint4& p : dc->frustumPlanes)
        p = ePoint4(0, 0, 0, 1);
    dc->frustumPlanes[4] = ePoint4(0, 0, -1, -1);
    theViewLightPos = ePoint3(2, 3, 0);
    // Packing is done once and its result is reused by all iterations, so only the processing and
    // the start of the frame are timed. The packed block belongs to this function and must be
    // freed after the loop.
    void* packed = buildWiiShadowVolume(g, tris.data());
    for (auto _ : state)
    {
        skinning_startFrame();
        benchmark::DoNotOptimize(processWiiShadowVolume(g, packed, eMatrix4::identityMatrix));
    }
    freeWiiShadowVolume(packed);
}
BENCHMARK(BM_ShadowVolume250x500);

// A leaf that costs nothing to draw.
struct Leaf : eNode
{
    Leaf() { flags = VISIBLE | ENABLED; }
    void innerDraw(eDrawContext*) override {}
};

void BM_EnvironmentDraw(benchmark::State& state)
{
    gfxInit();
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eMaterialState> lit = new eMaterialState;
    dc->currentMaterialState = lit;
    dc->passMask = 0;
    dc->cullState = CULL_INSIDE;
    eRef<eEnvironment> env = new eEnvironment(eString("env"));
    env->addLight(new eDirectionalLight());
    env->addLight(new eAmbientLight());
    env->addLight(new eOmniLight());
    env->attachChild(new Leaf(), -1);
    // Calling innerDraw directly leaves the environment's own outerDraw out of the time. The leaf
    // draws nothing, so what remains is the work for the three lights and the walk to the child.
    for (auto _ : state)
        env->innerDraw(dc);
    // Locals are destroyed in reverse order, so lit goes before dc. Clearing the field keeps the
    // context from naming a state whose owner has gone.
    dc->currentMaterialState = nullptr;
}
BENCHMARK(BM_EnvironmentDraw);

// A frame of 400 lit grids of 8 x 8 quads under a sun in an environment:
// every vertex goes through the lighting channel.
void BM_LitFrame(benchmark::State& state)
{
    setUpBenchScreen();
    eRef<eDrawContext> dc = new eDrawContext();
    eRef<eMaterialState> lit = new eMaterialState;
    eRef<eEnvironment> env = new eEnvironment(eString("sunlight"));
    eDirectionalLight* sun = new eDirectionalLight();
    sun->direction = ePoint3(0.4f, -0.5f, 0.77f);
    env->addLight(sun);
    // The grids stand in 20 columns and 20 rows, 32 by 24 units apart. Each is 24 by 20 units, so
    // neighbours do not touch. Grid 45 is in column 5, row 2 and starts at (160, 48).
    for (int i = 0; i < 400; ++i)
    {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLORS;
        g->numTexCoordArrays = 0;
        // Eight quads a side need nine vertices a side, 81 in all. Vertex 40 is in column 4, row
        // 4, at an offset of (12, 10).
        g->setVertexCount(81);
        for (int k = 0; k < 81; ++k)
        {
            g->pointArray->items[k] = ePoint3(float(i % 20) * 32.0f + 3.0f * float(k % 9),
                                              float(i / 20) * 24.0f + 2.5f * float(k / 9), 0.0f);
            g->normalArray->items[k] = ePoint3(0.0f, 0.0f, 1.0f);
            g->colorArray->items[k] = eRGBAColor{110, 110, 104, 255};
        }
        g->indexArray = new eIndexArray(6 * 64);
        unsigned short* q = g->indexArray->items;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Corners a and b lie on one row, c and d on the next, nine vertices further on.
                // For x = 2, y = 1 they are 11, 12, 20 and 21, giving triangles 11-12-20 and
                // 20-12-21, which share an edge and have the same winding.
                const unsigned short a = (unsigned short)(y * 9 + x), b = (unsigned short)(a + 1),
                                     c = (unsigned short)(a + 9), d = (unsigned short)(c + 1);
                *q++ = a, *q++ = b, *q++ = c, *q++ = c, *q++ = b, *q++ = d;
            }
        eTriMesh* m = new eTriMesh();
        m->setGeoSet(g);
        // Must follow setGeoSet and the filling of the arrays, as the list is compiled from the
        // mesh's geometry.
        m->compileDList();
        m->flags |= eNode::VISIBLE | eNode::ENABLED | eNode::NO_VFC;
        env->attachChild(m, -1);
    }
    for (auto _ : state)
    {
        dc->beginFrame(nullptr);
        dc->passMask = 0;
        dc->cullState = CULL_INSIDE;
        // The lit state is bound after the frame begins and released before it ends, so both
        // changes are part of the frame time.
        dc->setMaterialState(lit);
        env->innerDraw(dc);
        dc->setMaterialState(nullptr);
        dc->endFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 400 * 81);
}
BENCHMARK(BM_LitFrame)->Unit(benchmark::kMillisecond);
void BM_MiniMatrixExpand(benchmark::State& state)
{
    eMatrix4 m = eMatrix4::identityMatrix;
    m.m[0] = 0.7f;
    m.m[12] = 123.0f;
    eMiniMatrix mm;
    mm.fromMatrix4(m);
    // The expansion runs between this call and the restore after the loop. The pair stays outside
    // the loop, so its cost is not measured, and the settings do not leak into later benchmarks.
    eMiniMatrix::setupDequantizationSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(mm.toMatrix4());
    eMiniMatrix::restoreDequantizationSettings();
}
BENCHMARK(BM_MiniMatrixExpand);

void BM_BillboardModelview(benchmark::State& state)
{
    eRef<eBillboard> bb = new eBillboard();
    bb->fullFacing = 1;
    bb->localSRP = eSRP(eQuat(0, 0, 0, 1), ePoint3(1, 2, 3), 1.5f);
    eMatrixStack stack;
    for (auto _ : state)
    {
        // Starts each pass from the same matrix. Without the reset the billboard's transform would
        // pile up on its own result, and a scale of 1.5 would pass 57 after ten passes.
        stack.loadIdentity();
        bb->applyTransformToModelviewStack(stack);
        benchmark::DoNotOptimize(stack.getTop());
    }
}
BENCHMARK(BM_BillboardModelview);
} // namespace
