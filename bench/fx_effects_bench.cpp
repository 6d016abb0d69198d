// Screen, light and view effects: the day-time light control's update of
// six lights' multiplier curves (a day of 24 keys each), and the view-switch
// installer rebuilding a 500-node actor (50 groups of a prefixed pair and
// seven other meshes).
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "game/fx/LightControl.h"
#include "game/fx/ViewSwitch.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// Two effects are timed on objects built in memory. For the light control, this function makes a
// looping day curve for each of six lights; the control's records are given the lights' names, and
// it is updated as the global game clock is moved on by hand. The view-switch installer changes
// the tree it is given, so that benchmark builds a new tree for every pass with the timer stopped.
eFloatLeafCtrl* dayCurve(float base)
{
    eFloatLeafCtrl* c = new eFloatLeafCtrl();
    for (int k = 0; k <= 24; ++k)
    {
        // Both ends hold -1, so the cycle joins without a jump. With base 0.2, key 5 is 0.45, key
        // 12 falls back to 0.2 and key 23 is 0.75.
        const float v = k == 0 || k == 24 ? -1.0f : base + 0.05f * float(k % 12);
        // Spreads the 24 steps over 0 to 1000, the control's sourcePeriod: key 6 lies at 250 and
        // key 24 at 1000.
        c->addKey(eFloatKey(float(k) * 1000.0f / 24.0f, v, 0.0f, 0.0f));
    }
    c->ortAfter = ORT_CYCLE;
    return c;
}

} // namespace

static void BM_DaytimeUpdate6Curves(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene();
    eRef<Actor> actor = new Actor();
    actor->setName(eString("sun"));
    scene->attachChild(actor.get(), -1);
    eRef<eLightControl> g = new eLightControl();
    g->sourcePeriod = 1000.0f;
    g->targetPeriod = 9000.0f;
    eLightDesc* records[] = {&g->masterAmbient,      &g->groundAmbient, &g->masterProxyDiffuse,
                             &g->secondaryProxyDiffuse, &g->skyAmbient1, &g->skyAmbient2};
    for (int i = 0; i < 6; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "light%d", i);
        eAmbientLight* l = new eAmbientLight(eString(name), scene.get());
        l->ambient = ePoint4(0.5f, 0.5f, 0.5f, 1.0f);
        l->setVisCtrl(dayCurve(0.2f));
        // The light itself is named light0 and its record /light0. The names are filled in before
        // begin is called.
        records[i]->name = eString("/") + name;
    }
    g->begin(actor.get(), nullptr);
    // The game clock is global, so its value is kept and put back after the loop for whatever runs
    // next.
    const float saved = theGame.gameTotalTime;
    for (auto _ : state)
    {
        theGame.gameTotalTime += 1.0f / 60.0f;
        g->update(actor->getAnimate());
    }
    theGame.gameTotalTime = saved;
    g->end(actor.get(), nullptr);
    state.SetItemsProcessed(state.iterations());
    eScene::currentScene = previous;
}
BENCHMARK(BM_DaytimeUpdate6Curves)->Unit(benchmark::kMicrosecond);

static void BM_ViewSwitchInstall500(benchmark::State& state)
{
    eInstallViewSwitch g;
    g.prefix1 = "p1_";
    g.prefix2 = "p2_";
    const char* const names[] = {"p1_a", "p2_a", "m0", "m1", "m2", "m3", "m4", "m5", "m6"};
    for (auto _ : state)
    {
        state.PauseTiming();
        eRef<eGroup> root = new eGroup(eString("actor"), nullptr);
        for (int i = 0; i < 50; ++i)
        {
            eGroup* group = new eGroup(eString("part"), root.get());
            // Nine meshes in each of 50 groups make 450, and the groups bring it to 500 nodes, the
            // root not counted.
            for (const char* n : names)
                new eTriMesh(eString(n), group, nullptr, eBox3(ePoint3(0.0f), ePoint3(1.0f)));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.install(root.get(), 1));
        state.PauseTiming();
        // Releases the tree while the timer is stopped. Left to the end of the loop body, its
        // destruction would fall after ResumeTiming and be counted.
        root = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ViewSwitchInstall500)->Unit(benchmark::kMillisecond);
