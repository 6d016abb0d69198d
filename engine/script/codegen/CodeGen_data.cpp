// Code generation of data access: variables, members, elements, literals,
// conversions, initialisers and postfix operations.

#include "engine/script/codegen/CodeGen.h"

#include "engine/core/Log.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"

#include <cstring>

namespace
{
// Takes the five bits 24 to 28 of the code word, which tell what kind of storage a node names. A
// code word of 0x12000007 gives tag 0x12 and index 7, and counts as stored because its tag
// contains 0x10.
int tagOf(const StxNode* n)
{
    return (unsigned(n->code) >> 24) & 0x1F;
}
// Bit 28 of the code word: the node names stored data.
bool isStored(const StxNode* n)
{
    return (tagOf(n) & 0x10) != 0;
}
// The low 24 bits, so an index is never negative and only its upper bound needs testing.
int indexOf(const StxNode* n)
{
    return n->code & 0xFFFFFF;
}

// The variant of a load/store family: the text variant, the reference
// variant, or the plain instruction of the width (base is the one-cell form).
unsigned char variant(ExtType* t, int width, unsigned char textOp, unsigned char refOp, unsigned char base)
{
    // Text and reference types are decided before the width matters. For the rest, the four plain
    // forms must be numbered consecutively: width 2 gives base + 1, width 3 gives base + 2, and 4
    // or more gives base + 3.
    if (ConvertToCode::isStrable(t))
        return textOp;
    if (ConvertToCode::isRefable(t))
        return refOp;
    return (unsigned char)(base + (width > 1 ? (width > 4 ? 3 : width - 1) : 0));
}

unsigned char arrayGetOp(ExtType* e)
{
    return variant(e, ConvertToCode::getTypeWidth(e), E_OP_GET_ARRAY_T, E_OP_GET_ARRAY_R, E_OP_GET_ARRAY);
}
unsigned char arrayPutOp(ExtType* e)
{
    return variant(e, ConvertToCode::getTypeWidth(e), E_OP_PUT_ARRAY_T, E_OP_PUT_ARRAY_R, E_OP_PUT_ARRAY);
}

// Descends through the A children to the first node with a name, so that an error about an element
// or a component can show the variable it belongs to. The result is never null, which the %s in
// the messages relies on.
const char* nameOf(const StxNode* n)
{
    for (; n; n = n->A)
        if (n->name)
            return n->name;
    return "";
}

ExtType* stdType(Type t)
{
    return Context::_StdExtTypesRemap[t];
}
} // namespace

// --- Reading ---------------------------------------------------------------------

ExtType* ConvertToCode::getDataFromVar(StxNode* n)
{
    const int offset = n->kind == K_ACCESS ? n->value.i : 0;
    if (n->kind == K_ARRAY_ACCESS)
    {
        // The index goes on the stack first and the array reference above it, the order the
        // writing side keeps too. For a[i][j] this emits j, then i, then a, followed by two
        // element loads.
        processTreeAndConvertTo(n->B, stdType(T_INT), "array-index");
        getDataFromVar(n->A);
        putB(arrayGetOp(n->getExtType()));
        return n->getExtType();
    }
    // A component of an array element is loaded straight from the array instead of pushing the
    // whole element. The instruction carries the element's width and the offset: component 2 of a
    // three-cell element has the operands 3 and 2.
    if (n->kind == K_ACCESS && n->A && n->A->kind == K_ARRAY_ACCESS)
    {
        StxNode* element = n->A;
        processTreeAndConvertTo(element->B, stdType(T_INT), "array-index");
        getDataFromVar(element->A);
        putB(E_OP_GET_ARRAY_FIELD);
        putX(getTypeWidth(element->getExtType()));
        putX(offset);
        return n->getExtType();
    }
    // A stored value or a component of one takes a single load. The width is that of this node, so
    // a component does not load the whole vector.
    if (isStored(n))
    {
        putGetOpcodeUsingDataSource(n, getTypeWidth(n->getExtType()), offset);
        return n->getExtType();
    }
    if (n->kind == K_ACCESS && n->A)
    {
        // A component of a computed vector value.
        ExtType* t = processTree(n->A);
        // The whole vector is on the stack by now, so the instruction has to match its width; the
        // byte after it selects the component.
        switch (getTypeWidth(t))
        {
        case 2:
            putB(E_OP_VEC_ACCESS2);
            break;
        case 3:
            putB(E_OP_VEC_ACCESS3);
            break;
        case 4:
            putB(E_OP_VEC_ACCESS4);
            break;
        default:
            n->notify("can't access a component of '%s'.", t ? t->toString().c_str() : "???");
            return n->getExtType();
        }
        putB((unsigned char)offset);
        return n->getExtType();
    }
    // A name pass 2 could not resolve has been reported there already.
    if (n->getType() != T_ERROR)
        n->notify("can't read '%s'.", nameOf(n));
    return n->getExtType();
}

