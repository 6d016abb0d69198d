// Traversal actions: a visitor whose action(eNode*) is called for each node
// of a walk and answers with a verdict that steers it. The walk itself is
// done by the nodes (eNode::traverse visits one node, eGroup::traverse a
// group and then its children), depth first in child order, starting node
// first, so every search includes the node it starts on.
//
// Also here: the extended action that reaches the gadgets of script actors
// (through the "traverse" message), and the searches and subtree switches
// built on actions.
#pragma once

#include "engine/core/Msg.h"
#include "engine/core/String.h"

class eNode;
class eTransform;
class eScene;
class eAnimate;
class eSRP;
class Actor;
class State;

class eTraverseAction
{
public:
    enum Verdict
    {
        CONTINUE = 0, // a group's children are visited next
        SKIP = 1,     // the node's children are not visited
        STOP = 2,     // the whole walk ends
        DETACH = 3    // the parent detaches the node; its next sibling follows
    };

    virtual ~eTraverseAction() = default;
    virtual int action(eNode* node) = 0;
};

// The visitor of a script's state tree (State::traverse).
class StateAction
{
public:
    virtual ~StateAction() = default;
    virtual void pre(State*) {}
    virtual void action(State* state) = 0;
    virtual void post(State*) {}
};

// The message "traverse": carries an action to the gadgets, which call it on
// the nodes they keep outside the scene tree.
class eTraverseMsg : public eMsg
{
    E_TYPE(eTraverseMsg)
public:
    eTraverseMsg() : eMsg("traverse"), action(nullptr) {}
    explicit eTraverseMsg(eTraverseAction* a) : eMsg("traverse"), action(a) {}

    eTraverseAction* action; // not counted, not archived
};

extern unsigned int eTraverseMsg_ClassID;

// An action that also walks each script actor's states and hands itself to
// the gadgets of every state (and of the states it inherits from). Derived
// actions that override action(eNode*) call this one first.
class eTraverseAction2 : public eTraverseAction, public StateAction
{
public:
    eTraverseAction2() : currentActor(nullptr), msg(this) {}

    int action(eNode* node) override;
    void action(State* state) override;

    Actor* currentActor; // the actor whose states are being walked
    eTraverseMsg msg;

    // What the walk needs of the script runtime; unset, actors are walked as
    // plain nodes.
    struct Hooks
    {
        // The bound script's root state of an actor, or null.
        State* (*rootState)(Actor* actor) = nullptr;
        // Visits a state and its sub-states depth first (pre, action, post).
        void (*traverseStates)(State* root, StateAction& a) = nullptr;
        State* (*inherited)(State* state) = nullptr;
        // The number of gadget entries a state declares, and the actor's
        // gadget of the i-th entry (null when the actor has none there).
        int (*stateGadgetCount)(State* state) = nullptr;
        eObject* (*stateGadget)(Actor* actor, State* state, int i) = nullptr;
        // The script path for listings (Actor::getSimplifiedScriptName).
        eString (*scriptName)(Actor* actor) = nullptr;
    };
    static Hooks _Hooks;
};

// The class record of script actors, or null while the runtime is absent.
const eTypeInfo* eActorType();

// --- Searches: the first match in walking order, or null ----------------------

eNode* findNode(eNode* root, eString name);
eNode* findNode(eNode* root, const eTypeInfo* type);
// Name starts with prefix ignoring ASCII case; a null type means eNode.
eNode* findNodeByNameStartsWith(eNode* root, eString prefix, const eTypeInfo* type);
// Exact name and an instance of type; a null type matches no node.
eNode* findNodeByNameAndType(eNode* root, eString name, const eTypeInfo* type);

// --- Collectors: append every match in walking order (out is not cleared) ---

void collectNodesByNameStartsWith(eArray<eNode*>& out, eNode* root, eString prefix, const eTypeInfo* type);
void collectNodesByNameAndType(eArray<eNode*>& out, eNode* root, eString name, const eTypeInfo* type);
// Actors whose script path starts with path, both in canonical lower case.
void collectNodesByScriptStartsWith(eArray<eNode*>& out, eNode* root, eString path);

// setEnable / setVisible on every node of the subtree, the root included.
void hierarchicalSetEnable(eNode* root, bool enable);
void hierarchicalSetVisible(eNode* root, bool visible);

// --- Upward queries -------------------------------------------------------------

// The node itself or its nearest ancestor that has a box; null when none.
eNode* findParentWithALbox(eNode* node);
// The world transform composed from local ones, without an update: up the
// transforms until a pivot (or actor) that does not inherit its parent's.
eSRP computeWorldSRP(eTransform* t);
// The same with each controller sampled on the clock instead of the stored
// local transform.
eSRP sampleAndComputeWorldSRP(eTransform* t, eAnimate* anim);
// The current scene's child environment "global_env", else the scene.
eNode* findGlobalEnvIfPresentOrGetScene();
// The node "&SceneAmbSndEmtr" of the subtree; when there is none, a new
// ambient emitter of that name becomes the current scene's first child. Null
// only while the sound classes are not in the build.
eNode* getSceneGlobalAmbSoundEmiter(eNode* root);
