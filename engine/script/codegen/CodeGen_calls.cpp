// Code generation of calls: script functions, the native global functions
// (print and println among them), native member functions, casts written as
// calls, status queries and messages, and the loops that make any of them a
// multi-invocation over the elements of an array.

#include "engine/script/codegen/CodeGen.h"

#include "engine/core/FloatPair.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/FeatureList.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"

#include <cstring>

namespace
{
ExtType* stdType(Type t)
{
    return Context::_StdExtTypesRemap[t];
}

const char* nameOf(const StxNode* n)
{
    return n && n->name ? n->name : "";
}

// The print instruction of a value type; 0 when the type cannot be printed.
unsigned char printOpFor(int t)
{
    switch (t)
    {
    case T_ERROR:
    case T_BYTE:
    case T_SHORT:
    case T_INT:
        return E_OP_PRINT_I;
    case T_BOOL:
        return E_OP_PRINT_Z;
    case T_FLOAT:
        return E_OP_PRINT_F;
    case T_STR:
        return E_OP_PRINT_T;
    case T_WSTR:
        return E_OP_PRINT_W;
    case T_VEC2F:
        return E_OP_PRINT_V2;
    case T_VEC3F:
        return E_OP_PRINT_V3;
    case T_VEC4F:
        return E_OP_PRINT_V4;
    case T_PT2F:
        return E_OP_PRINT_P2;
    case T_PT3F:
        return E_OP_PRINT_P3;
    case T_PLANEF:
        return E_OP_PRINT_PL;
    case T_LINEF:
        return E_OP_PRINT_LN;
    case T_QUATF:
        return E_OP_PRINT_Q;
    case T_REF:
    case T_ARRAY:
        return E_OP_PRINT_R;
    default:
        return 0;
    }
}

// Drops a value nobody takes, releasing what its cells hold.
void dropValue(ConvertToCode& g, ExtType* t)
{
    const int code = t ? t->_type : T_ERROR;
    const unsigned char op = isObjectType(code) ? E_OP_POP_R : ::isStrable(code) ? E_OP_POP_T : E_OP_POP;
    for (int i = ConvertToCode::getTypeWidth(t); i > 0; --i)
        g.putB(op);
}

// The second half of both loop layouts up to the index drop: the result goes
// into the accumulator below the loop's cells, the index steps on.
void endMultiInvokeLoop(ConvertToCode& g, int a, ExtType* resultType)
{
    const int w = ConvertToCode::getTypeWidth(resultType);
    g.NputBx(w, ConvertToCode::getTopStoreOp(resultType), a + w + 2);
    g.putB(E_OP_PUSH_I1);
    g.putB(E_OP_IADD);
    g.putJmpBack(g.multiLoopStart);
    g.fixupJmp(g.multiLoopExitJmp);
    g.putB(E_OP_POP);
}
} // namespace

ExtType* ConvertToCode::processFnInvoke(StxNode* n, bool)
{
    if (n->A && n->A->getType() == T_ARRAY)
    {
        pushZero(n->getExtType());
        processFnInvoke0(n, true);
    }
    else
        processFnInvoke0(n, false);
    return n->getExtType();
}

