// The translated form the interpreter runs, held step by step to the plain
// decoder of the same bytecode: compiled programs run through both, and
// after every step of the translated form the plain decoder has reached the
// same instruction with the same data stack and the same actor fields.
#include "engine/script/support/CompileSupport.h"
#include "engine/script/support/ScriptAsm.h"

#include "engine/script/vm/ExecObserver.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/vm/Translate.h"

#include <climits>
#include <functional>

namespace
{
struct Step
{
    std::string fn;
    int offset;
    std::vector<Cell> stack;
    std::vector<Cell> fields;
};

// Pointers (texts, arrays, actors) are made afresh by each run: a cell holds
// the same value when both are numbers that agree or both are pointers.
bool sameCell(const Cell& a, const Cell& b)
{
    const bool pa = (a.bits >> 32) != 0, pb = (b.bits >> 32) != 0;
    return pa == pb && (pa || a.bits == b.bits);
}
bool sameCells(const std::vector<Cell>& a, const std::vector<Cell>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameCell(a[i], b[i]))
            return false;
    return true;
}

class Recorder : public ExecObserver
{
public:
    std::vector<Step> steps;
    void step(Fnct* fn, int offset, ScriptInstance* actor, const Cell* begin, const Cell* sp) override
    {
        Step s{fn->name.c_str(), offset, std::vector<Cell>(begin, sp), {}};
        if (actor)
            s.fields.assign(actor->fields.table(), actor->fields.table() + actor->fields.length());
        steps.push_back(std::move(s));
    }
};

// Runs go() to its end (resuming after each yield); its results and steps.
struct ProgramRun
{
    Recorder rec;
    std::vector<int> results;
    std::vector<Cell> fields;
    std::string fatal;
};

ProgramRun runProgram(const std::string& source, bool translated)
{
    ProgramRun r;
    CompiledScript c(source);
    EXPECT_TRUE(c.ok()) << c.fatal << c.output;
    if (!c.ok())
        return r;
    testing::internal::CaptureStdout();
    r.fatal = FATAL_TEXT({
        ShiftInfo2 shift;
        int res = execObserved(r.rec, translated, shift, c.fn("go"), c.actor, c.script, false, 0);
        r.results.push_back(res);
        for (int n = 0; res == EXEC_SUSPENDED && n < 100; ++n)
        {
            res = execObserved(r.rec, translated, shift, nullptr, c.actor, nullptr, true, 0);
            r.results.push_back(res);
        }
    });
    testing::internal::GetCapturedStdout();
    if (r.fatal != "<no fatal error>")
        Fnct::destroyExecStack(c.actor);
    r.fields.assign(c.actor->fields.table(), c.actor->fields.table() + c.actor->fields.length());
    return r;
}

std::string program(const std::string& members, const std::string& body)
{
    return "actor A {\n  int _r\n  int _q\n  float _f\n  vec3f _v\n  str _s\n  int[] _a\n" + members +
           "  latent void go() {\n" + body + "\n  }\n}\n";
}

struct Case
{
    const char* what;
    std::string source;
};

