// Hand-assembled code through the real decoder and interpreter.

#include "engine/script/support/ScriptAsm.h"
#include "support/TestSupport.h"

#include "engine/core/Msg.h"
#include "engine/core/Quat.h"
#include "engine/scene/Scene.h"
#include "engine/script/vm/FnctSupport.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/ScriptArray.h"

#include <climits>
#include <cmath>

// Runs small hand-assembled bytecode programs through the decoder, the checks made on loading and
// the interpreter, then compares what they leave behind. ScriptAsm builds the bytes, ScriptFixture
// supplies an actor with a script, and a program reports by storing results in the actor's fields,
// which the test reads after the run. Malformed code must fail in setData, while operands that
// depend on run-time tables fail during the run. Several tests also check that the stack pointer,
// frame depth and reference counts return to where they started. A fatal error stops the actor
// midway, so its stacks and active state must be set up again before its next run.
TEST(BytecodeDecoding, OperandForms)
{
    // An index below 128 is one byte. A set top bit means two bytes, high part first, with that
    // bit stripped: 0x80 0x80 gives (0 << 8) + 0x80 = 128, and 0xFF 0xFF gives 0x7FFF = 32767, the
    // largest index that fits. Each row is also written back, so the writer must pick the same
    // length that the reader consumes.
    struct Case
    {
        std::vector<unsigned char> bytes;
        int value;
        int length;
    } cases[] = {{{0x7F}, 127, 1}, {{0x80, 0x80}, 128, 2}, {{0xFF, 0xFF}, 32767, 2}, {{0x00}, 0, 1}};
    for (const Case& c : cases)
    {
        const unsigned char* p = c.bytes.data();
        EXPECT_EQ(readIndex(p), c.value);
        EXPECT_EQ(p - c.bytes.data(), c.length);
        unsigned char out[2];
        EXPECT_EQ(writeIndex(out, c.value), c.length);
    }
    // A shift parameter is one signed byte, or the marker 0x80 followed by a signed 16-bit value,
    // low byte first. So 0x80 0x2C 0x01 is 0x012C = 300, 0xFF is -1, and 0x80 0xD4 0xFE is 0xFED4
    // = -300. The marker takes the place of -128 in the short form.
    const unsigned char wide[] = {0x80, 0x2C, 0x01}, neg[] = {0xFF}, negWide[] = {0x80, 0xD4, 0xFE};
    const unsigned char* p = wide;
    EXPECT_EQ(readShiftParam(p), 300.0f);
    EXPECT_EQ(p, wide + 3);
    const unsigned char* q = neg;
    EXPECT_EQ(readShiftParam(q), -1.0f);
    const unsigned char* r = negWide;
    EXPECT_EQ(readShiftParam(r), -300.0f);
    const unsigned char imm[] = {0x01, 0, 0, 0};
    const unsigned char* t = imm;
    EXPECT_EQ(readImm32(t), 1u);

    // Instruction lengths follow the operand forms; a cut operand is no
    // instruction.
    const unsigned char shift3[] = {E_OP_SHIFT3, 0x80, 0x01, 0x80, 0x2C, 0x01, 7, 8};
    // The eight bytes are the opcode, a two-byte index, a three-byte parameter and two plain
    // bytes: 1 + 2 + 3 + 2. With the end moved to seven, the last plain byte is missing and the
    // length is 0.
    EXPECT_EQ(instructionLength(shift3, shift3 + 8), 8);
    EXPECT_EQ(instructionLength(shift3, shift3 + 7), 0);
    const unsigned char unknown[] = {200};
    EXPECT_EQ(instructionLength(unknown, unknown + 1), 0);
    EXPECT_STREQ(_OpcodeDescription[168], "status-v");
    EXPECT_STREQ(_OpcodeDescription[183], "send-?");
}

namespace
{
// One row of the table: the code leaves a single cell, and isFloat chooses whether that cell is
// compared with f or with i. The other member is ignored.
struct Arith
{
    const char* what;
    ScriptAsm code;
    bool isFloat;
    int32_t i;
    float f;
};

// The left operand is pushed first and the right one ends on top, so ints(3, 5, E_OP_ISUB)
// computes 3 - 5 = -2. Swapping the pushes would break each row whose operation is not
// commutative.
ScriptAsm ints(int32_t a, int32_t b, int op)
{
    ScriptAsm s;
    s.pushI(a).pushI(b).op(op);
    return s;
}
ScriptAsm floats(float a, float b, int op)
{
    ScriptAsm s;
    s.pushF(a).pushF(b).op(op);
    return s;
}
ScriptAsm unary(float a, int op)
{
    ScriptAsm s;
    s.pushF(a).op(op);
    return s;
}
ScriptAsm unaryI(int32_t a, int op)
{
    ScriptAsm s;
    s.pushI(a).op(op);
    return s;
}
} // namespace

