// The code generator's core: the emission primitives, the dispatcher, the
// statement-list compiler and the compile driver with the two semantic-pass
// entry points.

#include "engine/script/codegen/CodeGen.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/StxNode.h"
#include "engine/compiler/errmgr.h"
#include "engine/script/codegen/Check1.h"
#include "engine/script/codegen/Check2.h"
#include "engine/script/vm/ExtType.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Opcodes.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ShiftLink.h"
#include "engine/script/codegen/StatePath.h"
#include "engine/script/classes/State.h"
#include "engine/script/classes/When.h"
#include "platform/os/ByteOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// Turns checked syntax trees into bytecode and drives the semantic passes that come before.
// check1Semantic makes the Script and runs check1, check2Semantic runs check2 and then links
// shifts, and compile walks the declared functions, so the three must run in that order on one
// Context. For each function, processBlock goes through the statement chain, processTree picks a
// generator by node kind, and the bytes pass through putB into one buffer shared by all functions.
// Forward jumps are emitted as holes and filled once their landing point is known.
ConvertToCode::ConvertToCode(Context* ctx) : context(ctx) {}

ConvertToCode::~ConvertToCode()
{
    // The buffer comes from realloc in putB, so it has to go back through free, not delete.
    std::free(code);
}

ExtType* ConvertToCode::voidType()
{
    return Context::_StdExtTypesRemap[T_VOID];
}

// --- Emission primitives -------------------------------------------------------

void ConvertToCode::putB(unsigned char b)
{
    // A null code with capacity 0 also lands here on the first byte, since realloc of null acts as
    // malloc. The sizes run 512, 1024, 2048 and so on up to BUF_SZ. Growth may move the buffer, so
    // code elsewhere must keep positions, not pointers into it.
    if (length >= capacity)
    {
        if (length >= BUF_SZ)
            errorfAt("compile", __LINE__, "converToCode: buffer overrun (BUF_SZ=%i).", int(BUF_SZ));
        // Most functions are short: the buffer starts small and doubles, and
        // only bytes below length are ever read.
        int grown = capacity ? capacity * 2 : 512;
        while (grown <= length)
            grown *= 2;
        grown = std::min(grown, int(BUF_SZ));
        void* p = std::realloc(code, size_t(grown));
        if (!p)
            errorf("Failed to allocate %u bytes (new).", unsigned(grown));
        // Assigned only after the null check, because a failed realloc leaves the old block
        // allocated and code must still point to it.
        code = static_cast<unsigned char*>(p);
        capacity = grown;
    }
    code[length++] = b;
}

void ConvertToCode::emitCast(ExtType* to)
{
    putBx(E_OP_CAST, Context::findExtTypeIdx(to));
}

void ConvertToCode::putX(int x)
{
    // Two bytes hold 15 bits: a larger index (or one cut to 16 bits on the
    // way here) would silently name another string, type or cell.
    if (x < 0 || x > 32767)
        errorfAt("compile", __LINE__, "compact index %i out of range (max 32767).", int(x));
    // The high bit of the first byte tells the two forms apart. 100 becomes the single byte 0x64;
    // 300 (0x012C) becomes 0x81 0x2C, high part first, unlike putS and putI, which put the low
    // byte first.
    if (x < 0x80)
        putB((unsigned char)x);
    else
    {
        putB((unsigned char)((x >> 8) | 0x80));
        putB((unsigned char)(x & 0xFF));
    }
}

void ConvertToCode::putS(unsigned short s)
{
    unsigned char b[2];
    putLE16(b, s);
    putB(b[0]);
    putB(b[1]);
}

void ConvertToCode::putI(int i)
{
    unsigned char b[4];
    putLE32(b, uint32_t(i));
    for (unsigned char c : b)
        putB(c);
}

void ConvertToCode::putBx(unsigned char op, int x)
{
    putB(op);
    putX(x);
}

void ConvertToCode::NputBx(int n, unsigned char op, int x)
{
    for (int i = 0; i < n; ++i)
        putBx(op, x);
}

void ConvertToCode::putBxxB(unsigned char op, int x1, int x2, unsigned char b)
{
    putB(op);
    putX(x1);
    putX(x2);
    putB(b);
}

// The two zero bytes only reserve room, so each returned position has to be passed on to fixupJmp
// once the target is reached.
int ConvertToCode::beginJmp(unsigned char op)
{
    if (op)
        putB(op);
    int pos = length;
    putB(0);
    putB(0);
    return pos;
}

