// Code generation of operators. Pass 2 has typed the operands and picked
// the vector operator's table row; here both operands are brought to one
// operand type and one instruction is emitted (a short-circuit jump for
// && and ||).

#include "engine/script/codegen/CodeGen.h"

#include "engine/core/Log.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/Opcodes.h"

namespace
{
// These values index _BinOpDescription and both opcode tables below, so a change of order must be
// made in all of them. OP_LE to OP_NE must stay contiguous, because processBinOp recognises
// comparisons by that range.
enum : int
{
    OP_ADD,
    OP_SUB,
    OP_MUL,
    OP_DIV,
    OP_REM,
    OP_XOR,
    OP_LAND,
    OP_LOR,
    OP_AND,
    OP_OR,
    OP_SAR,
    OP_SAL,
    OP_SHR,
    OP_LE,
    OP_LT,
    OP_GE,
    OP_GT,
    OP_EQ,
    OP_NE,
    NUM_BINOPS
};
// The first four index _UnOpDescription; unText stops before UN_LENGTH and gives an empty string
// for it.
enum : int
{
    UN_NEG,
    UN_PLUS,
    UN_NOT,
    UN_INV,
    UN_LENGTH
};

ExtType* stdType(int t)
{
    return Context::_StdExtTypesRemap[t];
}

const char* binText(int op)
{
    return op >= 0 && op < NUM_BINOPS ? _BinOpDescription[op] : "?";
}

const char* unText(int op)
{
    return op >= 0 && op < 4 ? _UnOpDescription[op] : "";
}

bool isIntegral(int t)
{
    return t == T_BYTE || t == T_SHORT || t == T_INT;
}

// The instruction of an integer operator (also == and != of references,
// which take their own pair), or 0.
unsigned char intOp(int op, bool refs)
{
    // A 0 marks an operator without an integer instruction. The two logical operators have none
    // because processBinOp compiles them as jumps.
    static const unsigned char ops[NUM_BINOPS] = {
        E_OP_IADD, E_OP_ISUB, E_OP_IMUL, E_OP_IDIV, E_OP_IREM, E_OP_IXOR, 0,         0,         E_OP_IAND, E_OP_IOR,
        E_OP_ISAR, E_OP_ISAL, E_OP_ISHR, E_OP_ILE,  E_OP_ILT,  E_OP_IGE,  E_OP_IGT, E_OP_IEQ, E_OP_INE};
    if (refs)
        return op == OP_EQ ? E_OP_REQ : op == OP_NE ? E_OP_RNE : 0;
    return op >= 0 && op < NUM_BINOPS ? ops[op] : 0;
}
} // namespace

