// The bytecode's instruction set: opcode values, their mnemonics, the
// operand decoders every reader shares, and the vector operator table the
// compiler searches.
//
// An instruction is one opcode byte followed by its operands, unaligned:
//   X  compact index: 0x00-0x7F is the value; a first byte with bit 7 set is
//      followed by a second, value ((b0 & 0x7F) << 8) | b1, up to 32767;
//   imm32  four bytes, least significant first (int, or float bits);
//   byte   one unsigned byte;
//   P  shift parameter: a signed byte, or 0x80 and a signed 16-bit value
//      (least significant first); read as a float.
// Jump distances count from the byte behind the operand.
#pragma once

#include "platform/os/ByteOrder.h"

#include <cstdint>

enum Opcode : unsigned char
{
    E_OP_BAD = 0,
    E_OP_NOP = 1,
    E_OP_END = 2,
    E_OP_SHIFT0 = 3,
    E_OP_SHIFT1 = 4,
    E_OP_SHIFT2 = 5,
    E_OP_SHIFT3 = 6,
    E_OP_I2F = 7,
    E_OP_I2S = 8,
    E_OP_I2B = 9,
    E_OP_F2I = 10,
    E_OP_T2W = 11,
    E_OP_INVOKE = 12,
    E_OP_FN_INVOKE = 13,
    E_OP_INVOKE_STACK_MEMBER = 14,
    E_OP_PUSH_ME = 15,
    E_OP_TOP_LOAD_R = 16,
    E_OP_TOP_LOAD_T = 17,
    E_OP_TOP_LOAD = 18,
    E_OP_TOP_STORE_R = 19,
    E_OP_TOP_STORE_T = 20,
    E_OP_TOP_STORE = 21,
    E_OP_SWAP = 22,
    E_OP_DUP_R = 23,
    E_OP_DUP = 24,
    E_OP_POP_R = 25,
    E_OP_POP_T = 26,
    E_OP_POP = 27,
    E_OP_POP2 = 28,
    E_OP_POP3 = 29,
    E_OP_POP4 = 30,
    E_OP_PUSH_F = 31,
    E_OP_PUSH_I = 32,
    E_OP_PUSH_0 = 33,
    E_OP_PUSH_I1 = 34,
    E_OP_PUSH_T = 35,
    E_OP_RETURN = 36,
    E_OP_STORE_T0 = 37,
    E_OP_LOAD_R = 38,
    E_OP_LOAD_T = 39,
    E_OP_LOAD = 40,
    E_OP_LOAD2 = 41,
    E_OP_LOAD3 = 42,
    E_OP_LOAD4 = 43,
    E_OP_STORE_R = 44,
    E_OP_STORE_T = 45,
    E_OP_STORE = 46,
    E_OP_STORE2 = 47,
    E_OP_STORE3 = 48,
    E_OP_STORE4 = 49,
    E_OP_GET_FIELD_R = 50,
    E_OP_GET_FIELD_T = 51,
    E_OP_GET_FIELD = 52,
    E_OP_GET_FIELD2 = 53,
    E_OP_GET_FIELD3 = 54,
    E_OP_GET_FIELD4 = 55,
    E_OP_PUT_FIELD_R = 56,
    E_OP_PUT_FIELD_T = 57,
    E_OP_PUT_FIELD = 58,
    E_OP_PUT_FIELD2 = 59,
    E_OP_PUT_FIELD3 = 60,
    E_OP_PUT_FIELD4 = 61,
    E_OP_GET_CLASS_FIELD = 62,
    E_OP_GET_CLASS_FIELD4 = 65,
    E_OP_PUT_CLASS_FIELD_R = 66,
    E_OP_PUT_CLASS_FIELD4 = 70,
    E_OP_GET_ARRAY_FIELD = 71,
    E_OP_GET_ARRAY_R = 72,
    E_OP_GET_ARRAY_T = 73,
    E_OP_GET_ARRAY = 74,
    E_OP_GET_ARRAY2 = 75,
    E_OP_GET_ARRAY3 = 76,
    E_OP_GET_ARRAY4 = 77,
    E_OP_PUT_ARRAY_FIELD = 78,
    E_OP_PUT_ARRAY_R = 79,
    E_OP_PUT_ARRAY_T = 80,
    E_OP_PUT_ARRAY = 81,
    E_OP_PUT_ARRAY2 = 82,
    E_OP_PUT_ARRAY3 = 83,
    E_OP_PUT_ARRAY4 = 84,
    E_OP_YIELD = 85,
    E_OP_OWNER = 86,
    E_OP_SUPER = 87,
    E_OP_AFTER = 88,
    E_OP_GET_GADGET = 89,
    E_OP_GET_GLOBAL_GADGET = 90,
    E_OP_GET_NODE = 91,
    E_OP_GET_GLOBAL_NODE = 92,
    E_OP_GET_SPECIAL = 93,
    E_OP_GET_OBJ = 94,
    E_OP_PRINT_I = 95,
    E_OP_PRINT_T = 96,
    E_OP_PRINT_W = 97,
    E_OP_PRINT_F = 98,
    E_OP_PRINT_Z = 99,
    E_OP_PRINT_V2 = 100,
    E_OP_PRINT_V3 = 101,
    E_OP_PRINT_V4 = 102,
    E_OP_PRINT_P2 = 103,
    E_OP_PRINT_P3 = 104,
    E_OP_PRINT_PL = 105,
    E_OP_PRINT_LN = 106,
    E_OP_PRINT_Q = 107,
    E_OP_PRINT_R = 108,
    E_OP_PRINT_NL = 109,
    E_OP_SIGNAL = 110,
    E_OP_MDL_SHOW = 111,
    E_OP_MDL_HIDE = 112,
    E_OP_BF = 113,
    E_OP_BT = 114,
    E_OP_B = 115,
    E_OP_BK = 116,
    E_OP_FDIV = 117,
    E_OP_FMUL = 118,
    E_OP_FREM = 119,
    E_OP_FADD = 120,
    E_OP_FSUB = 121,
    E_OP_FNEG = 122,
    E_OP_IDIV = 123,
    E_OP_IMUL = 124,
    E_OP_IREM = 125,
    E_OP_IADD = 126,
    E_OP_ISUB = 127,
    E_OP_IAND = 128,
    E_OP_IOR = 129,
    E_OP_IXOR = 130,
    E_OP_ISHR = 131,
    E_OP_ISAR = 132,
    E_OP_ISAL = 133,
    E_OP_INEG = 134,
    E_OP_INOT = 135,
    E_OP_ZNOT = 136,
    E_OP_FLT = 137,
    E_OP_FLE = 138,
    E_OP_FGT = 139,
    E_OP_FGE = 140,
    E_OP_FNE = 141,
    E_OP_FEQ = 142,
    E_OP_ILT = 143,
    E_OP_ILE = 144,
    E_OP_IGT = 145,
    E_OP_IGE = 146,
    E_OP_INE = 147,
    E_OP_IEQ = 148,
    E_OP_RNE = 149,
    E_OP_REQ = 150,
    E_OP_MUL_Q3 = 151,
    E_OP_ADD_33 = 152,
    E_OP_SUB_33 = 153,
    E_OP_MUL_3F = 154,
    E_OP_MUL_F3 = 155,
    E_OP_DOT_33 = 156,
    E_OP_CAST = 157,
    E_OP_NEW = 158,
    E_OP_NEW_ARRAY = 159,
    E_OP_ARRAY_LENGTH = 160,
    E_OP_VEC_ACCESS2 = 161,
    E_OP_VEC_ACCESS3 = 162,
    E_OP_VEC_ACCESS4 = 163,
    E_OP_PAD4 = 164,
    E_OP_STATUS = 168,
    E_OP_SEND = 176,
    E_OP_LAST = 183
};

