// Fnct: one compiled script function (a state's lifecycle block, an ordinary
// function or a handler's code) and the interpreter that runs it inside an
// actor. The function holds no run-time state: every activation lives in the
// actor's stacks, so one function runs in many actors at once and an
// execution can be suspended and resumed.
#pragma once

#include "engine/core/EventSys.h"
#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"
#include "engine/script/vm/Cell.h"
#include "engine/script/vm/ExtType.h"

#include <iosfwd>

class ScriptInstance;
class CodeAction2;
class State;
class StateRecord;
class Script;

// A shift request, filled by the shift instructions for the state machine.
struct ShiftInfo2
{
    unsigned short target = 0;
    unsigned short using_ = 0; // the common ancestor state
    float param = 0.0f;
    unsigned char byteParam1 = 0;
    unsigned char byteParam2 = 0;
    unsigned char count = 0;
};

// Results of Fnct::exec besides a shift's parameter count (0-3).
enum
{
    EXEC_DONE = -1,
    EXEC_SUSPENDED = -2,
    EXEC_ABORTED = -3
};

// Function slots 0-6: the standard blocks of a state.
enum
{
    FN_ENTER = 0,
    FN_UPDATE = 1,
    FN_LEAVE = 2,
    FN_BEGIN_SESSION = 3,
    FN_END_SESSION = 4,
    FN_RESTART_SESSION = 5,
    FN_STATECODE = 6,
    FN_FIRST_ORDINARY = 7,
    FN_HANDLER_A = 0xFFFE,
    FN_HANDLER_B = 0xFFFF
};

extern const char* const _StdFnDescription[7];

class Fnct : public eRefCounter, public eExecable
{
public:
    enum : unsigned short
    {
        FLAG_NOT_COMPILED = 0x20
    };

    Fnct(const eString& name, ExtType* retType);
    ~Fnct() override;

    eString toString() override;
    eString getArgsAsString() const;
    // The name every diagnostic uses: the block name for slots 0-6.
    eString getDisplayName() const;

    // Copies the code. Its instructions, operands and jump targets are
    // checked here, so the interpreter decodes without bounds checks: code
    // that does not hold is a fatal error naming the function.
    void setData(const unsigned char* code, int length);

    // Writes the locals' initial values from p on (the empty text for str
    // and wstr, zeros otherwise); returns the cell behind them.
    Cell* clearLocals(Cell* p) const;
    int computeNumArgsCells() const;
    int getRetType() const { return retType ? retType->_type : T_VOID; }
    int getNumArgs() const { return args.length(); }

    // Adds an argument or local and keeps numLocals in step.
    void addArg(ExtType* t) { args.add(t); }
    void addLocal(ExtType* t);

    // The interpreter. Returns EXEC_DONE, EXEC_SUSPENDED, EXEC_ABORTED or
    // the parameter count of a requested shift (then `shift` is filled).
    static int exec(ShiftInfo2& shift, Fnct* fn, ScriptInstance* actor, State* state, bool resume, int startOffset);
    // The same interpreter decoding the bytecode as it stands, instruction
    // by instruction: the reference the translated form is held to. An
    // execution suspended by one of the two resumes only in the same one.
    static int execPlain(ShiftInfo2& shift, Fnct* fn, ScriptInstance* actor, State* state, bool resume,
                         int startOffset);
    // Runs an `after` block that fell due; key packs (offset << 12) | state.
    void immediateExec(eObject* actor, eObject* key) override;
    // Throws away a suspended execution, releasing its cells.
    static void destroyExecStack(ScriptInstance* actor);
    // Feeds each instruction, decoded, to the visitor; state decodes the
    // shift targets. 2 when a hook stopped the walk, else 0.
    int traverse(CodeAction2& visitor, const StateRecord* state);

    // The listing. The header: "function <type> <name>( <arg types> )".
    void dumpHeader(std::ostream& os, int indent);
    // The locals and index, then one line per instruction. script and state
    // give names in place of numbers; both may be null.
    void dump(Script* script, State* state, std::ostream& os, int indent, bool showAddresses);
    // One instruction at pos, prefixed by its offset; pos moves past it.
    void dumpSingleInstruction(Script* script, State* state, std::ostream& os, int& pos);
    // A jump distance at pos as " +d [0xTTT]" or " -d [0xTTT]".
    void dumpFJmpOfs(int& pos, std::ostream& os);
    void dumpBJmpOfs(int& pos, std::ostream& os);

    unsigned short numLocals;
    ExtType* retType;
    eString name;
    unsigned short index;
    unsigned short flags;
    eArray<ExtType*> args;
    eArray<ExtType*> locals;
    int length;
    unsigned char* code;
    // The form exec runs, made from the code by setData (see Translate.h).
    uint32_t* xcode;
    int xlength; // words
    // Taken with the translation: the argument cells, and whether any
    // argument or local is counted (a reference or a text).
    short xArgCells;
    bool xFrameCounted;
};

// Native global functions (`invoke` X).
typedef void (*NativeEntry)();
struct NativeFnct
{
    const char* name;
    NativeEntry entry; // called through the function type its row's types give
    unsigned char resultType;
    unsigned char argType;
};
extern const NativeFnct _NativeFncts[21];
