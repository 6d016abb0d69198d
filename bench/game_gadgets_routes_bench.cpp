// Route followers' hot paths: one sub-step of 100 walkers, building the
// arc-length table, a distance converted to a time through the table against
// sampling the curve, the walked fraction without the table, and the step
// counts of the two bounded searches (projecting a point onto the route and
// the physics' moves along it), which the bounds of 10,000 steps must exceed
// by far; the step counts on the demo disc's route ride as well.
#include "engine/anim/Animate.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Platform.h"
#include "platform/disc/disc.h"
#include "game/gadgets/routes/SplineExtension.h"
#include "game/gadgets/routes/SplineWalk.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A closed, winding route of 12 keys round a circle of radius 2000 with
// wobbles, about 12,000 long.
eBezierSplineNode* windingRoute()
{
    eSpline3D* s = new eSpline3D();
    const int n = 12;
    std::vector<ePoint3> p;
    for (int i = 0; i <= n; ++i)
    {
        const float a = 6.2831853f * float(i % n) / float(n);
        const float r = 2000.0f + (i % 2 ? 300.0f : -300.0f);
        p.push_back(ePoint3(r * std::cos(a), r * std::sin(a), 20.0f * float(i % 3)));
    }
    for (int i = 0; i <= n; ++i)
    {
        const ePoint3 prev = p[i == 0 ? n - 1 : i - 1], next = p[i == n ? 1 : i + 1];
        const ePoint3 t = (next - prev) / 6.0f;
        s->addKnot(p[i], p[i] - t, p[i] + t, eString(""));
    }
    s->calculateSplineLength();
    eBezierSplineNode* node = new eBezierSplineNode();
    node->addSpline(s);
    return node;
}

// A walker on the route without a level: the fields begin would set.
struct Walkers
{
    eRef<eScene> scene = new eScene();
    eRef<eBezierSplineNode> route = windingRoute();
    std::vector<eRef<Actor>> actors;
    std::vector<eRef<eSplineWalk>> walkers;
    eAnimate clock;

    explicit Walkers(int n)
    {
        clock.setDelta(1.0f);
        scene->anim.setDelta(1.0f);
        for (int i = 0; i < n; ++i)
        {
            Actor* a = new Actor();
            actors.push_back(a);
            eSplineWalk* w = new eSplineWalk();
            w->actor = a;
            w->useDummy = false;
            w->useGravity = false;
            w->spline = route.get();
            w->setAtTime(float(i) / float(n));
            walkers.push_back(w);
        }
    }
};
} // namespace

static void BM_SplineWalkUpdate100(benchmark::State& state)
{
    Walkers w(100);
    for (auto _ : state)
        for (auto& g : w.walkers)
            g->update(&w.clock);
    state.SetItemsProcessed(state.iterations() * 100);
    state.SetLabel("items: walkers a sub-step");
}
BENCHMARK(BM_SplineWalkUpdate100)->Unit(benchmark::kMicrosecond);

static void BM_SplineWalkGenerateLookups(benchmark::State& state)
{
    Walkers w(1);
    eSplineWalk* g = w.walkers[0].get();
    g->useLookup = true;
    for (auto _ : state)
    {
        g->generateLookups();
        benchmark::DoNotOptimize(g->lookups.length());
    }
}
BENCHMARK(BM_SplineWalkGenerateLookups)->Unit(benchmark::kMillisecond);

// Argument 1: through the table; 0: sampling the curve.
static void BM_SplineWalkTimeOfDistance(benchmark::State& state)
{
    Walkers w(1);
    eSplineWalk* g = w.walkers[0].get();
    g->useLookup = true;
    g->generateLookups();
    g->useLookup = state.range(0) != 0;
    const float L = g->getSplineLength();
    float d = 0.0f;
    for (auto _ : state)
    {
        d += 0.137f * L;
        if (d > L)
            d -= L;
        benchmark::DoNotOptimize(g->getTimeOfGivenDistant(d));
    }
}
BENCHMARK(BM_SplineWalkTimeOfDistance)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SplineWalkTimeOfDistance)->Arg(0)->Unit(benchmark::kMicrosecond);

static void BM_SplineWalkPercentWithoutTable(benchmark::State& state)
{
    Walkers w(1);
    eSplineWalk* g = w.walkers[0].get();
    g->setAtTime(0.95f);
    for (auto _ : state)
        benchmark::DoNotOptimize(g->getPercent());
}
BENCHMARK(BM_SplineWalkPercentWithoutTable)->Unit(benchmark::kMillisecond);

// The steps the projection search takes for points beside the route ahead
// of the walker, and the physics' moves of 1 to 40 units along it: the
// largest and mean counts.
static void searchStepCounts(benchmark::State& state, eBezierSplineNode* route)
{
    Walkers w(1);
    w.route = route;
    eSplineWalk* g = w.walkers[0].get();
    g->spline = route;
    eRef<eSplineExtension> ext = new eSplineExtension();
    ext->actor = w.actors[0].get();
    ext->spline = w.route.get();
    int worstProjection = 0, worstMove = 0;
    double sumProjection = 0.0, sumMove = 0.0;
    int count = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 50; ++i)
        {
            const float from = 0.01f * float(i), ahead = from + 0.01f + 0.002f * float(i % 7);
            g->setAtTime(from);
            const ePoint3 target = w.route->getWSPoint(ahead) + ePoint3(float(i % 5) * 40.0f - 80.0f, 0.0f, 0.0f);
            g->integrate(target);
            ext->time = from;
            ePoint3 p(0.0f);
            const ePoint3 along = w.route->getWSDeriv(from).normalize() * (1.0f + float(i % 40));
            ext->translate(p, along);
            worstProjection = std::max(worstProjection, g->lastIntegrateSteps);
            worstMove = std::max(worstMove, ext->lastSteps);
            sumProjection += g->lastIntegrateSteps;
            sumMove += ext->lastSteps;
            ++count;
        }
    }
    state.counters["projection_max"] = worstProjection;
    state.counters["projection_mean"] = sumProjection / std::max(count, 1);
    state.counters["move_max"] = worstMove;
    state.counters["move_mean"] = sumMove / std::max(count, 1);
}

static void BM_SplineSearchStepCounts(benchmark::State& state)
{
    searchStepCounts(state, windingRoute());
}
BENCHMARK(BM_SplineSearchStepCounts)->Unit(benchmark::kMillisecond);

// The same counts on the routes of the demo disc's route ride: the walker's
// loop, the cart's lane and the hero's ledge, read from the level's archive.
static void BM_DemoRouteStepCounts(benchmark::State& state)
{
    static const char* const kRoutes[] = {"ROUTE_01", "CARTROUTE_01", "LEDGE_01"};
    discSetRoot(ENGINE_DISC_PATH);
    initLoadingSema();
    eFS::shutdown();
    eArchive ar;
    eObject* loaded = ar.load("levels\\route\\_build\\_output_wii.ar", eScene::AR_VERSION_MINIMAL,
                              eScene::AR_VERSION_CURRENT, false);
    eRef<eGroup> level = loaded && loaded->instanceOf(&eGroup::_TypeInfo) ? static_cast<eGroup*>(loaded) : nullptr;
    eNode* node = level ? level->findNode(eString(kRoutes[state.range(0)])) : nullptr;
    if (!node || !node->instanceOf(&eBezierSplineNode::_TypeInfo))
    {
        state.SkipWithError("the demo disc's route ride is not built");
        return;
    }
    state.SetLabel(kRoutes[state.range(0)]);
    searchStepCounts(state, static_cast<eBezierSplineNode*>(node));
}
BENCHMARK(BM_DemoRouteStepCounts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