void ConvertToCode::fixupJmp(int pos)
{
    // The distance counts from the byte behind the hole. With the hole at 10 and the end at 50, d
    // is 50 - 12 = 38, written as 0x80 0x26.
    int d = length - (pos + 2);
    if (d > MAX_JUMP)
        errorfAt("compile", __LINE__, "If/then/else(?) stmt too large. fixed = %i.", d);
    fixUS(unsigned(pos), (unsigned short)d);
}

void ConvertToCode::putJmpBack(int target)
{
    // The 3 covers the opcode and its two distance bytes, none of which is emitted yet. From
    // length 100 back to target 40 the distance is 63. The long form is used even for small values
    // like this, since a one-byte distance would make the 3 wrong.
    int d = length + 3 - target;
    if (d > MAX_JUMP)
        errorfAt("compile", __LINE__, "If/then/else(?) stmt too large. fixed = %i.", d);
    putB(E_OP_BK);
    putB((unsigned char)((d >> 8) | 0x80));
    putB((unsigned char)(d & 0xFF));
}

// Overwrites two bytes already emitted and leaves length alone. The high bit is set even for
// values below 0x80, because the hole is two bytes wide whatever the distance. v must not exceed
// 32767, or its top bit would be lost in that marker; both callers' limits come from MAX_JUMP.
void ConvertToCode::fixUS(unsigned pos, unsigned short v)
{
    code[pos] = (unsigned char)((v >> 8) | 0x80);
    code[pos + 1] = (unsigned char)(v & 0xFF);
}

int ConvertToCode::getTypeWidth(ExtType* t)
{
    return extTypeWidth(t);
}

bool ConvertToCode::isRefable(ExtType* t)
{
    return t && ::isRefable(t->_type);
}

bool ConvertToCode::isStrable(ExtType* t)
{
    return t && ::isStrable(t->_type);
}

void ConvertToCode::pushZero(ExtType* t)
{
    // Text takes one instruction with a string index, not plain zero cells. Other types get one
    // zero per cell, so a type of width 0 pushes nothing.
    if (isStrable(t))
    {
        putBx(E_OP_PUSH_T, 0);
        return;
    }
    for (int i = getTypeWidth(t); i > 0; --i)
        putB(E_OP_PUSH_0);
}

void ConvertToCode::putNPop(const eArray<ExtType*>& ts)
{
    for (ExtType* t : ts)
    {
        unsigned char op = isRefable(t) ? E_OP_POP_R : isStrable(t) ? E_OP_POP_T : E_OP_POP;
        for (int i = getTypeWidth(t); i > 0; --i)
            putB(op);
    }
}

unsigned char ConvertToCode::getTopStoreOp(ExtType* t)
{
    return isStrable(t) ? E_OP_TOP_STORE_T : isRefable(t) ? E_OP_TOP_STORE_R : E_OP_TOP_STORE;
}

// The depth x stays the same for every cell: each copy raises the top by one, which brings the
// next cell up to depth x. With cells a, b below one other cell, x = 3 copies a, and then x = 3
// reaches b.
void ConvertToCode::putNTopLoadX(const eArray<ExtType*>& ts, int x)
{
    for (ExtType* t : ts)
    {
        unsigned char op = isRefable(t) ? E_OP_TOP_LOAD_R : isStrable(t) ? E_OP_TOP_LOAD_T : E_OP_TOP_LOAD;
        for (int i = getTypeWidth(t); i > 0; --i)
            putBx(op, x);
    }
}

// --- Dispatch ------------------------------------------------------------------

ExtType* ConvertToCode::processNode(StxNode* n)
{
    // Emits nothing; the type is returned only to satisfy the dispatcher, and processBlock knows
    // not to drop a value for it.
    return n->getExtType();
}

