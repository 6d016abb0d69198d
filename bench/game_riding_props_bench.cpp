// The riding's physics props: one frame of a 10-bone tail chain in its own
// world at 60, 30, 20 and 15 frames a second (1 to 4 physics steps, in
// microseconds a frame), and one update of the forelock's two oscillators
// (nanoseconds).
#include "game/riding/ForeTop.h"
#include "game/riding/Tail.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/CodeGen.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/compiler/parse.h"
#include "engine/compiler/scan.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// A horse actor with the given gadgets, a "tail" node, a 10-bone chain
// "t0".."t9" and the forelock's bones.
struct PropHorse
{
    // The bones are all in place before the actor is attached and begun, so gadgets that look for
    // them by name at that point can find them. The scene is restarted last, with the actor
    // already begun.
    explicit PropHorse(const char* source)
    {
        scene = new eScene;
        scene->setAsCurrent();
        errmgrSetMasterFileName("master.def");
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
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        eTransform* tailNode = new eTransform(eString("tail"), actor.get());
        tailNode->localSRP = eSRP(eCtorIDENTITY);
        eGroup* up = actor.get();
        // Each bone becomes the parent of the next, so the offsets add up: t0 is at (0, 100, 130)
        // and t9, after nine steps of (0, 20, -5), at (0, 280, 85).
        for (int i = 0; i < 10; ++i)
        {
            eTransform* t = new eTransform(eString(("t" + std::to_string(i)).c_str()), up);
            t->localSRP = eSRP(eCtorIDENTITY);
            t->localSRP.position = i == 0 ? ePoint3(0.0f, 100.0f, 130.0f) : ePoint3(0.0f, 20.0f, -5.0f);
            up = t;
        }
        // These bones are siblings under the actor, not a chain, and only Bone11 is set 30 to the
        // side. World and previous world placement start out equal, so the first step sees no
        // movement.
        for (int i = 1; i <= 11; ++i)
        {
            char name[8];
            std::snprintf(name, sizeof name, "Bone%02d", i);
            eTransform* t = new eTransform(eString(name), actor.get());
            t->localSRP = eSRP(eCtorIDENTITY);
            t->localSRP.position = ePoint3(i == 11 ? 30.0f : 0.0f, 0.0f, 100.0f);
            t->worldSRP = t->prevWorldSRP = t->localSRP;
        }
        scene->attachChild(actor, -1);
        actor->begin();
        scene->restart(nullptr);
    }
    // The tree is deleted only after the actor has ended and given up its fields, since its script
    // was compiled from that tree.
    ~PropHorse()
    {
        actor->end();
        scene->detachChild(actor);
        actor->disposeFields();
        delete tree;
        scene->discard();
    }
    // Returns the first gadget of type G, or null if the script declares none. The benchmarks use
    // the result unchecked, so their script text must name the gadget they ask for.
    template <class G>
    G* gadget() const
    {
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }

    // Declared first and so destroyed last, after the references to the script and the actor.
    Context ctx;
    StxNode* tree = nullptr;
    eRef<Script> script;
    eRef<eScene> scene;
    eRef<Actor> actor;
};

void BM_TailWorld10Bones(benchmark::State& state)
{
    PropHorse h("actor Horse {\n  gadget eTail tail\n  prop tail.firstBoneName = \"t0\"\n"
                "  prop tail.lastBoneName = \"t9\"\n}\n");
    eTail* tail = h.gadget<eTail>();
    // In this unit 1.0 is a frame at 30 a second: argument 1 gives 0.5, which is 60 frames a
    // second, and argument 4 gives 2.0, which is 15.
    const float delta = 0.5f * float(state.range(0)); // 1 to 4 physics steps a frame
    for (auto _ : state)
        tail->step(delta);
    state.SetLabel(std::to_string(state.range(0)) + " steps a frame");
}
BENCHMARK(BM_TailWorld10Bones)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void BM_ForelockUpdate(benchmark::State& state)
{
    PropHorse h("actor Horse {\n  gadget eForeTop fore\n}\n");
    eForeTop* fore = h.gadget<eForeTop>();
    // Bone11 is the one moved in the loop; the other forelock bones keep the placement from the
    // constructor.
    eTransform* tip = static_cast<eTransform*>(h.actor->getChild(eString("Bone11")));
    float z = 0.0f;
    for (auto _ : state)
    {
        // The tip bobs, so the oscillators have something to follow.
        tip->prevWorldSRP.position.z = tip->worldSRP.position.z;
        // The height climbs by 0.5 up to 3.5 and then drops to -3, a cycle of 14 frames between 97
        // and 103.5. The previous height is saved before this, so each step sees the movement of
        // exactly one frame.
        z = z > 3.0f ? -3.0f : z + 0.5f;
        tip->worldSRP.position.z = 100.0f + z;
        fore->step(1.0f);
    }
}
BENCHMARK(BM_ForelockUpdate)->Unit(benchmark::kNanosecond);

} // namespace