TEST(Interpreter, ArithmeticTable)
{
    const float nan = std::nanf("");
    ScriptAsm raw1, rawF;
    // These two rows spell out the immediates byte by byte, so they test the byte order without
    // relying on pushI or pushF. Low byte first, 00 00 80 3F is 0x3F800000, the bits of 1.0f.
    raw1.op(E_OP_PUSH_I).byte(1).byte(0).byte(0).byte(0);
    rawF.op(E_OP_PUSH_F).byte(0).byte(0).byte(0x80).byte(0x3F);
    // Integer shifts behave as if the value were widened to 64 bits with its sign, the count taken
    // modulo 64, and the low 32 bits kept. Thus 1 shifted left by 40 gives 0 but by 64 gives 1,
    // and 8 shifted right by 33 gives 0, not 4. Both right shifts keep the sign. Division and
    // remainder by zero give 0, and division rounds toward zero. Float to int saturates, with NaN
    // going to INT_MIN. Narrowing keeps the low bits and extends their sign: 0x18000 becomes
    // 0x8000, which is -32768.
    Arith table[] = {
        {"push_i 01 00 00 00", raw1, false, 1, 0},
        {"push_f 00 00 80 3F", rawF, true, 0, 1.0f},
        {"ishr -8 by 1", ints(-8, 1, E_OP_ISHR), false, -4, 0},
        {"isar -8 by 40", ints(-8, 40, E_OP_ISAR), false, -1, 0},
        {"ishr 8 by 33", ints(8, 33, E_OP_ISHR), false, 0, 0},
        {"isal 1 by 40", ints(1, 40, E_OP_ISAL), false, 0, 0},
        {"isal 1 by 31", ints(1, 31, E_OP_ISAL), false, INT_MIN, 0},
        {"isal 1 by 64", ints(1, 64, E_OP_ISAL), false, 1, 0},
        {"iadd wraps", ints(INT_MAX, 1, E_OP_IADD), false, INT_MIN, 0},
        {"imul wraps", ints(0x10000, 0x10000, E_OP_IMUL), false, 0, 0},
        {"idiv by 0", ints(1, 0, E_OP_IDIV), false, 0, 0},
        {"idiv INT_MIN by -1", ints(INT_MIN, -1, E_OP_IDIV), false, INT_MIN, 0},
        {"irem INT_MIN by -1", ints(INT_MIN, -1, E_OP_IREM), false, 0, 0},
        {"irem by 0", ints(5, 0, E_OP_IREM), false, 0, 0},
        {"irem -7 by 2", ints(-7, 2, E_OP_IREM), false, -1, 0},
        {"idiv -7 by 2", ints(-7, 2, E_OP_IDIV), false, -3, 0},
        {"frem -7 by 2", floats(-7.0f, 2.0f, E_OP_FREM), true, 0, -1.0f},
        {"frem 5.5 by -2", floats(5.5f, -2.0f, E_OP_FREM), true, 0, 1.5f},
        {"f2i -2.7", unary(-2.7f, E_OP_F2I), false, -2, 0},
        {"f2i 3e10", unary(3e10f, E_OP_F2I), false, INT_MAX, 0},
        {"f2i -3e10", unary(-3e10f, E_OP_F2I), false, INT_MIN, 0},
        {"f2i NaN", unary(nan, E_OP_F2I), false, INT_MIN, 0},
        {"i2f", unaryI(-3, E_OP_I2F), true, 0, -3.0f},
        {"i2s", unaryI(0x18000, E_OP_I2S), false, -32768, 0},
        {"i2b", unaryI(0x1FF, E_OP_I2B), false, -1, 0},
        {"fne NaN", floats(nan, 1.0f, E_OP_FNE), false, 1, 0},
        {"feq NaN", floats(nan, nan, E_OP_FEQ), false, 0, 0},
        {"flt NaN", floats(nan, 1.0f, E_OP_FLT), false, 0, 0},
        {"fge NaN", floats(1.0f, nan, E_OP_FGE), false, 0, 0},
        {"fle", floats(1.0f, 1.0f, E_OP_FLE), false, 1, 0},
        {"ilt signed", ints(-1, 0, E_OP_ILT), false, 1, 0},
        {"znot", unaryI(0, E_OP_ZNOT), false, 1, 0},
        {"ineg INT_MIN", unaryI(INT_MIN, E_OP_INEG), false, INT_MIN, 0},
        {"isub", ints(3, 5, E_OP_ISUB), false, -2, 0},
        {"fdiv", floats(1.0f, 4.0f, E_OP_FDIV), true, 0, 0.25f},
    };
    for (Arith& c : table)
    {
        // A new fixture for each row means that no field value or stack cell can carry over from
        // the row before.
        ScriptFixture fx;
        ScriptAsm code = c.code;
        code.toField(0);
        Fnct* f = fx.addFunction("calc", T_VOID, code);
        EXPECT_EQ(fx.run(f), EXEC_DONE) << c.what;
        if (c.isFloat)
            EXPECT_EQ(fx.fieldFloat(0), c.f) << c.what;
        else
            EXPECT_EQ(fx.fieldInt(0), c.i) << c.what;
        // An operation that consumed too few operands or pushed more than one cell could still
        // store the right value, so the empty stack is checked as well.
        EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin()) << c.what;
    }
}