const Case kPrograms[] = {
    {"int loop with every operator",
     program("", "    int s = 1\n    int i = 0\n    while (i < 40) {\n"
                 "      s = s + i * 3 % 7 - (s / 5) + (i & 6 | 1 ^ 3) + (s << 2 >> 3)\n"
                 "      if (i <= 20 && s != 4 || i >= 30) { s = s - 1 }\n      if (i > s) { s = 2 }\n"
                 "      if (i == 7) { s = s * 2 }\n      i++\n    }\n    _r = s")},
    {"console arithmetic: wrapping, division by zero, shifts past 31",
     program("", "    int m = -2147483648\n    int z = 0\n    int k = 40\n    int n = -1\n"
                 "    _r = m / n + m % n + 5 / z + 5 % z + (m - 1) + (1 << k) + (-8 >> k) + (7 >> 33)\n"
                 "    _q = m * n + 2147483647 + 1")},
    {"float loop and comparisons",
     program("", "    float x = 0.0\n    int i = 0\n    while (i < 30) {\n      x = x * 0.5 + 1.25 - x / 3.0\n"
                 "      if (x < 1.0 || x >= 2.0) { x = x + 0.25 }\n      if (x > 1.5 && x <= 9.0) { x = x - 0.125 }\n"
                 "      if (x == 1.0 || x != 2.0) { _q = _q + 1 }\n      i++\n    }\n    _f = x")},
    {"float to int saturates, float division by zero",
     program("", "    float big = 3.0e10\n    float z = 0.0\n    _r = (int)big\n    _q = (int)(0.0 - big)\n"
                 "    _f = 1.0 / z")},
    {"recursive calls",
     program("  int fib(int n) {\n    if (n < 2) {\n      return n\n    }\n    return fib(n - 1) + fib(n - 2)\n  }\n",
             "    _r = fib(12)")},
    {"fields of the actor itself, one and three cells",
     program("", "    int i = 0\n    while (i < 10) {\n      _r = _r + i\n      _v = _v + _v * 0.5\n"
                 "      _v.y = _v.y + 1.0\n      i++\n    }\n    _f = _v % _v")},
    {"arrays and texts",
     program("", "    int[] a = {0, 0, 0, 0, 0, 0, 0, 0}\n    int i = 0\n    while (i < 20) {\n"
                 "      a[i & 7] = a[(i + 1) & 7] + i\n      i++\n    }\n    _a = a\n    _r = a[3] + $a\n"
                 "    str t = \"x\"\n    _s = t")},
    {"yields in a loop",
     program("", "    int i = 0\n    while (i < 3) {\n      _r = _r + i * 2\n      yield\n      i++\n    }")},
    {"for loop with a counter stored back",
     program("", "    int s = 0\n    for (int i = 0, i < 25, i++) {\n      if (i % 3 == 0 && s < 100) { s = s + i * 2 } "
                 "else { s = s - 1 }\n    }\n    _r = s")},
};

// How far the plain decoder may run ahead of one translated step: the
// longest sequence a fused record stands for.
constexpr size_t kLongestFused = 4;
} // namespace

TEST(TranslatedForm, EveryStepAgreesWithThePlainDecoder)
{
    for (const Case& c : kPrograms)
    {
        SCOPED_TRACE(c.what);
        ProgramRun plain = runProgram(c.source, false);
        ProgramRun fast = runProgram(c.source, true);
        EXPECT_EQ(fast.fatal, plain.fatal);
        EXPECT_EQ(fast.results, plain.results);
        EXPECT_TRUE(sameCells(fast.fields, plain.fields));
        ASSERT_FALSE(plain.rec.steps.empty());
        // The translated form takes fewer steps where it fused instructions.
        EXPECT_LE(fast.rec.steps.size(), plain.rec.steps.size());
        size_t j = 0;
        for (size_t t = 0; t < fast.rec.steps.size(); ++t)
        {
            const Step& s = fast.rec.steps[t];
            // A fused record that fell back to its own instructions shows the
            // same step twice.
            if (j > 0 && plain.rec.steps[j - 1].fn == s.fn && plain.rec.steps[j - 1].offset == s.offset &&
                sameCells(plain.rec.steps[j - 1].stack, s.stack))
                continue;
            size_t k = j;
            while (k < plain.rec.steps.size() && k < j + kLongestFused &&
                   (plain.rec.steps[k].fn != s.fn || plain.rec.steps[k].offset != s.offset))
                ++k;
            ASSERT_TRUE(k < plain.rec.steps.size() && k < j + kLongestFused)
                << "translated step " << t << " at " << s.fn << "/" << s.offset << " has no plain step";
            EXPECT_TRUE(sameCells(plain.rec.steps[k].stack, s.stack)) << "stack at " << s.fn << "/" << s.offset;
            EXPECT_TRUE(sameCells(plain.rec.steps[k].fields, s.fields)) << "fields at " << s.fn << "/" << s.offset;
            j = k + 1;
        }
        EXPECT_LT(plain.rec.steps.size() - j, kLongestFused);
    }
}

