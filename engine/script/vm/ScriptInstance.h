// ScriptInstance: what the interpreter and the class model keep of one
// instance of a compiled script: its bound script, field cells, one gadget
// per declared gadget slot, node slots, the active state path, the
// listeners and signal tables, and the interpreter's stacks. The actor is
// the one class built on it; the interpreter's per-instruction path reads
// these members directly, so they are plain data, and only the rare
// operations that need the whole actor are virtual.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Pivot.h"
#include "engine/script/vm/Cell.h"

class Actor;
class Fnct;
class Gadget;
class Script;
class ScriptInstance;
class State;

// One saved activation of the interpreter.
struct ExecFrame
{
    Fnct* fn;
    State* state;
    Cell* base;
    const unsigned char* pc;
    const unsigned char* end;
    ScriptInstance* actor;
    Script* script;
    Cell* sp;
};

struct ListenerEntry
{
    const char* name; // null: every message
    eObject* object;
    int (*callback)(eObject*, eMsg*);
    const eTypeInfo* type; // the object the message must carry; null: none

    bool canConsume(eMsg* msg) const;
};

struct SignalCounter
{
    unsigned short count;
    unsigned short threshold;
};

// The receivers of one signal source: each gets handleSignal(handler).
struct SignalMcaster
{
    struct Receiver
    {
        ScriptInstance* actor;
        int handler;
    };
    eArray<Receiver> receivers;
    void raise();
};

template <>
struct eIsRelocatable<SignalMcaster> : std::true_type
{
};

class ScriptInstance : public ePivot
{
public:
    enum
    {
        DATA_STACK_CELLS = 63,
        FRAME_STACK_FRAMES = 32,
        MAX_ACTIVE_STATES = 12
    };
    enum : unsigned int
    {
        UPDATE_PENDING = 0x80000000u,
        DUMP_MASK = 0x7FFF0000u,
        DUMP_MESSAGES = 0x10000u,
        DUMP_STATES = 0x20000u,
        DUMP_ANIM = 0x40000u,
        SELECTED = 0x8000u
    };
    // The type id of the actor class, the one class built on this base: a
    // node whose type is (or derives from) it is an instance.
    static constexpr unsigned int ACTOR_TYPE_UID = 0x7ea0000;

    ScriptInstance();
    // A copy of the source's binding (script, path, dump flags) with fresh
    // stacks, an empty active path and no gadgets, nodes or fields yet.
    ScriptInstance(ScriptInstance& source, eCloner& cloner);
    ~ScriptInstance() override;

    // The type is the actor class or one derived from it.
    static bool isInstanceType(const eTypeInfo* type);
    // The object as an instance, or null when it is none.
    static ScriptInstance* cast(eObject* o)
    {
        return o && isInstanceType(o->getType()) ? static_cast<ScriptInstance*>(o) : nullptr;
    }
    // The actor class's type record.
    static const eTypeInfo* actorType();
    // The instance an actor pointer names (the gadgets of core know actors
    // only by name); null for null.
    static ScriptInstance* of(Actor* actor);

    // The actor this instance is.
    virtual Actor* asActor() = 0;
    // Binds the script: one empty gadget per declared slot, filled by the
    // script's gadget declarations, and one empty node slot per path.
    virtual void setScript(Script* s) = 0;
    // The signal handler `handler` counts one more raise.
    virtual void handleSignal(int handler) = 0;
    // Launches the bound script: its gadgets, then the root state.
    virtual void launch() = 0;
    // The network says this instance is the local player's.
    virtual bool isLocalPlayerActor() = 0;

    Script* getScript() const { return script; }
    // The innermost active state, or the script's root without one.
    State* getCurrentState() const;
    bool isKindOf(const char* name) const;
    bool isKindOf(const Script* s) const;
    bool isNotSimulated() const;

    void addListener(eObject* obj, int (*cb)(eObject*, eMsg*), const char* name, const eTypeInfo* type);
    void raiseSignal(int source);

    // Interpreter stacks.
    Cell* dataStackBegin() { return dataStack; }
    Cell* dataStackEnd() { return dataStack + DATA_STACK_CELLS; }
    int frameDepth() const { return int(frameTop - frames); }

    eRef<Script> script;
    eString scriptPath;
    Cell* stackPointer;
    Cell dataStack[DATA_STACK_CELLS];
    ExecFrame frames[FRAME_STACK_FRAMES];
    ExecFrame* frameTop;
    int activeStateCount;
    State* activeStates[MAX_ACTIVE_STATES];
    unsigned int actorFlags;
    eArray<eRef<Gadget>> gadgets;
    eArray<ListenerEntry> listeners;
    eArray<eNode*> nodes;
    eArray<SignalCounter> signalCounters;
    eArray<SignalMcaster> signalCasters;
    eArray<Cell> fields;

    // The begun actors, in the order they began.
    static eArray<Actor*> theActors;
};
