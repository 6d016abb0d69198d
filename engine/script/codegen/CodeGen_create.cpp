// Code generation of object creation and actor control: new (with its
// constructors and field initialisers), new arrays, value constructors,
// deferred `after` blocks, state shifts, yield, signal, super and owner.

#include "engine/script/codegen/CodeGen.h"

#include "engine/core/MathUtil.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"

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

// Calls the constructor found at slot of s's root state on the new object,
// which stays on the stack under the call. A constructor leaves nothing: a
// result it declares anyway is dropped.
void invokeConstructor(ConvertToCode& g, Fnct* f, int slot, StxNode* args)
{
    g.putB(E_OP_DUP_R);
    int i = 0;
    for (StxNode* a = args; a; a = a->next, ++i)
        g.convertTo(g.processTree(a), f->args[i], a, "constructor param", false);
    g.putBxxB(E_OP_FN_INVOKE, slot, f->computeNumArgsCells(), (unsigned char)f->getRetType());
    ExtType* r = f->retType;
    for (int k = ConvertToCode::getTypeWidth(r); k > 0; --k)
        g.putB(ConvertToCode::isRefable(r) ? E_OP_POP_R : ConvertToCode::isStrable(r) ? E_OP_POP_T : E_OP_POP);
}

// Looks name up in s with args; calls it when found. When it is missing the
// lookup explains why, unless the class simply has no function of that name
// and none was asked for with arguments.
void callConstructorIfAny(ConvertToCode& g, Script* s, const char* name, StxNode* args, StxNode* at, ExtType* t)
{
    FindFunctionResult res;
    const int slot = Context::findFunction(res, s, s, name, args, at, false, t);
    if (slot >= 0)
    {
        invokeConstructor(g, s->functions[s->functionSlots[slot]].get(), slot, args);
        return;
    }
    if (args || res.nameFound)
        Context::findFunction(res, s, s, name, args, at, true, t);
}

// A shift's first parameter as the instruction reads it: one signed byte,
// or the escape 0x80 and a 16-bit value.
void putShiftParam(ConvertToCode& g, float p)
{
    if (p >= -127.0f && p <= 127.0f)
    {
        g.putB((unsigned char)(int8_t)int(p));
        return;
    }
    // Beyond the 16-bit range the nearest limit is kept (wrapping would turn
    // a large parameter negative).
    int v = eFloatToInt(p);
    if (v > 32767)
        v = 32767;
    if (v < -32768)
        v = -32768;
    g.putB(0x80);
    g.putS((unsigned short)(int16_t)v);
}
} // namespace

ExtType* ConvertToCode::processNew(StxNode* n)
{
    ExtType* t = n->getExtType();
    if (!t || !isObjectType(t->_type))
        return t; // pass 2 has reported what the name is not
    putBx(E_OP_NEW, Context::findExtTypeIdx(t));
    const bool braceForm = (n->value.i & 0xFF) != 0;
    Script* s = extTypeScript(t);
    if (!s)
    {
        if (braceForm)
            n->notify("field initialization not allowed for '%s'.", t->toString().c_str());
        else if (n->B)
            n->notify("constructor parameters not allowed for '%s'.", t->toString().c_str());
        return t;
    }
    if (!braceForm)
    {
        callConstructorIfAny(*this, s, "constructor()", n->B, n, t);
        return t;
    }
    for (StxNode* e = n->C; e; e = e->next)
    {
        const char* field = nameOf(e->A);
        for (StxNode* p = n->C; p != e; p = p->next)
            if (std::strcmp(nameOf(p->A), field) == 0)
            {
                e->notify("Field '%s' initialized multiple times.", field);
                break;
            }
        const int fi = s->findField(field);
        if (fi < 0)
        {
            (e->A ? e->A : e)->notify("Field '%s' not found.", field);
            continue;
        }
        const FieldDesc& fd = s->fields[fi];
        ExtType* ft = fd.type;
        StxNode* value = e->B;
        if (!value)
            continue;
        if (value->kind == K_ARRAY_INITIALIZER)
        {
            compileInitializerR(value, ft);
            if (!ft || ft->_type != T_ARRAY)
                continue; // reported; no array was made to store
        }
        else
            convertTo(processTree(value), ft, value, "assign", false);
        const int w = getTypeWidth(ft);
        putBx(E_OP_TOP_LOAD_R, w + 1);
        emitPutField(ft, w, fd.firstCell);
    }
    callConstructorIfAny(*this, s, "constructor{}", nullptr, n, t);
    return t;
}

ExtType* ConvertToCode::processNewArray(StxNode* n)
{
    ExtType* t = n->getExtType();
    if (n->B)
        processTreeAndConvertTo(n->B, stdType(T_INT), "array-count");
    putBx(E_OP_NEW_ARRAY, Context::findExtTypeIdx(t ? t->_elemType : nullptr));
    return t;
}

ExtType* ConvertToCode::processCtor(StxNode* n)
{
    ExtType* t = n->getExtType();
    ExtType* to = getTypeWidth(t) >= 2 ? stdType(T_FLOAT) : t;
    for (StxNode* a = n->A; a; a = a->next)
        convertTo(processTree(a), to, a, "ctor/arg", true);
    return t;
}

// The delay is in the event system's unit, frames of 1/30 s, as every time
// a script writes: a bare number counts frames and the scanner's "s" suffix
// multiplies by 30, so `after (1s)` waits a second and `after (1.0)` one
// frame. The delay goes to the scene's event system as it stands; turning
// it into seconds here would make every `after (1s)` of the scripts wait
// thirty seconds.
ExtType* ConvertToCode::processAfter(StxNode* n)
{
    if (n->A)
        processTreeAndConvertTo(n->A, stdType(T_FLOAT), "after/time");
    const int hole = beginJmp(E_OP_AFTER);
    processBlock(n->B);
    putB(E_OP_END);
    fixupJmp(hole);
    return voidType();
}

ExtType* ConvertToCode::processShift(StxNode* n)
{
    StxNode* params[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (StxNode* p = n->B; p && count < 3; p = p->next)
        params[count++] = p;
    putBx((unsigned char)(E_OP_SHIFT0 + count), n->value.i & 0xFFFF);
    if (count > 0)
        putShiftParam(*this, params[0]->value.f);
    for (int i = 1; i < count; ++i)
    {
        const float v = params[i]->value.f;
        if (!(v >= 0.0f && v <= 50.0f))
            params[i]->notify("blend ease arg out of range [0..50].");
        putB((unsigned char)eFloatToInt(v));
    }
    return voidType();
}

ExtType* ConvertToCode::processYield(StxNode*)
{
    putB(E_OP_YIELD);
    return voidType();
}

ExtType* ConvertToCode::processSuper(StxNode*)
{
    putB(E_OP_SUPER);
    return voidType();
}

ExtType* ConvertToCode::processSignal(StxNode* n)
{
    putBx(E_OP_SIGNAL, n->code & 0xFFFFFF);
    return voidType();
}

ExtType* ConvertToCode::processOwner(StxNode* n)
{
    if (fnctIndex != FN_UPDATE)
        n->notify("<owner> keyword outside <update> block not allowed.");
    if (!state || state->getLevel() == 0)
        n->notify("<owner> in root update is not allowed.");
    putB(E_OP_OWNER);
    return voidType();
}
