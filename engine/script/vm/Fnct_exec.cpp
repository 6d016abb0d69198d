// The interpreter: one loop over the code of the running activation, on the
// owning actor's data and frame stacks.

#include "engine/script/vm/Fnct.h"

#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Quat.h"
#include "engine/scene/Scene.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/ExecDiag.h"
#include "engine/script/vm/ExecObserver.h"
#include "engine/script/vm/FnctSupport.h"
#include "engine/core/Gadget.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/vm/Translate.h"
#include "engine/script/vm/ValuePrint.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/classes/State.h"

#include <climits>
#include <cmath>
#include <cstring>

// Computed goto (a GNU extension) where the compiler has it; a switch
// elsewhere.
#if defined(__GNUC__)
#define ENGINE_THREADED_DISPATCH 1
#else
#define ENGINE_THREADED_DISPATCH 0
#endif

namespace
{
// The eight values of a running activation, as a frame saves them; pc and
// end point into the form of the code the interpreter runs (Code::Unit).
// vars, the end of the frame's variables (base + the function's locals), is
// derived, not saved.
template <class Unit> struct Activation
{
    // The running function. Its type lists and numLocals say how the cells around base are laid
    // out and how they are released.
    Fnct* fn;
    // The state the code runs for. It need not be the actor's innermost active state: a call on
    // the running actor itself keeps the caller's state.
    State* state;
    // The first local. The arguments lie directly below it and, for a function called by the
    // interpreter, the target actor's cell below those.
    Cell* base;
    const Unit* pc;
    // Points at the closing record itself. The interpreter reads E_OP_BAD there and takes it as
    // the end of the function; E_OP_BAD at another place is an error.
    const Unit* end;
    ScriptInstance* actor;
    Script* script;
    // The first free cell, so sp[-1] is the top of the stack.
    Cell* sp;
    Cell* vars;
};

// The caller must know that a frame is there; nothing is tested. A frame keeps pc and end as byte
// pointers whatever the form of the code, so it has to be popped with the same C that pushed it.
// Otherwise word positions would be read as bytes, or the other way round.
template <class C> inline Activation<typename C::Unit> popFrame(ScriptInstance* owner)
{
    const ExecFrame& f = *--owner->frameTop;
    return {f.fn, f.state, f.base, reinterpret_cast<const typename C::Unit*>(f.pc),
            reinterpret_cast<const typename C::Unit*>(f.end), f.actor, f.script, f.sp,
            f.base + (f.fn ? f.fn->numLocals : 0)};
}
// Does not test for room. PUSH_FRAME compares frameTop with the end of the frame array before it
// comes here.
template <class Unit> inline void pushFrame(ScriptInstance* owner, const Activation<Unit>& a)
{
    *owner->frameTop++ = {a.fn, a.state, a.base, reinterpret_cast<const unsigned char*>(a.pc),
                          reinterpret_cast<const unsigned char*>(a.end), a.actor, a.script, a.sp};
}

// The bytecode read as it stands: operands decoded where they are used.
struct PlainCode
{
    typedef unsigned char Unit;
    // A function without code bytes gets the one-unit array below. With length 0, begin and end
    // then coincide and the run ends at its first step.
    static const Unit* begin(const Fnct* f) { return f->code ? f->code : emptyCode(); }
    static const Unit* end(const Fnct* f) { return begin(f) + f->length; }
    static const Unit* at(const Fnct* f, int offset) { return begin(f) + offset; }
    // Here the position is its own offset, so the result is right in the middle of an instruction
    // too, unlike in the translated form.
    static int offsetOf(const Fnct* f, const Unit* p) { return int(p - begin(f)); }
    static const unsigned char* bytes(const Fnct*, const Unit* p) { return p; }
    static int op(const Unit*& p) { return *p++; }
    static int index(const Unit*& p) { return readIndex(p); }
    static uint32_t imm(const Unit*& p) { return readImm32(p); }
    static int byte(const Unit*& p) { return *p++; }
    static float param(const Unit*& p) { return readShiftParam(p); }
    // The byte behind the code is E_OP_BAD, which ends it.
    static const Unit* emptyCode()
    {
        static const Unit none[1] = {E_OP_BAD};
        return none;
    }
};

// The translated form: one word per opcode (its internal opcode and its
// bytecode offset) and one per operand, decoded; jumps count words.
struct ThreadedCode
{
    typedef uint32_t Unit;
    static const Unit* begin(const Fnct* f) { return f->xcode ? f->xcode : translatedCode(f); }
    // xlength counts the closing record, whose one word is the last, hence the minus 1.
    static const Unit* end(const Fnct* f) { return f->xcode ? f->xcode + f->xlength - 1 : translatedEnd(f); }
    static const Unit* at(const Fnct* f, int offset)
    {
        // A run mostly starts at the top: the first record, where the search
        // would stop at once.
        if (offset == 0 && f->xcode && f->xlength > 1 && (*f->xcode >> XOP_BITS) == 0)
            return f->xcode;
        return translatedAt(f, offset);
    }
    // A record's first word holds the offset above XOP_BITS and the opcode below. An operand word
    // holds no offset, so the result means something just where p stands on the first word of a
    // record.
    static int offsetOf(const Fnct*, const Unit* p) { return int(*p >> XOP_BITS); }
    static const unsigned char* bytes(const Fnct* f, const Unit* p)
    {
        return PlainCode::begin(f) + offsetOf(f, p);
    }
    static int op(const Unit*& p) { return int(*p++ & XOP_MASK); }
    static int index(const Unit*& p) { return int(*p++); }
    static uint32_t imm(const Unit*& p) { return *p++; }
    static int byte(const Unit*& p) { return int(*p++); }
    static float param(const Unit*& p)
    {
        // The operand word holds the float's bits, so it is copied rather than converted.
        float v;
        std::memcpy(&v, p++, 4);
        return v;
    }
};

template <class C, class A>
[[noreturn]] __attribute__((noinline, cold)) void stackOverflow(ScriptInstance* owner, A a, const typename C::Unit* at)
{
    // The dump has to come first, because errorf does not return. A missing actor or script is
    // reported with an empty name instead of being followed.
    dumpExecCtx(owner, a.state, a.fn, C::bytes(a.fn, a.pc), C::bytes(a.fn, a.end), owner, a.base, a.sp, a.actor,
                a.state, a.fn, false);
    eString actorName = a.actor ? a.actor->getFullName() : eString();
    eString stateName = getStateName(a.actor, a.state);
    eString scriptName = a.script ? a.script->getName() : eString();
    errorf("stack overflow in '%s'/%i at %i.\nin actor %s\nin state %s\nin script %s\n",
           getFnctName(a.fn).c_str(), a.fn ? a.fn->index : 0, C::offsetOf(a.fn, at), actorName.c_str(),
           stateName.c_str(), scriptName.c_str());
}

template <class C, class A>
[[noreturn]] __attribute__((noinline, cold)) void badOperand(A a, const typename C::Unit* at, const char* what,
                                                             int value)
{
    // The reported position is the start of the instruction, passed separately because pc has
    // already moved over operands by the time a check fails.
    errorf("%s: %s %i out of range in '%s' at %i.", a.actor ? a.actor->getName().c_str() : "", what, value,
           getFnctName(a.fn).c_str(), C::offsetOf(a.fn, at));
}

inline int32_t shiftLeft(int32_t a, int32_t b)
{
    // The count is taken modulo 64, and 32 to 63 shift out all bits. 1 shifted by 33 gives 0, by
    // 64 gives 1 again, and by -1 gives 0, because -1 becomes 63. The shift itself is made
    // unsigned, as shifting into the sign bit must not overflow.
    uint32_t n = uint32_t(b) & 63;
    return n >= 32 ? 0 : int32_t(uint32_t(a) << n);
}
inline int32_t shiftRight(int32_t a, int32_t b)
{
    // The count is reduced as in shiftLeft, but the sign is kept: -8 shifted by 40 gives -1 and 8
    // shifted by 40 gives 0. Without the test for 32, C++ would leave the result undefined.
    uint32_t n = uint32_t(b) & 63;
    return n >= 32 ? (a < 0 ? -1 : 0) : (a >> n);
}
inline int32_t divide(int32_t a, int32_t b)
{
    // A script dividing by zero gets 0 instead of stopping the program.
    if (b == 0)
        return 0;
    // The true quotient, 2147483648, does not fit an int32_t, and the hardware division may trap
    // on it; the result wraps back to INT32_MIN.
    if (a == INT32_MIN && b == -1)
        return INT32_MIN;
    return a / b;
}
inline int32_t remainder(int32_t a, int32_t b)
{
    // The second case has the true remainder 0, but computing it with % would overflow just as the
    // division does.
    if (b == 0 || (a == INT32_MIN && b == -1))
        return 0;
    return a % b;
}

// The cell a binary operator leaves (as its instruction computes it).
template <int OP> inline uint64_t evalBin(Cell x, Cell y)
{
    Cell r;
    const int32_t a = x.i, b = y.i;
    const float f = x.f, g = y.f;
    // Sum, difference and product are made in unsigned arithmetic, so they wrap around: 2147483647
    // + 1 gives -2147483648.
    if constexpr (OP == E_OP_IADD)
        setInt(r, int32_t(uint32_t(a) + uint32_t(b)));
    else if constexpr (OP == E_OP_ISUB)
        setInt(r, int32_t(uint32_t(a) - uint32_t(b)));
    else if constexpr (OP == E_OP_IMUL)
        setInt(r, int32_t(uint32_t(a) * uint32_t(b)));
    else if constexpr (OP == E_OP_IDIV)
        setInt(r, divide(a, b));
    else if constexpr (OP == E_OP_IREM)
        setInt(r, remainder(a, b));
    else if constexpr (OP == E_OP_IAND)
        setInt(r, a & b);
    else if constexpr (OP == E_OP_IOR)
        setInt(r, a | b);
    else if constexpr (OP == E_OP_IXOR)
        setInt(r, a ^ b);
    else if constexpr (OP == E_OP_ISHR || OP == E_OP_ISAR)
        setInt(r, shiftRight(a, b));
    else if constexpr (OP == E_OP_ISAL)
        setInt(r, shiftLeft(a, b));
    else if constexpr (OP == E_OP_FADD)
        setFloat(r, f + g);
    else if constexpr (OP == E_OP_FSUB)
        setFloat(r, f - g);
    else if constexpr (OP == E_OP_FMUL)
        setFloat(r, f * g);
    else if constexpr (OP == E_OP_FDIV)
        setFloat(r, f / g);
    else if constexpr (OP == E_OP_FREM)
        setFloat(r, float(std::fmod(double(f), double(g))));
    else if constexpr (OP == E_OP_ILT)
        setInt(r, a < b);
    else if constexpr (OP == E_OP_ILE)
        setInt(r, a <= b);
    else if constexpr (OP == E_OP_IGT)
        setInt(r, a > b);
    else if constexpr (OP == E_OP_IGE)
        setInt(r, a >= b);
    else if constexpr (OP == E_OP_INE)
        setInt(r, a != b);
    else if constexpr (OP == E_OP_IEQ)
        setInt(r, a == b);
    else if constexpr (OP == E_OP_FLT)
        setInt(r, f < g);
    else if constexpr (OP == E_OP_FLE)
        setInt(r, f <= g);
    else if constexpr (OP == E_OP_FGT)
        setInt(r, f > g);
    else if constexpr (OP == E_OP_FGE)
        setInt(r, f >= g);
    else if constexpr (OP == E_OP_FNE)
        setInt(r, f != g);
    else
    {
        // An operator that is not in the list stops the build here instead of being computed as a
        // float equality.
        static_assert(OP == E_OP_FEQ, "a binary operator");
        setInt(r, f == g);
    }
    return r.bits;
}
inline Cell bitsCell(uint32_t v)
{
    // Fills the upper half of the cell with zeros, as push_i and push_f do, so that tests of the
    // whole cell see the same bits either way.
    Cell c;
    c.bits = v;
    return c;
}

// A fused "load; load or push; op" made through the stack's own cells, as
// its instructions make it: the first operand goes to sp[0], the second is
// read after that and goes to sp[1], the result replaces the first. Where
// code has popped into its variables those cells are variables (one of
// them may be an operand's own), and they end as the instructions leave
// them.
template <int OP> [[gnu::always_inline]] inline void binInCells(Cell* sp, const Cell* x, const Cell* y)
{
    sp[0] = *x;
    // If y points at sp[0], it reads the copy written by the line above, as the second load of the
    // plain sequence would. Reading both operands first would give another result in that case.
    sp[1] = *y;
    sp[0].bits = evalBin<OP>(sp[0], sp[1]);
}

// The state the code runs for is still active at its level (or is a base
// state of the one that is).
template <class A> [[gnu::always_inline]] inline bool stateStillActive(const A& a)
{
    // Code that runs without a state or an actor cannot be left by a shift, so it counts as
    // active.
    if (!a.state || !a.actor)
        return true;
    // A state's depth is its index among the active states. With two active states, levels 0 and 1
    // are in use, and a state of depth 2 is no longer active.
    int level = a.state->depth;
    if (level >= a.actor->activeStateCount)
        return false;
    // Most often the state itself is the active one at its level.
    State* active = a.actor->activeStates[level];
    // The second test allows for inherited states: code may run for a base state while a state
    // derived from it is the active one at that level.
    return active == a.state || stateIsTheOrSuperStateOf(a.state, active, a.script);
}

// Object counting as cellRefObj and cellUnrefObj do it, inline: the hot
// paths (push_me, a call's return) would otherwise make two calls through
// the shared library's tables for each count.
inline void refObj(const Cell& c)
{
    eRefCounter* o = cellObj(c);
    // Objects the script does not manage are passed over here and in unrefObj alike, so the two
    // stay balanced only if the managed flag does not change while a cell holds the object.
    if (o && o->isScriptManaged())
        o->addRef();
}
inline void unrefObj(const Cell& c)
{
    eRefCounter* o = cellObj(c);
    if (o && o->isScriptManaged())
        o->release();
}

// The state an actor's function slots are looked up in (its innermost
// active state, else its script), as ScriptInstance::getCurrentState has it.
inline State* currentStateOf(const ScriptInstance* actor)
{
    if (actor->activeStateCount > 0)
        return actor->activeStates[actor->activeStateCount - 1];
    // The actor decides for itself when no state is active.
    return actor->getCurrentState();
}

// A call of the running actor's own function found through its current
// state, which every active state is (the access check would pass).
inline bool reachedThroughCurrentState(const ScriptInstance* actor, const Fnct* callee, int slot, unsigned entry)
{
    const int n = actor->activeStateCount;
    // The callee must carry the index that belongs to the slot, because checkIfFnctIsAccessible
    // looks the function up by its index, not by the slot the call used. More levels than
    // MAX_ACTIVE_STATES would put the innermost state beyond that check's reach.
    if (n <= 0 || n > ScriptInstance::MAX_ACTIVE_STATES || callee->index - FN_FIRST_ORDINARY != slot ||
        entry == State::NO_FUNCTION)
        return false;
    // The access check stops at the first null level. A gap would keep it from getting to the
    // innermost state, so a gap sends the call through the full check.
    for (int i = 0; i < n; ++i)
        if (!actor->activeStates[i])
            return false;
    return true;
}

// Releases a returning call's locals, arguments and target cell; the cell
// its result goes to.
inline Cell* releaseFrame(Cell* base, Fnct* fn)
{
    // A function with counted cells goes through the walk by types. Otherwise the cells need no
    // look at all and just the target actor is released.
    if (fn->xFrameCounted)
        return unrefArgsRefs(base + fn->numLocals, fn, true);
    // With two argument cells and base at cell 10, the arguments are 8 and 9 and the target is 7.
    // The result will overwrite that cell, so its reference is dropped first.
    Cell* target = base - fn->xArgCells - 1;
    unrefObj(*target);
    return target;
}

// A called function's locals at their initial values: zeros unless a text
// is among them.
inline Cell* clearFrame(const Fnct* fn, Cell* base)
{
    // A counted frame needs its locals set by type: a text variable must hold a text from the
    // start, because storing into it releases the old one.
    if (fn->xFrameCounted)
        return fn->clearLocals(base);
    for (int i = 0; i < fn->numLocals; ++i)
        base[i].bits = 0;
    // The cell behind the locals is where the function's own stack use begins.
    return base + fn->numLocals;
}

template <class A> void releaseLocals(const A& a)
{
    // Runs upward from the first local, with a null type taking no cells. The arguments below base
    // are left alone; this serves the outermost function, whose arguments were put there by the
    // code that started the run.
    Cell* p = a.base;
    for (ExtType* t : a.fn->locals)
    {
        int code = t ? t->_type : T_VOID;
        releaseTyped(*p, code);
        p += typeWidth(code);
    }
}

template <class C, bool Observed>
int execCode(ShiftInfo2& shift, Fnct* fn, ScriptInstance* owner, State* state, bool resume, int startOffset,
             ExecObserver* observer)
{
    // Runs one function, and those it calls, until the outermost ends, yields, shifts or loses its
    // state. The return value is EXEC_DONE, EXEC_SUSPENDED or EXEC_ABORTED, or for a shift its
    // number of parameters, 0 to 3, with the target left in `shift`. Calls between functions do
    // not recurse in C++: they push a frame on the owner's frame stack and go on in the same loop,
    // even when the callee belongs to another actor.
    typedef Activation<typename C::Unit> Act;
    Act a;
    // The number of frames that were on the stack before this run. Frames above it are callers
    // inside this run; at this depth the running function is the outermost.
    int entryDepth;
    // Off for a start at an offset above 0, as immediateExec makes for the block of an `after`.
    // Such a block runs to its end even when its state has been left, and cannot be aborted.
    const bool checks = resume || startOffset == 0;
    // The stacks and their limits are the owner's throughout, also while the code of another actor
    // runs.
    Cell* const stackBegin = owner->dataStackBegin();
    Cell* const stackEnd = owner->dataStackEnd();
    ExecFrame* const framesEnd = owner->frames + ScriptInstance::FRAME_STACK_FRAMES;

    if (resume)
    {
        // With no saved frame there is nothing to go on with, and the actor counts as finished.
        if (owner->frameTop == owner->frames)
            return EXEC_DONE;
        a = popFrame<C>(owner);
        // A resumed run takes over the frames that remain, since they are the callers of the
        // function that yielded.
        entryDepth = 0;
    }
    else
    {
        if (!fn)
            return EXEC_DONE;
        // An offset equal to the length is allowed: it starts at the closing record and ends at
        // once.
        if (startOffset < 0 || startOffset > fn->length)
            errorf("%s: code offset %i outside the code.", getFnctName(fn).c_str(), startOffset);
        a.fn = fn;
        a.state = state;
        a.pc = C::at(fn, startOffset);
        a.end = C::end(fn);
        a.actor = owner;
        a.script = owner->script;
        // The arguments are expected directly below the owner's stack pointer, already pushed.
        // They are not copied; the new frame just begins above them.
        a.base = owner->stackPointer;
        a.sp = a.base;
        a.vars = a.base + fn->numLocals;
        // A translated function carries its argument cells and how its
        // locals start, as a call inside the interpreter reads them.
        const int argCells = fn->xcode ? fn->xArgCells : fn->computeNumArgsCells();
        // Without this check, reads of arguments could go below the beginning of the stack.
        if (a.base - stackBegin < argCells)
            errorf("%s: %i argument cells expected below the frame.", getFnctName(fn).c_str(), argCells);
        // The locals are written without a check of their own, so the room for them is tested
        // first.
        if (stackEnd - a.base < fn->numLocals)
            stackOverflow<C>(owner, a, a.pc);
        a.sp = fn->xcode ? clearFrame(fn, a.base) : fn->clearLocals(a.base);
        // Frames of a run that is still in progress further out stay below this mark and are not
        // touched by the unwinding here.
        entryDepth = owner->frameDepth();
    }

// Room for n more cells, checked where an instruction pushes more than one.
#define NEED(n)                                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (stackEnd - a.sp < (n))                                                                                     \
            stackOverflow<C>(owner, a, at);                                                                               \
    } while (0)
// n cells must lie on the stack above its first cell.
#define HAVE(n)                                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (a.sp - stackBegin < (n))                                                                                   \
            badOperand<C>(a, at, "stack depth", int(n));                                                                  \
    } while (0)