TEST(Interpreter, VectorsLoopsAndLocals)
{
    ScriptFixture fx;
    // A loop summing 0..9 in a local, then a quaternion rotation and a dot
    // product of vectors.
    ScriptAsm s;
    // Variable 16 is the first local and here holds the sum; variable 17 holds the counter. Both
    // are stored before the loop reads them.
    s.pushI(0).op(E_OP_STORE).x(16);
    s.pushI(0).op(E_OP_STORE).x(17);
    size_t top = s.here();
    s.op(E_OP_LOAD).x(17).pushI(10).op(E_OP_ILT);
    // The branch is emitted before its target is known; land fills in the distance once the loop
    // body is complete. It is taken when the counter is no longer below 10, so the body adds 0
    // through 9 and leaves 45.
    size_t exit = s.forward(E_OP_BF);
    s.op(E_OP_LOAD).x(16).op(E_OP_LOAD).x(17).op(E_OP_IADD).op(E_OP_STORE).x(16);
    s.op(E_OP_LOAD).x(17).op(E_OP_PUSH_I1).op(E_OP_IADD).op(E_OP_STORE).x(17);
    s.back(top);
    s.land(exit);
    s.op(E_OP_LOAD).x(16).toField(0);
    // A rotation by a quarter turn about z.
    float h = std::sqrt(0.5f);
    // The quaternion goes on as x, y, z, w and the point follows, seven cells in all. The product
    // leaves three, which toField(1, 3) stores in fields 1 to 3.
    s.pushF(0).pushF(0).pushF(h).pushF(h).pushF(1).pushF(0).pushF(0).op(E_OP_MUL_Q3).toField(1, 3);
    // The dot product is 1*4 + 2*5 + 3*6 = 32.
    s.pushF(1).pushF(2).pushF(3).pushF(4).pushF(5).pushF(6).op(E_OP_DOT_33).toField(4);
    s.pushF(1).pushF(2).pushF(3).op(E_OP_VEC_ACCESS3).byte(2).toField(5);
    // The function is put together by hand because setData checks variable numbers against the
    // frame: both locals must be declared before the code is set, or variable 16 would be
    // rejected. The entry in keep holds a reference to it for as long as the fixture lives.
    Fnct* f = new Fnct("loop", stdExtType(T_VOID));
    fx.keep.push_back(eRef<Fnct>(f));
    f->addLocal(stdExtType(T_INT));
    f->addLocal(stdExtType(T_INT));
    f->setData(s.b.data(), int(s.b.size()));
    EXPECT_EQ(fx.run(f), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 45);
    // The engine's own rotation of a point by a quaternion.
    ePoint3 r = eQuat(0, 0, h, h) * ePoint3(1, 0, 0);
    EXPECT_EQ(fx.fieldFloat(1), r.x);
    EXPECT_EQ(fx.fieldFloat(2), r.y);
    EXPECT_EQ(fx.fieldFloat(3), r.z);
    EXPECT_EQ(fx.fieldFloat(4), 32.0f);
    EXPECT_EQ(fx.fieldFloat(5), 3.0f);
}

