#include "engine/script/codegen/Check2.h"
#include "engine/core/Log.h"

#include "engine/core/Object.h"
#include "engine/core/lang.h"
#include "engine/core/FloatPair.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/NativeMember.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"

#include <cstdio>
#include <cstring>

namespace
{
// The second check's state. It lives for one check of one script: the
// check sets it up at its start.
struct Check2State
{
    Context* ctx = nullptr;
    int indent = 0;
};
Check2State g_check2;

// Only its address matters: it never joins a tree and is never written.
const yyltype markerAt{0, 0, 0, 0, "", nullptr};
const StxNode kAfterMarker(markerAt, K_AFTER);

// Function indexes of handler records, as the unsigned slot field holds them.
constexpr unsigned short HANDLE_INDEX = 0xFFFF; // -1
constexpr unsigned short WHEN_INDEX = 0xFFFE;   // -2

constexpr int OP_STATUS = 168;
constexpr int OP_SEND = 176;
constexpr int OP_MDL_SHOW = 111;
constexpr int OP_MDL_HIDE = 112;

constexpr int UNOP_LENGTH = 4;

int codeWord(int tag, int low)
{
    return (tag << 24) | (low & 0xFFFFFF);
}

const char* nameOf(const StxNode* n)
{
    return n && n->name ? n->name : "";
}

bool isFunctionKind(Kind k)
{
    return k >= K_ENTER_FN && k <= K_CONSTRUCTOR;
}

const char* typeName(int code)
{
    return code >= 0 && code < NUM_TYPES ? _TypeDescription[code] : "???";
}

bool isNumeric(int t)
{
    return t == T_ERROR || (t >= T_BYTE && t <= T_FLOAT);
}
bool isIntegralOrBool(int t)
{
    return t == T_ERROR || (t >= T_BOOL && t <= T_INT);
}
bool isIntegral(int t)
{
    return t == T_ERROR || (t >= T_BYTE && t <= T_INT);
}
bool isScalar(int t)
{
    return t == T_ERROR || (t >= T_BOOL && t <= T_FLOAT);
}

void popTo(int length)
{
    while (g_check2.ctx->localStack.length() > length)
        g_check2.ctx->localStack.pop();
}

void setError(StxNode* n)
{
    n->setStdType(T_ERROR);
}

// The function record of the declaration being checked, or null.
Fnct* currentFnct()
{
    StxNode* d = g_check2.ctx->currentFnDecl;
    return d ? static_cast<Fnct*>(d->resolved) : nullptr;
}

bool currentIsLatent()
{
    Fnct* f = currentFnct();
    return f && (f->flags & MF_LATENT);
}

// A latent callee may only be called where execution can be suspended.
void checkLatentCall(StxNode* call, const Fnct* callee)
{
    if ((callee->flags & MF_LATENT) && currentFnct() && !currentIsLatent())
        call->notify("<latent> function can be placed only inside stateCode or inside other <latent> functions.");
}

void layoutParams(StxNode* decl)
{
    eArray<StxNode*>& stack = g_check2.ctx->localStack;
    int total = 0;
    for (StxNode* p = decl->C; p; p = p->next)
    {
        for (StxNode* q = decl->C; q != p; q = q->next)
            if (std::strcmp(nameOf(q->B), nameOf(p->B)) == 0)
            {
                p->notify("Param '%s' redeclared.", nameOf(p->B));
                break;
            }
        p->code = total; // offset, made a frame cell below
        total += extTypeWidth(p->getExtType());
        stack.add(p);
    }
    if (total > MAX_PARAM_CELLS)
        decl->notify("%i is too many formal params' cells, maximum %i cells.", total, MAX_PARAM_CELLS);
    for (StxNode* p = decl->C; p; p = p->next)
        p->code = codeWord(CW_PARAM, p->code + MAX_PARAM_CELLS - total);
}

void layoutLocal(StxNode* list, StxNode* local)
{
    for (StxNode* q = list; q != local; q = q->next)
        if (q->kind == K_LOCAL && std::strcmp(nameOf(q->B), nameOf(local->B)) == 0)
        {
            local->notify("Local variable '%s' redeclared.", nameOf(local->B));
            break;
        }
    if (Fnct* f = currentFnct())
    {
        local->code = codeWord(CW_LOCAL, MAX_PARAM_CELLS + f->numLocals);
        f->addLocal(local->getExtType());
    }
    g_check2.ctx->localStack.add(local);
}

void makeWhenRecord(StxNode* node)
{
    const char* message = nameOf(node->B);
    Script::addString(eString(message));
    When* w = static_cast<When*>(node->resolved);
    if (!w)
        return;
    eRef<Fnct> f(new Fnct(eString(message), Context::_StdExtTypesRemap[T_VOID]));
    f->index = WHEN_INDEX;
    g_check2.ctx->fncts.add(Context::FnctDecl{g_check2.ctx->currentState, node->C, f.get()});
    w->body = f;
    node->resolved = f.get();
}

void makeHandleRecord(StxNode* node)
{
    const char* message = nameOf(node->B);
    eRef<Fnct> f(new Fnct(eString(message), Context::_StdExtTypesRemap[T_VOID]));
    f->index = HANDLE_INDEX;
    g_check2.ctx->fncts.add(Context::FnctDecl{g_check2.ctx->currentState, node->C, f.get()});
    SignalHandlerDesc h;
    h.masks = eString(node->A && node->A->value.s ? node->A->value.s : "");
    h.name = eString(message);
    h.stateIndex = g_check2.ctx->currentState ? g_check2.ctx->currentState->index : 0;
    h.fn = f;
    g_check2.ctx->script->signalHandlers.add(h);
    node->resolved = f.get();
}

void typeArrayAccess(StxNode* node)
{
    ExtType* t = node->A ? node->A->getExtType() : nullptr;
    int code = t ? t->_type : T_ERROR;
    if (code == T_ERROR)
        setError(node);
    else if (code == T_ARRAY && t->_elemType)
        node->setExtType(t->_elemType);
    else
    {
        node->notify("could not dereference '%s' type.", t->toString().c_str());
        setError(node);
    }
}

void typeCtor(StxNode* node)
{
    int code = node->getType();
    int width = code >= 0 && code < NUM_TYPES ? _TypeWidths[code] : 0;
    if (StxNode::computeListLength(node->A) != width)
        node->notify("ctor '%s' takes %i argument(s).", typeName(code), width);
}

void typeNode(StxNode* node)
{
    switch (node->kind)
    {
    case K_VAR:
        processVar(node);
        break;
    case K_BIN_OP:
        setupBinOp(node);
        break;
    case K_UN_OP:
        setupUnOp(node);
        break;
    case K_ACCESS:
        if (!processAccess(node))
        {
            node->kind = K_FN_INVOKE;
            processFnInvoke(node);
        }
        break;
    case K_ARRAY_ACCESS:
        typeArrayAccess(node);
        break;
    case K_FN_INVOKE:
        processFnInvoke(node);
        break;
    case K_CTOR:
        typeCtor(node);
        break;
    case K_YIELD:
        if (currentFnct() && !currentIsLatent())
            node->notify("<yield> can be placed only inside stateCode or inside <latent> functions.");
        node->setStdType(T_VOID);
        break;
    case K_SUPER:
        processSuper(node);
        node->setStdType(T_VOID);
        break;
    case K_SIGNAL:
        node->code = g_check2.ctx->script->addSignalSource(eString(nameOf(node->A)));
        node->setStdType(T_VOID);
        break;
    case K_NEW:
        if (node->A)
        {
            g_check2.ctx->resolveType(node, node->A);
            if (ExtType* t = node->getExtType(); t && t->_type == T_REF)
                g_check2.ctx->notifyInstatiateErrorIfAbstract(node, t->_typeInfo);
        }
        break;
    case K_NEW_ARRAY:
        g_check2.ctx->resolveType(node, node->A);
        break;
    case K_ENTER_FN:
    case K_UPDATE_FN:
    case K_LEAVE_FN:
    case K_BEGIN_FN:
    case K_END_FN:
    case K_RESTART_FN:
    case K_STATE_FN:
    case K_REGULAR_FN:
    case K_CONSTRUCTOR:
    case K_FIELD:
    case K_LITERAL:
    case K_PARAM:
    case K_LOCAL:
    case K_CAST:
        break;
    default:
        node->setStdType(T_VOID);
        break;
    }
}

// The argument class a message or status is chosen by, from the arguments.
bool argumentClass(StxNode* args, const eTypeInfo*& cls, eString& desc)
{
    cls = nullptr;
    desc = eString();
    int n = StxNode::computeListLength(args);
    if (n == 0)
        return true;
    bool allScalar = true;
    for (StxNode* a = args; a; a = a->next)
        allScalar = allScalar && isScalar(a->getType());
    if (allScalar && n <= 3)
    {
        static const char* const texts[] = {"float", "float, float", "float, float, float"};
        const eTypeInfo* classes[] = {&eFloat::_TypeInfo, &eFloatPair::_TypeInfo, &eFloatTriple::_TypeInfo};
        cls = classes[n - 1];
        desc = texts[n - 1];
        return true;
    }
    if (n == 1 && args->getType() == T_REF && args->getExtType()->_typeInfo)
    {
        cls = args->getExtType()->_typeInfo;
        desc = cls->name;
        return true;
    }
    if (n == 1 && args->getType() == T_STR)
    {
        cls = &eString2::_TypeInfo;
        desc = "str";
        return true;
    }
    desc = "???";
    return false;
}

// Whether the script being compiled may send f, a message handled by scripts
// that names the classes it accepts; reports it when not.
void checkAcceptedSender(Feature* f, ExtType* target, StxNode* name, const eString& desc)
{
    eArray<eString>* classes = f->kind == FK_MSG ? f->actorClasses() : nullptr;
    if (!classes)
        return;
    Script* me = g_check2.ctx->script;
    for (const eString& e : *classes)
    {
        if (e == ".")
        {
            if (target->_script.get() == me)
                return;
            continue;
        }
        for (Script* s = me; s; s = s->superScript.get())
            if (s->name == e)
                return;
    }
    name->notify("message '%s(%s)' found, but is not acceptable.", nameOf(name), desc.c_str());
    for (const eString& e : *classes)
    {
        if (e == ".")
            informationf("%40snote: can accept [special] me", "");
        else
            informationf("%40snote: can accept [actorClass] %s", "", e.c_str());
    }
}

void callScriptFunction(StxNode* call, Script* s, State* st, int slot)
{
    Fnct* f = s->functions[st->functionSlots[slot]].get();
    call->resolved = f;
    call->code = codeWord(CW_CALL_SCRIPT, slot);
    call->setExtType(f->retType);
    checkLatentCall(call, f);
}

void modelNodeCommand(StxNode* call, StxNode* targetExpr, StxNode* name, StxNode* args)
{
    const char* m = nameOf(name);
    int index = targetExpr->code & 0xFFFF;
    call->setStdType(T_VOID);
    if (std::strcmp(m, "disable") == 0)
        call->code = codeWord(CW_SEND, (OP_MDL_HIDE << 16) | index);
    else if (std::strcmp(m, "enable") == 0)
        call->code = codeWord(CW_SEND, (OP_MDL_SHOW << 16) | index);
    else if (!args)
    {
        call->notify("'%s.%s()': only `disable` or `enable` supported for model_node.", nameOf(targetExpr), m);
        setError(call);
    }
    else
    {
        call->notify("'%s.%s': arg(s) not allowed for model_node send.", nameOf(targetExpr), m);
        setError(call);
    }
}
} // namespace

