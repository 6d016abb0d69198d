// The walking characters' collision query: one frame's query with its
// ground, ceiling and wall responses over 100, 1,000 and 10,000 triangles in
// the actor's box (time per query, and heap allocations per query, which
// must stay 0), and the sort of a full list of 112 contact edges.
// Riding: one update of a rider glued to its horse's bone (with the path
// sweep), and the horse's animation translation table for 300 clips and 200
// states.
// The character controller: one controller step (the history's update, the
// pad and collision responses, the commit) with 1 and 5 sub-steps on a
// 1,000-triangle course, as characters per 2 ms; the sphere push-out with 16
// response items; one contact-history commit.
// Special locomotion: one push step, the ear walk's worst case (ten shape
// queries) and the hanging controller's cut test (ten probes).
#include "engine/collision/ALBox.h"
#include "engine/core/Random.h"
#include "game/input/PadGadget.h"
#include "engine/anim/Animate.h"
#include "game/physics/BasePhysics.h"
#include "game/physics/EdgePhysics.h"
#include "game/physics/PushPhysics.h"
#include "engine/app/InputManager.h"
#include "game/physics/HeroParent.h"
#include "game/physics/ParentListener.h"
#include "engine/scene/Transform.h"
#include "game/physics/HShape.h"
#include "game/physics/History.h"
#include "game/physics/SphereResponse.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"
#include "game/physics/TavikIA.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>

#include "CountedNew.h"

namespace {

float rnd(float a, float b)
{
    return eRnd::uniformf(a, b);
}

// A character standing among n small triangles scattered through its query
// box (walls, slopes and floors of every angle), with a floor under it.
struct Crowd
{
    // Builds the scene by hand with no script or actor update behind it. A count of zero is valid
    // and leaves just the floor, which is how BM_SphereResponse16 uses it.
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
        // No vertices are shared, so each triangle takes three slots, and the last six hold the
        // two floor triangles. For n = 100 that is 306 vertices.
        g->setVertexCount(3 * n + 6);
        for (int i = 0; i < n; ++i)
        {
            // With corners up to 8 from the centre, x and y stay within 48 of the origin and z
            // between -98 and 198. That fits the mesh bounds b below, so widening these ranges
            // means widening b as well.
            const ePoint3 c(rnd(-40, 40), rnd(-40, 40), rnd(-90, 190));
            for (int k = 0; k < 3; ++k)
                g->pointArray->items[3 * i + k] = c + ePoint3(rnd(-8, 8), rnd(-8, 8), rnd(-8, 8));
        }
        // A square at z = -5 in two triangles, both counter-clockwise seen from above, so their
        // right-handed normals point up.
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

    // One complete query, run in a fixed order: the intersection is opened, filled from the
    // colliders in the box and closed before a response is computed. The position stays at the
    // origin, so repeated calls do the same work.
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
        // Takes the ground response as an input, so it has to come after computeGroundResponse().
        query.computeWallResponse(p, query.getGroundResponse());
    }

    eRef<eScene> scene;
    // Plain pointers, while the scene is held by reference. They are not to be used once the
    // destructor has discarded the scene.
    Actor* hero;
    eALBox* box;
    eTavikIA query;
};