ExtType* ConvertToCode::processVariable(StxNode* n)
{
    return getDataFromVar(n);
}

ExtType* ConvertToCode::processAccess(StxNode* n)
{
    return getDataFromVar(n);
}

ExtType* ConvertToCode::processArrayAccess(StxNode* n)
{
    return getDataFromVar(n);
}

void ConvertToCode::putGetOpcodeUsingDataSource(StxNode* n, int width, int offset)
{
    const int index = indexOf(n);
    ExtType* t = n->getExtType();
    switch (tagOf(n))
    {
    case CW_FIELD:
    {
        if (!script || index >= script->fields.length())
        {
            n->notify("field of '%s' not found.", nameOf(n));
            return;
        }
        // The field's own type chooses between the text, reference and plain forms, while the
        // width is the node's. A one-cell component at offset 2 of a vector field starting at cell
        // 8 becomes a one-cell load from cell 10.
        const FieldDesc& f = script->fields[index];
        putB(E_OP_PUSH_ME);
        putBx(variant(f.type, width, E_OP_GET_FIELD_T, E_OP_GET_FIELD_R, E_OP_GET_FIELD), f.firstCell + offset);
        return;
    }
    case CW_GADGET:
        putBx(E_OP_GET_GADGET, index + offset);
        return;
    case CW_NODE:
        putBx(E_OP_GET_NODE, index + offset);
        return;
    case CW_DT:
        putBx(E_OP_GET_SPECIAL, index + offset);
        return;
    case CW_GLOBAL_GADGET:
        putBx(E_OP_GET_GLOBAL_GADGET, index + offset);
        return;
    case CW_GLOBAL_NODE:
        putBx(E_OP_GET_GLOBAL_NODE, index + offset);
        return;
    case CW_PARAM:
    case CW_LOCAL:
        // Parameters and locals share one cell numbering and one set of instructions.
        putBx(variant(t, width, E_OP_LOAD_T, E_OP_LOAD_R, E_OP_LOAD), index + offset);
        return;
    default:
        // A model node names a set of nodes, no value.
        n->notify("'%s' has no value to read.", nameOf(n));
        return;
    }
}

void ConvertToCode::emitPutLocal(ExtType* t, int width, int cell)
{
    putBx(variant(t, width, E_OP_STORE_T, E_OP_STORE_R, E_OP_STORE), cell);
}

// Expects the object's reference on top of the stack, above the value, and does not push it:
// putDataToVar emits E_OP_PUSH_ME first, and processNew copies up the reference of the new object.
void ConvertToCode::emitPutField(ExtType* t, int width, int cell)
{
    putBx(variant(t, width, E_OP_PUT_FIELD_T, E_OP_PUT_FIELD_R, E_OP_PUT_FIELD), cell);
}

// --- Writing ---------------------------------------------------------------------

