// The ridden horse's ground fit: resetPositions (three vertical traces and
// the body placed on them) on a rolling terrain of 10,000 triangles, in
// microseconds per call. Its motion: the loads of one physics sub-step
// without the world's step (microseconds), the ground alignment with its
// two Euler-angle conversions (nanoseconds), and the root search along a
// 50-knot spline (microseconds, with the distance evaluations per call
// against their bound of 1 + 200 + 51). Its course of 30 obstacles: the
// take-off recognition of one sub-step on an ordered and on a free course
// (microseconds), the jump-zone pass of five horses over the course in a
// frame (microseconds), and the ground outline of every zone, 16 traces an
// obstacle (milliseconds).
#include "engine/collision/ALBox.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/Random.h"
#include "game/riding/SplineSearch.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Spline.h"
#include <ode/ode.h>
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Terrain makes a transform of each of these names under the horse before the actor begins.
const char* const kBones[] = {"LeftFinger_end", "RightFinger_end", "LeftToe_end", "RightToe_end", "tail01",
                              "Neck",           "Neck1",           "Neck2",       "Spine2",       "Spine",
                              "Spine1",         "LeftHip",         "RightHip",    "RightShoulder", "LeftShoulder"};

// A horse on a 50 x 100 grid of 40-unit cells (10,000 triangles) of gently
// rolling ground.
struct Terrain
{
    // The order matters: the scene is made current first, the ground is finished before there is a
    // horse, and the script is compiled before the actor takes it. The actor gets its fields,
    // bones, parent and box before begin, and its gadget is picked out last.
    Terrain()
    {
        scene = new eScene;
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        const int nx = 50, ny = 100;
        // Two triangles a cell with three vertices of their own each: 3 x 2 x 50 x 100 = 30,000
        // vertices, with no sharing between neighbours.
        g->setVertexCount(3 * 2 * nx * ny);
        int v = 0;
        // The offsets centre the grid on the origin: ox is -1000 and oy is -2000, so the ground
        // spans 2000 by 4000 units.
        const float s = 40.0f, ox = -nx * s * 0.5f, oy = -ny * s * 0.5f;
        // Height depends on x and y alone, so corners repeated in neighbouring triangles meet
        // without gaps. It stays within 30 + 20 = 50 of zero.
        auto h = [](float x, float y) { return 30.0f * std::sin(x * 0.004f) + 20.0f * std::cos(y * 0.003f); };
        auto p = [&](float x, float y) { return ePoint3(x, y, h(x, y)); };
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
            {
                const float x = ox + s * float(i), y = oy + s * float(j);
                // The cell is split along the diagonal from (x, y) to (x + s, y + s). Both
                // triangles run anticlockwise seen from above; a changed order would turn a face
                // downwards.
                g->pointArray->items[v++] = p(x, y);
                g->pointArray->items[v++] = p(x + s, y);
                g->pointArray->items[v++] = p(x + s, y + s);
                g->pointArray->items[v++] = p(x, y);
                g->pointArray->items[v++] = p(x + s, y + s);
                g->pointArray->items[v++] = p(x, y + s);
            }
        g->buildAB();
        // One unit of margin at the sides and ten in height, as the ground lies between -50 and
        // 50. The same box serves the mesh and its collision box, so it has to grow if the height
        // function does.
        const eBox3 b(ePoint3(ox - 1.0f, oy - 1.0f, -60.0f), ePoint3(-ox + 1.0f, -oy + 1.0f, 60.0f));
        eTriMesh* m = new eTriMesh(eString("terrain"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);

        const char* source = "actor Horse {\n"
                             "  gadget eHistory hist\n"
                             "  gadget eOde_horse horse\n"
                             "}\n";
        errmgrSetMasterFileName("master.def");
        // The scanner keeps this pointer globally, and ctx is a member of this object. It is
        // therefore set back to null once compiling is done, so that it doesn't outlast the
        // Terrain.
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "horse.def", source, (long long)std::strlen(source));
        ctx.setSourceName("horse.def");
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
        actor = new Actor();
        actor->setName("$hero");
        actor->setScript(script);
        actor->setupFields(true);
        actor->activeStates[0] = script;
        actor->activeStateCount = 1;
        for (const char* n : kBones)
            new eTransform(eString(n), actor.get());
        scene->attachChild(actor, -1);
        // Both placements are set by hand because no traversal has derived the world one from the
        // local one. At z = 200 the horse starts well above the highest ground of 50.
        actor->localSRP = actor->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 200.0f), 1.0f);
        new eALBox(actor, eBox3(ePoint3(-300.0f, -300.0f, -300.0f), ePoint3(300.0f, 300.0f, 300.0f)));
        actor->begin();
        // The script declares several gadgets, so the horse is found by its type and not by its
        // index.
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* gd = actor->gadgets[i].get(); gd && gd->instanceOf(&eOde_horse::_TypeInfo))
                horse = static_cast<eOde_horse*>(gd);
    }
    // The actor is ended while it is still in the scene, then detached, and its fields are
    // disposed of before the syntax tree is deleted. The scene goes last.
    ~Terrain()
    {
        actor->end();
        scene->detachChild(actor);
        actor->disposeFields();
        delete tree;
        scene->discard();
    }

    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    eRef<eScene> scene;
    eRef<Actor> actor;
    // Not owned: it points into the actor's gadget list and is valid only as long as the actor
    // keeps that gadget. It stays null if the constructor finds none.
    eOde_horse* horse = nullptr;
};