ExtType* ConvertToCode::processFnInvoke0(StxNode* n, bool multi)
{
    const unsigned word = unsigned(n->code);
    const int tag = int((word >> 24) & 0x2F);
    const int low = int(word & 0xFFFFFF);
    StxNode* args = n->C;
    const int given = StxNode::computeListLength(args);

    switch (tag)
    {
    case CW_CALL_SCRIPT:
    {
        Fnct* f = static_cast<Fnct*>(n->resolved);
        StxNode* nameNode;
        if (!n->B)
        {
            putB(E_OP_GET_OBJ);
            nameNode = n->A;
        }
        else
        {
            processTree(n->A);
            nameNode = n->B;
        }
        if (!f)
            break;
        if (given != f->getNumArgs())
        {
            n->notify("'%s' does not take %i parameters.", nameOf(nameNode), given);
            break;
        }
        int i = 0;
        for (StxNode* a = args; a; a = a->next, ++i)
            convertTo(processTree(a), f->args[i], a, "invoke", false);
        const int cells = f->computeNumArgsCells();
        if (multi)
            beginRefArgsMultiInvoke(f->args, cells, f->retType);
        putBxxB(E_OP_FN_INVOKE, low, cells, (unsigned char)f->getRetType());
        if (multi)
            endRefArgsMultiInvoke(f->args, cells, f->retType);
        break;
    }

    case CW_CALL_BUILTIN:
    {
        if (low >= int(sizeof _NativeFncts / sizeof _NativeFncts[0]) || !_NativeFncts[low].name)
            break;
        const NativeFnct& row = _NativeFncts[low];
        if (row.argType == T_LIST)
        {
            for (StxNode* a = args; a; a = a->next)
            {
                ExtType* t = processTree(a);
                const int code = t ? t->_type : T_ERROR;
                if (unsigned char op = printOpFor(code))
                    putB(op);
                else
                {
                    a->notify("'%s' is not supported for -print-.",
                              code >= 0 && code < NUM_TYPES ? _TypeDescription[code] : "???");
                    // Its cells are not printed: they are dropped, so the
                    // statement still leaves the stack as it found it.
                    dropValue(*this, t);
                }
            }
            if (std::strcmp(row.name, "println") == 0)
                putB(E_OP_PRINT_NL);
            break;
        }
        if (args)
            convertTo(processTree(args), stdType(Type(row.argType)), args, "invoke", false);
        putBx(E_OP_INVOKE, low);
        break;
    }

    case CW_CALL_NATIVE:
    {
        if (low >= g_nativeMembers.fncts.length())
            break;
        NativeMemberFnct& nf = g_nativeMembers.fncts[low];
        nf.extractRetAndArgExtTypes();
        if (given != nf.getNumArgs())
        {
            n->notify("Function '%s' requires %i parameter(s), %i provided.", nf.name, nf.getNumArgs(), given);
            break;
        }
        eArray<ExtType*> types;
        int cells = 0;
        int i = 1;
        for (StxNode* a = args; a; a = a->next, ++i)
        {
            ExtType* to = nf.extTypes[i];
            convertTo(processTree(a), to, a, "invokeMemberFnct", false);
            types.add(to);
            cells += getTypeWidth(to);
        }
        processTree(n->A);
        if (multi)
            beginArgsRefMultiInvoke(types, cells, nf.extTypes[0]);
        putBx(E_OP_INVOKE_STACK_MEMBER, low);
        if (multi)
            endArgsRefMultiInvoke(types, cells, nf.extTypes[0]);
        break;
    }

    case CW_CAST:
        if (multi)
            n->notify("TO-BE-CHECKED: cast vs multiInvoke");
        makeCast(n, args);
        break;

    case CW_SEND:
    {
        const int op = (low >> 16) & 0xFF;
        if (op == E_OP_MDL_SHOW || op == E_OP_MDL_HIDE)
        {
            putB((unsigned char)op);
            putB((unsigned char)(low & 0xFF));
            break;
        }
        processTree(n->A);
        const Feature* f = static_cast<const Feature*>(n->resolved);
        putPST((unsigned char)op, f ? f->typeInfo : nullptr, nullptr, n->B, args, multi, n->getExtType());
        break;
    }

    default:
        break;
    }
    return n->getExtType();
}

