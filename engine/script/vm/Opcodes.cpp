/*
 * Describes bytecode instructions as data, so that code walking or writing them need not know the
 * opcodes one by one. opcodeOperands maps an opcode to a string of form letters, and
 * instructionLength steps through that string to measure an encoded instruction without decoding
 * its values. The two writers produce the variable-length forms X and P, whose first byte alone
 * tells how long the operand is. A change to either encoding must be made in the writer, in
 * instructionLength and in the header's readers together.
 */
#include "engine/script/vm/Opcodes.h"
#include "platform/os/ByteOrder.h"

// Indexed by opcode value, so the order must match the Opcode enum. The names end at 183; the
// slots after that are null pointers.
const char* const _OpcodeDescription[256] = {
    "bad", "nop", "end", "shift0", "shift1", "shift2", "shift3", "i2f", "i2s", "i2b", "f2i", "t2w", "invoke",
    "fn_invoke", "invoke_stack_member", "push_me", "top_load_r", "top_load_t", "top_load", "top_store_r",
    "top_store_t", "top_store", "swap", "dup_r", "dup", "pop_r", "pop_t", "pop", "pop2", "pop3", "pop4", "push_f",
    "push_i", "push_0", "push_i1", "push_t", "return", "store_t0", "load_r", "load_t", "load", "load2", "load3",
    "load4", "store_r", "store_t", "store", "store2", "store3", "store4", "get_field_r", "get_field_t", "get_field",
    "get_field2", "get_field3", "get_field4", "put_field_r", "put_field_t", "put_field", "put_field2", "put_field3",
    "put_field4", "get_class_field", "get_class_field2", "get_class_field3", "get_class_field4",
    "put_class_field_r", "put_class_field", "put_class_field2", "put_class_field3", "put_class_field4",
    "get_array_field", "get_array_r", "get_array_t", "get_array", "get_array2", "get_array3", "get_array4",
    "put_array_field", "put_array_r", "put_array_t", "put_array", "put_array2", "put_array3", "put_array4", "yield",
    "owner", "super", "after", "get_gadget", "get_global_gadget", "get_node", "get_global_node", "get_special",
    "get_obj", "print_i", "print_t", "print_w", "print_f", "print_z", "print_v2", "print_v3", "print_v4", "print_p2",
    "print_p3", "print_pl", "print_ln", "print_q", "print_r", "print_nl", "signal", "mdl_show", "mdl_hide", "bf",
    "bt", "b", "bk", "fdiv", "fmul", "frem", "fadd", "fsub", "fneg", "idiv", "imul", "irem", "iadd", "isub", "iand",
    "ior", "ixor", "ishr", "isar", "isal", "ineg", "inot", "znot", "flt", "fle", "fgt", "fge", "fne", "feq", "ilt",
    "ile", "igt", "ige", "ine", "ieq", "rne", "req", "mul_q3", "add_33", "sub_33", "mul_3f", "mul_f3", "dot_33",
    "cast", "new", "new_array", "array_length", "vec_access2", "vec_access3", "vec_access4", "pad-4", "pad-5",
    "pad-6", "pad-7", "status-v", "status-r", "status-s", "status-f", "status-f2", "status-f3", "status-?",
    "status-?", "send-v", "send-r", "send-s", "send-f", "send-f2", "send-f3", "send-?", "send-?"};

// Type codes: pt3f 19, vec3f 16, quatf 22, float 6. Operators: + 0, - 1, * 2, % 4.
const BinOpEntry _BinOpEntries[19] = {
    {19, 22, 19, E_OP_MUL_Q3, 2}, {16, 22, 16, E_OP_MUL_Q3, 2}, {19, 19, 19, E_OP_ADD_33, 0},
    {19, 16, 19, E_OP_ADD_33, 0}, {19, 19, 16, E_OP_ADD_33, 0}, {16, 16, 16, E_OP_ADD_33, 0},
    {19, 16, 19, E_OP_SUB_33, 1}, {19, 19, 16, E_OP_SUB_33, 1}, {16, 16, 16, E_OP_SUB_33, 1},
    {16, 19, 19, E_OP_SUB_33, 1}, {6, 16, 19, E_OP_DOT_33, 4},  {6, 19, 16, E_OP_DOT_33, 4},
    {6, 16, 16, E_OP_DOT_33, 4},  {6, 19, 19, E_OP_DOT_33, 4},  {16, 16, 6, E_OP_MUL_3F, 2},
    {16, 6, 16, E_OP_MUL_F3, 2},  {19, 19, 6, E_OP_MUL_3F, 2},  {19, 6, 19, E_OP_MUL_F3, 2},
    {0, 0, 0, 0, 0}};

