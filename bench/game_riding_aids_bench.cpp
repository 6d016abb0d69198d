// The riding game's gameplay aids: a race opponent's update with 8 tracked
// horses, the hero and seven opponents (microseconds: every update tests
// every other horse against the opponent's path).
#include "anim/Animate.h"
#include "game/riding/HorseAccessControl.h"
#include "game/riding/HorseOpponent.h"
#include "scene/Scene.h"
#include "script/actor/Actor.h"
#include "script/classes/Script.h"
#include "script/compiler/CodeGen.h"
#include "script/compiler/Context.h"
#include "script/compiler/ScriptLoad.h"
#include "script/compiler/StxNode.h"
#include "script/compiler/errmgr.h"
#include "script/compiler/parse.h"
#include "script/compiler/scan.h"
#include "scene/Transform.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// One compiled actor class and the actors made of it.
struct ActorClass
{
    explicit ActorClass(const std::string& source)
    {
        errmgrSetMasterFileName("master.def");
        scannerSetContext(&ctx);
        tree = parserParseText(&ctx, "bench.def", source.c_str(), (long long)source.size());
        ctx.setSourceName("bench.def");
        script = check1Semantic(&ctx, tree, tree, nullptr);
        check2Semantic(&ctx, tree);
        compile(&ctx, tree);
        scannerSetContext(nullptr);
    }
    ~ActorClass()
    {
        for (eRef<Actor>& a : actors)
        {
            a->end();
            if (a->getParent())
                a->getParent()->detachChild(a.get());
            a->disposeFields();
        }
        delete tree;
    }
    Actor* make(eScene* scene, const ePoint3& at)
    {
        eRef<Actor> a = new Actor();
        a->setName("animal");
        a->setScript(script);
        a->setupFields(true);
        a->activeStates[0] = script;
        a->activeStateCount = 1;
        scene->attachChild(a.get(), -1);
        a->setInitialPos(at);
        a->localSRP = a->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), at, 1.0f);
        actors.push_back(a);
        return a.get();
    }
    template <class G>
    static G* gadget(Actor* a)
    {
        for (int i = 0; i < a->gadgets.length(); ++i)
            if (Gadget* g = a->gadgets[i].get(); g && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }

    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    std::vector<eRef<Actor>> actors;
};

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

} // namespace
