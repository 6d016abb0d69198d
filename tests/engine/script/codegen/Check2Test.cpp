/*
 * Runs actor scripts through the second semantic pass and compares the messages, the types given
 * to expressions and the code words written into the syntax tree. Tests either wrap one expression
 * in a ready-made actor through Typed, or compile a whole actor and gather the nodes of one kind
 * with nodesOf. A code word has its tag in the top eight bits and an index, cell or opcode below,
 * which is why the assertions shift and mask it. One test replaces the global script factory hook
 * while scripts that import another are compiled, then puts it back.
 */
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/When.h"

#include "engine/script/support/CheckSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A gadget with a status, a message and a status chosen by their argument
// classes, a message taking a gadget, an event and a native method.
class eMover : public Gadget
{
    E_TYPE(eMover)
    E_HANDLER(eMover)
public:
    int twice(int v) { return 2 * v; }
};

// move is declared twice with different argument classes, so the arguments written in a script
// decide between the message and the status. The base handler gets the message afterwards in
// either case.
int eMover::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* em = static_cast<eEnumMsg*>(msg);
        em->enumStatus("ready", nullptr);
        em->enumMsg("move", &eFloat::_TypeInfo);
        em->enumStatus("move", &eFloatPair::_TypeInfo);
        em->enumEvent("landed", nullptr);
        em->enumMsg("follow", &Gadget::_TypeInfo);
        // Registers a direct native call: its call sites carry an index into g_nativeMembers, not
        // a send opcode.
        enumMethod<&eMover::twice>(em, "twice", &eMover::_TypeInfo);
    }
    return Gadget::handler(self, msg);
}

E_TYPE_IMPL(eMover, Gadget, 0xFFFFFFFFu, TYPE_CLASS, &eMover::handler, nullptr, 0)

void collect(StxNode* list, Kind kind, std::vector<StxNode*>& out)
{
    // Siblings are followed through next and the four child lists by recursion, which a null list
    // ends. A node is stored before its children, so results come in tree order, and the tests
    // rely on that when they index them.
    for (StxNode* n = list; n; n = n->next)
    {
        if (n->kind == kind)
            out.push_back(n);
        collect(n->A, kind, out);
        collect(n->B, kind, out);
        collect(n->C, kind, out);
        collect(n->D, kind, out);
    }
}

std::vector<StxNode*> nodesOf(StxNode* tree, Kind kind)
{
    std::vector<StxNode*> out;
    collect(tree, kind, out);
    return out;
}

// The expression assigned to the local x in a function with one parameter or
// local of every kind the cases read.
struct Typed
{
    CheckedScript p;
    // Points into the tree of p, so use it only while this object lives.
    StxNode* expr = nullptr;
    // The expression is pasted in as the initial value of x. The 2 asks for the second pass, which
    // sets the types and code words.
    explicit Typed(const std::string& e)
        : p("actor A {\n"
            "  gadget eMover feet\n"
            "  int _n\n"
            "  model_node head(\"bip/head\")\n"
            "  void f(int i, float fl, bool b, byte y, short s, vec3f v, quatf q, eMover g, int[] arr) {\n"
            "    str t = \"t\"\n"
            "    int x = " + e + "\n"
            "  }\n"
            "}\n",
            2)
    {
        // The initial values of t and x both become assignments, so the name picks the right one.
        // expr stays null if nothing matches, which is why the tests assert it first.
        for (StxNode* a : nodesOf(p.tree, K_ASSIGN))
            if (a->A && a->A->name && std::strcmp(a->A->name, "x") == 0)
                expr = a->B;
    }
};

int tagOf(const StxNode* n)
{
    // The shift is done unsigned so that a tag with its top bit set does not come out negative.
    // For (CW_PARAM << 24) | 7 the result is CW_PARAM.
    return unsigned(n->code) >> 24;
}
} // namespace

