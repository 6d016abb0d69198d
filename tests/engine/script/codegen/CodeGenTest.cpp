// The code generator: byte-exact layouts of the emission primitives and of
// statements, compile errors, and compiled fixtures run in the interpreter.

#include "engine/script/support/CompileSupport.h"
#include "engine/script/support/ScriptAsm.h"

#include "engine/compiler/ExtType.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/ScriptArray.h"

#include <functional>
#include <memory>

namespace
{
using Bytes = std::vector<unsigned char>;

// Checks a script compiler's code generator at two levels. The lower level drives a ConvertToCode
// directly and compares the bytes in its buffer with literal tables. The upper level compiles
// small actor sources through CompiledScript, then compares a function's bytes with a sequence
// assembled by hand in ScriptAsm, compares the reported errors, or runs the function and reads the
// actor's fields. Most sources come from one actor template with fixed field cells, so the cell
// numbers in the expected bytes depend on its field order. The string pool and type registries are
// static and shared by the tests, so a test that changes them has to restore them.
const yyltype here{1, 1, 1, 1, "t.def", nullptr};

// Each call gives a new generator with its own code buffer, while the static Context is built once
// on the first call and outlives them all.
std::unique_ptr<ConvertToCode> generator()
{
    static Context ctx; // the shared type registries
    return std::make_unique<ConvertToCode>(&ctx);
}

// Copies just the first length bytes, so whatever lies in the buffer beyond the emitted code does
// not enter a comparison.
Bytes emitted(const ConvertToCode& g)
{
    return Bytes(g.code, g.code + g.length);
}

// The cast is unchecked: the cell must hold a non-null text pointer, so callers pass cells of str
// fields.
std::string textOf(const Cell& c)
{
    return static_cast<eString::StringBuffer*>(c.p)->chars();
}

// A function body in an actor with fields of every kind the cases use:
// _b bool (cell 0), _r int (1), _f float (2), _v vec3f (3-5), _w vec3f
// (6-8), _s str (9), _t str (10), _h short (11), _y byte (12).
std::string actor(const std::string& body, const std::string& more = "")
{
    // The text in more is placed after the nine fields, which fill cells 0 to 12, so the first
    // field it declares gets cell 13. It may also hold further functions. Inserting or reordering
    // fields here shifts the operands expected throughout the tests below.
    return "actor A {\n"
           "  bool _b\n  int _r\n  float _f\n  vec3f _v\n  vec3f _w\n  str _s\n  str _t\n  short _h\n  byte _y\n" +
           more + "  void go() {\n" + body + "\n  }\n}\n";
}
} // namespace

// --- The driver ---------------------------------------------------------------

TEST(CodeGenDriver, ShiftsAreLinkedToTheTablesOfTheirStates)
{
    CompiledScript c("actor A {\n"
                     "  state Idle {\n"
                     "    update { shift Run }\n"
                     "  }\n"
                     "  state Run {\n"
                     "    state Fast {\n"
                     "      enter { shift Idle }\n"
                     "    }\n"
                     "    update {\n      shift Fast\n      shift Idle\n      shift Fast\n    }\n"
                     "  }\n"
                     "}\n",
                     false);
    ASSERT_TRUE(c.ok()) << c.fatal;
    State* idle = c.state("Idle");
    State* run = c.state("Run");
    State* fast = c.state("Fast");
    ASSERT_TRUE(idle && run && fast);
    // Flattens a state's shift table into pairs of target index and using_ index, keeping the
    // table order, because a shift instruction refers to an entry by its position.
    auto entries = [](State* s) {
        std::vector<std::pair<int, int>> out;
        for (const ShiftTarget& t : s->shiftTargets)
            out.push_back({t.target, t.using_});
        return out;
    };
    // The script's own index stands as the second number for targets that are top-level states.
    // For a nested target it is the index of the state around it, as with Fast inside Run.
    const int root = c.script->index;
    EXPECT_EQ(entries(idle), (std::vector<std::pair<int, int>>{{run->index, root}}));
    // An equal entry is used again.
    EXPECT_EQ(entries(run), (std::vector<std::pair<int, int>>{{fast->index, run->index}, {idle->index, root}}));
    EXPECT_EQ(entries(fast), (std::vector<std::pair<int, int>>{{idle->index, root}}));
    std::vector<int> operands;
    // A std::function is used because the lambda has to call itself. It visits a node, then its A
    // to D subtrees, then goes on to the next sibling, so operands are gathered in tree order.
    std::function<void(StxNode*)> walk = [&](StxNode* n) {
        for (; n; n = n->next)
        {
            if (n->kind == K_SHIFT)
                operands.push_back(n->value.i);
            walk(n->A), walk(n->B), walk(n->C), walk(n->D);
        }
    };
    walk(c.tree);
    // Operands are positions in the table of the state that contains the shift. In tree order they
    // are Idle's 0, then Fast's 0, then Run's three shifts 0, 1 and 0, where the last reuses Run's
    // first entry instead of adding a third.
    EXPECT_EQ(operands, (std::vector<int>{0, 0, 0, 1, 0}));

    // A copy of a template state shifts within its own copies: to the
    // copy's sub-states, to the copy for the template, elsewhere unchanged.
    CompiledScript t("actor A {\n"
                     "  state T {\n"
                     "    state T1 { enter { shift T2 } }\n"
                     "    state T2 { enter { shift T } }\n"
                     "    update { shift Other }\n"
                     "  }\n"
                     "  state C extends T { }\n"
                     "  state Other { }\n"
                     "}\n",
                     false);
    ASSERT_TRUE(t.ok()) << t.fatal;
    State* copy = t.state("C");
    // Must be an ASSERT: the next lines index children 0 and 1, which need the copy to exist and
    // to have both sub-states.
    ASSERT_TRUE(copy && copy->children.length() == 2);
    State* c1 = copy->children[0];
    State* c2 = copy->children[1];
    const int troot = t.script->index;
    EXPECT_EQ(entries(copy), (std::vector<std::pair<int, int>>{{t.state("Other")->index, troot}}));
    // T1's shift to T2 must name the copied T2 inside C. Had the template's indexes been carried
    // over unchanged, this entry would still point into T.
    EXPECT_EQ(entries(c1), (std::vector<std::pair<int, int>>{{c2->index, copy->index}}));
    // The target T is the template itself, so in the copy it becomes C, and since C is a top-level
    // state the second number is the script's index.
    EXPECT_EQ(entries(c2), (std::vector<std::pair<int, int>>{{copy->index, troot}}));

    // An unknown state name is counted as an error of the check2 pass, so the compile stops with
    // that pass's message.
    CompiledScript bad("actor A {\n  update { shift Nowhere }\n}\n", false);
    EXPECT_NE(bad.fatal.find("semantic check2 - 1 error(s)"), std::string::npos) << bad.fatal;
}