TEST(Interpreter, CodeFromAFileIsCheckedBeforeItRuns)
{
    ScriptFixture fx;
    // Jump distances count from the end of the branch instruction. A two-byte branch at 0 with
    // distance 5 goes to 7, distance 1 goes to 3, which is inside the push_i that starts at 2, and
    // 9 backwards goes to -7. A target must be the start of an instruction, not merely lie within
    // the code. With no arguments or locals declared, neither 15 nor 16 is a valid variable.
    struct Bad
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* text;
    } bad[] = {
        {"cut operand", {E_OP_PUSH_I, 1, 0}, "bad: bad instruction 0x20 at 0."},
        {"unknown byte", {E_OP_NOP, 0xC8}, "bad: bad instruction 0xC8 at 1."},
        {"jump past the end", {E_OP_B, 5}, "bad: jump to 7 outside the code."},
        {"jump into an operand", {E_OP_B, 1, E_OP_PUSH_I, 0, 0, 0, 0}, "bad: jump to 3 outside the code."},
        {"jump before the start", {E_OP_BK, 9}, "bad: jump to -7 outside the code."},
        {"variable outside the frame", {E_OP_LOAD, 16}, "bad: variable 16 out of the frame at 0."},
        {"argument below the frame", {E_OP_LOAD, 15}, "bad: variable 15 out of the frame at 0."},
        {"vector component", {E_OP_VEC_ACCESS2, 2}, "bad: component 2 out of the vector at 0."},
    };
    for (const Bad& b : bad)
    {
        Fnct f("bad", stdExtType(T_VOID));
        f.addRef();
        EXPECT_FATAL(f.setData(b.bytes.data(), int(b.bytes.size())), b.text) << b.what;
    }
    // Operands checked when they run: tables and the stack's depth.
    struct Late
    {
        const char* what;
        ScriptAsm code;
        const char* text;
    } late[] = {
        {"string pool", ScriptAsm().op(E_OP_PUSH_T).x(30000), "tester: string 30000 out of range in 'f' at 0."},
        {"gadget slot", ScriptAsm().op(E_OP_GET_GADGET).x(3), "tester: gadget 3 out of range in 'f' at 0."},
        {"pop on empty", ScriptAsm().op(E_OP_POP_R), "tester: stack depth 1 out of range in 'f' at 0."},
        {"type", ScriptAsm().op(E_OP_NEW).x(999), "tester: type 999 out of range in 'f' at 0."},
        {"shift target", ScriptAsm().op(E_OP_SHIFT0).x(4), "tester: shift target 4 out of range in 'f' at 0."},
        {"field", ScriptAsm().op(E_OP_PUSH_ME).op(E_OP_GET_FIELD).x(100),
         "tester: field 100 out of range in 'f' at 1."},
        {"reserved status kind", ScriptAsm().op(174).x(0), "Unknown param type (6)."},
        {"class field", ScriptAsm().op(E_OP_GET_CLASS_FIELD).x(0), "unknown op 0x3E"},
        {"bad", ScriptAsm().op(E_OP_BAD).x(0), "unknown op 0x00"},
    };
    for (Late& l : late)
    {
        Fnct* f = fx.addFunction("f", T_VOID, l.code);
        EXPECT_FATAL(fx.run(f), l.text) << l.what;
        // The fatal error leaves the run unfinished, and the same actor is used for the next row.
        // Its stacks are reset first, then the script is made the single active state again.
        fx.actor->resetActivePathAndStacks(false);
        fx.actor->activeStates[0] = fx.script;
        fx.actor->activeStateCount = 1;
    }
}

TEST(Interpreter, StackOverflowStopsAtTheSixtyFourthCell)
{
    ScriptFixture fx;
    ScriptAsm s;
    // Each push_0 is one byte and adds one cell, so the code offset equals the number of cells
    // already pushed. The expected offset 63 means that 63 cells fit and the 64th push stops the
    // run.
    for (int i = 0; i < 64; ++i)
        s.op(E_OP_PUSH_0);
    Fnct* f = fx.addFunction("deep", T_VOID, s, 2);
    std::string expected = "stack overflow in 'deep'/9 at 63.\nin actor " + std::string(fx.actor->getFullName().c_str()) +
                           "\nin state Tester\nin script Tester\n";
    EXPECT_FATAL(fx.run(f), expected);

    // A four-cell push with three cells free stops the same way rather than
    // writing past the stack.
    ScriptFixture fy;
    ScriptAsm v;
    for (int i = 0; i < 60; ++i)
        v.op(E_OP_PUSH_0);
    v.op(E_OP_LOAD4).x(16);
    Fnct* g = new Fnct("wide", stdExtType(T_VOID));
    fy.keep.push_back(eRef<Fnct>(g));
    g->index = FN_HANDLER_A;
    g->addLocal(stdExtType(T_QUATF));
    g->setData(v.b.data(), int(v.b.size()));
    EXPECT_NE(FATAL_TEXT(fy.run(g)).find("stack overflow in 'wide'"), std::string::npos);
}