TEST(Pass2, ExpressionTypesAndOperandMessages)
{
    struct Case
    {
        const char* expr;
        Type type;
        Messages messages;
    };
    // A bad operand does not always spoil the type: comparisons and logical operators stay bool,
    // and an operand that already failed leaves the type to the other one, so nobody + 1 is int. y
    // + s takes the wider type, short. The result goes into an int, yet a vec3f or a reference
    // draws no message for that, so the messages concern the expression alone.
    const Case cases[] = {
        {"1 + 2.5", T_FLOAT, {}},
        {"y + s", T_SHORT, {}},
        {"\"a\" + \"b\"",
         T_ERROR,
         {"1st arg for binary '+' must be float/int/short/byte, got 'str'.",
          "2nd arg for binary '+' must be float/int/short/byte, got 'str'."}},
        {"true & false", T_BOOL, {}},
        {"i | y", T_INT, {}},
        {"fl ^ 1", T_INT, {"1st arg for binary '^' must be int/short/byte, got 'float'."}},
        {"i && b", T_BOOL, {}},
        {"fl || b", T_BOOL, {"1st arg for binary '||' must be bool/int/short/byte, got 'float'."}},
        {"y << s", T_INT, {}},
        {"i >>> fl", T_INT, {"2nd arg for binary '>>>' must be int/short/byte, got 'float'."}},
        {"true < false", T_BOOL, {}},
        {"1 == true", T_BOOL, {"1st arg for this binary '==' must be bool (unsafe mix of bool type)."}},
        {"true == 1", T_BOOL, {"2nd arg for this binary '==' must be bool (unsafe mix of bool type)."}},
        {"g == null", T_BOOL, {}},
        {"null != g", T_BOOL, {}},
        {"arr == null", T_BOOL, {}},
        {"g == 0", T_BOOL, {"2nd arg for this binary '==' must be 'ref op ref'."}},
        {"t < 1", T_BOOL, {"1st arg for binary '<' must be bool/float/int/short/byte, got 'str'."}},
        {"q * v", T_VEC3F, {}},
        {"v % v", T_FLOAT, {}},
        {"2.0 * v", T_VEC3F, {}},
        {"v * 2", T_INT, {"1st arg for binary '*' must be float/int/short/byte, got 'vec3f'."}},
        {"-s", T_SHORT, {}},
        {"-b", T_ERROR, {"arg for unary '-' must be float/int/short/byte, got 'bool'."}},
        {"!i", T_BOOL, {}},
        {"!fl", T_BOOL, {"arg for unary '!' must be int/short/byte/bool, got 'float'."}},
        {"~fl", T_ERROR, {"arg for unary '~' must be int/short/byte, got 'float'."}},
        {"$arr", T_INT, {}},
        {"v.z", T_FLOAT, {}},
        {"q.w", T_FLOAT, {}},
        {"v.w", T_ERROR, {"field 'w' not found in 'vec3f'."}},
        {"arr[1]", T_INT, {}},
        {"i[1]", T_ERROR, {"could not dereference 'int' type."}},
        {"nobody + 1", T_INT, {"variable 'nobody' not found."}},
        {"dt", T_FLOAT, {}},
        {"_n", T_INT, {}},
        {"vec3f(1, 2)", T_VEC3F, {"ctor 'vec3f' takes 3 argument(s)."}},
        {"sqrtf(fl)", T_FLOAT, {}},
        {"printf(1, 2)", T_ERROR, {"function 'printf' takes only 1 argument."}},
        {"print(1, t, 3)", T_VOID, {}},
        {"TAG(\"nope\")", T_ERROR, {"TAG 'nope' not found."}},
        {"TAG(t)", T_ERROR, {"function 'TAG' requires str literal."}},
        {"eMover(g)", T_REF, {}},
        {"eMover(g, g)", T_ERROR, {"cast to 'c++ gadget eMover' requires single argument."}},
        {"nowhere(1)", T_ERROR, {"method 'nowhere' not found."}},
        // One error, one message: what reads it stays silent.
        {"(nobody + 1.5) * t", T_FLOAT,
         {"variable 'nobody' not found.", "2nd arg for binary '*' must be float/int/short/byte, got 'str'."}},
        {"sqrtf(nobody)", T_ERROR, {"variable 'nobody' not found."}},
    };
    for (const Case& c : cases)
    {
        // The assertions are shared by the whole table, so the trace names the expression that
        // failed.
        SCOPED_TRACE(c.expr);
        // A fresh compile per case keeps the messages of one expression out of the next.
        Typed t(c.expr);
        ASSERT_TRUE(t.expr);
        EXPECT_EQ(t.expr->getType(), c.type);
        EXPECT_EQ(t.p.messages, c.messages);
    }
}

