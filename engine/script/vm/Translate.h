// The translated form of a function's code, the form the interpreter runs.
// Fnct::setData builds it once from the checked bytecode:
//   - one header word per instruction: its internal opcode in the low
//     XOP_BITS bits, its bytecode offset above them;
//   - one word per operand, decoded (indexes, immediates, bytes, shift
//     parameters as float bits); jump distances count words;
//   - common sequences fused into one record (a superinstruction) that is
//     followed by the sequence's own records: the fused record runs the
//     whole sequence and skips them, or, where a check of the sequence could
//     fail (the stack's room or depth), falls through to them so they fail
//     exactly as the plain code does;
//   - a closing E_OP_BAD header at the code's length, where a function that
//     runs off its end returns.
// The bytecode itself, its listings and dumps are untouched.
#pragma once

#include <cstddef>
#include <cstdint>

class Fnct;

enum : uint32_t
{
    XOP_BITS = 10,
    XOP_MASK = (1u << XOP_BITS) - 1,
    XOP_MAX_OFFSET = (1u << (32 - XOP_BITS)) - 1
};

// The binary operators a fused record carries, by number; those from
// XB_FIRST_CMP on are comparisons.
#define X_BINOPS(M)                                                                                                    \
    M(0, E_OP_IADD) M(1, E_OP_ISUB) M(2, E_OP_IMUL) M(3, E_OP_IDIV) M(4, E_OP_IREM) M(5, E_OP_IAND) M(6, E_OP_IOR)    \
    M(7, E_OP_IXOR) M(8, E_OP_ISHR) M(9, E_OP_ISAR) M(10, E_OP_ISAL) M(11, E_OP_FADD) M(12, E_OP_FSUB)              \
    M(13, E_OP_FMUL) M(14, E_OP_FDIV) M(15, E_OP_FREM) M(16, E_OP_ILT) M(17, E_OP_ILE) M(18, E_OP_IGT)              \
    M(19, E_OP_IGE) M(20, E_OP_INE) M(21, E_OP_IEQ) M(22, E_OP_FLT) M(23, E_OP_FLE) M(24, E_OP_FGT)                 \
    M(25, E_OP_FGE) M(26, E_OP_FNE) M(27, E_OP_FEQ)
enum
{
    XB_COUNT = 28,
    XB_FIRST_CMP = 16
};

// Families of fused records ("L" a one-cell load of a variable, "K" a
// one-cell constant push, "S" a one-cell store, "BF" a branch if false); the
// words behind the header and the records they stand for:
enum XFamily
{
    XF_LK,    // slot, k          load; push k; op
    XF_LL,    // slot, slot       load; load; op
    XF_K,     // k                push k; op
    XF_OPS,   // slot             op; store
    XF_LKS,   // slot, k, slot    load; push k; op; store
    XF_LLS,   // slot, slot, slot load; load; op; store
    XF_LK_BF, // slot, k, d       load; push k; compare; bf
    XF_LL_BF, // slot, slot, d    load; load; compare; bf
    XF_OP_BF, // d                compare; bf
    XF_OP_RET, //                 op; return
    XF_ME_LK, // slot, k          push_me; load; push k; op
    XF_COUNT
};
constexpr int xopOf(int family, int binop) { return 256 + family * 32 + binop; }
enum
{
    X_ME_GETF = xopOf(XF_COUNT, 0), // field, width     push_me; get_field
    X_ME_PUTF,                      // field, width     push_me; put_field
    X_LR_GETA,                      // slot             load_r; get_array
    X_LR_PUTA,                      // slot             load_r; put_array
    X_LOAD_RET,                     // slot             load; return
    X_GG_INVOKE,                    // gadget, member   get_global_gadget; invoke_stack_member
    X_END
};
static_assert(X_END <= int(XOP_MASK), "internal opcodes fit their bits");

// Words of a fused family's own record (header included) and of the records
// it stands for (XF_COUNT: the field records, XF_COUNT + 1: the array ones,
// XF_COUNT + 2: load; return, XF_COUNT + 3: a global gadget's member call).
constexpr int fusedWords(int family)
{
    constexpr int words[XF_COUNT + 4] = {3, 3, 2, 2, 4, 4, 4, 4, 2, 1, 3, 3, 2, 2, 3};
    return words[family];
}
constexpr int fusedSourceWords(int family)
{
    constexpr int words[XF_COUNT + 4] = {5, 5, 3, 3, 7, 7, 7, 7, 3, 2, 6, 3, 3, 3, 4};
    return words[family];
}
constexpr int familyOf(int xop)
{
    return xop >= X_GG_INVOKE ? XF_COUNT + 3
           : xop >= X_LOAD_RET ? XF_COUNT + 2
           : xop >= X_LR_GETA ? XF_COUNT + 1
           : xop >= X_ME_GETF ? XF_COUNT
                              : (xop - 256) / 32;
}

// Words of the record whose header is at p (a fused record's own words only).
int recordWords(uint32_t header);

// Builds fn's translated form from its checked code (replacing any earlier
// one); a form that does not hold together is a fatal error naming it.
void translateFnct(Fnct* fn);
void freeTranslation(Fnct* fn);
const uint32_t* translatedCode(const Fnct* fn);
const uint32_t* translatedEnd(const Fnct* fn);
// The record an execution starting at a bytecode offset begins with.
const uint32_t* translatedAt(const Fnct* fn, int offset);
// Bytes the translated form takes.
size_t translatedBytes(const Fnct* fn);
