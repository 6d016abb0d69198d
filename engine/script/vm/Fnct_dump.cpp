// The listing of compiled code: one readable line per instruction, with the
// names the operands index where the script and state are known.

#include "engine/core/Log.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

// The value kinds of status and send instructions, by opcode & 7.
const char* const _ParamDescriptions[8] = {"", "g", "ag", "n", "t", "f", "ff", "fff"};

namespace
{
// The format must hold exactly one long long conversion. The longest text made here is the
// position prefix with sixteen digits, 22 characters, which fits the buffer.
std::string hex(const char* format, unsigned long long v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

void blanks(std::ostream& os, int n)
{
    for (int i = 0; i < n; ++i)
        os << ' ';
}

// A null type reads as void, the same convention the release code uses; a code outside the table
// gives a question mark instead of a read past its end.
const char* typeName(const ExtType* t)
{
    int code = t ? t->_type : T_VOID;
    return (code >= 0 && code < NUM_TYPES) ? _TypeDescription[code] : "?";
}

// Null tells the caller to print the bare number, so a listing with a bad index still goes on.
const eString* poolString(int i)
{
    return (i >= 0 && i < Script::_stringPool.length()) ? &Script::_stringPool[i] : nullptr;
}

// A state as the shift line names it: its full name, and its index when the
// state is anonymous; only the index without a script.
void stateName(std::ostream& os, Script* script, int index)
{
    State* s = script ? script->getState(index) : nullptr;
    if (!s)
    {
        os << index;
        return;
    }
    os << s->getFullName(script).c_str();
    if (s->name.c_str()[0] == '@')
        os << "/" << index;
}

// The function a `fn_invoke` slot names: through the state's slot table when
// a state is known (the operand is a slot, not a position in the function
// list), else the function list's entry.
Fnct* invokedFunction(Script* script, State* state, int slot)
{
    if (!script)
        return nullptr;
    if (state)
    {
        if (slot < state->functionSlots.length() && state->functionSlots[slot] != State::NO_FUNCTION)
            return script->getFunction(state->functionSlots[slot]);
        // There is no fallback to the function list here: the slot number would name an unrelated
        // function in it.
        return nullptr;
    }
    return script->getFunction(slot);
}

// The operands of the instructions that name something, one printer a
// family. Each reads its operands from p and leaves p after them.

void dumpShift(std::ostream& os, Script* script, State* state, int op, const unsigned char*& p)
{
    // The operand indexes the state's shift table. Without a state, or past the table's end, the
    // raw operand is printed as if it were a state index.
    int x = readIndex(p);
    bool known = state && x < state->shiftTargets.length();
    int target = known ? state->shiftTargets[x].target : x;
    int usingIndex = known ? state->shiftTargets[x].using_ : -1;
    os << "shift ";
    stateName(os, script, target);
    if (op >= E_OP_SHIFT1)
    {
        os << "[" << readShiftParam(p);
        // The first parameter is a float, the later ones are single bytes. For E_OP_SHIFT3 the
        // loop runs for E_OP_SHIFT2 and E_OP_SHIFT3 and reads two bytes, which relies on the shift
        // opcodes being consecutive.
        for (int k = E_OP_SHIFT2; k <= op; ++k)
            os << ", " << int(*p++);
        os << "]";
    }
    if (known)
    {
        os << "(using ";
        State* u = script ? script->getState(usingIndex) : nullptr;
        if (u)
            os << u->getFullName(script).c_str();
        else
            os << usingIndex;
        os << ")[tId=" << target << ", pId=" << usingIndex << "]";
    }
}

void dumpFnInvoke(std::ostream& os, Script* script, State* state, const unsigned char*& p)
{
    // Slot, argument cells and result type are read in the order the interpreter reads them, and
    // before the lookup, so p ends up right whether or not a function is found.
    int x = readIndex(p);
    int cells = readIndex(p);
    int type = *p++;
    Fnct* fn = invokedFunction(script, state, x);
    os << "fn_invoke ";
    if (fn)
        os << fn->name.c_str();
    else
        os << "<TODO: out of range fnIdx - probably calling to different scrpt>";
    os << " #" << x << " (" << cells << " cells, retType=" << (type < NUM_TYPES ? _TypeDescription[type] : "?")
       << ")";
}

// A pool text in quotes, its line ends written as \n.
void dumpPushText(std::ostream& os, Script* script, const unsigned char*& p)
{
    int x = readIndex(p);
    // The pool does not belong to a script, yet the text is shown just when a script is given;
    // otherwise the index stands alone.
    const eString* s = script ? poolString(x) : nullptr;
    if (!s)
    {
        os << "push_t " << x;
        return;
    }
    os << "push_t \"";
    for (const char* c = s->c_str(); *c; ++c)
        if (*c == '\n')
            os << "\\n";
        else
            os << *c;
    os << "\"";
}

void dumpModelNode(std::ostream& os, Script* script, int op, const unsigned char*& p)
{
    // This operand is a plain byte, unlike the index operands of the other printers, so p moves by
    // exactly one.
    int b = *p++;
    os << (op == E_OP_MDL_SHOW ? "show " : "hide ");
    if (script && b < script->modelNodeRefs.length())
        os << script->modelNodeRefs[b].name.c_str();
    else
        os << b;
}

void dumpSignal(std::ostream& os, Script* script, const unsigned char*& p)
{
    int x = readIndex(p);
    os << "signal ";
    if (script && x < script->signalSources.length())
        os << script->signalSources[x].c_str();
    else
        os << x;
    os << "()";
}

// The type list is global, so the name can be shown without a script or state.
void dumpTypeOperand(std::ostream& os, const char* mnemonic, const unsigned char*& p)
{
    int x = readIndex(p);
    eArray<ExtType*>& types = scriptTypeList();
    os << mnemonic << " #" << x << " ";
    if (x < types.length() && types[x])
        os << types[x]->toString().c_str();
    else
        os << "?";
}

void dumpArrayField(std::ostream& os, const char* mnemonic, const unsigned char*& p)
{
    int width = readIndex(p);
    int cell = readIndex(p);
    os << mnemonic << ".";
    // Cells past the fourth have no letter and are printed as numbers. Operands 3 and 1 give
    // ".y/3", the second cell of elements three cells wide.
    if (cell < 4)
        os << "xyzw"[cell];
    else
        os << cell;
    os << "/" << width;
}

void dumpVecAccess(std::ostream& os, int op, const char* mnemonic, const unsigned char*& p)
{
    // The vector's size follows from the opcode: E_OP_VEC_ACCESS3 gives 3. Component 3 of such a
    // vector is printed as a number, since the letter w would suggest a fourth cell.
    int size = op - E_OP_VEC_ACCESS2 + 2;
    int c = *p++;
    os << mnemonic << ".";
    if (c < size)
        os << "xyzw"[c];
    else
        os << c;
}

// Status and send (the pool's message name and the value kind), locals,
// fields, and the instructions without operands.
void dumpOtherOperands(std::ostream& os, int op, const char* mnemonic, const unsigned char*& p)
{
    // Status and send take up the top of the opcode range, so this test has to come before the
    // ranges below it.
    if (op >= E_OP_STATUS)
    {
        int x = readIndex(p);
        const eString* s = poolString(x);
        os << (op < E_OP_SEND ? "status " : "send ");
        if (s)
            os << s->c_str();
        else
            os << x;
        os << "(" << _ParamDescriptions[op & 7] << ")";
    }
    else if (op >= E_OP_LOAD_R && op <= E_OP_STORE4)
        os << mnemonic << " #" << readIndex(p) - 16;
    else if (op >= E_OP_GET_FIELD_R && op <= E_OP_PUT_FIELD4)
        os << mnemonic << " #" << readIndex(p);
    else
        os << mnemonic; // no operands
}
} // namespace

void Fnct::dumpHeader(std::ostream& os, int indent)
{
    blanks(os, indent);
    os << egreen << "function " << typeName(retType) << " " << eyellow << name.c_str() << enormal;
    if (args.isEmpty())
        os << "()";
    else
    {
        os << "( ";
        for (int i = 0; i < args.length(); ++i)
            os << (i ? ", " : "") << typeName(args[i]);
        os << " )";
    }
    os << "\n";
    os.flush();
}

void Fnct::dump(Script* script, State* state, std::ostream& os, int indent, bool showAddresses)
{
    blanks(os, indent);
    os << "numLocals = " << numLocals << ", index = " << index << "\n";
    // The loop has no step of its own: dumpSingleInstruction moves pos forward by at least one
    // byte on each way out, which is what ends the loop.
    for (int pos = 0; pos < length;)
    {
        blanks(os, indent);
        if (showAddresses)
            os << hex("0x%08llX", (unsigned long long)(uintptr_t)(code + pos));
        dumpSingleInstruction(script, state, os, pos);
        os << "\n";
    }
}

// Expects pos on the operand and leaves it behind it, since the distance counts from there. With a
// one-byte operand 5 at 0x010, pos becomes 0x011 and the line ends in " +5 [0x016]".
void Fnct::dumpFJmpOfs(int& pos, std::ostream& os)
{
    const unsigned char* p = code + pos;
    int d = readIndex(p);
    pos = int(p - code);
    os << " +" << d << " [" << hex("0x%03llX", (unsigned long long)(pos + d)) << "]";
}

// The distance is subtracted from the position behind the operand. With a one-byte operand 17 at
// 0x020, the target is 0x021 - 0x11 = 0x010.
void Fnct::dumpBJmpOfs(int& pos, std::ostream& os)
{
    const unsigned char* p = code + pos;
    int d = readIndex(p);
    pos = int(p - code);
    os << " -" << d << " [" << hex("0x%03llX", (unsigned long long)(pos - d)) << "]";
}

void Fnct::dumpSingleInstruction(Script* script, State* state, std::ostream& os, int& pos)
{
    os << hex("| 0x%03llX: ", (unsigned long long)pos);
    const unsigned char* start = code + pos;
    const unsigned char* end = code + length;
    const int op = *start;
    // This has to precede the uses of op as an index into the description table.
    if (op > E_OP_LAST)
        errorf("unknown op 0x%02X", op);
    // The reserved codes print their position alone and the next byte is
    // read as an instruction.
    if (op == E_OP_BAD || (op >= E_OP_GET_CLASS_FIELD && op <= E_OP_PUT_CLASS_FIELD4) ||
        (op >= E_OP_PAD4 && op < E_OP_STATUS))
    {
        ++pos;
        return;
    }
    // Code that did not come through setData may end inside an instruction:
    // say so rather than read past it.
    if (instructionLength(start, end) == 0)
    {
        os << _OpcodeDescription[op] << " <truncated>";
        pos = length;
        return;
    }
    // From here p is the reading position: each printer moves it over its operands, and pos is set
    // from it once at the end.
    const unsigned char* p = start + 1;
    const char* mnemonic = _OpcodeDescription[op];
    switch (op)
    {
    case E_OP_SHIFT0:
    case E_OP_SHIFT1:
    case E_OP_SHIFT2:
    case E_OP_SHIFT3:
        dumpShift(os, script, state, op, p);
        break;
    case E_OP_INVOKE:
    {
        int x = readIndex(p);
        // The row must exist and have a name; otherwise the number is printed.
        if (x < int(sizeof _NativeFncts / sizeof _NativeFncts[0]) && _NativeFncts[x].name)
            os << "invoke " << _NativeFncts[x].name;
        else
            os << "invoke #" << x;
        break;
    }
    case E_OP_FN_INVOKE:
        dumpFnInvoke(os, script, state, p);
        break;
    case E_OP_INVOKE_STACK_MEMBER:
    {
        int x = readIndex(p);
        if (x < g_nativeMembers.fncts.length() && g_nativeMembers.fncts[x].name)
            os << "invoke_stack_member " << g_nativeMembers.fncts[x].name;
        else
            os << "invoke_stack_member #" << x;
        break;
    }
    // The interpreter releases the text in this variable and puts the empty text in its place. The
    // operand has the same offset of 16 as the loads and stores.
    case E_OP_STORE_T0:
        os << "unref_local_t #" << readIndex(p) - 16;
        break;
    case E_OP_TOP_LOAD_R:
    case E_OP_TOP_LOAD_T:
    case E_OP_TOP_LOAD:
    case E_OP_TOP_STORE_R:
    case E_OP_TOP_STORE_T:
    case E_OP_TOP_STORE:
        // These operands count cells down from the top of the stack, hence the minus sign; 1 is
        // the top cell itself for a load.
        os << mnemonic << " #(-)" << readIndex(p);
        break;
    case E_OP_PUSH_F:
    {
        // The immediate is the float's bit pattern, so it is copied, not converted: 0x3F800000
        // prints as 1.
        uint32_t bits = readImm32(p);
        float f;
        std::memcpy(&f, &bits, 4);
        os << "push_f " << f;
        break;
    }
    case E_OP_PUSH_I:
        os << "push_i " << int32_t(readImm32(p));
        break;
    case E_OP_PUSH_T:
        dumpPushText(os, script, p);
        break;
    case E_OP_AFTER:
    case E_OP_BF:
    case E_OP_BT:
    case E_OP_B:
        os << mnemonic;
        // The jump printers work on pos rather than p, so pos is first moved behind the opcode.
        // They leave it behind the operand, which is why these cases return and skip the shared
        // assignment at the end.
        pos = int(p - code);
        dumpFJmpOfs(pos, os);
        return;
    case E_OP_BK:
        os << "bk";
        pos = int(p - code);
        dumpBJmpOfs(pos, os);
        return;
    case E_OP_GET_GADGET:
    case E_OP_GET_GLOBAL_GADGET:
    case E_OP_GET_NODE:
    case E_OP_GET_GLOBAL_NODE:
    case E_OP_GET_SPECIAL:
        os << mnemonic << " #" << readIndex(p);
        break;
    case E_OP_MDL_SHOW:
    case E_OP_MDL_HIDE:
        dumpModelNode(os, script, op, p);
        break;
    case E_OP_SIGNAL:
        dumpSignal(os, script, p);
        break;
    case E_OP_CAST:
    case E_OP_NEW:
    case E_OP_NEW_ARRAY:
        dumpTypeOperand(os, mnemonic, p);
        break;
    case E_OP_GET_ARRAY_FIELD:
    case E_OP_PUT_ARRAY_FIELD:
        dumpArrayField(os, mnemonic, p);
        break;
    case E_OP_VEC_ACCESS2:
    case E_OP_VEC_ACCESS3:
    case E_OP_VEC_ACCESS4:
        dumpVecAccess(os, op, mnemonic, p);
        break;
    default:
        dumpOtherOperands(os, op, mnemonic, p);
        break;
    }
    pos = int(p - code);
}