TEST(Pass2, NamesResolveToTheirSources)
{
    Typed local("i");
    EXPECT_EQ(tagOf(local.expr), CW_PARAM);
    Typed field("_n");
    EXPECT_EQ(tagOf(field.expr), CW_FIELD);
    // _n is the first field, so the low 24 bits are 0.
    EXPECT_EQ(field.expr->code & 0xFFFFFF, 0);
    Typed gadget("feet");
    EXPECT_EQ(tagOf(gadget.expr), CW_GADGET);
    EXPECT_EQ(gadget.expr->code & 0xFFFFFF, gadget.p.gadgetSlot("feet"));
    Typed dt("dt");
    EXPECT_EQ(tagOf(dt.expr), CW_DT);
    Typed vz("v.z");
    // The component number, counted from x as 0.
    EXPECT_EQ(vz.expr->value.i, 2);
    EXPECT_EQ(vz.expr->code, vz.expr->A->code); // the vector's own source
    Typed sum("q * v");
    EXPECT_TRUE(sum.expr->resolved); // the vector operator row
    Typed plain("1 + 2");
    // Plain number arithmetic uses no such row, so resolved stays null.
    EXPECT_FALSE(plain.expr->resolved);
    Typed builtin("sqrtf(fl)");
    EXPECT_EQ(tagOf(builtin.expr), CW_CALL_BUILTIN);
    // For a builtin call the low 24 bits index the table of native functions.
    EXPECT_STREQ(_NativeFncts[builtin.expr->code & 0xFFFFFF].name, "sqrtf");
    Typed cast("eMover(g)");
    EXPECT_EQ(tagOf(cast.expr), CW_CAST);
}

