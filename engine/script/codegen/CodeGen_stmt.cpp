// Code generation of statements: assignment, if, while and return. The
// statement lists inside them compile like every other list (processBlock),
// so their counted locals are cleared on every pass.

#include "engine/script/codegen/CodeGen.h"

#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/Opcodes.h"

ExtType* ConvertToCode::processAssign(StxNode* n)
{
    StxNode* target = n->A;
    StxNode* value = n->B;
    if (!target || !value)
        return voidType();
    ExtType* t = target->getExtType();
    if (value->kind == K_ARRAY_INITIALIZER)
    {
        if (!t || t->_type != T_ARRAY)
        {
            value->notify("only arrays can be initialized with array-initializer (got '%s').",
                          t ? t->toString().c_str() : "???");
            return voidType();
        }
        compileInitializerR(value, t);
    }
    else
        processTreeAndConvertTo(value, t, "assign");
    // The value first, then the target's index and array: a target's side
    // effects come after the value's.
    putDataToVar(target);
    return voidType();
}

ExtType* ConvertToCode::processIfThenElse(StxNode* n)
{
    processTreeAndConvertTo(n->A, Context::_StdExtTypesRemap[T_BOOL], "if/cond");
    int j1 = beginJmp(E_OP_BF);
    processBlock(n->B);
    if (!n->C)
    {
        fixupJmp(j1);
        return voidType();
    }
    int j2 = beginJmp(E_OP_B);
    fixupJmp(j1);
    processBlock(n->C);
    fixupJmp(j2);
    return voidType();
}

ExtType* ConvertToCode::processWhile(StxNode* n)
{
    const int head = getAddr();
    int j1 = -1;
    if (n->A)
    {
        processTreeAndConvertTo(n->A, Context::_StdExtTypesRemap[T_BOOL], "for-while/cond");
        j1 = beginJmp(E_OP_BF);
    }
    processBlock(n->B);
    putJmpBack(head);
    if (j1 >= 0)
        fixupJmp(j1);
    return voidType();
}

ExtType* ConvertToCode::processReturn(StxNode* n)
{
    if (!retType || retType == voidType() || retType->_type == T_VOID)
    {
        if (n->A)
            n->notify("unexpected return value in void function.");
        else
            putB(E_OP_RETURN);
        return voidType();
    }
    if (!n->A)
    {
        n->notify("return value expected.");
        return voidType();
    }
    processTreeAndConvertTo(n->A, retType, "return value");
    putB(E_OP_RETURN);
    return voidType();
}
