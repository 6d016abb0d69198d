// Particle sets and emitters as a level runs them: one set's preparation
// (ageing, retirement and the four controllers into the geometry's arrays)
// and the same set prepared and drawn as quads through the software
// pipeline, both in particles a second; pre-warming 100 looping sets as a
// level does when it starts; and one emitter's step (clock, curves and the
// births of its set) as its transform moves.
//
// The instructions a frame of the demo's effects level costs are a matter
// for callgrind on the game itself, not for this program.
#include "ScreenSetup.h"

#include "engine/core/Random.h"
#include "game/fx/ParticleEmiter.h"
#include "game/fx/ParticleSet.h"
#include "game/fx/PrtCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PrtLookUp.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

void ramp(eLinearCtrl& c, float a, float b, float d)
{
    c.removeAllKeys();
    c.addKey(eLinearKey{0.0f, a});
    c.addKey(eLinearKey{0.5f, b});
    c.addKey(eLinearKey{1.0f, d});
}

// A looping point emitter under a transform, with one set whose curves all
// have keys, as a fountain's would.
struct Effect
{
    eRef<eTransform> holder = new eTransform();
    ePointEmiter* emiter = new ePointEmiter();
    eParticleSet* set = new eParticleSet();

    Effect(float rate, float lifetime, int maxCount)
    {
        ePrtLookUp::initialize();
        eRnd::randomSeed = 99;
        holder->attachChild(emiter, -1);
        emiter->attachChild(set, -1);
        emiter->setSpreadX(25.0f);
        emiter->setSpreadY(360.0f);
        emiter->scale = 1.0f;
        emiter->rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
        // The global curves hold 1 over the whole cycle.
        for (eLinearCtrl* c : {&emiter->globalCtrl.curve0, &emiter->globalCtrl.alphaCurve,
                               &emiter->globalCtrl.scaleCurve, &emiter->globalCtrl.speedCurve})
        {
            c->addKey(eLinearKey{0.0f, 1.0f});
            c->addKey(eLinearKey{100.0f, 1.0f});
        }
        emiter->globalCtrl.setLifetime(100.0f);
        set->rate = rate;
        set->lifetime = lifetime;
        set->maxCount = maxCount;
        set->continuous = true;
        set->rotationEnabled = true;
        set->oscilationEnabled = true;
        set->sizeVariation = set->lifetimeVariation = set->speedVariation = 0.2f;
        set->setTotalCount(maxCount);
        ramp(set->posCtrl->speedCurve, 4.0f, 1.0f, 0.5f);
        ramp(set->posCtrl->riseCurve, 0.0f, -1.0f, -2.0f);
        ramp(set->posCtrl->sizeCurve, 1.0f, 2.0f, 0.5f);
        ramp(set->rotCtrl->spinCurve, 90.0f, 45.0f, 0.0f);
        ramp(set->colorCtrl->alphaCurve, 1.0f, 0.8f, 0.0f);
        ramp(set->oscilationCtrl->amplitudeXCurve, 0.2f, 0.4f, 0.2f);
        set->posCtrl->compile(lifetime);
        set->rotCtrl->compile(lifetime);
        set->colorCtrl->compile(lifetime);
        set->oscilationCtrl->compile(lifetime);
        set->setMaterial(new eMaterial());
    }

    // One frame of the clock: the emitter's step and its births.
    void step(float t)
    {
        emiter->calculateUpdate(t, nullptr, 1.0f);
        set->liveParticle(emiter->globalCtrl.params);
    }

    // Runs until the set is full and its births balance its deaths.
    float settle()
    {
        float t = 0.0f;
        for (int i = 0; i < int(set->lifetime) * 2 + 10; ++i)
            step(t += 1.0f);
        return t;
    }
};

// A draw context over the bench screen with a camera at the origin.
struct Frame
{
    eRef<eDrawContext> dc;
    eRef<eObserver> camera = new eObserver();

    Frame()
    {
        setUpBenchScreen();
        drawInit();
        dc = new eDrawContext();
        camera->localSRP.rotation = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    }
    void begin()
    {
        dc->beginFrame(nullptr);
        dc->observer = camera.get();
    }
};

} // namespace

// One set with the given number of live particles prepared once a frame
// (arg 0), or prepared and drawn (arg 1); items are particles.
static void BM_ParticleSetFrame(benchmark::State& state)
{
    const int live = int(state.range(0));
    const bool draw = state.range(1) != 0;
    Effect fx(float(live) / 60.0f, 60.0f, live);
    float t = fx.settle();
    Frame frame;
    for (auto _ : state)
    {
        frame.begin();
        fx.emiter->calculateUpdate(t += 1.0f, nullptr, 1.0f);
        if (draw)
            fx.set->innerDraw(frame.dc.get());
        else
            fx.set->prepare(fx.emiter->globalCtrl.params, frame.dc.get());
        frame.dc->endFrame();
        benchmark::DoNotOptimize(fx.set->positions);
    }
    state.SetItemsProcessed(state.iterations() * fx.set->getActiveCount());
    state.counters["live"] = double(fx.set->getActiveCount());
    state.SetLabel(draw ? "prepared and drawn" : "prepared");
}
BENCHMARK(BM_ParticleSetFrame)->Args({200, 0})->Args({2000, 0})->Args({200, 1})->Args({2000, 1})->Unit(benchmark::kMicrosecond);

// Pre-warming 100 looping sets (lifetime 60, 2 births a frame, a 1,000-frame
// cycle: the full 225 steps each), as a level's start does; the time is per
// 100 sets.
static void BM_FakeUpdate100LoopingSets(benchmark::State& state)
{
    std::vector<Effect*> effects;
    for (int i = 0; i < 100; ++i)
    {
        effects.push_back(new Effect(2.0f, 60.0f, 120));
        effects.back()->emiter->globalCtrl.setLifetime(1000.0f);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        for (Effect* e : effects)
            e->emiter->restart(nullptr);
        state.ResumeTiming();
        for (Effect* e : effects)
            e->emiter->fakeUpdate(e->set);
    }
    for (Effect* e : effects)
        delete e;
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FakeUpdate100LoopingSets)->Unit(benchmark::kMicrosecond);

// One emitter's step as its transform moves a little each frame, with one
// set of 100 live particles giving birth (arg 1) or an emitter with no
// particles due (arg 0): the clock, the global curves and the births.
static void BM_CalculateUpdate(benchmark::State& state)
{
    const bool births = state.range(0) != 0;
    Effect fx(births ? 100.0f / 60.0f : 0.0f, 60.0f, 100);
    float t = fx.settle();
    float x = 0.0f;
    for (auto _ : state)
    {
        fx.holder->setPos(ePoint3(x += 0.01f, 0.0f, 0.0f));
        fx.holder->update(nullptr, 1.0f, t, nullptr, true);
        fx.emiter->calculateUpdate(t += 1.0f, fx.holder.get(), 1.0f);
        benchmark::DoNotOptimize(fx.emiter->globalCtrl.params);
    }
    state.SetLabel(births ? "1.7 births a frame" : "no births");
}
BENCHMARK(BM_CalculateUpdate)->Arg(0)->Arg(1);