void BM_HorseResetPositions10k(benchmark::State& state)
{
    Terrain t;
    float x = -800.0f;
    for (auto _ : state)
    {
        // Along the terrain, so that each fit meets other triangles.
        x = x > 800.0f ? -800.0f : x + 7.0f;
        // The walk goes from -800 to 803 in steps of 7 and starts again, with y at most about 241
        // from zero, so it stays over the ground. Height is put back to 200 each time, so a fit
        // doesn't start from the result of the one before.
        t.actor->localSRP.position = ePoint3(x, 0.3f * x, 200.0f);
        t.horse->resetPositions();
        benchmark::DoNotOptimize(t.actor->localSRP.position.z);
    }
    state.counters["triangles"] = 10000;
}
BENCHMARK(BM_HorseResetPositions10k)->Unit(benchmark::kMicrosecond);

// A horse asked to canter, its sensors filled by one collision pass.
void prepareRide(Terrain& t)
{
    t.horse->restart();
    t.horse->heightHoldOn = true;
    t.horse->maxVelocityXY = 5.0f;
    t.horse->speedTarget = 5.0f;
    // The horse moves along -y, the direction in which Course lines up its obstacles.
    dBodySetLinearVel(t.horse->body, 0.0, -150.0, 0.0);
    t.horse->setRaysGround();
    // Comes after setRaysGround, so that the pass works with the rays as they have just been set.
    theOdeWorld.checkCollisions();
}

void BM_HorseCalcLoads(benchmark::State& state)
{
    Terrain t;
    prepareRide(t);
    for (auto _ : state)
    {
        // ODE adds up forces and torques until the world is stepped, and this loop never steps it.
        // Without clearing both, the loads of earlier iterations would pile up on the body.
        dBodySetForce(t.horse->body, 0.0, 0.0, 0.0);
        dBodySetTorque(t.horse->body, 0.0, 0.0, 0.0);
        t.horse->calcLoads(0.5f, &theOdeWorld);
        benchmark::DoNotOptimize(dBodyGetForce(t.horse->body)[0]);
    }
    theOdeWorld.checkCollisions();
}
BENCHMARK(BM_HorseCalcLoads)->Unit(benchmark::kMicrosecond);

void BM_HorseAlign(benchmark::State& state)
{
    Terrain t;
    prepareRide(t);
    for (auto _ : state)
    {
        // As in the loads benchmark, nothing steps the world here, so the torque left by the
        // previous alignment has to be cleared by hand.
        dBodySetTorque(t.horse->body, 0.0, 0.0, 0.0);
        t.horse->alignHorse(10.0f);
        benchmark::DoNotOptimize(dBodyGetTorque(t.horse->body)[0]);
    }
}
BENCHMARK(BM_HorseAlign)->Unit(benchmark::kNanosecond);

void BM_SplineSearch50Knots(benchmark::State& state)
{
    eRef<eBezierSplineNode> node = new eBezierSplineNode();
    eSpline3D* c = new eSpline3D();
    // A winding course of 50 knots 300 apart.
    for (int i = 0; i < 50; ++i)
    {
        // The course swings up to 400 to either side in x while it advances 300 a knot in -y.
        const ePoint3 at(400.0f * std::sin(float(i) * 0.5f), -300.0f * float(i), 0.0f);
        const ePoint3 d(0.0f, -100.0f, 0.0f);
        // The two control points lie 100 behind and 100 ahead of the knot along the course, so the
        // tangent points down -y at each knot, even where the line swings sideways.
        c->addKnot(at, at - d, at + d, eString("k"));
    }
    c->calculateSplineLength();
    node->addSpline(c);
    long evaluations = 0, calls = 0, most = 0;
    for (auto _ : state)
    {
        const float u = eRnd::ranf();
        // The point is moved 150 sideways off the curve, so the search is not handed a point that
        // it already passes through.
        const ePoint3 p = c->getValue(u) + ePoint3(150.0f, 0.0f, 0.0f);
        // The starting guess is 0.1 away from the parameter used for the point, on whichever side
        // avoids going below zero: 0.6 starts at 0.5, and 0.05 starts at 0.15.
        float t = u > 0.1f ? u - 0.1f : u + 0.1f;
        cyclicSplinePlaneIntegrate(t, node.get(), p, 1e-6f, false, 0);
        benchmark::DoNotOptimize(t);
        // The counter is read right after the call and taken as the count of that call alone. Both
        // the average and the maximum depend on this.
        evaluations += g_splineSearch.evaluations;
        most = g_splineSearch.evaluations > most ? g_splineSearch.evaluations : most;
        ++calls;
    }
    state.counters["evaluations"] = calls ? double(evaluations) / double(calls) : 0.0;
    state.counters["most"] = double(most);
    // Written out as 1 + 200 + 51 so that it can be compared with "most" in the report. Nothing
    // here enforces it.
    state.counters["bound"] = 252;
}
BENCHMARK(BM_SplineSearch50Knots)->Unit(benchmark::kMicrosecond);