// Value kinds of the status and send instructions (opcode & 7).
enum MsgValueKind
{
    MSGV_NONE = 0,
    MSGV_REF = 1,
    MSGV_STR = 2,
    MSGV_F = 3,
    MSGV_F2 = 4,
    MSGV_F3 = 5
};

extern const char* const _OpcodeDescription[256];

// One row of the vector operator table: {result, left, right, opcode,
// operator index}; the table ends with a row of zeros.
struct BinOpEntry
{
    unsigned char result, left, right, opcode, op;
};
extern const BinOpEntry _BinOpEntries[19];

// The operand layout of an opcode: a string of form letters, X (compact
// index), I (imm32), B (byte), P (shift parameter); null for a byte that is
// not an instruction at all (184-255).
const char* opcodeOperands(int opcode);

// Decoders. Each reads at p, which the caller has checked against the end of
// the code (codeOperandsFit), and advances p.
inline int readIndex(const unsigned char*& p)
{
    int v = p[0];
    if (v & 0x80)
    {
        v = ((v & 0x7F) << 8) | p[1];
        p += 2;
    }
    else
        p += 1;
    return v;
}
inline uint32_t readImm32(const unsigned char*& p)
{
    uint32_t v = getLE32(p);
    p += 4;
    return v;
}
inline float readShiftParam(const unsigned char*& p)
{
    if (p[0] == 0x80)
    {
        int16_t v = int16_t(getLE16(p + 1));
        p += 3;
        return float(v);
    }
    float v = float(int8_t(p[0]));
    p += 1;
    return v;
}

// The length of the instruction at p (opcode and operands), or 0 when the
// byte is not an instruction or its operands run past end.
int instructionLength(const unsigned char* p, const unsigned char* end);

// Writers of the same encodings (the compiler's emitter and the tests).
int writeIndex(unsigned char* out, int v);        // 1 or 2 bytes
int writeShiftParam(unsigned char* out, int v);   // 1 or 3 bytes
