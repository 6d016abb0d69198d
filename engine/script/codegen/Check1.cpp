/*
 * Walks a script's syntax tree and enters what it declares into the script, its states and the
 * compile context. On reaching an actor, class or state, check1R opens its scope and has
 * declarationScan declare the functions, blocks, fields and gadgets of the whole body before it
 * walks the children, so code may use members declared further down. Function bodies are not
 * checked here but queued in the context with their state. The helpers share one global state that
 * is valid only while check1 runs. Errors are reported on the node concerned, and the walk goes
 * on.
 */
#include "engine/script/codegen/Check1.h"

#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/codegen/StatePath.h"
#include "engine/script/classes/When.h"

#include <cstring>
#include <vector>

namespace
{
// The first check's state. It lives for one check of one script: the
// check sets it up at its start.
struct Check1State
{
    Context* ctx = nullptr;
    int indent = 0;
    // Fields that the initial block gave a value, by field position.
    std::vector<bool> initialised;
};
Check1State g_check1;

// Marks a slot whose function is not visible in a state. Real positions in the script's function
// list must therefore stay below 32767.
constexpr unsigned short EMPTY_SLOT = 0x7fff;

const char* nameOf(const StxNode* n)
{
    return n && n->name ? n->name : "";
}

bool isFunctionKind(Kind k)
{
    // Relies on the function kinds being consecutive in the enum, from K_ENTER_FN to
    // K_CONSTRUCTOR.
    return k >= K_ENTER_FN && k <= K_CONSTRUCTOR;
}

ExtType* voidType()
{
    return Context::_StdExtTypesRemap[T_VOID];
}

// Compares name, argument count and argument types, but not the return type. The parameter types
// must be resolved beforehand, since they are compared as pointers.
bool sameSignature(const Fnct* f, const char* name, StxNode* params)
{
    // The count is checked first, so the loop below cannot index past f's arguments.
    if (!(f->name == name) || f->getNumArgs() != StxNode::computeListLength(params))
        return false;
    int k = 0;
    for (StxNode* p = params; p; p = p->next, ++k)
        if (f->args[k] != p->getExtType())
            return false;
    return true;
}

// Finds out whether a function is new or overrides one visible in the current state. A new one
// gets a slot in every state of the script; an override takes over the existing slot in this state
// and its substates.
void declareFunction(StxNode* decl)
{
    Context& c = *g_check1.ctx;
    // Return and parameter types come first, because the signature search compares them and
    // addFnct stores them.
    c.resolveType(decl, decl->A);
    for (StxNode* p = decl->C; p; p = p->next)
        c.resolveType(p, p->A);
    const char* name = nameOf(decl->B);
    State* st = c.currentState;
    int slot = -1;
    if (c.script)
        for (int n = 0; n < st->functionSlots.length() && slot < 0; ++n)
        {
            unsigned short e = st->functionSlots[n];
            if (e != EMPTY_SLOT && e < c.script->functions.length() && sameSignature(c.script->functions[e], name, decl->C))
                slot = n;
        }
    // A wrong <overridden> is reported, yet the function is still declared, so later uses of it
    // are found.
    if (slot < 0)
    {
        if (decl->modifiers & MF_OVERRIDDEN)
            decl->notify("function '%s' has <overridden> modifier, but not found in super context.", name);
        // The index is taken before the slots grow. With 3 slots the function gets index 10 and
        // then occupies slot 3.
        Fnct* f = addFnct(decl, st->functionSlots.length() + 7);
        int p = c.script->functions.add(eRef<Fnct>(f));
        // Starts at the script, not at st, so that states outside st also get a slot and the
        // numbering stays the same everywhere.
        recursiveAddFnIdx(c.script, EMPTY_SLOT, st, (unsigned short)p);
        return;
    }
    unsigned short q = st->functionSlots[slot];
    Fnct* old = c.script->functions[q];
    State* owner = st->getOwner(c.script);
    // A function from before this check may be replaced. One declared during it may be replaced
    // only if the owning state holds the same position, meaning that this state merely inherits
    // it. If slot 2 holds 5 both here and in the owner, it is an override; if the owner holds
    // something else there, the function was declared in this very state.
    bool replaceable = !(old->flags & MF_META_NEW) || (owner && owner->functionSlots[slot] == q);
    // The chain reports at most one problem per declaration, starting with the redeclaration.
    if (!replaceable)
        decl->notify("function '%s' already declared elsewhere.", name);
    else if (old->flags & MF_FINAL)
        decl->notify("function '%s' marked as <final> and can't be overridden.", name);
    else if ((old->flags & MF_LATENT) && !(decl->modifiers & MF_LATENT))
        decl->notify("function '%s' declared without <latent> modifier, but super with it.", name);
    else if ((decl->modifiers & MF_LATENT) && !(old->flags & MF_LATENT))
        decl->notify("function '%s' declared with <latent> modifier, but super without it.", name);
    else if (!(decl->modifiers & MF_OVERRIDDEN) && decl->kind != K_CONSTRUCTOR)
        decl->notify("overriding function '%s' requires explicit <overridden> modifier.", name);
    // The same slot gives the same index as the replaced function: slot 3 yields 10 again. The old
    // function stays in the script's list; only the slots change.
    Fnct* f = addFnct(decl, slot + 7);
    int p = c.script->functions.add(eRef<Fnct>(f));
    recursiveSetFnIdx(st, slot, q, (unsigned short)p);
}

void declareSpecialBlock(StxNode* decl)
{
    // The distance from K_ENTER_FN serves both as position among the state's standard functions
    // and as the function's index.
    int k = decl->kind - K_ENTER_FN;
    eRef<Fnct>& slot = g_check1.ctx->currentState->standardFunctions[k];
    // A block without MF_META_NEW was there before this check and may be replaced; one with the
    // flag was declared by it in this state, so a second is an error.
    if (!slot || !(slot->flags & MF_META_NEW))
        slot = addFnct(decl, k);
    else
        decl->notify("multiple %s blocks.", _StdFnDescription[k]);
}

void declareField(StxNode* decl)
{
    Context& c = *g_check1.ctx;
    c.resolveType(decl, decl->A);
    const char* name = nameOf(decl->B);
    // Has to run before addField, which would make the search find the new field itself.
    if (c.findFieldUpwords(name) >= 0)
        decl->notify("Field '%s' redeclared.", name);
    ExtType* t = decl->getExtType();
    c.addField(name, t, decl->modifiers);
    // The script itself is the topmost state, so a field in any nested state fails this test.
    if ((decl->modifiers & MF_EDITABLE) && c.currentState != c.script)
        decl->notify("editable field can be placed only in topmost state (field '%s').", name);
    // Without a resolved type there is nothing to test for persistence.
    if (!(decl->modifiers & MF_PERSISTENT) || !t)
        return;
    int code = t->_type;
    if (code == T_REF)
        decl->notify("persistent references not supported (field '%s').", name);
    else if (code == T_STR)
        decl->notify("persistent <str> not supported (field '%s').", name);
    else if (code == T_WSTR)
        decl->notify("persistent <wstr> not supported (field '%s').", name);
    else if (code == T_ARRAY && t->_elemType)
    {
        // Arrays are judged by their element type, one level deep, as an array of arrays is
        // refused altogether.
        int e = t->_elemType->_type;
        if (e == T_REF)
            decl->notify("persistent array of references not supported (field '%s').", name);
        else if (e == T_STR)
            decl->notify("persistent array of <str> not supported (field '%s').", name);
        else if (e == T_WSTR)
            decl->notify("persistent array of <wstr> not supported (field '%s').", name);
        else if (e == T_ARRAY)
            decl->notify("persistent array of arrays not supported (field '%s').", name);
    }
}

// Gadgets declared with a property list, set once the scan is done.
struct PendingProps
{
    // Kept from the declaration until the end of the scan, so the pointer must stay valid while
    // further gadgets are added.
    InstanceInfo* inst;
    StxNode* list;
};

void declareGadget(StxNode* decl, std::vector<PendingProps>& pending)
{
    Context& c = *g_check1.ctx;
    const char* className = nameOf(decl->A);
    // A gadget declared without a name takes its class name: a nameless "Timer" is called "Timer".
    StxNode* nameNode = decl->B ? decl->B : decl->A;
    const char* name = nameOf(nameNode);
    const eTypeInfo* ti = c.lookupClassType(className, decl->A ? decl->A : decl, eTypeInfo::getTypeInfoByName("Gadget"));
    if (!ti)
        return;
    c.notifyInstatiateErrorIfAbstract(decl, ti);
    // Only a free name creates a gadget; on a clash the properties are dropped as well.
    if (!c.checkIfNameIsUsed(name))
    {
        InstanceInfo* inst = c.addGadget(ti, name);
        if (decl->C)
            pending.push_back(PendingProps{inst, decl->C});
    }
    else
        nameNode->notify("Gadget name '%s' already used.", name);
}

void declarationScan(StxNode* body)
{
    std::vector<PendingProps> pending;
    for (StxNode* m = body; m; m = m->next)
    {
        // Nested states, handlers and initial blocks match no branch; check1R deals with them when
        // it walks the body.
        if (m->kind == K_REGULAR_FN || m->kind == K_CONSTRUCTOR)
            declareFunction(m);
        else if (m->kind >= K_ENTER_FN && m->kind <= K_STATE_FN)
            declareSpecialBlock(m);
        else if (m->kind == K_FIELD)
            declareField(m);
        else if (m->kind == K_GADGET)
            declareGadget(m, pending);
    }
    // By now all gadgets and fields of the body exist, so a property value may refer to one
    // declared after its gadget.
    for (const PendingProps& p : pending)
        for (StxNode* e = p.list; e; e = e->next)
            g_check1.ctx->createProp(e, p.inst);
}

void declareWhen(StxNode* node)
{
    Context& c = *g_check1.ctx;
    const char* target = nameOf(node->A);
    const char* message = nameOf(node->B);
    // The handler keeps only the pool index; When::canConsumeMsg later compares the pooled text
    // with the name of an arriving message.
    int m = Script::addString(eString(message));
    When* w = nullptr;
    // The two reserved words are tested before the first letter. After that a capital A to Z means
    // a script class, as in "Guard", and anything else a gadget, as in "timer". Only for gadgets
    // is the message checked against a list of events.
    if (std::strcmp(target, "me") == 0)
        w = new WhenMe(m);
    else if (std::strcmp(target, "world") == 0)
        w = new WhenWorld(m);
    else if (target[0] >= 'A' && target[0] <= 'Z')
        w = new WhenActorClass(Script::addString(eString(target)), m);
    else
    {
        InstanceInfo* inst = c.findGadgetUpwords(node->A);
        if (!inst)
        {
            node->notify("gadget '%s' not found.", target);
            return;
        }
        if (inst->kind != FK_GADGET)
        {
            node->notify("'%s' is not a gadget (got '%s').", target, _FeatureDesciption[inst->kind]);
            return;
        }
        // Has to precede the use of the class info, which tells the events that the gadget's class
        // exports.
        Context::resolveDependent(inst->type);
        ClassInfo* ci = inst->type ? inst->type->_classInfo : nullptr;
        if (!ci || !ci->findFFeatureByTypeAndMask(message, nullptr, FM_EVENT))
        {
            node->notify("event '%s' not exported by [%s] '%s'.", message,
                         inst->type ? inst->type->toString().c_str() : "???", target);
            // Lists the events that could have been meant.
            if (ci)
                ci->dumpEvents(target);
            return;
        }
        w = new WhenGadget(inst->index, m);
    }
    eRef<When> keep(w);
    // A refused reaction dies with keep: the node must not point at it.
    if (c.addWhen(w, node))
        node->resolved = w;
}

void declareInitialBlock(StxNode* node)
{
    // A second block is reported, but its entries are still processed.
    if (g_check1.ctx->initialSeen)
        node->notify("<initial> block already declared elsewhere.");
    g_check1.ctx->initialSeen = true;
    for (StxNode* e = node->A; e; e = e->next)
        setupInitial(e);
}
} // namespace

