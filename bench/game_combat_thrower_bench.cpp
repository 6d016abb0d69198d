// The object thrower's sub-step while it carries: the aiming time, the
// time-out check and the target indicator, which searches the throwers'
// list of 100 egg targets for the nearest one inside the aiming cone. One
// iteration is one sub-step.
#include "engine/anim/Animate.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/throwers/MultiTargetThrower.h"
#include "game/combat/smashing/ObjectThrower.h"
#include "game/combat/smashing/ObjectThrowerPool.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_ObjectThrowerUpdate100Targets(benchmark::State& state)
{
    eScene* previous = eScene::current();
    eRef<eScene> scene = new eScene;
    scene->setAsCurrent();
    eRef<Actor> farmhand = new Actor();
    scene->attachChild(farmhand.get(), -1);
    eTransform* hand = new eTransform(eString("reka"), farmhand.get());
    hand->worldSRP = eSRP(eQuat::identityQuat, ePoint3(20.0f, 0.0f, 100.0f), 1.0f);
    eRef<Actor> sack = new Actor();
    scene->attachChild(sack.get(), -1);
    sack->worldSRP = eSRP(eQuat::identityQuat, ePoint3(20.0f, 0.0f, 90.0f), 1.0f);
    theObjectThrowerPool.registerActor(sack.get());
    eRef<eObjectThrower> thrower = new eObjectThrower();
    thrower->begin(farmhand.get(), nullptr);
    thrower->restart();
    thrower->_throwableObject = sack.get();

    // 100 targets round the farmhand at distances 200 to 2,180, every
    // fourth inside the cone ahead (-y).
    std::vector<eRef<Actor>> owners;
    std::vector<eRef<eEggTarget>> targets;
    for (int i = 0; i < 100; ++i)
    {
        const float a = float(i) * 0.0628318f * (i % 4 == 0 ? 0.0f : 1.0f) - 1.5707963f;
        const float d = 200.0f + 20.0f * float(i);
        eRef<Actor> owner = new Actor();
        scene->attachChild(owner.get(), -1);
        owner->worldSRP = eSRP(eQuat::identityQuat, ePoint3(d * std::cos(a), d * std::sin(a), 0.0f), 1.0f);
        eRef<eEggTarget> t = new eEggTarget();
        t->actor = owner.get();
        t->enableTarget(true);
        eMultiTargetThrower::addTarget(t.get());
        owners.push_back(owner);
        targets.push_back(t);
    }
    eAnimate clock;
    clock.setDelta(0.5f); // a sub-step of a 60 Hz frame, in animation frames
    for (auto _ : state)
    {
        thrower->update(&clock);
        benchmark::DoNotOptimize(thrower->indicated());
    }
    for (eRef<eEggTarget>& t : targets)
        eMultiTargetThrower::removeTarget(t.get());
    thrower->_throwableObject = nullptr;
    theObjectThrowerPool.restart();
    eScene::currentScene = previous;
}
BENCHMARK(BM_ObjectThrowerUpdate100Targets);
