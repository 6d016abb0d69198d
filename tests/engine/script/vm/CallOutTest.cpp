// Calls that leave the interpreter or reach another actor: aborts when the
// running state is left, shifts of a called actor, `owner` and `super`, the
// execution-context line, and the actor's own declarations.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/script/vm/ExecDiag.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/actor/BackSender.h"
#include "engine/core/String2.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A gadget whose method takes its actor out of every state.
class Leaver : public Gadget
{
    E_TYPE(Leaver)
public:
    // Called from bytecode, this empties the state stack while the interpreter is still inside the
    // calling function.
    void go()
    {
        if (victim)
            victim->activeStateCount = 0;
    }
    // Not owned, so the test keeps the actor alive; while null, go does nothing.
    Actor* victim = nullptr;
};

// Files Leaver::go in the native member table under the given name and returns its index.
// enumMethod calls back into the local collector, which passes the declaration on to
// indexOfNativeMemberFnct; without a callback the result would stay -1. Different names give
// different entries although the method is the same.
int declare(const char* name)
{
    struct Decl : eEnumMsg
    {
        int index = -1;
        void enumStackExProc(const char* n, eNativeMethod m, const eTypeInfo*, eNativeThunk t, int c,
                             const eScriptTypeDesc* types) override
        {
            index = indexOfNativeMemberFnct(n, m, t, c, types);
        }
    } d;
    enumMethod<&Leaver::go>(&d, name, &Leaver::_TypeInfo);
    return d.index;
}
} // namespace

E_TYPE_IMPL(Leaver, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

TEST(CallOuts, LeavingTheStateDuringANativeCallAborts)
{
    ScriptFixture fx;
    eRef<Leaver> leaver(new Leaver());
    leaver->victim = fx.actor;
    // The first gadget added gets slot 0, the operand of E_OP_GET_GADGET below.
    fx.actor->gadgets.add(eRef<Gadget>(leaver.get()));
    int go = declare("go");
    ScriptAsm s;
    // Calls go on gadget 0 and then stores 1 in field 0. The field staying 0 proves that execution
    // stopped right after the native call.
    s.op(E_OP_GET_GADGET).x(0).op(E_OP_INVOKE_STACK_MEMBER).x(go).pushI(1).toField(0);
    Fnct* f = fx.addFunction("f", T_VOID, s);
    EXPECT_EQ(fx.run(f), EXEC_ABORTED);
    EXPECT_EQ(fx.fieldInt(0), 0);
    // An abort also has to drop whatever the function had left on the data stack.
    EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin());

    // An `after` block (a nonzero start offset) runs without the checks.
    fx.actor->activeStateCount = 1;
    ShiftInfo2 info;
    EXPECT_EQ(Fnct::exec(info, f, fx.actor, fx.script, false, 0), EXEC_ABORTED);
    // The call to go has just set the count to 0 again, so each run needs it restored first.
    fx.actor->activeStateCount = 1;
    ScriptAsm t;
    // The E_OP_NOP fills one byte, so start offset 1 falls exactly on E_OP_GET_GADGET. The rest is
    // the sequence that aborted above.
    t.op(E_OP_NOP).op(E_OP_GET_GADGET).x(0).op(E_OP_INVOKE_STACK_MEMBER).x(go).pushI(1).toField(0);
    Fnct* g = fx.addFunction("g", T_VOID, t);
    EXPECT_EQ(Fnct::exec(info, g, fx.actor, fx.script, false, 1), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 1);
}

