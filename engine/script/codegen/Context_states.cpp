// The compiler context's operations on the script being compiled: its
// states, fields and the instances each scope sees.
#include "engine/core/Cloner.h"
#include "engine/core/Gadget.h"
#include "engine/core/Object.h"
#include "engine/script/codegen/Context.h"
#include "engine/compiler/ExtType.h"
#include "engine/compiler/InstanceInfo.h"
#include "engine/compiler/Scope.h"
#include "engine/compiler/StxNode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/State.h"
#include "engine/script/codegen/StatePath.h"
#include "engine/script/classes/StaticPool.h"
#include "engine/script/classes/When.h"

#include <cstring>

namespace
{
// A state's flag: declared by the compilation in progress.
constexpr unsigned short STATE_NEW = MF_META_NEW;
// The deepest a state may be nested (the root has depth 0).
constexpr int MAX_STATE_DEPTH = 11;
} // namespace

// Builds the states, fields, gadgets, handlers and nodes of one script between begin and end. Pass
// 1 enters states with beginState1, which finds or creates the state and records it in the
// declaration; pass 2 re-enters the same one with beginState2, and endState closes either.
// currentState and currentScope decide where a new item goes. Items declared by this compilation
// carry a mark that tells a duplicate from an override of inherited content, until
// clearNewFromCheck1Elements removes it.
void Context::begin(Script* s)
{
    script = s;
    currentState = s;
    // Numbering goes on from the gadgets the script already has, so that their slots are not given
    // out again; end writes the new count back.
    nextGadgetIndex = s ? s->gadgetCount : 0;
}

void Context::end()
{
    if (!script)
        return;
    script->gadgetCount = nextGadgetIndex;
    script->states.resize(script->states.length());
    script->nodePaths.resize(script->nodePaths.length());
    Script::trimStringPool();
}

InstanceInfo* Context::addCiInstance(FeatureKind k, const eTypeInfo* ti, Script* s, const char* name, int index,
                                     int dims)
{
    return addEtInstance(k, getExtTypeFromTypeInfoScriptDims(ti, s, dims), name, index);
}

void Context::beginGlobalScope()
{
    beginScope(nullptr);
    globalScope = currentScope;
    // The instance keeps the pool index i, so empty slots are skipped without renumbering the
    // gadgets after them.
    for (int i = 0; i < theStaticPool.numGadgets() && i < StaticPool::MAX_GADGETS; ++i)
        if (Gadget* g = theStaticPool.getGadget(i))
            addTiInstance(FK_GLOBAL_GADGET, g->getType(), g->getName().c_str(), i);
    for (int i = 0; i < theStaticPool.numNodes() && i < StaticPool::MAX_NODES; ++i)
    {
        const StaticPool::NodeSlot& slot = theStaticPool.getNodeSlot(i);
        ExtType* t = slot.resolvedType ? slot.resolvedType : getExtTypeFromTypeInfoScriptDims(slot.type, nullptr, 0);
        addEtInstance(FK_GLOBAL_NODE, t, slot.name, i);
    }
}

void Context::endGlobalScope()
{
    // A context that compiles several scripts opens the scope once each.
    if (globalScope && currentScope == globalScope)
        endScope();
    globalScope = nullptr;
}

InstanceInfo* Context::addTiInstance(FeatureKind k, const eTypeInfo* ti, const char* name, int index)
{
    return addCiInstance(k, ti, nullptr, name, index, 0);
}

InstanceInfo* Context::addField(const char* name, ExtType* t, unsigned short flags)
{
    // The instance's index is the field's position in script->fields, the same number
    // copyFieldsToScope gives when it lists the fields again.
    int pos = script->addField(name, t, flags, (unsigned short)currentState->index);
    return addEtInstance(FK_FIELD, t, name, pos);
}

void Context::copyFieldsToScope()
{
    for (int i = 0; i < script->fields.length(); ++i)
    {
        const FieldDesc& f = script->fields[i];
        if (f.stateIndex == currentState->index)
            addEtInstance(FK_FIELD, f.type, Script::_stringPool[f.name].c_str(), i);
    }
}

void Context::copyStateContentToScope(bool withNodes)
{
    // Starts with the state's own lists and follows the inherited links outwards. Clearing own
    // marks the instances as overridable, which addNormalNode relies on to tell an override from a
    // second declaration.
    for (State* s = currentState; s; s = s->inherited)
    {
        if (withNodes)
            for (NodeDesc* n : s->nodes)
                if (n->scoped)
                {
                    // Node 0 is typed with the script being compiled, not with the script stored
                    // in the descriptor, so an inherited node 0 takes on the class of this script.
                    Script* owner = n->index == 0 ? script : n->script;
                    addCiInstance(FK_NODE, n->type, owner, n->name.c_str(), n->index, n->multiple)->own = false;
                }
        for (const GadgetDesc& g : s->gadgets)
            addTiInstance(FK_GADGET, g.type, g.name.c_str(), g.index)->own = false;
    }
}