void ConvertToCode::putDataToVar(StxNode* n)
{
    // The value to store must already be on the stack, as processAssign and processPostfix
    // arrange; whatever is pushed here goes above it.
    ExtType* t = n->getExtType();
    const int width = getTypeWidth(t);
    const int offset = n->kind == K_ACCESS ? n->value.i : 0;
    if (n->kind == K_ARRAY_ACCESS)
    {
        processTreeAndConvertTo(n->B, stdType(T_INT), "array-index");
        // Storing into an element still reads the array variable, because the instruction needs
        // the array's reference.
        getDataFromVar(n->A);
        putB(arrayPutOp(t));
        return;
    }
    if (n->kind == K_ACCESS && n->A && n->A->kind == K_ARRAY_ACCESS)
    {
        StxNode* element = n->A;
        processTreeAndConvertTo(element->B, stdType(T_INT), "array-index");
        getDataFromVar(element->A);
        putB(E_OP_PUT_ARRAY_FIELD);
        putX(getTypeWidth(element->getExtType()));
        putX(offset);
        return;
    }
    if (isStored(n))
    {
        const int index = indexOf(n);
        // Only fields, parameters and locals have a store here; the other tags, gadgets and nodes
        // among them, end in the readonly error even though they can be read.
        switch (tagOf(n))
        {
        case CW_FIELD:
            if (!script || index >= script->fields.length())
            {
                n->notify("field of '%s' not found.", nameOf(n));
                return;
            }
            putB(E_OP_PUSH_ME);
            emitPutField(t, width, script->fields[index].firstCell + offset);
            return;
        case CW_PARAM:
        case CW_LOCAL:
            emitPutLocal(t, width, index + offset);
            return;
        default:
            n->notify("can't write to readonly object '%s'.", nameOf(n));
            return;
        }
    }
    n->notify("can't write to temporary object.");
}

// --- Literals, casts, conversions ------------------------------------------------

ExtType* ConvertToCode::processLiteral(StxNode* n)
{
    switch (n->getType())
    {
    case T_FLOAT:
    {
        int bits;
        // Copies the float's bit pattern into the integer operand; an ordinary conversion would
        // turn 1.5 into 1.
        std::memcpy(&bits, &n->value.f, 4);
        putB(E_OP_PUSH_F);
        putI(bits);
        break;
    }
    case T_BOOL:
    case T_BYTE:
    case T_SHORT:
    case T_INT:
        // 0 and 1 have instructions without an operand, which keeps the commonest constants, false
        // and true included, short.
        if (n->value.i == 1)
            putB(E_OP_PUSH_I1);
        else if (n->value.i == 0)
            putB(E_OP_PUSH_0);
        else
        {
            putB(E_OP_PUSH_I);
            putI(n->value.i);
        }
        break;
    case T_STR:
        // The instruction carries the number addString returns, not the characters. Null text is
        // added as an empty string.
        putBx(E_OP_PUSH_T, Script::addString(eString(n->value.s ? n->value.s : "")));
        break;
    case T_REF:
        putB(E_OP_PUSH_0);
        break;
    default:
    {
        ExtType* t = n->getExtType();
        errorfAt("compile", __LINE__, "Bad literal type '%s'.", t ? t->toString().c_str() : "???");
    }
    }
    return n->getExtType();
}

ExtType* ConvertToCode::processLocal(StxNode*)
{
    return voidType();
}

ExtType* ConvertToCode::processCast(StxNode* n)
{
    return makeCast(n, n->A);
}

// The operand's code comes first, because a conversion works on the value it leaves. The target
// type is returned even when the cast is refused, so the enclosing expression goes on with the
// type that was asked for.
ExtType* ConvertToCode::makeCast(StxNode* target, StxNode* expr)
{
    ExtType* to = target->getExtType();
    ExtType* from = processTree(expr);
    if (!convertTo0(from, to, target, true))
        target->notify("can't %s from '%s' to '%s' (%s).", "cast", from ? from->toString().c_str() : "???",
                       to ? to->toString().c_str() : "???", "cast");
    return to;
}

namespace
{
bool convertible(ExtType* from, ExtType* to, StxNode* n, bool explicitCast, ICodeGenerator* gen)
{
    // An error type counts as convertible, so that a mistake already reported does not set off
    // another message in every enclosing expression.
    if (!from || !to || from->_type == T_ERROR || to->_type == T_ERROR)
        return true;
    // A reference on one side is enough to apply the reference rules; only pairs without any are
    // judged by conversion cost.
    if (isRefable(from->_type) || isRefable(to->_type))
        return Context::canConvertRefType(from, to, explicitCast, gen);
    return Context::computeConvertTypeToTypeCost(from->_type, to->_type, n, explicitCast, gen) != CONVERT_IMPOSSIBLE;
}
} // namespace