TEST(Interpreter, CallsReturnValuesAndRunningOffTheEnd)
{
    ScriptFixture fx;
    // int add(int a, int b) { return a + b; }
    ScriptAsm add;
    // Arguments sit just below the locals, which start at 16. With two arguments the first is
    // variable 14 and the last is 15; a single argument would be 15.
    add.op(E_OP_LOAD).x(14).op(E_OP_LOAD).x(15).op(E_OP_IADD).op(E_OP_RETURN);
    Fnct* fadd = fx.addFunction("add", T_INT, add, 0, {T_INT, T_INT});
    // quatf q() {} runs off its end.
    Fnct* fq = fx.addFunction("q", T_QUATF, ScriptAsm(), 1);
    // str s() {} gives the empty text.
    Fnct* fs = fx.addFunction("s", T_STR, ScriptAsm(), 2);
    (void)fadd;
    (void)fq;
    (void)fs;

    ScriptAsm main;
    // The receiver is pushed before the arguments. The operands of fn_invoke are the function's
    // slot, the number of argument cells and the result type. Having the type in the instruction
    // lets a call on a null receiver leave a zero of the right size without looking at a callee,
    // as the last call here needs.
    main.op(E_OP_PUSH_ME).pushI(40).pushI(2).op(E_OP_FN_INVOKE).x(0).x(2).byte(T_INT).toField(0);
    main.op(E_OP_PUSH_ME).op(E_OP_FN_INVOKE).x(1).x(0).byte(T_QUATF).toField(1, 4);
    main.op(E_OP_PUSH_ME).op(E_OP_FN_INVOKE).x(2).x(0).byte(T_STR).op(E_OP_POP_T);
    // A call on a null actor gives the zero of the result type.
    main.op(E_OP_PUSH_0).pushI(1).pushI(2).op(E_OP_FN_INVOKE).x(0).x(2).byte(T_INT).toField(5);
    Fnct* m = fx.addFunction("main", T_VOID, main);
    // Calls push the actor itself as receiver several times. Comparing its count before and after
    // shows that each reference taken on the way is given back, also by the functions that run off
    // their end.
    int before = fx.actor->getRefCount();
    EXPECT_EQ(fx.run(m), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 42);
    EXPECT_EQ(fx.fieldFloat(1), 0.0f);
    EXPECT_EQ(fx.fieldFloat(2), 0.0f);
    EXPECT_EQ(fx.fieldFloat(3), 0.0f);
    // The zero of a quaternion is the identity, so its last component is 1 while the other three
    // are 0.
    EXPECT_EQ(fx.fieldFloat(4), 1.0f);
    EXPECT_EQ(fx.fieldInt(5), 0);
    EXPECT_EQ(fx.actor->frameDepth(), 0);
    EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin());
    EXPECT_EQ(fx.actor->getRefCount(), before);
}

TEST(Interpreter, YieldSuspendsAndResumes)
{
    ScriptFixture fx;
    ScriptAsm callee;
    // The two stores on either side of the yield show how far the callee got: 5 before it is
    // suspended, 6 after it is resumed.
    callee.pushI(5).toField(0).op(E_OP_YIELD).pushI(6).toField(0);
    fx.addFunction("wait", T_VOID, callee, 0);
    ScriptAsm main;
    main.op(E_OP_PUSH_ME).op(E_OP_FN_INVOKE).x(0).x(0).byte(T_VOID).pushI(7).toField(1);
    Fnct* m = fx.addFunction("main", T_VOID, main);
    EXPECT_EQ(fx.run(m), EXEC_SUSPENDED);
    // Both the caller and the callee keep their frames while suspended. Resuming continues after
    // the yield in the callee, then returns into main, which only then stores 7.
    EXPECT_EQ(fx.actor->frameDepth(), 2);
    EXPECT_EQ(fx.fieldInt(0), 5);
    EXPECT_EQ(fx.fieldInt(1), 0);
    EXPECT_EQ(fx.resume(), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 6);
    EXPECT_EQ(fx.fieldInt(1), 7);
    EXPECT_EQ(fx.actor->frameDepth(), 0);
    EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin());

    // A suspended execution thrown away releases its cells.
    EXPECT_EQ(fx.run(m), EXEC_SUSPENDED);
    Fnct::destroyExecStack(fx.actor);
    EXPECT_EQ(fx.actor->frameDepth(), 0);
}

