// The gameplay nodes' hot paths: the world-space batching of a level's meshes
// (gather, sort, draw), moving along a path and searching it, and a zone's
// step with many candidate actors.
#include "ScreenSetup.h"

#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WSGroup.h"
#include "engine/scene/Zone.h"
#include "engine/scene/egeo.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 8,000 small boxes in 256 groups, with materials of eight render states
// dealt out in turn so that the sort has work to do.
void BM_WSBatch8000In256Groups(benchmark::State& state)
{
    // Without a screen there is nothing to draw into, so it comes before the context and before
    // any list is compiled.
    setUpBenchScreen();
    eDrawContext dc;
    eRef<eScene> scene = new eScene();
    std::vector<eRef<eMaterial>> materials;
    for (int i = 0; i < 8; ++i)
    {
        eMaterial* m = new eMaterial();
        // The shift binds before the mask, so the low two bits of i give 0, 2, 4 or 6 within
        // TRANSP_MASK, and bit 2 adds the alpha test: i = 6 gives 4 with ALPHA_TEST.
        m->flags = (unsigned(i & 3) << 1 & eMaterial::TRANSP_MASK) | ((i & 4) ? eMaterial::ALPHA_TEST : 0u);
        if (i == 5)
            m->physicProp.surface = 0x10000000;
        materials.push_back(m);
    }
    std::vector<eWSGroup*> groups;
    int made = 0;
    for (int g = 0; g < 256; ++g)
    {
        eWSGroup* group = new eWSGroup();
        group->attachTo(scene, -1);
        // No traversal of the scene runs here to work out the cull state, so it is written by
        // hand.
        group->savedCullState = CULL_INSIDE;
        groups.push_back(group);
        // 64 groups of 32 and 192 groups of 31: 2,048 + 5,952 = 8,000.
        const int n = g < 64 ? 32 : 31; // 8,000 in all
        for (int i = 0; i < n; ++i, ++made)
        {
            // Rows of 100 boxes: box 7,999 lies at x = 604, y = 405. The spacing of 6 and 5
            // exceeds the box side of 3, so no two boxes overlap.
            const float x = float(made % 100) * 6.0f + 10.0f, y = float(made / 100) * 5.0f + 10.0f;
            // 5 and 8 share no factor, so the index runs 0, 5, 2, 7, 4, 1, 6, 3 and repeats:
            // neighbours never share a material, and all eight are dealt out equally.
            egeo::Box* b = new egeo::Box(eString("b"), group, materials[size_t(made * 5 % 8)],
                                         eBox3(ePoint3(x, y, 0.0f), ePoint3(x + 3.0f, y + 3.0f, 0.5f)));
            b->compileDList();
        }
    }
    for (auto _ : state)
    {
        dc.beginFrame(nullptr);
        // Scheduling is repeated for every frame and must be complete before the sort; the two
        // flushes then draw from the sorted result.
        for (eWSGroup* g : groups)
            eDrawContext_scheduleWS(g);
        eDrawContext_sortWS(&dc);
        eDrawContext_flushWS(&dc, 0);
        eDrawContext_flushWS(&dc, 1);
        dc.endFrame();
    }
    // Counts boxes, not groups, so the rate is per mesh.
    state.SetItemsProcessed(int64_t(state.iterations()) * made);
}
BENCHMARK(BM_WSBatch8000In256Groups)->Unit(benchmark::kMillisecond);

// A winding path of eight knots, about 1,400 units long.
eBezierSplineNode* windingPath(eGroup* parent)
{
    eSpline3D* s = new eSpline3D();
    for (int i = 0; i < 8; ++i)
    {
        const ePoint3 p(float(i) * 150.0f, (i & 1) ? 80.0f : -80.0f, float(i) * 5.0f);
        // The handles lie at equal distances on opposite sides of the knot, so the curve passes
        // through it without a kink. Knot 1 at (150, 80, 5) has handles (100, 50, 5) and (200,
        // 110, 5).
        const ePoint3 along(50.0f, (i & 1) ? 30.0f : -30.0f, 0.0f);
        s->addKnot(p, p - along, p + along, eString("k"));
    }
    // Measured once the last knot is in, so that the length covers the whole path.
    s->calculateSplineLength();
    eBezierSplineNode* node = new eBezierSplineNode();
    node->addSpline(s);
    node->attachTo(parent, -1);
    return node;
}