void check1(StxNode* tree, Context* ctx)
{
    g_check1.ctx = ctx;
    // Field positions belong to one script, so marks from an earlier check must not carry over.
    g_check1.initialised.clear();
    check1R(tree);
    // The context belongs to the caller. As the state is global, only one check can run at a time.
    g_check1.ctx = nullptr;
}

// Gathers the statements written directly in a body into one latent K_STATE_FN block and appends
// it to the remaining members. declarationScan then treats them like any other special block, so
// this has to run before it.
void separateStateCode(StxNode* decl)
{
    if (decl->kind != K_ACTOR && decl->kind != K_CLASS && decl->kind != K_STATE)
        return;
    StxNode* parts[2];
    splitList(parts, decl->D, K_CODE);
    if (parts[1])
    {
        // The new node takes the position of the first statement, so that messages about it point
        // into the script.
        yyltype at{parts[1]->line, parts[1]->column, parts[1]->line, parts[1]->column, parts[1]->file, nullptr};
        StxNode* code = new StxNode(at, K_STATE_FN, nullptr, nullptr, nullptr, parts[1]);
        code->modifiers = MF_LATENT;
        parts[0] = glueChains(parts[0], code);
    }
    decl->D = parts[0];
}

// Builds the function for a declaration and queues its body with the current state, which must
// therefore be the one that owns it. Callers put the result into an eRef that keeps it.
Fnct* addFnct(StxNode* decl, int index)
{
    ExtType* ret = decl->getExtType() ? decl->getExtType() : voidType();
    Fnct* f = new Fnct(eString(decl->B && decl->B->name ? decl->B->name : ""), ret);
    // MF_META_NEW marks what this check declares; the tests for redeclared functions and repeated
    // blocks depend on it.
    f->flags = (unsigned short)(decl->modifiers | MF_META_NEW);
    f->index = (unsigned short)index;
    for (StxNode* p = decl->C; p; p = p->next)
        f->addArg(p->getExtType());
    g_check1.ctx->fncts.add(Context::FnctDecl{g_check1.ctx->currentState, decl->D, f});
    decl->resolved = f;
    return f;
}

