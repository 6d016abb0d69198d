// The collision world: the broad phase with many moving boxes, segment
// traces against a large mesh with its box tree, building box trees, and a
// physics world step over a large level mesh.
#include "engine/collision/ALBox.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/Probes.h"
#include "engine/collision/SphereIsect.h"
#include "engine/collision/OdeWorld.h"
#include "engine/collision/Tracer.h"
#include "engine/core/Random.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <vector>

namespace {

// Times broad-phase moves, single collision queries, box-tree building and whole physics steps on
// geometry generated in code. Each benchmark sets eRnd::randomSeed before anything is drawn, so
// that its input repeats from run to run, and does its setup ahead of the state loop, where it is
// not timed. scatter and terrain supply the triangles, queryPoints the positions, and
// runShapeQueries the loop that the sphere and cylinder queries share.
float rnd(float a, float b)
{
    return eRnd::uniformf(a, b);
}

// n small triangles scattered through a cube of the given half size.
eGeoSet* scatter(int n, float half)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    // No vertices are shared: triangle i owns points 3i to 3i + 2, so no index array is needed.
    g->setVertexCount(3 * n);
    for (int i = 0; i < n; ++i)
    {
        const ePoint3 c(rnd(-half, half), rnd(-half, half), rnd(-half, half));
        for (int k = 0; k < 3; ++k)
            g->pointArray->items[3 * i + k] = c + ePoint3(rnd(-4, 4), rnd(-4, 4), rnd(-4, 4));
    }
    return g;
}

// A terrain of w x h quads (two triangles each) with gentle hills.
eGeoSet* terrain(int w, int h, float cell)
{
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    // Indices are unsigned short, so (w + 1) * (h + 1) must not exceed 65536. The 125 x 200
    // terrain has 126 * 201 = 25326 points.
    g->setVertexCount((w + 1) * (h + 1));
    // Points are stored row by row, w + 1 to a row, which the index loop below relies on. Heights
    // are multiples of 20 from 0 to 80: x = 1, y = 0 gives 7 % 5 = 2, so 40. The integer w / 2
    // puts an odd width off centre: 125 cells of 40 run from -2480 to 2520.
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            g->pointArray->items[y * (w + 1) + x] =
                ePoint3(cell * float(x - w / 2), cell * float(y - h / 2), 20.0f * float((x * 7 + y * 3) % 5));
    g->indexArray = new eIndexArray(6 * w * h);
    unsigned short* p = g->indexArray->items;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // a and b lie on one row, c and d on the next. With w = 125 the first cell has a = 0,
            // b = 1, c = 126, d = 127 and gives the triangles 0 1 126 and 126 1 127, which share
            // the edge b-c and wind the same way.
            const unsigned short a = (unsigned short)(y * (w + 1) + x), b = (unsigned short)(a + 1),
                                 c = (unsigned short)(a + w + 1), d = (unsigned short)(c + 1);
            *p++ = a, *p++ = b, *p++ = c, *p++ = c, *p++ = b, *p++ = d;
        }
    return g;
}

// Counts the hits a trace reports. It looks at neither the point nor the geometry, so the
// benchmark measures the search and not the handling of results.
class FirstHit : public eTracer
{
public:
    int hit(const ePoint3&, eGeometry*, int, ePlane&) override
    {
        ++hits;
        contact = 1;
        return 0;
    }
    // Runs on over all traces, since only hit changes it; the benchmark divides it by the
    // iterations at the end.
    long hits = 0;
};

} // namespace

// 2,000 interactive boxes in random motion: the cost of one setPos and the
// crossings it reports.
static void BM_BroadPhaseSetPos(benchmark::State& state)
{
    eRnd::randomSeed = 7;
    eRef<eScene> scene = new eScene;
    const int n = 2000;
    std::vector<eRef<eNode>> nodes;
    std::vector<eALBox*> boxes;
    std::vector<ePoint3> at, velocity;
    for (int i = 0; i < n; ++i)
    {
        nodes.push_back(new eNode(eString("n"), scene));
        eALBox* b = new eALBox();
        b->kind = eALBox::KIND_INTERACTIVE;
        const ePoint3 c(rnd(-500, 500), rnd(-500, 500), rnd(0, 50));
        b->init(nodes.back(), eBox3(c - ePoint3(5.0f), c + ePoint3(5.0f)));
        boxes.push_back(b);
        at.push_back(c);
        velocity.push_back(ePoint3(rnd(-2, 2), rnd(-2, 2), rnd(-0.2f, 0.2f)));
    }
    // The counter is global and keeps running, so the swaps made while the boxes were being set up
    // are left out by subtracting this value.
    const int swaps = g_collisionDebug.swapCalls;
    long moves = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        // One box moves per iteration, in turn. A box that steps outside has its velocity reversed
        // and comes back on its next turn: x = 499 with velocity 2 goes to 501, then back to 499.
        at[i] += velocity[i];
        if (at[i].x < -500.0f || at[i].x > 500.0f)
            velocity[i].x = -velocity[i].x;
        if (at[i].y < -500.0f || at[i].y > 500.0f)
            velocity[i].y = -velocity[i].y;
        boxes[i]->setPos(at[i]);
        ++moves;
        i = (i + 1) % size_t(n);
    }
    // The fallback to 1 avoids a division by zero when the loop has not run.
    state.counters["swaps/move"] = double(g_collisionDebug.swapCalls - swaps) / double(moves ? moves : 1);
    // The boxes leave the axis lists while the nodes they are reached through are still held.
    for (eRef<eNode>& node : nodes)
        node->getALBox()->removeFromAxisList();
}
BENCHMARK(BM_BroadPhaseSetPos);

