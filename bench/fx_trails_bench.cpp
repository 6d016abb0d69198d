// The effect gadgets that run after every update: one update of a motion
// trail with all of its 19 copies in use (poses, opacity and placement of
// each copy), and one update of the spark curves with 3 instances of 2
// carriers each in flight (curve points and blends). Both are small; the
// figures say what a frame pays for one gadget.
#include "engine/app/Application.h"
#include "engine/core/Factory.h"
#include "game/fx/Lisajoux.h"
#include "game/fx/OMB.h"
#include "game/fx/ParticleEmiter.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

namespace
{

struct World
{
    eApplication app;
    eRef<eScene> scene = new eScene();
    eRef<Actor> actor = new Actor();
    World()
    {
        scene->setAsCurrent();
        scene->getAnimate()->setDelta(1.0f);
        app.scene = scene.get();
        actor->setName(eString("bench"));
        scene->attachChild(actor.get(), -1);
    }
    ~World() { eScene::currentScene = nullptr; }
};

void BM_MotionCopies(benchmark::State& state)
{
    World w;
    eTransform* body = new eTransform(eString("body"), w.actor.get());
    for (int i = 0; i < 4; ++i)
        new eTriMesh(eString("part"), body, nullptr, eBox3());
    eRef<eOMB> trail = new eOMB();
    trail->numSteps = 20;
    trail->begin(w.actor.get(), nullptr);
    trail->restart();
    eTransform* original = static_cast<eTransform*>(w.actor->getIthChild(0));
    float x = 0.0f;
    for (int i = 0; i < 20; ++i)
        trail->postUpdate(); // the ring is full from here on
    for (auto _ : state)
    {
        x += 1.0f;
        original->worldSRP.position.x = x;
        trail->postUpdate();
    }
    benchmark::DoNotOptimize(w.actor->getIthChild(19)->getAlpha());
    state.counters["copies"] = float(trail->shown);
    trail->end(w.actor.get(), nullptr);
}
BENCHMARK(BM_MotionCopies)->Unit(benchmark::kMicrosecond);

void BM_SparkCurves(benchmark::State& state)
{
    World w;
    theFactory.addExternal(eString("fx/bench_spark.ar"), new ePointEmiter(), &loadArchive);
    eRef<eLisajoux> sparks = new eLisajoux();
    sparks->particleName = "fx/bench_spark.ar";
    sparks->timeScale = 0.0001f; // stays in flight for the whole run
    sparks->begin(w.actor.get(), nullptr);
    sparks->restart();
    sparks->setTarget(w.actor.get());
    eRef<eTransform> spot = new eTransform(eString("spot"), w.scene.get());
    for (int i = 0; i < 3; ++i)
        sparks->attachTo(spot.get());
    for (auto _ : state)
        sparks->postUpdate();
    benchmark::DoNotOptimize(sparks->instances[2]->transforms[1]->localSRP.position.x);
    sparks->end(w.actor.get(), nullptr);
}
BENCHMARK(BM_SparkCurves)->Unit(benchmark::kMicrosecond);

} // namespace