int Context::findFieldLinear(const char* name, int stateIndex) const
{
    for (int i = 0; i < script->fields.length(); ++i)
    {
        const FieldDesc& f = script->fields[i];
        if (f.stateIndex == stateIndex && Script::_stringPool[f.name] == name)
            return i;
    }
    return -1;
}

State* Context::beginState1(StxNode* decl)
{
    const char* name = decl->A && decl->A->name ? decl->A->name : "";
    StxNode* superPath = decl->B;
    StxNode* track = decl->C;
    // A name that begins with '@' is not looked up, so each such declaration makes a new state
    // even when the name repeats.
    State* st = name[0] != '@' ? currentState->getChild(eString(name)) : nullptr;
    bool isNew = !st;
    if (isNew)
    {
        if (decl->modifiers & MF_OVERRIDDEN)
            decl->notify("state '%s' has <overridden> modifier, but not found in super context.", name);
        st = new State();
        script->registerState(st);
    }
    else
    {
        if (superPath)
        {
            decl->notify("state '%s' already exists in super context and cannot be extended.", name);
            // Dropping the path keeps the reopened state's content: the clone below would
            // otherwise overwrite its handlers, properties and method table.
            superPath = nullptr;
        }
        if (st->modifiers & STATE_NEW)
            decl->notify("state '%s' already declared elsewhere.", name);
        else if (!(decl->modifiers & MF_OVERRIDDEN))
            decl->notify("overriding state '%s' requires explicit <overridden> modifier.", name);
    }
    beginScope(st);

    State* super = nullptr;
    if (superPath)
    {
        State* outer = nullptr;
        super = findStateByCatenatedNames(outer, currentState, superPath, script);
        if (super)
        {
            if (super->modifiers & MF_FINAL)
                decl->notify("state '%s' marked as <final> and can't be overridden.", super->name.c_str());
            eCloner cloner(eCloner::CLONE_DEFAULT);
            // Pairs the super state's owner with the current state before anything is cloned, just
            // as cloneStateTreeR pairs each source state with its copy.
            if (State* superOwner = super->getOwner(script))
                cloner.addInstance(superOwner, currentState);
            // The new state joins its parent's children only further down, so its owner is set by
            // hand before the tree is cloned under it.
            st->ownerIndex = currentState->index;
            cloneStateTreeR(cloner, *st, *super, currentState->depth + 1);
        }
    }
    decl->value.i = st->index;
    decl->code = super ? super->index : 0;
    decl->resolved = st;
    // Must follow the clone, which has put the super state's name and modifiers into st.
    st->name = name;
    // A reopened state keeps its mark of this compilation, so a third
    // declaration is reported too.
    st->setModifiers((unsigned short)(decl->modifiers | (st->modifiers & STATE_NEW)));

    if (decl->modifiers & MF_DEFAULT)
    {
        // Runs before addChild, so a new state cannot find itself here. An inherited default state
        // quietly gives up its mark to the new one; a default declared in this compilation is
        // reported instead.
        int d = currentState->findDefaultState();
        State* current = d >= 0 ? currentState->children[d].get() : nullptr;
        if (current && current != st)
        {
            if (current->modifiers & STATE_NEW)
                decl->notify("<default> state already present.");
            else
                current->modifiers &= (unsigned short)~MF_DEFAULT;
        }
    }
    // A track of "." means the state's own name: state Run with track "." gets the animName Run.
    // Without a track, a name copied from the super state stays.
    if (track && track->value.s)
        st->animName = std::strcmp(track->value.s, ".") == 0 ? eString(name)
                                                                                     : eString(track->value.s);
    states.add(st);
    stateDecls.add(decl);
    if (isNew)
    {
        currentState->addChild(st);
        // Written after addChild, so that the super state's method table is the one that remains.
        if (super)
            st->functionSlots = super->functionSlots;
        st->modifiers |= STATE_NEW;
    }
    // The root has depth 0, so depths 0 to 11 make the 12 levels of the message and a state at
    // depth 12 is reported.
    if (st->depth > MAX_STATE_DEPTH)
        decl->notify("actor too deep: max %i levels.", MAX_STATE_DEPTH + 1);
    // The state is entered even after a report, so that the matching endState leaves the right
    // one.
    currentState = st;
    return st;
}

