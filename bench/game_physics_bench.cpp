// The walking characters' collision query: one frame's query with its
// ground, ceiling and wall responses over 100, 1,000 and 10,000 triangles in
// the actor's box (time per query, and heap allocations per query, which
// must stay 0), and the sort of a full list of 112 contact edges.
#include "collision/ALBox.h"
#include "core/Random.h"
#include "game/physics/HShape.h"
#include "game/physics/TavikIA.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this program is counted: the engine's objects
// come through the global operator new too.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    return ::operator new(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

float rnd(float a, float b)
{
    return eRnd::uniformf(a, b);
}

// A character standing among n small triangles scattered through its query
// box (walls, slopes and floors of every angle), with a floor under it.
struct Crowd
{
    explicit Crowd(int n)
    {
        scene = new eScene;
        hero = new Actor();
        hero->attachTo(scene, -1);
        hero->worldSRP.position = ePoint3(0.0f);
        eHShape* shape = new eHShape();
        shape->beginEdit();
        shape->setOffset(15.0f, 0.0f);
        shape->setRH(0, 30.0f, 25.0f);
        shape->setRH(1, 30.0f, 55.0f);
        shape->setRH(2, 0.0f, 20.0f);
        shape->endEdit();
        hero->attachChild(shape, -1);
        box = new eALBox(hero, eBox3(ePoint3(-100.0f, -100.0f, -150.0f), ePoint3(100.0f, 100.0f, 250.0f)));
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->setVertexCount(3 * n + 6);
        for (int i = 0; i < n; ++i)
        {
            const ePoint3 c(rnd(-40, 40), rnd(-40, 40), rnd(-90, 190));
            for (int k = 0; k < 3; ++k)
                g->pointArray->items[3 * i + k] = c + ePoint3(rnd(-8, 8), rnd(-8, 8), rnd(-8, 8));
        }
        const ePoint3 floor[6] = {ePoint3(-50, -50, -5), ePoint3(50, -50, -5), ePoint3(50, 50, -5),
                                  ePoint3(-50, -50, -5), ePoint3(50, 50, -5), ePoint3(-50, 50, -5)};
        for (int k = 0; k < 6; ++k)
            g->pointArray->items[3 * n + k] = floor[k];
        g->buildAB();
        const eBox3 b(ePoint3(-60.0f, -60.0f, -110.0f), ePoint3(60.0f, 60.0f, 210.0f));
        eTriMesh* m = new eTriMesh(eString("crowd"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);
        query.initialize(hero);
    }
    ~Crowd() { scene->discard(); }

    void frame()
    {
        const ePoint3 p(0.0f);
        query.setPosition(p);
        query.visitAll = 1;
        query.beginIsect();
        query.iterateColliders(box);
        query.closeIsect(0);
        query.computeGroundResponse(p, -1.0f, -1, 20.0f);
        query.computeCeilResponse(p);
        query.computeWallResponse(p, query.getGroundResponse());
    }

    eRef<eScene> scene;
    Actor* hero;
    eALBox* box;
    eTavikIA query;
};

void BM_HeroQuery(benchmark::State& state)
{
    Crowd crowd(int(state.range(0)));
    crowd.frame();
    const long before = g_allocations.load();
    long queries = 0;
    for (auto _ : state)
    {
        crowd.frame();
        benchmark::DoNotOptimize(crowd.query.getResponse());
        ++queries;
    }
    state.counters["allocs_per_query"] = double(g_allocations.load() - before) / double(queries ? queries : 1);
    state.counters["edges"] = crowd.query.getEdgeCount();
    state.counters["shape_tris"] = crowd.query._shapeTriCount;
}
BENCHMARK(BM_HeroQuery)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EdgeSort112(benchmark::State& state)
{
    eEdge source[eTavikIA::SORTED_EDGES];
    eEdge::centerCompare = ePoint3(0.0f);
    for (eEdge& e : source)
        e = eTavikIA::createEdge(ePoint3(rnd(-1, 1), rnd(-1, 1), 0.0f), ePoint3(rnd(-40, 40), rnd(-40, 40), 0.0f),
                                 0.0f, 30.0f);
    eEdge work[eTavikIA::SORTED_EDGES];
    for (auto _ : state)
    {
        for (int i = 0; i < eTavikIA::SORTED_EDGES; ++i)
            work[i] = source[i];
        eTavikIA_sortEdges(work, eTavikIA::SORTED_EDGES);
        benchmark::DoNotOptimize(work[0].edgeR);
    }
}
BENCHMARK(BM_EdgeSort112)->Unit(benchmark::kMicrosecond);

} // namespace