// 30 obstacles in a line along -y ahead of the horse, each 120 apart and a
// little to the side, with their zones and their records of results.
struct Course
{
    explicit Course(Terrain& t) : terrain(t)
    {
        for (int i = 0; i < 30; ++i)
        {
            Actor* a = new Actor();
            a->setName("obstacle");
            // The first obstacle is 400 ahead of the origin, and the sine shifts each by at most
            // 30 to the side: obstacle 2 is at about (27, -640, 0).
            const ePoint3 at(30.0f * std::sin(float(i)), -400.0f - 120.0f * float(i), 0.0f);
            a->localSRP = a->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
            a->setVisible(true);
            t.scene->attachChild(a, -1);
            eObstacleInfo o;
            o.actor = a;
            o.halfWidth = 150.0f;
            o.postRadius = 20.0f;
            // Five height classes in turn, from 100 to 140, so obstacle 7 gets 120.
            o.heightClass = 100 + 10 * (i % 5);
            t.horse->updateJumpZone(o, 1.0f);
            eOde_horse::_obstacleInfos.add(o);
            actors.push_back(a);
        }
        t.horse->zoneStartBase = 265.0f;
        t.horse->zoneEndBase = 670.0f;
        // The ride is prepared only once the list is full, and the competition is started before
        // checkObstacle looks at the course.
        prepareRide(t);
        t.horse->setStartCompetition();
        t.horse->checkObstacle();
    }
    // The obstacle list is static and would carry over into the next benchmark, so it is emptied
    // here. The scene must still exist for the detaching: a Course has to be declared after its
    // Terrain, so that it is destroyed first.
    ~Course()
    {
        eOde_horse::_obstacleInfos.empty();
        for (Actor* a : actors)
            terrain.scene->detachChild(a);
    }
    Terrain& terrain;
    std::vector<Actor*> actors;
};

void BM_HorseRecognition30(benchmark::State& state)
{
    Terrain t;
    Course c(t);
    const bool free = state.range(0) != 0;
    t.horse->freeJumping = free;
    t.horse->touchedObstacle = 0;
    for (auto _ : state)
    {
        // Put back each time so that each recognition starts from the first obstacle. Otherwise a
        // change made by one iteration would alter the work of the next.
        t.horse->nextObstacle = 0;
        if (free)
            t.horse->freeRecognition(0.5f);
        else
            t.horse->orderRecognition(0.5f);
        benchmark::DoNotOptimize(t.horse->jumpZone);
    }
    state.counters["obstacles"] = 30;
}
// Registers two runs, free:0 for the ordered course and free:1 for the free one.
BENCHMARK(BM_HorseRecognition30)->Arg(0)->Arg(1)->ArgName("free")->Unit(benchmark::kMicrosecond);

// Every horse recomputes the shared zones in its frame.
void BM_HorseZonePass5x30(benchmark::State& state)
{
    Terrain t;
    Course c(t);
    for (auto _ : state)
    {
        // One horse stands in for five by repeating the pass, which makes 5 x 30 = 150 zone
        // updates an iteration.
        for (int h = 0; h < 5; ++h)
            for (int i = 0; i < eOde_horse::_obstacleInfos.length(); ++i)
                t.horse->updateJumpZone(eOde_horse::_obstacleInfos[i], t.horse->fitJumpFactor);
        benchmark::DoNotOptimize(eOde_horse::_obstacleInfos[29].zoneEndActual);
    }
    state.counters["horses"] = 5;
    state.counters["obstacles"] = 30;
}
BENCHMARK(BM_HorseZonePass5x30)->Unit(benchmark::kMicrosecond);

void BM_HorseGroundPointsForZones30(benchmark::State& state)
{
    Terrain t;
    Course c(t);
    for (auto _ : state)
    {
        t.horse->findGroundPointsForZones();
        // The last point of the last obstacle, so the value read depends on the call having gone
        // through the whole list.
        benchmark::DoNotOptimize(eOde_horse::_obstacleInfos[29].groundPoints[15].z);
    }
    state.counters["traces"] = 30 * 16;
}
BENCHMARK(BM_HorseGroundPointsForZones30)->Unit(benchmark::kMillisecond);

} // namespace