bool ConvertToCode::convertTo0(ExtType* from, ExtType* to, StxNode* n, bool explicitCast)
{
    return convertible(from, to, n, explicitCast, this);
}

// Call this right after the value's code and before anything else is pushed, since the conversion
// applies to the value on top of the stack.
bool ConvertToCode::convertTo(ExtType* from, ExtType* to, StxNode* n, const char* what, bool explicitCast)
{
    if (convertTo0(from, to, n, explicitCast))
        return true;
    n->notify("can't %s from '%s' to '%s' (%s).", explicitCast ? "cast" : "[auto]convert",
              from ? from->toString().c_str() : "???", to ? to->toString().c_str() : "???", what);
    // Asks again as an explicit cast, without a generator to emit to, and adds a hint if writing
    // the cast would have worked.
    if (!explicitCast && convertible(from, to, n, true, nullptr))
        Context::notifyPossibleConversionViaCast(n);
    return false;
}

// Returns the wanted type whether or not the conversion succeeded; convertTo has reported a
// failure by then, and callers carry on with the type they expected.
ExtType* ConvertToCode::processTreeAndConvertTo(StxNode* n, ExtType* to, const char* what, bool)
{
    ExtType* from = processTree(n);
    convertTo(from, to, n, what, false);
    return to;
}

// --- Initialisers and postfix operations -----------------------------------------

ExtType* ConvertToCode::compileInitializerR(StxNode* n, ExtType* t)
{
    if (n->kind != K_ARRAY_INITIALIZER)
        return processTreeAndConvertTo(n, t, "assign");
    if (!t || t->_type != T_ARRAY || !t->_elemType)
    {
        n->notify("only arrays can be initialized with array-initializer (got '%s').",
                  t ? t->toString().c_str() : "???");
        return Context::_StdExtTypesRemap[T_ERROR];
    }
    ExtType* e = t->_elemType;
    // The element count becomes the length of the new array. Its reference then stays below
    // everything the loop pushes and is left at the end as the initialiser's value.
    putB(E_OP_PUSH_I);
    putI(StxNode::computeListLength(n->A));
    putBx(E_OP_NEW_ARRAY, Context::findExtTypeIdx(e));
    int i = 0;
    for (StxNode* item = n->A; item; item = item->next, ++i)
    {
        // A nested initialiser leaves its own array reference, which is stored like any other
        // element value.
        if (item->kind == K_ARRAY_INITIALIZER)
            compileInitializerR(item, e);
        else
            processTreeAndConvertTo(item, e, "assign");
        putB(E_OP_PUSH_I);
        putI(i);
        // Copies the array reference up from under the value and the index. With three-cell
        // elements the depth is 5: three value cells, the index, then the reference itself. The
        // store thus finds value, index and array in the same order as in putDataToVar.
        putBx(E_OP_TOP_LOAD_R, getTypeWidth(e) + 2);
        putB(arrayPutOp(e));
    }
    return t;
}

// Reads the operand, changes it by 1 and writes it back, leaving nothing on the stack, hence the
// void result. A nonzero op adds and zero subtracts.
ExtType* ConvertToCode::processPostfix(StxNode* n)
{
    StxNode* o = n->A;
    ExtType* t = o ? o->getExtType() : nullptr;
    if (!o || getTypeWidth(t) > 1)
    {
        n->notify("vector types not supported for postfix operations");
        return voidType();
    }
    if (!t || t->_type == T_ERROR)
        return voidType();
    getDataFromVar(o);
    putB(E_OP_PUSH_I1);
    // The 1 was pushed as an int, so it has to be converted before float arithmetic can use it.
    if (t->_type == T_FLOAT)
    {
        putB(E_OP_I2F);
        putB(n->op ? E_OP_FADD : E_OP_FSUB);
    }
    else
    {
        putB(n->op ? E_OP_IADD : E_OP_ISUB);
        // The arithmetic works on ints, so short and byte results are narrowed again before they
        // are stored.
        if (t->_type == T_SHORT)
            putB(E_OP_I2S);
        else if (t->_type == T_BYTE)
            putB(E_OP_I2B);
    }
    putDataToVar(o);
    return voidType();
}