void ConvertToCode::putPST(unsigned char op, const eTypeInfo* valueClass, const char*, StxNode* member,
                           StxNode* args, bool multi, ExtType* resultType)
{
    int kind;
    int count;
    Type valueType;
    if (!valueClass)
    {
        kind = MSGV_NONE;
        count = 0;
        valueType = T_VOID;
    }
    else if (valueClass == &eFloat::_TypeInfo)
    {
        kind = MSGV_F;
        count = 1;
        valueType = T_FLOAT;
    }
    else if (valueClass == &eFloatPair::_TypeInfo)
    {
        kind = MSGV_F2;
        count = 2;
        valueType = T_FLOAT;
    }
    else if (valueClass == &eFloatTriple::_TypeInfo)
    {
        kind = MSGV_F3;
        count = 3;
        valueType = T_FLOAT;
    }
    else if (valueClass == &eString2::_TypeInfo)
    {
        kind = MSGV_STR;
        count = 1;
        valueType = T_STR;
    }
    else if (valueClass->isSpecializationOf(&eRefCounter::_TypeInfo))
    {
        kind = MSGV_REF;
        count = 1;
        valueType = T_OBJECT;
    }
    else
    {
        // No instruction carries such a value.
        (member ? member : args)->notify("'%s': a value of class '%s' cannot travel with a status or message.",
                                         nameOf(member), valueClass->name);
        return;
    }

    eArray<ExtType*> types;
    StxNode* a = args;
    for (int i = 0; i < count; ++i, a = a->next)
    {
        if (!a)
        {
            // Pass 2 chose the value class from the arguments, so they are
            // there; a missing one is refused rather than read.
            (member ? member : args)->notify("'%s' requires %i value(s).", nameOf(member), count);
            return;
        }
        ExtType* to = stdType(valueType);
        convertTo(processTree(a), to, a, "putPST", false);
        types.add(to);
    }

    const int cells = count; // every value cell is one float, text or reference
    if (multi)
    {
        if (cells == 0)
            beginArgsRefMultiInvoke(types, 0, resultType);
        else
            beginRefArgsMultiInvoke(types, cells, resultType);
    }
    putBx((unsigned char)(op + kind), Script::addString(eString(nameOf(member))));
    if (multi)
    {
        if (cells == 0)
            endArgsRefMultiInvoke(types, 0, resultType);
        else
            endRefArgsMultiInvoke(types, cells, resultType);
    }
}

// --- Multi-invocation loops -------------------------------------------------------
// The accumulator (the result of the last call, or the zero value) lies at
// the bottom; the loop keeps its index on top of the array and the argument
// cells, and each pass re-pushes the element and copies of the arguments for
// the call instruction, which consumes them.

// Stack on entry: accumulator, array, a argument cells.
void ConvertToCode::beginRefArgsMultiInvoke(const eArray<ExtType*>& argTypes, int a, ExtType*)
{
    putBx(E_OP_TOP_LOAD_R, a + 1);
    putB(E_OP_PUSH_0);
    putB(E_OP_REQ);
    multiNullExitJmp = beginJmp(E_OP_BT);
    putB(E_OP_PUSH_0);
    multiLoopStart = getAddr();
    putB(E_OP_DUP);
    putBx(E_OP_TOP_LOAD_R, a + 3);
    putB(E_OP_ARRAY_LENGTH);
    putB(E_OP_IGE);
    multiLoopExitJmp = beginJmp(E_OP_BT);
    putB(E_OP_DUP);
    putBx(E_OP_TOP_LOAD_R, a + 3);
    putB(E_OP_GET_ARRAY_R);
    putNTopLoadX(argTypes, a + 2);
}

void ConvertToCode::endRefArgsMultiInvoke(const eArray<ExtType*>& argTypes, int a, ExtType* resultType)
{
    endMultiInvokeLoop(*this, a, resultType);
    fixupJmp(multiNullExitJmp);
    putNPop(argTypes);
    putB(E_OP_POP_R);
}

// Stack on entry: accumulator, a argument cells, array.
void ConvertToCode::beginArgsRefMultiInvoke(const eArray<ExtType*>& argTypes, int a, ExtType*)
{
    putB(E_OP_DUP_R);
    putB(E_OP_PUSH_0);
    putB(E_OP_REQ);
    multiNullExitJmp = beginJmp(E_OP_BT);
    putB(E_OP_PUSH_0);
    multiLoopStart = getAddr();
    putB(E_OP_DUP);
    putBx(E_OP_TOP_LOAD_R, 3);
    putB(E_OP_ARRAY_LENGTH);
    putB(E_OP_IGE);
    multiLoopExitJmp = beginJmp(E_OP_BT);
    putNTopLoadX(argTypes, a + 2);
    putBx(E_OP_TOP_LOAD, a + 1);
    putBx(E_OP_TOP_LOAD_R, a + 3);
    putB(E_OP_GET_ARRAY_R);
}

void ConvertToCode::endArgsRefMultiInvoke(const eArray<ExtType*>& argTypes, int a, ExtType* resultType)
{
    endMultiInvokeLoop(*this, a, resultType);
    fixupJmp(multiNullExitJmp);
    putB(E_OP_POP_R);
    putNPop(argTypes);
}
