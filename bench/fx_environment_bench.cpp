// Environment effects, in microseconds: a weather field's per-frame
// placement of 500 flakes into 2,000 sprites; one rain update's probe (a
// vertical trace through the rain volume's broad phase), spawn and pool
// ageing; five groups of 61 water rings aged and spawned; one foot step's
// probes (water trace and texture-coordinate trace) and print; the sky
// manager's follow step after a scene update (the sky actor moved onto the
// camera and its dome, two cloud layers and sun brought up to date).

#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/core/Box.h"
#include "engine/core/Factory.h"
#include "game/fx/FootPrints.h"
#include "game/fx/SkyManager.h"
#include "game/fx/Rain.h"
#include "game/fx/Snow.h"
#include "game/fx/WaterCircles.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{

// Each effect is set up once and then stepped with positions and times supplied by the loop,
// without a running game. All but the weather benchmark work inside this scope, which makes a
// fresh scene current and on exit purges the factory and returns to the earlier scene. The ring
// and foot benchmarks rely on that purge: they register small in-memory groups with the factory
// under file names before the effects are set up.
struct SceneScope
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    SceneScope() { scene->setAsCurrent(); }
    ~SceneScope()
    {
        // Runs while the bench scene is still alive and current, since the scene member is
        // released only after this body.
        theFactory.purge();
        // setAsCurrent is a member call, so it is skipped when there was no earlier scene.
        if (previous)
            previous->setAsCurrent();
    }
};

void BM_WeatherPrepare(benchmark::State& state)
{
    eRef<eSnow> snow = new eSnow();
    snow->create(false);
    float t = 0.0f;
    for (auto _ : state)
    {
        // Position and direction stay fixed; only the time differs from one pass to the next.
        snow->prepareAt(ePoint3(1234.0f, -567.0f, 300.0f), ePoint3(0.6f, 0.8f, 0.0f), t);
        t += 1.0f;
        benchmark::DoNotOptimize(snow->liveCount);
    }
    // The count left by the last pass, not an average over the run.
    state.counters["sprites"] = float(snow->liveCount);
}
BENCHMARK(BM_WeatherPrepare)->Unit(benchmark::kMicrosecond);

void BM_RainUpdate(benchmark::State& state)
{
    SceneScope scope;
    eRef<eRain> rain = new eRain();
    rain->create(false);
    eTransform* drop = new eTransform();
    drop->attachChild(new eGroup(), -1);
    rain->buildPools(drop, new eTransform());
    const eBox3 local(ePoint3(-612.0f, -512.0f, -500.0f), ePoint3(512.0f, 512.0f, 150.0f));
    rain->setALBox(new eALBox(rain.get(), local));
    float x = 0.0f;
    for (auto _ : state)
    {
        eALBox* box = rain->getALBox();
        box->setPos(ePoint3(x, 0.0f, 0.0f));
        // Read after the move, so the trace below is placed by the box of this pass.
        const eBox3 v = box->getBox();
        eVerticalTrace trace;
        // Starts 144 above the box's top and over its x position: with the top at 150, the trace
        // begins at z 294.
        trace.setPtFromToRef(ePoint3(x, 0.0f, v.max.z + 144.0f), -1168.0f, 0.0f, 0.0f);
        trace.iterateColliders(box);
        // Spawning comes before the step, as the ageing then covers the pools with this pass's
        // drops in them.
        rain->spawnAt(ePoint3(x, 0.0f, 0.0f), ePoint3(0.1f, 0.2f, 0.97f));
        rain->stepPools(1.0f);
        x += 1.0f;
    }
}
BENCHMARK(BM_RainUpdate)->Unit(benchmark::kMicrosecond);

void BM_WaterRings(benchmark::State& state)
{
    SceneScope scope;
    eGroup* ring = new eGroup();
    ring->attachChild(new eTriMesh(), -1);
    // Registered before the pools' init, which is given the same name.
    theFactory.addExternal(eString("rainDrop.ar"), ring, &loadObjectProxy);
    eRef<eGroup> group = new eGroup();
    eRef<eWaterCircle> pools[5];
    for (auto& p : pools)
    {
        p = new eWaterCircle();
        p->init(eString("rainDrop.ar"), 60, group.get());
        // No wait between rings, so that spawning is part of the measured work.
        p->spawnInterval = 0.0f;
    }
    float t = 0.0f;
    for (auto _ : state)
    {
        for (auto& p : pools)
            p->update(t, 1.0f, ePoint3(t, 0.0f, 0.0f), eQuat(0.0f, 0.0f, 0.0f, 1.0f), true);
        t += 1.0f;
    }
    // The five pools get the same arguments in every pass, so the first one's count stands for
    // all: 60 active rings there are reported as 300.
    state.counters["live"] = float(pools[0]->activeRings.length() * 5);
}
BENCHMARK(BM_WaterRings)->Unit(benchmark::kMicrosecond);

void BM_AddNewFoot(benchmark::State& state)
{
    SceneScope scope;
    eGroup* file = new eGroup();
    file->attachChild(new eTriMesh(), -1);
    theFactory.addExternal(eString("footPrint.ar"), file, &loadObjectProxy);
    eRef<Actor> actor = new Actor();
    eTransform* hoof = new eTransform();
    hoof->setName(eString("hoof"));
    actor->attachChild(hoof, -1);
    scope.scene->attachChild(actor.get(), -1);
    actor->setALBox(new eALBox(actor.get(), eBox3(ePoint3(-50.0f), ePoint3(50.0f))));
    eRef<eFootPrints> prints = new eFootPrints();
    // The same name as the transform above, set before begin. Slot 0 is also the index passed to
    // addNewFoot in the loop.
    prints->boneName[0] = "hoof";
    prints->begin(actor.get(), nullptr);
    for (auto _ : state)
    {
        prints->addNewFoot(0);
        // Called directly at the hoof's position, so a print is laid in each pass whatever the
        // probes of addNewFoot find.
        prints->layPrint(hoof->getPos(), ePoint3(0.0f, 0.1f, 1.0f), nullptr);
    }
}
BENCHMARK(BM_AddNewFoot)->Unit(benchmark::kMicrosecond);

void BM_SkyPostUpdate(benchmark::State& state)
{
    SceneScope scope;
    eApplication app;
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0.0f), 0.0f, 0.0f);
    view->setDir(ePoint3(0.6f, 0.8f, 0.0f));
    app.observer = view.get();
    eRef<Actor> sky = new Actor();
    sky->setName(eString("sky"));
    scope.scene->attachChild(sky.get(), -1);
    for (const char* layer : {"+niebo", "+chmurki_a", "+chmurki_b", "sun / sun"})
    {
        eTransform* t = new eTransform(eString(layer), sky.get());
        t->attachChild(new eTriMesh(), -1);
    }
    eRef<eSkyManager> manager = new eSkyManager();
    manager->altDepthFar = 500000.0f;
    manager->offset = 100.0f;
    manager->begin(sky.get(), nullptr);
    float x = 0.0f;
    for (auto _ : state)
    {
        // The camera's world position is written directly, before postUpdate, so the sky follows
        // this pass's place: x 3 gives y 6 at a constant height of 180.
        view->worldSRP.position = ePoint3(x, 2.0f * x, 180.0f);
        x += 1.0f;
        manager->postUpdate();
        benchmark::DoNotOptimize(sky->getPos());
    }
    manager->end(sky.get(), nullptr);
    // The view is declared after app and so is released first; app's pointer to it is cleared
    // before that happens.
    app.observer = nullptr;
}
BENCHMARK(BM_SkyPostUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