TEST(Interpreter, ShiftInACalleePopsBothFrames)
{
    ScriptFixture fx;
    fx.script->shiftTargets.add(ShiftTarget{0, 0});
    ScriptAsm callee;
    // The store after the shift must never run, which is why field 0 is expected to stay 0.
    callee.op(E_OP_SHIFT2).x(0).p(300).byte(7).pushI(1).toField(0);
    fx.addFunction("go", T_INT, callee, 0);
    ScriptAsm main;
    // The 99 is left under the call on purpose. Nothing in the code pops it, so the stack pointer
    // returns to entry only if the shift discards the caller's cells along with the callee's.
    main.pushI(99).op(E_OP_PUSH_ME).op(E_OP_FN_INVOKE).x(0).x(0).byte(T_INT).toField(1);
    Fnct* m = fx.addFunction("update", T_VOID, main);
    m->index = FN_UPDATE;
    ShiftInfo2 info;
    Cell* entry = fx.actor->stackPointer;
    // The run returns 2, the same number as info.count: the shift carries two values, the
    // parameter 300 and the byte 7. The caller's store to field 1 is skipped too, since the shift
    // does not return to it.
    EXPECT_EQ(fx.run(m, &info), 2);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.param, 300.0f);
    EXPECT_EQ(info.byteParam1, 7);
    EXPECT_EQ(info.target, 0);
    EXPECT_EQ(fx.actor->frameDepth(), 0);
    EXPECT_EQ(fx.actor->stackPointer, entry);
    EXPECT_EQ(fx.fieldInt(0), 0);
    EXPECT_EQ(fx.fieldInt(1), 0);
}

TEST(Interpreter, AfterRunsItsBlockLater)
{
    ScriptFixture fx;
    eScene scene;
    // The delayed block is queued in the event system of the current scene, so the scene has to be
    // current before the code runs.
    scene.setAsCurrent();
    ScriptAsm s;
    s.pushF(2.5f);
    // The operand of after is the distance past the block. The run jumps there at once and sets
    // field 1, while the block, closed by its own end instruction, waits for its time.
    size_t block = s.forward(E_OP_AFTER);
    s.pushI(7).toField(0).op(E_OP_END);
    s.land(block);
    s.pushI(1).toField(1);
    Fnct* f = fx.addFunction("later", T_VOID, s);
    EXPECT_EQ(fx.run(f), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 0);
    EXPECT_EQ(fx.fieldInt(1), 1);
    ASSERT_EQ(scene.eventSys.pendingCount(), 1);
    // The delay is 2.5. After 2.0 the block is still waiting; another 1.0 brings the total to 3.0
    // and it runs once and leaves the queue.
    scene.eventSys.update(2.0f);
    EXPECT_EQ(fx.fieldInt(0), 0);
    scene.eventSys.update(1.0f);
    EXPECT_EQ(fx.fieldInt(0), 7);
    EXPECT_EQ(scene.eventSys.pendingCount(), 0);
    EXPECT_EQ(fx.actor->stackPointer, fx.actor->dataStackBegin());

    // A block that shifts or yields cannot run as an `after` block.
    fx.script->shiftTargets.add(ShiftTarget{0, 0});
    ScriptAsm sh;
    sh.pushF(0.0f);
    size_t b2 = sh.forward(E_OP_AFTER);
    sh.op(E_OP_SHIFT0).x(0).op(E_OP_END);
    sh.land(b2);
    Fnct* g = fx.addFunction("shifty", T_VOID, sh);
    EXPECT_FATAL(fx.run(g), "tester: 'shift' with 'after' is not supported.");
    ScriptAsm y;
    y.pushF(0.0f);
    size_t b3 = y.forward(E_OP_AFTER);
    y.op(E_OP_YIELD).op(E_OP_END);
    y.land(b3);
    fx.actor->resetActivePathAndStacks(false);
    fx.actor->activeStates[0] = fx.script;
    fx.actor->activeStateCount = 1;
    Fnct* h = fx.addFunction("yieldy", T_VOID, y);
    EXPECT_FATAL(fx.run(h), "tester: 'yield' with 'after' is not supported.");
    // The scene is a local of this test, so the static pointer must not outlive it.
    eScene::currentScene = nullptr;
}

namespace
{
// A gadget that answers one status and counts what reaches it.
class ProbeGadget : public Gadget
{
    E_TYPE(ProbeGadget)
public:
    // The answer shows what arrived: a packed float comes back times ten, so 1.5 gives 15, and
    // anything else gives 5. Neither is 0, so the 0 that the interpreter gives for a null target
    // or value cannot be mistaken for an answer.
    int getStatus(const eString& name, eObject* value) override
    {
        ++asked;
        lastName = name;
        if (value && value->instanceOf(&eFloat::_TypeInfo))
            return int(numberIn(value) * 10.0f);
        return 5;
    }
    int vhandler(eMsg* msg) override
    {
        ++received;
        lastName = msg->name;
        return 1;
    }
    int asked = 0;
    int received = 0;
    eString lastName;
};
} // namespace

E_TYPE_IMPL(ProbeGadget, Gadget, 0xFFFFFFFFu, TYPE_CLASS, eObject::handler, nullptr, 0)