// The frame must be saved before the activation is changed for the callee, and the limit is tested
// before the write.
#define PUSH_FRAME()                                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        if (owner->frameTop == framesEnd)                                                                              \
            stackOverflow<C>(owner, a, at);                                                                               \
        pushFrame(owner, a);                                                                                           \
    } while (0)

// The start of each instruction: the observer, the opcode, the check that
// one more cell fits on the stack (the closing record pushes nothing).
#define BEGIN_STEP()                                                                                                   \
    at = a.pc;                                                                                                         \
    if constexpr (Observed)                                                                                            \
        observer->step(a.fn, C::offsetOf(a.fn, at), a.actor, stackBegin, a.sp);                                        \
    op = C::op(a.pc);                                                                                                  \
    if (a.sp >= stackEnd && (op != E_OP_BAD || at != a.end)) [[unlikely]]                                              \
        stackOverflow<C>(owner, a, at);
#if ENGINE_THREADED_DISPATCH
    // Direct dispatch: the frequent instructions end by jumping straight to
    // the next one's code; the rest go through the switch.
    static void* labels[XOP_MASK + 1];
    // The labels are addresses inside this instance of the template, so each instance fills its
    // own table on its first run. The flag is set at the end, after the last entry is in place.
    static bool labelsReady = false;
    if (!labelsReady)
    {
        // Starting with the switch for the whole table means that an opcode without a label, an
        // unknown one included, still gets to the switch, whose default case reports it.
        for (void*& l : labels)
            l = &&viaSwitch;
        // These ranges rely on the opcodes of one to four cells being consecutive, as the width is
        // later computed from the opcode.
        for (int o = E_OP_LOAD; o <= E_OP_LOAD4; ++o)
            labels[o] = &&xLoad;
        for (int o = E_OP_STORE; o <= E_OP_STORE4; ++o)
            labels[o] = &&xStore;
        labels[E_OP_PUSH_I] = labels[E_OP_PUSH_F] = &&xPush;
        labels[E_OP_PUSH_0] = &&xPush0;
        labels[E_OP_PUSH_I1] = &&xPush1;
        labels[E_OP_PUSH_ME] = labels[E_OP_GET_OBJ] = &&xPushMe;
        labels[E_OP_BF] = &&xBf;
        labels[E_OP_BT] = &&xBt;
        labels[E_OP_B] = &&xB;
        labels[E_OP_BK] = &&xBk;
        labels[E_OP_FN_INVOKE] = &&xFnInvoke;
        labels[E_OP_RETURN] = &&xReturn;
        labels[E_OP_LOAD_T] = &&xLoadT;
        labels[E_OP_STORE_T] = &&xStoreT;
        labels[E_OP_PUSH_T] = &&xPushT;
        labels[E_OP_GET_GLOBAL_GADGET] = &&xGlobalGadget;
        labels[E_OP_INVOKE_STACK_MEMBER] = &&xInvokeMember;
#define X_LABELS(n, code)                                                                                              \
    labels[code] = &&xBin##n;                                                                                          \
    labels[xopOf(XF_LK, n)] = &&xLK##n;                                                                                \
    labels[xopOf(XF_LL, n)] = &&xLL##n;                                                                                \
    labels[xopOf(XF_K, n)] = &&xK##n;                                                                                  \
    labels[xopOf(XF_OPS, n)] = &&xOPS##n;                                                                              \
    labels[xopOf(XF_LKS, n)] = &&xLKS##n;                                                                              \
    labels[xopOf(XF_LLS, n)] = &&xLLS##n;                                                                              \
    labels[xopOf(XF_OP_RET, n)] = &&xOPR##n;                                                                           \
    labels[xopOf(XF_ME_LK, n)] = &&xMLK##n;
        // Each binary operator has a number n that forms both its label names and its fused
        // opcodes. A number that disagreed with the xBin labels further down would run another
        // operator's code.
        X_BINOPS(X_LABELS)
#undef X_LABELS
#define X_LABELS(n)                                                                                                    \
    labels[xopOf(XF_LK_BF, n)] = &&xLKBF##n;                                                                           \
    labels[xopOf(XF_LL_BF, n)] = &&xLLBF##n;                                                                           \
    labels[xopOf(XF_OP_BF, n)] = &&xOPBF##n;
        X_LABELS(16) X_LABELS(17) X_LABELS(18) X_LABELS(19) X_LABELS(20) X_LABELS(21)
        X_LABELS(22) X_LABELS(23) X_LABELS(24) X_LABELS(25) X_LABELS(26) X_LABELS(27)
#undef X_LABELS
        labels[X_ME_GETF] = &&xMeGet;
        labels[X_ME_PUTF] = &&xMePut;
        labels[X_LR_GETA] = &&xGetA;
        labels[X_LR_PUTA] = &&xPutA;
        labels[X_LOAD_RET] = &&xLoadRet;
        labels[X_GG_INVOKE] = &&xGlobalInvoke;
        labels[E_OP_STORE_T0] = &&xStoreT0;
        labels[E_OP_NOP] = &&xNop;
        labelsReady = true;
    }