TEST(CallOuts, AFunctionOfAnotherActorThatShiftsShiftsThatActor)
{
    ScriptFixture a, b;
    eRef<State> other(new State());
    other->name = "other";
    b.script->addChild(other);
    b.script->registerState(other);
    // Entry 0 of the shift targets is what E_OP_SHIFT0 names in the callee.
    b.script->shiftTargets.add(ShiftTarget{1, 0});
    ScriptAsm callee;
    // The function is declared to return an int but shifts away before it pushes one.
    callee.op(E_OP_SHIFT0).x(0);
    b.addFunction("flee", T_INT, callee, 0);
    a.actor->nodes.add(b.actor.get());
    ScriptAsm s;
    // Calls slot 0 of the actor in node 0 and adds 5 to the result. The caller still needs a cell
    // to add to, and the abandoned call supplies 0, so field 0 becomes 0 + 5 = 5.
    s.op(E_OP_GET_NODE).x(0).op(E_OP_FN_INVOKE).x(0).x(0).byte(T_INT).pushI(5).op(E_OP_IADD).toField(0);
    Fnct* f = a.addFunction("f", T_VOID, s);
    EXPECT_EQ(a.run(f), EXEC_DONE);
    EXPECT_EQ(a.fieldInt(0), 5);
    // The shift lands on the called actor: its root state stays at index 0 and the new state sits
    // above it.
    EXPECT_EQ(b.actor->activeStateCount, 2);
    EXPECT_EQ(b.actor->activeStates[1], other.get());
    EXPECT_EQ(a.actor->frameDepth(), 0);
    // Takes b's actor out of a's nodes by hand, since b is declared later and so destroyed before
    // a.
    a.actor->nodes.empty();
}

TEST(CallOuts, OwnerAndSuperCallInheritedCode)
{
    ScriptFixture fx;
    eRef<State> inner(new State());
    inner->name = "inner";
    fx.script->addChild(inner);
    fx.script->registerState(inner);
    // The state stack is set directly, so no enter block runs and field 0 still starts at 0.
    fx.actor->activeStates[1] = inner;
    fx.actor->activeStateCount = 2;
    // The root's update adds 10; the inner state's update calls its owner's.
    ScriptAsm rootUpdate;
    rootUpdate.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).pushI(10).op(E_OP_IADD).toField(0);
    Fnct* ru = fx.addFunction("ru", T_VOID, rootUpdate);
    // addFunction gives a function without a slot the index FN_HANDLER_A; it is replaced to agree
    // with the place in standardFunctions where the function is filed.
    ru->index = FN_UPDATE;
    fx.script->standardFunctions[FN_UPDATE] = ru;
    ScriptAsm innerUpdate;
    innerUpdate.op(E_OP_OWNER).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(0);
    Fnct* iu = fx.addFunction("iu", T_VOID, innerUpdate);
    iu->index = FN_UPDATE;
    inner->standardFunctions[FN_UPDATE] = iu;
    ShiftInfo2 info;
    EXPECT_EQ(Fnct::exec(info, iu, fx.actor, inner, false, 0), EXEC_DONE);
    // The owner's update brings field 0 from 0 to 10, then the inner one adds 1. Without the owner
    // call the result would be 1.
    EXPECT_EQ(fx.fieldInt(0), 11);

    // `super` in an enter block reaches the overridden state's enter block.
    eRef<State> base(new State());
    base->name = "base";
    ScriptAsm baseEnter;
    // This stores 100 instead of adding it, so the order shows: super first and then the increment
    // gives 101, the other way round would give 100.
    baseEnter.pushI(100).toField(1);
    Fnct* be = fx.addFunction("be", T_VOID, baseEnter);
    be->index = FN_ENTER;
    base->standardFunctions[FN_ENTER] = be;
    inner->inherited = base;
    ScriptAsm enter;
    enter.op(E_OP_SUPER).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(1).op(E_OP_PUSH_I1).op(E_OP_IADD).toField(1);
    Fnct* ie = fx.addFunction("ie", T_VOID, enter);
    ie->index = FN_ENTER;
    inner->standardFunctions[FN_ENTER] = ie;
    EXPECT_EQ(Fnct::exec(info, ie, fx.actor, inner, false, 0), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(1), 101);
    EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin());
}