void Context::beginState2(StxNode* decl)
{
    // Relies on pass 1 having stored the state in resolved.
    currentState = static_cast<State*>(decl->resolved);
    beginScope(currentState);
}

void Context::endState()
{
    endScope();
    if (currentState)
        currentState = currentState->getOwner(script);
}

// Fills dst with what it inherits from src, then does the same for each child. Handlers are shared
// by reference, which works because addWhen swaps the array entry and leaves the When itself
// alone; properties are cloned one by one. Nodes and gadgets are not copied:
// copyStateContentToScope reaches them through the inherited link set here.
void Context::cloneStateTreeR(eCloner& cloner, State& dst, State& src, int depth)
{
    cloner.addInstance(&src, &dst);
    // At depth 0 dst is the root, which keeps its own name and modifiers.
    if (depth > 0)
    {
        dst.name = src.name;
        // A copy is inherited content, not a declaration of this compilation.
        dst.modifiers = (unsigned short)(src.modifiers & ~STATE_NEW);
    }
    dst.animName = src.animName;
    dst.depth = (unsigned char)depth;
    dst.inherited = &src;
    for (State* sub : src.children)
    {
        State* copy = new State();
        script->registerState(copy);
        dst.addChild(copy);
        cloneStateTreeR(cloner, *copy, *sub, depth + 1);
    }
    dst.whens = src.whens;
    dst.properties = eArray<eRef<Property>>();
    for (Property* p : src.properties)
        dst.properties.add(eRef<Property>(static_cast<Property*>(cloner.cloneObject(p))));
    for (int i = 0; i < 7; ++i)
        dst.standardFunctions[i] = src.standardFunctions[i];
    dst.functionSlots = src.functionSlots;
}

// Turns what pass 1 declared into ordinary content. It must not run before the last duplicate
// check of that pass, or beginState1 and addWhen would take a second declaration for an override.
void Context::clearNewFromCheck1Elements()
{
    if (script)
        script->modifiers &= (unsigned short)~STATE_NEW;
    for (State* s : states)
    {
        s->modifiers &= (unsigned short)~STATE_NEW;
        for (When* w : s->whens)
            w->isNew = 0;
    }
    for (FnctDecl& d : fncts)
        if (d.fn)
            d.fn->flags &= (unsigned short)~MF_META_NEW;
}

// --- Gadgets and handlers ------------------------------------------------------

InstanceInfo* Context::addGadget(const eTypeInfo* ti, const char* name)
{
    // The scope's instance and the state's descriptor must carry the same slot, since property
    // settings refer to a gadget by that number alone.
    int slot = nextGadgetIndex++;
    InstanceInfo* info = addEtInstance(FK_GADGET, getExtTypeFromTypeInfoScriptDims(ti, nullptr, 0), name, slot);
    currentState->gadgets.add(GadgetDesc(eString(name), ti, slot));
    return info;
}

InstanceInfo* Context::findGadgetUpwords(StxNode* nameNode) const
{
    const char* name = nameNode && nameNode->name ? nameNode->name : "";
    // Searching from the innermost scope outwards lets an inner name hide an outer one, whatever
    // kind either has.
    for (int i = scopes.length() - 1; i >= 0; --i)
        if (InstanceInfo* info = scopes[i]->findInstanceByName(name))
            return info;
    return nullptr;
}

const eTypeInfo* Context::lookupClassType(const char* name, StxNode* at, const eTypeInfo* base)
{
    const eTypeInfo* ti = eTypeInfo::getTypeInfoByName(name);
    if (!ti)
    {
        at->notify("Class '%s' is not registered.", name);
        return nullptr;
    }
    // A wrong base is reported but the class is still returned, so callers go on with it; null
    // means only that no such class is registered.
    if (base && !ti->isSpecializationOf(base))
        at->notify("Class '%s' not derived from '%s'.", name, base->name);
    return ti;
}

void Context::notifyInstatiateErrorIfAbstract(StxNode* at, const eTypeInfo* ti)
{
    if (ti && (ti->flags & TYPE_ABSTRACT))
        at->notify("unable to instantiate abstract native class '%s'.", ti->name);
}

bool Context::addWhen(When* w, StxNode* decl)
{
    for (int i = 0; i < currentState->whens.length(); ++i)
    {
        When* old = currentState->whens[i].get();
        if (!old->equals(w))
            continue;
        // isNew tells the two cases apart: a handler of this compilation makes w a duplicate, an
        // inherited one gives way to it.
        if (old->isNew)
        {
            decl->notify("when '%s.%s' already defined.", decl->A && decl->A->name ? decl->A->name : "",
                         decl->B && decl->B->name ? decl->B->name : "");
            return false;
        }
        // Replacing in place keeps the inherited handler's position in the list.
        currentState->whens[i] = w;
        return true;
    }
    currentState->whens.add(eRef<When>(w));
    return true;
}

