/*
 * Holds a script's layout and runs its part of an actor's life. While it is built, strings go into
 * a pool shared by all scripts, and states and fields get their indices in order of registration.
 * For a running actor, begin prepares the signal data and the active state path, update advances
 * it and end drops the signal data.
 */
#include "script/runtime/Script.h"

#include "core/Log.h"
#include "script/runtime/Actor.h"
#include "script/runtime/ExtType.h"
#include "script/runtime/Fnct.h"
#include "script/runtime/Gadget.h"
#include "scene/MPGame.h"

#include <cstring>

E_TYPE_IMPL(Script, State, 0x5082120, TYPE_CLASS, nullptr, nullptr, 0)

eArray<eString> Script::_stringPool;

// On an empty pool the three strings get indices 0, 1 and 2; later scripts find them there. The
// script registers itself first and so is its own state 0.
Script::Script() : gadgetCount(0), cellCount(0)
{
    addString("");
    addString("disable");
    addString("enable");
    registerState(this);
}

Script::~Script() = default;

int Script::findString(const eString& s)
{
    for (int i = 0; i < _stringPool.length(); ++i)
        if (_stringPool[i] == s)
            return i;
    return -1;
}

// Equal strings share one index, so names can be compared as integers.
int Script::addString(const eString& s)
{
    int i = findString(s);
    return i >= 0 ? i : _stringPool.add(s);
}

void Script::registerState(State* s)
{
    s->index = short(states.length());
    states.add(s);
}

// A missing type or one of width 0 still takes one cell, so no two fields begin at the same cell.
int Script::fieldWidth(const FieldDesc& f) const
{
    int w = f.type ? f.type->width() : 1;
    return w ? w : 1;
}

// The field begins at the current cellCount. With cellCount 4, a vec3f field starts at cell 4,
// adds three zero cells and leaves cellCount at 7. The result is the position in fields, not the
// cell.
int Script::addField(const char* fieldName, ExtType* type, unsigned short mods, unsigned short stateIndex)
{
    FieldDesc f{addString(fieldName), cellCount, mods, stateIndex, type};
    int w = fieldWidth(f);
    for (int i = 0; i < w; ++i)
        initialCells.add(0);
    cellCount += w;
    return fields.add(f);
}

// State 0 is the script itself, so fields declared by its other states are not found.
int Script::findField(const char* fieldName) const
{
    for (int i = 0; i < fields.length(); ++i)
        if (fields[i].stateIndex == 0 && _stringPool[fields[i].name] == fieldName)
            return i;
    return -1;
}

Fnct* Script::getFunction(int i) const
{
    if (i < 0 || i >= functions.length())
        return nullptr;
    return functions[i];
}

// A script is a kind of itself; null gives false.
bool Script::isKindOf(const Script* s) const
{
    for (const Script* t = this; t; t = t->superScript)
        if (t == s)
            return true;
    return false;
}

bool Script::isKindOf(const char* n) const
{
    for (const Script* t = this; t; t = t->superScript)
        if (t->name == n)
            return true;
    return false;
}

void Script::begin(Actor* actor)
{
    actor->signalCounters.empty();
    for (const SignalHandlerDesc& h : signalHandlers)
        actor->signalCounters.add(SignalCounter{0, (unsigned short)h.threshold});
    // Casters already present are kept and missing ones added, whereas the counters above are
    // rebuilt from zero.
    while (actor->signalCasters.length() < signalSources.length())
        actor->signalCasters.add(SignalMcaster());
    resetPathToRoot(actor);
}

void Script::restart(Actor* actor)
{
    resetPathToRoot(actor);
}

// Slots beyond the root are cleared too, so no state from an earlier run stays behind.
void Script::resetPathToRoot(Actor* actor)
{
    for (State*& s : actor->activeStates)
        s = nullptr;
    actor->activeStates[0] = this;
    actor->activeStateCount = 1;
}

void Script::launch(Actor* actor)
{
    enter(nullptr, actor);
}

int Script::update(Actor* actor)
{
    // An actor driven by replication runs no state code: only its simulated
    // root gadgets follow the clock.
    bool own = isSimulated() || (Actor::_IsLocalPlayerActor && Actor::_IsLocalPlayerActor(actor));
    if (!own && theMPGame.isMPClient())
    {
        updateStateOnSimulatedGadgets(actor, this);
        return 0;
    }
    return State::update(actor);
}

// empty() clears the lists here; begin fills them again.
void Script::end(Actor* actor)
{
    actor->signalCounters.empty();
    actor->signalCasters.empty();
}