// Appends exactly one slot to each state of the tree. The owner and the states below it get the
// new position, the others the inherited value. If "patrol" declares the function at position 5,
// then "patrol" and its substates get 5, while the script and a sibling "sleep" get EMPTY_SLOT.
void recursiveAddFnIdx(State* s, unsigned short inherited, State* owner, unsigned short pos)
{
    unsigned short v = s == owner ? pos : inherited;
    s->functionSlots.add(v);
    for (State* sub : s->children)
        recursiveAddFnIdx(sub, v, owner, pos);
}

void recursiveSetFnIdx(State* s, int slot, unsigned short oldPos, unsigned short newPos)
{
    // A different value means that this state has its own override, which its substates share, so
    // the whole branch is left alone. Changing 4 to 9 leaves a substate holding 6 untouched.
    if (slot >= s->functionSlots.length() || s->functionSlots[slot] != oldPos)
        return;
    s->functionSlots[slot] = newPos;
    for (State* sub : s->children)
        recursiveSetFnIdx(sub, slot, oldPos, newPos);
}

// Writes the constant of one entry into the script's initial cells, after checking that the field
// exists and the literal suits its type.
void setupInitial(StxNode* entry)
{
    Context& c = *g_check1.ctx;
    Script* script = c.script;
    int stateIndex = 0;
    // An entry may name a state by its path; without one, the field is sought from state 0.
    if (entry->A)
    {
        State* outer = nullptr;
        State* st = findStateByCatenatedNames(outer, script, entry->A, script);
        if (!st)
            return;
        stateIndex = st->index;
    }
    const char* name = nameOf(entry->B);
    int k = c.findFieldLinear(name, stateIndex);
    if (k < 0)
    {
        entry->notify("Field '%s' not found.", name);
        return;
    }
    // Grows only as far as the highest field position used so far.
    if ((int)g_check1.initialised.size() <= k)
        g_check1.initialised.resize(k + 1, false);
    // Marks go by field position, so fields of the same name in different states do not clash.
    // After the report, the later value replaces the earlier one.
    if (g_check1.initialised[k])
        entry->notify("Field '%s' already initialized.", name);
    g_check1.initialised[k] = true;

    const FieldDesc& f = script->fields[k];
    StxNode* v = entry->C;
    bool literal = v && v->kind == K_LITERAL;
    // Anything but a literal counts as T_ERROR and so fails the type test of each case below.
    int vt = literal ? v->getType() : T_ERROR;
    int code = f.type ? f.type->_type : T_ERROR;
    const char* typeName = code >= 0 && code < NUM_TYPES ? _TypeDescription[code] : "???";
    int cell;
    switch (code)
    {
    case T_BYTE:
    case T_SHORT:
    case T_INT:
        if (vt != T_INT)
        {
            entry->notify("Field '%s %s' must be initialized using -integer constant-.", typeName, name);
            return;
        }
        // A byte field takes -128 to 127, so 200 is reported here, and a short takes -32768 to
        // 32767.
        if ((code == T_BYTE && (v->value.i < -128 || v->value.i > 127)) ||
            (code == T_SHORT && (v->value.i < -32768 || v->value.i > 32767)))
            entry->notify("'%s' constant overflow.", typeName);
        cell = v->value.i;
        break;
    case T_BOOL:
        if (vt != T_BOOL)
        {
            entry->notify("Field 'bool %s' must be initialized using -bool constant-.", name);
            return;
        }
        cell = v->value.i != 0;
        break;
    case T_FLOAT:
    {
        if (vt != T_INT && vt != T_FLOAT)
        {
            entry->notify("Field 'float %s' must be initialized using -integer/float constant-.", name);
            return;
        }
        // An integer constant is converted by value, so 3 becomes 3.0.
        float x = vt == T_INT ? float(v->value.i) : v->value.f;
        // Cells are integers, so the float's bits are copied unchanged: 1.0 is stored as
        // 0x3F800000, not as 1.
        std::memcpy(&cell, &x, sizeof cell);
        break;
    }
    case T_STR:
        if (vt != T_STR)
        {
            entry->notify("Field 'str %s' must be initialized using -str constant-.", name);
            return;
        }
        // The cell holds the index of the text in the string pool.
        cell = Script::addString(eString(v->value.s ? v->value.s : ""));
        break;
    default:
        return;
    }
    // A field whose first cell lies outside the script's initial cells is left without a value.
    if (f.firstCell >= 0 && f.firstCell < script->initialCells.length())
        script->initialCells[f.firstCell] = cell;
}