TEST(CodeGenDriver, EveryActorNamesItselfAsNodeZero)
{
    CompiledScript c(actor("    _o = me", "  Actor _o\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    EXPECT_EQ(c.script->nodePaths[0], ".");
    // The value comes first, as node 0, then the object that owns the field, then the store. The
    // _R form is used because the field is a reference, and 13 is the first cell after the
    // template's own fields.
    ScriptAsm want;
    want.op(E_OP_GET_NODE).x(0).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD_R).x(13);
    EXPECT_EQ(c.bytes("go"), want.b);
    // Compiled functions lose their not-compiled mark.
    EXPECT_EQ(c.fn("go")->flags & Fnct::FLAG_NOT_COMPILED, 0);
}

// --- Emission primitives ------------------------------------------------------

TEST(CodeGenEmit, OperandForms)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*emit)(ConvertToCode&);
        Bytes bytes;
    };
    // Compact numbers up to 127 take one byte. Larger ones take two, high byte first with its top
    // bit set as the mark: 300 is 0x012C and becomes 0x81, 0x2C. The fixed-width putI and putS
    // write the low byte first instead, so the two byte orders must not be mixed up.
    const Case cases[] = {
        {"putX 127", [](ConvertToCode& g) { g.putX(127); }, {0x7F}},
        {"putX 128", [](ConvertToCode& g) { g.putX(128); }, {0x80, 0x80}},
        {"putX 300", [](ConvertToCode& g) { g.putX(300); }, {0x81, 0x2C}},
        {"putX 32767", [](ConvertToCode& g) { g.putX(32767); }, {0xFF, 0xFF}},
        {"putI 1", [](ConvertToCode& g) { g.putI(1); }, {1, 0, 0, 0}},
        {"putI -2", [](ConvertToCode& g) { g.putI(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"putS 0x1234", [](ConvertToCode& g) { g.putS(0x1234); }, {0x34, 0x12}},
        {"putBx", [](ConvertToCode& g) { g.putBx(E_OP_LOAD, 200); }, {E_OP_LOAD, 0x80, 200}},
        {"NputBx", [](ConvertToCode& g) { g.NputBx(2, E_OP_TOP_LOAD, 3); }, {E_OP_TOP_LOAD, 3, E_OP_TOP_LOAD, 3}},
        {"putBxxB", [](ConvertToCode& g) { g.putBxxB(E_OP_FN_INVOKE, 1, 130, 5); },
         {E_OP_FN_INVOKE, 1, 0x80, 130, 5}},
        {"forward jump over 5 bytes",
         [](ConvertToCode& g) {
             // beginJmp returns the position of the two-byte hole, not of the opcode. The distance
             // is counted from the byte after the hole, so five NOPs give 5. It is written in the
             // two-byte form even though it would fit in one, since the hole's size is fixed
             // before the distance is known.
             int at = g.beginJmp(E_OP_BF);
             for (int i = 0; i < 5; ++i)
                 g.putB(E_OP_NOP);
             g.fixupJmp(at);
         },
         {E_OP_BF, 0x80, 0x05, 1, 1, 1, 1, 1}},
        {"hole without an opcode",
         [](ConvertToCode& g) {
             // Opcode 0 means that just the hole is written. Fixing it at once gives distance 0,
             // which still carries the 0x80 mark.
             int at = g.beginJmp(0);
             g.fixupJmp(at);
         },
         {0x80, 0x00}},
        {"back jump to 10 bytes before the bk",
         [](ConvertToCode& g) {
             for (int i = 0; i < 10; ++i)
                 g.putB(E_OP_NOP);
             // A backward distance also covers the jump instruction itself: 10 bytes of NOPs plus
             // 3 for the bk and its operand give 13, or 0x0D.
             g.putJmpBack(0);
         },
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, E_OP_BK, 0x80, 0x0D}},
    };
    for (const Case& c : cases)
    {
        // A new generator for each case keeps positions starting at 0, which the back jump case
        // relies on for its target.
        auto g = generator();
        c.emit(*g);
        EXPECT_EQ(emitted(*g), c.bytes) << c.what;
    }
}