StxNode* const SPECIAL_AFTER_STACK_NODE = const_cast<StxNode*>(&kAfterMarker);

void check2(StxNode* tree, Context* ctx)
{
    Context* previous = g_check2.ctx;
    g_check2.ctx = ctx;
    check2R(tree);
    ctx->localStack.empty();
    g_check2.ctx = previous;
}

void check2R(StxNode* list)
{
    ++g_check2.indent;
    Context& c = *g_check2.ctx;
    const int listBase = c.localStack.length();
    for (StxNode* node = list; node; node = node->next)
    {
        StxNode* savedFn = c.currentFnDecl;
        const int nodeBase = c.localStack.length();
        switch (node->kind)
        {
        case K_ACTOR:
        case K_CLASS:
        case K_STATE:
            c.beginState2(node);
            c.copyFieldsToScope();
            c.copyStateContentToScope(true);
            break;
        case K_FIELD:
            if (c.currentFnDecl)
                node->notify("Field '%s' declared outside state scope.", nameOf(node->B));
            break;
        case K_NODE:
            c.addNormalNode(node);
            break;
        case K_MODEL_NODE:
            c.addModelNode(node);
            break;
        case K_WHEN:
            makeWhenRecord(node);
            c.currentFnDecl = node;
            break;
        case K_HANDLE:
            makeHandleRecord(node);
            c.currentFnDecl = node;
            break;
        case K_BLOCK:
            c.beginScope(nullptr);
            break;
        case K_LOCAL:
            layoutLocal(list, node);
            break;
        case K_AFTER:
            c.localStack.add(SPECIAL_AFTER_STACK_NODE);
            break;
        default:
            if (isFunctionKind(node->kind))
            {
                node->code = 0;
                layoutParams(node);
                c.currentFnDecl = node;
            }
            break;
        }
        check2R(node->A);
        check2R(node->B);
        check2R(node->C);
        check2R(node->D);
        typeNode(node);
        if (node->kind == K_STATE)
            c.endState();
        else if (node->kind == K_ACTOR || node->kind == K_CLASS || node->kind == K_BLOCK)
            c.endScope();
        c.currentFnDecl = savedFn;
        // A local stays visible to the end of its list; what else this node
        // pushed (parameters, the after marker) goes now.
        if (node->kind != K_LOCAL)
            popTo(nodeBase);
    }
    popTo(listBase);
    --g_check2.indent;
}