// --- Nodes ---------------------------------------------------------------------

namespace
{
// Reads names and paths alike: a literal gives its string and so must be a string literal, other
// nodes give their name, and a null node or missing text gives "".
const char* textOf(const StxNode* n)
{
    if (!n)
        return "";
    if (n->kind == K_LITERAL)
        return n->value.s ? n->value.s : "";
    return n->name ? n->name : "";
}
} // namespace

void Context::addNormalNode(StxNode* decl)
{
    const char* name = textOf(decl->B);
    const eTypeInfo* ti = nullptr;
    Script* nodeScript = nullptr;
    if (decl->A)
    {
        // This form names a native class. An unregistered one has already been reported, so the
        // declaration is simply dropped.
        ti = lookupClassType(textOf(decl->A), decl->A, eTypeInfo::getTypeInfoByName("eNode"));
        if (!ti)
            return;
    }
    else
    {
        StxNode* q = decl->D;
        // A single name may be an import's short name, whose stored path is then used; a longer
        // name, or one not imported, is expanded against the source's folder.
        ExtType* imported = q && !q->next ? findImportedType(textOf(q)) : nullptr;
        eString path = imported ? imported->_name : expandQualifiedName(q, sourceName);
        if (imported && imported->_script)
            nodeScript = static_cast<Script*>(imported->_script.get());
        else if (theExtTypeHooks.factoryScript)
            nodeScript = static_cast<Script*>(theExtTypeHooks.factoryScript(path + ".def"));
        ti = eTypeInfo::getTypeInfoByName("Actor");
    }
    // Only the current scope is searched, so a node may reuse a name from an enclosing scope.
    InstanceInfo* inst = currentScope ? currentScope->findInstanceByName(name) : nullptr;
    if (inst && inst->kind != FK_NODE)
    {
        decl->notify("Node name '%s' already used.", name);
        return;
    }
    eString path(textOf(decl->C));
    if (inst)
    {
        if (inst->own)
            decl->notify("node/actor '%s' already declared.", name);
        else if (inst->overridden)
            decl->notify("node/actor '%s' already overridden.", name);
        else if (!(decl->modifiers & MF_OVERRIDDEN))
            decl->notify("overriding node/actor '%s' requires explicit <overridden> modifier.", name);
        ExtType* t = getExtTypeFromTypeInfoScriptDims(ti, nodeScript, decl->dims);
        if (t != inst->type)
            decl->notify("Type of %s '%s' overridden from '%s' to '%s'.",
                         inst->type && inst->type->_script ? "actor" : "node", name,
                         inst->type ? inst->type->toString().c_str() : "???", t ? t->toString().c_str() : "???");
        // An override keeps the inherited index and changes only the path: for an inherited node
        // 3, nodePaths[3] is replaced and no NodeDesc is added. This happens after the reports
        // above as well.
        if (inst->index >= 0 && inst->index < script->nodePaths.length())
            script->nodePaths[inst->index] = path;
        inst->overridden = true;
        return;
    }
    if (decl->modifiers & MF_OVERRIDDEN)
        decl->notify("node/actor '%s' has <overridden> modifier, but not found in super context.", name);
    // The index is the position the path takes at the end of this method: with 4 paths stored the
    // node becomes number 4. Nothing in between may add a path, or the two would no longer match.
    int index = script->nodePaths.length();
    InstanceInfo* ni = addCiInstance(FK_NODE, ti, nodeScript, name, index, decl->dims);
    eRef<NodeDesc> nd(new NodeDesc());
    nd->name = name;
    nd->type = ti;
    nd->index = index;
    nd->script = nodeScript;
    // Only a node declared in a state's scope is marked scoped, and copyStateContentToScope passes
    // over the others.
    nd->scoped = currentScope && currentScope->state ? 1 : 0;
    nd->multiple = decl->dims;
    nd->elementType = ni->type;
    currentState->nodes.add(nd);
    script->nodePaths.add(path);
}

void Context::addModelNode(StxNode* decl)
{
    const char* name = textOf(decl->B);
    // These names are unique across the whole script, not per state; the first declaration stays
    // and a later one is reported and dropped.
    for (const ModelNodeRef& m : script->modelNodeRefs)
        if (m.name == name)
        {
            decl->notify("model_node '%s' already declared.", name);
            return;
        }
    script->modelNodeRefs.add(ModelNodeRef{eString(name), eString(textOf(decl->C))});
}