TEST(Pass2, NativeClassCalls)
{
    struct Case
    {
        const char* expr;
        Type type;
        int tag;
        int opcode; // bits 16 to 23 of the code word
    };
    // move with one number selects the message (176, no result), with two the status (168, bool).
    // The integers 1 and 2 are accepted where floats were declared.
    const Case cases[] = {
        {"feet.ready", T_BOOL, CW_SEND, 168},
        {"feet.ready()", T_BOOL, CW_SEND, 168},
        {"feet.move(1.5)", T_VOID, CW_SEND, 176},
        {"feet.move(1, 2)", T_BOOL, CW_SEND, 168},
        {"g.twice(3)", T_INT, CW_CALL_NATIVE, -1},
        {"feet.follow(g)", T_VOID, CW_SEND, 176}, // a derived class's reference
        {"head.disable()", T_VOID, CW_SEND, 112},
        {"head.enable()", T_VOID, CW_SEND, 111},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expr);
        Typed t(c.expr);
        ASSERT_TRUE(t.expr);
        EXPECT_TRUE(t.p.messages.empty());
        EXPECT_EQ(t.expr->getType(), c.type);
        // Holds for feet.ready too, which is written without parentheses but still becomes a call.
        EXPECT_EQ(t.expr->kind, K_FN_INVOKE);
        EXPECT_EQ(tagOf(t.expr), c.tag);
        // The native call has -1 in the table because these bits belong to its method index and
        // hold no opcode.
        if (c.opcode >= 0)
        {
            EXPECT_EQ((t.expr->code >> 16) & 0xFF, c.opcode);
        }
    }
    Typed twice("g.twice(3)");
    int index = twice.expr->code & 0xFFFFFF;
    // Ends the test before an index out of range could be used on the next line.
    ASSERT_LT(index, g_nativeMembers.fncts.length());
    EXPECT_STREQ(g_nativeMembers.fncts[index].name, "twice");

    // A str converts to neither argument list of move, so the message names both, the single float
    // and the pair.
    Typed wrong("feet.move(t)");
    EXPECT_EQ(wrong.expr->getType(), T_ERROR);
    EXPECT_EQ(wrong.p.messages, Messages{"method 'move' found in 'c++ gadget eMover', but can't convert parameter "
                                         "from '(str)' to '(float) or (float, float)'."});
    EXPECT_NE(wrong.p.output.find("move"), std::string::npos); // the class listing follows
    Typed missing("feet.fly()");
    EXPECT_EQ(missing.p.messages, Messages{"method 'fly' not found in 'c++ gadget eMover'."});
    Typed onInt("i.fly()");
    EXPECT_EQ(onInt.p.messages, Messages{"method 'fly' not found in 'int'."});
    // A wrong name and a passed argument have separate messages, and spin(1) reports the argument
    // only.
    Typed spin("head.spin()");
    EXPECT_EQ(spin.p.messages, Messages{"'head.spin()': only `disable` or `enable` supported for model_node."});
    Typed spinArgs("head.spin(1)");
    EXPECT_EQ(spinArgs.p.messages, Messages{"'head.spin': arg(s) not allowed for model_node send."});
}

TEST(Pass2, ParameterAndLocalCells)
{
    // Parameters start at cell 7 and the three of f take 3 cells each, at 7, 10 and 13, so its
    // locals start at 16. g needs 4 * 4 + 1 = 17 cells, one over the limit.
    CheckedScript p("actor A {\n"
                    "  void f(vec3f a, vec3f b, pt3f c) {\n"
                    "    int x\n"
                    "    quatf y\n"
                    "    { int x  float z }\n"
                    "    int x\n"
                    "  }\n"
                    "  void g(quatf a, quatf b, quatf c, quatf d, int e) {}\n"
                    "  void h(int a, float a) {}\n"
                    "  void k() { int _z }\n"
                    "}\n",
                    2);
    // The x in the inner block hides the outer one without a message; only the second x on the
    // same level is a redeclaration. _z is taken as a field, which a function body cannot declare.
    EXPECT_EQ(p.messages, (Messages{"Local variable 'x' redeclared.",
                                    "17 is too many formal params' cells, maximum 16 cells.", "Param 'a' redeclared.",
                                    "Field '_z' declared outside state scope."}));
    std::vector<StxNode*> params = nodesOf(p.tree, K_PARAM);
    // The three parameters of f come first in the list because f is the first function of the
    // actor.
    ASSERT_GE(params.size(), 3u);
    EXPECT_EQ(params[0]->code, (CW_PARAM << 24) | 7);
    EXPECT_EQ(params[1]->code, (CW_PARAM << 24) | 10);
    EXPECT_EQ(params[2]->code, (CW_PARAM << 24) | 13);
    std::vector<StxNode*> locals = nodesOf(p.tree, K_LOCAL);
    ASSERT_EQ(locals.size(), 5u);
    // y is a quatf and covers 17 to 20, so the inner x gets 21. Cells are not given back when the
    // block ends, and the redeclared x still takes 23.
    const int cells[] = {16, 17, 21, 22, 23};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(locals[k]->code, (CW_LOCAL << 24) | cells[k]) << k;
    Fnct* f = static_cast<Fnct*>(nodesOf(p.tree, K_REGULAR_FN)[0]->resolved);
    ASSERT_TRUE(f);
    // Counts cells, 1 + 4 + 1 + 1 + 1, while the length of locals counts the five variables.
    EXPECT_EQ(f->numLocals, 8);
    EXPECT_EQ(f->locals.length(), 5);
}