// Near the top of the stack the fused records run their instructions one by
// one, so an overflow names the same instruction as the plain decoder does.
TEST(TranslatedForm, StackOverflowsNameTheSameInstruction)
{
    const std::string sources[] = {
        program("  int down(int n) {\n    int a = n + 1\n    return down(a * 2) + a\n  }\n", "    _r = down(1)"),
        program("  float down(float x) {\n    float y = x * 0.5 + 1.0\n    return down(y) + y\n  }\n",
                "    _f = down(1.0)"),
        program("  int down(int n) {\n    if (n < 1000) {\n      return down(n + 1)\n    }\n    return n\n  }\n",
                "    _r = down(1)"),
    };
    for (const std::string& s : sources)
    {
        ProgramRun plain = runProgram(s, false);
        ProgramRun fast = runProgram(s, true);
        EXPECT_NE(plain.fatal.find("stack overflow in"), std::string::npos) << plain.fatal;
        EXPECT_EQ(fast.fatal, plain.fatal);
    }
}

// A stack filled to a few cells below its end: each program's deepest point
// is one kind of fused record, which meets the end at every point of its
// sequence and falls back to the instruction that fails.
TEST(TranslatedForm, FusedRecordsFallBackWhereTheirChecksWouldFail)
{
    const char* bodies[] = {
        "    int i = 3\n    i = i + 1\n    _q = i",                      // load; push; op; store
        "    int i = 3\n    int j = 4\n    i = i * j\n    _q = i",         // load; load; op; store
        "    float f = 1.5\n    f = f * 2.0\n    _f = f",                  // the same on floats
        "    int i = 3\n    if (i < 5) {\n      i = 0\n    }\n    _q = i", // load; push; compare; bf
        "    int i = 3\n    int j = 4\n    if (i < j) {\n      i = 0\n    }\n    _q = i",
        "    _r = _q",                                                    // push_me; get_field / put_field
        "    int[] a = _a\n    int i = a[1]\n    _q = i",                  // load_r; get_array
        "    int[] a = _a\n    int i = 7\n    a[1] = i",                   // load_r; put_array
        "    int i = 3\n    _q = sum(i - 1)",                             // push_me; load; push; op
        "    int i = 3\n    _q = same(i)",                                // load; return
        "    _q = sum(4)",                                                // op; return
    };
    const char* members = "  int sum(int n) {\n    return n + n\n  }\n  int same(int n) {\n    return n\n  }\n";
    for (const char* body : bodies)
        for (int fill = Actor::DATA_STACK_CELLS - 6; fill < Actor::DATA_STACK_CELLS; ++fill)
        {
            std::string texts[2];
            for (int translated = 0; translated < 2; ++translated)
            {
                CompiledScript c(program(members, body));
                ASSERT_TRUE(c.ok()) << c.fatal;
                // An array the scripts do not count, so that a run stopped
                // with it on the stack leaves nothing behind.
                eRef<TArray> arr(new TArray(3, 1));
                setPtr(c.actor->fields[c.field("_a")], arr.get());
                ShiftInfo2 shift;
                c.actor->stackPointer = c.actor->dataStackBegin() + fill;
                testing::internal::CaptureStdout();
                texts[translated] = FATAL_TEXT({
                    if (translated)
                        Fnct::exec(shift, c.fn("go"), c.actor, c.script, false, 0);
                    else
                        Fnct::execPlain(shift, c.fn("go"), c.actor, c.script, false, 0);
                });
                testing::internal::GetCapturedStdout();
                c.actor->stackPointer = c.actor->dataStackBegin();
                texts[translated] += " q=" + std::to_string(c.intField("_q")) + " a=" + std::to_string(arr->data[1].i);
                c.actor->fields[c.field("_a")].bits = 0;
            }
            EXPECT_EQ(texts[1], texts[0]) << body << " filled to " << fill;
        }
}

