// State: one node of a script's state tree, as the interpreter and the actor
// read it: its standard blocks, its function slot table, its shift targets,
// its gadget declarations, and its place in the tree (owner, depth, index)
// and in the chain of overridden states of base scripts.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Traverse.h" // StateAction, the visitor of the state tree
#include "engine/script/vm/StateRecord.h"

class CodeAction2;
class ScriptInstance;
class Fnct;
class Gadget;
class Script;
class State;
class When;
class Property;
class ExtType;
class eNode;
class eAnimate;
class eMsg;
struct ShiftInfo2;

// One gadget declaration of a state.
struct GadgetDesc
{
    GadgetDesc() = default;
    GadgetDesc(const eString& n, const eTypeInfo* t, int i);
    const eString& getName() const { return name; }
    const eTypeInfo* getType() const { return type; }
    int getIndex() const { return index; }

    eString name;
    const eTypeInfo* type = nullptr;
    eRef<Gadget> sharedInstance; // set once a class turns out to share one instance
    int index = 0;               // the slot in the actor's gadget table
};

// One node reference of a state: the actor's node slot it fills at session
// begin, resolved from the script's node path for that slot.
class NodeDesc : public eRefCounter
{
    E_TYPE(NodeDesc)
public:
    NodeDesc() = default;
    NodeDesc(const eString& n, const eTypeInfo* t, int i, Script* s, bool isScoped, unsigned char isMultiple)
        : name(n), type(t), script(s), multiple(isMultiple), scoped(isScoped ? 1 : 0), index(i)
    {
    }
    // Declarations are never copied: fatal.
    eObject* clone(eCloner& cloner) override;
    // The node (or, for a multiple reference, a new node array) the path
    // names for actor, through the node-path resolver; null when none.
    eNode* link(eNode* root, ScriptInstance* actor, const eString& path);

    eString name;
    ExtType* elementType = nullptr;
    const eTypeInfo* type = nullptr;
    Script* script = nullptr;
    unsigned char multiple = 0;
    unsigned char scoped = 0;
    int index = 0;
};

template <>
struct eIsRelocatable<GadgetDesc> : std::true_type
{
};

class State : public StateRecord
{
    E_TYPE(State)
public:
    State();
    // The copy a derived script starts from: the sub-states copied, the
    // declarations reached through inherited (the source), the handlers
    // and code shared, the properties copied, the shift tables rebuilt.
    State(State& source, eCloner& cloner);
    ~State() override;
    eObject* clone(eCloner& cloner) override;

    void addChild(State* child);
    State* getChild(const eString& childName) const;
    State* getInherited() const { return inherited; }
    State* getOwner(Script* script) const;
    eString getFullName(Script* script) const;
    int getLevel() const { return depth; }
    // True when other is this state or one of its owners.
    bool isInnerStateOf(const State* other, Script* script) const;
    // The index in children of the first default sub-state, or -1.
    int findDefaultState() const;
    void setModifiers(unsigned short m) { modifiers = m; }
    void traverse(StateAction& action);
    // Walks, with visitor, the blocks this state runs of itself (enter,
    // update, leave, state code; not the session blocks nor the ordinary
    // functions), then its handlers' code in order; 2 when the visitor
    // stopped the walk.
    int processCode(CodeAction2& visitor);

    // Transitions. Each answers 1 when a block interrupted it (shifted the
    // actor or stopped), so the caller abandons the transition in progress.
    int enter(State* from, ScriptInstance* actor);
    int leave(State* to, ScriptInstance* actor);
    int enterState(ScriptInstance* actor);
    int leaveState(ScriptInstance* actor);
    // Runs fn for this state and performs the shift it asks for.
    int executeCode(Fnct* fn, ScriptInstance* actor, bool resume);
    // Leaves the active states below the shift's common ancestor and enters
    // the target and its default sub-states. 1 when performed, 0 when the
    // target is already active below from.
    static int shift(State* from, ShiftInfo2& info, ScriptInstance* actor);
    // One step: the gadgets of this state, then the deeper active states,
    // then the update block of the innermost state that has one.
    int update(ScriptInstance* actor);
    bool isStillCurrentInObj(ScriptInstance* actor) const;

    // Applies the state's properties, in order; restores each one's parent.
    void pshProperties(ScriptInstance* actor);
    void popProperties(ScriptInstance* actor);
    // Adds p, replacing a property of the same gadget and key in place.
    // addProp: 1 when appended; addPropAndRetDup: the replaced one's
    // explicit mark (1: written twice in the source), 0 when appended.
    int addProp(Property* p);
    int addPropAndRetDup(Property* p);
    // The value this state sets for gadget's key, or the default.
    bool getBoolProp(Gadget* gadget, const char* key, bool def);
    int getIntProp(Gadget* gadget, const char* key, int def);
    float getFloatProp(Gadget* gadget, const char* key, float def);
    eString getStringProp(Gadget* gadget, const char* key, const eString& def);

    static int _InstanceCount;

    // What the state machine serves the state dumper (a script gadget, a
    // module above): a report of each state entered and left by an actor
    // whose state changes are being reported (Actor::DUMP_STATES). Installed
    // by the script gadgets' registration; unset, nothing is reported.
    struct Hooks
    {
        void (*enterState)(ScriptInstance* actor, State* state) = nullptr;
        void (*leaveState)(ScriptInstance* actor, State* state) = nullptr;
    };
    static Hooks _Hooks;

    // Routes a message through the active path, deepest state first; 1 when
    // a handler consumed it, -1 when none did.
    int routeMsg(eMsg* msg, ScriptInstance* actor);

    // The gadget notifications of the declarations of s, those of the
    // states s overrides first.
    static void enterStateOnGadgets(ScriptInstance* actor, State* entered, State* s);
    static void leaveStateOnGadgets(ScriptInstance* actor, State* left, State* s);
    static void updateStateOnGadgets(ScriptInstance* actor, State* s);
    static void updateStateOnSimulatedGadgets(ScriptInstance* actor, State* s);

    eString name;
    eArray<eRef<State>> children;
    eArray<eRef<When>> whens;
    eRef<State> inherited;
    eArray<GadgetDesc> gadgets;
    eArray<eRef<NodeDesc>> nodes;
    eArray<eRef<Property>> properties;
    // The animation the state plays (Anim): its name as the script gives
    // it, and the track and loop flag Anim resolves at begin.
    eString animName;
    short animTrack = -1;
    bool animLoop = false;
};

extern unsigned int State_ClassID;
extern unsigned int NodeDesc_ClassID;
