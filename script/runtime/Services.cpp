#include "script/runtime/Services.h"

#include "scene/Traverse.h"
#include "script/runtime/Actor.h"
#include "core/Gadget.h"
#include "script/runtime/Script.h"

namespace
{
// Scene walks that reach what actors keep outside the scene tree: the
// states of an actor's script and the gadgets each state declares.
void installStateWalks()
{
    eTraverseAction2::Hooks& h = eTraverseAction2::_Hooks;
    h.rootState = [](Actor* a) -> State* { return a->getScript(); };
    h.traverseStates = [](State* root, StateAction& action) { root->traverse(action); };
    h.inherited = [](State* s) { return s->getInherited(); };
    h.stateGadgetCount = [](State* s) { return s->gadgets.length(); };
    h.stateGadget = [](Actor* a, State* s, int i) -> eObject* {
        const int slot = s->gadgets[i].index;
        return slot >= 0 && slot < a->gadgets.length() ? a->gadgets[slot].get() : nullptr;
    };
    h.scriptName = [](Actor* a) { return a->getSimplifiedScriptName(true); };
}
} // namespace

void registerScriptRuntimeServices()
{
    installStateWalks();
}
