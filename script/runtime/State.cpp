/*
 * Builds and walks a script's state tree and moves an actor along it. Owners are stored as
 * indices, so climbing the tree needs the Script that resolves them. executeCode runs a function
 * and hands the ShiftInfo2 it passed along to shift, which rewrites the actor's activeStates, an
 * array indexed by state depth.
 */
#include "script/runtime/State.h"

#include "core/Log.h"
#include "script/runtime/Actor.h"
#include "script/runtime/Fnct.h"
#include "core/Gadget.h"
#include "script/runtime/Script.h"

E_TYPE_IMPL(State, eRefCounter, 0x5082114, TYPE_CLASS, nullptr, nullptr, 0)

State::State() : index(0), ownerIndex(-1), modifiers(0), depth(0) {}

State::~State() = default;

// Index, depth and functionSlots are copied at this moment, so the parent must have its own set
// first; later changes to them do not reach the child.
void State::addChild(State* child)
{
    children.add(eRef<State>(child));
    child->ownerIndex = index;
    child->depth = (unsigned char)(depth + 1);
    child->functionSlots = functionSlots;
}

State* State::getOwner(Script* script) const
{
    if (ownerIndex < 0 || !script)
        return nullptr;
    return script->getState(ownerIndex);
}

eString State::getFullName(Script* script) const
{
    State* o = getOwner(script);
    if (!o)
        return name;
    return o->getFullName(script) + "::" + name;
}

void State::traverse(StateAction& action)
{
    action.pre(this);
    action.action(this);
    for (int i = 0; i < children.length(); ++i)
        children[i]->traverse(action);
    action.post(this);
}

// A negative result from exec is returned unchanged and no shift is tried. Otherwise the result
// stands only if shift finds its target; if not, -1 is returned.
int State::executeCode(Fnct* fn, Actor* actor, bool resume)
{
    ShiftInfo2 info;
    int r = Fnct::exec(info, fn, actor, this, resume, 0);
    if (r >= 0)
        return shift(this, info, actor) ? r : -1;
    return r;
}

// Climbs from this state through its owners, comparing each with the actor's entry at the same
// depth. The state at depth 0 is not compared.
bool State::isStillCurrentInObj(Actor* actor) const
{
    Script* script = actor->script;
    for (const State* s = this; s && s->depth >= 1; s = s->getOwner(script))
        if (s->depth >= actor->activeStateCount || actor->activeStates[s->depth] != s)
            return false;
    return true;
}

int State::shift(State*, ShiftInfo2& info, Actor* actor)
{
    Script* script = actor->script;
    State* target = script ? script->getState(info.target) : nullptr;
    if (!target)
        return 0;
    // The path becomes the target's owners and the target, then its default
    // sub-states; the state code of the new innermost state is to run.
    int d = target->depth;
    if (d >= Actor::MAX_ACTIVE_STATES)
        errorf("%s: state %s too deep (max %i levels).", actor->getName().c_str(), target->name.c_str(),
               int(Actor::MAX_ACTIVE_STATES));
    for (State* s = target; s; s = s->getOwner(script))
        actor->activeStates[s->depth] = s;
    State* s = target;
    // Follows the first child marked MOD_DEFAULT at each level, stopping where there is none or
    // where the next depth would not fit in activeStates.
    for (;;)
    {
        State* next = nullptr;
        for (int i = 0; i < s->children.length(); ++i)
            if (s->children[i]->modifiers & MOD_DEFAULT)
            {
                next = s->children[i];
                break;
            }
        if (!next || next->depth >= Actor::MAX_ACTIVE_STATES)
            break;
        actor->activeStates[next->depth] = next;
        s = next;
    }
    // Clears what a deeper former path left behind. With a target at depth 1 and a default child
    // at depth 2, entries 0 to 2 are set, the rest become null and the count is 3.
    for (int i = s->depth + 1; i < Actor::MAX_ACTIVE_STATES; ++i)
        actor->activeStates[i] = nullptr;
    actor->activeStateCount = s->depth + 1;
    Fnct::destroyExecStack(actor);
    actor->actorFlags |= Actor::UPDATE_PENDING;
    return 1;
}