namespace
{
// Counts the steps of a run, and the steps that start where the one before
// started: a fused record that falls back to its instructions does that.
class StepCounter : public ExecObserver
{
public:
    long steps = 0;
    long repeats = 0;
    void step(Fnct* fn, int offset, ScriptInstance*, const Cell*, const Cell*) override
    {
        ++steps;
        repeats += fn == lastFn && offset == lastOffset ? 1 : 0;
        lastFn = fn;
        lastOffset = offset;
    }

private:
    Fnct* lastFn = nullptr;
    int lastOffset = -1;
};

// Hand-made code that has popped three cells into its own variables before
// one sequence a fused record stands for: the cells the sequence writes
// above the stack pointer are the locals L3 to L5 (operands 19 to 21), as
// the instructions leave them. They are copied to L0 to L2 and from there
// into fields 0 to 2, where the runs are compared. Before the sequence L0
// is 7, L1 is 3, and the stack pointer stands at L3; each sequence leaves
// it there.
std::string poppedIntoItsVariables(const std::function<void(ScriptAsm&)>& sequence)
{
    ScriptAsm s;
    s.pushI(7).op(E_OP_STORE).x(16).pushI(3).op(E_OP_STORE).x(17);
    s.op(E_OP_POP).op(E_OP_POP).op(E_OP_POP);
    sequence(s);
    for (int k = 0; k < 3; ++k)
        s.op(E_OP_LOAD).x(19 + k).op(E_OP_STORE).x(16 + k);
    s.op(E_OP_PUSH_0).op(E_OP_PUSH_0).op(E_OP_PUSH_0);
    for (int k = 0; k < 3; ++k)
        s.op(E_OP_LOAD).x(16 + k).toField(k);
    s.op(E_OP_END);
    return std::string(s.b.begin(), s.b.end());
}

// A branch if false of distance 0, to the next instruction.
void bfToNext(ScriptAsm& s)
{
    s.land(s.forward(E_OP_BF));
}
} // namespace

