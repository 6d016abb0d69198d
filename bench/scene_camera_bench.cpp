// The camera's share of a frame: the portal walk over a level of 32 cells,
// the culled two-pass traversal of a 10,000-node tree, and the rebuild of
// the frustum planes.
#include "engine/core/Box.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

namespace
{
// An 8 x 4 grid of square cells 20 units wide, joined to each of their
// neighbours by a portal (52), with a second, narrower portal beside the
// first twelve (64 portals in all).
struct GridLevel
{
    eRef<eScene> scene = new eScene();
    eDrawContext dc;
    eRef<eObserver> camera = new eObserver(eString(), ePoint3(5, 5, 0), 0, 40);

    static constexpr int NX = 8, NY = 4;
    static constexpr float SIZE = 20.0f;

    void addPortal(int a, int b, const ePoint3& centre, const ePoint3& along, float half)
    {
        ePortal p;
        p.setA = (signed char)a;
        p.setB = (signed char)b;
        const ePoint3 up(0, 0, 1);
        p.corners[0] = centre - along * half - up * half;
        p.corners[1] = centre + along * half - up * half;
        p.corners[2] = centre + along * half + up * half;
        p.corners[3] = centre - along * half + up * half;
        const int index = scene->portals.add(p);
        scene->visSets[a].portalIndices.add((unsigned char)index);
        scene->visSets[b].portalIndices.add((unsigned char)index);
    }

    GridLevel()
    {
        for (int y = 0; y < NY; ++y)
            for (int x = 0; x < NX; ++x)
            {
                eVisSet set;
                ePlaneSet box;
                const float x0 = x * SIZE, y0 = y * SIZE;
                box.planes.add(ePoint4(1, 0, 0, -x0));
                box.planes.add(ePoint4(-1, 0, 0, x0 + SIZE));
                box.planes.add(ePoint4(0, 1, 0, -y0));
                box.planes.add(ePoint4(0, -1, 0, y0 + SIZE));
                box.planes.add(ePoint4(0, 0, 1, SIZE));
                box.planes.add(ePoint4(0, 0, -1, SIZE));
                set.localizer.planeSets.add(box);
                scene->visSets.add(set);
            }
        int extra = 12;
        for (int y = 0; y < NY; ++y)
            for (int x = 0; x < NX; ++x)
            {
                const int c = y * NX + x;
                if (x + 1 < NX)
                {
                    const ePoint3 centre((x + 1) * SIZE, y * SIZE + SIZE / 2, 0);
                    addPortal(c, c + 1, centre, ePoint3(0, 1, 0), 4);
                    if (extra > 0 && extra--)
                        addPortal(c, c + 1, centre + ePoint3(0, 6, 0), ePoint3(0, 1, 0), 2);
                }
                if (y + 1 < NY)
                    addPortal(c, c + NX, ePoint3(x * SIZE + SIZE / 2, (y + 1) * SIZE, 0), ePoint3(1, 0, 0), 4);
            }
        camera->setRange(1.0f, 10000.0f);
        dc.beginFrame(camera);
    }
    ~GridLevel() { dc.endFrame(); }
};

void BM_PortalWalk32Cells(benchmark::State& state)
{
    GridLevel level;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.scene->evalVis(&level.dc));
    state.counters["portals"] = level.scene->portals.count;
    state.counters["visible_sets"] = double(__builtin_popcount(level.scene->evalVis(&level.dc)));
}
BENCHMARK(BM_PortalWalk32Cells);

// A leaf that counts its draws.
struct CountingLeaf : eNode
{
    static long drawn;
    void innerDraw(eDrawContext*) override { ++drawn; }
};
long CountingLeaf::drawn = 0;

// 100 groups of 100 leaves spread around the camera: about half lie
// outside the frustum, a tenth in a set the camera does not see, a third
// transparent.
struct Forest
{
    eRef<eScene> scene = new eScene();
    eDrawContext dc;
    eRef<eObserver> camera = new eObserver(eString(), ePoint3(0, 0, 0), 0, 0);

    Forest()
    {
        unsigned int seed = 12345;
        auto next = [&seed](float range) {
            seed = seed * 214013u + 2531011u;
            return (float((seed >> 16) & 0x7FFF) / 32767.0f * 2.0f - 1.0f) * range;
        };
        for (int g = 0; g < 100; ++g)
        {
            eGroup* group = new eGroup(eString("g"), scene);
            for (int i = 0; i < 100; ++i)
            {
                CountingLeaf* leaf = new CountingLeaf;
                leaf->flags = eNode::VISIBLE | eNode::ENABLED | (i % 3 == 0 ? eNode::D2 : eNode::D1);
                leaf->setSphBound(eSphere(ePoint3(next(2000), next(2000), next(200)), 5.0f));
                if (i % 10 == 0)
                    leaf->setVisMask(0x2);
                leaf->attachTo(group, -1);
            }
        }
        // One set holding everything: the camera sees set 0 only.
        eVisSet everywhere;
        everywhere.localizer.planeSets.add(ePlaneSet());
        scene->visSets.add(everywhere);
    }
    ~Forest() { theVisMask = 0xFFFFFFFF; }
};

void BM_CulledDrawOf10000Nodes(benchmark::State& state)
{
    Forest forest;
    CountingLeaf::drawn = 0;
    for (auto _ : state)
        forest.scene->draw(&forest.dc, forest.camera);
    state.SetItemsProcessed(state.iterations() * 10100);
    state.counters["drawn_per_frame"] = double(CountingLeaf::drawn) / double(state.iterations());
}
BENCHMARK(BM_CulledDrawOf10000Nodes);

void BM_SetupFrustumClipPlanes(benchmark::State& state)
{
    eRef<eObserver> camera = new eObserver;
    for (auto _ : state)
    {
        camera->setupFrustumClipPlanes();
        benchmark::DoNotOptimize(camera->frustumPlanes[0].x);
    }
}
BENCHMARK(BM_SetupFrustumClipPlanes);
} // namespace