TEST(CodeGenEmit, ZeroesDropsAndCopiesFollowTheCellKinds)
{
    ExtType* str = Context::_StdExtTypesRemap[T_STR];
    ExtType* vec = Context::_StdExtTypesRemap[T_VEC3F];
    ExtType* ref = Context::_StdExtTypesRemap[T_OBJECT];
    ExtType* i = Context::_StdExtTypesRemap[T_INT];
    auto g = generator();
    // A zero text is a push of pool index 0 and not a plain zero cell, while a vec3f needs one
    // zero for each of its three cells.
    g->pushZero(str);
    g->pushZero(vec);
    eArray<ExtType*> ts;
    ts.add(ref);
    ts.add(vec);
    ts.add(str);
    // The list is worked through from its front, so its first type describes the cells on top of
    // the stack: the reference is popped first, then the three cells of the vector, then the text.
    g->putNPop(ts);
    // The offset stays 4 for all five cells. Each load pushes a cell and so moves the top up by
    // one, which makes the same offset reach the next cell.
    g->putNTopLoadX(ts, 4);
    EXPECT_EQ(emitted(*g), (Bytes{E_OP_PUSH_T, 0, E_OP_PUSH_0, E_OP_PUSH_0, E_OP_PUSH_0,
                                  E_OP_POP_R, E_OP_POP, E_OP_POP, E_OP_POP, E_OP_POP_T,
                                  E_OP_TOP_LOAD_R, 4, E_OP_TOP_LOAD, 4, E_OP_TOP_LOAD, 4, E_OP_TOP_LOAD, 4,
                                  E_OP_TOP_LOAD_T, 4}));
    // Text and reference cells have their own store opcodes, as they do for loads and pops. Using
    // the plain form for them would bypass the counted handling.
    EXPECT_EQ(ConvertToCode::getTopStoreOp(str), E_OP_TOP_STORE_T);
    EXPECT_EQ(ConvertToCode::getTopStoreOp(ref), E_OP_TOP_STORE_R);
    EXPECT_EQ(ConvertToCode::getTopStoreOp(i), E_OP_TOP_STORE);
    EXPECT_EQ(ConvertToCode::getTypeWidth(vec), 3);

    // The run-time checked cast names the class type by its list position.
    auto c = generator();
    c->emitCast(ref);
    // The expected operand is a single byte, which matches the compact form as long as the type's
    // list index is at most 127.
    EXPECT_EQ(emitted(*c), (Bytes{E_OP_CAST, (unsigned char)Context::findExtTypeIdx(ref)}));
}

// The buffer grows as a function's code does: a jump emitted before the
// growth and fixed after it lands where it should, and no byte is lost.
TEST(CodeGenEmit, LongCodeKeepsEveryByte)
{
    auto g = generator();
    Bytes expect;
    // Multiplying by an odd number makes the byte pattern repeat only after 256 steps, so a lost,
    // doubled or shifted byte shows up in the comparison.
    for (int i = 0; i < 500; ++i)
    {
        g->putB((unsigned char)(i * 7));
        expect.push_back((unsigned char)(i * 7));
    }
    // After 500 bytes the opcode sits at 500 and the returned hole position is 501. It is an
    // offset and not a pointer, so it stays valid when the buffer moves.
    const int jump = g->beginJmp(E_OP_BF);
    // The two zeros merely hold the place of the operand in the expected bytes and are overwritten
    // once the distance is known.
    expect.insert(expect.end(), {E_OP_BF, 0, 0});
    for (int i = 0; i < 5000; ++i)
    {
        g->putB((unsigned char)(i * 13 + 1));
        expect.push_back((unsigned char)(i * 13 + 1));
    }
    g->fixupJmp(jump);
    // 5000 is 0x1388, so the high byte becomes 0x13 | 0x80 = 0x93 and the low byte 0x88.
    expect[size_t(jump)] = (unsigned char)((5000 >> 8) | 0x80);
    expect[size_t(jump) + 1] = (unsigned char)(5000 & 0xFF);
    EXPECT_EQ(emitted(*g), expect);
}

TEST(CodeGenEmit, LimitsAreFatal)
{
    auto g = generator();
    // Filling the buffer to exactly BUF_SZ bytes must succeed; it is the next byte that is
    // refused.
    for (int i = 0; i < ConvertToCode::BUF_SZ; ++i)
        g->putB(E_OP_NOP);
    EXPECT_FATAL(g->putB(E_OP_NOP), "converToCode: buffer overrun (BUF_SZ=16384).");
    // An instruction's operand is part of it: no half instruction fits.
    auto h = generator();
    // Setting length by hand leaves room for one byte, while putI needs four, so the check has to
    // look at the whole operand and not just its first byte.
    h->length = ConvertToCode::BUF_SZ - 1;
    EXPECT_FATAL(h->putI(7), "converToCode: buffer overrun (BUF_SZ=16384).");

    // A forward distance the two-byte form cannot hold (only reachable
    // through a position past the buffer: checked before writing).
    auto j = generator();
    // With the hole at 0 the distance is 32771 - 0 - 2 = 32769, which is more than the 32767 that
    // fit in 15 bits.
    j->length = 32771;
    EXPECT_FATAL(j->fixupJmp(0), "If/then/else(?) stmt too large. fixed = 32769.");

    // An index beyond 15 bits would name another string or type.
    auto x = generator();
    // 32767 is the largest value the two-byte form holds, so 32768 is the first to be refused.
    EXPECT_FATAL(x->putX(32768), "compact index 32768 out of range (max 32767).");
    EXPECT_FATAL(x->putBx(E_OP_CAST, -1), "compact index -1 out of range (max 32767).");
    // Not cut to 16 bits first: 65,600 would pass as 64.
    EXPECT_FATAL(x->putBx(E_OP_CAST, 65600), "compact index 65600 out of range (max 32767).");
    EXPECT_FATAL(x->putBxxB(E_OP_CAST, 1, 65600, 0), "compact index 65600 out of range (max 32767).");

    // A parameter node is not something processTree can turn into code, so it reaches the fatal
    // branch for unknown kinds, which prints the kind's number and name.
    StxNode odd(here, K_PARAM);
    EXPECT_FATAL(x->processTree(&odd), "processTree: unknown node kind '32' [param].");

    // The string pool stops at the compact range (properties keep the index
    // in a short too); names already there are still found.
    const int kept = Script::_stringPool.length();
    // The fillers go straight into the array because addString would find the first one and return
    // its index, and the pool would never grow. 32768 entries use up the indexes 0 to 32767.
    while (Script::_stringPool.length() < 32768)
        Script::_stringPool.add(eString("filler"));
    // The lookup must come before the limit check, otherwise a full pool would refuse even names
    // it already holds.
    EXPECT_EQ(Script::addString(eString("filler")), Script::findString(eString("filler")));
    EXPECT_FATAL(Script::addString(eString("one too many")),
                 "Script::addString: too many strings (max 32768), adding \"one too many\".");
    // The pool is static, so without cutting it back to its former length every later compile that
    // adds a new string would hit the limit.
    Script::_stringPool.resize(kept);
}

