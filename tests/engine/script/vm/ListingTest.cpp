// Code listings of functions assembled byte by byte, kept as golden text
// beside the tests (ENGINE_UPDATE_GOLDEN=1 rewrites them).

#include "engine/script/support/Golden.h"
#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/script/vm/NativeMember.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A function holding the bytes as they are, past setData's checks.
struct RawFnct
{
    eRef<Fnct> fn{new Fnct("raw", stdExtType(T_VOID))};
    explicit RawFnct(const ScriptAsm& a)
    {
        fn->code = new unsigned char[a.b.size() + 1];
        std::memcpy(fn->code, a.b.data(), a.b.size());
        fn->length = int(a.b.size());
    }
};

std::string line(Fnct* f, Script* script, State* state)
{
    std::ostringstream os;
    int pos = 0;
    f->dumpSingleInstruction(script, state, os, pos);
    EXPECT_EQ(pos, f->length) << os.str();
    return os.str();
}

std::string line(const ScriptAsm& a, Script* script = nullptr, State* state = nullptr)
{
    RawFnct r(a);
    return line(r.fn, script, state);
}

// A script with names for every table a listing looks into: states (one
// anonymous), shift targets, strings, signal sources, model nodes and a
// function in slot 0.
struct Named : ScriptFixture
{
    State* walk;
    State* anon;
    Named()
    {
        script->name = "Lister";
        walk = new State();
        walk->name = "walk";
        script->registerState(walk);
        script->addChild(walk);
        anon = new State();
        anon->name = "@2";
        script->registerState(anon);
        walk->addChild(anon);
        script->shiftTargets.add(ShiftTarget{(unsigned short)walk->index, 0});
        script->shiftTargets.add(ShiftTarget{(unsigned short)anon->index, (unsigned short)walk->index});
        script->addSignalSource("ding");
        script->modelNodeRefs.add(ModelNodeRef{"head", "Bip01 Head*"});
        script->modelNodeRefs.add(ModelNodeRef{"tail", "tail*"});
        ScriptAsm ret;
        ret.op(E_OP_PUSH_0).op(E_OP_RETURN);
        addFunction("count", T_INT, ret, 0);
    }
};
} // namespace

// One function through every operand form, with the names of a script.
TEST(CodeListing, GoldenListingOfEveryForm)
{
    // Operand widths follow the string indices: the listing starts from an
    // empty pool, so whatever ran before in this program moves nothing.
    struct PoolScope
    {
        eArray<eString> saved = Script::_stringPool;
        PoolScope() { Script::_stringPool = eArray<eString>(); }
        ~PoolScope() { Script::_stringPool = saved; }
    } pool;
    Named fx;
    ScriptAsm s;
    int text = Script::addString("two\nlines");
    int status = Script::addString("isBusy");
    int send = Script::addString("hit");
    size_t skip = s.forward(E_OP_AFTER);
    s.op(E_OP_YIELD);
    s.land(skip);
    size_t head = s.here();
    s.op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(3).op(E_OP_PUSH_I1).op(E_OP_I2F).op(E_OP_FADD);
    s.op(E_OP_PUSH_ME).op(E_OP_PUT_FIELD).x(3);
    s.op(E_OP_LOAD).x(16 - 2).op(E_OP_LOAD3).x(16).op(E_OP_STORE).x(16 + 3).op(E_OP_STORE_T0).x(16 + 4);
    s.op(E_OP_PUSH_F).f32(2.5f).op(E_OP_PUSH_I).i32(-300).op(E_OP_PUSH_T).x(text).op(E_OP_POP_T);
    s.op(E_OP_TOP_LOAD_T).x(2).op(E_OP_TOP_STORE).x(1).op(E_OP_SWAP).op(E_OP_DUP_R).op(E_OP_POP2);
    s.op(E_OP_INVOKE).x(7).op(E_OP_FN_INVOKE).x(0).x(0).byte(T_INT).op(E_OP_FN_INVOKE).x(5).x(2).byte(T_VOID);
    s.op(E_OP_GET_GADGET).x(1).op(E_OP_GET_GLOBAL_GADGET).x(2).op(E_OP_GET_NODE).x(3);
    s.op(E_OP_GET_GLOBAL_NODE).x(4).op(E_OP_GET_SPECIAL).x(0);
    s.op(E_OP_GET_ARRAY_FIELD).x(3).x(1).op(E_OP_PUT_ARRAY_FIELD).x(4).x(3).op(E_OP_VEC_ACCESS3).byte(2);
    s.op(E_OP_VEC_ACCESS2).byte(0).op(E_OP_ARRAY_LENGTH).op(E_OP_IAND).op(E_OP_ILT).op(E_OP_DOT_33);
    s.op(E_OP_MDL_SHOW).byte(1).op(E_OP_MDL_HIDE).byte(0).op(E_OP_SIGNAL).x(0);
    s.op(int(E_OP_STATUS) + MSGV_F).x(status).op(int(E_OP_SEND) + MSGV_F3).x(send).op(E_OP_SEND).x(send);
    size_t f = s.forward(E_OP_BF);
    s.op(E_OP_SHIFT0).x(0).op(E_OP_SHIFT1).x(1).p(-5).op(E_OP_SHIFT3).x(0).p(300).byte(7).byte(9);
    s.land(f);
    s.back(head);
    s.op(E_OP_PRINT_I).op(E_OP_PRINT_NL).op(E_OP_OWNER).op(E_OP_SUPER).op(E_OP_END);
    Fnct* fn = fx.addFunction("everything", T_FLOAT, ScriptAsm(), 1, {T_INT, T_FLOAT});
    fn->addLocal(stdExtType(T_PT3F));
    fn->addLocal(stdExtType(T_INT));
    fn->addLocal(stdExtType(T_STR));
    fn->setData(s.b.data(), int(s.b.size()));

    std::ostringstream os;
    fn->dumpHeader(os, 2);
    fn->dump(fx.script, fx.script, os, 4, false);
    EXPECT_EQ(os.str(), goldenText("listing_forms.txt", os.str()));

    // With addresses, each line starts with the instruction's address.
    std::ostringstream withAddresses;
    fn->dump(fx.script, fx.script, withAddresses, 0, true);
    char first[32];
    std::snprintf(first, sizeof first, "0x%08llX| 0x000: after",
                  (unsigned long long)(uintptr_t)fn->code);
    EXPECT_NE(withAddresses.str().find(first), std::string::npos) << withAddresses.str();
}