// An empty string means a valid opcode without operands, while null means no instruction; callers
// must keep the two apart.
const char* opcodeOperands(int op)
{
    if (op < 0 || op > E_OP_LAST)
        return nullptr;
    switch (op)
    {
    case E_OP_BAD:
    case E_OP_SHIFT0:
    case E_OP_INVOKE:
    case E_OP_INVOKE_STACK_MEMBER:
    case E_OP_PUSH_T:
    case E_OP_AFTER:
    case E_OP_SIGNAL:
        return "X";
    case E_OP_SHIFT1:
        return "XP";
    case E_OP_SHIFT2:
        return "XPB";
    case E_OP_SHIFT3:
        return "XPBB";
    case E_OP_FN_INVOKE:
        return "XXB";
    case E_OP_PUSH_F:
    case E_OP_PUSH_I:
        return "I";
    case E_OP_GET_ARRAY_FIELD:
    case E_OP_PUT_ARRAY_FIELD:
        return "XX";
    case E_OP_MDL_SHOW:
    case E_OP_MDL_HIDE:
    case E_OP_VEC_ACCESS2:
    case E_OP_VEC_ACCESS3:
    case E_OP_VEC_ACCESS4:
        return "B";
    default:
        break;
    }
    // Runs of neighbouring opcodes that take one index. They rely on the enum's numbering, so an
    // opcode inserted within a run gets an operand too. The last test covers just 164 to 183, as
    // larger values were turned away at the top.
    if ((op >= E_OP_TOP_LOAD_R && op <= E_OP_TOP_STORE) || (op >= E_OP_STORE_T0 && op <= E_OP_PUT_CLASS_FIELD4) ||
        (op >= E_OP_GET_GADGET && op <= E_OP_GET_SPECIAL) || (op >= E_OP_BF && op <= E_OP_BK) ||
        (op >= E_OP_CAST && op <= E_OP_NEW_ARRAY) || op >= E_OP_PAD4)
        return "X";
    return "";
}

// With SHIFT2 (form XPB), the bytes 05 81 2C 80 00 01 07 give 1 + 2 + 3 + 1 = 7; with end one byte
// earlier the answer is 0. A valid instruction is at least 1 long, so a loop over code must stop
// on 0 or it would never advance.
int instructionLength(const unsigned char* p, const unsigned char* end)
{
    if (p >= end)
        return 0;
    const char* forms = opcodeOperands(*p);
    if (!forms)
        return 0;
    const unsigned char* q = p + 1;
    for (; *forms; ++forms)
    {
        // Must come before the switch, which reads *q to size X and P.
        if (q >= end)
            return 0;
        switch (*forms)
        {
        case 'X':
            q += (*q & 0x80) ? 2 : 1;
            break;
        case 'I':
            q += 4;
            break;
        case 'B':
            q += 1;
            break;
        // Compares the whole byte, not bit 7 as for X: 0xFF is the one-byte value -1.
        case 'P':
            q += (*q == 0x80) ? 3 : 1;
            break;
        }
        // Catches an operand that starts inside the code but ends behind it.
        if (q > end)
            return 0;
    }
    return int(q - p);
}

// The caller keeps v within 0 to 32767, since the long form holds 15 bits. The high part goes
// first, unlike in the shift parameter: 300 becomes 81 2C.
int writeIndex(unsigned char* out, int v)
{
    if (v >= 0 && v < 128)
    {
        out[0] = (unsigned char)v;
        return 1;
    }
    out[0] = (unsigned char)(0x80 | ((v >> 8) & 0x7F));
    out[1] = (unsigned char)(v & 0xFF);
    return 2;
}

int writeShiftParam(unsigned char* out, int v)
{
    // -128 is left out because its byte would be 0x80, the mark of the long form; it is written as
    // 80 80 FF.
    if (v >= -127 && v <= 127)
    {
        out[0] = (unsigned char)(int8_t)v;
        return 1;
    }
    out[0] = 0x80;
    putLE16(out + 1, uint16_t(v));
    return 3;
}