// --- Statement lists ---------------------------------------------------------

TEST(CodeGenEmit, StatementValuesAreDropped)
{
    // A literal statement leaves one cell; a vec3f local read leaves three.
    StxNode* one = new StxNode(here, K_LITERAL, T_INT, 1);
    // The node is built by hand, with no earlier pass to resolve the name, so its type and its
    // storage word have to be set here.
    StxNode* v = new StxNode(here, K_VAR, "v");
    v->setStdType(T_VEC3F);
    // The storage word keeps the kind of storage in the top byte and the cell number below it.
    // Here that is local cell 16, which comes back as the operand of LOAD3.
    v->code = (CW_LOCAL << 24) | 16;
    one->next = v;
    auto g = generator();
    g->processBlock(one);
    // The way a value is dropped follows its type: one POP for the int, and a single POP3 for the
    // vector instead of three POPs.
    EXPECT_EQ(emitted(*g), (Bytes{E_OP_PUSH_I1, E_OP_POP, E_OP_LOAD3, 16, E_OP_POP3}));
    delete one;
}

TEST(CodeGenCompile, DeclarationsAmongStatementsEmitNothing)
{
    CompiledScript c(actor("    node eNode n(\"a/b\")\n    model_node m(\"a*\")\n    _r = 1"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    // Just the assignment leaves code: push 1, push the object, store into cell 1. Any byte
    // emitted for the two declarations would appear before it.
    EXPECT_EQ(c.bytes("go"), (Bytes{E_OP_PUSH_I1, E_OP_PUSH_ME, E_OP_PUT_FIELD, 1}));
}

TEST(CodeGenCompile, CountedLocalsAreClearedAtTheEndOfTheirList)
{
    CompiledScript c(actor("    str s = \"a\"\n    int[] a = {}\n    int[] b = {}\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    Bytes code = c.bytes("go");
    // s, a and b are cells 16, 17, 18; the references go first, latest
    // first, then the text.
    ScriptAsm tail;
    // Each clearing stands between three NOPs on either side. A reference is cleared by storing a
    // pushed zero, whereas the text below has an opcode of its own that needs no value on the
    // stack.
    for (int cell : {18, 17})
        tail.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_PUSH_0).op(E_OP_STORE_R).x(cell).op(E_OP_NOP).op(E_OP_NOP).op(
            E_OP_NOP);
    tail.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_STORE_T0).x(16).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP);
    // The ASSERT keeps the subtraction in the next line from going before the beginning of the
    // code. Only the tail is compared, since the initialisers are covered by another test.
    ASSERT_GE(code.size(), tail.b.size());
    EXPECT_EQ(Bytes(code.end() - tail.b.size(), code.end()), tail.b);
}

// --- Byte-exact layouts ------------------------------------------------------

TEST(CodeGenCompile, ControlFlowLayouts)
{
    // Conditions read the bool field (cell 0); bodies store into the int
    // field (cell 1).
    ScriptAsm cond;
    cond.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0);
    // The literal 1 has a one-byte opcode of its own, so the expected code must pick it just as
    // the generator does; other values go through pushI.
    auto store = [](ScriptAsm& a, int v) {
        if (v == 1)
            a.op(E_OP_PUSH_I1);
        else
            a.pushI(v);
        a.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(1);
    };

    ScriptAsm ifOnly = cond;
    size_t j1 = ifOnly.forward(E_OP_BF);
    store(ifOnly, 1);
    ifOnly.land(j1);

    ScriptAsm ifElse = cond;
    size_t k1 = ifElse.forward(E_OP_BF);
    store(ifElse, 1);
    // The jump over the else part has to be emitted before the condition's jump lands. Landing
    // first would make a false condition arrive at this jump and skip the else part too.
    size_t k2 = ifElse.forward(E_OP_B);
    ifElse.land(k1);
    store(ifElse, 2);
    ifElse.land(k2);

    ScriptAsm loop;
    size_t head = loop.here();
    loop.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0);
    size_t exit = loop.forward(E_OP_BF);
    store(loop, 1);
    // The back jump comes before the exit lands, so that a false condition continues after the
    // loop and not on the jump that repeats it.
    loop.back(head);
    loop.land(exit);

    ScriptAsm forever;
    store(forever, 2);
    // With all three parts of the for left empty there is no test and no exit jump, just the body
    // and a jump back to byte 0.
    forever.back(0);

    struct Case
    {
        const char* body;
        const ScriptAsm& code;
    } cases[] = {
        {"if (_b) _r = 1", ifOnly},
        {"if (_b) { _r = 1 } else { _r = 2 }", ifElse},
        {"while (_b) _r = 1", loop},
        {"for (,,) _r = 2", forever},
    };
    for (const Case& k : cases)
    {
        CompiledScript c(actor(k.body));
        ASSERT_TRUE(c.ok()) << k.body << "\n" << c.fatal;
        EXPECT_EQ(c.bytes("go"), k.code.b) << k.body;
    }
    // The bk distance: (position of bk + 3) - head.
    const Bytes& l = loop.b;
    size_t bk = l.size() - 3;
    EXPECT_EQ(l[bk], E_OP_BK);
    // Traced: 3 bytes for the condition, 3 for the bf and 4 for the store put the bk at position
    // 10, so the distance is 10 + 3 - 0 = 13. The mask removes the mark of the two-byte form.
    EXPECT_EQ(((l[bk + 1] & 0x7F) << 8 | l[bk + 2]), int(bk + 3 - head));
}