// Handles a list of siblings and calls itself for their children. What a node needs in scope is
// set up before its children are walked, and the scope is closed after them.
void check1R(StxNode* list)
{
    ++g_check1.indent;
    Context& c = *g_check1.ctx;
    for (StxNode* node = list; node; node = node->next)
    {
        // Comes first because it rewrites the body that the scan and the walk below both read.
        separateStateCode(node);
        switch (node->kind)
        {
        case K_IMPORT:
            c.importType(node->A);
            break;
        case K_ACTOR:
        case K_CLASS:
            c.beginScope(c.script);
            c.copyFieldsToScope();
            c.copyStateContentToScope(false);
            // Only a script without a super script creates these two.
            if (!c.script->superScript)
            {
                // Every script line starts with its animation and timer gadgets.
                if (const eTypeInfo* anim = eTypeInfo::getTypeInfoByName("Anim"))
                    c.addGadget(anim, "anim");
                if (const eTypeInfo* timer = eTypeInfo::getTypeInfoByName("Timer"))
                    c.addGadget(timer, "timer");
            }
            node->resolved = c.currentState;
            break;
        case K_STATE:
            c.beginState1(node);
            c.copyFieldsToScope();
            c.copyStateContentToScope(false);
            break;
        case K_FIELD:
        case K_PARAM:
        case K_LOCAL:
        case K_NEW:
            c.resolveType(node, node->A);
            break;
        case K_PROP:
            if (node->A)
                c.createProp(node, node->A);
            break;
        case K_PROP_LIST:
            // The properties of the list all go to the one target in node->A.
            for (StxNode* e = node->B; e; e = e->next)
                c.createProp(e, node->A);
            break;
        case K_WHEN:
            declareWhen(node);
            break;
        case K_INITIAL_BLOCK:
            declareInitialBlock(node);
            break;
        case K_BLOCK:
            c.beginScope(nullptr);
            break;
        default:
            if (isFunctionKind(node->kind) && node->kind != K_FN)
            {
                node->code = 0;
                c.resolveType(node, node->A);
            }
            break;
        }
        // Runs inside the scope just opened and before the children, so that the handlers and
        // initial blocks among them find their gadgets and fields.
        if (node->kind == K_ACTOR || node->kind == K_CLASS || node->kind == K_STATE)
            declarationScan(node->D);
        // Declarations already handled are not walked again.
        if (node->kind != K_INITIAL_BLOCK && node->kind != K_WHEN)
        {
            check1R(node->A);
            check1R(node->B);
            check1R(node->C);
            check1R(node->D);
        }
        else if (node->kind == K_WHEN)
            check1R(node->C);
        // Each scope or state opened in the switch is closed here by the same kinds; a kind added
        // above needs its counterpart here, or the scopes no longer pair up.
        if (node->kind == K_STATE)
            c.endState();
        else if (node->kind == K_ACTOR || node->kind == K_CLASS || node->kind == K_BLOCK)
            c.endScope();
    }
    --g_check1.indent;
}
