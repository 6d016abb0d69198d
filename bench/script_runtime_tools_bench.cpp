// Script runtime tooling over compiled code: the deadlock check every
// compiled script passes, the code listing and the script dump.
#include "engine/core/Ref.h"
#include "engine/script/classes/DeadlockDetector.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ScriptDumper.h"
#include "engine/script/classes/When.h"

#include "BenchCode.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace
{
// A script of the size the game's actors have: 8 top states of 6 sub-states
// each (57 states with the root); every state has enter, update and leave blocks and a
// handler of about 40 bytes, ending in a shift to a sibling.
struct Corpus
{
    eRef<Script> script{new Script()};
    // Holds a reference to every block for the life of the corpus.
    std::vector<eRef<Fnct>> keep;

    Fnct* block(State* s, int target)
    {
        // The target is added first because the operand of SHIFT0 is its index: the enter, update,
        // leave and handler blocks of a state get 0, 1, 2 and 3.
        s->shiftTargets.add(ShiftTarget{(unsigned short)target, (unsigned short)s->ownerIndex});
        Code c;
        // Each round reads a field, adds one and drops the result, leaving the stack level. Six
        // rounds of six bytes, two for the shift and one for the end make 39.
        for (int i = 0; i < 6; ++i)
            c.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(i).op(E_OP_PUSH_I1).op(E_OP_IADD).op(E_OP_POP);
        c.op(E_OP_SHIFT0).x(s->shiftTargets.length() - 1).op(E_OP_END);
        Fnct* f = new Fnct("block", stdExtType(T_VOID));
        keep.push_back(eRef<Fnct>(f));
        f->setData(c.b.data(), int(c.b.size()));
        return f;
    }
    State* add(State* owner, unsigned short mods)
    {
        State* s = new State();
        s->name = "s";
        s->modifiers = mods;
        script->registerState(s);
        owner->addChild(s);
        return s;
    }
    Corpus()
    {
        script->name = "Bench";
        std::vector<State*> all{script.get()};
        for (int t = 0; t < 8; ++t)
        {
            // Only the first top state is a default; its seven siblings can be entered by a shift
            // alone.
            State* top = add(script, t == 0 ? State::MOD_DEFAULT : 0);
            all.push_back(top);
            for (int k = 0; k < 6; ++k)
                all.push_back(add(top, 0));
        }
        // Blocks are built in a second pass because the choice of target needs the final number of
        // states.
        for (State* s : all)
        {
            // The next state by index, wrapping to 1 so that the root is not a target: state 7
            // shifts to 8, while for state 56 the sum 57 is not below 57 and gives 1.
            int target = s->index + 1 < script->states.length() ? s->index + 1 : 1;
            s->standardFunctions[FN_ENTER] = block(s, target);
            s->standardFunctions[FN_UPDATE] = block(s, target);
            s->standardFunctions[FN_LEAVE] = block(s, target);
            When* w = new WhenMe(Script::addString("poke"));
            w->body = block(s, target);
            s->whens.add(eRef<When>(w));
        }
    }
};
} // namespace

static void BM_DeadlockCheckPerScript(benchmark::State& st)
{
    // Built once outside the loop, so the same script is checked in every iteration.
    Corpus c;
    for (auto _ : st)
        detectDeadlocks(c.script);
    st.counters["states"] = double(c.script->states.length());
}
BENCHMARK(BM_DeadlockCheckPerScript)->Unit(benchmark::kMicrosecond);

static void BM_ListingOfOneBlock(benchmark::State& st)
{
    Corpus c;
    // Index 1 is the first top state, the one registered right after the root.
    Fnct* f = c.script->states[1]->standardFunctions[FN_ENTER];
    std::ostringstream os;
    for (auto _ : st)
    {
        // Emptied each time, or the text would grow with every iteration.
        os.str(std::string());
        f->dump(c.script, c.script->states[1], os, 4, false);
        benchmark::DoNotOptimize(os.tellp());
    }
}
BENCHMARK(BM_ListingOfOneBlock)->Unit(benchmark::kMicrosecond);

static void BM_ScriptDump57States(benchmark::State& st)
{
    Corpus c;
    std::ostringstream os;
    for (auto _ : st)
    {
        os.str(std::string());
        dumpScript(c.script, os);
        // Using the stream position keeps the compiler from treating the output as unused.
        benchmark::DoNotOptimize(os.tellp());
    }
}
BENCHMARK(BM_ScriptDump57States)->Unit(benchmark::kMillisecond);