TEST(Pass2, AfterScopeAndVisibility)
{
    // An after block cannot reach the parameters and locals of the function around it, not even in
    // its own argument, which gives the first message. The gadget feet stays visible there.
    CheckedScript p("actor A {\n"
                    "  gadget eMover feet\n"
                    "  void f(float t) {\n"
                    "    int n\n"
                    "    after (t) { print(feet, n) print(t) }\n"
                    "    { int m }\n"
                    "    print(m)\n"
                    "  }\n"
                    "  int feet() { return 1 }\n"
                    "  void g(int feet) { print(feet) }\n"
                    "}\n",
                    2);
    // In f the name feet means the gadget, although a function is called feet too. In g a
    // parameter and the gadget share the name, and that is ambiguous.
    EXPECT_EQ(p.messages, (Messages{"Variable 't' found, but can't be accessed from <after> scope.",
                                    "Variable 'n' found, but can't be accessed from <after> scope.",
                                    "Variable 't' found, but can't be accessed from <after> scope.",
                                    "variable 'm' not found.", "Variable 'feet' is ambiguous."}));
    // An entry left over would mean that a scope was opened but not closed.
    EXPECT_TRUE(p.ctx.localStack.isEmpty());
}

TEST(Pass2, ScriptCallsLatentYieldAndSuper)
{
    // wait() is called from update, from a reaction and from the state code. Only state code may
    // run a latent function here, so the last call draws no message.
    CheckedScript p("actor A {\n"
                    "  latent void wait() { yield }\n"
                    "  void g() { yield }\n"
                    "  int k(int a) { super return a }\n"
                    "  void h() { super }\n"
                    "  gadget eMover feet\n"
                    "  update { wait() }\n"
                    "  when feet.landed() { super wait() }\n"
                    "  handle \"src*\".ping() { super }\n"
                    "  wait()\n"
                    "  int r = k(2)\n"
                    "}\n",
                    2);
    // The super in k gives four messages in a row: no super context, not a simple function, an int
    // result and one argument. The one in h fails on the missing context alone.
    EXPECT_EQ(p.messages,
              (Messages{"<yield> can be placed only inside stateCode or inside <latent> functions.",
                        "super context not found for <super>.",
                        "<super> supported only for simple functions ('void fnct()' - no return type, no args) or "
                        "<enter>/<leave>/<update>/<statecode>.",
                        "<super> supported only for '_void_ fnct()' or <enter>/<leave>/<update>/<statecode>. Got "
                        "'int' return type.",
                        "<super> supported only for 'void fnct_()_' or <enter>/<leave>/<update>/<statecode>. Got "
                        "'1' argument(s).",
                        "super context not found for <super>.",
                        "<latent> function can be placed only inside stateCode or inside other <latent> functions.",
                        "super context not found for <super>.", "<super> not supported in <when> block.",
                        "<latent> function can be placed only inside stateCode or inside other <latent> functions.",
                        "super context not found for <super>.", "<super> not supported in <handle> block."}));
    std::vector<StxNode*> calls = nodesOf(p.tree, K_FN_INVOKE);
    StxNode* callK = nullptr;
    // The tree also has calls to wait, so the call to k is found by name.
    for (StxNode* c : calls)
        if (c->A && c->A->name && std::strcmp(c->A->name, "k") == 0)
            callK = c;
    ASSERT_TRUE(callK);
    EXPECT_EQ(callK->getType(), T_INT);
    EXPECT_EQ(tagOf(callK), CW_CALL_SCRIPT);
    EXPECT_EQ(static_cast<Fnct*>(callK->resolved)->name, eString("k"));

    // The reaction and the handler got their function records.
    ASSERT_EQ(p.script->whens.length(), 1);
    Fnct* reaction = p.script->whens[0]->body.get();
    ASSERT_TRUE(reaction);
    // Reaction bodies carry this fixed index and signal handler bodies 0xFFFF, as asserted below,
    // instead of one derived from a function slot.
    EXPECT_EQ(reaction->index, 0xFFFE);
    EXPECT_EQ(reaction->name, eString("landed"));
    ASSERT_EQ(p.script->signalHandlers.length(), 1);
    const SignalHandlerDesc& h = p.script->signalHandlers[0];
    // The quoted part and the signal's name are stored separately.
    EXPECT_EQ(h.masks, eString("src*"));
    EXPECT_EQ(h.name, eString("ping"));
    EXPECT_EQ(h.fn->index, 0xFFFF);
}