// Single lines, and what is printed when the tables that give names are
// missing.
TEST(CodeListing, LinesWithoutNames)
{
    Named fx;
    int text = Script::addString("a\nb");
    eArray<ExtType*>& types = scriptTypeList();
    int vec = types.length();
    types.add(stdExtType(T_VEC3F));
    // The record is the runtime's static one: it must leave the shared list
    // with the test, or freeing the compiler's types would delete it.
    struct Restore
    {
        eArray<ExtType*>& list;
        int length;
        ~Restore() { list.resize(length); }
    } restore{types, vec};

    ScriptAsm bk;
    for (int i = 0; i < 0x3E; ++i)
        bk.op(E_OP_NOP);
    bk.op(E_OP_BK).x(20);
    RawFnct loop(bk);
    std::ostringstream os;
    int pos = 0x3E;
    loop.fn->dumpSingleInstruction(nullptr, nullptr, os, pos);
    EXPECT_EQ(os.str(), "| 0x03E: bk -20 [0x02C]");
    EXPECT_EQ(pos, 0x40);

    struct Case
    {
        ScriptAsm code;
        bool named;
        std::string expected;
    } cases[] = {
        {ScriptAsm().op(E_OP_PUSH_T).x(text), true, "| 0x000: push_t \"a\\nb\""},
        {ScriptAsm().op(E_OP_PUSH_T).x(text), false, "| 0x000: push_t " + std::to_string(text)},
        {ScriptAsm().op(E_OP_IAND), false, "| 0x000: iand"},
        {ScriptAsm().op(E_OP_GET_ARRAY_FIELD).x(3).x(1), false, "| 0x000: get_array_field.y/3"},
        {ScriptAsm().op(E_OP_FN_INVOKE).x(9).x(1).byte(T_FLOAT), true,
         "| 0x000: fn_invoke <TODO: out of range fnIdx - probably calling to different scrpt> #9 (1 cells, "
         "retType=float)"},
        {ScriptAsm().op(E_OP_FN_INVOKE).x(0).x(0).byte(T_INT), false,
         "| 0x000: fn_invoke <TODO: out of range fnIdx - probably calling to different scrpt> #0 (0 cells, "
         "retType=int)"},
        {ScriptAsm().op(E_OP_SHIFT1).x(1).p(4), false, "| 0x000: shift 1[4]"},
        {ScriptAsm().op(E_OP_MDL_HIDE).byte(1), false, "| 0x000: hide 1"},
        {ScriptAsm().op(E_OP_SIGNAL).x(0), false, "| 0x000: signal 0()"},
        {ScriptAsm().op(E_OP_CAST).x(vec), false, "| 0x000: cast #" + std::to_string(vec) + " vec3f"},
        {ScriptAsm().op(E_OP_NEW_ARRAY).x(vec), false, "| 0x000: new_array #" + std::to_string(vec) + " vec3f"},
        {ScriptAsm().op(E_OP_INVOKE).x(20), false, "| 0x000: invoke #20"},
        {ScriptAsm().op(E_OP_INVOKE_STACK_MEMBER).x(32000), false, "| 0x000: invoke_stack_member #32000"},
        {ScriptAsm().op(E_OP_VEC_ACCESS4).byte(3), false, "| 0x000: vec_access4.w"},
        {ScriptAsm().op(E_OP_B).x(0), false, "| 0x000: b +0 [0x002]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(c.code, c.named ? fx.script.get() : nullptr, c.named ? fx.script.get() : nullptr), c.expected);

    if (!g_nativeMembers.fncts.isEmpty())
    {
        EXPECT_EQ(line(ScriptAsm().op(E_OP_INVOKE_STACK_MEMBER).x(0)),
                  std::string("| 0x000: invoke_stack_member ") + g_nativeMembers.fncts[0].name);
    }
}

TEST(CodeListing, ReservedAndUnknownBytes)
{
    // Reserved codes print their position only and their operand bytes are
    // read as instructions of their own; a cut instruction ends the listing.
    ScriptAsm s;
    s.op(E_OP_GET_CLASS_FIELD).op(E_OP_NOP).op(E_OP_BAD).op(E_OP_PAD4).op(E_OP_PUSH_I).byte(1);
    RawFnct r(s);
    std::ostringstream os;
    r.fn->dump(nullptr, nullptr, os, 1, false);
    EXPECT_EQ(os.str(), " numLocals = 0, index = 0\n | 0x000: \n | 0x001: nop\n | 0x002: \n | 0x003: \n"
                        " | 0x004: push_i <truncated>\n");

    ScriptAsm bad;
    bad.op(E_OP_NOP).op(0xB8);
    RawFnct u(bad);
    std::ostringstream out;
    EXPECT_FATAL(u.fn->dump(nullptr, nullptr, out, 0, false), "unknown op 0xB8");
}