// The range argument is the number of scattered triangles; the two floor triangles come on top of
// it.
void BM_HeroQuery(benchmark::State& state)
{
    Crowd crowd(int(state.range(0)));
    // An untimed query before the allocation count is read, so that buffers which grow on first
    // use do not show up in allocs_per_query.
    crowd.frame();
    const long before = g_allocations.load();
    long queries = 0;
    for (auto _ : state)
    {
        crowd.frame();
        benchmark::DoNotOptimize(crowd.query.getResponse());
        ++queries;
    }
    // An average over the whole loop, so one stray allocation shows as a small fraction rather
    // than as 1. The inner test avoids a division by zero when no iteration ran.
    state.counters["allocs_per_query"] = double(g_allocations.load() - before) / double(queries ? queries : 1);
    state.counters["edges"] = crowd.query.getEdgeCount();
    state.counters["shape_tris"] = crowd.query._shapeTriCount;
}
BENCHMARK(BM_HeroQuery)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EdgeSort112(benchmark::State& state)
{
    eEdge source[eTavikIA::SORTED_EDGES];
    // A static member shared by all edges, set before any edge is made or sorted. The edges below
    // start within 1 unit of this centre on each axis and end up to 40 away, which spreads them
    // round it in all directions.
    eEdge::centerCompare = ePoint3(0.0f);
    for (eEdge& e : source)
        e = eTavikIA::createEdge(ePoint3(rnd(-1, 1), rnd(-1, 1), 0.0f), ePoint3(rnd(-40, 40), rnd(-40, 40), 0.0f),
                                 0.0f, 30.0f);
    eEdge work[eTavikIA::SORTED_EDGES];
    for (auto _ : state)
    {
        // The sort works in place, so the unsorted list is copied back each time; otherwise the
        // second iteration onwards would sort a list already in order. The copy is part of the
        // measured time.
        for (int i = 0; i < eTavikIA::SORTED_EDGES; ++i)
            work[i] = source[i];
        eTavikIA_sortEdges(work, eTavikIA::SORTED_EDGES);
        benchmark::DoNotOptimize(work[0].edgeR);
    }
}
BENCHMARK(BM_EdgeSort112)->Unit(benchmark::kMicrosecond);

// A compiled character on a course of 1,000 triangles: a floor grid of 968
// and four walls round it.
struct Course
{
    // Builds the geometry, compiles the source and starts an actor from it. The source must
    // declare an eHistory and a gadget derived from ePhysics, because step() uses both pointers
    // without a test.
    explicit Course(const char* source = "actor Runner {\n"
                                         "  gadget eHistory hist\n"
                                         "  gadget ePadGadget pad\n"
                                         "  gadget ePhysics phys\n"
                                         "}\n")
    {
        scene = new eScene;
        scene->setAsCurrent();
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        // 22 * 22 cells of two triangles give 968, and the 32 wall triangles bring the total to
        // 1,000. The count has to match the tri() calls below, since the vertex array is sized
        // from it.
        const int cells = 22, tris = cells * cells * 2 + 32;
        g->setVertexCount(3 * tris);
        int v = 0;
        // Appends one triangle at v, which is captured by reference and runs on through floor and
        // walls. There is no bounds test; after 1,000 calls v stands at 3,000, exactly the size of
        // the array.
        auto tri = [&](ePoint3 a, ePoint3 b, ePoint3 c) {
            g->pointArray->items[v++] = a;
            g->pointArray->items[v++] = b;
            g->pointArray->items[v++] = c;
        };
        // The grid is centred on the origin: 22 cells of 40 are 880 wide, so o is -440 and the far
        // side is at 440.
        const float s = 40.0f, o = -cells * s * 0.5f;
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j)
            {
                // One height for both triangles of a cell keeps the cell flat, while neighbouring
                // cells can differ by up to 2 units, so the floor has small steps.
                const float x = o + s * float(i), y = o + s * float(j), z = rnd(-1.0f, 1.0f);
                tri(ePoint3(x, y, z), ePoint3(x + s, y, z), ePoint3(x + s, y + s, z));
                tri(ePoint3(x, y, z), ePoint3(x + s, y + s, z), ePoint3(x, y + s, z));
            }
        for (int k = 0; k < 16; ++k)
        {
            // Sixteen pieces of 55 cover the same 880 as the floor. The two triangles lie in the
            // planes y = 440 and y = -440 and are wound in opposite directions, so that both
            // right-handed normals face the middle of the course.
            const float x = o + float(k) * 55.0f;
            tri(ePoint3(x, -o, 0.0f), ePoint3(x + 55.0f, -o, 0.0f), ePoint3(x + 55.0f, -o, 200.0f));
            tri(ePoint3(x, o, 0.0f), ePoint3(x + 55.0f, o, 200.0f), ePoint3(x + 55.0f, o, 0.0f));
        }
        g->buildAB();
        const eBox3 b(ePoint3(o - 1.0f, o - 1.0f, -5.0f), ePoint3(-o + 1.0f, -o + 1.0f, 205.0f));
        eTriMesh* m = new eTriMesh(eString("course"), scene, new eMaterial(), b);
        m->setGeoSet(g);
        m->setNoCollisionFlags(eNode::COLLIDE_ALL);
        m->getALBox()->set(b);