// Segment traces through a 50,000-triangle mesh with its box tree.
static void BM_TraceAgainst50kTriangles(benchmark::State& state)
{
    eRnd::randomSeed = 11;
    eRef<eScene> scene = new eScene;
    eTriMesh* mesh = new eTriMesh(eString("mesh"), scene, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    // The trace is handed the mesh directly, so the mesh needs no place on the broad phase. The
    // box has to leave the axis lists before setALBox(nullptr), because it is reached through the
    // mesh.
    mesh->getALBox()->removeFromAxisList();
    mesh->setALBox(nullptr);
    eGeoSet* g = scatter(50000, 1000.0f);
    g->buildAB();
    mesh->setGeoSet(g);
    std::vector<std::pair<ePoint3, ePoint3>> segments;
    // The ends lie at z = 1200 and -1200 while the triangles stay within 1004 of the centre, so
    // each segment crosses the full height of the cube. The count is a power of two, which lets
    // the loop wrap with & 1023.
    for (int i = 0; i < 1024; ++i)
        segments.push_back({ePoint3(rnd(-1000, 1000), rnd(-1000, 1000), 1200.0f),
                            ePoint3(rnd(-1000, 1000), rnd(-1000, 1000), -1200.0f)});
    FirstHit t;
    t.visitAll = 1;
    size_t i = 0;
    for (auto _ : state)
    {
        t.clean();
        t.setFromTo(segments[i].first, segments[i].second);
        t.traceObject(mesh);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits/trace"] = double(t.hits) / double(state.iterations());
}
BENCHMARK(BM_TraceAgainst50kTriangles);

namespace {

// The 50,000-triangle hill terrain (125 x 200 cells of 40 units) with its
// tree, off the broad phase.
eTriMesh* terrainMesh(eScene* scene)
{
    eTriMesh* mesh = new eTriMesh(eString("terrain"), scene, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    mesh->getALBox()->removeFromAxisList();
    mesh->setALBox(nullptr);
    eGeoSet* g = terrain(125, 200, 40.0f);
    g->buildAB();
    mesh->setGeoSet(g);
    return mesh;
}

// Query positions over the terrain, near its surface.
std::vector<ePoint3> queryPoints()
{
    // x and y stay inside the terrain, which spans -2480 to 2520 by -4000 to 4000, and z covers
    // its heights of 0 to 80 with a little to spare.
    std::vector<ePoint3> at;
    for (int i = 0; i < 1024; ++i)
        at.push_back(ePoint3(rnd(-2400, 2400), rnd(-3900, 3900), rnd(0, 90)));
    return at;
}

// centre must refer to the query's own centre member: writing to it moves the shape without
// building a new query. The caller sets the seed beforehand, and since terrain draws no random
// numbers, the same seed gives sphere and cylinder the same positions.
template <class Query>
void runShapeQueries(benchmark::State& state, Query& q, ePoint3& centre, eTriMesh* mesh)
{
    const std::vector<ePoint3> at = queryPoints();
    long contacts = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        // contact is added up after every query, so each one has to start from a cleared state.
        q.clean();
        centre = at[i];
        q.isectMesh(mesh);
        contacts += q.contact;
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["contact"] = double(contacts) / double(state.iterations());
}

} // namespace

// A sphere of radius 30 against the 50,000-triangle terrain and its tree.
static void BM_SphereQuery50kTriangles(benchmark::State& state)
{
    eRnd::randomSeed = 19;
    eRef<eScene> scene = new eScene;
    eTriMesh* mesh = terrainMesh(scene);
    eSphereIsectAction q(30.0f, ePoint3(0.0f));
    runShapeQueries(state, q, q.centre, mesh);
}
BENCHMARK(BM_SphereQuery50kTriangles);

// A character cylinder (radius 30, height 180) against the same terrain.
static void BM_CylinderQuery50kTriangles(benchmark::State& state)
{
    eRnd::randomSeed = 19;
    eRef<eScene> scene = new eScene;
    eTriMesh* mesh = terrainMesh(scene);
    eCylinderIsectAction q(30.0f, 180.0f, ePoint3(0.0f));
    runShapeQueries(state, q, q.centre, mesh);
}
BENCHMARK(BM_CylinderQuery50kTriangles);

// One vertical floor-and-ceiling probe over a hero's colliders: the terrain
// on the broad phase.
static void BM_VerticalProbe(benchmark::State& state)
{
    eRnd::randomSeed = 23;
    eRef<eScene> scene = new eScene;
    eGeoSet* g = terrain(125, 200, 40.0f);
    g->buildAB();
    // Encloses the whole terrain, -2480 to 2520 by -4000 to 4000 by 0 to 80, with a margin. Here
    // the mesh keeps its box, because the probe finds it through the hero's colliders.
    eBox3 bounds(ePoint3(-2600, -4100, -10), ePoint3(2600, 4100, 100));
    eTriMesh* mesh = new eTriMesh(eString("terrain"), scene, nullptr, bounds);
    mesh->setGeoSet(g);
    mesh->getALBox()->set(bounds);
    eRef<eNode> hero = new eNode(eString("hero"), scene);
    // The box starts far from the terrain, is made interactive and only then moves into the
    // bounds, so that the overlap comes about through a setPos of an interactive box.
    eALBox* box = new eALBox(hero, eBox3(ePoint3(9000.0f), ePoint3(9100.0f)));
    box->kind = eALBox::KIND_INTERACTIVE;
    box->setPos(ePoint3(0.0f));
    const std::vector<ePoint3> at = queryPoints();
    eVerticalTrace t;
    size_t i = 0;
    for (auto _ : state)
    {
        // Only the probe moves between iterations; the hero's box stays at the origin, so its
        // colliders remain the same.
        t.reset();
        t.setPtFromToRef(at[i], 200.0f, -200.0f, 0.0f);
        t.iterateColliders(box);
        benchmark::DoNotOptimize(t.floorPoint);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
    box->removeFromAxisList();
    mesh->getALBox()->removeFromAxisList();
}
BENCHMARK(BM_VerticalProbe);

// Building the box tree of 100,000 triangles.
static void BM_BuildABPer100kTriangles(benchmark::State& state)
{
    eRnd::randomSeed = 13;
    // No mesh takes this set over, so the eRef keeps it alive for the whole run.
    eRef<eGeoSet> g = scatter(100000, 2000.0f);
    for (auto _ : state)
        g->buildAB();
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BuildABPer100kTriangles)->Unit(benchmark::kMillisecond);

// One physics step at 60 Hz over a 20,000-triangle level mesh with 10
// spheres falling onto it, inside the step's scratch area.
static void BM_OdeWorldStep20kTriangles10Bodies(benchmark::State& state)
{
    eRnd::randomSeed = 17;
    eRef<eScene> scene = new eScene;
    eTriMesh* level = new eTriMesh(eString("level"), scene, nullptr, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
    level->setGeoSet(terrain(100, 100, 40.0f));
    struct Holder : ePhysicableObject
    {
    } holder;
    theOdeWorld.registerPhysicable(&holder);
    std::vector<dBodyID> bodies;
    // Puts the balls 80 apart, from x = -400 to 320, so that with a radius of 20 they do not
    // touch. Their undersides start at 130, above the highest terrain point of 80. The velocities
    // are cleared as well, since setting a position in ODE leaves them as they were.
    auto reset = [&bodies]() {
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            dBodySetPosition(bodies[i], -400.0 + 80.0 * double(i), 0.0, 150.0);
            dBodySetLinearVel(bodies[i], 0, 0, 0);
            dBodySetAngularVel(bodies[i], 0, 0, 0);
        }
    };
    for (int i = 0; i < 10; ++i)
    {
        dBodyID b = dBodyCreate(theOdeWorld.world);
        dMass m;
        // The radius matches that of the sphere geom below, so the inertia fits the shape that
        // collides.
        dMassSetSphereTotal(&m, 1.0, 20.0);
        dBodySetMass(b, &m);
        dGeomID geom = dCreateSphere(theOdeWorld.space, 20.0);
        eOdeWorld::setSensorID(geom, 1);
        theOdeWorld.addBody(b, geom, eString("ball"), true);
        bodies.push_back(b);
    }
    // dBodyCreate places a body at the origin, so without this the ten balls would start inside
    // one another.
    reset();
    int steps = 0;
    for (auto _ : state)
    {
        invokeOdeWorldStep(1.0f / 60.0f);
        // 120 steps at 60 Hz are two seconds of simulated time. The reset falls inside the timed
        // loop, but only once per 120 steps.
        if (++steps == 120) // keep the bodies falling and landing
        {
            steps = 0;
            reset();
        }
    }
    // holder lives on this function's stack, so the world has to let go of it before the function
    // returns.
    theOdeWorld.unregisterPhysicable(&holder);
}
BENCHMARK(BM_OdeWorldStep20kTriangles10Bodies);