TEST(Pass2, SignalsAndNew)
{
    CheckedScript p("actor A {\n"
                    "  void f() {\n"
                    "    signal boom()\n"
                    "    signal bang()\n"
                    "    signal boom()\n"
                    "    eMover m = new eMover()\n"
                    "    int[] a = new int[3]\n"
                    "  }\n"
                    "}\n",
                    2);
    EXPECT_TRUE(p.messages.empty());
    std::vector<StxNode*> signals = nodesOf(p.tree, K_SIGNAL);
    ASSERT_EQ(signals.size(), 3u);
    // The code follows the signal's name: bang differs from boom, and both boom nodes share one
    // code.
    EXPECT_NE(signals[0]->code, signals[1]->code);
    EXPECT_EQ(signals[0]->code, signals[2]->code);
    EXPECT_EQ(nodesOf(p.tree, K_NEW)[0]->getType(), T_REF);
    EXPECT_EQ(nodesOf(p.tree, K_NEW_ARRAY)[0]->getType(), T_ARRAY);
}

namespace {
// The factory hook receives just a name, so the script to hand out reaches it through this
// variable. The test's callee object keeps the script; this is only a borrowed pointer.
Script* _callee = nullptr;
// Ignores the name and returns the same script for each import, or null while none is set.
eRefCounter* calleeFactory(const eString&)
{
    return _callee;
}
} // namespace

TEST(Pass2, ScriptClassCallsAndAcceptedSenders)
{
    // Declared outside the blocks below so that it outlives both importing scripts, which refer to
    // its functions.
    CheckedScript callee("actor Callee {\n"
                         "  int go(int a) { return a }\n"
                         "  latent void wait() {}\n"
                         "  when me.poke() {}\n"
                         "  when Rider.greet() {}\n"
                         "}\n",
                         2, "Callee");
    ASSERT_TRUE(callee.messages.empty());
    _callee = callee.script;
    // The hook is global, so its former value is kept and put back at the end; otherwise later
    // tests would import this callee.
    auto keep = theExtTypeHooks.factoryScript;
    theExtTypeHooks.factoryScript = &calleeFactory;
    // The calls stand in the order of the indexes used below: go, wait, greet, poke, greet on the
    // array, and go with two arguments.
    const std::string source = "import callee_for_pass2\n"
                               "actor Rider {\n"
                               "  void f(callee_for_pass2 c, callee_for_pass2[] all) {\n"
                               "    int x = c.go(1)\n"
                               "    c.wait()\n"
                               "    c.greet()\n"
                               "    c.poke()\n"
                               "    all.greet()\n"
                               "    c.go(1, 2)\n"
                               "  }\n"
                               "}\n";
    {
        // The third argument, not the actor's name in the source, decides which class is sending.
        // As Rider, greet is accepted, while poke is refused because it takes only me as sender.
        CheckedScript rider(source, 2, "Rider");
        EXPECT_EQ(rider.messages,
                  (Messages{"<latent> function can be placed only inside stateCode or inside other <latent> functions.",
                            "message 'poke()' found, but is not acceptable.",
                            "method 'go' does not take 2 argument(s):",
                            " -- expected 1 parameter(s) - method: 'int go( int )'."}));
        EXPECT_NE(rider.output.find(std::string(40, ' ') + "note: can accept [special] me\n"), std::string::npos);
        std::vector<StxNode*> calls = nodesOf(rider.tree, K_FN_INVOKE);
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(tagOf(calls[0]), CW_CALL_SCRIPT);
        EXPECT_EQ(calls[0]->getType(), T_INT);
        EXPECT_EQ(static_cast<Fnct*>(calls[0]->resolved)->name, eString("go"));
        EXPECT_EQ((calls[2]->code >> 16) & 0xFF, 176); // greet: a message
        EXPECT_EQ((calls[4]->code >> 16) & 0xFF, 176); // sent to every element
        EXPECT_EQ(calls[5]->getType(), T_ERROR);
    }
    {
        // Another class may not send greet.
        CheckedScript groom(source, 2, "Groom");
        ASSERT_GE(groom.messages.size(), 3u);
        // Position 0 is the message about wait, which does not depend on the sender.
        EXPECT_EQ(groom.messages[1], "message 'greet()' found, but is not acceptable.");
        EXPECT_NE(groom.output.find(std::string(40, ' ') + "note: can accept [actorClass] Rider\n"),
                  std::string::npos);
    }
    // Both importing scripts went out of scope with their blocks, so the replaced hook is no
    // longer needed.
    theExtTypeHooks.factoryScript = keep;
    _callee = nullptr;
}

