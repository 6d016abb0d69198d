/*
 * Holds the shared behaviour of one script instance: its current state, questions about its script
 * and type, and the matching of listeners and raising of signals. Script questions go to the bound
 * script and answer false without one. raiseSignal() picks a source's receiver list, whose raise()
 * calls handleSignal() on each receiver that has an actor.
 */
#include "engine/script/vm/ScriptInstance.h"

#include "engine/core/Gadget.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/script/classes/Script.h"

eArray<Actor*> ScriptInstance::theActors;

ScriptInstance::ScriptInstance()
    : stackPointer(dataStack), dataStack{}, frames{}, frameTop(frames), activeStateCount(0), activeStates{},
      actorFlags(0)
{
}

// The stack pointers must aim at this object's own arrays, not the source's. Of the flags only the
// dump bits pass: 0x80018000 becomes 0x00010000, losing UPDATE_PENDING and SELECTED.
ScriptInstance::ScriptInstance(ScriptInstance& src, eCloner& c)
    : ePivot(src, c), script(src.script), scriptPath(src.scriptPath), stackPointer(dataStack), dataStack{},
      frames{}, frameTop(frames), activeStateCount(0), activeStates{}, actorFlags(src.actorFlags & DUMP_MASK)
{
}

ScriptInstance::~ScriptInstance() = default;

bool ScriptInstance::isInstanceType(const eTypeInfo* t)
{
    for (; t; t = t->parent)
        if (t->UID == ACTOR_TYPE_UID)
            return true;
    return false;
}

const eTypeInfo* ScriptInstance::actorType()
{
    // Looked up on the first call only; that result is kept for the rest of the program.
    static const eTypeInfo* const type = eTypeInfo::getTypeInfoByUID(int(ACTOR_TYPE_UID));
    return type;
}

ScriptInstance* ScriptInstance::of(Actor* actor)
{
    if (!actor)
        return nullptr;
    if (!Gadget::_Hooks.actorNode)
        errorf("ScriptInstance: no actor lookup installed.");
    return static_cast<ScriptInstance*>(Gadget::_Hooks.actorNode(actor));
}

State* ScriptInstance::getCurrentState() const
{
    if (activeStateCount > 0)
        return activeStates[activeStateCount - 1];
    return script.get();
}

bool ScriptInstance::isNotSimulated() const { return script && !script->isSimulated(); }
bool ScriptInstance::isKindOf(const char* n) const { return script && script->isKindOf(n); }
bool ScriptInstance::isKindOf(const Script* s) const { return script && script->isKindOf(s); }

void ScriptInstance::addListener(eObject* obj, int (*cb)(eObject*, eMsg*), const char* n, const eTypeInfo* t)
{
    listeners.add(ListenerEntry{n, obj, cb, t});
}

void ScriptInstance::raiseSignal(int source)
{
    if (source >= 0 && source < signalCasters.length())
        signalCasters[source].raise();
}

// A listener without a name takes everything. Otherwise the name must match, and then the payload:
// a listener with a type needs a reference message whose object is null or of that type, while one
// without a type refuses reference messages.
bool ListenerEntry::canConsume(eMsg* msg) const
{
    if (!name)
        return true;
    if (!msg->equals(name))
        return false;
    eObject* carried = nullptr;
    // Exactly a reference message: its subclasses (an object message) carry
    // no object a listener has asked for.
    bool carries = msg->getType() == &eRefMsg::_TypeInfo;
    if (carries)
        carried = static_cast<eRefMsg*>(msg)->getParam();
    if (type)
        return carries && (!carried || carried->instanceOf(type));
    return !carries;
}

void SignalMcaster::raise()
{
    for (int i = 0; i < receivers.length(); ++i)
        if (receivers[i].actor)
            receivers[i].actor->handleSignal(receivers[i].handler);
}
