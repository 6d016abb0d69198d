// The deadlock check over state trees built by hand, with shifts assembled
// into the blocks a tree can hold.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/script/classes/DeadlockDetector.h"
#include "engine/script/classes/When.h"

#include <string>
#include <vector>

namespace
{
struct Tree
{
    eRef<Script> script{new Script()};
    std::vector<eRef<Fnct>> keep;

    Tree() { script->name = "Walker"; }

    State* add(State* owner, const char* name, unsigned short mods = 0)
    {
        State* s = new State();
        s->name = name;
        s->modifiers = mods;
        script->registerState(s);
        owner->addChild(s);
        return s;
    }
    // A function of from's that shifts to `to`.
    Fnct* shifter(State* from, State* to)
    {
        from->shiftTargets.add(ShiftTarget{(unsigned short)to->index, 0});
        ScriptAsm a;
        a.op(E_OP_PUSH_I1).op(E_OP_POP).op(E_OP_SHIFT0).x(from->shiftTargets.length() - 1).op(E_OP_END);
        Fnct* f = new Fnct("shifter", stdExtType(T_VOID));
        keep.push_back(eRef<Fnct>(f));
        f->setData(a.b.data(), int(a.b.size()));
        return f;
    }
    std::string check() { return FATAL_TEXT(detectDeadlocks(script)); }
};

std::string deadlock(const char* state)
{
    return std::string("Possible deadlock in state '") + state +
           "'.\nFile: Walker\n\nUse <default> modifier or <shift> keyword to resolve problem.";
}
} // namespace

// Where the only shift to a sub-state sits decides the verdict: the enter,
// update, leave and state-code blocks and the handlers are searched, the
// session blocks and ordinary functions are not.
TEST(DeadlockCheck, OnlyTheRunningBlocksAndHandlersCount)
{
    struct Case
    {
        const char* where;
        bool passes;
    } cases[] = {
        {"enter", true},         {"update", true},     {"leave", true},       {"statecode", true},
        {"when", true},          {"beginSession", false}, {"endSession", false}, {"restartSession", false},
        {"function", false},     {"nowhere", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        Tree t;
        State* idle = t.add(t.script, "idle", State::MOD_DEFAULT);
        State* move = t.add(t.script, "move");
        t.add(move, "walk");
        State* trot = t.add(move, "trot");
        t.add(move, "gallop");
        const std::string w = c.where;
        static const char* const blocks[] = {"enter", "update", "leave", "beginSession", "endSession",
                                             "restartSession", "statecode"};
        for (int b = 0; b < 7; ++b)
            if (w == blocks[b])
                idle->standardFunctions[b] = t.shifter(idle, trot);
        if (w == "when")
        {
            When* h = new WhenMe(Script::addString("go"));
            h->body = t.shifter(idle, trot);
            idle->whens.add(eRef<When>(h));
        }
        if (w == "function")
        {
            t.script->functions.add(eRef<Fnct>(t.shifter(idle, trot)));
            idle->functionSlots.add(0);
        }
        EXPECT_EQ(t.check(), c.passes ? "<no fatal error>" : deadlock("Walker::move"));
    }
}

TEST(DeadlockCheck, DefaultsAndLeavesAndNesting)
{
    // A default sub-state anywhere among the sub-states is enough, and states
    // without sub-states are never reported.
    Tree ok;
    State* a = ok.add(ok.script, "a");
    ok.add(ok.script, "b", State::MOD_DEFAULT);
    ok.add(a, "a1");
    ok.add(a, "a2");
    ok.add(a, "a3", State::MOD_DEFAULT | State::MOD_TERMINAL);
    EXPECT_EQ(ok.check(), "<no fatal error>");

    Tree bare;
    EXPECT_EQ(bare.check(), "<no fatal error>");

    // A shift reaches only its own target: the deep state is reported by its
    // full name although its sibling tree is reachable.
    Tree deep;
    State* top = deep.add(deep.script, "top", State::MOD_DEFAULT);
    State* mid = deep.add(top, "mid", State::MOD_DEFAULT);
    State* low = deep.add(mid, "low");
    deep.add(low, "x");
    State* y = deep.add(low, "y");
    deep.add(mid, "side");
    top->standardFunctions[FN_ENTER] = deep.shifter(top, low);
    EXPECT_EQ(deep.check(), deadlock("Walker::top::mid::low"));
    mid->standardFunctions[FN_UPDATE] = deep.shifter(mid, y);
    EXPECT_EQ(deep.check(), "<no fatal error>");
}

TEST(DeadlockCheck, StateCountLimit)
{
    Tree t;
    t.add(t.script, "s0", State::MOD_DEFAULT);
    while (t.script->states.length() < DeadlockDetector::MAX_STATES)
        t.add(t.script, "s");
    EXPECT_EQ(t.check(), "<no fatal error>");
    t.add(t.script, "one too many");
    EXPECT_EQ(t.check(), "Walker: too many states (1025, max 1024).");
}
