// The riding game's gameplay aids: a race opponent's update with 8 tracked
// horses, the hero and seven opponents (microseconds: every update tests
// every other horse against the opponent's path); the ground indicator's
// frame with 30 arrows (microseconds) and its path sampling for a course of
// 20 obstacles (milliseconds, once per level load); the stars manager's
// frame with a row of 100 stars (microseconds).
#include "engine/anim/Animate.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/HorseOpponent.h"
#include "game/riding/JumpingGroundIndicator.h"
#include "game/riding/StarsManager.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/core/Factory.h"
#include "engine/scene/Transform.h"

#include "ActorClass.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

void BM_OpponentUpdate8Horses(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    eHorseOpponent::_horses.clear();
    {
        eTransform* hero = new eTransform();
        hero->setName(eString("$hero"));
        hero->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, -400.0f, 0.0f), 1.0f);
        scene->attachChild(hero, -1);
        for (int i = 1; i <= 12; ++i)
        {
            eTransform* cp = new eTransform();
            cp->setName(eString(("cp" + std::to_string(i)).c_str()));
            cp->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f, -5000.0f * float(i), 0.0f), 1.0f);
            scene->attachChild(cp, -1);
        }
        ActorClass rival("actor Rival {\n  gadget eHorseAccessControl ac\n  gadget eHorseOpponent opp\n}\n");
        std::vector<eHorseOpponent*> field;
        for (int i = 0; i < 7; ++i)
        {
            Actor* a = rival.make(scene.get(), ePoint3(150.0f * float(i), 0.0f, 0.0f));
            a->begin();
            field.push_back(ActorClass::gadget<eHorseOpponent>(a));
            field.back()->collectCheckpoints(eString("cp"));
        }
        eAnimate clock;
        clock.setDelta(1.0f);
        // Every horse moves once so that each has a velocity to predict.
        for (eHorseOpponent* o : field)
        {
            o->update(&clock);
            o->actor->worldSRP.position = o->actor->worldSRP.position + ePoint3(0.0f, -10.0f, 0.0f);
        }
        eHorseOpponent* timed = field[3];
        for (auto _ : state)
            timed->update(&clock);
        state.counters["horses"] = float(eHorseOpponent::_horses.size());
    }
    scene->discard();
}
BENCHMARK(BM_OpponentUpdate8Horses)->Unit(benchmark::kMicrosecond);

// A winding course of 21 knots 1000 units apart, with an obstacle half-way
// between each pair of knots from the second on (20 obstacles).
struct WindingCourse
{
    eRef<eBezierSplineNode> spline = new eBezierSplineNode();
    std::vector<float> stops;

    WindingCourse()
    {
        eSpline3D* c = new eSpline3D();
        const int knots = 21;
        for (int i = 0; i < knots; ++i)
        {
            const ePoint3 at(1000.0f * float(i), 600.0f * std::sin(0.7f * float(i)), 0.0f);
            const ePoint3 tangent(330.0f, 420.0f * std::cos(0.7f * float(i)), 0.0f);
            c->addKnot(at, at - tangent, at + tangent, eString("k"));
        }
        c->calculateSplineLength();
        spline->addSpline(c);
        for (int i = 1; i < knots - 1; ++i)
            stops.push_back((float(i) + 0.5f) / float(knots - 1));
    }
};

void BM_GroundIndicatorSampling20Obstacles(benchmark::State& state)
{
    WindingCourse course;
    eRef<eJumpingGroundIndicator> g = new eJumpingGroundIndicator();
    for (auto _ : state)
    {
        g->samplePath(course.spline.get(), course.stops.data(), int(course.stops.size()));
        benchmark::DoNotOptimize(g->samples.items);
    }
    state.counters["samples"] = float(g->samples.length());
}
BENCHMARK(BM_GroundIndicatorSampling20Obstacles)->Unit(benchmark::kMillisecond);

void BM_GroundIndicatorFrame30Arrows(benchmark::State& state)
{
    WindingCourse course;
    eRef<eJumpingGroundIndicator> g = new eJumpingGroundIndicator();
    g->samplePath(course.spline.get(), course.stops.data(), int(course.stops.size()));
    std::vector<eRef<eTransform>> arrows;
    for (int i = 0; i < g->numIndicators; ++i)
    {
        arrows.push_back(new eTransform());
        g->indicators.add(arrows.back().get());
    }
    g->start();
    // The train runs over the stretch to the fifth obstacle, pauses
    // included, as it does while the rider approaches it.
    for (auto _ : state)
        g->advance(1.0f, 4, int(course.stops.size()));
}
BENCHMARK(BM_GroundIndicatorFrame30Arrows)->Unit(benchmark::kMicrosecond);

void BM_StarsManagerFrame100Stars(benchmark::State& state)
{
    eRef<eScene> scene = new eScene();
    scene->setAsCurrent();
    {
        ActorClass star("actor Star {\n  gadget eStarsManagerStatus status\n}\n");
        cacheScript(eString("gpObjects\\benchstar\\_scripts\\benchstar.def"), star.script.get());
        eRef<eBezierSplineNode> spline = new eBezierSplineNode();
        {
            WindingCourse course;
            spline = course.spline;
        }
        spline->setName(eString("+training1"));
        scene->attachChild(spline.get(), -1);
        auto app = std::make_unique<eGameApplication>();
        eRef<Actor> hero = new Actor();
        hero->worldSRP.position = ePoint3(0.0f, 0.0f, 5000.0f); // above the row: nothing taken
        app->setHero(hero.get());
        // The application makes a scene of its own current: the stars look
        // for their spline in this one.
        scene->setAsCurrent();

        ActorClass course("actor Course {\n  gadget eStarsManager stars\n"
                          "  prop stars.actorName = \"benchstar\"\n  prop stars.numStars = 100\n"
                          "  prop stars.constrainOrder = false\n  prop stars.maxStarsVisible = 50\n}\n");
        Actor* a = course.make(scene.get(), ePoint3(0.0f));
        a->begin();
        eStarsManager* m = ActorClass::gadget<eStarsManager>(a);
        m->restart();
        m->activate();
        // Half the row still fading in: every frame tests every star and
        // fades the window.
        for (int i = 50; i < 100; ++i)
            m->statuses[i]->fading = true;
        eAnimate clock;
        clock.setDelta(1.0f);
        for (auto _ : state)
            m->update(&clock);
        state.counters["stars"] = float(m->stars.length());
        theFactory.purge();
    }
    scene->discard();
}
BENCHMARK(BM_StarsManagerFrame100Stars)->Unit(benchmark::kMicrosecond);

} // namespace