TEST(CodeGenCompile, DataAccessLayouts)
{
    ScriptAsm init; // int[] a = {1, 2, 3}: the local is cell 16
    // The element count is pushed as a full int and the element type is an operand of NEW_ARRAY,
    // given by its list index.
    init.op(E_OP_PUSH_I).i32(3).op(E_OP_NEW_ARRAY).x(Context::findExtTypeIdx(Context::_StdExtTypesRemap[T_INT]));
    int values[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
    {
        if (values[i] == 1)
            init.op(E_OP_PUSH_I1);
        else
            init.pushI(values[i]);
        // The array reference stays on the stack during the whole initialiser. With the value and
        // the index above it, it is the third cell from the top, hence offset 3 for the copy that
        // PUT_ARRAY uses.
        init.op(E_OP_PUSH_I).i32(i).op(E_OP_TOP_LOAD_R).x(3).op(E_OP_PUT_ARRAY);
    }
    // The original reference is still on the stack after the last element, and this store moves it
    // into the local.
    init.op(E_OP_STORE_R).x(16);
    // The trailing clearing of the array local.
    init.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_PUSH_0).op(E_OP_STORE_R).x(16).op(E_OP_NOP).op(E_OP_NOP).op(
        E_OP_NOP);

    ScriptAsm inc; // _f++ (cell 2)
    // The step is the int literal 1 converted to float, not a float literal. As a plain statement
    // the increment keeps no copy of the old value.
    inc.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(2).op(E_OP_PUSH_I1).op(E_OP_I2F).op(E_OP_FADD);
    inc.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(2);

    ScriptAsm dec; // _y-- (cell 12, a byte)
    // The arithmetic is done on ints, so the result is narrowed to a byte before it goes back into
    // the field.
    dec.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(12).op(E_OP_PUSH_I1).op(E_OP_ISUB).op(E_OP_I2B);
    dec.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(12);

    ScriptAsm comp; // _f = _v.y: the second cell of _v read directly
    // _v begins at cell 3, so y is cell 3 + 1 = 4 and one cell is read. The whole vector is never
    // loaded.
    comp.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(4).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(2);

    ScriptAsm vec; // _w = _v
    vec.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(3).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD3).x(6);

    ScriptAsm lits; // literals 0, 1, 2 and 0.0 (local x is cell 16, f is 17)
    lits.op(E_OP_PUSH_0).op(E_OP_STORE).x(16).op(E_OP_PUSH_I1).op(E_OP_STORE).x(16);
    lits.pushI(2).op(E_OP_STORE).x(16).pushF(0.0f).op(E_OP_STORE).x(17);

    ScriptAsm elem; // _r = m[1][0] for a local int[][] m (cell 16)
    // Indexes are pushed from right to left, so 0 lies below 1. GET_ARRAY_R uses up the 1 and the
    // outer array and leaves the row, which then lies above the 0 as GET_ARRAY needs it.
    elem.op(E_OP_PUSH_0).op(E_OP_PUSH_I1).op(E_OP_LOAD_R).x(16).op(E_OP_GET_ARRAY_R).op(E_OP_GET_ARRAY);
    elem.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(1);
    elem.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_PUSH_0).op(E_OP_STORE_R).x(16).op(E_OP_NOP).op(E_OP_NOP).op(
        E_OP_NOP);

    ScriptAsm field; // vs[1].y = 7.5 for a local vec3f[] vs (cell 16)
    // The first operand is the element width of 3 cells and the second the component, so y is 1
    // here and z is 2 in the read below.
    field.pushF(7.5f).op(E_OP_PUSH_I1).op(E_OP_LOAD_R).x(16).op(E_OP_PUT_ARRAY_FIELD).x(3).x(1);
    field.op(E_OP_PUSH_I1).op(E_OP_LOAD_R).x(16).op(E_OP_GET_ARRAY_FIELD).x(3).x(2);
    field.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(2);
    field.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_PUSH_0).op(E_OP_STORE_R).x(16).op(E_OP_NOP).op(E_OP_NOP).op(
        E_OP_NOP);

    ScriptAsm text; // _s = "t" and s = _s for a local str s (cell 16)
    // addString returns the index of a string that is already in the pool, so the index fixed here
    // is the one the later compile finds for the same text.
    text.op(E_OP_PUSH_T).x(Script::addString("t")).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD_T).x(9);
    text.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_T).x(9).op(E_OP_STORE_T).x(16);
    text.op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_STORE_T0).x(16).op(E_OP_NOP).op(E_OP_NOP).op(E_OP_NOP);

    struct Case
    {
        const char* body;
        const ScriptAsm& code;
    } cases[] = {
        {"int[] a = {1, 2, 3}", init},
        {"_f++", inc},
        {"_y--", dec},
        {"_f = _v.y", comp},
        {"_w = _v", vec},
        {"int x = 0\n x = 1\n x = 2\n float f = 0.0", lits},
        {"int[][] m\n _r = m[1][0]", elem},
        {"vec3f[] vs\n vs[1].y = 7.5\n _f = vs[1].z", field},
        {"_s = \"t\"\n str s = _s", text},
    };
    for (const Case& k : cases)
    {
        CompiledScript c(actor(k.body));
        ASSERT_TRUE(c.ok()) << k.body << "\n" << c.fatal;
        EXPECT_EQ(c.bytes("go"), k.code.b) << k.body;
    }
}

