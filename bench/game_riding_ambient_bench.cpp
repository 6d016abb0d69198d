// The riding game's ambient creatures and props: the herd's update for 50
// foals round a predator (microseconds per frame: every foal surveys every
// other animal), a swarm of 200 butterflies flown one frame (microseconds),
// an agent's choice among 500 registered places (microseconds), and the
// grass thickened at level start, 100 meshes times 5 layers (milliseconds).
#include "engine/anim/Animate.h"
#include "engine/core/Random.h"
#include "game/riding/AutonomusAgent.h"
#include "game/riding/Butterflies.h"
#include "game/riding/GrassReplicator.h"
#include "game/riding/HorseBoids.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/scene/Transform.h"

#include "ActorClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Setup runs once per call, outside the timed loop. One iteration stands for one frame of the
// whole herd, so the time reported covers 50 updates and the copying pass after them, not a single
// foal.
void BM_Herd50Foals(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    {
        ActorClass foal("actor Foal {\n  gadget eHorseBoids boid\n}\n");
        ActorClass driver("actor Driver {\n  gadget eHorseBoids boid\n  prop boid.predator = true\n}\n");
        std::vector<eHorseBoids*> herd;
        for (int i = 0; i < 50; ++i)
        {
            // The foals stand in ten columns and five rows, 300 apart: foal 23 gets column 3 and
            // row 2, which is (900, 1600, 0).
            Actor* a = foal.make(scene.get(), ePoint3(300.0f * float(i % 10), 1000.0f + 300.0f * float(i / 10), 0.0f));
            a->begin();
            herd.push_back(ActorClass::gadget<eHorseBoids>(a));
            herd.back()->restart();
            herd.back()->run();
        }
        // The last row of foals is at y = 2200, so the predator starts 1300 beyond it, roughly
        // level with the middle of the columns.
        Actor* horse = driver.make(scene.get(), ePoint3(1500.0f, 3500.0f, 0.0f));
        horse->begin();
        eAnimate clock;
        // The clock is advanced once here and not in the loop, so the updates of all iterations
        // are given the same clock state.
        clock.update(1.0f, 0.0f, nullptr);
        for (auto _ : state)
        {
            for (eHorseBoids* h : herd)
                h->update(&clock);
            // The loop runs no scene traversal, so the new local placements are copied to world
            // space by hand. A separate pass keeps this copying from changing one foal's world
            // placement while others are still to be updated in the same frame.
            for (eHorseBoids* h : herd)
                h->actor->worldSRP = h->actor->localSRP;
        }
        state.counters["foals"] = 50;
    }
    scene->discard();
}
BENCHMARK(BM_Herd50Foals)->Unit(benchmark::kMicrosecond);

void BM_Butterflies200(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eGameApplication* app = new eGameApplication();
    eRef<eObserver> camera = new eObserver();
    app->observer = camera.get();
    {
        ActorClass butterfly("actor Butterfly {\n}\n");
        // The string given here is the same one that the zone's script sets as swarm.actorName, so
        // the two must be changed together, and the script is cached before the swarm is launched.
        cacheScript(eString("bench/butterfly.def"), butterfly.script.get());
        ActorClass zone("actor Zone {\n  gadget eButterflies swarm\n"
                        "  prop swarm.actorName = \"bench/butterfly.def\"\n}\n");
        Actor* z = zone.make(scene.get(), ePoint3(0.0f));
        z->begin();
        eButterflies* swarm = ActorClass::gadget<eButterflies>(z);
        swarm->launch();
        eRef<eTransform> rider = new eTransform();
        // This is only the placement at the time of launch. The first iteration already moves the
        // rider to about (1500, 15, 0).
        rider->worldSRP.position = ePoint3(600.0f, 0.0f, 0.0f);
        swarm->setAvatarOverride(rider.get());
        camera->localSRP.position = ePoint3(0.0f, -3000.0f, 500.0f);
        eAnimate clock;
        clock.update(1.0f, 0.0f, nullptr);
        float t = 0.0f;
        for (auto _ : state)
        {
            // The rider circles through the swarm, so that some rise.
            t += 0.01f;
            rider->worldSRP.position = ePoint3(1500.0f * std::cos(t), 1500.0f * std::sin(t), 0.0f);
            swarm->update(&clock);
            for (eButterflies::Butterfly& b : swarm->butterflies)
                b.actor->worldSRP = b.actor->localSRP;
        }
        // Read from the swarm itself, so the report shows how many butterflies were really flown.
        state.counters["butterflies"] = double(swarm->butterflies.length());
    }
    // The application is held by a plain pointer and needs this explicit delete. It comes after
    // the inner block, when the script classes and the rider's reference are gone, while the
    // camera's reference lives on to the end of the function.
    delete app;
    scene->discard();
}
BENCHMARK(BM_Butterflies200)->Unit(benchmark::kMicrosecond);