        errmgrSetMasterFileName("master.def");
        // The scanner keeps a pointer to ctx outside this object. It is set before parsing and
        // cleared after compile(), so that it does not point at a context that has gone away with
        // its Course.
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "runner.def", source, (long long)std::strlen(source));
        ctx.setSourceName("runner.def");
        // The first check yields the script; the second check and the compile step then work on
        // the same tree and context. The actor is given the script after all three have run.
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
        actor = new Actor();
        actor->setName("runner");
        actor->setScript(script);
        actor->setupFields(true);
        // The script itself is entered as the one active state, since no state change is run to
        // put it there.
        actor->activeStates[0] = script;
        actor->activeStateCount = 1;
        scene->attachChild(actor, -1);
        new eALBox(actor, eBox3(ePoint3(-300.0f, -300.0f, -300.0f), ePoint3(300.0f, 300.0f, 300.0f)));
        actor->begin();
        // Matches by instanceOf, so a script may declare a class derived from ePhysics and still
        // fill the physics pointer; the other benchmarks rely on this and cast it back down.
        // Should several match, the last one wins.
        for (int i = 0; i < actor->gadgets.length(); ++i)
        {
            if (Gadget* gd = actor->gadgets[i].get(); gd && gd->instanceOf(&eHistory::_TypeInfo))
                history = static_cast<eHistory*>(gd);
            else if (gd && gd->instanceOf(&ePhysics::_TypeInfo))
                physics = static_cast<ePhysics*>(gd);
        }
        scene->anim.setDelta(1.0f);
        actor->anim.setDelta(1.0f);
    }
    // Undoes the constructor while everything it needs still exists: the actor ends and leaves the
    // scene before its fields are disposed, and the syntax tree goes after that.
    ~Course()
    {
        actor->end();
        scene->detachChild(actor);
        actor->disposeFields();
        delete tree;
        scene->discard();
    }

    // The history is updated ahead of the physics, both on the actor's own clock, whose delta the
    // constructor set to one frame.
    void step()
    {
        history->update(&actor->anim);
        physics->update(&actor->anim);
    }

    // Declared first and therefore destroyed last, after the references to the script, the scene
    // and the actor that were built with it.
    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    eRef<eScene> scene;
    eRef<Actor> actor;
    eHistory* history = nullptr;
    ePhysics* physics = nullptr;
};

void BM_ControllerStep(benchmark::State& state)
{
    Course course;
    // 5 units a frame take one sub-step, 45 take five.
    course.physics->constVel = state.range(0) == 1 ? 5.0f : 45.0f;
    const eSRP start(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 100.0f, 0.0f), 1.0f);
    long steps = 0;
    for (auto _ : state)
    {
        // Back to the start on steps 0, 4, 8 and so on. At 45 units a frame four steps cover about
        // 180, so from y = 100 the character stays well inside the walls at y = 440 and -440.
        if ((steps & 3) == 0)
            course.actor->localSRP = start;
        course.step();
        ++steps;
    }
    state.counters["substeps"] = course.physics->lastSubSteps;
    // The rate divides by elapsed seconds, so scaling the steps by 0.002 gives steps per 2 ms. At
    // 10 microseconds a step that is 100,000 a second, shown as 200.
    state.counters["characters_per_2ms"] =
        benchmark::Counter(2e-3 * double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ControllerStep)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// The ear walk's worst case: a move of 200 takes ten sub-steps, each a shape