void setupBinOp(StxNode* node)
{
    StxNode* l = node->A;
    StxNode* r = node->B;
    if (!l || !r)
    {
        setError(node);
        return;
    }
    const int op = node->op;
    const char* text = op < 19 ? _BinOpDescription[op] : "?";
    int lt = l->getType();
    int rt = r->getType();
    for (const BinOpEntry* e = _BinOpEntries; e->result || e->left || e->right || e->opcode; ++e)
        if (e->op == op && e->left == lt && e->right == rt)
        {
            node->resolved = const_cast<BinOpEntry*>(e);
            node->setStdType(Type(e->result));
            return;
        }
    node->resolved = nullptr;

    // Checks one operand against a class; a failing operand becomes <error>.
    auto require = [&](StxNode* operand, int& t, bool ok, const char* which, const char* classes) {
        if (ok)
            return;
        operand->notify("%s arg for binary '%s' must be %s, got '%s'.", which, text, classes, typeName(t));
        setError(operand);
        t = T_ERROR;
    };
    switch (op)
    {
    case 0: // + - * / %
    case 1:
    case 2:
    case 3:
    case 4:
        require(l, lt, isNumeric(lt), "1st", "float/int/short/byte");
        require(r, rt, isNumeric(rt), "2nd", "float/int/short/byte");
        node->setStdType(Type(lt > rt ? lt : rt));
        return;
    case 5: // ^ & |
    case 8:
    case 9:
        require(l, lt, isIntegralOrBool(lt), "1st", "int/short/byte");
        require(r, rt, isIntegralOrBool(rt), "2nd", "int/short/byte");
        node->setStdType(Type(lt > rt ? lt : rt));
        return;
    case 6: // && ||
    case 7:
        require(l, lt, isIntegralOrBool(lt), "1st", "bool/int/short/byte");
        require(r, rt, isIntegralOrBool(rt), "2nd", "bool/int/short/byte");
        node->setStdType(T_BOOL);
        return;
    case 10: // >> << >>>
    case 11:
    case 12:
        require(l, lt, isIntegral(lt), "1st", "int/short/byte");
        require(r, rt, isIntegral(rt), "2nd", "int/short/byte");
        node->setStdType(T_INT);
        return;
    default:
        break;
    }
    node->setStdType(T_BOOL);
    if (op == 17 || op == 18)
    {
        bool lNull = l->kind == K_LITERAL && lt == T_REF;
        bool rNull = r->kind == K_LITERAL && rt == T_REF;
        if ((lt == T_ARRAY && (rNull || rt == T_ARRAY)) || (rt == T_ARRAY && lNull))
            return;
        if (lt == T_REF)
        {
            if (rt != T_REF && rt != T_ERROR)
            {
                r->notify("2nd arg for this binary '%s' must be 'ref op ref'.", text);
                setError(r);
            }
            return;
        }
    }
    if (rt == T_BOOL)
    {
        if (lt != T_BOOL && lt != T_ERROR)
        {
            l->notify("1st arg for this binary '%s' must be bool (unsafe mix of bool type).", text);
            setError(l);
        }
    }
    else if (lt == T_BOOL)
    {
        if (rt != T_ERROR)
        {
            r->notify("2nd arg for this binary '%s' must be bool (unsafe mix of bool type).", text);
            setError(r);
        }
    }
    else
    {
        require(l, lt, isScalar(lt), "1st", "bool/float/int/short/byte");
        require(r, rt, isScalar(rt), "2nd", "bool/float/int/short/byte");
    }
}