TEST(CodeGenCompile, OperatorLayouts)
{
    ScriptAsm readB; // the bool field
    readB.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(0);
    ScriptAsm land = readB;
    // The left value is duplicated because the branch uses up one copy. If it is false, the other
    // copy is the result; if not, it is popped and the right operand takes its place, so one cell
    // is left on both paths.
    land.op(E_OP_DUP);
    size_t j = land.forward(E_OP_BF);
    land.op(E_OP_POP).op(E_OP_PUSH_0);
    land.land(j);
    land.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(0);
    ScriptAsm lor = readB;
    lor.op(E_OP_DUP);
    // The same shape as for &&, with the branch on true, so a true left value is kept and the
    // right operand is skipped.
    size_t k = lor.forward(E_OP_BT);
    lor.op(E_OP_POP).op(E_OP_PUSH_I1);
    lor.land(k);
    lor.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(0);

    // The helpers take the sequence by value and append the store to their own copy, so the shared
    // prefixes such as r and v can be used for several cases.
    auto toF = [](ScriptAsm a) { return a.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(2); };
    auto toB = [](ScriptAsm a) { return a.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(0); };
    auto toR = [](ScriptAsm a) { return a.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(1); };
    auto toW = [](ScriptAsm a) { return a.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD3).x(6); };
    ScriptAsm v, w;
    v.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(3);
    w.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(6);
    ScriptAsm r;
    r.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(1);

    // An int operand next to a float is converted right after it is pushed, before the other
    // operand comes on top of it. For vectors the % operator is the dot product, and the two
    // orders of vector times number have different opcodes because their cells lie differently on
    // the stack. The three shifts >>, << and >>> map to ISAR, ISAL and ISHR.
    struct Case
    {
        const char* body;
        ScriptAsm code;
    } cases[] = {
        {"_b = _b && false", land},
        {"_b = _b || true", lor},
        {"_f = 1 + 2.5", toF(ScriptAsm().op(E_OP_PUSH_I1).op(E_OP_I2F).pushF(2.5f).op(E_OP_FADD))},
        {"_b = 1 < 2.5", toB(ScriptAsm().op(E_OP_PUSH_I1).op(E_OP_I2F).pushF(2.5f).op(E_OP_FLT))},
        {"_r = _r >> 1", toR(ScriptAsm(r).op(E_OP_PUSH_I1).op(E_OP_ISAR))},
        {"_r = _r << 1", toR(ScriptAsm(r).op(E_OP_PUSH_I1).op(E_OP_ISAL))},
        {"_r = _r >>> 1", toR(ScriptAsm(r).op(E_OP_PUSH_I1).op(E_OP_ISHR))},
        {"_f = _v % _w", toF(ScriptAsm(v).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(6).op(E_OP_DOT_33))},
        {"_w = _v * 2.0", toW(ScriptAsm(v).pushF(2.0f).op(E_OP_MUL_3F))},
        {"_w = 2.0 * _v", toW(ScriptAsm().pushF(2.0f).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(3).op(E_OP_MUL_F3))},
        {"_w = _v - _w", toW(ScriptAsm(v).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD3).x(6).op(E_OP_SUB_33))},
        // The length of a value: its cells are dropped, the constant stays.
        {"_r = $_v", toR(ScriptAsm(v).op(E_OP_POP3).pushI(3))},
        {"_r = $_s", toR(ScriptAsm().op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_T).x(9).op(E_OP_POP_T).op(E_OP_PUSH_I1))},
        {"_r = -_r", toR(ScriptAsm(r).op(E_OP_INEG))},
        {"_b = !_r", toB(ScriptAsm(r).op(E_OP_ZNOT))},
        {"_r = ~_r", toR(ScriptAsm(r).op(E_OP_INOT))},
        {"_f = -_f", toF(ScriptAsm().op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(2).op(E_OP_FNEG))},
        {"_b = _b == true", toB(ScriptAsm(readB).op(E_OP_PUSH_I1).op(E_OP_IEQ))},
        {"_r = (int)_f", toR(ScriptAsm().op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(2).op(E_OP_F2I))},
        {"_h = (short)_r", ScriptAsm(r).op(E_OP_I2S).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(11)},
    };
    for (const Case& c : cases)
    {
        CompiledScript s(actor(c.body));
        ASSERT_TRUE(s.ok()) << c.body << "\n" << s.fatal;
        EXPECT_EQ(s.bytes("go"), c.code.b) << c.body;
    }
}

