// State: one node of a script's state tree, as the interpreter and the actor
// read it: its standard blocks, its function slot table, its shift targets,
// its gadget declarations, and its place in the tree (owner, depth, index)
// and in the chain of overridden states of base scripts.
#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"

class Actor;
class Fnct;
class Gadget;
class Script;
class State;
struct ShiftInfo2;

// A visitor of the state tree: pre, then action, on the way down; post on
// the way back up.
class StateAction
{
public:
    virtual void pre(State*) {}
    virtual void action(State*) {}
    virtual void post(State*) {}
    virtual ~StateAction() = default;
};

// One gadget declaration of a state.
struct GadgetDesc
{
    eString name;
    const eTypeInfo* type = nullptr;
    eRef<Gadget> sharedInstance; // set once a class turns out to share one instance
    int index = 0;               // the slot in the actor's gadget table
};

template <>
struct eIsRelocatable<GadgetDesc> : std::true_type
{
};

// An entry of a state's shift-target table.
struct ShiftTarget
{
    unsigned short target;
    unsigned short using_;
};

class State : public eRefCounter
{
    E_TYPE(State)
public:
    enum : unsigned short
    {
        MOD_DEFAULT = 0x1,
        MOD_TERMINAL = 0x2,
        MOD_PERSISTENT = 0x4,
        MOD_SIMULATED = 0x8
    };
    enum : unsigned short
    {
        NO_FUNCTION = 0x7FFF
    };

    State();
    ~State() override;

    void addChild(State* child);
    State* getInherited() const { return inherited; }
    State* getOwner(Script* script) const;
    eString getFullName(Script* script) const;
    int getLevel() const { return depth; }
    void traverse(StateAction& action);

    // Runs fn for this state and performs the shift it asks for.
    int executeCode(Fnct* fn, Actor* actor, bool resume);
    // Moves the actor's active path to the shift's target: the states below
    // the common ancestor are replaced by the target and its owners, then
    // the default sub-states below the target. 1 when performed.
    static int shift(State* from, ShiftInfo2& info, Actor* actor);
    bool isStillCurrentInObj(Actor* actor) const;

    eString name;
    eArray<eRef<State>> children;
    eRef<State> inherited;
    eArray<unsigned short> functionSlots;
    eRef<Fnct> standardFunctions[7];
    eArray<GadgetDesc> gadgets;
    eArray<ShiftTarget> shiftTargets;
    short index;
    short ownerIndex;
    unsigned short modifiers;
    unsigned char depth;
};

extern unsigned int State_ClassID;