// Bytecode no compiler writes, in the shapes the fuzzer finds: each runs
// on an actor through the plain decoder and the translated form, which end
// alike (the same fatal text, naming the same instruction; the same result,
// stack and fields), the translated form in no more steps than the plain
// decoder. A fused record stands for several instructions and falls back to
// them, at a step of its own, only where one of them then fails.
TEST(TranslatedForm, HandWrittenCodeEndsAsThePlainDecoderDoes)
{
    struct RawCase
    {
        const char* what;
        int args;      // int arguments below the frame
        int vecLocals; // vec3f locals
        std::string code;
    };
    const RawCase cases[] = {
        {"pushes and comparisons popping into the arguments until the stack runs out", 3, 7,
         std::string(
     "\x22\x22\x22\x22\x22\x28\x22\x22\x22\x2e\x22\x22\x7e\x8e\x78\x7a\x21\x21\x78\x7a\x8e\x8e\x8e\x8e"
     "\x7a\x01\x7a\x71\x02\x85\x8e\x8e\x71\x00\x8e\x8e\x8e\x8e\x7a\x01\x7a\x71\x02\x85\x8e\x22\x22\x22"
     "\x22\x22\x22\x22\x8e\x97\x8e\x8e\x22\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e"
     "\x8e\x22\x22\x21\x22\x22\x22\x22\x8e\x22\x22\x2a\x22\x22\x8e\x97\x8e\x8e\x22\x22\x22\x29\x22\x8e"
     "\x71\x00\x8e\x8e\x8e\x8e\x7a\x01\x7a\x71\x02\x85\x8e\x22\x22\x22\x22\x22\x22\x22\x8e\x97\x8e\x8e"
     "\x22\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x8e\x22\x22\x21\x22\x22\x22\x22"
     "\x8e\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x22\x29\x22\x8e\x71\x00\x8e\x8e"
     "\x8e\x8e\x8e\x8e\x22\x8e\x8e\x22\x22\x21\x22\x22\x22\x08\x22\x2a\x22\x22\x8e\x97\x8e\x8e\x22\x22"
     "\x22\x29\x22\x8e\x71\x00\x8e\x8e\x22\x22\x22\x22\x22\x22\x22\x22\x22\x22\x28\x22\x22\x22\x2e\x22"
     "\x22\x7e\x8e\x78\x7a\x21\x21\x78\x7a\x8e\x8e\x8e\x8e\x7a\x01\x7a\x71\x02\x85\x8e\x8e\x71\x00\x8e"
     "\x8e\x8e\x8e\x7a\x01\x7a\x71\x02\x85\x8e\x22\x22\x22\x22\x22\x22\x22\x8e\x97\x8e\x8e\x22\x22\x22"
     "\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x8e\x22\x22\x21\x22\x22\x22\x22\x8e\x22\x22"
     "\x2a\x22\x22\x8e\x97\x8e\x8e\x22\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x22\x22\x22\x22\x22\x22\x22"
     "\x22\x22\x22\x28\x22\x22\x22\x2e\x22\x22\x7e\x8e\x78\x7a\x21\x21\x78\x7a\x8e\x8e\x8e\x8e\x7a\x01"
     "\x7a\x71\x02\x85\x8e\x8e\x71\x00\x8e\x8e\x8e\x8e\x7a\x01\x7a\x71\x02\x85\x8e\x22\x22\x22\x22\x22"
     "\x22\x22\x8e\x97\x8e\x8e\x22\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x8e\x22"
     "\x22\x21\x22\x22\x22\x22\x8e\x22\x22\x29\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x22\x29"
     "\x22\x8e\x71\x00\x8e\x8e\x8e\x8e\x8e\x8e\x22\x8e\x8e\x22\x22\x21\x22\x22\x22\x22\x8e",
             429)},
        // while (L0 < 62966) { L0 += L1; L1++ } after a bf and a store that
        // pop two cells into the variables: a fused record stands for each
        // sequence of the loop. The plain decoder ends in 4,635 steps.
        {"a loop of fused sequences after code popped into its variables", 0, 6,
         std::string("\x71\x00\x2e\x11\x28\x10\x20\xf6\xf5\x00\x00\x8f\x71\x80\x10\x28\x10\x28\x11\x7e"
                     "\x2e\x10\x28\x11\x22\x7e\x2e\x11\x74\x80\x1b\x02\x2e\x11\x28\x11",
                     36)},
        {"load; push; op", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(16).pushI(5).op(E_OP_ISUB).op(E_OP_POP);
         })},
        {"load; load; op", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(16).op(E_OP_LOAD).x(17).op(E_OP_IMUL).op(E_OP_POP);
         })},
        {"push; op", 0, 2,
         poppedIntoItsVariables([](ScriptAsm& s) { s.pushI(9).pushI(4).op(E_OP_IADD).op(E_OP_POP); })},
        {"op; store", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.pushI(9).pushI(4).op(E_OP_SWAP).op(E_OP_ISUB).op(E_OP_STORE).x(18);
         })},
        {"load; push; op; store", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(16).pushI(5).op(E_OP_IADD).op(E_OP_STORE).x(21);
         })},
        {"load; load; op; store", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(16).op(E_OP_LOAD).x(17).op(E_OP_IADD).op(E_OP_STORE).x(21);
         })},
        {"load; push; compare; bf", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(16).pushI(5).op(E_OP_ILT);
             bfToNext(s);
         })},
        {"load; load; compare; bf", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_LOAD).x(17).op(E_OP_LOAD).x(16).op(E_OP_ILT);
             bfToNext(s);
         })},
        {"compare; bf", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.pushI(9).pushI(4).op(E_OP_SWAP).op(E_OP_IGT);
             bfToNext(s);
         })},
        {"push_me; load; push; op", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.op(E_OP_PUSH_ME).op(E_OP_LOAD).x(16).pushI(5).op(E_OP_IADD).op(E_OP_POP).op(E_OP_POP_R);
         })},
        {"push_me; put_field", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) { s.pushI(6).toField(5); })},
        // L2 holds no array: the element read is 0, the write is dropped.
        {"load_r; get_array", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.pushI(1).pushI(99).op(E_OP_POP).op(E_OP_LOAD_R).x(18).op(E_OP_GET_ARRAY).op(E_OP_POP);
         })},
        {"load_r; put_array", 0, 2, poppedIntoItsVariables([](ScriptAsm& s) {
             s.pushI(5).pushI(1).pushI(99).op(E_OP_POP).op(E_OP_LOAD_R).x(18).op(E_OP_PUT_ARRAY);
         })},
    };
    for (const RawCase& rc : cases)
    {
        SCOPED_TRACE(rc.what);
        std::string texts[2];
        long steps[2] = {0, 0}, repeats[2] = {0, 0};
        bool fatal = false;
        for (int translated = 0; translated < 2; ++translated)
        {
            ScriptFixture fx(0);
            eRef<Fnct> f(new Fnct("raw", stdExtType(T_VOID)));
            for (int i = 0; i < rc.args; ++i)
                f->addArg(stdExtType(T_INT));
            for (int i = 0; i < rc.vecLocals; ++i)
                f->addLocal(stdExtType(T_VEC3F));
            f->setData(reinterpret_cast<const unsigned char*>(rc.code.data()), int(rc.code.size()));
            for (int i = 0; i < 8; ++i)
            {
                Cell c;
                c.bits = uint32_t(i * 3 + 1);
                fx.actor->fields.add(c);
            }
            Cell* begin = fx.actor->dataStackBegin();
            for (int i = 0; i < rc.args; ++i)
                begin[i].bits = uint32_t(i + 2);
            fx.actor->stackPointer = begin + rc.args;
            int result = 0;
            StepCounter counter;
            testing::internal::CaptureStdout();
            const std::string fatalText = FATAL_TEXT({
                ShiftInfo2 shift;
                result = execObserved(counter, translated != 0, shift, f, fx.actor, fx.script, false, 0);
            });
            testing::internal::GetCapturedStdout();
            steps[translated] = counter.steps;
            repeats[translated] = counter.repeats;
            fatal = fatal || fatalText != "<no fatal error>";
            // The running actor, which code may leave in a cell, is made
            // afresh by each run.
            auto shown = [&](const Cell& c) {
                return c.p == static_cast<void*>(fx.actor.get()) ? std::string("me") : std::to_string(c.bits);
            };
            texts[translated] = fatalText + " result=" + std::to_string(result);
            if (fatalText == "<no fatal error>")
                for (const Cell* c = begin; c < fx.actor->stackPointer; ++c)
                    texts[translated] += " " + shown(*c);
            Fnct::destroyExecStack(fx.actor);
            for (int i = 0; i < fx.actor->fields.length(); ++i)
                texts[translated] += " f" + shown(fx.actor->fields[i]);
            fx.actor->fields.empty();
        }
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_LE(steps[1], steps[0]);
        EXPECT_LE(repeats[1], repeats[0] + (fatal ? 1 : 0));
    }
}