// query over the course, under no hangable ceiling (every sub-step falls
// back to the last hang point).
void BM_EarWalkWorstCase(benchmark::State& state)
{
    Course course("actor EarWalker {\n"
                  "  gadget eHistory hist\n"
                  "  gadget ePadGadget pad\n"
                  "  gadget eEarWalkPhysics phys\n"
                  "}\n");
    // The cast is unchecked and holds because the script above declares eEarWalkPhysics as its
    // physics gadget. Changing the source means changing the cast.
    eEarWalkPhysics* p = static_cast<eEarWalkPhysics*>(course.physics);
    const eSRP start(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 0.0f), 1.0f);
    for (auto _ : state)
    {
        // Start, result and move are all set again, so each call works through the same 200 units,
        // 20 to a sub-step, instead of going on from where the last one ended.
        p->startSRP = p->newSRP = start;
        p->desiredMove = ePoint3(200.0f, 0.0f, 0.0f);
        p->collisionResponse();
        benchmark::DoNotOptimize(p->newSRP.position);
    }
    state.counters["substeps"] = p->lastSubSteps;
}
BENCHMARK(BM_EarWalkWorstCase)->Unit(benchmark::kMicrosecond);

// The hanging controller's cut test over 100 units: ten shape probes.
void BM_CutCollision(benchmark::State& state)
{
    Course course("actor Hanger {\n"
                  "  gadget eHistory hist\n"
                  "  gadget ePadGadget pad\n"
                  "  gadget eEdgePhysics phys\n"
                  "}\n");
    eEdgePhysics* p = static_cast<eEdgePhysics*>(course.physics);
    // Both ends are at z = 5, above a floor that stays within 1 unit of zero, and the ten probes
    // share out 100 units along x.
    for (auto _ : state)
        benchmark::DoNotOptimize(p->checkCutCollision(ePoint3(0.0f, 0.0f, 5.0f), ePoint3(100.0f, 0.0f, 5.0f)));
    state.counters["probes"] = p->lastCutProbes;
}
BENCHMARK(BM_CutCollision)->Unit(benchmark::kMicrosecond);

// One push step of a hero holding a crate on the course: the ground under
// the crate, the force, friction, the crate's world response and the world
// test.
void BM_PushStep(benchmark::State& state)
{
    Course course("actor Pusher {\n"
                  "  gadget eHistory hist\n"
                  "  gadget ePadGadget pad\n"
                  "  gadget ePowerUpManager pum\n"
                  "  gadget ePushPhysics phys\n"
                  "}\n");
    ePushPhysics* p = static_cast<ePushPhysics*>(course.physics);
    eRef<Actor> crate = new Actor();
    course.scene->attachChild(crate, -1);
    new eALBox(crate, eBox3(ePoint3(-300.0f, -300.0f, -50.0f), ePoint3(300.0f, 300.0f, 300.0f)));
    eRef<ePushableObject> object = new ePushableObject();
    object->actor = crate.get();
    object->linked = true;
    p->pushable = object;
    p->correctionTime = 0.0f;
    p->correctionTimer = 1.0f;
    // The offset from the hero to the crate, which must agree with the two placements below: the
    // crate's y of -80 less the hero's 80 gives -160.
    p->_woffset = ePoint3(0.0f, -160.0f, 0.0f);
    const eSRP hero(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 80.0f, 0.0f), 1.0f);
    const eSRP box(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, -80.0f, 0.0f), 1.0f);
    // The pad is global state. The stick is pushed fully forward for the whole loop and centred
    // again after it, so that benchmarks run later do not inherit the input.
    eInputManager::pad[0].cur.leftStick = ePoint2(0.0f, 1.0f);
    for (auto _ : state)
    {
        // Hero, crate and velocity are put back before each step, so the crate does not creep
        // along the course and every iteration pushes from the same contact.
        p->startSRP = p->newSRP = hero;
        crate->localSRP = crate->worldSRP = box;
        p->_wVelocity = ePoint3(0.0f, -3.0f, 0.0f);
        benchmark::DoNotOptimize(p->padResponse());
    }
    eInputManager::pad[0].cur.leftStick = ePoint2(0.0f, 0.0f);
    // The links between gadget, object and crate are cut while all of them are alive. The crate
    // then leaves the scene before the Course destructor discards it; crate and object are locals
    // declared after course, so they are released first.
    p->pushable = nullptr;
    object->actor = nullptr;
    course.scene->detachChild(crate);
}
BENCHMARK(BM_PushStep)->Unit(benchmark::kMicrosecond);

