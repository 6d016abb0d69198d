// The instruction walk of code visitors.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/script/vm/CodeAction2.h"

#include <string>

namespace
{
// Writes one word per hook called; jumps answer skipJumps, the hook named
// stopAt answers 2.
struct Recorder : CodeAction2
{
    std::string log;
    int skipJumps = 0;
    std::string stopAt;
    int note(const std::string& s)
    {
        log += s + " ";
        // rfind from position 0 is a prefix test, so stopAt "int" matches the word "int1282". An
        // empty stopAt would match any word, so it is ruled out and the answer stays 0.
        return s.rfind(stopAt, 0) == 0 && !stopAt.empty() ? 2 : 0;
    }
    int nop() override { return note("nop"); }
    int end() override { return note("end"); }
    int shift(ShiftInfo2& i, unsigned char) override
    {
        return note("shift" + std::to_string(i.count) + ":" + std::to_string(int(i.param)) + ":" +
                    std::to_string(i.byteParam1) + ":" + std::to_string(i.target));
    }
    int pushInt(int v) override { return note("int" + std::to_string(v)); }
    int pushFloat(float v) override { return note("float" + std::to_string(int(v))); }
    int load(int v) override { return note("load" + std::to_string(v)); }
    int jmp(int d, unsigned char) override
    {
        // What note() answers is dropped here, so stopAt cannot stop the walk at a jump.
        note("jmp" + std::to_string(d));
        return skipJumps;
    }
    int stack(unsigned char op) override { return note(_OpcodeDescription[op]); }
    int send(int n, unsigned char) override { return note("send" + std::to_string(n)); }
    int invokeVirtual(unsigned short a, unsigned short b, Type t) override
    {
        return note("call" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(int(t)));
    }
};
} // namespace

TEST(CodeTraversal, DecodesEveryInstructionOnce)
{
    ScriptFixture fx;
    // The shift below carries index 0, which picks this entry; its 3 is the last number in
    // "shift2:300:9:3".
    fx.script->shiftTargets.add(ShiftTarget{3, 0});
    ScriptAsm s;
    // The load operand is stored 16 above the number the hook receives: 1298 in the code comes out
    // as "load1282".
    s.pushI(1282).op(E_OP_LOAD).x(1282 + 16);
    // The distance is filled in by land(j) and counts from the end of the jump: nop and iadd take
    // one byte each, hence "jmp2".
    size_t j = s.forward(E_OP_B);
    s.op(E_OP_NOP).op(E_OP_IADD);
    s.land(j);
    s.op(E_OP_SHIFT2).x(0).p(300).byte(9).op(E_OP_FN_INVOKE).x(1).x(2).byte(T_INT);
    s.op(int(E_OP_SEND) + 3).x(4).op(E_OP_END);
    // Decoded without the frame checks of stored code.
    Fnct f("walk", stdExtType(T_VOID));
    f.addRef();
    f.code = new unsigned char[s.b.size()];
    std::memcpy(f.code, s.b.data(), s.b.size());
    f.length = int(s.b.size());

    Recorder all;
    EXPECT_EQ(f.traverse(all, fx.script), 0);
    EXPECT_EQ(all.log, "int1282 load1282 jmp2 nop iadd shift2:300:9:3 call1,2,5 send4 end ");

    Recorder skip;
    // A jmp hook answering 1 makes the walk take the jump, so nop and iadd drop out of the log;
    // with 0 it goes on to the next instruction.
    skip.skipJumps = 1;
    EXPECT_EQ(f.traverse(skip, fx.script), 0);
    EXPECT_EQ(skip.log, "int1282 load1282 jmp2 shift2:300:9:3 call1,2,5 send4 end ");

    Recorder stop;
    stop.stopAt = "int";
    EXPECT_EQ(f.traverse(stop, fx.script), 2);
    EXPECT_EQ(stop.log, "int1282 ");

    Fnct empty("empty", stdExtType(T_VOID));
    empty.addRef();
    Recorder none;
    // With no code set there is nothing to decode, and a null script is accepted.
    EXPECT_EQ(empty.traverse(none, nullptr), 0);
    EXPECT_EQ(none.log, "");

    // A cut last instruction and a byte past the instruction set are fatal;
    // nothing is read past the code.
    unsigned char cut[] = {E_OP_NOP, E_OP_PUSH_I, 1, 2};
    unsigned char bad[] = {E_OP_NOP, 0xC8, 0};
    Fnct g("g", stdExtType(T_VOID));
    g.addRef();
    g.code = cut;
    g.length = 4;
    Recorder r;
    // The push at offset 1 has only two operand bytes left. The message gives the offset where the
    // instruction starts, and its hook is not called.
    EXPECT_FATAL(g.traverse(r, nullptr), "g: truncated code at 1.");
    EXPECT_EQ(r.log, "nop ");
    g.code = bad;
    g.length = 3;
    EXPECT_FATAL(g.traverse(r, nullptr), "unknown op 0xC8");
    // The arrays are on the stack, so g lets go of them before it is destroyed.
    g.code = nullptr;
}