// Repeats the start of a step at the end of an instruction, so the same checks are made on this
// way as at the top of the loop.
#define NEXT()                                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        BEGIN_STEP()                                                                                                   \
        goto* labels[op];                                                                                              \
    } while (0)
#define XLABEL(name) name:
#else
// Here NEXT just leaves the switch, and the loop starts the next step. It therefore must not stand
// inside a loop of the instruction's own.
#define NEXT() break
#define XLABEL(name)
#endif

    // The start of the current instruction. Error reports give its position, and the fused records
    // count their words from it because pc has already moved on.
    const typename C::Unit* at;
    int op;
    for (;;)
    {
        // Reached on entry and whenever an instruction leaves the switch by break or continue. The
        // label behind it is for instructions whose step has already been started by NEXT.
        BEGIN_STEP()
#if ENGINE_THREADED_DISPATCH
    viaSwitch:
#endif
        switch (op)
        {
        case E_OP_BAD:
            if (at != a.end)
                errorf("unknown op 0x%02X", op);
            // Behind the last instruction: a called function returns the
            // zero of its type; the outermost one is done.
            if (owner->frameDepth() > entryDepth)
            {
                // The callee's values are kept aside, since popping the frame overwrites the
                // activation that is needed to release the callee's cells.
                Act callee = a;
                a = popFrame<C>(owner);
                Cell* dst = unrefArgsRefs(callee.base + callee.fn->numLocals, callee.fn, true);
                a.sp = pushZeroResult(dst, callee.fn->getRetType());
                continue;
            }
            releaseLocals(a);
            // The owner's pointer goes back to where the run began, with the arguments still below
            // it.
            owner->stackPointer = a.base;
            return EXEC_DONE;
        case E_OP_NOP:
            XLABEL(xNop)
            NEXT();
        case E_OP_END:
        {
            // Only `after` blocks end so, and they are never called; should a
            // called function end, its callers' frames are not left behind.
            Act cur = a;
            // The frames are taken one at a time: the current function's cells go, then its caller
            // becomes the current function. The outermost one is released after the loop, without
            // its arguments.
            while (owner->frameDepth() > entryDepth)
            {
                unrefArgsRefs(cur.base + cur.fn->numLocals, cur.fn, true);
                cur = popFrame<C>(owner);
            }
            releaseLocals(cur);
            owner->stackPointer = cur.base;
            return EXEC_DONE;
        }

        case E_OP_SHIFT0:
        case E_OP_SHIFT1:
        case E_OP_SHIFT2:
        case E_OP_SHIFT3:
        {
            int x = C::index(a.pc);
            ShiftInfo2 info;
            // The number of parameters is the distance from E_OP_SHIFT0. The operands follow in a
            // fixed order: target index, float, first byte, second byte.
            info.count = (unsigned char)(op - E_OP_SHIFT0);
            if (op >= E_OP_SHIFT1)
                info.param = C::param(a.pc);
            if (op >= E_OP_SHIFT2)
                info.byteParam1 = (unsigned char)C::byte(a.pc);
            if (op >= E_OP_SHIFT3)
                info.byteParam2 = (unsigned char)C::byte(a.pc);
            // The operand indexes the shift table of the state found through the function's slot.
            // The state the code runs for may be nested in that one and have a different table.
            State* decl = findStateForFnct(a.actor, a.state, a.fn);
            if (!decl || x >= decl->shiftTargets.length())
                badOperand<C>(a, at, "shift target", x);
            info.target = decl->shiftTargets[x].target;
            info.using_ = decl->shiftTargets[x].using_;
            // Filled in before the unwinding, because both ways out need it: State::shift below,
            // or the code that called this run.
            shift = info;
            ScriptInstance* shifter = a.actor;
            Act cur = a;
            bool resumed = false;
            // Suppose actor A's code calls f of actor B, f calls g of B, and g shifts. The first
            // round releases g and finds a caller of the same actor, so f is dropped too. The
            // second round finds A: f's cells go, a zero takes the place of its result, B shifts,
            // and A's code goes on behind its call.
            while (owner->frameDepth() > entryDepth)
            {
                Act caller = popFrame<C>(owner);
                Cell* dst = unrefArgsRefs(cur.base + cur.fn->numLocals, cur.fn, true);
                if (caller.actor == shifter)
                {
                    cur = caller;
                    continue;
                }
                // A function of the shifting actor called from another
                // actor's code: that actor shifts now, the caller goes on
                // with a zero result.
                caller.sp = pushZeroResult(dst, cur.fn->getRetType());
                State::shift(cur.state, shift, shifter);
                a = caller;
                resumed = true;
                break;
            }
            // Leaves the switch with the other actor's activation in place, so its next
            // instruction follows.
            if (resumed)
                break;
            // Each function of this run belonged to the shifting actor. The shift itself is left
            // to the caller, which is told by the result of 0 to 3.
            releaseLocals(cur);
            owner->stackPointer = cur.base;
            return info.count;
        }

        case E_OP_I2F:
            setFloat(a.sp[-1], float(a.sp[-1].i));
            break;
        case E_OP_I2S:
            // Keeps the low 16 bits with their sign: 40000 becomes -25536. The cell still holds a
            // full int. E_OP_I2B does the same with 8 bits, so 200 becomes -56.
            setInt(a.sp[-1], int16_t(a.sp[-1].i));
            break;
        case E_OP_I2B:
            setInt(a.sp[-1], int8_t(a.sp[-1].i));
            break;
        case E_OP_F2I:
            setInt(a.sp[-1], eFloatToInt(a.sp[-1].f));
            break;
        case E_OP_T2W:
        {
            auto* b = static_cast<eString::StringBuffer*>(a.sp[-1].p);
            eStringW w(eString::adopt(b));
            eStringW::StringBuffer* wb = w.buffer();
            // The local string drops its reference at the end of the block. The extra count
            // belongs to the stack cell, and without it the cell would point at a freed buffer.
            // The narrow text's reference was taken over by adopt and goes the same way.
            wb->refCount++;
            setPtr(a.sp[-1], wb);
            break;
        }

        case E_OP_INVOKE:
        {
            int x = C::index(a.pc);
            if (x >= 20 || !_NativeFncts[x].entry)
                badOperand<C>(a, at, "native function", x);
            const NativeFnct& row = _NativeFncts[x];
            // The gadget and object codes are called with the same signature as a plain reference,
            // so they are folded into one case.
            int argT = row.argType, resT = row.resultType;
            if (argT >= T_GADGET && argT <= T_OBJECT)
                argT = T_REF;
            if (resT >= T_GADGET && resT <= T_OBJECT)
                resT = T_REF;
            Cell arg{};
            if (argT != T_VOID)
            {
                HAVE(1);
                arg = *--a.sp;
            }
            // Native code may start another run on this actor, and such a run puts its frame at
            // the owner's stack pointer. It therefore has to be up to date, with the argument
            // already popped.
            owner->stackPointer = a.sp;
            // Compared after the call: a different depth means that the actor's frames were
            // changed meanwhile, for instance by destroyExecStack.
            int depth = owner->frameDepth();
            // The state has to be active before the call too. Just then does a failed test
            // afterwards mean that the call itself left the state.
            if (checks && !stateStillActive(a))
                extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
            // Results by kind; the argument goes by its own.
            Cell res{};
            switch (argT)
            {
            case T_FLOAT:
                if (resT == T_FLOAT)
                    setFloat(res, reinterpret_cast<float (*)(float)>(row.entry)(arg.f));
                else
                    reinterpret_cast<void (*)(float)>(row.entry)(arg.f);
                break;
            case T_STR:
            case T_WSTR:
            {
                // The adopted text takes over the cell's reference and drops it at the end of the
                // block, after the call, so no release is written out here.
                if (argT == T_WSTR)
                {
                    eStringW text = eStringW::adopt(static_cast<eStringW::StringBuffer*>(arg.p));
                    reinterpret_cast<void (*)(const eStringW&)>(row.entry)(text);
                }
                else
                {
                    eString text = eString::adopt(static_cast<eString::StringBuffer*>(arg.p));
                    if (resT == T_WSTR)
                    {
                        eStringW r = reinterpret_cast<eStringW (*)(const eString&)>(row.entry)(text);
                        // One count for the result cell, because the local string gives up its own
                        // when the block ends.
                        r.buffer()->refCount++;
                        setPtr(res, r.buffer());
                    }
                    else
                        reinterpret_cast<void (*)(const eString&)>(row.entry)(text);
                }
                break;
            }
            case T_REF:
                reinterpret_cast<void (*)(eRefCounter*)>(row.entry)(cellObj(arg));
                // The stack's reference is held until the native function is back, so the object
                // cannot go away under it.
                unrefObj(arg);
                break;
            default:
                reinterpret_cast<void (*)(int)>(row.entry)(arg.i);
                break;
            }
            // The push depends on the declared result alone. A call form that returns nothing
            // leaves the zero cell, and the stack depth still matches the declaration.
            if (resT != T_VOID)
                *a.sp++ = res;
            // After a call-out the code may go on just if its state is still active and the frames
            // are as they were; otherwise the activation would work on cells that are no longer
            // its own.
            if (checks && (!stateStillActive(a) || owner->frameDepth() != depth))
                goto abort;
            break;
        }

        case E_OP_FN_INVOKE:
            XLABEL(xFnInvoke)
        {
            int slot = C::index(a.pc);
            int n = C::index(a.pc);
            int type = C::byte(a.pc);
            // The target lies below its n argument cells, so n + 1 cells must be there before it
            // is read.
            HAVE(n + 1);
            ScriptInstance* target = static_cast<ScriptInstance*>(a.sp[-n - 1].p);
            Fnct* callee = nullptr;
            State* calleeState = nullptr;
            if (target)
            {
                // The slot is looked up in the target's current state, so the same call can run
                // different functions as the target changes state.
                calleeState = currentStateOf(target);
                Script* ts = target->script;
                unsigned entry = State::NO_FUNCTION;
                if (calleeState && ts && slot < calleeState->functionSlots.length())
                {
                    entry = calleeState->functionSlots[slot];
                    // Compared as unsigned, so an entry beyond the function list means that there
                    // is nothing to call.
                    callee = entry < unsigned(ts->functions.length()) ? ts->functions[int(entry)].get() : nullptr;
                }
                // A call on the running actor has two rules of its own: the function must be
                // reachable from an active state, and it runs for the caller's state rather than
                // for the innermost one.
                if (callee && target == a.actor)
                {
                    if (!reachedThroughCurrentState(a.actor, callee, slot, entry) &&
                        !checkIfFnctIsAccessible(a.actor, a.state, callee))
                        callee = nullptr;
                    calleeState = a.state;
                }
                // The callee's frame is released by its own argument types. If the caller had
                // pushed a different number of cells, that release would miss the target cell.
                if (callee && (callee->xcode ? callee->xArgCells : callee->computeNumArgsCells()) != n)
                    badOperand<C>(a, at, "argument cells", n);
            }
            if (!callee)
            {
                // A null target (or nothing to call): the call is dropped
                // and the caller gets a zero; the target's reference goes.
                unrefObj(a.sp[-n - 1]);
                a.sp -= n + 1;
                // Four cells is the widest zero, that of a quaternion. The room is tested after
                // the call's cells are gone, as they can be used again.
                NEED(4);
                a.sp = pushZeroResult(a.sp, type);
                break;
            }
            if (a.actor->actorFlags & ScriptInstance::DUMP_MESSAGES)
            {
                if (target == a.actor)
                    dprintf("calling fn \"%s\".%s(...) (from .%s(...)\n", target->getName().c_str(),
                            getFnctName(callee).c_str(), getFnctName(a.fn).c_str());
                else
                    dprintf("calling fn \"%s\".%s(...) (from \"%s\".%s(...)\n", target->getName().c_str(),
                            getFnctName(callee).c_str(), a.actor->getName().c_str(), getFnctName(a.fn).c_str());
            }
            // Saves the caller with pc already behind the call, so popping the frame continues
            // there. The sp it saves still covers target and arguments; a return replaces it with
            // the cell behind the result.
            PUSH_FRAME();
            a.fn = callee;
            a.state = calleeState;
            // The argument cells become the callee's by position: they lie directly below its
            // base, so variable operands reach them with negative distances.
            a.base = a.sp;
            a.vars = a.base + callee->numLocals;
            a.actor = target;
            a.script = target->script;
            a.pc = C::begin(callee);
            a.end = C::end(callee);
            NEED(callee->numLocals);
            a.sp = clearFrame(callee, a.base);
            NEXT();
        }

        case E_OP_INVOKE_STACK_MEMBER:
            XLABEL(xInvokeMember)
        {
            int x = C::index(a.pc);
            if (x >= g_nativeMembers.fncts.length())
                badOperand<C>(a, at, "native member", x);
            const NativeMemberFnct& f = g_nativeMembers.fncts[x];
            // Here the object lies on top and the arguments below it, the other way round from a
            // call of a script function.
            HAVE(1 + f.argCells());
            Cell obj = *--a.sp;
            owner->stackPointer = a.sp;
            int depth = owner->frameDepth();
            if (checks && !stateStillActive(a))
                extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
            if (obj.p)
            {
                // The result goes where the arguments were, but a call without arguments can still
                // return up to four cells, so room is made sure of first.
                NEED(4);
                a.sp = f.call(static_cast<eObject*>(obj.p), a.sp);
                // Released after the call, since this may be the last reference to the object that
                // was running.
                unrefObj(obj);
            }
            else
            {
                // A null object still uses up its arguments and leaves a zero of the declared
                // result type, code 0. The code that follows finds the same stack depth as after a
                // real call.
                a.sp = unrefNativeMemberArgs(a.sp, f);
                NEED(4);
                a.sp = pushZeroResult(a.sp, f.typeCode(0));
            }
            if (checks && (!stateStillActive(a) || owner->frameDepth() != depth))
                goto abort;
            NEXT();
        }

        case E_OP_PUSH_ME:
        case E_OP_GET_OBJ:
            XLABEL(xPushMe)
            setPtr(*a.sp, a.actor);
            // The cell holds a counted reference to the running actor, which the instruction that
            // takes the cell gives back.
            refObj(*a.sp++);
            NEXT();
        case E_OP_TOP_LOAD_R:
        case E_OP_TOP_LOAD_T:
        case E_OP_TOP_LOAD:
        {
            int n = C::index(a.pc);
            // The distance counts down from the top, 1 being the top cell. 0 would read the free
            // cell above the stack.
            if (n < 1)
                badOperand<C>(a, at, "stack depth", n);
            HAVE(n);
            *a.sp = a.sp[-n];
            // The copy is a second holder of the object or text, so it needs a count of its own;
            // plain values need none.
            if (op == E_OP_TOP_LOAD_R)
                refObj(*a.sp);
            else if (op == E_OP_TOP_LOAD_T)
                cellRefText(*a.sp);
            ++a.sp;
            break;
        }
        case E_OP_TOP_STORE_R:
        case E_OP_TOP_STORE_T:
        case E_OP_TOP_STORE:
        {
            int n = C::index(a.pc);
            if (n < 1)
                badOperand<C>(a, at, "stack depth", n);
            HAVE(n + 1);
            Cell v = *--a.sp;
            // The value is popped first, so a distance of 1 means the cell that lay directly under
            // it.
            Cell& dst = a.sp[-n];
            // The old content goes and the popped reference moves in without a new count. If both
            // are the same object, the popped cell's own reference keeps it alive in between.
            if (op == E_OP_TOP_STORE_R)
                unrefObj(dst);
            else if (op == E_OP_TOP_STORE_T)
                cellUnrefText(dst);
            dst = v;
            break;
        }
        case E_OP_SWAP:
        {
            HAVE(2);
            // Both cells keep their references, so nothing is counted; swapping two cells of one
            // wide value would tear it apart.
            Cell t = a.sp[-1];
            a.sp[-1] = a.sp[-2];
            a.sp[-2] = t;
            break;
        }
        case E_OP_DUP_R:
            HAVE(1);
            *a.sp = a.sp[-1];
            refObj(*a.sp++);
            break;
        case E_OP_DUP:
            HAVE(1);
            *a.sp = a.sp[-1];
            ++a.sp;
            break;
        case E_OP_POP_R:
            HAVE(1);
            unrefObj(*--a.sp);
            break;
        case E_OP_POP_T:
            HAVE(1);
            cellUnrefText(*--a.sp);
            break;
        case E_OP_POP:
        case E_OP_POP2:
        case E_OP_POP3:
        case E_OP_POP4:
            HAVE(op - E_OP_POP + 1);
            // One to four cells by opcode, without release. Counted cells have pop instructions of
            // their own.
            a.sp -= op - E_OP_POP + 1;
            break;
        case E_OP_PUSH_F:
        case E_OP_PUSH_I:
            XLABEL(xPush)
            a.sp->bits = C::imm(a.pc);
            ++a.sp;
            NEXT();
        case E_OP_PUSH_0:
            XLABEL(xPush0)
            (a.sp++)->bits = 0;
            NEXT();
        case E_OP_PUSH_I1:
            XLABEL(xPush1)
            setInt(*a.sp++, 1);
            NEXT();
        case E_OP_PUSH_T:
            XLABEL(xPushT)
        {
            int x = C::index(a.pc);
            if (x >= Script::_stringPool.length())
                badOperand<C>(a, at, "string", x);
            eString::StringBuffer* text = Script::_stringPool[x].buffer();
            // The pool keeps its own reference. This one is for the cell, so popping the cell does
            // not free a text the pool still needs.
            text->mkRef();
            setPtr(*a.sp++, text);
            NEXT();
        }

        case E_OP_RETURN:
        returnStep:
            XLABEL(xReturn)
        {
            // Fused records jump to the label above after they have set `at` and pc as if this
            // record had been dispatched.
            int w = typeWidth(a.fn->getRetType());
            if (owner->frameDepth() == entryDepth)
            {
                // The outermost function's value is dropped.
                if (a.sp - a.base >= w && w > 0)
                    releaseTyped(a.sp[-w], a.fn->getRetType());
                releaseLocals(a);
                owner->stackPointer = a.base;
                return EXEC_DONE;
            }
            HAVE(w);
            Act callee = a;
            // The result still lies on top of the finished frame. It holds its own references, so
            // releasing locals and arguments cannot free what is being returned.
            Cell* res = a.sp - w;
            a = popFrame<C>(owner);
            // With target at cell 7, arguments at 8 and 9, one local at 10 and an int result at
            // 11, the result is copied to cell 7 and sp becomes 8. To the caller it looks as if
            // the call's cells had turned into the result.
            Cell* dst = releaseFrame(callee.base, callee.fn);
            for (int i = 0; i < w; ++i)
                dst[i] = res[i];
            a.sp = dst + w;
            NEXT();
        }

        case E_OP_STORE_T0:
            XLABEL(xStoreT0)
        {
            // Operands of variables are stored with 16 added. 16 is the first local, while 15 is
            // the cell directly below base, the last argument cell.
            Cell& v = a.base[C::index(a.pc) - 16];
            cellUnrefText(v);
            eString::StringBuffer* empty = eString::StringBuffer::empty();
            // The empty text is one shared buffer, so the variable takes a count on it like
            // another holder.
            empty->mkRef();
            setPtr(v, empty);
            NEXT();
        }
        case E_OP_LOAD_R:
            *a.sp = a.base[C::index(a.pc) - 16];
            // The variable keeps its reference, so the copy on the stack needs its own.
            refObj(*a.sp++);
            break;
        case E_OP_LOAD_T:
            XLABEL(xLoadT)
            *a.sp = a.base[C::index(a.pc) - 16];
            cellRefText(*a.sp++);
            NEXT();
        case E_OP_LOAD:
        case E_OP_LOAD2:
        case E_OP_LOAD3:
        case E_OP_LOAD4:
            XLABEL(xLoad)
            {
                const Cell* v = a.base + (C::index(a.pc) - 16);
                int w = op - E_OP_LOAD + 1;
                // The start of the step made sure of a single cell, which is not enough for the
                // wider loads.
                NEED(w);
                for (int i = 0; i < w; ++i)
                    *a.sp++ = v[i];
            }
            NEXT();
        case E_OP_STORE_R:
        {
            Cell& v = a.base[C::index(a.pc) - 16];
            HAVE(1);
            // The popped cell brings its reference into the variable, and the old object is
            // released after that. Storing the object the variable already holds thus works, and a
            // release that runs further code finds the variable already changed.
            Cell old = v;
            v = *--a.sp;
            unrefObj(old);
            break;
        }
        case E_OP_STORE_T:
            XLABEL(xStoreT)
        {
            Cell& v = a.base[C::index(a.pc) - 16];
            HAVE(1);
            // Same order as for objects: first the new text is in place, then the old one is given
            // up.
            Cell old = v;
            v = *--a.sp;
            cellUnrefText(old);
            NEXT();
        }
        case E_OP_STORE:
        case E_OP_STORE2:
        case E_OP_STORE3:
        case E_OP_STORE4:
            XLABEL(xStore)
            {
                Cell* v = a.base + (C::index(a.pc) - 16);
                int w = op - E_OP_STORE + 1;
                HAVE(w);
                // The lowest popped cell goes to the lowest variable cell, so a vector keeps the
                // order in which LOAD copied it.
                a.sp -= w;
                for (int i = 0; i < w; ++i)
                    v[i] = a.sp[i];
            }
            NEXT();

        case E_OP_GET_FIELD_R:
        case E_OP_GET_FIELD_T:
        case E_OP_GET_FIELD:
        case E_OP_GET_FIELD2:
        case E_OP_GET_FIELD3:
        case E_OP_GET_FIELD4:
        {
            int k = C::index(a.pc);
            // The object and text forms have opcodes below E_OP_GET_FIELD and take one cell; the
            // plain forms take one to four by their distance from it.
            int w = op >= E_OP_GET_FIELD ? op - E_OP_GET_FIELD + 1 : 1;
            HAVE(1);
            Cell actorCell = *--a.sp;
            ScriptInstance* obj = static_cast<ScriptInstance*>(actorCell.p);
            // Tested after the actor cell was popped, as the first field cell goes into its place.
            NEED(w);
            if (!obj)
            {
                // A null actor reads the empty value of the field's kind.
                if (op == E_OP_GET_FIELD_T)
                    setEmptyText(*a.sp++, false);
                else
                    for (int i = 0; i < w; ++i)
                        (a.sp++)->bits = 0;
                break;
            }
            // A field outside the actor's table is an error, not a zero: the code was made for
            // another layout.
            if (k + w > obj->fields.length())
                badOperand<C>(a, at, "field", k);
            const Cell* f = obj->fields.table() + k;
            for (int i = 0; i < w; ++i)
                *a.sp++ = f[i];
            // The field's new reference has to be taken before the actor is let go. If that was
            // the last reference to the actor, its fields could go with it.
            if (op == E_OP_GET_FIELD_R)
                refObj(a.sp[-1]);
            else if (op == E_OP_GET_FIELD_T)
                cellRefText(a.sp[-1]);
            unrefObj(actorCell);
            break;
        }
        case E_OP_PUT_FIELD_R:
        case E_OP_PUT_FIELD_T:
        case E_OP_PUT_FIELD:
        case E_OP_PUT_FIELD2:
        case E_OP_PUT_FIELD3:
        case E_OP_PUT_FIELD4:
        {
            int k = C::index(a.pc);
            int w = op >= E_OP_PUT_FIELD ? op - E_OP_PUT_FIELD + 1 : 1;
            HAVE(w + 1);
            // The actor lies on top of the value cells, which then begin at a.sp after the next
            // line.
            Cell actorCell = *--a.sp;
            a.sp -= w;
            ScriptInstance* obj = static_cast<ScriptInstance*>(actorCell.p);
            if (!obj)
            {
                // The store is dropped, and with it the value's reference.
                if (op == E_OP_PUT_FIELD_R)
                    unrefObj(a.sp[0]);
                else if (op == E_OP_PUT_FIELD_T)
                    cellUnrefText(a.sp[0]);
                break;
            }
            if (k + w > obj->fields.length())
                badOperand<C>(a, at, "field", k);
            Cell* f = obj->fields.table() + k;
            // One saved cell is enough, since the object and text forms are one cell wide and the
            // wider forms hold nothing counted.
            Cell old = f[0];
            for (int i = 0; i < w; ++i)
                f[i] = a.sp[i];
            // The value's reference moved into the field, so only the replaced one is given back,
            // after the write. The actor's own reference goes last.
            if (op == E_OP_PUT_FIELD_R)
                unrefObj(old);
            else if (op == E_OP_PUT_FIELD_T)
                cellUnrefText(old);
            unrefObj(actorCell);
            break;
        }

        case E_OP_GET_ARRAY_FIELD:
        {
            int w = C::index(a.pc);
            int f = C::index(a.pc);
            HAVE(2);
            Cell arr = *--a.sp;
            int i = (--a.sp)->i;
            TArray* t = static_cast<TArray*>(arr.p);
            Cell v{};
            // The stated width must match the array's, or the position would be computed with the
            // wrong step. For width 3, element 2 and cell 1 it is 2 * 3 + 1 = 7. A null array or a
            // bad index leaves the zero cell.
            if (t && t->inBounds(i) && f < w && w == t->width)
                v = t->data[size_t(i) * size_t(w) + size_t(f)];
            *a.sp++ = v;
            unrefObj(arr);
            break;
        }
        case E_OP_GET_ARRAY_R:
        case E_OP_GET_ARRAY_T:
        case E_OP_GET_ARRAY:
        case E_OP_GET_ARRAY2:
        case E_OP_GET_ARRAY3:
        case E_OP_GET_ARRAY4:
        {
            int w = op >= E_OP_GET_ARRAY ? op - E_OP_GET_ARRAY + 1 : 1;
            HAVE(2);
            Cell arr = *--a.sp;
            int i = (--a.sp)->i;
            TArray* t = static_cast<TArray*>(arr.p);
            NEED(w);
            // One flag covers the null array, the index out of bounds and the wrong width, so the
            // three cases read the same empty value.
            bool ok = t && t->inBounds(i) && t->width == w;
            // Text has its own branch because a zero cell is no valid text; a failed read has to
            // give the empty one.
            if (op == E_OP_GET_ARRAY_T)
            {
                if (ok)
                {
                    *a.sp = t->data[i];
                    cellRefText(*a.sp++);
                }
                else
                    setEmptyText(*a.sp++, false);
            }
            else
            {
                for (int c = 0; c < w; ++c)
                {
                    if (ok)
                        *a.sp = t->data[size_t(i) * size_t(w) + size_t(c)];
                    else
                        a.sp->bits = 0;
                    ++a.sp;
                }
                // A failed read left null, so a count is taken just for a real element, and before
                // the array is released.
                if (ok && op == E_OP_GET_ARRAY_R)
                    refObj(a.sp[-1]);
            }
            unrefObj(arr);
            break;
        }
        case E_OP_PUT_ARRAY_FIELD:
        {
            int w = C::index(a.pc);
            int f = C::index(a.pc);
            HAVE(3);
            Cell arr = *--a.sp;
            int i = (--a.sp)->i;
            // From the top down come array, index and value. The value is popped even if the store
            // is then skipped, which keeps the stack depth the same.
            Cell v = *--a.sp;
            TArray* t = static_cast<TArray*>(arr.p);
            if (t && t->inBounds(i) && f < w && w == t->width)
                t->data[size_t(i) * size_t(w) + size_t(f)] = v;
            unrefObj(arr);
            break;
        }
        case E_OP_PUT_ARRAY_R:
        case E_OP_PUT_ARRAY_T:
        case E_OP_PUT_ARRAY:
        case E_OP_PUT_ARRAY2:
        case E_OP_PUT_ARRAY3:
        case E_OP_PUT_ARRAY4:
        {
            int w = op >= E_OP_PUT_ARRAY ? op - E_OP_PUT_ARRAY + 1 : 1;
            HAVE(w + 2);
            Cell arr = *--a.sp;
            int i = (--a.sp)->i;
            a.sp -= w;
            TArray* t = static_cast<TArray*>(arr.p);
            bool ok = t && t->inBounds(i) && t->width == w;
            // The replaced element is released after the new cells are written. Where the store is
            // skipped, the value's own reference has to be given back instead, or it would stay
            // counted for good.
            if (ok)
            {
                Cell* dst = t->data + size_t(i) * size_t(w);
                Cell old = dst[0];
                for (int c = 0; c < w; ++c)
                    dst[c] = a.sp[c];
                if (op == E_OP_PUT_ARRAY_R)
                    unrefObj(old);
                else if (op == E_OP_PUT_ARRAY_T)
                    cellUnrefText(old);
            }
            else if (op == E_OP_PUT_ARRAY_R)
                unrefObj(a.sp[0]);
            else if (op == E_OP_PUT_ARRAY_T)
                cellUnrefText(a.sp[0]);
            unrefObj(arr);
            break;
        }

        case E_OP_YIELD:
            // The frame is saved with pc behind the yield, so a resumed run starts with the next
            // instruction. The callers' frames are left where they are.
            PUSH_FRAME();
            // Raised above the live cells of the suspended code, so another run on this actor
            // builds its frame over them without touching them.
            owner->stackPointer = a.sp;
            return EXEC_SUSPENDED;

        case E_OP_OWNER:
        case E_OP_SUPER:
        {
            Fnct* target = nullptr;
            State* targetState = a.state;
            if (op == E_OP_OWNER)
            {
                // Looks outward for the nearest owner with an update function of its own and runs
                // it for that owner's state, so shifts in it use the owner's view.
                for (State* s = a.state ? a.state->getOwner(a.script) : nullptr; s; s = s->getOwner(a.script))
                    if (s->standardFunctions[FN_UPDATE])
                    {
                        target = s->standardFunctions[FN_UPDATE];
                        targetState = s;
                        break;
                    }
            }
            else if (a.state)
            {
                int k = a.fn->index;
                // The search starts behind the last inherited state that still leads to the
                // running function; starting directly at the next one could find the same function
                // again and recurse without end.
                State* last = findLastCodeUser(a.script, a.state, a.fn, k);
                State* o = last ? last->getInherited() : nullptr;
                // Enter and leave functions are searched along the inheritance chain alone. The
                // others also try the owners of that base state, each with its own inheritance
                // chain, and the first hit wins.
                if (k == FN_ENTER || k == FN_LEAVE)
                {
                    for (State* s = o; s && !target; s = s->getInherited())
                        target = getStdFnOrFnct(a.script, s, k);
                }
                else
                {
                    for (State* up = o; up && !target; up = up->getOwner(a.script))
                        for (State* s = up; s && !target; s = s->getInherited())
                            target = getStdFnOrFnct(a.script, s, k);
                }
            }
            // Nothing has been pushed so far, so without a target the instruction has no effect.
            if (!target)
                break;
            NEED(1);
            // Releasing a called frame also drops a target cell below it. The running actor is
            // pushed here to be that cell.
            setPtr(*a.sp, a.actor);
            refObj(*a.sp++);
            PUSH_FRAME();
            // Actor and script stay as they are; for `super` the state stays too, so the base
            // function's shifts and checks still refer to the state that is running.
            a.fn = target;
            a.state = targetState;
            a.base = a.sp;
            a.vars = a.base + target->numLocals;
            a.pc = C::begin(target);
            a.end = C::end(target);
            NEED(target->numLocals);
            a.sp = clearFrame(target, a.base);
            break;
        }

        case E_OP_AFTER:
        {
            int len = C::index(a.pc);
            HAVE(1);
            float delay = (--a.sp)->f;
            // Taken behind the operand and before the jump, so it is the bytecode offset where the
            // block begins. It is the same number for both forms of the code, which lets either of
            // them start the block later.
            int offset = C::offsetOf(a.fn, a.pc);
            // The running code goes on behind the block, which is run separately.
            a.pc += len;
            owner->stackPointer = a.sp;
            if (checks && !stateStillActive(a))
                extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
            // The key is a number the event system hands back, never an
            // object: it is not dereferenced or counted on the way.
            uintptr_t key = (uintptr_t(offset) << 12) | uintptr_t(a.state ? a.state->index & 0xFFF : 0);
            eScene* scene = eScene::current();
            if (scene)
                scene->eventSys.schedule(a.fn, a.actor, reinterpret_cast<eObject*>(key), delay);
            else if (!(delay > 0.0f))
                a.fn->immediateExec(a.actor, reinterpret_cast<eObject*>(key));
            break;
        }

        case E_OP_GET_GADGET:
        {
            int x = C::index(a.pc);
            if (x >= a.actor->gadgets.length())
                badOperand<C>(a, at, "gadget", x);
            setPtr(*a.sp++, a.actor->gadgets[x].get());
            break;
        }
        case E_OP_GET_GLOBAL_GADGET:
            XLABEL(xGlobalGadget)
        {
            int x = C::index(a.pc);
            if (x >= theStaticPool.numGadgets())
                badOperand<C>(a, at, "global gadget", x);
            setPtr(*a.sp++, theStaticPool.getGadget(x));
            NEXT();
        }
        case E_OP_GET_NODE:
        {
            int x = C::index(a.pc);
            if (x >= a.actor->nodes.length())
                badOperand<C>(a, at, "node", x);
            setPtr(*a.sp, a.actor->nodes[x]);
            refObj(*a.sp++);
            break;
        }
        case E_OP_GET_GLOBAL_NODE:
        {
            int x = C::index(a.pc);
            if (x >= theStaticPool.numNodes())
                badOperand<C>(a, at, "global node", x);
            setPtr(*a.sp++, theStaticPool.getNode(x));
            break;
        }
        case E_OP_GET_SPECIAL:
        {
            // The operand is read just to move pc over it; the value pushed does not depend on it.
            C::index(a.pc);
            eScene* scene = eScene::current();
            // Without a scene a step of 1 is used, so code that multiplies by it still moves.
            setFloat(*a.sp++, scene ? scene->getAnimate()->getDelta() : 1.0f);
            break;
        }

        case E_OP_PRINT_I:
            HAVE(1);
            printI((--a.sp)->i);
            break;
        case E_OP_PRINT_T:
        {
            HAVE(1);
            Cell t = *--a.sp;
            const char* s = static_cast<eString::StringBuffer*>(t.p)->chars();
            // A text with exactly this content also writes the state of the interpreter to the log
            // and a warning; afterwards it is printed like other text.
            if (std::strcmp(s, "<debugBreak>") == 0)
            {
                dumpExecCtx(owner, a.state, a.fn, C::bytes(a.fn, a.pc), C::bytes(a.fn, a.end), owner, a.base, a.sp, a.actor, a.state, a.fn, true);
                warningf("<debugBreak> in '%s'", getFnctName(a.fn).c_str());
            }
            printT(eString(s));
            // The printer got a string of its own made from the characters, so the stack's
            // reference can be given back here.
            cellUnrefText(t);
            break;
        }
        case E_OP_PRINT_W:
        {
            HAVE(1);
            Cell t = *--a.sp;
            // adopt takes over the cell's reference, so the temporary string releases it and no
            // further call is needed.
            printW(eStringW::adopt(static_cast<eStringW::StringBuffer*>(t.p)));
            break;
        }
        case E_OP_PRINT_F:
            HAVE(1);
            printF((--a.sp)->f);
            break;
        case E_OP_PRINT_Z:
            HAVE(1);
            printZ((--a.sp)->i != 0);
            break;
        case E_OP_PRINT_V2:
        case E_OP_PRINT_P2:
        case E_OP_PRINT_V3:
        case E_OP_PRINT_P3:
        case E_OP_PRINT_LN:
        case E_OP_PRINT_V4:
        case E_OP_PRINT_PL:
        case E_OP_PRINT_Q:
        {
            // The number of cells follows from the kind: two for V2 and P2, three for V3, P3 and
            // LN, four for the rest.
            int n = (op == E_OP_PRINT_V2 || op == E_OP_PRINT_P2) ? 2
                    : (op == E_OP_PRINT_V3 || op == E_OP_PRINT_P3 || op == E_OP_PRINT_LN) ? 3
                                                                                                          : 4;
            HAVE(n);
            // All cells are popped first; those of the value then start at a.sp in their original
            // order.
            a.sp -= n;
            float v[4];
            for (int k = 0; k < n; ++k)
                v[k] = a.sp[k].f;
            if (n == 2)
                printV2(v);
            else if (op == E_OP_PRINT_LN)
                printLn(v);
            else if (n == 3)
                printV3(v);
            else if (op == E_OP_PRINT_PL)
                printPl(v);
            else if (op == E_OP_PRINT_Q)
                printQ(v);
            else
                printV4(v);
            break;
        }
        case E_OP_PRINT_R:
        {
            HAVE(1);
            Cell o = *--a.sp;
            // The printer takes over the stack's reference.
            printR(cellObj(o));
            break;
        }
        case E_OP_PRINT_NL:
            printNL();
            break;

        case E_OP_SIGNAL:
        {
            int x = C::index(a.pc);
            // Raising a signal may run script code on this actor, so it gets the same treatment as
            // a native call: pointer up to date, state checked before and after.
            owner->stackPointer = a.sp;
            int depth = owner->frameDepth();
            if (checks && !stateStillActive(a))
                extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
            a.actor->raiseSignal(x);
            if (checks && (!stateStillActive(a) || owner->frameDepth() != depth))
                goto abort;
            break;
        }
        case E_OP_MDL_SHOW:
        case E_OP_MDL_HIDE:
            C::byte(a.pc);
            break;

        case E_OP_BF:
            XLABEL(xBf)
            {
                // The distance counts from behind the operand, in units of the form being run:
                // bytes for the plain code, words for the translated one. The condition cell is
                // popped whether or not the jump is made.
                int d = C::index(a.pc);
                HAVE(1);
                // Tests the whole cell, not the number in it. Zero ints and null references are
                // false; a float of -0.0 has its sign bit set and counts as true.
                if ((--a.sp)->bits == 0)
                    a.pc += d;
            }
            NEXT();
        case E_OP_BT:
            XLABEL(xBt)
            {
                int d = C::index(a.pc);
                HAVE(1);
                if ((--a.sp)->bits != 0)
                    a.pc += d;
            }
            NEXT();
        case E_OP_B:
            XLABEL(xB)
            {
                int d = C::index(a.pc);
                a.pc += d;
            }
            NEXT();
        case E_OP_BK:
            XLABEL(xBk)
            {
                // The distance is subtracted from the position behind the operand, the counterpart
                // of the forward jump.
                int d = C::index(a.pc);
                a.pc -= d;
            }
            NEXT();

// The left operand was pushed first and lies lower. Both are read before the result overwrites the
// left one's cell.
#define FBIN(expr)                                                                                                     \
    {                                                                                                                  \
        HAVE(2);                                                                                                       \
        float x = a.sp[-2].f, y = a.sp[-1].f;                                                                          \
        --a.sp;                                                                                                        \
        setFloat(a.sp[-1], (expr));                                                                                    \
        NEXT();                                                                                                         \
    }
// The result takes the left operand's cell, as with the floats. The expressions passed in deal
// with overflow themselves.
#define IBIN(expr)                                                                                                     \
    {                                                                                                                  \
        HAVE(2);                                                                                                       \
        int32_t x = a.sp[-2].i, y = a.sp[-1].i;                                                                        \
        --a.sp;                                                                                                        \
        setInt(a.sp[-1], (expr));                                                                                      \
        NEXT();                                                                                                         \
    }
// Float operands, but an int result of 1 or 0, so the branches can test it like an int comparison.
#define FCMP(expr)                                                                                                     \
    {                                                                                                                  \
        HAVE(2);                                                                                                       \
        float x = a.sp[-2].f, y = a.sp[-1].f;                                                                          \
        --a.sp;                                                                                                        \
        setInt(a.sp[-1], (expr) ? 1 : 0);                                                                              \
        NEXT();                                                                                                         \
    }
        case E_OP_FDIV:
            // The number in the label is the operator's n, which the label table and the fused
            // records use too; here 14 stands for the float division.
            XLABEL(xBin14) FBIN(x / y)
        case E_OP_FMUL:
            XLABEL(xBin13) FBIN(x * y)
        case E_OP_FREM:
            // The remainder is computed in double and takes the sign of the left operand: -7.5 by
            // 2 gives -1.5.
            XLABEL(xBin15) FBIN(float(std::fmod(double(x), double(y))))
        case E_OP_FADD:
            XLABEL(xBin11) FBIN(x + y)
        case E_OP_FSUB:
            XLABEL(xBin12) FBIN(x - y)
        case E_OP_FNEG:
            HAVE(1);
            setFloat(a.sp[-1], -a.sp[-1].f);
            break;
        case E_OP_IDIV:
            XLABEL(xBin3) IBIN(divide(x, y))
        case E_OP_IMUL:
            XLABEL(xBin2) IBIN(int32_t(uint32_t(x) * uint32_t(y)))
        case E_OP_IREM:
            XLABEL(xBin4) IBIN(remainder(x, y))
        case E_OP_IADD:
            XLABEL(xBin0) IBIN(int32_t(uint32_t(x) + uint32_t(y)))
        case E_OP_ISUB:
            XLABEL(xBin1) IBIN(int32_t(uint32_t(x) - uint32_t(y)))
        case E_OP_IAND:
            XLABEL(xBin5) IBIN(x & y)
        case E_OP_IOR:
            XLABEL(xBin6) IBIN(x | y)
        case E_OP_IXOR:
            XLABEL(xBin7) IBIN(x ^ y)
        case E_OP_ISHR:
        case E_OP_ISAR:
            // Both right shifts keep the sign, so the two opcodes share one piece of code under
            // two labels.
            XLABEL(xBin8) XLABEL(xBin9) IBIN(shiftRight(x, y))
        case E_OP_ISAL:
            XLABEL(xBin10) IBIN(shiftLeft(x, y))
        case E_OP_INEG:
            HAVE(1);
            // Subtracting from an unsigned zero keeps INT32_MIN defined; it comes out as itself.
            setInt(a.sp[-1], int32_t(0u - uint32_t(a.sp[-1].i)));
            break;
        case E_OP_INOT:
            HAVE(1);
            setInt(a.sp[-1], ~a.sp[-1].i);
            break;
        case E_OP_ZNOT:
            HAVE(1);
            // Looks at the whole cell as the conditional branches do, so a negated condition and
            // the opposite branch agree.
            setInt(a.sp[-1], a.sp[-1].bits == 0 ? 1 : 0);
            break;
        case E_OP_FLT:
            XLABEL(xBin22) FCMP(x < y)
        case E_OP_FLE:
            XLABEL(xBin23) FCMP(x <= y)
        case E_OP_FGT:
            XLABEL(xBin24) FCMP(x > y)
        case E_OP_FGE:
            XLABEL(xBin25) FCMP(x >= y)
        case E_OP_FNE:
            XLABEL(xBin26) FCMP(x != y)
        case E_OP_FEQ:
            XLABEL(xBin27) FCMP(x == y)
        case E_OP_ILT:
            XLABEL(xBin16) IBIN(x < y ? 1 : 0)
        case E_OP_ILE:
            XLABEL(xBin17) IBIN(x <= y ? 1 : 0)
        case E_OP_IGT:
            XLABEL(xBin18) IBIN(x > y ? 1 : 0)
        case E_OP_IGE:
            XLABEL(xBin19) IBIN(x >= y ? 1 : 0)
        case E_OP_INE:
            XLABEL(xBin20) IBIN(x != y ? 1 : 0)
        case E_OP_IEQ:
            XLABEL(xBin21) IBIN(x == y ? 1 : 0)
        case E_OP_RNE:
        case E_OP_REQ:
        {
            HAVE(2);
            Cell y = *--a.sp;
            Cell x = a.sp[-1];
            // Compared by identity while both references are still held; afterwards both are given
            // back, as the result holds none.
            bool same = x.p == y.p;
            unrefObj(x);
            unrefObj(y);
            // For E_OP_REQ the result is `same` itself. For E_OP_RNE the left side is 0, so
            // different objects give 0 == 0 and thus 1.
            setInt(a.sp[-1], (op == E_OP_REQ) == same ? 1 : 0);
            break;
        }
        case E_OP_MUL_Q3:
        {
            HAVE(7);
            // The four cells of the quaternion lie below the three of the vector. The product is
            // complete before the first cell is overwritten, and it shrinks seven cells to three.
            Cell* q = a.sp - 7;
            eQuat quat(q[0].f, q[1].f, q[2].f, q[3].f);
            ePoint3 r = quat * ePoint3(q[4].f, q[5].f, q[6].f);
            setFloat(q[0], r.x);
            setFloat(q[1], r.y);
            setFloat(q[2], r.z);
            a.sp = q + 3;
            break;
        }
        case E_OP_ADD_33:
        case E_OP_SUB_33:
        {
            HAVE(6);
            // The right vector starts three cells above the left. Each sum or difference goes into
            // the left one's cell and the upper three are dropped.
            Cell* p = a.sp - 6;
            for (int i = 0; i < 3; ++i)
                setFloat(p[i], op == E_OP_ADD_33 ? p[i].f + p[i + 3].f : p[i].f - p[i + 3].f);
            a.sp = p + 3;
            break;
        }
        case E_OP_MUL_3F:
        {
            HAVE(4);
            Cell* p = a.sp - 4;
            // The factor lies above the vector, so the components can be scaled in place.
            float f = p[3].f;
            for (int i = 0; i < 3; ++i)
                setFloat(p[i], p[i].f * f);
            a.sp = p + 3;
            break;
        }
        case E_OP_MUL_F3:
        {
            HAVE(4);
            Cell* p = a.sp - 4;
            // The factor lies in the cell that receives the first component, so it is copied
            // first. The components then move down one cell each, in rising order, so none is
            // overwritten before it is read.
            float f = p[0].f;
            for (int i = 0; i < 3; ++i)
                setFloat(p[i], f * p[i + 1].f);
            a.sp = p + 3;
            break;
        }
        case E_OP_DOT_33:
        {
            HAVE(6);
            Cell* p = a.sp - 6;
            // Computed in full before the store, because the result replaces the first operand's
            // first cell. Six cells become one.
            float d = p[0].f * p[3].f + p[1].f * p[4].f + p[2].f * p[5].f;
            setFloat(p[0], d);
            a.sp = p + 1;
            break;
        }

        case E_OP_CAST:
        {
            int x = C::index(a.pc);
            if (x >= scriptTypeList().length())
                badOperand<C>(a, at, "type", x);
            HAVE(1);
            // A failed cast gives back the object's reference and leaves null in its cell. A null
            // object fails the test as well and stays null.
            if (!isObjectInstanceOfExtType(static_cast<eObject*>(a.sp[-1].p), scriptTypeList()[x]))
            {
                unrefObj(a.sp[-1]);
                a.sp[-1].bits = 0;
            }
            break;
        }
        case E_OP_NEW:
        {
            int x = C::index(a.pc);
            if (x >= scriptTypeList().length())
                badOperand<C>(a, at, "type", x);
            ExtType* t = scriptTypeList()[x];
            // A type without type information or factory gives null, which the next test reports
            // as an error along with objects that cannot be counted.
            eObject* o = (t && t->_typeInfo && t->_typeInfo->factory) ? t->_typeInfo->factory() : nullptr;
            if (!o || !o->instanceOf(&eRefCounter::_TypeInfo))
                errorf("%s: type %s cannot be made.", getFnctName(a.fn).c_str(), t ? t->_name.c_str() : "?");
            eRefCounter* r = static_cast<eRefCounter*>(o);
            // The managed flag has to be set before the object is handed on: refObj and unrefObj
            // ignore objects without it, and the count taken here for the stack cell would then
            // not be given back.
            r->setScriptManaged(true);
            r->addRef();
            if (t->_script && ScriptInstance::cast(r))
            {
                // Starting the new actor may run script, so the owner's stack pointer is brought
                // up to date in case a run on this actor begins meanwhile.
                owner->stackPointer = a.sp;
                ScriptInstance* na = static_cast<ScriptInstance*>(r);
                na->scriptPath = extTypeScript(t)->sourceName;
                // The script is in place before begin, restart and launch, which work on the actor
                // it has set up. The new actor is pushed for the running code after they are done.
                na->setScript(extTypeScript(t));
                na->begin();
                na->restart(nullptr);
                na->launch();
            }
            setPtr(*a.sp++, r);
            break;
        }
        case E_OP_NEW_ARRAY:
        {
            int x = C::index(a.pc);
            if (x >= scriptTypeList().length())
                badOperand<C>(a, at, "type", x);
            ExtType* t = scriptTypeList()[x];
            HAVE(1);
            int n = a.sp[-1].i;
            // Without a type the elements are treated as ints.
            int code = t ? t->_type : T_INT;
            // The largest array the stack's cells could ever describe is far
            // below this; a hostile length must not exhaust memory.
            if (n > 0x100000)
                badOperand<C>(a, at, "array length", n);
            TArray* arr;
            // The element type picks the array class, which settles what an element is: a counted
            // object, a text of the given width of character, or plain cells.
            if (isRefableType(code) || (code >= T_GADGET && code <= T_OBJECT))
                arr = new TRefArray(n);
            else if (isStrableType(code))
                arr = new TStrArray(n, code == T_WSTR);
            else
                arr = new TArray(n, typeWidth(code) ? typeWidth(code) : 1);
            arr->arrayType = t ? t->_arrayType : nullptr;
            arr->setScriptManaged(true);
            // The count for the stack cell. The array then replaces the length in the same cell,
            // so the stack depth stays as it was.
            arr->addRef();
            setPtr(a.sp[-1], arr);
            break;
        }
        case E_OP_ARRAY_LENGTH:
        {
            HAVE(1);
            Cell o = a.sp[-1];
            eObject* obj = static_cast<eObject*>(o.p);
            // Null has length 0, an array its number of elements, and another object counts as 1.
            // The length is read before the reference goes, which may free the array.
            int n = !obj ? 0 : obj->instanceOf(&TArray::_TypeInfo) ? static_cast<TArray*>(obj)->count : 1;
            unrefObj(o);
            setInt(a.sp[-1], n);
            break;
        }
        case E_OP_VEC_ACCESS2:
        case E_OP_VEC_ACCESS3:
        case E_OP_VEC_ACCESS4:
        {
            int k = C::byte(a.pc);
            int w = op - E_OP_VEC_ACCESS2 + 2;
            HAVE(w);
            Cell* v = a.sp - w;
            // The chosen component moves to the vector's first cell and the rest is dropped.
            // Taking y from a three-cell vector copies v[1] to v[0] and lowers sp by two.
            v[0] = v[k];
            a.sp = v + 1;
            break;
        }


        // Fused records (only the translated form has them). Each runs its
        // sequence where the sequence's own checks would pass, else falls
        // through to the sequence's records behind it, which fail as the
        // plain code does. The sequence's instructions leave their
        // intermediate values in the cells above the stack pointer, which the
        // fused record need not write while those cells are free. Where code
        // has popped into its variables (or below its frame), those cells are
        // variables or a caller's: there the record makes the instructions'
        // own cell moves, still in one step, so that the cells end as the
        // instructions leave them and the translated form never takes more
        // steps than the instructions. (X_LOW: n cells below the stack
        // pointer lie among the frame's variables or under them.)
#define X_SLOT(n) a.base[int32_t(a.pc[n])]
// For a function with three locals and base at cell 10, vars is 13. At sp 13 the cells from there
// up are free and X_LOW(0) is false. At sp 14, X_LOW(2) is true because cell 12 is still a local.
#define X_LOW(n) (a.sp - (n) < a.vars)
// A bare block and not a do-while loop, because its break has to leave the switch. pc then stands
// on the first of the sequence's own records, which follow the fused one.
#define X_FALLBACK(family)                                                                                             \
    {                                                                                                                  \
        a.pc = at + fusedWords(family);                                                                                \
        break;                                                                                                         \
    }
// Skips the fused record and the plain records behind it, which have been carried out as one.
#define X_DONE(family) a.pc = at + (fusedWords(family) + fusedSourceWords(family))
// A record ending in a return runs its first instructions, then the return
// record behind them (first words ahead of it), which names itself.
#define X_CHAIN(family, first)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        at += fusedWords(family) + (first);                                                                            \
        a.pc = at + 1;                                                                                                 \
    } while (0)
// The limits are those of the sequence. For a local and a constant, the operator would start with
// sp two cells higher and still needs a free cell, so more than 2 must be left; with push_me in
// front, more than 3. Slot operands count from base directly, without the 16 added in plain
// records. With a local of 5, a constant of 3 and an int addition, 8 lands in one step at the old
// sp.
#define X_CASES(n, code)                                                                                               \
    case xopOf(XF_LK, n): XLABEL(xLK##n)                                                                               \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LK)                                                                                          \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            const Cell k = bitsCell(a.pc[1]);                                                                          \
            binInCells<code>(a.sp, &X_SLOT(0), &k);                                                                    \
        }                                                                                                              \
        else                                                                                                           \
            a.sp->bits = evalBin<code>(X_SLOT(0), bitsCell(a.pc[1]));                                                  \
        ++a.sp;                                                                                                        \
        X_DONE(XF_LK);                                                                                                 \
        NEXT();                                                                                                         \
    case xopOf(XF_LL, n): XLABEL(xLL##n)                                                                               \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LL)                                                                                          \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
            binInCells<code>(a.sp, &X_SLOT(0), &X_SLOT(1));                                                            \
        else                                                                                                           \
            a.sp->bits = evalBin<code>(X_SLOT(0), X_SLOT(1));                                                          \
        ++a.sp;                                                                                                        \
        X_DONE(XF_LL);                                                                                                 \
        NEXT();                                                                                                         \
    case xopOf(XF_K, n): XLABEL(xK##n)                                                                                 \
        if (stackEnd - a.sp <= 1 || a.sp == stackBegin)                                                                \
            X_FALLBACK(XF_K)                                                                                           \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
            *a.sp = bitsCell(a.pc[0]);                                                                                 \
        a.sp[-1].bits = evalBin<code>(a.sp[-1], bitsCell(a.pc[0]));                                                    \
        X_DONE(XF_K);                                                                                                  \
        NEXT();                                                                                                         \
    case xopOf(XF_OPS, n): XLABEL(xOPS##n)                                                                             \
        if (a.sp - stackBegin < 2)                                                                                     \
            X_FALLBACK(XF_OPS)                                                                                         \
        if (X_LOW(2)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            a.sp[-2].bits = evalBin<code>(a.sp[-2], a.sp[-1]);                                                         \
            X_SLOT(0) = a.sp[-2];                                                                                      \
        }                                                                                                              \
        else                                                                                                           \
            X_SLOT(0).bits = evalBin<code>(a.sp[-2], a.sp[-1]);                                                        \
        a.sp -= 2;                                                                                                     \
        X_DONE(XF_OPS);                                                                                                \
        NEXT();                                                                                                         \
    case xopOf(XF_LKS, n): XLABEL(xLKS##n)                                                                             \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LKS)                                                                                         \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            const Cell k = bitsCell(a.pc[1]);                                                                          \
            binInCells<code>(a.sp, &X_SLOT(0), &k);                                                                    \
            X_SLOT(2) = a.sp[0];                                                                                       \
        }                                                                                                              \
        else                                                                                                           \
            X_SLOT(2).bits = evalBin<code>(X_SLOT(0), bitsCell(a.pc[1]));                                              \
        X_DONE(XF_LKS);                                                                                                \
        NEXT();                                                                                                         \
    case xopOf(XF_LLS, n): XLABEL(xLLS##n)                                                                             \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LLS)                                                                                         \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            binInCells<code>(a.sp, &X_SLOT(0), &X_SLOT(1));                                                            \
            X_SLOT(2) = a.sp[0];                                                                                       \
        }                                                                                                              \
        else                                                                                                           \
            X_SLOT(2).bits = evalBin<code>(X_SLOT(0), X_SLOT(1));                                                      \
        X_DONE(XF_LLS);                                                                                                \
        NEXT();                                                                                                         \
    case xopOf(XF_OP_RET, n): XLABEL(xOPR##n)                                                                          \
        if (a.sp - stackBegin < 2)                                                                                     \
            X_FALLBACK(XF_OP_RET)                                                                                      \
        a.sp[-2].bits = evalBin<code>(a.sp[-2], a.sp[-1]);                                                             \
        --a.sp;                                                                                                        \
        X_CHAIN(XF_OP_RET, 1);                                                                                         \
        goto returnStep;                                                                                               \
    case xopOf(XF_ME_LK, n): XLABEL(xMLK##n)                                                                           \
        if (stackEnd - a.sp <= 3)                                                                                      \
            X_FALLBACK(XF_ME_LK)                                                                                       \
        setPtr(a.sp[0], a.actor);                                                                                      \
        refObj(a.sp[0]);                                                                                               \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            const Cell k = bitsCell(a.pc[1]);                                                                          \
            binInCells<code>(a.sp + 1, &X_SLOT(0), &k);                                                                \
        }                                                                                                              \
        else                                                                                                           \
            a.sp[1].bits = evalBin<code>(X_SLOT(0), bitsCell(a.pc[1]));                                                \
        a.sp += 2;                                                                                                     \
        X_DONE(XF_ME_LK);                                                                                              \
        NEXT();
// The three forms take the condition from a local and a constant, two locals, or the two top
// cells. A result of 0 takes the jump. Its distance is read before pc moves, as the operand is
// found through pc, and then counts from behind the whole sequence. For `i < 10` with i at 10 the
// comparison gives 0 and the jump is made; with i at 9 the code runs on. The condition is not left
// on the stack.
#define X_BRANCH_CASES(n, code)                                                                                        \
    case xopOf(XF_LK_BF, n): XLABEL(xLKBF##n)                                                                          \
    {                                                                                                                  \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LK_BF)                                                                                       \
        bool taken;                                                                                                    \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            const Cell k = bitsCell(a.pc[1]);                                                                          \
            binInCells<code>(a.sp, &X_SLOT(0), &k);                                                                    \
            taken = a.sp[0].bits == 0;                                                                                 \
        }                                                                                                              \
        else                                                                                                           \
            taken = evalBin<code>(X_SLOT(0), bitsCell(a.pc[1])) == 0;                                                  \
        const int32_t d = int32_t(a.pc[2]);                                                                            \
        X_DONE(XF_LK_BF);                                                                                              \
        if (taken)                                                                                                     \
            a.pc += d;                                                                                                 \
        NEXT();                                                                                                         \
    }                                                                                                                  \
    case xopOf(XF_LL_BF, n): XLABEL(xLLBF##n)                                                                          \
    {                                                                                                                  \
        if (stackEnd - a.sp <= 2)                                                                                      \
            X_FALLBACK(XF_LL_BF)                                                                                       \
        bool taken;                                                                                                    \
        if (X_LOW(0)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            binInCells<code>(a.sp, &X_SLOT(0), &X_SLOT(1));                                                            \
            taken = a.sp[0].bits == 0;                                                                                 \
        }                                                                                                              \
        else                                                                                                           \
            taken = evalBin<code>(X_SLOT(0), X_SLOT(1)) == 0;                                                          \
        const int32_t d = int32_t(a.pc[2]);                                                                            \
        X_DONE(XF_LL_BF);                                                                                              \
        if (taken)                                                                                                     \
            a.pc += d;                                                                                                 \
        NEXT();                                                                                                         \
    }                                                                                                                  \
    case xopOf(XF_OP_BF, n): XLABEL(xOPBF##n)                                                                          \
    {                                                                                                                  \
        if (a.sp - stackBegin < 2)                                                                                     \
            X_FALLBACK(XF_OP_BF)                                                                                       \
        bool taken;                                                                                                    \
        if (X_LOW(2)) [[unlikely]]                                                                                     \
        {                                                                                                              \
            a.sp[-2].bits = evalBin<code>(a.sp[-2], a.sp[-1]);                                                         \
            taken = a.sp[-2].bits == 0;                                                                                \
        }                                                                                                              \
        else                                                                                                           \
            taken = evalBin<code>(a.sp[-2], a.sp[-1]) == 0;                                                            \
        const int32_t d = int32_t(a.pc[0]);                                                                            \
        a.sp -= 2;                                                                                                     \
        X_DONE(XF_OP_BF);                                                                                              \
        if (taken)                                                                                                     \
            a.pc += d;                                                                                                 \
        NEXT();                                                                                                         \
    }
        // The operators get their fused cases from the same list that filled the label table.
        // Numbers 16 to 27 are the comparisons, and just these have forms that end in a branch, so
        // the labels for those numbers must match the cases here.
        X_BINOPS(X_CASES)
        X_BRANCH_CASES(16, E_OP_ILT)
        X_BRANCH_CASES(17, E_OP_ILE)
        X_BRANCH_CASES(18, E_OP_IGT)
        X_BRANCH_CASES(19, E_OP_IGE)
        X_BRANCH_CASES(20, E_OP_INE)
        X_BRANCH_CASES(21, E_OP_IEQ)
        X_BRANCH_CASES(22, E_OP_FLT)
        X_BRANCH_CASES(23, E_OP_FLE)
        X_BRANCH_CASES(24, E_OP_FGT)
        X_BRANCH_CASES(25, E_OP_FGE)
        X_BRANCH_CASES(26, E_OP_FNE)
        X_BRANCH_CASES(27, E_OP_FEQ)
        case X_ME_GETF:
            XLABEL(xMeGet)
        {
            // push_me; get_field: the running actor's own cells, without
            // counting it up and down.
            const int k = int(a.pc[0]), w = int(a.pc[1]);
            // The conditions below are those the two instructions would test: a free cell when the
            // second one starts, room for w cells once the actor is popped, and a field range
            // inside the table.
            ScriptInstance* me = a.actor;
            if (stackEnd - a.sp <= 1 || stackEnd - a.sp < w || !me || k + w > me->fields.length())
                X_FALLBACK(XF_COUNT)
            const Cell* f = me->fields.table() + k;
            // The cells are copied without counting, which fits plain fields of one or more cells.
            for (int i = 0; i < w; ++i)
                *a.sp++ = f[i];
            X_DONE(XF_COUNT);
            NEXT();
        }
        case X_ME_PUTF:
            XLABEL(xMePut)
        {
            const int k = int(a.pc[0]), w = int(a.pc[1]);
            ScriptInstance* me = a.actor;
            if (stackEnd - a.sp <= 1 || a.sp - stackBegin < w || !me || k + w > me->fields.length())
                X_FALLBACK(XF_COUNT)
            // push_me leaves the actor in the cell above the values.
            if (X_LOW(0)) [[unlikely]]
                setPtr(a.sp[0], me);
            // sp drops by the w values alone, since the actor was not really pushed. The old cells
            // are overwritten without a release, as plain fields hold no references.
            a.sp -= w;
            Cell* f = me->fields.table() + k;
            for (int i = 0; i < w; ++i)
                f[i] = a.sp[i];
            X_DONE(XF_COUNT);
            NEXT();
        }
        case X_LR_GETA:
            XLABEL(xGetA)
        {
            // load_r; get_array: the array stays held by its variable, so
            // it is read without counting it up and down.
            if (stackEnd - a.sp <= 1 || a.sp == stackBegin)
                X_FALLBACK(XF_COUNT + 1)
            // load_r leaves the array in the cell above the index.
            if (X_LOW(0)) [[unlikely]]
                a.sp[0] = X_SLOT(0);
            // Taken from the variable after the cell move above, which may have changed a
            // variable.
            const TArray* t = static_cast<const TArray*>(X_SLOT(0).p);
            const int i = a.sp[-1].i;
            // The element replaces its index, so sp does not move. A null array, a bad index or an
            // array of another width gives 0, as the plain instruction does.
            if (t && t->inBounds(i) && t->width == 1)
                a.sp[-1] = t->data[i];
            else
                a.sp[-1].bits = 0;
            X_DONE(XF_COUNT + 1);
            NEXT();
        }
        case X_LR_PUTA:
            XLABEL(xPutA)
        {
            if (stackEnd - a.sp <= 1 || a.sp - stackBegin < 2)
                X_FALLBACK(XF_COUNT + 1)
            if (X_LOW(0)) [[unlikely]]
                a.sp[0] = X_SLOT(0);
            // The array comes from its variable, so the stack holds the index on top and the value
            // below it.
            TArray* t = static_cast<TArray*>(X_SLOT(0).p);
            const int i = a.sp[-1].i;
            // Both cells are dropped whether or not the element exists; the value is then found at
            // a.sp[0]. A store that does not fit the array is skipped.
            a.sp -= 2;
            if (t && t->inBounds(i) && t->width == 1)
                t->data[i] = a.sp[0];
            X_DONE(XF_COUNT + 1);
            NEXT();
        }
        case X_GG_INVOKE:
            XLABEL(xGlobalInvoke)
        {
            // get_global_gadget; invoke_stack_member: the global gadget goes
            // to the call without its trip through the dispatch, leaving the
            // stack as the two records do (the gadget's cell included).
            const int g = int(a.pc[0]), x = int(a.pc[1]);
            if (stackEnd - a.sp < 4 || g >= theStaticPool.numGadgets() || x >= g_nativeMembers.fncts.length())
                X_FALLBACK(XF_COUNT + 3)
            const NativeMemberFnct& f = g_nativeMembers.fncts[x];
            // The gadget would lie on the stack when the plain call counts its cells, hence the 1
            // on both sides.
            if (a.sp + 1 - stackBegin < 1 + f.argCells())
                X_FALLBACK(XF_COUNT + 3)
            X_DONE(XF_COUNT + 3);
            Cell obj;
            setPtr(obj, theStaticPool.getGadget(g));
            *a.sp = obj;
            // The gadget's cell is written above the pointer and not kept, which is how the plain
            // call leaves the stack after popping its object.
            owner->stackPointer = a.sp;
            // The position in the frame array serves in place of the depth; it changes whenever
            // the depth does.
            const ExecFrame* frame = owner->frameTop;
            if (checks && !stateStillActive(a))
                extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
            if (obj.p)
            {
                a.sp = f.call(static_cast<eObject*>(obj.p), a.sp);
                unrefObj(obj);
            }
            else
            {
                // A null gadget follows the same rule as a null object in the plain call:
                // arguments released, a zero of the result type pushed. Room for up to four cells
                // was tested above.
                a.sp = unrefNativeMemberArgs(a.sp, f);
                a.sp = pushZeroResult(a.sp, f.typeCode(0));
            }
            if (checks && (!stateStillActive(a) || owner->frameTop != frame))
                goto abort;
            NEXT();
        }
        case X_LOAD_RET:
            XLABEL(xLoadRet)
            if (stackEnd - a.sp <= 1)
                X_FALLBACK(XF_COUNT + 2)
            *a.sp++ = X_SLOT(0);
            // The load record is two words long, opcode and slot, so the return record starts two
            // words behind the fused one.
            X_CHAIN(XF_COUNT + 2, 2);
            goto returnStep;
#undef X_BRANCH_CASES
#undef X_CHAIN
#undef X_CASES
#undef X_DONE
#undef X_FALLBACK
#undef X_LOW
#undef X_SLOT

        default:
            // Status and send carry the kind of their value in the low three bits, so one test
            // covers the whole group. Kinds above MSGV_F3 are left to the errors below.
            if (op >= E_OP_STATUS && op <= E_OP_LAST && (op & 7) <= MSGV_F3)
            {
                int name = C::index(a.pc);
                if (name >= Script::_stringPool.length())
                    badOperand<C>(a, at, "message name", name);
                static const int valueCells[6] = {0, 1, 1, 1, 2, 3};
                // The target lies under the value's cells. The table is indexed by kind: none,
                // three kinds of a single cell, then two and three floats.
                HAVE(1 + valueCells[op & 7]);
                // Handling the message may run script on this actor, so pointer, state and frames
                // are treated as for a native call.
                owner->stackPointer = a.sp;
                int depth = owner->frameDepth();
                if (checks && !stateStillActive(a))
                    extShiftPanic(a.state, a.actor, a.fn, "<BEGIN_CHECK_EXT_SHIFT>");
                a.sp = execPstT(a.actor, a.script, a.sp, op, (unsigned short)name, a.state, a.fn);
                if (checks && (!stateStillActive(a) || owner->frameDepth() != depth))
                    goto abort;
                break;
            }
            // A known operation with an unknown kind of value is reported apart from an opcode
            // that does not exist.
            if (op >= E_OP_STATUS && op <= E_OP_LAST)
                errorf("Unknown param type (%i).", op & 7);
            errorf("unknown op 0x%02X", op);
        }
        // An instruction that ends in break arrives here and starts the next step at the top of
        // the loop.
        continue;

    abort:
    {
        // The code's state was left during a call-out: unwind the running
        // actor's activations; a caller of another actor goes on with a
        // zero result.
        ScriptInstance* left = a.actor;
        Act cur = a;
        bool resumed = false;
        while (owner->frameDepth() > entryDepth)
        {
            // As for a shift, callers of the same actor are dropped along with the function they
            // called. No shift is made here, since the state has already changed.
            Act caller = popFrame<C>(owner);
            Cell* dst = unrefArgsRefs(cur.base + cur.fn->numLocals, cur.fn, true);
            if (caller.actor == left)
            {
                cur = caller;
                continue;
            }
            caller.sp = pushZeroResult(dst, cur.fn->getRetType());
            // The owner's pointer was last set for the call-out and now has to match the caller,
            // whose cells end behind the zero result.
            owner->stackPointer = caller.sp;
            a = caller;
            resumed = true;
            break;
        }
        if (resumed)
            continue;
        releaseLocals(cur);
        // The pointer is lowered but not raised. If the call-out cleared the whole stack, as
        // destroyExecStack does, it already stands below this frame, and raising it would bring
        // back cells that are gone.
        if (owner->stackPointer > cur.base)
            owner->stackPointer = cur.base;
        return EXEC_ABORTED;
    }
    }
#undef NEED
#undef HAVE
#undef NEXT
#undef XLABEL
#undef BEGIN_STEP
#undef PUSH_FRAME
#undef FBIN
#undef IBIN
#undef FCMP
}

} // namespace

// The usual way to run a function: the translated form without an observer. A result of 0 or more
// is a shift the caller has to carry out with the target left in `shift`.
int Fnct::exec(ShiftInfo2& shift, Fnct* fn, ScriptInstance* owner, State* state, bool resume, int startOffset)
{
    return execCode<ThreadedCode, false>(shift, fn, owner, state, resume, startOffset, nullptr);
}

// Runs the bytecode as it stands. Saved frames hold positions in the form that pushed them, so a
// run suspended here must also be resumed here and not by exec.
int Fnct::execPlain(ShiftInfo2& shift, Fnct* fn, ScriptInstance* owner, State* state, bool resume, int startOffset)
{
    return execCode<PlainCode, false>(shift, fn, owner, state, resume, startOffset, nullptr);
}

int execObserved(ExecObserver& observer, bool translated, ShiftInfo2& shift, Fnct* fn, ScriptInstance* actor,
                 State* state, bool resume, int startOffset)
{
    // The observer's calls are compiled into these two instances alone, so the unobserved runs
    // carry no test for it.
    if (translated)
        return execCode<ThreadedCode, true>(shift, fn, actor, state, resume, startOffset, &observer);
    return execCode<PlainCode, true>(shift, fn, actor, state, resume, startOffset, &observer);
}

void Fnct::immediateExec(eObject* actorObj, eObject* key)
{
    ScriptInstance* actor = static_cast<ScriptInstance*>(actorObj);
    uintptr_t k = reinterpret_cast<uintptr_t>(key);
    // Undoes the packing made by the `after` instruction: 0x25003 gives offset 0x25 and state 3.
    int offset = int(k >> 12);
    int stateIndex = int(k & 0xFFF);
    State* state = actor->script ? actor->script->getState(stateIndex) : nullptr;
    ShiftInfo2 shift;
    // The block gets a new frame with cleared locals, so values the function's locals had when
    // `after` ran are not seen here. The offset lies behind the `after` instruction and so is
    // above 0, which turns the state checks off.
    int r = exec(shift, this, actor, state, false, offset);
    // The results for a finished or suspended run are below 0, so a value from 0 up means that the
    // block tried to shift.
    if (r >= 0)
        errorf("%s: 'shift' with 'after' is not supported.", actor->getName().c_str());
    if (r == EXEC_SUSPENDED)
        errorf("%s: 'yield' with 'after' is not supported.", actor->getName().c_str());
}

void Fnct::destroyExecStack(ScriptInstance* actor)
{
    // Each frame saved the activation that was running when the next one
    // started; the innermost one is the top frame itself.
    while (actor->frameTop > actor->frames)
    {
        ExecFrame& f = *--actor->frameTop;
        // Tested after the step down, so it is true for the first frame of the array. That
        // function was started from outside the interpreter and has no target cell below its
        // arguments.
        bool lowest = actor->frameTop == actor->frames;
        unrefArgsRefs(f.base + f.fn->numLocals, f.fn, !lowest);
    }
    // The references held by the frames are gone at this point, so the whole data stack is free
    // for the next run.
    actor->stackPointer = actor->dataStackBegin();
}
