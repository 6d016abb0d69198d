// The compiler's conversion rules and overload resolution. They price calls
// against the runtime's records: a state's method table, a script's
// functions and the script class hierarchy.
#include "engine/core/Log.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/vm/ScriptArray.h"

#include <cstring>
#include <iostream>

namespace
{
// Prices conversions between script types and picks overloads by the sum of those prices.
// computeConvertTypeToTypeCost deals with plain values, canConvertRefType with references and
// arrays; given a generator they also emit the instructions, given null they only answer.
// findFunction prices arguments through argumentCost, which passes null, so a search emits
// nothing. A failed search is explained by a second call with report set, which needs the
// FindFunctionResult that the silent call filled.
bool sameFamily(Type a, Type b)
{
    static const Type families[3][3] = {
        {T_VEC2F, T_PT2F, T_PT2F}, {T_VEC3F, T_PT3F, T_LINEF}, {T_VEC4F, T_PLANEF, T_QUATF}};
    for (auto& fam : families)
    {
        bool hasA = false, hasB = false;
        for (Type t : fam)
        {
            hasA = hasA || t == a;
            hasB = hasB || t == b;
        }
        if (hasA && hasB)
            return true;
    }
    return false;
}

bool isIntLiteralIn(const StxNode* expr, int lo, int hi)
{
    return expr && expr->kind == K_LITERAL && expr->getType() == T_INT && expr->value.i >= lo && expr->value.i <= hi;
}

void emit(ICodeGenerator* gen, unsigned char op)
{
    if (gen)
        gen->putB(op);
}

Script* scriptOf(ExtType* t)
{
    return static_cast<Script*>(t->_script.get());
}
} // namespace

int Context::computeConvertTypeToTypeCost(Type from, Type to, StxNode* expr, bool explicitCast, ICodeGenerator* gen)
{
    if (from == to)
        return 0;
    // A cast within a family costs 1 and emits nothing. This test comes before the free implicit
    // pairs, so T_VEC2F to T_PT2F costs 1 as a cast but 0 without one.
    if (explicitCast && sameFamily(from, to))
        return 1;
    if (!explicitCast && ((from == T_VEC2F && to == T_PT2F) || (from == T_PT2F && to == T_VEC2F) ||
                          (from == T_VEC3F && to == T_PT3F) || (from == T_PT3F && to == T_VEC3F)))
        return 0;
    if (to == T_FLOAT)
    {
        if (from == T_BOOL || from == T_BYTE || from == T_SHORT || from == T_INT)
        {
            emit(gen, E_OP_I2F);
            return 1;
        }
        return CONVERT_IMPOSSIBLE;
    }
    if (to == T_WSTR)
    {
        if (explicitCast && from == T_STR)
        {
            emit(gen, E_OP_T2W);
            return 0;
        }
        return CONVERT_IMPOSSIBLE;
    }
    int extra = 0;
    // Only the targets below take a float through f2i; check before emitting.
    if (explicitCast && from == T_FLOAT && (to == T_INT || to == T_SHORT || to == T_BYTE))
    {
        // Some casts take two steps: float to short emits E_OP_F2I here and, with from now T_INT,
        // E_OP_I2S below, at a cost of 1 + 1 = 2. Float to int ends after this step at 1.
        emit(gen, E_OP_F2I);
        from = T_INT;
        extra = 1;
    }
    switch (to)
    {
    case T_INT:
        if (from == T_BYTE || from == T_SHORT || from == T_INT)
            return extra;
        if (from == T_BOOL)
            return extra + 1;
        return CONVERT_IMPOSSIBLE;
    case T_SHORT:
        // An int literal that fits is free even without a cast: 300 passes for a short, while an
        // int variable needs the cast. Testing the range first also spares a fitting literal the
        // E_OP_I2S under a cast.
        if (isIntLiteralIn(expr, -32768, 32767))
            return extra;
        if (explicitCast && from == T_INT)
        {
            emit(gen, E_OP_I2S);
            return extra + 1;
        }
        if (from == T_BOOL || from == T_BYTE || from == T_SHORT)
            return extra;
        return CONVERT_IMPOSSIBLE;
    case T_BYTE:
        // Bytes are signed here, so the literal 127 is free while 128 needs a cast, which emits
        // E_OP_I2B at cost 1.
        if (isIntLiteralIn(expr, -128, 127))
            return extra;
        if (explicitCast && (from == T_SHORT || from == T_INT))
        {
            emit(gen, E_OP_I2B);
            return extra + 1;
        }
        if (from == T_BOOL || from == T_BYTE)
            return extra;
        return CONVERT_IMPOSSIBLE;
    default:
        return CONVERT_IMPOSSIBLE;
    }
}