TEST(ExecDiagnostics, TextsAndTheContextLine)
{
    // Short text is padded with blanks to the full width: 10 characters and 155 blanks make 165.
    EXPECT_EQ(shortenString("0123456789", 165), eString("0123456789") + eString(' ', 155));
    eString longText('a', 100);
    longText += eString('b', 100);
    eString cut = shortenString(longText, 165);
    EXPECT_EQ(cut.length(), 165);
    // Long text loses its middle: of 200 characters the first and last 81 stay around three dots,
    // 81 + 3 + 81 = 165.
    EXPECT_EQ(cut, eString('a', 81) + "..." + eString('b', 81));

    ScriptFixture fx;
    Cell c;
    setFloat(c, 3.0f);
    EXPECT_EQ(formatSingleDataStackItem(&c, fx.actor), "3. ");
    setInt(c, 3);
    EXPECT_EQ(formatSingleDataStackItem(&c, fx.actor), "3 ");
    setFloat(c, 0.0f);
    // A float zero has the same all-zero bits as the integer 0, so it prints without the dot that
    // marks 3.0f.
    EXPECT_EQ(formatSingleDataStackItem(&c, fx.actor), "0 ");
    // A reference held in a field shows the field's name.
    ExtType refType(T_REF, "Gadget");
    fx.script->addField("target", &refType, 0, 0);
    eRef<Leaver> g(new Leaver());
    g->setScriptManaged(true);
    // Stands for the reference the field holds: with the one in g the count is 2, as the text
    // below shows.
    g->addRef();
    setPtr(fx.actor->fields[0], g.get());
    setPtr(c, g.get());
    EXPECT_EQ(formatSingleDataStackItem(&c, fx.actor), "target(rc=2) ");
    setPtr(c, fx.actor.get());
    EXPECT_EQ(formatSingleDataStackItem(&c, fx.actor), "me(rc=1) ");
    // The cell is cleared before the extra reference is given back, so the actor keeps no pointer
    // to the gadget.
    fx.actor->fields[0].bits = 0;
    g->release();

    // The overflow report writes the context line first: 30 blanks and
    // the stack text cut to 165 characters.
    ScriptAsm s;
    // Each push takes 5 bytes, an opcode and a four-byte value. The first 63 end at offset 315,
    // which is where the 64th is reported as one too many.
    for (int i = 0; i < 64; ++i)
        s.pushI(7);
    Fnct* f = fx.addFunction("deep", T_VOID, s);
    testing::internal::CaptureStderr();
    std::string fatal = FATAL_TEXT(fx.run(f));
    std::string out = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the very start, so this is a prefix test; the text
    // after it is free to vary.
    EXPECT_EQ(fatal.rfind("stack overflow in 'deep'/65534 at 315.", 0), 0u) << fatal;
    size_t line = out.find(std::string(30, ' ') + "| 7 7 7 ");
    EXPECT_NE(line, std::string::npos) << out;
}

TEST(ActorMessages, OwnDeclarationsAndOptions)
{
    // Collects messages and native methods in one list, so that the order in which the handler
    // declares them can be checked.
    struct Recorder : eEnumMsg
    {
        std::vector<std::string> names;
        void enumMsg(const char* n, const eTypeInfo*) override { names.push_back(std::string("msg:") + n); }
        void enumStackExProc(const char* n, eNativeMethod, const eTypeInfo*, eNativeThunk, int,
                             const eScriptTypeDesc*) override
        {
            names.push_back(std::string("fn:") + n);
        }
    } e;
    Actor::handler(nullptr, &e);
    // Has to stop the test on failure, because the checks below index up to 10.
    ASSERT_GE(e.names.size(), 11u);
    EXPECT_EQ(e.names[0], "msg:sleep");
    EXPECT_EQ(e.names[2], "msg:setLocalPos");
    EXPECT_EQ(e.names[5], "fn:isSelected");
    EXPECT_EQ(e.names[10], "fn:enableTwoSidedAlphaDrawing");

    eRefMsg option("parseOption", new eString2(eString("-noxrefs")));
    // The option sets a global flag, so it is cleared before the check and again after it, to
    // leave other tests unaffected.
    g_actorXRefs.off = false;
    EXPECT_EQ(Actor::handler(nullptr, &option), 1);
    EXPECT_TRUE(g_actorXRefs.off);
    g_actorXRefs.off = false;

    eRef<Actor> a(new Actor());
    eRefMsg pos("setLocalPos", new eFloatTriple(ePoint3(1, 2, 3)));
    EXPECT_EQ(a->vhandler(&pos), 1);
    EXPECT_EQ(a->localSRP.position.z, 3.0f);
    eMsg sleep("sleep"), awake("awake");
    // Awake goes first so that the sleep after it has a set flag to clear.
    a->vhandler(&awake);
    EXPECT_TRUE(a->flags & Actor::AWAKE);
    a->vhandler(&sleep);
    EXPECT_FALSE(a->flags & Actor::AWAKE);
    // An actor that never began ends quietly; a clone shares the script
    // and the path but no state.
    a->end();
    ScriptFixture fx;
    fx.actor->scriptPath = "scripts/x.def";
    fx.actor->actorFlags |= Actor::DUMP_STATES;
    eCloner cloner;
    eRef<Actor> copy(static_cast<Actor*>(fx.actor->clone(cloner)));
    EXPECT_EQ(copy->script.get(), fx.script.get());
    EXPECT_EQ(copy->scriptPath, "scripts/x.def");
    EXPECT_TRUE(copy->actorFlags & Actor::DUMP_STATES);
    // The original was given 8 field cells and one active state; the clone starts with neither.
    EXPECT_EQ(copy->fields.length(), 0);
    EXPECT_EQ(copy->activeStateCount, 0);
}