void BM_AgentsGetFreeTarget500(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    const char* kinds[] = {"stall", "trough", "gate", "bench", "well"};
    std::vector<eRef<eTransform>> places;
    for (int i = 0; i < 500; ++i)
    {
        places.push_back(new eTransform());
        eAATarget* t = new eAATarget(eString(kinds[i % 5]), places.back().get());
        // Kinds repeat every 5 places and locks every 3, so the 100 troughs are a mix: places 6,
        // 21, 36 and so on up to 486 are locked, 33 in all, which leaves 67 unlocked.
        t->locked = i % 3 == 0;
        theAAManager.targets.add(eRef<eAATarget>(t));
    }
    const eString kind("trough");
    for (auto _ : state)
        benchmark::DoNotOptimize(theAAManager.getFreeTarget(kind));
    // The manager is global and the library may call this function several times, so the targets
    // must not pile up from one call to the next. The places they point to are still alive here,
    // as the vector goes only at the end of the function.
    theAAManager.empty();
    scene->discard();
}
BENCHMARK(BM_AgentsGetFreeTarget500)->Unit(benchmark::kMicrosecond);

// A meadow of 100 grass meshes of 200 triangles each.
void addGrass(eScene* scene)
{
    for (int k = 0; k < 100; ++k)
    {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(600);
        // Rows of 30 points, 10 apart: vertex 65 lands at (50, 20, 2). The largest values are 290,
        // 190 and 2, inside the box of 300 x 200 x 3 given to the mesh below.
        for (int v = 0; v < 600; ++v)
            g->pointArray->items[v] = ePoint3(float(v % 30) * 10.0f, float(v / 30) * 10.0f, float(v % 3));
        eTransform* holder = new eTransform(eString("patch"), scene);
        holder->localSRP.position = ePoint3(300.0f * float(k % 10), 300.0f * float(k / 10), 0.0f);
        eTriMesh* m = new eTriMesh(eString("+trawa") + eString(std::to_string(k).c_str()), holder, nullptr,
                                   eBox3(ePoint3(0.0f), ePoint3(300.0f, 200.0f, 3.0f)));
        m->setGeoSet(g);
    }
}

void BM_GrassReplication100x5(benchmark::State& state)
{
    // Replication adds to the scene it is given, so each iteration needs a new meadow. Building
    // and discarding it happen with the timer paused.
    for (auto _ : state)
    {
        state.PauseTiming();
        eRef<eScene> scene = new eScene();
        scene->setAsCurrent();
        addGrass(scene.get());
        eRef<eGrassReplicator> grass = new eGrassReplicator();
        grass->step = 10.0f;
        grass->numReplicatedLayers = 5;
        state.ResumeTiming();
        grass->replicate(scene.get());
        state.PauseTiming();
        scene->discard();
        state.ResumeTiming();
    }
    state.counters["copies"] = 500;
}
BENCHMARK(BM_GrassReplication100x5)->Unit(benchmark::kMillisecond);

} // namespace