bool Context::canConvertRefType(ExtType* from, ExtType* to, bool explicitCast, ICodeGenerator* gen)
{
    if (!from || !to)
        return false;
    if (from == _NullExtType && to->_type == T_ARRAY)
        return true;
    // Arrays do not convert element by element: both sides must be the very same ExtType object.
    if (from->_type == T_ARRAY && to->_type == T_ARRAY)
        return from == to;
    // An array passes as a reference to just one native class, chosen by its element type and
    // compared by identity: TRefArray for references and nested arrays, TStrArray for elements
    // that isStrable accepts, eRefCounter for the rest.
    if (from->_type == T_ARRAY && to->_type == T_REF)
    {
        ExtType* e = from->_elemType;
        int ec = e ? e->_type : T_ERROR;
        if (ec == T_REF || ec == T_ARRAY)
            return to->_typeInfo == &TRefArray::_TypeInfo;
        if (isStrable(ec))
            return to->_typeInfo == &TStrArray::_TypeInfo;
        return to->_typeInfo == &eRefCounter::_TypeInfo;
    }
    if (from->_type != T_REF || to->_type != T_REF)
        return false;
    if (from == _NullExtType)
        return true;
    // Both types must be resolved before _typeInfo is read; one that still has none cannot be
    // compared and is refused.
    resolveDependent(from);
    resolveDependent(to);
    if (!from->_typeInfo || !to->_typeInfo)
        return false;
    auto cast = [&] {
        if (gen)
            gen->emitCast(to);
        return true;
    };
    if (from->_typeInfo->isSpecializationOf(to->_typeInfo))
    {
        Script* fs = scriptOf(from);
        Script* ts = scriptOf(to);
        if (!ts)
            return true;
        // The source is known only as a native class, so it can reach a script class just when it
        // is exactly Actor and the cast is explicit; the emitted cast then checks the object at
        // run time.
        if (!fs)
            return explicitCast && from->_typeInfo == &Actor::_TypeInfo ? cast() : false;
        if (fs->isKindOf(ts))
            return true;
        // Going up the script hierarchy is free, going down needs an explicit cast, and two
        // scripts on separate branches never convert.
        return explicitCast && ts->isKindOf(fs) ? cast() : false;
    }
    if (explicitCast && to->_typeInfo->isSpecializationOf(from->_typeInfo))
        return cast();
    return false;
}

void Context::notifyPossibleConversionViaCast(StxNode* at)
{
    at->notify(" -- this conversion is possible, but requires explicit cast.");
}

namespace
{
// The cost of passing argument a for a parameter of type p.
int argumentCost(ExtType* a, ExtType* p, StxNode* arg, bool explicitCast)
{
    if (!a || !p)
        return CONVERT_IMPOSSIBLE;
    // A reference is usable at cost 0 or not at all, so two overloads that take different base
    // classes of the argument tie and make the call ambiguous.
    if (isRefable(a->_type) || isRefable(p->_type))
        return Context::canConvertRefType(a, p, explicitCast, nullptr) ? 0 : CONVERT_IMPOSSIBLE;
    return Context::computeConvertTypeToTypeCost(a->_type, p->_type, arg, explicitCast, nullptr);
}

void pad(int n)
{
    for (int i = 0; i < n; ++i)
        logStream() << ' ';
}
} // namespace