// A method filed again answers its first entry, however large the table
// grew and whatever table was swapped in and out meanwhile.
TEST(NativeMembers, FilingAgainAnswersTheFirstEntry)
{
    // The table keeps the names it is given, for the program's length.
    static char names[300][8];
    for (int i = 0; i < 300; ++i)
        std::snprintf(names[i], sizeof names[i], "m%d", i);
    std::vector<int> first;
    for (const char* n : names)
        first.push_back(declare(n));
    // Taken after the first filing, so the equal length at the end proves that filing all 300
    // names again added nothing.
    const int length = g_nativeMembers.fncts.length();
    for (size_t i = 0; i < 300; ++i)
    {
        EXPECT_EQ(declare(names[i]), first[i]) << names[i];
        if (i > 0)
        {
            // Neighbouring names must differ in index, or a filing that always answered the same
            // entry would pass.
            EXPECT_NE(first[i], first[i - 1]);
        }
    }
    EXPECT_EQ(g_nativeMembers.fncts.length(), length);

    eArray<NativeMemberFnct> table;
    // Puts an empty table in place of the global one. Indices now start again at 0 in filing
    // order, so an answer remembered from the old table would be wrong here.
    table.swap(g_nativeMembers.fncts);
    EXPECT_EQ(declare(names[7]), 0);
    EXPECT_EQ(declare(names[3]), 1);
    EXPECT_EQ(declare(names[7]), 0);
    table.swap(g_nativeMembers.fncts);
    // With the first table back, its own indices hold again, not the 1 and 0 given out in between.
    EXPECT_EQ(declare(names[3]), first[3]);
    EXPECT_EQ(declare(names[7]), first[7]);
    EXPECT_EQ(g_nativeMembers.fncts.length(), length);
}

// At the end of a level the native member table and the shared string pool
// are emptied; actors still alive then are reported as a circular
// dependency, each with its script.
TEST(NativeMembers, FreeingTheTableEmptiesItAndThePool)
{
    eArray<NativeMemberFnct> table;
    // The global table and the string pool are set aside, because freeing empties them and other
    // tests may hold indices into them; they are swapped back at the end.
    table.swap(g_nativeMembers.fncts);
    eArray<eString> pool;
    pool.swap(Script::_stringPool);
    // Looking the method up also files it, which gives the table something to lose.
    EXPECT_GE(indexOfDeclaredMethod(&eBackSender::_TypeInfo, "reply"), 0);
    EXPECT_GT(g_nativeMembers.fncts.length(), 0);
    Script::addString(eString("left over"));
    eRef<Script> script = new Script();
    script->sourceName = "scripts/loop.def";
    eRef<Actor> alive = new Actor();
    alive->setScript(script);
    eArray<Actor*> actors;
    // Swapped after the actor is created, so the global list holds exactly the one added next and
    // the report can count 1.
    actors.swap(Actor::theActors);
    Actor::theActors.add(alive.get());

    testing::internal::CaptureStderr();
    freeNativeMemberTable();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_nativeMembers.fncts.length(), 0);
    EXPECT_EQ(Script::_stringPool.length(), 0);
    EXPECT_NE(out.find("ERROR: Circular dependency found: 1 actor(s):"), std::string::npos) << out;
    EXPECT_NE(out.find("scripts/loop.def"), std::string::npos) << out;

    // The actor itself stays alive through its eRef; only its place in the list is gone, and that
    // is enough to silence the report.
    Actor::theActors.pop();
    testing::internal::CaptureStderr();
    freeNativeMemberTable();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // no actor left: nothing to report
    table.swap(g_nativeMembers.fncts);
    pool.swap(Script::_stringPool);
    actors.swap(Actor::theActors);
}