TEST(Interpreter, StatusAndSendWithNullTargetsAndValues)
{
    ScriptFixture fx;
    eRef<ProbeGadget> probe(new ProbeGadget());
    // The actor's list gets its own reference, while probe keeps the gadget reachable for the
    // checks at the end. As the first entry it is the one that get_gadget 0 finds.
    fx.actor->gadgets.add(eRef<Gadget>(probe.get()));
    int name = Script::addString("hit");
    // The opcode of a status or send is its base plus the kind of value it packs; the bare base
    // carries no value. The target is pushed before the value.
    ScriptAsm s;
    // send-f2 to null takes three cells and sends nothing: the marker below
    // stays on top.
    s.pushI(42).op(E_OP_PUSH_0).pushF(1).pushF(2).op(int(E_OP_SEND) + MSGV_F2).x(name).toField(0);
    // status-r with a null value gives 0 and asks nobody.
    s.op(E_OP_GET_GADGET).x(0).op(E_OP_PUSH_0).op(int(E_OP_STATUS) + MSGV_REF).x(name).toField(1);
    // status-v to null gives 0; status-f asks with the packed float.
    s.op(E_OP_PUSH_0).op(E_OP_STATUS).x(name).toField(2);
    s.op(E_OP_GET_GADGET).x(0).pushF(1.5f).op(int(E_OP_STATUS) + MSGV_F).x(name).toField(3);
    // send-s packs the text.
    s.op(E_OP_GET_GADGET).x(0).op(E_OP_PUSH_T).x(name).op(int(E_OP_SEND) + MSGV_STR).x(name);
    Fnct* f = fx.addFunction("talk", T_VOID, s);
    EXPECT_EQ(fx.run(f), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 42);
    EXPECT_EQ(fx.fieldInt(1), 0);
    EXPECT_EQ(fx.fieldInt(2), 0);
    EXPECT_EQ(fx.fieldInt(3), 15);
    // Three status requests are made, but the null target and the null value are settled before
    // the gadget is reached. Likewise only one of the two sends arrives.
    EXPECT_EQ(probe->asked, 1);
    EXPECT_EQ(probe->received, 1);
    EXPECT_EQ(probe->lastName, "hit");
    // The packed text went with the message.
    probe->lastName = eString();
    // The string serves as both message name and text. With the probe's copy cleared, the pool's
    // reference should be the only one left; a higher count would mean that the push or the
    // message kept one.
    EXPECT_EQ(Script::_stringPool[name].buffer()->refCount, 1);
}

TEST(Interpreter, ArraysStayInsideTheirBounds)
{
    ScriptFixture fx;
    ExtType* intType = stdExtType(T_INT);
    ExtType* strType = stdExtType(T_STR);
    // The shared list holds only the test's two types while it runs; the
    // records in it before are put back, not dropped (they would be lost).
    struct Restore
    {
        // The list is copied before it is changed, and the destructor puts it back however the
        // test ends.
        eArray<ExtType*> kept = scriptTypeList();
        ~Restore() { scriptTypeList() = kept; }
    } restore;
    // Here empty() clears the list. The two types must then land at positions 0 and 1, which are
    // the operands given to new_array below.
    scriptTypeList().empty();
    scriptTypeList().add(intType);
    scriptTypeList().add(strType);
    int hello = Script::addString("hello");
    ScriptAsm s;
    // int[] a = new int[5]; a[-1], a[5] read 0; a[2] = 9 stores.
    s.pushI(5).op(E_OP_NEW_ARRAY).x(0).op(E_OP_STORE_R).x(16);
    // A store expects the value first, then the index, with the array on top. The next line stores
    // 77 at index 5 of a five-element array, which must be dropped without an error.
    s.pushI(9).pushI(2).op(E_OP_LOAD_R).x(16).op(E_OP_PUT_ARRAY);
    s.pushI(77).pushI(5).op(E_OP_LOAD_R).x(16).op(E_OP_PUT_ARRAY);
    s.pushI(2).op(E_OP_LOAD_R).x(16).op(E_OP_GET_ARRAY).toField(0);
    s.pushI(-1).op(E_OP_LOAD_R).x(16).op(E_OP_GET_ARRAY).toField(1);
    s.pushI(5).op(E_OP_LOAD_R).x(16).op(E_OP_GET_ARRAY).toField(2);
    s.op(E_OP_LOAD_R).x(16).op(E_OP_ARRAY_LENGTH).toField(3);
    // The length of null is 0, while the length of an object that is not an array, here the actor,
    // is 1.
    s.op(E_OP_PUSH_0).op(E_OP_ARRAY_LENGTH).toField(4);
    s.op(E_OP_PUSH_ME).op(E_OP_ARRAY_LENGTH).toField(5);
    // str[] b = new str[-3] is empty; a store past its end releases the text.
    s.pushI(-3).op(E_OP_NEW_ARRAY).x(1).op(E_OP_STORE_R).x(17);
    s.op(E_OP_PUSH_T).x(hello).pushI(0).op(E_OP_LOAD_R).x(17).op(E_OP_PUT_ARRAY_T);
    // Reading a text outside the bounds still leaves a text cell, so pop_t has something to
    // release.
    s.pushI(0).op(E_OP_LOAD_R).x(17).op(E_OP_GET_ARRAY_T).op(E_OP_POP_T);
    s.op(E_OP_LOAD_R).x(17).op(E_OP_ARRAY_LENGTH).toField(6);
    Fnct* f = new Fnct("arrays", stdExtType(T_VOID));
    fx.keep.push_back(eRef<Fnct>(f));
    ExtType arrayType(T_ARRAY, "int[]");
    f->addLocal(&arrayType);
    f->addLocal(&arrayType);
    f->setData(s.b.data(), int(s.b.size()));
    // The count is taken after the function and its types exist, so a difference afterwards can
    // only come from objects created by the run.
    int live = eObject::_InstanceCount;
    EXPECT_EQ(fx.run(f), EXEC_DONE);
    EXPECT_EQ(fx.fieldInt(0), 9);
    EXPECT_EQ(fx.fieldInt(1), 0);
    EXPECT_EQ(fx.fieldInt(2), 0);
    EXPECT_EQ(fx.fieldInt(3), 5);
    EXPECT_EQ(fx.fieldInt(4), 0);
    EXPECT_EQ(fx.fieldInt(5), 1);
    EXPECT_EQ(fx.fieldInt(6), 0);
    // Both arrays went with the locals that held them; the text is back to
    // the pool's one reference.
    EXPECT_EQ(eObject::_InstanceCount, live);
    EXPECT_EQ(Script::_stringPool[hello].buffer()->refCount, 1);
}

