// Code generation of calls: byte-exact call sequences and multi-invocation
// loops, and compiled calls run in the interpreter.

#include "engine/script/support/CompileSupport.h"
#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/FloatPair.h"
#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/classes/StaticPool.h"

#include <algorithm>
#include <functional>

namespace
{
using Bytes = std::vector<unsigned char>;

// go() with the given body in an actor with the given members. Class types
// outlive a compilation, so every source names its actor apart.
std::string actorWith(const std::string& members, const std::string& body)
{
    static int serial = 0;
    std::string name = "Calls" + std::to_string(++serial);
    std::string m = members, b = body;
    for (std::string* t : {&m, &b})
        for (size_t at; (at = t->find("A_")) != std::string::npos;)
            t->replace(at, 2, name);
    return "actor " + name + " {\n" + m + "\n  void go() {\n" + b + "\n  }\n}\n";
}
// A gadget that answers a status without a value and one with two floats,
// takes messages with a float and with a text, and has a native method.
class eTally : public Gadget
{
    E_TYPE(eTally)
    E_HANDLER(eTally)
public:
    int twice(int v) { return 2 * v; }
    // Every kind of value in one call: the texts joined, the point moved by
    // the quaternion's vector part, and the other tally's count or the flag.
    eStringW joined(eStringW w, eString s, ePoint3 p, eQuat q, eTally* other, bool flag)
    {
        moved = ePoint3(p.x + q.x, p.y + q.y, p.z + q.z);
        count = other ? other->count + 1 : flag ? -1 : 0;
        w += eStringW(s);
        return w;
    }
    ePoint3 lastMoved() { return moved; }
    eString narrow(eStringW w) { return w.toString() + "."; }
    ePoint3 moved = ePoint3(0.0f);
    int getStatus(const eString& name, eObject* value) override
    {
        if (name == "count")
            return count;
        if (name == "above" && value && value->instanceOf(&eFloatPair::_TypeInfo))
        {
            const eFloatPair* p = static_cast<const eFloatPair*>(value);
            return total > p->first + p->second ? 1 : 0;
        }
        return -1;
    }
    float total = 0.0f;
    int count = 0;
    eString label;
};

int eTally::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumStatus("count", nullptr);
        em->enumStatus("above", &eFloatPair::_TypeInfo);
        em->enumMsg("add", &eFloat::_TypeInfo);
        em->enumMsg("label", &eString2::_TypeInfo);
        enumMethod<&eTally::twice>(em, "twice", &eTally::_TypeInfo);
        enumMethod<&eTally::joined>(em, "joined", &eTally::_TypeInfo);
        enumMethod<&eTally::lastMoved>(em, "lastMoved", &eTally::_TypeInfo);
        enumMethod<&eTally::narrow>(em, "narrow", &eTally::_TypeInfo);
    }
    else if (self && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eTally* t = static_cast<eTally*>(self);
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (msg->equals("add") && v && v->instanceOf(&eFloat::_TypeInfo))
        {
            t->total += numberIn(v);
            ++t->count;
            return 1;
        }
        if (msg->equals("label") && v && v->instanceOf(&eString2::_TypeInfo))
        {
            t->label = static_cast<eString2*>(v)->value;
            return 1;
        }
    }
    return Gadget::handler(self, msg);
}

E_TYPE_IMPL(eTally, Gadget, 0xFFFFFFFFu, TYPE_CLASS, &eTally::handler, nullptr, 0)

// A new tally in the gadget slot "tally" of the compiled actor.
eRef<eTally> attachTally(CompiledScript& c)
{
    eRef<eTally> t(new eTally());
    for (const GadgetDesc& d : c.script->gadgets)
        if (d.name == "tally")
        {
            while (c.actor->gadgets.length() <= d.index)
                c.actor->gadgets.add(eRef<Gadget>());
            c.actor->gadgets[d.index] = t.get();
        }
    return t;
}