ExtType* ConvertToCode::processTree(StxNode* n)
{
    switch (n->kind)
    {
    case K_NODE:
    case K_MODEL_NODE:
        // Declarations among statements: pass 2 has recorded them.
        return processNode(n);
    case K_LITERAL:
        return processLiteral(n);
    case K_ASSIGN:
        return processAssign(n);
    case K_VAR:
        return processVariable(n);
    case K_BIN_OP:
        return processBinOp(n);
    case K_UN_OP:
        return processUnOp(n);
    case K_BLOCK:
        return processBlock(n->A);
    case K_ACCESS:
        return processAccess(n);
    case K_ARRAY_ACCESS:
        return processArrayAccess(n);
    case K_FN_INVOKE:
        return processFnInvoke(n, false);
    case K_CTOR:
        return processCtor(n);
    case K_RETURN:
        return processReturn(n);
    case K_IF:
        return processIfThenElse(n);
    case K_WHILE:
        return processWhile(n);
    case K_LOCAL:
        return processLocal(n);
    case K_CAST:
        return processCast(n);
    case K_SHIFT:
        return processShift(n);
    case K_YIELD:
        return processYield(n);
    case K_OWNER:
        return processOwner(n);
    case K_SUPER:
        return processSuper(n);
    case K_AFTER:
        return processAfter(n);
    case K_SIGNAL:
        return processSignal(n);
    case K_NEW:
        return processNew(n);
    case K_NEW_ARRAY:
        return processNewArray(n);
    case K_POSTFIX:
        return processPostfix(n);
    default:
        break;
    }
    // The kind is range-checked before it indexes the description table, so a corrupt node still
    // gives a readable message.
    const int k = int(n->kind);
    errorfAt("compile", __LINE__, "processTree: unknown node kind '%i' [%s].", k,
             k >= 0 && k < NUM_KINDS ? _KindDescription[k] : "?");
}

namespace
{
// Counted values need their own pops, so they are tested before the width. The default is the
// one-cell pop; processBlock calls this only for widths above 0.
unsigned char popOpFor(ExtType* t)
{
    if (ConvertToCode::isRefable(t))
        return E_OP_POP_R;
    if (ConvertToCode::isStrable(t))
        return E_OP_POP_T;
    switch (ConvertToCode::getTypeWidth(t))
    {
    case 2:
        return E_OP_POP2;
    case 3:
        return E_OP_POP3;
    case 4:
        return E_OP_POP4;
    default:
        return E_OP_POP;
    }
}
} // namespace

// Runs in two phases: emit the statements while noting the reference and text locals declared
// directly in this chain, then clear those locals. Nested blocks recurse and clear their own, and
// return void, so nothing is dropped for them here. An empty chain emits nothing.
ExtType* ConvertToCode::processBlock(StxNode* list)
{
    eArray<StxNode*> refs, strs;
    for (StxNode* s = list; s; s = s->next)
    {
        if (s->kind == K_LOCAL)
        {
            if (isRefable(s->getExtType()))
                refs.add(s);
            else if (isStrable(s->getExtType()))
                strs.add(s);
        }
        ExtType* t = s->kind == K_BLOCK ? processBlock(s->A) : processTree(s);
        // A value nobody takes: dropped, so each statement leaves the stack
        // as it found it. A value without cells (an error) takes no drop,
        // nor does a declaration, which pushes nothing.
        const bool declaration = s->kind == K_NODE || s->kind == K_MODEL_NODE;
        if (!declaration && t && t->_type != T_VOID && getTypeWidth(t) > 0)
            putB(popOpFor(t));
    }
    // Clearing goes in reverse order of declaration, references first and then texts. Locals of
    // other types hold nothing counted and are left as they are.
    for (int i = refs.length() - 1; i >= 0; --i)
    {
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putB(E_OP_PUSH_0);
        // The mask strips the tag in the top byte and leaves the cell: 0x19000011 gives cell 0x11.
        // The zero pushed just before is the null reference being stored.
        putBx(E_OP_STORE_R, refs[i]->code & 0xFFFFFF);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
    }
    for (int i = strs.length() - 1; i >= 0; --i)
    {
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putBx(E_OP_STORE_T0, strs[i]->code & 0xFFFFFF);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
        putB(E_OP_NOP);
    }
    return voidType();
}

// --- The compile driver ----------------------------------------------------------

Script* check1Semantic(Context* ctx, StxNode* root, StxNode* decl, Script* base)
{
    errmgrBegin();
    Script* script;
    // Extending works on a clone, so what check1 declares goes into the copy and not into base
    // itself.
    if (base)
    {
        eCloner cloner;
        script = static_cast<Script*>(cloner.cloneObject(base));
    }
    else
        script = new Script();
    script->sourceName = ctx->sourceName;
    // Without a declaration the script keeps the name and modifiers it was cloned or constructed
    // with.
    if (decl)
    {
        script->modifiers = decl->modifiers;
        if (decl->A && decl->A->name)
            script->name = decl->A->name;
    }
    ctx->addScriptAndSuperBasesToImportList(script);
    ctx->begin(script);
    check1(root, ctx);
    // Read after check1, so that it takes in the gadgets numbered during that pass.
    script->gadgetCount = ctx->nextGadgetIndex;
    errmgrEnd("semantic check1");
    return script;
}