TEST(Interpreter, SupportRoutines)
{
    Cell cells[6] = {};
    // The result is a pointer just past the cells written: three for a vector, none for void, four
    // for a quaternion.
    EXPECT_EQ(pushZeroResult(cells, T_VEC3F), cells + 3);
    EXPECT_EQ(pushZeroResult(cells, T_VOID), cells);
    EXPECT_EQ(pushZeroResult(cells, T_QUATF), cells + 4);
    EXPECT_EQ(cells[3].f, 1.0f);

    // clearLocals for (int, str, vec3f): five cells, the text the shared
    // empty one with one more reference.
    Fnct f("f", stdExtType(T_VOID));
    f.addRef();
    f.addLocal(stdExtType(T_INT));
    f.addLocal(stdExtType(T_STR));
    f.addLocal(stdExtType(T_VEC3F));
    // numLocals counts cells, not variables: 1 for the int, 1 for the text and 3 for the vector.
    EXPECT_EQ(f.numLocals, 5);
    // The empty text is shared by other holders, so only the change in its count can be checked,
    // not the value itself.
    int emptyCount = eString::StringBuffer::empty()->refCount;
    Cell locals[6];
    // Filling the cells with ones makes sure that the zeros found later were written by
    // clearLocals.
    for (Cell& c : locals)
        c.bits = ~0ull;
    EXPECT_EQ(f.clearLocals(locals), locals + 5);
    EXPECT_EQ(locals[1].p, eString::StringBuffer::empty());
    EXPECT_EQ(eString::StringBuffer::empty()->refCount, emptyCount + 1);
    EXPECT_EQ(locals[0].bits | locals[2].bits | locals[3].bits | locals[4].bits, 0u);
    // Releasing works from the end of the frame downwards and returns its start. It drops the
    // reference clearLocals took on the empty text, so the two must be paired.
    EXPECT_EQ(unrefArgsRefs(locals + 5, &f, false), locals);
    EXPECT_EQ(eString::StringBuffer::empty()->refCount, emptyCount);

    // Display texts.
    Fnct g("tick", stdExtType(T_VOID));
    g.addRef();
    // With index 1 the display name is a fixed one that replaces the function's own; with index 9
    // its own name is shown.
    g.index = 1;
    EXPECT_EQ(g.getDisplayName(), "<update>");
    g.index = 9;
    EXPECT_EQ(g.getDisplayName(), "tick");
    EXPECT_EQ(g.toString(), "void tick()");
    g.addArg(stdExtType(T_INT));
    g.addArg(stdExtType(T_FLOAT));
    EXPECT_EQ(g.toString(), "void tick( int, float )");
}
