// The instruction walk that feeds code visitors.

#include "engine/core/Log.h"
#include "engine/script/vm/CodeAction2.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/vm/StateRecord.h"

#include <cstring>

// Walks a function's raw bytecode from start to end and calls the visitor method that fits each
// instruction, with operands decoded. processFnct hands the visitor to Fnct::traverse, or answers
// 0 when there is no function. The visitor's answers steer the walk: 2 ends it at once, and 1 to a
// forward branch or an after block leaves out the bytes it spans. Shift targets come from the
// StateRecord, which may be null.
int CodeAction2::processFnct(Fnct* fn, StateRecord* state)
{
    return fn ? fn->traverse(*this, state) : 0;
}

// Returns 2 if the visitor stopped the walk and 0 otherwise, also when a skip distance runs past
// the code. The code pointers are taken once at the start, so a visitor must not replace the
// function's code during the walk.
int Fnct::traverse(CodeAction2& v, const StateRecord* state)
{
    const unsigned char* pc = code;
    const unsigned char* end = code + length;
    while (pc < end)
    {
        unsigned char op = *pc;
        if (op > E_OP_LAST)
            errorf("unknown op 0x%02X", op);
        // Code is checked when it is stored; a cut instruction is reported
        // rather than read past the code.
        int len = instructionLength(pc, end);
        if (len == 0)
            errorf("%s: truncated code at %i.", name.c_str(), int(pc - code));
        // next is fixed before any operand is read, so the walk stays in step even where a case
        // leaves operands unread.
        const unsigned char* next = pc + len;
        const unsigned char* p = pc + 1;
        int r = 0;
        // A visitor that answers 1 to a forward branch or an after block
        // skips the d bytes behind it; a distance past the code ends the walk.
        auto skipForward = [&](int d) {
            // With 10 bytes left, a distance of 10 lands on the end and finishes the walk
            // normally, while 11 is refused. Comparing lengths avoids forming a pointer past the
            // code.
            if (d > end - next)
                return false;
            next += d;
            r = 0;
            return true;
        };
        switch (op)
        {
        case E_OP_NOP:
            r = v.nop();
            break;
        case E_OP_END:
            r = v.end();
            break;
        case E_OP_SHIFT0:
        case E_OP_SHIFT1:
        case E_OP_SHIFT2:
        case E_OP_SHIFT3:
        {
            int x = readIndex(p);
            ShiftInfo2 info;
            // Without a state, or with an index past its shift targets, info keeps the target and
            // using_ it was constructed with.
            if (state && x < state->shiftTargets.length())
            {
                info.target = state->shiftTargets[x].target;
                info.using_ = state->shiftTargets[x].using_;
            }
            // Operands add up with the opcode: E_OP_SHIFT2 carries a float and then one byte. They
            // must be read in this order, as each read moves p.
            info.count = (unsigned char)(op - E_OP_SHIFT0);
            if (op >= E_OP_SHIFT1)
                info.param = readShiftParam(p);
            if (op >= E_OP_SHIFT2)
                info.byteParam1 = *p++;
            if (op >= E_OP_SHIFT3)
                info.byteParam2 = *p++;
            r = v.shift(info, op);
            break;
        }
        case E_OP_INVOKE:
            r = v.invokeNative((unsigned short)readIndex(p));
            break;
        case E_OP_FN_INVOKE:
        {
            // Both indexes go into locals first, because C++ does not fix the order in which call
            // arguments are evaluated and each read moves p.
            int a = readIndex(p);
            int b = readIndex(p);
            r = v.invokeVirtual((unsigned short)a, (unsigned short)b, Type(*p));
            break;
        }
        case E_OP_INVOKE_STACK_MEMBER:
            r = v.invokeMember((unsigned short)readIndex(p));
            break;
        case E_OP_TOP_LOAD_R:
        case E_OP_TOP_LOAD_T:
        case E_OP_TOP_LOAD:
            r = v.topLoad((unsigned short)readIndex(p));
            break;
        case E_OP_TOP_STORE_R:
        case E_OP_TOP_STORE_T:
        case E_OP_TOP_STORE:
            r = v.topStore((unsigned short)readIndex(p));
            break;
        case E_OP_PUSH_F:
        {
            uint32_t bits = readImm32(p);
            float f;
            std::memcpy(&f, &bits, 4);
            r = v.pushFloat(f);
            break;
        }
        case E_OP_PUSH_I:
            r = v.pushInt(int32_t(readImm32(p)));
            break;
        case E_OP_PUSH_T:
            r = v.pushText(readIndex(p));
            break;
        case E_OP_GET_ARRAY_FIELD:
        case E_OP_PUT_ARRAY_FIELD:
        {
            int a = readIndex(p);
            int b = readIndex(p);
            r = op == E_OP_GET_ARRAY_FIELD ? v.getArrayField((unsigned short)a, (unsigned short)b)
                                           : v.putArrayField((unsigned short)a, (unsigned short)b);
            break;
        }
        case E_OP_OWNER:
            r = v.owner();
            break;
        case E_OP_SUPER:
            r = v.super();
            break;
        case E_OP_AFTER:
        {
            int d = readIndex(p);
            r = v.after(d);
            if (r == 1 && !skipForward(d))
                return 0;
            break;
        }
        case E_OP_GET_GADGET:
            r = v.getGadget((unsigned short)readIndex(p));
            break;
        case E_OP_GET_GLOBAL_GADGET:
            r = v.getGlobalGadget((unsigned short)readIndex(p));
            break;
        case E_OP_GET_NODE:
            r = v.getNode((unsigned short)readIndex(p));
            break;
        case E_OP_GET_GLOBAL_NODE:
            r = v.getGlobalNode((unsigned short)readIndex(p));
            break;
        case E_OP_GET_SPECIAL:
            r = v.getSpecial((unsigned short)readIndex(p));
            break;
        case E_OP_SIGNAL:
            r = v.signal(readIndex(p));
            break;
        case E_OP_MDL_SHOW:
        case E_OP_MDL_HIDE:
            r = v.mdl(*p, op);
            break;
        case E_OP_BF:
        case E_OP_BT:
        case E_OP_B:
        case E_OP_BK:
        {
            // The visitor gets the distance as stored, in bytes from the end of the instruction,
            // and needs op to tell an E_OP_BK, which leads back, from the others.
            int d = readIndex(p);
            r = v.jmp(d, op);
            if (r == 1 && !skipForward(d))
                return 0;
            break;
        }
        case E_OP_CAST:
            r = v.typeCast((unsigned short)readIndex(p));
            break;
        case E_OP_NEW:
            r = v.newObject((unsigned short)readIndex(p));
            break;
        case E_OP_NEW_ARRAY:
            r = v.newArray((unsigned short)readIndex(p));
            break;
        case E_OP_VEC_ACCESS2:
        case E_OP_VEC_ACCESS3:
        case E_OP_VEC_ACCESS4:
            r = v.vecAccess((unsigned char)(op - E_OP_VEC_ACCESS2 + 2), *p);
            break;
        default:
            // These tests go by opcode range. An opcode from E_OP_SEND up without a case of its
            // own is taken for a send, bounded only by the E_OP_LAST test above, so a new opcode
            // placed there needs its own case. Load and store slots are stored with 16 added: 18
            // is slot 2, and 14 is slot -2.
            if (op >= E_OP_STATUS && op < E_OP_SEND)
                r = v.status(readIndex(p), op);
            else if (op >= E_OP_SEND)
                r = v.send(readIndex(p), op);
            else if (op >= E_OP_LOAD_R && op <= E_OP_LOAD4)
                r = v.load(readIndex(p) - 16);
            else if (op >= E_OP_STORE_R && op <= E_OP_STORE4)
                r = v.store(readIndex(p) - 16);
            else if (op >= E_OP_GET_FIELD_R && op <= E_OP_GET_FIELD4)
                r = v.getField((unsigned short)readIndex(p));
            else if (op >= E_OP_PUT_FIELD_R && op <= E_OP_PUT_FIELD4)
                r = v.putField((unsigned short)readIndex(p));
            else
                r = v.stack(op); // operands of the few that carry one are skipped
            break;
        }
        if (r == 2)
            return 2;
        // This is not always pc + len, since skipForward may have moved next further on.
        pc = next;
    }
    return 0;
}
