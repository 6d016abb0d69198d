// Script runtime: interpreter throughput, call overhead, the per-sub-step
// update of many actors, and status and send dispatch.
#include "engine/core/Ref.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"

#include "BenchCode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// A minimal setting for running bytecode: a script that is also the actor's one active state. That
// state is set by hand, without begin or launch, so a benchmark can call exec straight away.
struct World
{
    eRef<Script> script;
    eRef<Actor> actor;
    World()
    {
        script = new Script();
        actor = new Actor();
        actor->setScript(script);
        actor->activeStates[0] = script;
        actor->activeStateCount = 1;
    }
};

Fnct* makeFn(const Code& c, int locals)
{
    Fnct* f = new Fnct("bench", stdExtType(T_VOID));
    // This reference belongs to the caller, who gives it back with release after the timing loop.
    f->addRef();
    f->index = FN_HANDLER_A;
    for (int i = 0; i < locals; ++i)
        f->addLocal(stdExtType(T_INT));
    f->setData(c.b.data(), int(c.b.size()));
    return f;
}

// for (i = 0; i < n; i = i + 1) {}: eight instructions an iteration.
Code countingLoop(int n)
{
    Code c;
    c.op(E_OP_PUSH_0).op(E_OP_STORE).x(16);
    // The counter is zeroed before this point, so the jump back repeats the test but not the
    // initialisation.
    size_t top = c.b.size();
    c.op(E_OP_LOAD).x(16).op(E_OP_PUSH_I).i32(n).op(E_OP_ILT);
    // A false test skips the nine bytes of the body: six for the increment (four opcodes and two
    // operands) and three for the jump back. Any change to the body has to change this number as
    // well.
    c.jump(E_OP_BF, 9);
    c.op(E_OP_LOAD).x(16).op(E_OP_PUSH_I1).op(E_OP_IADD).op(E_OP_STORE).x(16);
    // The distance is measured from the end of the jump, so its own three bytes are added. Here
    // top is 3 and the jump starts at byte 20, which gives 20 + 3 - 3 = 20.
    c.jump(E_OP_BK, int(c.b.size() + 3 - top));
    return c;
}
} // namespace

static void BM_InterpreterArithmeticLoop(benchmark::State& state)
{
    World w;
    const int n = 1000;
    Fnct* f = makeFn(countingLoop(n), 1);
    ShiftInfo2 info;
    for (auto _ : state)
        benchmark::DoNotOptimize(Fnct::exec(info, f, w.actor, w.script, false, 0));
    state.SetItemsProcessed(state.iterations() * (8 * int64_t(n) + 6));
    f->release();
}
BENCHMARK(BM_InterpreterArithmeticLoop);

static void BM_InterpreterCallReturn(benchmark::State& state)
{
    World w;
    // int one() { return 1; } in slot 0, called n times from a loop.
    Code callee;
    callee.op(E_OP_PUSH_I1).op(E_OP_RETURN);
    Fnct* one = new Fnct("one", stdExtType(T_INT));
    one->index = 7;
    one->setData(callee.b.data(), int(callee.b.size()));
    // The script's reference keeps the callee alive, so unlike f it needs no release at the end.
    w.script->functions.add(eRef<Fnct>(one));
    // Slot 0 maps to entry 0 of functions, the callee just added.
    w.script->functionSlots.add(0);
    const int n = 1000;
    Code c;
    c.op(E_OP_PUSH_0).op(E_OP_STORE).x(16);
    size_t top = c.b.size();
    c.op(E_OP_LOAD).x(16).op(E_OP_PUSH_I).i32(n).op(E_OP_ILT);
    // Thirteen bytes to skip: five for the call, five for adding and storing, three for the jump
    // back.
    c.jump(E_OP_BF, 13);
    c.op(E_OP_PUSH_ME).op(E_OP_FN_INVOKE).x(0).x(0).op(T_INT);
    // What gets added to the counter is the value the call returned. The loop therefore makes
    // exactly n calls because the callee returns 1; with 0 it would never end.
    c.op(E_OP_LOAD).x(16).op(E_OP_IADD).op(E_OP_STORE).x(16);
    c.jump(E_OP_BK, int(c.b.size() + 3 - top));
    Fnct* f = makeFn(c, 1);
    ShiftInfo2 info;
    for (auto _ : state)
        benchmark::DoNotOptimize(Fnct::exec(info, f, w.actor, w.script, false, 0));
    state.SetItemsProcessed(state.iterations() * n);
    f->release();
}
BENCHMARK(BM_InterpreterCallReturn);