void setupUnOp(StxNode* node)
{
    StxNode* x = node->A;
    if (!x)
    {
        setError(node);
        return;
    }
    int t = x->getType();
    const char* text = node->op < 4 ? _UnOpDescription[node->op] : "";
    auto fail = [&](const char* classes) {
        x->notify("arg for unary '%s' must be %s, got '%s'.", text, classes, typeName(t));
        setError(x);
    };
    switch (node->op)
    {
    case 0:
        if (!isNumeric(t))
        {
            fail("float/int/short/byte");
            setError(node);
        }
        else
            node->setExtType(x->getExtType());
        break;
    case 2:
        if (!isIntegralOrBool(t))
            fail("int/short/byte/bool");
        node->setStdType(T_BOOL);
        break;
    case 3:
        if (!isIntegral(t))
        {
            fail("int/short/byte");
            setError(node);
        }
        else
            node->setExtType(x->getExtType());
        break;
    case UNOP_LENGTH:
        node->setStdType(T_INT);
        break;
    default:
        break;
    }
}

StxNode* findVarOnStack(StxNode* identifier)
{
    const char* name = nameOf(identifier);
    eArray<StxNode*>& stack = g_check2.ctx->localStack;
    bool passedAfter = false;
    for (int i = stack.length() - 1; i >= 0; --i)
    {
        StxNode* d = stack[i];
        if (d == SPECIAL_AFTER_STACK_NODE)
            passedAfter = true;
        else if (std::strcmp(nameOf(d->B), name) == 0)
            return passedAfter ? SPECIAL_AFTER_STACK_NODE : d;
    }
    return nullptr;
}