int Context::findFunction(FindFunctionResult& res, Script* s, State* st, const char* name, StxNode* args,
                          StxNode* at, bool report, ExtType* ownerType)
{
    int n = StxNode::computeListLength(args);
    // Only the silent search resets the record. The reporting search must keep it, since the flags
    // pick the heading and minCost still holds the price of a tie.
    if (!report)
        res = FindFunctionResult();
    else if (res.ambiguous)
        at->notify("ambiguous call of method '%s':", name);
    else if (res.argCountMatched)
        at->notify("method '%s' with %i argument(s) found, but:", name, n);
    else if (res.nameFound)
        at->notify("method '%s' does not take %i argument(s):", name, n);
    else if (ownerType)
        at->notify("method '%s' not found in '%s'.", name, ownerType->toString().c_str());
    else
        at->notify("method '%s' not found.", name);
    if (!s || !st)
        return -1;
    // Whether the silent search matched a function's argument count: the
    // reporting search lists expected counts only when none did.
    const bool countMatchedBefore = res.argCountMatched;
    const bool nameFoundBefore = res.nameFound;
    for (int i = 0; i < st->functionSlots.length(); ++i)
    {
        unsigned short fi = st->functionSlots[i];
        if (fi == 0x7fff || fi >= s->functions.length())
            continue;
        Fnct* f = s->functions[fi].get();
        if (!f || !(f->name == name))
            continue;
        res.nameFound = true;
        if (f->getNumArgs() != n)
        {
            if (report && !countMatchedBefore)
                at->notify(" -- expected %i parameter(s) - method: '%s'.", f->getNumArgs(), f->toString().c_str());
            continue;
        }
        res.argCountMatched = true;
        int total = 0;
        bool priced = true;
        int k = 1;
        for (StxNode* a = args; a; a = a->next, ++k)
        {
            ExtType* p = f->args[k - 1];
            int cost = argumentCost(a->getExtType(), p, a, false);
            // CONVERT_IMPOSSIBLE is the largest int, so the loop has to leave before the sum
            // below: adding to it would overflow total.
            if (cost == CONVERT_IMPOSSIBLE)
            {
                if (report && !res.ambiguous)
                {
                    a->notify(" -- can't [auto]convert arg %i from '%s' to '%s' - method: '%s'.", k,
                              a->getExtType() ? a->getExtType()->toString().c_str() : "???",
                              p ? p->toString().c_str() : "???", f->toString().c_str());
                    // Priced once more as an explicit cast, only to learn whether the hint about
                    // casting applies.
                    if (argumentCost(a->getExtType(), p, a, true) != CONVERT_IMPOSSIBLE)
                        notifyPossibleConversionViaCast(a);
                }
                priced = false;
                break;
            }
            total += cost;
        }
        if (!priced)
            continue;
        // A strictly lower total clears an earlier tie: totals of 2, 2 and 1 choose the third
        // function, while 1 and 1 leave ambiguous set and the result at -1.
        if (total < res.minCost)
        {
            res.minCost = total;
            res.index = i;
            res.ambiguous = false;
        }
        else if (total == res.minCost)
        {
            // When reporting a tie, minCost already holds the silent search's minimum, so the
            // first of the tied functions lands here too and is listed with the others.
            if (report)
                at->notify(" -- can be '%s'.", f->toString().c_str());
            res.ambiguous = true;
        }
    }
    if (report && !nameFoundBefore)
    {
        for (int i = 0; i < st->functionSlots.length(); ++i)
        {
            unsigned short fi = st->functionSlots[i];
            if (fi == 0x7fff || fi >= s->functions.length() || !s->functions[fi])
                continue;
            Fnct* f = s->functions[fi].get();
            eString r = f->retType ? f->retType->toString() : eString("void");
            logStream() << "  <method>  ";
            pad(40 - r.length());
            logStream() << r.c_str() << " " << f->name.c_str() << f->getArgsAsString().c_str() << std::endl;
        }
    }
    if (res.ambiguous)
        res.index = -1;
    return res.index;
}