namespace
{
// Gives every shift node the entry of its target in the shift-target table
// of the state whose code holds it; a state declared as a copy of a template
// gets the template's table, translated to the copy's own states.
void linkShiftsR(Context* ctx, State* st, StxNode* list)
{
    Script* script = ctx->script;
    for (StxNode* n = list; n; n = n->next)
    {
        // Set afresh for each sibling: a state changes the holder only for its own subtree, and
        // the next node in the chain is back under st.
        State* here = st;
        if (n->kind == K_STATE && n->resolved)
        {
            here = static_cast<State*>(n->resolved);
            State* tmpl = script->getState(n->code);
            // A code of 0 means the state was not declared from a template.
            if (n->code != 0 && tmpl && st)
                linkTemplateShifts(script, st, here, tmpl);
        }
        else if ((n->kind == K_ACTOR || n->kind == K_CLASS) && n->resolved)
            here = static_cast<State*>(n->resolved);
        if (n->kind == K_SHIFT)
        {
            // The entry is cleared first, so a shift whose target or ancestor cannot be found ends
            // up with 0. findStateByCatenatedNames fills in ancestor as well as returning the
            // target.
            n->value.i = 0;
            State* ancestor = nullptr;
            State* target = here && n->A ? findStateByCatenatedNames(ancestor, here, n->A, script) : nullptr;
            if (target && ancestor)
                n->value.i = addShiftTarget(here, target->index, ancestor->index);
        }
        linkShiftsR(ctx, here, n->A);
        linkShiftsR(ctx, here, n->B);
        linkShiftsR(ctx, here, n->C);
        linkShiftsR(ctx, here, n->D);
    }
}
} // namespace

void linkShifts(Context* ctx, StxNode* root)
{
    // The script serves as the outermost state, holding shifts that lie in no inner one.
    linkShiftsR(ctx, ctx->script, root);
}

namespace
{
// Every actor can name itself as a node: "me", node 0, the path ".".
void declareMe(Script* script)
{
    const eTypeInfo* actor = eTypeInfo::getTypeInfoByName("Actor");
    // The path index is taken from the length before "." is added below, so it is the position
    // that entry will get. Adding the path first would make the index one too high.
    eRef<NodeDesc> me(new NodeDesc(eString("me"), actor, script->nodePaths.length(), script, true, 0));
    me->elementType = Context::getExtTypeFromTypeInfoScriptDims(actor, script, 0);
    script->nodes.add(me);
    script->nodePaths.add(eString("."));
}
} // namespace

void check2Semantic(Context* ctx, StxNode* root)
{
    errmgrBegin();
    ctx->beginGlobalScope();
    Script* script = ctx->script;
    // Done before check2 so that names in the tree can resolve to "me". A script with a
    // superScript gets no second declaration.
    if (script && !script->superScript)
        declareMe(script);
    check2(root, ctx);
    ctx->end();
    ctx->endGlobalScope();
    // Has to follow check2, because it relies on the resolved states that pass leaves in the
    // nodes.
    linkShifts(ctx, root);
    errmgrEnd("semantic check2");
}

// Sets the per-function fields before any code is generated, as the generators read them from g.
// Only length is reset: the buffer keeps its grown capacity for the next function, which is why
// setData must take the bytes before g is used again.
void compile(ConvertToCode& g, Fnct* f, StxNode* body, State* s, Script* sc)
{
    g.state = s;
    g.script = sc;
    g.retType = f->retType;
    g.fnctIndex = f->index;
    g.length = 0;
    g.processBlock(body);
    f->setData(g.code, g.length);
}

void compileFnct(ConvertToCode& g, Context::FnctDecl& fn, Script* s)
{
    compile(g, fn.fn, fn.body, fn.state, s);
    // The mark goes only after the bytecode has been stored.
    fn.fn->flags &= (unsigned short)~Fnct::FLAG_NOT_COMPILED;
}

void compile(Context* ctx, StxNode* root)
{
    (void)root;
    std::unique_ptr<ConvertToCode> g(new ConvertToCode(ctx));
    errmgrBegin();
    // What this compilation declared is no longer new, apart from the
    // functions, whose mark goes as each is compiled.
    if (Script* s = ctx->script)
        s->modifiers &= (unsigned short)~MF_META_NEW;
    for (State* s : ctx->states)
    {
        s->modifiers &= (unsigned short)~MF_META_NEW;
        for (When* w : s->whens)
            w->isNew = 0;
    }
    for (int i = 0; i < ctx->fncts.length(); ++i)
        if (ctx->fncts[i].fn)
            compileFnct(*g, ctx->fncts[i], ctx->script);
    // Frees the generator and its buffer before errmgrEnd closes the error bracket.
    g.reset();
    errmgrEnd("code generator");
}