// A sphere sunk into a stack of eight floors: 16 response items.
void BM_SphereResponse16(benchmark::State& state)
{
    // Supplies the scene and the query box; its own floor of two triangles at z = -5 is in the
    // scene too.
    Crowd crowd(0);
    eGeoSet* g = new eGeoSet();
    g->flags = eGeoSet::HAS_POINTS;
    g->setVertexCount(48);
    for (int f = 0; f < 8; ++f)
    {
        // Floors one unit apart from z = -2 down to z = -9, two triangles each, which makes the 16
        // triangles and 48 vertices of the stack.
        const float z = -2.0f - float(f);
        const ePoint3 q[6] = {ePoint3(-50, -50, z), ePoint3(50, -50, z), ePoint3(50, 50, z),
                              ePoint3(-50, -50, z), ePoint3(50, 50, z), ePoint3(-50, 50, z)};
        for (int k = 0; k < 6; ++k)
            g->pointArray->items[6 * f + k] = q[k];
    }
    g->buildAB();
    const eBox3 b(ePoint3(-60.0f, -60.0f, -20.0f), ePoint3(60.0f, 60.0f, 10.0f));
    eTriMesh* m = new eTriMesh(eString("stack"), crowd.scene, new eMaterial(), b);
    m->setGeoSet(g);
    m->setNoCollisionFlags(eNode::COLLIDE_ALL);
    m->getALBox()->set(b);
    eSphereResponseIA q;
    int items = 0;
    const long before = g_allocations.load();
    long queries = 0;
    for (auto _ : state)
    {
        // With a radius of 30 and its centre at z = 20, the sphere reaches down to -10, just past
        // the lowest floor at -9, so it cuts all eight. Moving it up or adding floors changes the
        // item count.
        q.initialize(30.0f, ePoint3(0.0f, 0.0f, 20.0f));
        q.iterateColliders(crowd.box);
        q.computeResponse();
        benchmark::DoNotOptimize(q.getResponse());
        items = q.itemCount();
        ++queries;
    }
    state.counters["items"] = items;
    state.counters["allocs_per_query"] = double(g_allocations.load() - before) / double(queries ? queries : 1);
}
BENCHMARK(BM_SphereResponse16)->Unit(benchmark::kMicrosecond);

// One end-of-step commit without a change: the comparisons, no events.
void BM_HistoryCommit(benchmark::State& state)
{
    Course course;
    eHistory* h = course.history;
    for (auto _ : state)
    {
        // The same values are set in each iteration, so after the first one the commit finds
        // nothing different from the last and has no change to report.
        h->setGroundType(0);
        h->setCeilType(-1);
        h->toggleEnvFlagOn(0);
        h->sendEnviromentEvents();
        benchmark::DoNotOptimize(h->lastGroundType);
    }
}
BENCHMARK(BM_HistoryCommit)->Unit(benchmark::kNanosecond);

