// Code generation of object creation and actor control: byte-exact shifts,
// `new` forms, `after` blocks and value constructors, their reports, and
// compiled fixtures run in the interpreter.

#include "engine/script/support/CompileSupport.h"
#include "engine/script/support/ScriptAsm.h"

#include "engine/scene/Scene.h"

#include <algorithm>

namespace
{
using Bytes = std::vector<unsigned char>;

// An actor with the given members and go() with the given body; "N_" in
// either stands for the actor's own class name.
std::string actorWith(const std::string& members, const std::string& body)
{
    std::string m = members, b = body;
    // Runs until no "N_" is left and ends because "Maker" does not contain it. Every occurrence is
    // replaced, even inside a longer name or a text literal, so a source must not use those two
    // characters for anything else.
    for (std::string* t : {&m, &b})
        for (size_t at; (at = t->find("N_")) != std::string::npos;)
            t->replace(at, 2, "Maker");
    return "actor Maker {\n" + m + "\n  void go() {\n" + b + "\n  }\n}\n";
}

// A native class scripts can make with `new`.
class eCrate : public eRefCounter
{
    // Adds nothing scripts could set or call at creation: `new eCrate()` compiles, while arguments
    // or a brace list are reported.
    E_TYPE(eCrate)
};
E_TYPE_IMPL(eCrate, eRefCounter, 0xFFFFFFFFu, TYPE_CLASS, nullptr, nullptr, 0)

bool reports(const CompiledScript& c, const char* message)
{
    // Kept in a local so that both iterators belong to the same list. The match is on a whole
    // message, not a part of it, and other messages may stand beside it.
    const auto m = c.messages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

// Class types are shared by the scripts of a level and name their script by
// its source; every test compiles "t.def" anew, as the next level would.
class CodeGenCreate : public testing::Test
{
protected:
    void SetUp() override { Context::freeStaticData(); }
};
using CodeGenCreateRun = CodeGenCreate;
} // namespace

TEST_F(CodeGenCreate, ShiftParameters)
{
    struct Case
    {
        const char* params;
        // The opcode follows the number of parameters, which start at the third byte. A value
        // takes one byte, or the mark 0x80 and then 16 bits, low byte first: -300 is 0xFED4, so D4
        // FE. -128 needs the long form because its single byte would be the mark itself. -127.9 is
        // cut to -127 yet stays long, so the width follows the value before its fraction is
        // dropped.
        Bytes bytes;
    } cases[] = {
        {"", {E_OP_SHIFT0, 0}},
        {"[200]", {E_OP_SHIFT1, 0, 0x80, 200, 0}},
        {"[-5]", {E_OP_SHIFT1, 0, 0xFB}},
        {"[3.7]", {E_OP_SHIFT1, 0, 3}},
        {"[127]", {E_OP_SHIFT1, 0, 127}},
        {"[-127.9]", {E_OP_SHIFT1, 0, 0x80, 0x81, 0xFF}},
        {"[-128]", {E_OP_SHIFT1, 0, 0x80, 0x80, 0xFF}},
        {"[-300]", {E_OP_SHIFT1, 0, 0x80, 0xD4, 0xFE}},
        // Beyond 16 bits the nearest limit, never a wrapped value.
        {"[40000]", {E_OP_SHIFT1, 0, 0x80, 0xFF, 0x7F}},
        {"[0, 10]", {E_OP_SHIFT2, 0, 0, 10}},
        {"[1.5, 0, 50]", {E_OP_SHIFT3, 0, 1, 0, 50}},
        {"[2, 12.9, 7]", {E_OP_SHIFT3, 0, 2, 12, 7}},
    };
    for (const Case& k : cases)
    {
        CompiledScript c(actorWith("  state Idle { }", std::string("    shift Idle") + k.params));
        ASSERT_TRUE(c.ok()) << k.params << c.fatal;
        EXPECT_EQ(c.bytes("go"), k.bytes) << k.params;
    }

    // An ease beyond 0..50 is reported on its parameter.
    CompiledScript bad(actorWith("  state Idle { }", "    shift Idle[1, 60, 51]"));
    // One message each for 60 and 51. The first parameter has no such limit, as the row with 200
    // above compiles.
    EXPECT_EQ(bad.messages(),
              (std::vector<std::string>{"blend ease arg out of range [0..50].", "blend ease arg out of range [0..50]."}));
}

TEST_F(CodeGenCreate, ActorControlInstructions)
{
    CompiledScript c(actorWith("  int _x",
                               "    after (1.5) { _x = 1 }\n"
                               "    signal fire()\n"
                               "    signal other()\n"
                               "    signal fire()"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    const int x = c.field("_x");
    ScriptAsm s;
    // The delay, then the block's length from behind the operand up to and
    // including its `end`.
    s.pushF(1.5f);
    // Emits the opcode with room for the length, which land() fills in once the block's end is
    // known.
    size_t block = s.forward(E_OP_AFTER);
    s.op(E_OP_PUSH_I1).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(x).op(E_OP_END);
    s.land(block);
    // A literal check that does not lean on the assembler helper. The constant takes bytes 0 to 4,
    // the opcode byte 5 and its operand bytes 6 and 7. The block is five bytes: push_i1, push_me,
    // put_field with its index, and end.
    EXPECT_EQ(s.b[7], 0x05);
    // The actor declares neither signal, so the compilation itself must have entered both names.
    // The second `signal fire()` has to reuse the index of the first.
    const int fire = c.script->findSignalSource(eString("fire"));
    const int other = c.script->findSignalSource(eString("other"));
    EXPECT_NE(fire, other);
    s.op(E_OP_SIGNAL).x(fire).op(E_OP_SIGNAL).x(other).op(E_OP_SIGNAL).x(fire);
    EXPECT_EQ(c.bytes("go"), s.b);

    CompiledScript y(actorWith("  latent void wait() { yield\n yield }", ""));
    ASSERT_TRUE(y.ok()) << y.fatal << y.output;
    // The expected bytes of a function hold no closing instruction, whereas an `after` block
    // carries its own `end`.
    EXPECT_EQ(y.bytes("wait"), (Bytes{E_OP_YIELD, E_OP_YIELD}));
}

TEST_F(CodeGenCreate, OwnerIsOnlyForUpdatesOfNestedStates)
{
    struct Case
    {
        const char* source;
        // Compared as a whole list, so number and order count. An empty list means the source
        // compiles; a plain function breaks both rules and gets both messages, the block rule
        // first.
        std::vector<std::string> messages;
    } cases[] = {
        {"actor O {\n  state S { update { owner } }\n}\n", {}},
        {"actor O {\n  state S { enter { owner } }\n}\n", {"<owner> keyword outside <update> block not allowed."}},
        {"actor O {\n  update { owner }\n}\n", {"<owner> in root update is not allowed."}},
        {"actor O {\n  void f() { owner }\n}\n",
         {"<owner> keyword outside <update> block not allowed.", "<owner> in root update is not allowed."}},
    };
    for (const Case& k : cases)
    {
        // SetUp runs once per test, not per row, and each row declares an actor O of its own.
        Context::freeStaticData();
        CompiledScript c(k.source);
        EXPECT_EQ(c.messages(), k.messages) << k.source;
        if (c.ok())
        {
            // Stays null if the state was not compiled, which the assertion behind the loop turns
            // into a failure instead of a crash.
            State* s = nullptr;
            for (State* st : c.script->states)
                if (st->name == "S")
                    s = st;
            ASSERT_NE(s, nullptr);
            Fnct* update = s->standardFunctions[FN_UPDATE].get();
            ASSERT_NE(update, nullptr);
            EXPECT_EQ(Bytes(update->code, update->code + update->length), Bytes{E_OP_OWNER});
        }
    }
}

TEST_F(CodeGenCreate, NewFormsAndConstructors)
{
    const char* members = "  int _a\n  str _s\n  N_[] _arr\n"
                          "  constructor(int v, float w) { _a = v }\n"
                          "  constructor{} { _a = _a * 2 }";
    CompiledScript c(actorWith(members, "    new N_(2, 3)\n"
                                        "    new N_{_a = 1, _s = \"t\", _arr = {null}}"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    // `new` names the actor's own class by its place in the type list.
    const int type = c.bytes("go")[1];
    // The index was read back from the code under test, so the byte comparison below would accept
    // any value there. These two checks tie it to this script's own class.
    ASSERT_LT(type, scriptTypeList().length());
    EXPECT_EQ(scriptTypeList()[type]->_script.get(), c.script.get());
    int argCtor = -1, braceCtor = -1;
    for (int i = 0; i < c.script->functionSlots.length(); ++i)
    {
        // A call names a function by its slot, so the loop index is kept and not the function's
        // place in `functions`. The two constructor forms are separate functions, told apart by
        // their brackets.
        Fnct* f = c.script->functions[c.script->functionSlots[i]];
        if (f->name == "constructor()")
            argCtor = i;
        if (f->name == "constructor{}")
            braceCtor = i;
    }
    ASSERT_GE(argCtor, 0);
    ASSERT_GE(braceCtor, 0);
    ScriptAsm s;
    // The call form: the object stays under the constructor call, whose
    // arguments are converted to its parameters.
    s.op(E_OP_NEW).x(type).op(E_OP_DUP_R).pushI(2).pushI(3).op(E_OP_I2F);
    // The call takes the duplicated reference; the pop releases the one left below, since the
    // statement does not use the object.
    s.op(E_OP_FN_INVOKE).x(argCtor).x(2).byte(T_VOID).op(E_OP_POP_R);
    // The brace form: each field stored through a copy of the object below
    // its value, then the brace constructor.
    s.op(E_OP_NEW).x(type);
    // top_load counts from 1 at the top of the stack: the value is cell 1 and the new object cell
    // 2. The store wants the object above the value.
    s.op(E_OP_PUSH_I1).op(E_OP_TOP_LOAD_R).x(2).op(E_OP_PUT_FIELD).x(c.field("_a"));
    s.op(E_OP_PUSH_T).x(Script::findString(eString("t")));
    s.op(E_OP_TOP_LOAD_R).x(2).op(E_OP_PUT_FIELD_T).x(c.field("_s"));
    // The count 1 makes the array, then null is stored at index 0. With index and value on top,
    // the array is cell 3. Afterwards only the array lies above the object, so the field store
    // loads cell 2 again.
    s.pushI(1).op(E_OP_NEW_ARRAY).x(type).op(E_OP_PUSH_0).pushI(0).op(E_OP_TOP_LOAD_R).x(3);
    s.op(E_OP_PUT_ARRAY_R);
    s.op(E_OP_TOP_LOAD_R).x(2).op(E_OP_PUT_FIELD_R).x(c.field("_arr"));
    // Runs after all the field stores, so the brace constructor sees the listed values.
    s.op(E_OP_DUP_R).op(E_OP_FN_INVOKE).x(braceCtor).x(0).byte(T_VOID).op(E_OP_POP_R);
    EXPECT_EQ(c.bytes("go"), s.b);
}

TEST_F(CodeGenCreate, NewWithoutAConstructorOfItsFormMakesOnlyTheObject)
{
    // Without any constructor both empty forms compile to the same code. Once a constructor with
    // parameters exists, `new N_()` is an error, as is passing arguments when there is none.
    CompiledScript bare(actorWith("  int _a", "    new N_()\n    new N_{}"));
    ASSERT_TRUE(bare.ok()) << bare.fatal << bare.output;
    const int bareType = bare.bytes("go")[1];
    EXPECT_EQ(scriptTypeList()[bareType]->_script.get(), bare.script.get());
    EXPECT_EQ(bare.bytes("go"), (Bytes{E_OP_NEW, (unsigned char)bareType, E_OP_POP_R, E_OP_NEW,
                                       (unsigned char)bareType, E_OP_POP_R}));
}

TEST_F(CodeGenCreate, ReportedCreations)
{
    struct Case
    {
        const char* members;
        const char* body;
        const char* message;
    } cases[] = {
        {"", "    new eCrate(1)", "constructor parameters not allowed for 'c++ class eCrate'."},
        {"", "    new eCrate{}", "field initialization not allowed for 'c++ class eCrate'."},
        {"  int _a", "    new N_{_a = 1, _a = 2}", "Field '_a' initialized multiple times."},
        {"  int _a", "    new N_{_b = 1}", "Field '_b' not found."},
        {"  int _a", "    new N_{_a = {1}}", "only arrays can be initialized with array-initializer (got 'int')."},
        {"  int _a", "    new N_{_a = \"x\"}", "can't [auto]convert from 'str' to 'int' (assign)."},
        {"  int _a", "    new N_(1)", "method 'constructor()' not found in 'actor Maker'."},
        {"  constructor(int v) { }", "    new N_(\"x\")", "method 'constructor()' with 1 argument(s) found, but:"},
        {"  constructor(int v) { }", "    new N_()", "method 'constructor()' does not take 0 argument(s):"},
        {"  int[] _a", "    _a = new int[\"x\"]", "can't [auto]convert from 'str' to 'int' (array-count)."},
        {"  vec3f _v", "    _v = vec3f(1, \"x\", 2)", "can't cast from 'str' to 'float' (ctor/arg)."},
        {"  int _n", "    after (\"x\") { _n = 1 }", "can't [auto]convert from 'str' to 'float' (after/time)."},
    };
    for (const Case& k : cases)
    {
        // All rows declare the same actor name with different members, so the types of the row
        // before are dropped first.
        Context::freeStaticData();
        CompiledScript c(actorWith(k.members, k.body));
        EXPECT_FALSE(c.ok()) << k.body;
        EXPECT_TRUE(reports(c, k.message)) << k.body << "\n" << c.fatal;
    }
}

TEST_F(CodeGenCreateRun, ObjectsArraysAndValuesAreMade)
{
    CompiledScript c(actorWith("  int _a\n  int _r1\n  int _r2\n  int _len\n  int _sum\n  vec3f _v\n"
                               "  int _i\n  int[] _arr\n"
                               "  constructor(int v) { _a = v }\n"
                               "  constructor{} { _a = _a * 2 }\n"
                               "  int get() { return _a }",
                               "    N_ one = new N_(5)\n"
                               "    _r1 = one.get()\n"
                               "    N_ two = new N_{_a = 7}\n"
                               "    _r2 = two.get()\n"
                               "    _arr = new int[_r1 - 1]\n"
                               "    _len = $_arr\n"
                               "    int k = 0\n"
                               "    while (k < _len) { _arr[k] = k * k\n k++ }\n"
                               "    k = 0\n"
                               "    while (k < _len) { _sum = _sum + _arr[k]\n k++ }\n"
                               "    _v = vec3f(1, _r1, 2.5)\n"
                               "    _i = int(2.7) + int(-2.7) * 10"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.intField("_r1"), 5);
    // The field is set to 7 before the brace constructor doubles it. In the opposite order the
    // result would still be 7.
    EXPECT_EQ(c.intField("_r2"), 14);
    EXPECT_EQ(c.intField("_len"), 4);
    EXPECT_EQ(c.intField("_sum"), 0 + 1 + 4 + 9);
    EXPECT_EQ(c.floatField("_v", 0), 1.0f);
    EXPECT_EQ(c.floatField("_v", 1), 5.0f);
    EXPECT_EQ(c.floatField("_v", 2), 2.5f);
    // The cast cuts toward zero: 2 + (-2 * 10) = -18. Rounding down would make -2.7 into -3 and
    // give -28.
    EXPECT_EQ(c.intField("_i"), 2 - 20);
}

TEST_F(CodeGenCreateRun, NativeObjectsAreMadeByTheirClass)
{
    CompiledScript c(actorWith("  object _o\n  eCrate _c", "    _c = new eCrate()\n    _o = _c"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.bytes("go")[0], E_OP_NEW);
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    eObject* made = static_cast<eObject*>(c.actor->fields[c.field("_c")].p);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->instanceOf(&eCrate::_TypeInfo));
    // Assigning to the wider type shares the one object; nothing is copied.
    EXPECT_EQ(c.actor->fields[c.field("_o")].p, made);
}

// The delay counts the event system's frames: a bare 1.0 is one frame, 1s is
// thirty (a second). An entry runs once the clock has passed its time.
TEST_F(CodeGenCreateRun, AfterDelaysCountFrames)
{
    eScene scene;
    // Must come before go() runs, because the delayed blocks are queued in the event system of the
    // current scene.
    scene.setAsCurrent();
    CompiledScript c(actorWith("  int _x\n  int _y", "    after (1.0) { _x = 1 }\n    after (1s) { _y = 1 }"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    // Frames count from 1, so 0 can mean "not run yet", and only the first frame that shows the
    // change is kept.
    int xAt = 0, yAt = 0;
    for (int frame = 1; frame <= 40; ++frame)
    {
        scene.eventSys.update(1.0f);
        if (!xAt && c.intField("_x"))
            xAt = frame;
        if (!yAt && c.intField("_y"))
            yAt = frame;
    }
    // After frame 1 the clock stands at exactly 1.0, which has not passed the due time, so the
    // block runs in frame 2. In the same way 30 frames of delay end in frame 31.
    EXPECT_EQ(xAt, 2);
    EXPECT_EQ(yAt, 31);
    // The scene is a local of this test; the global pointer must not outlive it.
    eScene::currentScene = nullptr;
}

TEST_F(CodeGenCreateRun, AfterBlocksRunWhenTheirTimeComes)
{
    eScene scene;
    scene.setAsCurrent();
    CompiledScript c(actorWith("  int _x\n  int _y\n  int _z",
                               "    after (2.5) { _x = _x + 1\n after (0.5) { _z = 3 } }\n"
                               "    after (0) { _y = 2 }\n"
                               "    _z = 1"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    // go() only queues the blocks and carries on behind them, so `_z = 1` has already run while
    // `_x` is untouched.
    EXPECT_EQ(c.intField("_x"), 0);
    EXPECT_EQ(c.intField("_z"), 1);
    scene.eventSys.update(0.1f);
    EXPECT_EQ(c.intField("_y"), 2);
    EXPECT_EQ(c.intField("_x"), 0);
    scene.eventSys.update(2.5f);
    EXPECT_EQ(c.intField("_x"), 1);
    // The clock is at 2.6 and the outer block has just queued the inner one. Had the inner delay
    // counted from go(), its 0.5 would be over and `_z` would be 3 already. Now 2.85 is too early
    // and 3.35 is late enough.
    EXPECT_EQ(c.intField("_z"), 1);
    scene.eventSys.update(0.25f);
    EXPECT_EQ(c.intField("_z"), 1);
    scene.eventSys.update(0.5f);
    EXPECT_EQ(c.intField("_z"), 3);
    // Each entry leaves the queue when it has run, and the blocks leave no cells on the actor's
    // stack.
    EXPECT_EQ(scene.eventSys.pendingCount(), 0);
    EXPECT_EQ(c.actor->stackPointer, c.actor->dataStackBegin());
    eScene::currentScene = nullptr;
}