TEST(Pass2, RefusedReactionGetsNoFunction)
{
    // The yield in the second block would break the rule for latent code, but that rule is not
    // applied to a refused reaction, so the repetition is the only message.
    CheckedScript p("actor A {\n"
                    "  gadget eMover feet\n"
                    "  when feet.landed() { int a }\n"
                    "  when feet.landed() { int b  yield }\n"
                    "}\n",
                    2);
    EXPECT_EQ(p.messages, Messages{"when 'feet.landed' already defined."});
    std::vector<StxNode*> whens = nodesOf(p.tree, K_WHEN);
    ASSERT_EQ(whens.size(), 2u);
    ASSERT_EQ(p.script->whens.length(), 1);
    EXPECT_EQ(whens[0]->resolved, p.script->whens[0]->body.get());
    // Only a is counted: the b of the refused block did not end up in the first block's record.
    EXPECT_EQ(p.script->whens[0]->body->locals.length(), 1);
    // The second block's checks that need a function record are skipped.
    EXPECT_EQ(whens[1]->resolved, nullptr);
}

// Scripts reach engine classes through what those classes declare: messages
// with a number travel as boxed floats, methods are native calls.
TEST(Pass2, EngineClassInterfaces)
{
    struct Case
    {
        const char* call;
        int tag;
    };
    // The class's own declaration decides the kind of call, not the way it is written:
    // setLookAtHero(true) and setEmissiveColor(0.5) both pass one argument, yet one is a native
    // call and the other a send.
    const Case cases[] = {
        {"c.cut_to_camera()", CW_SEND},
        {"c.setLookAtHero(true)", CW_CALL_NATIVE},
        {"env.setEmissiveColor(0.5)", CW_SEND},
        {"env.addLight(l)", CW_CALL_NATIVE},
        {"skins.setModel(2)", CW_SEND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The call is turned into a std::string first because two character pointers cannot be
        // joined with +.
        CheckedScript p("actor A {\n"
                        "  gadget eSkinManager skins\n"
                        "  void f(eCamera c, eEnvironment env, eLight l) {\n"
                        "    " + std::string(c.call) + "\n"
                        "  }\n"
                        "}\n",
                        2);
        EXPECT_TRUE(p.messages.empty()) << (p.messages.empty() ? "" : p.messages[0]);
        std::vector<StxNode*> calls = nodesOf(p.tree, K_FN_INVOKE);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(tagOf(calls.back()), c.tag);
    }
}