void processVar(StxNode* node)
{
    const char* name = nameOf(node);
    StxNode* d = findVarOnStack(node);
    InstanceInfo* g = g_check2.ctx->findGadgetUpwords(node);
    if (d && g)
    {
        node->notify("Variable '%s' is ambiguous.", name);
        setError(node);
    }
    else if (d == SPECIAL_AFTER_STACK_NODE)
    {
        node->notify("Variable '%s' found, but can't be accessed from <after> scope.", name);
        setError(node);
    }
    else if (d)
    {
        node->setExtType(d->getExtType());
        node->code = d->code;
        node->resolved = d;
    }
    else if (g)
    {
        int tag = CW_FIELD;
        switch (g->kind)
        {
        case FK_GADGET:
            tag = CW_GADGET;
            break;
        case FK_GLOBAL_GADGET:
            tag = CW_GLOBAL_GADGET;
            break;
        case FK_NODE:
            tag = CW_NODE;
            break;
        case FK_GLOBAL_NODE:
            tag = CW_GLOBAL_NODE;
            break;
        default:
            break;
        }
        node->setExtType(g->type);
        node->code = codeWord(tag, g->index);
        node->resolved = g;
    }
    else if (std::strcmp(name, "dt") == 0)
    {
        node->setStdType(T_FLOAT);
        node->code = codeWord(CW_DT, 0);
    }
    else if (int m = g_check2.ctx->script->findModelNodeRef(eString(name)); m >= 0)
    {
        node->setStdType(T_VOID);
        node->code = codeWord(CW_MODEL_NODE, m);
    }
    else
    {
        node->notify("variable '%s' not found.", name);
        setError(node);
    }
}