// Class types are shared by the scripts of a level and name their script by
// its source; every test compiles "t.def" anew, as the next level would.
class CodeGenCalls : public testing::Test
{
protected:
    void SetUp() override { Context::freeStaticData(); }
};
using CodeGenCallsRun = CodeGenCalls;
} // namespace

TEST_F(CodeGenCalls, MultiInvocationOfAScriptFunctionByteForByte)
{
    // f takes one float and returns an int; the call on the array _arr is a
    // statement, so its int result is dropped behind the loop.
    CompiledScript c(actorWith("  A_[] _arr\n  int f(float x) { return 1 }", "    _arr.f(2.5)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    ASSERT_EQ(c.field("_arr"), 0);
    const Bytes expected = {
        33,                  // push_0: the accumulator
        15, 50, 0,           // push_me, get_field_r 0: the array
        31, 0, 0, 0x20, 0x40, // push_f 2.5: the argument
        16, 2, 33, 150,      // top_load_r 2, push_0, req
        114, 0x80, 27,       // bt -> N
        33,                  // push_0: the index
        24, 16, 4, 160, 146, // L: dup, top_load_r 4, array_length, ige
        114, 0x80, 17,       // bt -> X
        24, 16, 4, 72,       // dup, top_load_r 4, get_array_r
        18, 3,               // top_load 3: the argument's copy
        13, 0, 1, 5,         // fn_invoke slot 0, 1 cell, int
        21, 4,               // top_store 4: into the accumulator
        34, 126,             // push_i1, iadd
        116, 0x80, 25,       // bk -> L
        27,                  // X: pop (the index)
        27, 25,              // N: pop (the argument), pop_r (the array)
        27,                  // the statement's unused int
    };
    EXPECT_EQ(c.bytes("go"), expected);
}

TEST_F(CodeGenCalls, CallSequencesAndEvaluationOrder)
{
    CompiledScript c(actorWith("  A_ _a\n  int _n\n  void g(int x, float y) { }\n  int h() { return 2 }",
                               "    g(1, 0.0)\n"
                               "    _a.g(_n, 1)\n"
                               "    _a.setDegradationDist(_n)\n"
                               "    h()"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    const int a = c.field("_a"), n = c.field("_n");
    const int member = indexOfDeclaredMethod(&Actor::_TypeInfo, "setDegradationDist");
    ASSERT_GE(member, 0);
    ScriptAsm s;
    // Without an object the running actor is the target.
    s.op(E_OP_GET_OBJ).op(E_OP_PUSH_I1).op(E_OP_PUSH_F).f32(0.0f).op(E_OP_FN_INVOKE).x(0).x(2).byte(T_VOID);
    // A script call: the object first, then the arguments in order, each
    // converted to its parameter's type.
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(a);
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(n);
    s.op(E_OP_PUSH_I1).op(E_OP_I2F);
    s.op(E_OP_FN_INVOKE).x(0).x(2).byte(T_VOID);
    // A native member call: the arguments first, the object last.
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(n).op(E_OP_I2F);
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(a);
    s.op(E_OP_INVOKE_STACK_MEMBER).x(member);
    // A result nobody takes is dropped.
    s.op(E_OP_GET_OBJ).op(E_OP_FN_INVOKE).x(1).x(0).byte(T_INT).op(E_OP_POP);
    EXPECT_EQ(c.bytes("go"), s.b);
}

TEST_F(CodeGenCalls, PrintEmitsOneInstructionPerArgument)
{
    CompiledScript c(actorWith("  vec3f _v", "    println(1, 2.0, \"x\")\n"
                                              "    print()\n"
                                              "    println()\n"
                                              "    print(_v, true)\n"
                                              "    sinf(1)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    ScriptAsm s;
    s.op(E_OP_PUSH_I1).op(E_OP_PRINT_I);
    s.pushF(2.0f).op(E_OP_PRINT_F);
    s.op(E_OP_PUSH_T).x(Script::findString(eString("x"))).op(E_OP_PRINT_T);
    s.op(E_OP_PRINT_NL);
    s.op(E_OP_PRINT_NL);
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(c.field("_v")).op(E_OP_PRINT_V3);
    s.op(E_OP_PUSH_I1).op(E_OP_PRINT_Z);
    // Another native function takes its one argument converted; its float
    // result is dropped.
    int row = 0;
    while (std::strcmp(_NativeFncts[row].name, "sinf") != 0)
        ++row;
    s.op(E_OP_PUSH_I1).op(E_OP_I2F).op(E_OP_INVOKE).x(row).op(E_OP_POP);
    EXPECT_EQ(c.bytes("go"), s.b);
}

TEST_F(CodeGenCalls, ReportedCalls)
{
    struct Case
    {
        const char* members;
        const char* body;
        const char* message;
    } cases[] = {
        {"  void g() { }", "    print(1, g(), 2)", "'void' is not supported for -print-."},
        {"  A_ _a", "    _a.setDegradationDist()", "Function 'setDegradationDist' requires 1 parameter(s), 0 provided."},
        {"  A_ _a", "    _a.setDegradationDist(\"x\")", "can't [auto]convert from 'str' to 'float' (invokeMemberFnct)."},
    };
    for (const Case& k : cases)
    {
        CompiledScript c(actorWith(k.members, k.body));
        EXPECT_FALSE(c.ok()) << k.body;
        const auto m = c.messages();
        EXPECT_NE(std::find(m.begin(), m.end(), k.message), m.end()) << k.body << "\n" << c.fatal;
    }
}

TEST_F(CodeGenCallsRun, MultiInvocationCallsEveryElementAndKeepsTheLastResult)
{
    CompiledScript c(actorWith("  A_[] _arr\n  int _tag\n  int _seen\n  int _r\n  int _none\n  int _empty\n"
                               "  int _total\n  str _name\n"
                               "  void setTag(int t) { _tag = t }\n"
                               "  int f(int x) { _seen = _seen + 1\n return _tag * 10 + x }\n"
                               "  int seen() { return _seen }\n"
                               "  str named(str s) { return s }",
                               "    _arr = new A_[3]\n"
                               "    int i = 0\n"
                               "    while (i < 3) {\n"
                               "      _arr[i] = new A_()\n"
                               "      _arr[i].setTag(i + 1)\n"
                               "      i++\n"
                               "    }\n"
                               "    _r = _arr.f(5)\n"
                               "    _arr.f(7)\n"
                               "    A_[] none\n"
                               "    _none = none.f(5)\n"
                               "    A_[] empty = new A_[0]\n"
                               "    _empty = empty.f(5)\n"
                               "    _total = _arr[0].seen() + _arr[1].seen() + _arr[2].seen()\n"
                               "    _name = _arr.named(\"last\")\n"
                               "    _arr.setTag(9)\n"
                               "    _total = _total * 100 + _arr.f(0)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    Cell* base = c.actor->stackPointer;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    // The last element's result; the zero value over a null or empty array.
    EXPECT_EQ(c.intField("_r"), 35);
    EXPECT_EQ(c.intField("_none"), 0);
    EXPECT_EQ(c.intField("_empty"), 0);
    // Every element was called twice (and then once more after the tags
    // were all set to 9).
    EXPECT_EQ(c.intField("_total"), 6 * 100 + 90);
    Cell name = c.actor->fields[c.field("_name")];
    EXPECT_STREQ(static_cast<eString::StringBuffer*>(name.p)->chars(), "last");
    // Each loop left exactly its result.
    EXPECT_EQ(c.actor->stackPointer, base);
}

TEST_F(CodeGenCallsRun, LatentCallsSuspendAndResumeThroughTheirCallers)
{
    CompiledScript c(actorWith("  int _n\n  int _r\n"
                               "  latent void step() { _n = _n + 1\n yield\n _n = _n + 10 }\n"
                               "  latent int twice() { step()\n step()\n return _n }\n"
                               "  latent void run() { _r = twice() }",
                               ""));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    ShiftInfo2 s;
    EXPECT_EQ(Fnct::exec(s, c.fn("run"), c.actor, c.script, false, 0), EXEC_SUSPENDED);
    EXPECT_EQ(c.intField("_n"), 1);
    EXPECT_EQ(Fnct::exec(s, nullptr, c.actor, nullptr, true, 0), EXEC_SUSPENDED);
    EXPECT_EQ(c.intField("_n"), 12);
    EXPECT_EQ(c.intField("_r"), 0);
    EXPECT_EQ(Fnct::exec(s, nullptr, c.actor, nullptr, true, 0), EXEC_DONE);
    EXPECT_EQ(c.intField("_n"), 22);
    EXPECT_EQ(c.intField("_r"), 22);
}

TEST_F(CodeGenCalls, StatusesAndMessagesCarryTheirValueCells)
{
    CompiledScript c(actorWith("  gadget eTally tally\n  int _n", "    _n = tally.above(1, 2.5)\n"
                                                             "    tally.add(_n)\n"
                                                             "    tally.label(\"x\")\n"
                                                             "    _n = tally.count()"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    int g = -1;
    for (const GadgetDesc& d : c.script->gadgets)
        if (d.name == "tally")
            g = d.index;
    const int n = c.field("_n");
    auto name = [](const char* s) { return Script::findString(eString(s)); };
    ScriptAsm s;
    // The target first, then the values converted to float, then the
    // instruction of the value class with the name's pool index.
    s.op(E_OP_GET_GADGET).x(g).op(E_OP_PUSH_I1).op(E_OP_I2F).pushF(2.5f);
    s.op(int(E_OP_STATUS) + int(MSGV_F2)).x(name("above")).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(n);
    s.op(E_OP_GET_GADGET).x(g).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(n).op(E_OP_I2F);
    s.op(int(E_OP_SEND) + int(MSGV_F)).x(name("add"));
    s.op(E_OP_GET_GADGET).x(g).op(E_OP_PUSH_T).x(name("x")).op(int(E_OP_SEND) + int(MSGV_STR)).x(name("label"));
    s.op(E_OP_GET_GADGET).x(g).op(int(E_OP_STATUS) + int(MSGV_NONE)).x(name("count"));
    s.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(n);
    EXPECT_EQ(c.bytes("go"), s.b);
}

namespace
{
// The loop with the arguments below the array (native members, and
// messages without a value), as the interpreter expects it: a argument
// cells of types, result of width w.
ScriptAsm argsRefLoop(const std::vector<int>& argOps, int w, const std::function<void(ScriptAsm&)>& call)
{
    const int a = int(argOps.size());
    ScriptAsm s;
    s.op(E_OP_DUP_R).op(E_OP_PUSH_0).op(E_OP_REQ);
    size_t null = s.forward(E_OP_BT);
    s.op(E_OP_PUSH_0);
    size_t loop = s.here();
    s.op(E_OP_DUP).op(E_OP_TOP_LOAD_R).x(3).op(E_OP_ARRAY_LENGTH).op(E_OP_IGE);
    size_t exit = s.forward(E_OP_BT);
    for (int op : argOps)
        s.op(op == E_OP_POP_R ? E_OP_TOP_LOAD_R : E_OP_TOP_LOAD).x(a + 2);
    s.op(E_OP_TOP_LOAD).x(a + 1).op(E_OP_TOP_LOAD_R).x(a + 3).op(E_OP_GET_ARRAY_R);
    call(s);
    for (int i = 0; i < w; ++i)
        s.op(E_OP_TOP_STORE).x(a + w + 2);
    s.op(E_OP_PUSH_I1).op(E_OP_IADD).back(loop);
    s.land(exit);
    s.op(E_OP_POP);
    s.land(null);
    s.op(E_OP_POP_R);
    for (int op : argOps)
        s.op(op);
    return s;
}
} // namespace

TEST_F(CodeGenCalls, MultiInvocationLayoutsOfMembersAndMessages)
{
    CompiledScript c(actorWith("  A_[] _arr\n  float _d",
                               "    _arr.setDegradationDist(_d)\n"
                               "    _d = _arr.getDegradationDist()\n"
                               "    _arr.setSelected()\n"
                               "    _arr.setLocalPos(1, 2, _d)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    const int arr = c.field("_arr"), d = c.field("_d");
    const int set = indexOfDeclaredMethod(&Actor::_TypeInfo, "setDegradationDist");
    const int get = indexOfDeclaredMethod(&Actor::_TypeInfo, "getDegradationDist");
    ScriptAsm s;
    // Native member, void: the argument, then the array, then the loop.
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(d).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(arr);
    ScriptAsm l1 = argsRefLoop({E_OP_POP}, 0, [&](ScriptAsm& x) { x.op(E_OP_INVOKE_STACK_MEMBER).x(set); });
    s.b.insert(s.b.end(), l1.b.begin(), l1.b.end());
    // With a float result: the accumulator first, kept after the loop.
    s.op(E_OP_PUSH_0).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(arr);
    ScriptAsm l2 = argsRefLoop({}, 1, [&](ScriptAsm& x) { x.op(E_OP_INVOKE_STACK_MEMBER).x(get); });
    s.b.insert(s.b.end(), l2.b.begin(), l2.b.end());
    s.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(d);
    // A message without a value takes the same loop.
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(arr);
    ScriptAsm l3 = argsRefLoop(
        {}, 0, [&](ScriptAsm& x) { x.op(E_OP_SEND).x(Script::findString(eString("setSelected"))); });
    s.b.insert(s.b.end(), l3.b.begin(), l3.b.end());
    // One with values: the array below three float cells, each copied above
    // the element for every call.
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(arr);
    s.op(E_OP_PUSH_I1).op(E_OP_I2F).pushI(2).op(E_OP_I2F).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(d);
    s.op(E_OP_TOP_LOAD_R).x(4).op(E_OP_PUSH_0).op(E_OP_REQ);
    size_t null = s.forward(E_OP_BT);
    s.op(E_OP_PUSH_0);
    size_t loop = s.here();
    s.op(E_OP_DUP).op(E_OP_TOP_LOAD_R).x(6).op(E_OP_ARRAY_LENGTH).op(E_OP_IGE);
    size_t exit = s.forward(E_OP_BT);
    s.op(E_OP_DUP).op(E_OP_TOP_LOAD_R).x(6).op(E_OP_GET_ARRAY_R);
    s.op(E_OP_TOP_LOAD).x(5).op(E_OP_TOP_LOAD).x(5).op(E_OP_TOP_LOAD).x(5);
    s.op(int(E_OP_SEND) + int(MSGV_F3)).x(Script::findString(eString("setLocalPos")));
    s.op(E_OP_PUSH_I1).op(E_OP_IADD).back(loop);
    s.land(exit);
    s.op(E_OP_POP);
    s.land(null);
    s.op(E_OP_POP).op(E_OP_POP).op(E_OP_POP).op(E_OP_POP_R);
    EXPECT_EQ(c.bytes("go"), s.b);
}

TEST_F(CodeGenCallsRun, MembersStatusesAndMessagesReachTheirObjects)
{
    CompiledScript c(actorWith("  gadget eTally tally\n  A_[] _arr\n  float _d\n  bool _sel0\n  bool _sel1\n  int _count\n"
                               "  bool _above1\n  bool _above2\n  int _twice",
                               "    _arr = new A_[2]\n"
                               "    _arr[0] = new A_()\n"
                               "    _arr[1] = new A_()\n"
                               "    _arr.setDegradationDist(2.5)\n"
                               "    _arr[1].setDegradationDist(4)\n"
                               "    _d = _arr.getDegradationDist()\n"
                               "    _arr.setSelected()\n"
                               "    _sel0 = _arr[0].isSelected()\n"
                               "    _sel1 = _arr[1].isSelected()\n"
                               "    tally.add(2.5)\n"
                               "    tally.add(1)\n"
                               "    tally.label(\"hi\")\n"
                               "    _count = tally.count()\n"
                               "    _above1 = tally.above(1, 2)\n"
                               "    _above2 = tally.above(1, 3)\n"
                               "    _twice = tally.twice(21)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    eRef<eTally> t = attachTally(c);
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.floatField("_d"), 4.0f);
    EXPECT_EQ(c.intField("_sel0"), 1);
    EXPECT_EQ(c.intField("_sel1"), 1);
    EXPECT_EQ(t->total, 3.5f);
    EXPECT_EQ(c.intField("_count"), 2);
    EXPECT_EQ(c.intField("_above1"), 1);
    EXPECT_EQ(c.intField("_above2"), 0);
    EXPECT_EQ(t->label, "hi");
    EXPECT_EQ(c.intField("_twice"), 42);
}

// The native call moves each kind of value between the stack and the method
// and keeps every text's count: the texts a call took and made, and the
// wide ones printed or passed to a native function, are freed exactly once
// (the sanitizer build sees a leak or a double free).
TEST_F(CodeGenCallsRun, NativeMembersPassEveryKindOfValue)
{
    CompiledScript c(actorWith("  gadget eTally tally\n  wstr _w\n  str _s\n  vec3f _v\n  quatf _q\n  int _count",
                               "    str s = \"b\"\n"
                               "    wstr w = (wstr) \"a\"\n"
                               "    int i = 0\n"
                               "    while (i < 3) {\n"
                               "      _w = tally.joined(w, s, _v, _q, tally, true)\n"
                               "      w = _w\n"
                               "      print(w)\n"
                               "      printw(w)\n"
                               "      _s = tally.narrow(_w)\n"
                               "      _v = tally.lastMoved()\n"
                               "      i++\n"
                               "    }\n"
                               "    _count = tally.twice(tally.count())\n"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    eRef<eTally> t = attachTally(c);
    const int q = c.field("_q");
    for (int k = 0; k < 4; ++k)
        setFloat(c.actor->fields[q + k], float(k + 1));
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("abbb"), std::string::npos);
    auto* w = static_cast<eStringW::StringBuffer*>(c.actor->fields[c.field("_w")].p);
    EXPECT_EQ(eStringW(w->chars()).toString(), "abbb");
    EXPECT_EQ(w->refCount, 1); // the field's own reference alone
    auto* s = static_cast<eString::StringBuffer*>(c.actor->fields[c.field("_s")].p);
    EXPECT_STREQ(s->chars(), "abbb.");
    EXPECT_EQ(s->refCount, 1);
    const int v = c.field("_v");
    EXPECT_EQ(c.actor->fields[v].f, 3.0f);
    EXPECT_EQ(c.actor->fields[v + 1].f, 6.0f);
    EXPECT_EQ(c.actor->fields[v + 2].f, 9.0f);
    EXPECT_EQ(c.intField("_count"), 2 * 3);
}

TEST_F(CodeGenCalls, ModelNodeCommandsAndCastsWrittenAsCalls)
{
    CompiledScript c(actorWith("  model_node head(\"bip/head\")\n  model_node tail(\"bip/tail\")\n"
                               "  object _o\n  A_ _a",
                               "    tail.enable()\n"
                               "    head.disable()\n"
                               "    _a = A_(_o)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    const int head = c.script->findModelNodeRef(eString("head"));
    const int tail = c.script->findModelNodeRef(eString("tail"));
    ASSERT_GE(head, 0);
    ASSERT_GE(tail, 0);
    const Bytes code = c.bytes("go");
    // The commands carry the node set as their one byte; the target is not
    // evaluated.
    ASSERT_GE(code.size(), 4u);
    EXPECT_EQ(Bytes(code.begin(), code.begin() + 4), (Bytes{E_OP_MDL_SHOW, (unsigned char)tail,
                                                            E_OP_MDL_HIDE, (unsigned char)head}));
    // The cast: the value, then the run-time checked cast to the class.
    ScriptAsm s;
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(c.field("_o"));
    s.op(E_OP_CAST);
    ASSERT_GE(code.size(), 4 + s.b.size() + 1);
    EXPECT_EQ(Bytes(code.begin() + 4, code.begin() + 4 + long(s.b.size())), s.b);
    EXPECT_EQ(scriptTypeList()[code[4 + s.b.size()]]->_script.get(), c.script.get());
}

TEST_F(CodeGenCallsRun, AnObjectValueSentOverAnArrayIsCountedPerCall)
{
    // The value travels as an object reference: every call consumes (and
    // releases) its copy, so the loop adds one per copy and releases its own
    // after the loop; a script-made object stays held by its field alone.
    CompiledScript c(actorWith("  A_[] _arr\n  eTransform _t",
                               "    _arr = new A_[3]\n"
                               "    int i = 0\n"
                               "    while (i < 3) { _arr[i] = new A_()\n i++ }\n"
                               "    _t = new eTransform()\n"
                               "    _arr.setPos(_t)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    const Bytes code = c.bytes("go");
    // The element, then a counted copy of the value above it.
    const Bytes copy = {E_OP_GET_ARRAY_R, E_OP_TOP_LOAD_R, 3};
    EXPECT_NE(std::search(code.begin(), code.end(), copy.begin(), copy.end()), code.end());
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    eRefCounter* t = static_cast<eRefCounter*>(c.actor->fields[c.field("_t")].p);
    ASSERT_NE(t, nullptr);
    // Held by the field alone again.
    EXPECT_EQ(t->getRefCount(), 1);
}

TEST_F(CodeGenCallsRun, WideArgumentsAreCopiedForEveryElement)
{
    CompiledScript c(actorWith("  A_[] _arr",
                               "    _arr = new A_[3]\n"
                               "    int i = 0\n"
                               "    while (i < 3) { _arr[i] = new A_()\n i++ }\n"
                               "    _arr.setPosP(pt3f(1, 2, 3))"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    TRefArray* arr = static_cast<TRefArray*>(c.actor->fields[c.field("_arr")].p);
    ASSERT_NE(arr, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        const ePoint3 p = static_cast<Actor*>(arr->get(i))->getLocalPos();
        EXPECT_EQ(p.x, 1.0f) << i;
        EXPECT_EQ(p.y, 2.0f) << i;
        EXPECT_EQ(p.z, 3.0f) << i;
    }
}

// Every script sees the static pool's global gadgets and nodes by name.
TEST_F(CodeGenCallsRun, ScriptsNameTheGlobalGadgetsAndNodes)
{
    theStaticPool.clearGadgets();
    theStaticPool.clearNodes();
    eRef<eTally> tally(new eTally());
    theStaticPool.registerGadget("counter", tally);
    eRef<eNode> hub(new eNode());
    eNode* hubSlot = nullptr;
    theStaticPool.registerNode("hub", &eNode::_TypeInfo, nullptr, &hubSlot);

    CompiledScript c(actorWith("  bool _none\n  bool _some",
                               "    counter.add(2.5)\n    _none = hub == null\n    counter.add(1.0)"));
    ASSERT_TRUE(c.ok()) << c.fatal << c.output;
    c.run("go");
    EXPECT_EQ(tally->count, 2);
    EXPECT_EQ(tally->total, 3.5f);
    EXPECT_EQ(c.intField("_none"), 1);
    hubSlot = hub.get();
    c.run("go");
    EXPECT_EQ(c.intField("_none"), 0);
    EXPECT_EQ(hub->getRefCount(), 1);

    // A script's own member of that name hides the global one.
    CompiledScript own(actorWith("  gadget eTally counter", "    counter.add(1.0)"));
    ASSERT_TRUE(own.ok()) << own.fatal << own.output;
    own.run("go");
    EXPECT_EQ(tally->count, 4);
    theStaticPool.clearGadgets();
    theStaticPool.clearNodes();
}