TEST(CodeGenCompile, ReferenceComparisons)
{
    // p == null against the null type; p != q between two references.
    CompiledScript c(actor("    _b = _o == null\n    _b = _o != _o", "  Actor _o\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    ScriptAsm o;
    o.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(13);
    ScriptAsm want = o;
    // The null literal is a plain zero cell, yet the comparison is the reference one, chosen from
    // the type of the other side.
    want.op(E_OP_PUSH_0).op(E_OP_REQ).op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(0);
    want.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(13).op(E_OP_PUSH_ME).op(E_OP_GET_FIELD_R).x(13).op(E_OP_RNE);
    want.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(0);
    EXPECT_EQ(c.bytes("go"), want.b);
}

// --- Compile errors ----------------------------------------------------------

TEST(CodeGenCompile, ErrorsAreReportedOnTheirNodes)
{
    struct Case
    {
        std::string source;
        // The whole list must match in order. A hint that a cast would help is a message of its
        // own after the error, and it is expected for float to int but not for int to str, where
        // no cast exists to suggest.
        std::vector<std::string> messages;
    } cases[] = {
        {actor("    int i = 1.5"),
         {"can't [auto]convert from 'float' to 'int' (assign).",
          " -- this conversion is possible, but requires explicit cast."}},
        {actor("    _s = 1"), {"can't [auto]convert from 'int' to 'str' (assign)."}},
        {actor("    _r = (int)_s"), {"can't cast from 'str' to 'int' (cast)."}},
        {actor("    if (_s) _r = 1"), {"can't [auto]convert from 'str' to 'bool' (if/cond)."}},
        {actor("    while (_v) _r = 1"), {"can't [auto]convert from 'vec3f' to 'bool' (for-while/cond)."}},
        {actor("    _b = _b ^ _b"), {"unsupported bool binOp '^'."}},
        {actor("    _v++"), {"vector types not supported for postfix operations"}},
        {actor("    _r = {1}"), {"only arrays can be initialized with array-initializer (got 'int')."}},
        {actor("    int[][] m = {1}"), {"can't [auto]convert from 'int' to 'int[]' (assign)."}},
        {actor("    dt = 1.0"), {"can't write to readonly object 'dt'."}},
        {actor("    _r = 1", "  int f() {\n    return 1.5\n  }\n"),
         {"can't [auto]convert from 'float' to 'int' (return value).",
          " -- this conversion is possible, but requires explicit cast."}},
    };
    for (const Case& k : cases)
    {
        CompiledScript c(k.source);
        EXPECT_EQ(c.messages(), k.messages) << k.source << "\n" << c.fatal;
        // The phase name in the fatal text shows that the source passed the earlier phases and was
        // refused by the code generator itself.
        EXPECT_NE(c.fatal.find("code generator - "), std::string::npos) << c.fatal;
    }
}

TEST(CodeGenEmit, ReturnsFollowTheDeclaredType)
{
    struct Case
    {
        Type ret;
        bool value;
        Bytes bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {T_VOID, false, {E_OP_RETURN}, {}},
        {T_VOID, true, {}, {"unexpected return value in void function."}},
        {T_INT, false, {}, {"return value expected."}},
        {T_INT, true, {E_OP_PUSH_I1, E_OP_RETURN}, {}},
        {T_FLOAT, true, {E_OP_PUSH_I1, E_OP_I2F, E_OP_RETURN}, {}},
    };
    for (const Case& c : cases)
    {
        StxNode ret(here, K_RETURN, c.value ? new StxNode(here, K_LITERAL, T_INT, 1) : nullptr);
        auto g = generator();
        // processReturn is called without a surrounding function, so the declared type it checks
        // against is set by hand.
        g->retType = Context::_StdExtTypesRemap[c.ret];
        // Errors are collected between errmgrBegin and errmgrEnd. processReturn just records them,
        // and the text appears when the bracket is closed, so the call has to lie between the two.
        errmgrBegin();
        g->processReturn(&ret);
        EXPECT_EQ(reportMessages(FATAL_TEXT(errmgrEnd("code generator"))), c.messages);
        // The refused cases expect no bytes at all: the value of a void return is not even pushed
        // before the error is recorded.
        EXPECT_EQ(emitted(*g), c.bytes);
    }
}

// --- Compiled fixtures run ---------------------------------------------------

TEST(CodeGenRun, ArithmeticOnEveryType)
{
    CompiledScript c(actor("    int i = 7\n"
                           "    int j = -3\n"
                           "    _r = i * j + i / 2 - i % 4\n"   // -21 + 3 - 3
                           "    _f = 1 + 2.5 * 2 - 0.5 / 0.25\n" // 1 + 5 - 2
                           "    _h = (short)70000\n"             // wraps to 4464
                           "    _y = (byte)300\n"                // wraps to 44
                           "    _b = (i > j) && !(i == 7 && j > 0) || false\n"
                           "    _w.x = (float)(i >> 1)\n"
                           "    _w.y = (float)(j >>> 28)\n"
                           "    _w.z = (float)((i << 2) ^ 5 | 64 & 96)\n",
                           ""));
    ASSERT_TRUE(c.ok()) << c.fatal;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.intField("_r"), -21);
    EXPECT_EQ(c.floatField("_f"), 4.0f);
    EXPECT_EQ(c.intField("_h"), 4464);
    EXPECT_EQ(c.intField("_y"), 44);
    // i > j holds, and i == 7 && j > 0 is false because j is -3, so the negation gives true and
    // the final || false leaves it at 1.
    EXPECT_EQ(c.intField("_b"), 1);
    EXPECT_EQ(c.floatField("_w", 0), 3.0f);
    EXPECT_EQ(c.floatField("_w", 1), -1.0f); // >>> shifts sign bits in too
    // 7 << 2 is 28, 28 ^ 5 is 25 and 64 & 96 is 64, so the result is 25 | 64 = 89. It depends on &
    // binding tighter than |.
    EXPECT_EQ(c.floatField("_w", 2), float((28 ^ 5) | 64));
}

TEST(CodeGenRun, ShortCircuitKeepsTheDecidingValue)
{
    // The right operand would divide by zero: it must not matter, and the
    // value left is the left one.
    CompiledScript c(actor("    int z = 0\n"
                           "    _b = false && 1 / z == 0\n"
                           "    _r = 0\n"
                           "    if (true || 1 / z == 0) _r = 5\n"
                           "    if (_r == 5 && _r > 1) _r = _r + 1\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.intField("_b"), 0);
    // The value passes through 5 and then 6: 5 shows that the || branch was taken without the
    // division, and 6 that && goes on to its right operand when the left is true.
    EXPECT_EQ(c.intField("_r"), 6);
}

TEST(CodeGenRun, LoopsAndBranches)
{
    CompiledScript c(actor("    int sum = 0\n"
                           "    int odd = 0\n"
                           "    for (int i = 0, i < 10, i++) {\n"
                           "      if (i % 2 == 1) { odd++ } else { sum = sum + i }\n"
                           "    }\n"
                           "    int n = 0\n"
                           "    while (true) {\n"
                           "      n++\n"
                           "      if (n >= 5) { _r = sum * 100 + odd * 10 + n\n return }\n"
                           "    }\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    // The even numbers 0 to 8 add up to 20, there are five odd ones, and n is 5 when the return
    // leaves the endless loop, which gives 2055.
    EXPECT_EQ(c.intField("_r"), 20 * 100 + 5 * 10 + 5);
}

TEST(CodeGenRun, VectorsAndTheirComponents)
{
    CompiledScript c(actor("    _v.x = 1.0\n _v.y = 2.0\n _v.z = 3.0\n"
                           "    _w.x = 4.0\n _w.y = 5.0\n _w.z = 6.0\n"
                           "    _f = _v % _w\n"                   // 32
                           "    vec3f d = (_w - _v) * 2.0\n"      // 6 6 6
                           "    _w = _v + d\n"                    // 7 8 9
                           "    _r = $_w + $d\n"                  // 6
                           "    d.y = d.y + _w.z\n"               // 15
                           "    _v = d\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    EXPECT_EQ(c.floatField("_f"), 32.0f);
    EXPECT_EQ(c.floatField("_w", 0), 7.0f);
    EXPECT_EQ(c.floatField("_w", 1), 8.0f);
    EXPECT_EQ(c.floatField("_w", 2), 9.0f);
    // The length of a vector is its number of components, 3 for _w and 3 for d, and has nothing to
    // do with the values in them.
    EXPECT_EQ(c.intField("_r"), 6);
    EXPECT_EQ(c.floatField("_v", 0), 6.0f);
    // y is 6 + 9 = 15 because _v takes d after the component was changed. The other two components
    // keep their 6, so the store to d.y touched one cell.
    EXPECT_EQ(c.floatField("_v", 1), 15.0f);
    EXPECT_EQ(c.floatField("_v", 2), 6.0f);
}

TEST(CodeGenRun, ArraysAndInitialisers)
{
    CompiledScript c(actor("    int[] a = {1, 2, 3}\n"
                           "    a[1] = a[0] + a[2] * 10\n"     // 31
                           "    int[][] m = {{1, 2}, {3, 4, 5}}\n"
                           "    m[1][2] = m[1][2] + a[1]\n"    // 36
                           "    _r = m[1][2] * 100 + $m[1] * 10 + $a\n"
                           "    vec3f[] vs = {_v, _w}\n"
                           "    vs[1].y = 7.5\n"
                           "    vs[0] = vs[1]\n"
                           "    _f = vs[0].y + vs[1].x\n"
                           "    str[] ss = {\"a\", \"bc\"}\n"
                           "    ss[0] = ss[1]\n"
                           "    _s = ss[0]\n"
                           "    _a = a\n",
                           "  int[] _a\n"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    // Sets x of _w from outside, so it has to happen before the run. The script copies _w into
    // vs[1], and that x is the 2 in the sum checked below.
    c.actor->fields[c.field("_w")].f = 2.0f;
    EXPECT_EQ(c.run("go"), EXEC_DONE);
    // a[1] becomes 1 + 3 * 10 = 31 and m[1][2] becomes 5 + 31 = 36. The row m[1] and the array a
    // both have length 3, so the total is 3600 + 30 + 3 = 3633.
    EXPECT_EQ(c.intField("_r"), 36 * 100 + 30 + 3);
    // 7.5 + 2: the first part is read from vs[0], which holds 7.5 only if the whole element was
    // copied from vs[1] after its y was set.
    EXPECT_EQ(c.floatField("_f"), 9.5f);
    EXPECT_EQ(textOf(c.actor->fields[c.field("_s")]), "bc");
    TArray* a = static_cast<TArray*>(c.actor->fields[c.field("_a")].p);
    ASSERT_NE(a, nullptr);
    // The local a was cleared at the end of go, so the array is still there with its 3 elements
    // because the field holds a reference of its own.
    EXPECT_EQ(a->count, 3);
}

TEST(CodeGenRun, StringsAndCountedLocalsInLoops)
{
    // A text local declared in a loop body starts every pass cleared, and
    // the texts end with the counts they started with.
    int emptyBefore = eString::StringBuffer::empty()->refCount;
    {
        CompiledScript c(actor("    int k = 0\n"
                               "    while (k < 3) {\n"
                               "      str t\n"
                               "      if (k == 1) t = \"one\"\n"
                               "      if (k == 2) _t = t\n"
                               "      k++\n"
                               "    }\n"
                               "    _s = \"x\\n\"\n"));
        ASSERT_TRUE(c.ok()) << c.fatal;
        EXPECT_EQ(c.run("go"), EXEC_DONE);
        // In the pass with k == 2 nothing is assigned to t before it is read, so "one" from the
        // pass before would show up here if the local were not cleared.
        EXPECT_EQ(textOf(c.actor->fields[c.field("_t")]), "");
        EXPECT_EQ(textOf(c.actor->fields[c.field("_s")]), "x\n");
    }
    // Compared after the inner block, because the actor's fields hold texts until c is destroyed.
    // A count that is too high means a missing release, and one that is too low means a release
    // too many.
    EXPECT_EQ(eString::StringBuffer::empty()->refCount, emptyBefore);
}
