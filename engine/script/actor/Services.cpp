#include "engine/script/actor/Services.h"

#include "engine/core/EventSys.h"
#include "engine/core/Gadget.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"

// Each installer lives beside what it installs, in the file named.
void installGadgetLookup(); // GadgetLookup.cpp: gadgets find their actor and sibling gadgets
void installZoneLookup(); // ZoneLookup.cpp: zone sensors ask for actors of a script class
void installProxyActors(); // ProxyHooks.cpp: proxies load and launch script actors
void installActorCollision(); // Actor_collision.cpp: collision queries reach actors and their scripts
void installReplicationRecorder(); // Replicator.cpp: script messages are recorded for replay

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

// Event actions that an actor triggers are dropped while its activate mode
// is off (a network player that is not this console's).
void installActorActivity()
{
    eAction::_Hooks.isInactiveActor = [](eObject* o) { return !static_cast<Actor*>(o)->isActivateModeEnabled(); };
}
} // namespace

void registerScriptActorServices()
{
    installGadgetLookup();
    installZoneLookup();
    installProxyActors();
    installActorCollision();
    installReplicationRecorder();
    installStateWalks();
    installActorActivity();
}
