/*
 * Brings the gadgets and node slots of a state up or down, in the manner chosen by method. At
 * BEGIN, pre first has gadgets reset to their class defaults and given their listeners, and then
 * applies the state's properties on top. action runs the session functions around linkState, which
 * notifies gadgets and fills or clears node slots. Both passes follow the inherited chain to its
 * end before handling a state's own lists, and find their targets by index in the actor's arrays.
 * post undoes what pre set up.
 */
#include "engine/script/classes/NotifyComponentsAction.h"

#include "engine/core/Gadget.h"
#include "engine/core/MemoryTracker.h"
#include "engine/scene/Scene.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/ScriptConfig.h"

#include <cstring>
#include <string>

int NotifyComponentsAction::_DepthMem = 0;

PropBeginCompleteAndInstallListenersEnumMsg::PropBeginCompleteAndInstallListenersEnumMsg(ScriptInstance* a, Gadget* g)
    : gadget(g), actor(a)
{
}

namespace
{
unsigned char* member(Gadget* g, int offset) { return reinterpret_cast<unsigned char*>(g) + offset; }

// Null covers both a slot outside the array and an empty one; callers skip the entry in either
// case.
Gadget* gadgetAt(ScriptInstance* actor, int slot)
{
    return slot >= 0 && slot < actor->gadgets.length() ? actor->gadgets[slot].get() : nullptr;
}
} // namespace

// In these callbacks, offsets below 2 are markers and not places in the gadget, so writing through
// them would corrupt its first bytes or memory before it.
void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoBProp3(const char*, int offset, bool def)
{
    if (offset > 1)
        *member(gadget, offset) = def ? 1 : 0;
}

void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoFProp3(const char*, int offset, float def)
{
    if (offset > 1)
        std::memcpy(member(gadget, offset), &def, 4);
}

void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoIProp3(const char*, int offset, int def)
{
    if (offset > 1)
        std::memcpy(member(gadget, offset), &def, 4);
}

void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoSProp3(const char*, int offset, const char* def)
{
    // This is an assignment, so the member must already be a constructed eString. A null default
    // becomes an empty text.
    if (offset > 1)
        *reinterpret_cast<eString*>(member(gadget, offset)) = def ? def : "";
}

// References have no default to copy, so the slot is cleared and stays null until a property
// writes a pointer.
void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoGProp3(const char*, int offset, const eTypeInfo*)
{
    if (offset > 1)
        *reinterpret_cast<void**>(member(gadget, offset)) = nullptr;
}

void PropBeginCompleteAndInstallListenersEnumMsg::enumAutoNProp3(const char*, int offset, const eTypeInfo*)
{
    if (offset > 1)
        *reinterpret_cast<void**>(member(gadget, offset)) = nullptr;
}

void PropBeginCompleteAndInstallListenersEnumMsg::enumListener3(const char* n, int (*listener)(eObject*, eMsg*),
                                                                const eTypeInfo* cls)
{
    // The gadget is registered as the listener's object, which is how linkState finds the entries
    // to remove at END.
    actor->addListener(gadget, listener, n, cls);
}

void NotifyComponentsAction::pre(State* state)
{
    int d = state->depth;
    // A state at depth 2 goes into slot 2 and makes the count 3. Deeper states than the array
    // holds are not recorded but are still processed.
    if (d < ScriptInstance::MAX_ACTIVE_STATES)
    {
        actor->activeStates[d] = state;
        actor->activeStateCount = d + 1;
    }
    // Must precede pshProperties, or the defaults would overwrite the values the state has just
    // set.
    if (method == BEGIN)
        preLinkState(state, state);
    state->pshProperties(actor);
}

void NotifyComponentsAction::preLinkState(State* state, State* s)
{
    if (!s)
        return;
    preLinkState(state, s->inherited);
    for (const GadgetDesc& d : s->gadgets)
        if (Gadget* g = gadgetAt(actor, d.index))
        {
            PropBeginCompleteAndInstallListenersEnumMsg msg(actor, g);
            msg.setSender(g);
            // The type's handler is called directly with the message, and a type without one is
            // skipped.
            if (const eTypeInfo* t = g->getType(); t->handler)
                t->handler(g, &msg);
        }
}