static void BM_UpdatePivot1000Actors(benchmark::State& state)
{
    // State code that yields every sub-step: resumed, it jumps back and
    // yields again.
    eRef<Script> script(new Script());
    Code c;
    // NOP, YIELD and the three-byte jump make five bytes, so the jump lands on the NOP. The code
    // never finishes, which leaves something to resume in every sub-step.
    c.op(E_OP_NOP).op(E_OP_YIELD).jump(E_OP_BK, 5);
    eRef<Fnct> code(new Fnct("code", stdExtType(T_VOID)));
    code->index = FN_STATECODE;
    code->setData(c.b.data(), int(c.b.size()));
    // Installed before any actor begins. All 1,000 actors share this one script and its code.
    script->standardFunctions[FN_STATECODE] = code;
    std::vector<eRef<Actor>> actors;
    for (int i = 0; i < 1000; ++i)
    {
        Actor* a = new Actor();
        actors.push_back(eRef<Actor>(a));
        a->setScript(script);
        a->begin();
    }
    for (auto _ : state)
        for (eRef<Actor>& a : actors)
            a->updatePivot(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
    // Each begin is matched by an end while the references are still held.
    for (eRef<Actor>& a : actors)
        a->end();
}
BENCHMARK(BM_UpdatePivot1000Actors);

namespace
{
// Answers 1 to a status query and to a message without doing any work, so the time measured is
// that of the dispatch. It can report Gadget's type info because it is constructed directly and
// not through a GadgetDesc.
class Sink : public Gadget
{
public:
    const eTypeInfo* getType() const override { return &Gadget::_TypeInfo; }
    int getStatus(const eString&, eObject*) override { return 1; }
    int vhandler(eMsg*) override { return 1; }
};
} // namespace

static void BM_StatusAndSend(benchmark::State& state)
{
    World w;
    eRef<Sink> sink(new Sink());
    // This becomes entry 0 of the list, the one that operand 0 of GET_GADGET selects below.
    w.actor->gadgets.add(eRef<Gadget>(sink.get()));
    // The opcodes carry this index in place of the text.
    int name = Script::addString("poke");
    const int n = 100;
    Code c;
    for (int i = 0; i < n; ++i)
    {
        // The pair is written out 100 times in a row, so no loop instructions are timed. STATUS
        // leaves its answer on the stack, and without the POP the answers would pile up.
        c.op(E_OP_GET_GADGET).x(0).op(E_OP_STATUS).x(name).op(E_OP_POP);
        c.op(E_OP_GET_GADGET).x(0).op(E_OP_SEND).x(name);
    }
    Fnct* f = makeFn(c, 0);
    ShiftInfo2 info;
    for (auto _ : state)
        benchmark::DoNotOptimize(Fnct::exec(info, f, w.actor, w.script, false, 0));
    state.SetItemsProcessed(state.iterations() * 2 * n);
    f->release();
}
BENCHMARK(BM_StatusAndSend);

// --- State machine -----------------------------------------------------------------

#include "engine/core/Msg.h"
#include "engine/script/classes/When.h"

namespace
{
// Does one small piece of work per step. It has type info of its own because the descriptions of
// declared gadgets name their class by it.
class StepGadget : public Gadget
{
    E_TYPE(StepGadget)
public:
    void update(eAnimate*) override { ++steps; }
    int steps = 0;
};
} // namespace

E_TYPE_IMPL(StepGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

namespace
{
// A chain of default states below the root, depth levels deep in all, with
// gadgetsPerState gadgets declared in each state.
struct Chain
{
    eRef<Script> script;
    eRef<Actor> actor;
    // Root first, so states[d] lies d levels below it. These plain pointers own nothing.
    std::vector<State*> states;

    Chain(int depth, int gadgetsPerState)
    {
        script = new Script();
        script->name = "Chain";
        states.push_back(script);
        // The root is the first level, so a depth of 4 adds three states.
        for (int d = 1; d < depth; ++d)
        {
            State* s = new State();
            s->name = "S";
            s->modifiers = State::MOD_DEFAULT;
            // Hanging each state below the one added last makes a chain; adding them all to the
            // script would make siblings.
            states.back()->addChild(s);
            script->registerState(s);
            states.push_back(s);
        }
        // Slots run on through the whole chain and do not restart in each state. With depth 4 and
        // two gadgets a state, the root has 0 and 1, the deepest state 6 and 7, and gadgetCount
        // becomes 8.
        int slot = 0;
        for (State* s : states)
            for (int k = 0; k < gadgetsPerState; ++k)
            {
                GadgetDesc d;
                d.name = "g";
                d.type = &StepGadget::_TypeInfo;
                d.index = slot++;
                s->gadgets.add(d);
            }
        script->gadgetCount = slot;
        actor = new Actor();
        // The states, gadgets and gadgetCount are complete by now; the actor gets the script,
        // begins and launches in that order.
        actor->setScript(script);
        actor->begin();
        actor->launch();
    }
};
} // namespace

static void BM_ActorStepDepth4With8Gadgets(benchmark::State& st)
{
    Chain c(4, 2);
    for (auto _ : st)
    {
        c.script->update(c.actor);
        c.actor->updatePivot(1.0f / 60.0f);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ActorStepDepth4With8Gadgets);

static void BM_MessageRoutedThroughDepth6(benchmark::State& st)
{
    // With no gadgets in the chain, only the routing through the states is measured.
    Chain c(6, 0);
    // Only the root answers, so every active state is asked first.
    c.script->whens.add(eRef<When>(new WhenWorld(Script::addString("poke"))));
    eRef<eMsg> msg(new eMsg("poke"));
    for (auto _ : st)
        benchmark::DoNotOptimize(c.script->routeMsg(msg, c.actor));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_MessageRoutedThroughDepth6);

static void BM_ShiftBetweenSiblings(benchmark::State& st)
{
    // The root has a single default state, a, and the actor is launched before b exists, so it
    // starts in a.
    Chain c(2, 2);
    State* a = c.states[1];
    State* b = new State();
    b->name = "B";
    c.script->addChild(b);
    c.script->registerState(b);
    ShiftInfo2 toA, toB;
    // A shift names its target by index, so these lines have to come after b is registered.
    toA.target = (unsigned short)a->index;
    toB.target = (unsigned short)b->index;
    bool atA = true;
    for (auto _ : st)
    {
        // The first argument is the state the actor is in now, which is why atA flips after every
        // shift. The two directions differ in work: a declares two gadgets, b none.
        State::shift(atA ? a : b, atA ? toB : toA, c.actor);
        atA = !atA;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_ShiftBetweenSiblings);

// --- Sessions, node paths and native calls ---------------------------------------------

#include "engine/scene/Group.h"
#include "engine/script/gadgets/MathHelpers.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/classes/NodeRefLinker.h"

// Session begin (and end) of an actor whose root declares 30 gadgets and 10
// node references resolved by path below it.
static void BM_SessionBegin30Gadgets10NodeRefs(benchmark::State& st)
{
    eRef<Script> script(new Script());
    script->name = "Session";
    for (int k = 0; k < 30; ++k)
        script->gadgets.add(GadgetDesc(eString("g"), &StepGadget::_TypeInfo, k));
    script->gadgetCount = 30;
    for (int k = 0; k < 10; ++k)
    {
        eString name = eString("part") + eString(k);
        script->nodePaths.add(eString("*/") + name);
        script->nodes.add(eRef<NodeDesc>(new NodeDesc(name, &eGroup::_TypeInfo, k, nullptr, false, 0)));
    }
    eRef<Actor> actor(new Actor());
    actor->setScript(script);
    for (int k = 0; k < 10; ++k)
    {
        // Each part sits under a holder of its own and not directly below the actor, so its path
        // has to reach one level further down.
        eGroup* holder = new eGroup(eString("holder"), actor);
        new eGroup(eString("part") + eString(k), holder);
    }
    for (auto _ : st)
    {
        actor->begin();
        actor->end();
        // Ended gadgets leave empty entries at the end of theObjects.
        packTheObjects();
    }
    st.SetLabel("begin + end");
}
BENCHMARK(BM_SessionBegin30Gadgets10NodeRefs);

// "*/name" on a 20,000-node scene whose only match is the last node of the
// depth-first walk.
static void BM_LinkStarNameOn20000Nodes(benchmark::State& st)
{
    eRef<Actor> actor(new Actor());
    actor->setName("root");
    int nodes = 1;
    for (int g = 0; g < 100 && nodes < 20000; ++g)
    {
        eGroup* group = new eGroup(eString("group"), actor);
        ++nodes;
        // The count is taken before the new node, so 19,999 marks the 20,000th. A full group takes
        // 200 nodes; the hundredth starts from 19,801 and gets 198 leaves, the last being the
        // needle.
        for (int k = 0; k < 199 && nodes < 20000; ++k, ++nodes)
            new eGroup(nodes == 19999 ? eString("needle") : eString("leaf"), group);
    }
    eString name("ref"), path("*/needle");
    eNode* found = nullptr;
    for (auto _ : st)
    {
        found = NodeRefLinker::link(nullptr, actor, name, path, &eGroup::_TypeInfo, nullptr, false, nullptr);
        benchmark::DoNotOptimize(found);
    }
    // A search that finds nothing would still yield a time, so it is reported as an error.
    if (!found)
        st.SkipWithError("the needle was not found");
    st.counters["nodes"] = nodes;
}
BENCHMARK(BM_LinkStarNameOn20000Nodes)->Unit(benchmark::kMicrosecond);

// A native member call through its wrapper ("clamp": three floats in, one
// out); its argument and result values live on the C++ stack.
static void BM_NativeCallClamp(benchmark::State& st)
{
    int index = indexOfDeclaredMethod(&eMathHelpers::_TypeInfo, "clamp");
    if (index < 0)
    {
        st.SkipWithError("clamp is not declared");
        return;
    }
    const NativeMemberFnct& f = g_nativeMembers.fncts[index];
    Cell stack[4];
    for (auto _ : st)
    {
        // The cells are written again before every call, so each call starts from the same 5, 0
        // and 1.
        setFloat(stack[0], 5.0f);
        setFloat(stack[1], 0.0f);
        setFloat(stack[2], 1.0f);
        // The wrapper takes a stack pointer just past the third argument, hence stack + 3.
        Cell* sp = f.call(&theMath, stack + 3);
        benchmark::DoNotOptimize(sp);
    }
}
BENCHMARK(BM_NativeCallClamp);
// Actor assembly: a base of 30 bones and a list of 50 clips, each moving
// every bone, written to a disc folder by the archive writer.
#include "engine/anim/AnimClip.h"
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Factory.h"
#include "platform/disc/disc.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/ActorAssembly.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void writeArchive(const std::string& path, eObject* root)
{
    eArchive ar;
    ar.saveBegin(177, false);
    ar.serializeObject(root);
    // The archive is closed before its data and length are read.
    ar.saveClose();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ar.data()), ar.length());
}

std::string assemblyDisc()
{
    static std::string root;
    // A non-empty root means the files were already written in this process; both assembly
    // benchmarks share them.
    if (!root.empty())
        return root;
    root = (std::filesystem::temp_directory_path() / "assembly_bench").string();
    const std::string build = root + "/media/hero/_build/";
    eRef<Actor> base = new Actor();
    for (int b = 0; b < 30; ++b)
    {
        eRef<eTransform> t = new eTransform();
        // The clips below use the same names, bone0 to bone29, as nodeName, which is what ties
        // their elements to these bones.
        t->setName(eString(("bone" + std::to_string(b)).c_str()));
        base->attachChild(t.get(), -1);
    }
    writeArchive(build + "zero_pos_wii.eskin", base.get());
    std::string list;
    for (int c = 0; c < 50; ++c)
    {
        eRef<eAnimClip> clip = new eAnimClip();
        clip->interval = eInterval(0, 30);
        for (int b = 0; b < 30; ++b)
        {
            eAnimClip::Element e;
            e.nodeName = eString(("bone" + std::to_string(b)).c_str());
            e.srpCtrl = new eSRPCombineCtrl();
            clip->elements.add(e);
        }
        writeArchive(build + "clip" + std::to_string(c) + ".eclip", clip.get());
        // The list gives clip names without the extension: "anim7 | clip7" stands for clip7.eclip.
        list += "anim" + std::to_string(c) + " | clip" + std::to_string(c) + "\n";
    }
    // ofstream creates no folders; media/hero exists because writeArchive has made _build inside
    // it.
    std::ofstream(root + "/media/hero/hero.pva") << list;
    return root;
}
} // namespace

// Clips come from the factory after the first actor, as for every later
// pair of base and list.
static void BM_AssembleActor50Clips(benchmark::State& state)
{
    discSetRoot(assemblyDisc().c_str());
    eFS::shutdown();
    theFactory.purge();
    for (auto _ : state)
    {
        eRef<Actor> a = loadActorFromBaseAndClips("hero", "hero/hero.pva");
        benchmark::DoNotOptimize(a.get());
    }
    theFactory.purge();
}
BENCHMARK(BM_AssembleActor50Clips)->Unit(benchmark::kMillisecond);

// What each further requester of the same actor pays: a clone of the cached
// assembly.
static void BM_AssembledActorClone(benchmark::State& state)
{
    discSetRoot(assemblyDisc().c_str());
    eFS::shutdown();
    theFactory.purge();
    // The first request does the assembly outside the timed loop. An iteration then pays for one
    // clone and for destroying it.
    eRef<eRefCounter> first = theFactory.clone("hero|hero/hero.pva", &loadActorFromBaseAndClips0);
    for (auto _ : state)
    {
        eRef<eRefCounter> a = theFactory.clone("hero|hero/hero.pva", &loadActorFromBaseAndClips0);
        benchmark::DoNotOptimize(a.get());
    }
    // Dropped before the purge, so this function no longer holds the actor when the factory is
    // emptied.
    first = nullptr;
    theFactory.purge();
}
BENCHMARK(BM_AssembledActorClone)->Unit(benchmark::kMicrosecond);