void BM_SplineIntegrate(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    eBezierSplineNode* path = windingPath(scene);
    float t = 0.0f;
    ePoint3 out;
    for (auto _ : state)
    {
        t = path->integrate(t, 25.0f, out, 0.01f, false);
        // Each call starts where the last one ended; going back to 0 before t reaches 1 leaves
        // path ahead for the next move.
        if (t > 0.95f)
            t = 0.0f;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SplineIntegrate)->Unit(benchmark::kMicrosecond);

void BM_SplineFindNearestPoint(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    eBezierSplineNode* path = windingPath(scene);
    int i = 0;
    for (auto _ : state)
    {
        // The query point sweeps x from 0 to 999 and starts over, so the search is timed along the
        // path and not at one lucky spot.
        const ePoint3 q(float(i % 1000), 20.0f, 10.0f);
        benchmark::DoNotOptimize(path->findNearestPoint(q, 0.1f, true));
        ++i;
    }
}
BENCHMARK(BM_SplineFindNearestPoint)->Unit(benchmark::kMicrosecond);

void BM_SplineLength(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    eBezierSplineNode* path = windingPath(scene);
    for (auto _ : state)
    {
        path->getSpline()->calculateSplineLength();
        benchmark::DoNotOptimize(path->getSpline()->length);
    }
}
BENCHMARK(BM_SplineLength)->Unit(benchmark::kMicrosecond);

// 100 heroes overlap the zone's sensor; half of them stand inside its box,
// and every step a few change sides.
void BM_ZoneUpdate100Candidates(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    eRef<Script> hero = new Script();
    hero->name = "Hero";
    eTransform* world = new eTransform(eString("world"), scene);
    // Run once before the loop, because the zone's step below is handed world's worldSRP.
    world->update(nullptr, 0.0f, 0.0f, &scene->localSRP, true);
    eBoxZone* zone = new eBoxZone();
    zone->box = eBox3(ePoint3(0.0f), ePoint3(100.0f, 100.0f, 100.0f));
    zone->attachTo(world, -1);
    eRef<eGroup> target = new eGroup();
    zone->addEnterAction(target, eString("noop"));
    zone->addLeaveAction(target, eString("noop"));
    std::vector<Actor*> actors;
    for (int i = 0; i < 100; ++i)
    {
        Actor* a = new Actor();
        a->setScript(hero);
        a->attachTo(world, -1);
        // A 10 x 10 grid, with x and y from 5 to 95. Only z decides the side: odd actors at 10 are
        // inside, even ones at 150 are above the box's top of 100.
        const ePoint3 p(float(i % 10) * 10.0f + 5.0f, float(i / 10) * 10.0f + 5.0f, (i & 1) ? 10.0f : 150.0f);
        // Reaching 200 units each way, the bound overlaps the zone at either height, so an actor
        // outside the box still remains a candidate.
        new eALBox(a, eBox3(p - ePoint3(200.0f), p + ePoint3(200.0f)));
        a->worldSRP.position = p;
        actors.push_back(a);
    }
    int step = 0;
    for (auto _ : state)
    {
        Actor* a = actors[size_t(step % 100)];
        // One actor crosses per step, taken in turn. Neighbours start on opposite sides, so enters
        // and leaves alternate and the number inside stays between 49 and 51 however long the run.
        a->worldSRP.position.z = a->worldSRP.position.z > 100.0f ? 10.0f : 150.0f;
        zone->update(nullptr, 1.0f, 0.0f, &world->worldSRP, false);
        ++step;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_ZoneUpdate100Candidates)->Unit(benchmark::kMicrosecond);

} // namespace