bool processAccess(StxNode* node)
{
    StxNode* v = node->A;
    ExtType* t = v ? v->getExtType() : nullptr;
    int code = t ? t->_type : T_ERROR;
    if (code == T_ERROR)
    {
        setError(node);
        return true;
    }
    int width = code < NUM_TYPES ? _TypeWidths[code] : 0;
    if (width < 2)
        return false;
    const char* m = nameOf(node->B);
    static const char* const components[] = {"x", "y", "z", "w"};
    for (int k = 0; k < 4 && k < width; ++k)
        if (std::strcmp(m, components[k]) == 0)
        {
            node->setStdType(T_FLOAT);
            node->value.i = k;
            node->code = v->code;
            return true;
        }
    (node->B ? node->B : node)->notify("field '%s' not found in '%s'.", m, t->toString().c_str());
    setError(node);
    return true;
}

void processSuper(StxNode* node)
{
    State* st = g_check2.ctx->currentState;
    if (!st || !st->getInherited())
        node->notify("super context not found for <super>.");
    Fnct* f = currentFnct();
    if (!f)
        return;
    if (f->index == HANDLE_INDEX)
        node->notify("<super> not supported in <handle> block.");
    if (f->index == WHEN_INDEX)
        node->notify("<super> not supported in <when> block.");
    if (f->getRetType() != T_VOID)
    {
        node->notify("<super> supported only for simple functions ('void fnct()' - no return type, no args) or "
                     "<enter>/<leave>/<update>/<statecode>.");
        node->notify("<super> supported only for '_void_ fnct()' or <enter>/<leave>/<update>/<statecode>. Got "
                     "'%s' return type.",
                     f->retType->toString().c_str());
    }
    if (f->getNumArgs() > 0)
        node->notify("<super> supported only for 'void fnct_()_' or <enter>/<leave>/<update>/<statecode>. Got "
                     "'%i' argument(s).",
                     f->getNumArgs());
}