void NotifyComponentsAction::action(State* state)
{
    // The end function runs before linkState, while gadgets and nodes are still linked; the begin
    // and launch functions run after it, once they are.
    if (method == END)
        if (Fnct* fn = state->standardFunctions[FN_END_SESSION])
            state->executeCode(fn, actor, false);
    linkState(state, state);
    if (method == BEGIN)
    {
        if (Fnct* fn = state->standardFunctions[FN_BEGIN_SESSION])
            state->executeCode(fn, actor, false);
    }
    else if (method == LAUNCH)
    {
        if (Fnct* fn = state->standardFunctions[FN_RESTART_SESSION])
            state->executeCode(fn, actor, false);
    }
}

// s is the state whose lists are read, while state stays the one being entered or left, so
// inherited gadgets also receive the latter in begin and end.
void NotifyComponentsAction::linkState(State* state, State* s)
{
    if (!s)
        return;
    linkState(state, s->inherited);
    Script* script = actor->script;
    ScriptConfig* config = script ? script->scriptConfig.get() : nullptr;
    for (const GadgetDesc& d : s->gadgets)
    {
        Gadget* g = gadgetAt(actor, d.index);
        if (!g)
            continue;
        if (config)
            config->updateData(d.index, actor);
        switch (method)
        {
        case BEGIN:
        {
            // Kept in a local so that push and pop stay paired. A begin nested in g->begin sees a
            // depth of 1 and opens no scope.
            bool outer = _DepthMem == 0;
            if (outer)
            {
                // The tracker keeps its own copy of the tag.
                eMemoryTracker::Entry* cache = nullptr;
                std::string tag = std::string(g->getType()->name) + ".begin";
                eMemoryTracker::push(tag.c_str(), cache);
            }
            ++_DepthMem;
            registerObjectInTheObjects(g);
            g->begin(actor->asActor(), state);
            --_DepthMem;
            if (outer)
                eMemoryTracker::pop();
            break;
        }
        case END:
        {
            unregisterObjectInTheObjects(g);
            // The listeners it installed at begin would be installed again
            // by the next begin, and must not outlive the gadget.
            for (int i = actor->listeners.length() - 1; i >= 0; --i)
                if (actor->listeners[i].object == g)
                    actor->listeners.cutByIndex(i);
            g->end(actor->asActor(), state);
            break;
        }
        case RESTART:
            g->restart();
            break;
        case LAUNCH:
            g->launch();
            break;
        }
    }
    for (NodeDesc* nd : s->nodes)
    {
        int i = nd->index;
        if (i < 0 || i >= actor->nodes.length())
            continue;
        if (method == BEGIN)
        {
            // Only an empty slot is linked, so a node already in place is kept. A slot without a
            // path stays null.
            if (!actor->nodes[i] && script && i < script->nodePaths.length())
                actor->nodes[i] = nd->link(eScene::current(), actor, script->nodePaths[i]);
        }
        else if (method == END)
        {
            // A multiple slot holds a reference-counted array behind a node pointer, and its
            // reference must be dropped before the slot is cleared. Single nodes are not counted
            // here.
            if (nd->multiple && actor->nodes[i])
                unRefObject(reinterpret_cast<eRefCounter*>(actor->nodes[i]));
            actor->nodes[i] = nullptr;
        }
    }
}

void NotifyComponentsAction::post(State* state)
{
    // Undone in reverse order of pre: the values are withdrawn while the state is still listed as
    // active.
    state->popProperties(actor);
    int d = state->depth;
    if (d < ScriptInstance::MAX_ACTIVE_STATES)
    {
        actor->activeStates[d] = nullptr;
        actor->activeStateCount = d;
    }
}
