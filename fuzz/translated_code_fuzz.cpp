// Checked bytecode through the translation the interpreter runs: every
// input the code checks accept is translated (a bad form is a fatal error,
// never a crash), and code that keeps to the actor's own cells (stack,
// variables, its fields, arithmetic, vector operators, jumps) runs through
// the translated form and the plain decoder under a step budget: the two end
// alike, with the same result, stack and fields.
#include "FuzzSupport.h"

#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ExecObserver.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Instructions that touch nothing but the running actor's own cells.
bool selfContained(int op)
{
    switch (op)
    {
    case E_OP_NOP:
    case E_OP_END:
    case E_OP_I2F:
    case E_OP_I2S:
    case E_OP_I2B:
    case E_OP_F2I:
    case E_OP_TOP_LOAD:
    case E_OP_TOP_STORE:
    case E_OP_SWAP:
    case E_OP_DUP:
    case E_OP_POP:
    case E_OP_POP2:
    case E_OP_POP3:
    case E_OP_POP4:
    case E_OP_PUSH_F:
    case E_OP_PUSH_I:
    case E_OP_PUSH_0:
    case E_OP_PUSH_I1:
    case E_OP_RETURN:
    case E_OP_LOAD:
    case E_OP_LOAD2:
    case E_OP_LOAD3:
    case E_OP_LOAD4:
    case E_OP_STORE:
    case E_OP_STORE2:
    case E_OP_STORE3:
    case E_OP_STORE4:
    case E_OP_BF:
    case E_OP_BT:
    case E_OP_B:
    case E_OP_BK:
    case E_OP_VEC_ACCESS2:
    case E_OP_VEC_ACCESS3:
    case E_OP_VEC_ACCESS4:
    case E_OP_MUL_Q3:
    case E_OP_ADD_33:
    case E_OP_SUB_33:
    case E_OP_MUL_3F:
    case E_OP_MUL_F3:
    case E_OP_DOT_33:
        return true;
    default:
        return (op >= E_OP_FDIV && op <= E_OP_IEQ);
    }
}

struct Budget
{
};

// Counts steps and stops the run at the budget.
class Stepper : public ExecObserver
{
public:
    long long steps = 0;
    long long budget;
    const Cell* lowest = nullptr; // the lowest the stack pointer was seen
    explicit Stepper(long long b) : budget(b) {}
    void step(Fnct*, int, ScriptInstance*, const Cell*, const Cell* sp) override
    {
        if (!lowest || sp < lowest)
            lowest = sp;
        if (++steps > budget)
            throw Budget();
    }
};

struct Outcome
{
    std::string fatal;
    int result = 0;
    bool stopped = false;
    int lowest = 0; // cells
    std::vector<uint64_t> cells; // the stack (of a finished run), then the fields
};

Outcome runOnce(Fnct* f, Script* script, bool translated, long long budget, int below)
{
    Outcome o;
    eRef<Actor> actor(new Actor());
    actor->setScript(script);
    for (int i = 0; i < 8; ++i)
    {
        Cell c;
        c.bits = uint32_t(i * 3 + 1);
        actor->fields.add(c);
    }
    // Argument cells below the frame.
    actor->stackPointer = actor->dataStackBegin() + below;
    for (int i = 0; i < below; ++i)
        actor->dataStackBegin()[i].bits = uint32_t(i + 2);
    Stepper stepper(budget);
    try
    {
        ShiftInfo2 shift;
        o.result = execObserved(stepper, translated, shift, f, actor, script, false, 0);
    }
    catch (const Budget&)
    {
        o.stopped = true;
    }
    catch (const eFuzzFatal& e)
    {
        o.fatal = e.message;
    }
    // What a finished run left on the stack below the lowest point the
    // stack pointer reached (code may pop into its arguments); the cells
    // above held intermediate values, which fused records write only where
    // they are the frame's variables or a caller's.
    o.lowest = stepper.lowest ? int(stepper.lowest - actor->dataStackBegin()) : 0;
    if (o.fatal.empty() && !o.stopped)
        for (const Cell* c = actor->dataStackBegin(); c < actor->stackPointer; ++c)
            o.cells.push_back(c->bits);
    Fnct::destroyExecStack(actor);
    for (int i = 0; i < actor->fields.length(); ++i)
        o.cells.push_back(actor->fields[i].bits);
    actor->fields.empty();
    return o;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInstallFatalHandler();
    if (size < 2)
        return 0;
    static eRef<Script> script = [] {
        Script* s = new Script();
        s->name = "Fuzz";
        return eRef<Script>(s);
    }();
    eRef<Fnct> f(new Fnct("fuzz", stdExtType(T_VOID)));
    // The first two bytes choose the frame: argument and local cells.
    const int args = data[0] % 17;
    for (int i = 0; i < args; ++i)
        f->addArg(stdExtType(T_INT));
    for (int i = 0; i < data[1] % 9; ++i)
        f->addLocal(stdExtType(T_VEC3F));
    bool checked = false;
    fuzzRun([&] {
        f->setData(data + 2, int(size - 2));
        checked = true;
    });
    if (!checked)
        return 0;
    for (const unsigned char *p = f->code, *end = f->code + f->length; p < end; p += instructionLength(p, end))
        if (!selfContained(*p))
            return 0;
    const long long budget = 5000;
    Outcome plain = runOnce(f, script, false, budget, args);
    if (plain.stopped)
        return 0; // the translated form would stop elsewhere: fewer steps
    Outcome fast = runOnce(f, script, true, budget, args);
    // The stack cells both runs kept, then the fields.
    const size_t fields = 8;
    const size_t kept = size_t(std::min(plain.lowest, fast.lowest));
    auto same = [&] {
        if (plain.cells.size() != fast.cells.size())
            return false;
        const size_t stack = plain.cells.size() - (plain.cells.size() >= fields ? fields : 0);
        for (size_t i = 0; i < plain.cells.size(); ++i)
            if ((i < std::min(kept, stack) || i >= stack) && plain.cells[i] != fast.cells[i])
                return false;
        return true;
    };
    if (fast.stopped || fast.fatal != plain.fatal || fast.result != plain.result || !same())
        std::abort();
    return 0;
}