void processFnInvoke(StxNode* node)
{
    StxNode* a = node->A;
    StxNode* args = node->C;
    bool bad = !a || a->getType() == T_ERROR;
    for (StxNode* x = args; x && !bad; x = x->next)
        bad = !x->getExtType() || x->getType() == T_ERROR;
    if (bad)
    {
        setError(node);
        return;
    }
    if (node->B)
    {
        ExtType* t = a->getExtType();
        if (t->_type == T_ARRAY && t->_elemType && t->_elemType->_type == T_REF)
            t = t->_elemType;
        resolveMethodInvocation(t, node, a, node->B, args);
        return;
    }
    Context& c = *g_check2.ctx;
    const char* n = nameOf(a);
    FindFunctionResult res;
    int slot = Context::findFunction(res, c.script, c.currentState, n, args, a, false, nullptr);
    if (slot >= 0)
    {
        callScriptFunction(node, c.script, c.currentState, slot);
        return;
    }
    ExtType* t = c.findNativeOrImportedType(n);
    int row = -1;
    for (int k = 0; _NativeFncts[k].name; ++k)
        if (std::strcmp(_NativeFncts[k].name, n) == 0)
        {
            row = k;
            break;
        }
    if (row >= 0)
    {
        const NativeFnct& f = _NativeFncts[row];
        node->setStdType(Type(f.resultType));
        node->code = codeWord(CW_CALL_BUILTIN, row);
        if (t)
        {
            node->notify("ambiguous: cast vs function call.");
            setError(node);
        }
        else if (f.argType != T_LIST && StxNode::computeListLength(args) != 1)
        {
            node->notify("function '%s' takes only 1 argument.", f.name);
            setError(node);
        }
        else if (std::strcmp(f.name, "TAG") == 0)
        {
            if (args->kind != K_LITERAL || args->getType() != T_STR)
            {
                node->notify("function 'TAG' requires str literal.");
                setError(node);
            }
            else if (!theLang.hasTag(eString(args->value.s ? args->value.s : "")))
            {
                args->notify("TAG '%s' not found.", args->value.s ? args->value.s : "");
                setError(node);
            }
        }
        return;
    }
    if (t)
    {
        if (StxNode::computeListLength(args) != 1)
        {
            node->notify("cast to '%s' requires single argument.", t->toString().c_str());
            setError(node);
            return;
        }
        node->setExtType(t);
        node->code = codeWord(CW_CAST, 0);
        return;
    }
    Context::findFunction(res, c.script, c.currentState, n, args, a, true, nullptr);
    setError(node);
}

void resolveMethodInvocation(ExtType* target, StxNode* call, StxNode* targetExpr, StxNode* name, StxNode* args)
{
    if (target->_type == T_REF)
        Context::resolveDependent(target);
    ClassInfo* ci = target->_classInfo;
    const char* m = nameOf(name);
    if (!ci)
    {
        if ((unsigned(targetExpr->code) >> 24) == CW_MODEL_NODE)
            modelNodeCommand(call, targetExpr, name, args);
        else
        {
            name->notify("method '%s' not found in '%s'.", m, target->toString().c_str());
            setError(call);
        }
        return;
    }
    if (Feature* f = ci->findFFeatureByTypeAndMask(m, nullptr, FM_NATIVE_FNCT))
    {
        int index = (int)f->value;
        if (index >= 0 && index < g_nativeMembers.fncts.length())
        {
            NativeMemberFnct& nf = g_nativeMembers.fncts[index];
            nf.extractRetAndArgExtTypes();
            call->setExtType(nf.extTypes[0]);
        }
        else
            setError(call);
        call->code = codeWord(CW_CALL_NATIVE, index);
        call->resolved = f;
        return;
    }
    const eTypeInfo* cls = nullptr;
    eString desc;
    if (argumentClass(args, cls, desc))
        if (Feature* f = ci->findFFeatureByTypeAndMask(m, cls, FM_MSG | FM_STATUS))
        {
            checkAcceptedSender(f, target, name, desc);
            call->code = codeWord(CW_SEND, (f->kind == FK_STATUS ? OP_STATUS : OP_SEND) << 16);
            call->setStdType(Type(f->type));
            call->resolved = f;
            return;
        }
    Script* ts = static_cast<Script*>(target->_script.get());
    if (!ts)
    {
        setError(call);
        eString s = ci->getFeaturePossibleArguments(m, FM_MSG | FM_STATUS);
        if (s.isEmpty())
            name->notify("method '%s' not found in '%s'.", m, target->toString().c_str());
        else
            name->notify("method '%s' found in '%s', but can't convert parameter from '(%s)' to '%s'.", m,
                         target->toString().c_str(), desc.c_str(), s.c_str());
        ci->dumpStatusOrMsgOrProc();
        return;
    }
    FindFunctionResult res;
    int slot = Context::findFunction(res, ts, ts, m, args, name, false, target);
    if (slot >= 0)
    {
        callScriptFunction(call, ts, ts, slot);
        return;
    }
    Context::findFunction(res, ts, ts, m, args, name, true, target);
    ci->dumpStatusOrMsgOrProc();
    setError(call);
}