// Each function carries its translated form, one header per instruction
// with the instruction's offset, and a closing header at the code's length.
TEST(TranslatedForm, MapsBackToTheBytecode)
{
    CompiledScript c(program("", "    int s = 0\n    int i = 0\n    while (i < 5) {\n      s = s + i\n      i++\n    }\n"
                                 "    _r = s"));
    ASSERT_TRUE(c.ok()) << c.fatal;
    Fnct* f = c.fn("go");
    ASSERT_NE(f->xcode, nullptr);
    EXPECT_EQ(f->xcode[f->xlength - 1], uint32_t(f->length) << XOP_BITS);
    // Every instruction start is reached by the offset walk, and names itself.
    int fused = 0, inside = -1;
    for (const unsigned char* p = f->code; p < f->code + f->length; p += instructionLength(p, f->code + f->length))
    {
        if (inside < 0 && instructionLength(p, f->code + f->length) > 1)
            inside = int(p - f->code) + 1;
        const uint32_t* r = translatedAt(f, int(p - f->code));
        EXPECT_EQ(int(*r >> XOP_BITS), int(p - f->code));
        fused += (*r & XOP_MASK) >= 256 ? 1 : 0;
    }
    EXPECT_GT(fused, 0);
    EXPECT_EQ(translatedAt(f, f->length), f->xcode + f->xlength - 1);
    EXPECT_FATAL(translatedAt(f, inside), "go: code offset " + std::to_string(inside) + " is not an instruction.");
    EXPECT_EQ(translatedBytes(f), size_t(f->xlength) * 4);
}

// Code the checks never saw does not run; a jump outside the code cannot be
// translated.
TEST(TranslatedForm, UncheckedCodeIsRefused)
{
    ScriptAsm s;
    s.op(E_OP_PUSH_I1).op(E_OP_BF).x(40);
    eRef<Fnct> fn(new Fnct("raw", stdExtType(T_VOID)));
    fn->code = new unsigned char[s.b.size() + 1];
    std::memcpy(fn->code, s.b.data(), s.b.size());
    fn->length = int(s.b.size());
    EXPECT_FATAL(translateFnct(fn), "raw: bad translated code at 1.");
    EXPECT_FATAL(translatedCode(fn), "raw: code that was never checked cannot run.");
}
