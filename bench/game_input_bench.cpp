// Controller input for actors: the pad gadget and the gesture gadget of
// eight players updated for one sub-step (ns per actor, with the blocks the
// global allocation operators took per update), and the button finder that
// the pad gadget runs over a script's handlers at begin.
#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/core/Ref.h"
#include "game/input/Accelerometer.h"
#include "game/input/PadGadget.h"
#include "platform/os/os.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Players whose root state declares a pad gadget (slot 0) and a gesture
// gadget (slot 1), in a current scene stepping half a frame a sub-step.
struct Players
{
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    eRef<Script> script = new Script();
    std::vector<eRef<Actor>> actors;

    explicit Players(int n)
    {
        scene->setAsCurrent();
        scene->getAnimate()->setDelta(0.5f);
        script->name = "Player";
        script->gadgets.add(GadgetDesc(eString("pad"), &ePadGadget::_TypeInfo, 0));
        script->gadgets.add(GadgetDesc(eString("moves"), &eAccelerometer::_TypeInfo, 1));
        script->gadgetCount = 2;
        for (int i = 0; i < n; ++i)
        {
            eRef<Actor> a(new Actor());
            a->setName("player");
            a->setScript(script);
            a->begin();
            a->restart(a->getAnimate());
            actors.push_back(a);
        }
    }
    ~Players()
    {
        for (eRef<Actor>& a : actors)
            a->end();
        eScene::currentScene = previous;
        eInputManager::pad[0].cur.clear();
    }
};
} // namespace

static void BM_PadAndGesturesUpdate(benchmark::State& state)
{
    const int n = 8;
    Players p(n);
    // Every player listens to A, which is pressed and let go every 8
    // sub-steps; the Remote's swing passes the shake threshold.
    for (eRef<Actor>& a : p.actors)
        static_cast<ePadGadget*>(a->gadgets[0].get())->listenedMask = 1u << 9;
    ePadData& pad = eInputManager::pad[0].cur;
    // Past the warm-up the Remote's trajectory recorder holds its 32 points
    // and grows no more.
    for (int i = 0; i < 40; ++i)
        for (eRef<Actor>& a : p.actors)
            a->gadgets[1]->update(a->getAnimate());
    int frame = 0;
    size_t allocs = 0;
    long long updates = 0;
    for (auto _ : state)
    {
        // The stick and the Remote move every sub-step.
        const float s = float(frame % 16) / 16.0f;
        pad.leftStick = ePoint2(s, 1.0f - s);
        pad.acc = ePoint3(s * 3.0f, 0.0f, 1.0f);
        pad.buttons[PAD_ACCEPT] = (frame / 8) % 2;
        ++frame;
        const size_t before = osGeneralAllocCount();
        for (eRef<Actor>& a : p.actors)
        {
            eAnimate* clock = a->getAnimate();
            a->gadgets[0]->update(clock);
            a->gadgets[1]->update(clock);
        }
        allocs += osGeneralAllocCount() - before;
        updates += n;
    }
    state.counters["ns_per_actor"] =
        benchmark::Counter(double(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_update"] = updates ? double(allocs) / double(updates) : 0.0;
}
BENCHMARK(BM_PadAndGesturesUpdate);

// A script of 10 states with 20 pad handlers each, cycling through the
// button names and their releases.
static void BM_PadButtonFinder200Handlers(benchmark::State& state)
{
    Players p(1);
    Actor* actor = p.actors[0].get();
    ePadGadget* pad = static_cast<ePadGadget*>(actor->gadgets[0].get());
    eRef<Script> script = p.script;
    static const char* const names[] = {"accept", "acceptUp", "cancel", "speedUp", "jump",  "brake",
                                        "cross",  "crossUp",  "circle", "quad",    "tri",   "start",
                                        "skip",   "dup",      "dleft",  "dright",  "ddown", "debug1",
                                        "L1",     "R1Up"};
    std::vector<eRef<State>> states;
    int k = 0;
    for (int s = 0; s < 10; ++s)
    {
        eRef<State> st(new State());
        st->name = "s";
        for (int h = 0; h < 20; ++h)
            st->whens.add(eRef<When>(new WhenGadget(0, Script::addString(names[k++ % 20]))));
        script->addChild(st.get());
        states.push_back(st);
    }
    for (auto _ : state)
    {
        pad->begin(actor, script.get());
        benchmark::DoNotOptimize(pad->listenedMask);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_PadButtonFinder200Handlers)->Unit(benchmark::kMicrosecond);