// A rider glued to a horse's bone, and the horse's translation table.
struct Stable
{
    // State i plays track i modulo tracks, so tracks must be at least 1. With 300 tracks and 200
    // states, S0 to S199 use t0 to t199 and the remaining 100 clips are named by no state.
    explicit Stable(int tracks = 4, int states = 1)
    {
        scene = new eScene;
        scene->setAsCurrent();
        std::string horseSource = "actor Horse {\n  gadget eHeroParent parent\n";
        for (int i = 0; i < states; ++i)
            horseSource += "  state S" + std::to_string(i) + "(\"t" + std::to_string(i % tracks) + "\") { }\n";
        horseSource += "}\n";
        horse = make(horseCtx, horseTree, horseScript, horseSource, "horse");
        // Replaces the name given by make(), before either actor begins.
        horse->name = eString("$hero");
        bone = new eTransform(eString("+zun"), horse.get());
        // Local and world placement are both written, so they agree without waiting for a
        // transform update.
        bone->localSRP = bone->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 100.0f), 1.0f);
        rider = make(riderCtx, riderTree, riderScript,
                     "actor Rider {\n  gadget eHistory hist\n  gadget eParentListener listener\n}\n", "rider");
        for (int i = 0; i < tracks; ++i)
        {
            const eString n(("t" + std::to_string(i)).c_str());
            // Horse and rider get separate track objects under the same names, each running from 0
            // to 30, and have them before they are linked or begun.
            horse->anim.tracks.add(eRef<eTrack>(new eTrack(n, 0.0f, 30.0f, ANIM_ONCE)));
            rider->anim.tracks.add(eRef<eTrack>(new eTrack(n, 0.0f, 30.0f, ANIM_ONCE)));
        }
        parent = static_cast<eHeroParent*>(horse->findGadget(&eHeroParent::_TypeInfo));
        listener = static_cast<eParentListener*>(rider->findGadget(&eParentListener::_TypeInfo));
        // The link is made before either actor begins, and the horse begins ahead of its rider.
        parent->setChild(rider.get());
        horse->begin();
        rider->begin();
        scene->anim.setDelta(1.0f);
        rider->anim.setDelta(1.0f);
    }
    // The rider goes before the horse it is attached to at each stage. The trees are deleted after
    // both actors have disposed of their fields.
    ~Stable()
    {
        rider->end();
        horse->end();
        scene->detachChild(rider.get());
        scene->detachChild(horse.get());
        rider->disposeFields();
        horse->disposeFields();
        delete horseTree;
        delete riderTree;
        scene->discard();
    }
    // Compiles a source and returns an actor in the scene that has not begun yet. Context, tree
    // and script are passed in by reference because they must outlive the call; the tree is owned
    // by Stable, which deletes it. The scene must already exist.
    eRef<Actor> make(Context& ctx, StxNode*& tree, eRef<Script>& script, const std::string& source, const char* name)
    {
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "ride.def", source.c_str(), (long long)source.size());
        ctx.setSourceName("ride.def");
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
        eRef<Actor> a = new Actor();
        a->setName(name);
        a->setScript(script);
        a->setupFields(true);
        a->activeStates[0] = script;
        a->activeStateCount = 1;
        scene->attachChild(a.get(), -1);
        new eALBox(a.get(), eBox3(ePoint3(-300.0f), ePoint3(300.0f)));
        return a;
    }

    // Declared ahead of the scripts, the scene and the actors, so the contexts are destroyed after
    // them.
    Context horseCtx, riderCtx;
    StxNode* horseTree = nullptr;
    StxNode* riderTree = nullptr;
    eRef<Script> horseScript, riderScript;
    eRef<eScene> scene;
    eRef<Actor> horse, rider;
    eTransform* bone = nullptr;
    eHeroParent* parent = nullptr;
    eParentListener* listener = nullptr;
};

// One update of a rider glued to its horse's bone, the path sweep over a
// move of 30 (3 query positions) included.
void BM_ParentListenerUpdate(benchmark::State& state)
{
    Stable stable;
    // Sent once, ahead of the loop, so the timed updates find the rider already linked.
    stable.parent->sendLinkMsgs();
    eParentListener* l = stable.listener;
    const ePoint3 away(0.0f, 30.0f, 100.0f);
    for (auto _ : state)
    {
        // The bone is at (0, 0, 100), so this puts the rider 30 units off to the side again.
        // Without it the rider would already be in place from the second update on, and the sweep
        // would have no distance to cover.
        stable.rider->worldSRP.position = away;
        l->update(&stable.rider->anim);
        benchmark::DoNotOptimize(stable.rider->localSRP.position);
    }
    state.counters["sweep_positions"] = l->lastSweepSteps;
}
BENCHMARK(BM_ParentListenerUpdate)->Unit(benchmark::kMicrosecond);

// The translation table of a horse with 300 clips and 200 states.
void BM_TranslationTable(benchmark::State& state)
{
    Stable stable(300, 200);
    for (auto _ : state)
    {
        stable.parent->buildTranslationTable();
        benchmark::DoNotOptimize(stable.parent->translationTable.count);
    }
}
BENCHMARK(BM_TranslationTable)->Unit(benchmark::kMillisecond);

} // namespace