ExtType* ConvertToCode::processBinOp(StxNode* n)
{
    StxNode* l = n->A;
    StxNode* r = n->B;
    const int op = n->op;
    // The row fixes both the opcode and the result type. The operands are emitted without any
    // conversion, so they must already have the types the row was chosen for.
    if (const BinOpEntry* row = static_cast<const BinOpEntry*>(n->resolved))
    {
        processTree(l);
        processTree(r);
        putB(row->opcode);
        return stdType(row->result);
    }
    const int lt = l->getType();
    const int rt = r->getType();
    if (lt == T_ERROR || rt == T_ERROR)
    {
        // Reported by pass 2 already.
        processTree(l);
        processTree(r);
        return stdType(T_ERROR);
    }

    // T is the type both operands are brought to and R the type of the result. They differ only
    // for comparisons: with two floats, a < b has T = T_FLOAT and R = T_BOOL.
    int T, R;
    if (op == OP_LAND || op == OP_LOR)
        T = R = T_BOOL;
    else if (op == OP_SAR || op == OP_SAL || op == OP_SHR)
        T = R = T_INT;
    else if (op >= OP_LE && op <= OP_NE)
    {
        // The operand with the higher type code decides, so mixed operands depend on how Type is
        // numbered.
        T = lt > rt ? lt : rt;
        R = T_BOOL;
    }
    else
        T = R = lt > rt ? lt : rt;

    const bool refs = ::isRefable(T);
    const bool usable = isIntegral(T) || T == T_FLOAT || T == T_BOOL || (refs && (op == OP_EQ || op == OP_NE));
    if (!usable)
    {
        // Strings, vectors without a table row, references in arithmetic:
        // no instruction works on them.
        processTree(l);
        processTree(r);
        ExtType* a = l->getExtType();
        ExtType* b = r->getExtType();
        n->notify("bad type for binOp: '%s' %s '%s'.", a ? a->toString().c_str() : "???", binText(op),
                  b ? b->toString().c_str() : "???");
        return stdType(T_ERROR);
    }

    // Two references are compared as the right operand's type if the left converts to it,
    // otherwise as the left's, so the operands may stand in either order. The test passes no
    // generator because it only asks; the conversions themselves come below. With a reference on
    // one side only, both go to the null type.
    ExtType* convType;
    if (!refs)
        convType = stdType(T);
    else if (::isRefable(lt) && ::isRefable(rt))
        convType = Context::canConvertRefType(l->getExtType(), r->getExtType(), false, nullptr) ? r->getExtType()
                                                                                              : l->getExtType();
    else
        convType = Context::_NullExtType;

    // The left operand is converted before the right one is compiled, while its value is still on
    // top of the stack.
    convertTo(processTree(l), convType, l, "binOp-arg1", false);
    int skip = -1;
    if (op == OP_LAND || op == OP_LOR)
    {
        // The jump consumes the copy and leaves the original. For a && b with a false, the stack
        // holds two falses, the jump takes one and skips b, and the other is the result. With a
        // true, the pop removes the original and b becomes the result.
        putB(E_OP_DUP);
        skip = beginJmp(op == OP_LAND ? E_OP_BF : E_OP_BT);
        putB(E_OP_POP);
    }
    convertTo(processTree(r), convType, r, "binOp-arg2", false);
    if (skip >= 0)
    {
        // Both paths meet here with one bool on the stack.
        fixupJmp(skip);
        return stdType(T_BOOL);
    }

    if (T == T_FLOAT)
    {
        // A 0 marks an operator without a float instruction. The result is typed R, so comparing
        // floats still gives a bool.
        static const unsigned char fops[NUM_BINOPS] = {E_OP_FADD, E_OP_FSUB, E_OP_FMUL, E_OP_FDIV, E_OP_FREM,
                                                        0,         0,         0,         0,         0,
                                                        0,         0,         0,         E_OP_FLE,  E_OP_FLT,
                                                        E_OP_FGE,  E_OP_FGT,  E_OP_FEQ,  E_OP_FNE};
        unsigned char o = op >= 0 && op < NUM_BINOPS ? fops[op] : 0;
        if (!o)
            errorfAt("compile", __LINE__, "unsupported float binOp '%i'.", op);
        putB(o);
        return stdType(R);
    }
    if (T == T_BOOL)
    {
        // Bools borrow the integer instructions for these four operators; any other is reported
        // and emits nothing.
        unsigned char o = op == OP_AND ? E_OP_IAND : op == OP_OR ? E_OP_IOR : op == OP_EQ ? E_OP_IEQ
                                                                        : op == OP_NE ? E_OP_INE
                                                                                      : 0;
        if (!o)
            n->notify("unsupported bool binOp '%s'.", binText(op));
        else
            putB(o);
        return stdType(T_BOOL);
    }
    unsigned char o = intOp(op, refs);
    if (!o)
        errorfAt("compile", __LINE__, "unsupported int/short/byte binOp '%i'.", op);
    putB(o);
    return stdType(R);
}

ExtType* ConvertToCode::processUnOp(StxNode* n)
{
    const int op = n->op;
    ExtType* t = processTree(n->A);
    const int code = t ? t->_type : T_ERROR;
    // Length is handled before the type checks below because it also accepts types they reject,
    // such as strings and vectors.
    if (op == UN_LENGTH)
    {
        if (isRefable(t))
        {
            putB(E_OP_ARRAY_LENGTH);
            return stdType(T_INT);
        }
        // A value's length is its cell count, a constant: the value itself
        // is dropped so the expression leaves exactly its one int.
        const int width = getTypeWidth(t);
        // The plain pops must be numbered consecutively by width: a three-cell vector is dropped
        // with E_OP_POP + 2, and the constant 3 is pushed in its place. Text is dropped by
        // putNPop, which works from the type.
        if (width > 0)
        {
            eArray<ExtType*> cells;
            cells.add(t);
            if (isStrable(t))
                putNPop(cells);
            else
                putB((unsigned char)(width == 1 ? E_OP_POP : E_OP_POP + width - 1));
        }
        if (width == 1)
            putB(E_OP_PUSH_I1);
        else if (width == 0)
            putB(E_OP_PUSH_0);
        else
        {
            putB(E_OP_PUSH_I);
            putI(width);
        }
        return stdType(T_INT);
    }
    if (code == T_ERROR)
        return stdType(T_ERROR);
    if (code == T_FLOAT)
    {
        if (op != UN_NEG)
            errorfAt("compile", __LINE__, "unsupported float unOp '%i' [%s].", op, unText(op));
        putB(E_OP_FNEG);
        return stdType(T_FLOAT);
    }
    if (code == T_BOOL || isIntegral(code))
    {
        switch (op)
        {
        case UN_NEG:
            // Negating a byte or a short gives an int, so no narrowing follows.
            putB(E_OP_INEG);
            return stdType(T_INT);
        case UN_NOT:
            // Integers are accepted as well as bools, and the result is a bool for both.
            putB(E_OP_ZNOT);
            return stdType(T_BOOL);
        case UN_INV:
            putB(E_OP_INOT);
            return stdType(T_INT);
        default:
            errorfAt("compile", __LINE__, "unsupported int unOp '%i' [%s].", op, unText(op));
        }
    }
    // The code is range-checked before it indexes the table of type names.
    n->notify("bad type for unOp: %s %s.", unText(op), code >= 0 && code < NUM_TYPES ? _TypeDescription[code] : "???");
    return stdType(T_ERROR);
}
