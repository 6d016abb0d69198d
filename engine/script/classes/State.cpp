/*
 * Runs an actor's state machine and builds and copies state trees. The active path is the actor's
 * activeStates array, indexed by depth, with activeStateCount as its length; transitions, updates
 * and message routing all read it. shift leaves from the deepest active state up to the common
 * ancestor, then enters down to the target and its default sub-states. A block run through
 * executeCode can itself shift, so transition methods return 1 to make their callers stop and
 * leave the newer path alone.
 */
#include "engine/script/classes/State.h"
#include "engine/core/ScriptCounters.h"

#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/script/vm/ScriptInstance.h"
#include "engine/script/vm/CodeAction2.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/classes/NodeRefLinker.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Script.h"
#include "engine/script/classes/Property.h"
#include "engine/script/classes/When.h"

E_TYPE_IMPL(State, eRefCounter, 0x5082114, TYPE_CLASS, nullptr, nullptr, 0)

E_TYPE_IMPL(NodeDesc, eRefCounter, 0x7EA0002, TYPE_CLASS, eObject::handler, nullptr, 0)

GadgetDesc::GadgetDesc(const eString& n, const eTypeInfo* t, int i) : name(n), type(t), index(i) {}


eObject* NodeDesc::clone(eCloner&)
{
    errorf("< NOT implemented!!! >");
}

eNode* NodeDesc::link(eNode* root, ScriptInstance* actor, const eString& path)
{
    return NodeRefLinker::link(root, actor, name, path, type, script, multiple != 0, elementType);
}

int State::_InstanceCount = 0;

State::State()
{
    ++_InstanceCount;
}

// Gadget and node declarations are not copied here: the notification methods below reach the
// gadgets through inherited. Code blocks and handlers are shared, while sub-states and properties
// are cloned.
State::State(State& source, eCloner& cloner)
    : name(source.name), inherited(&source), animName(source.animName)
{
    functionSlots = source.functionSlots;
    // The base's code, shared with the copy, names its shifts by their
    // positions in this table: the derived script's linking only adds to
    // it. The copies keep the base's state indices.
    shiftTargets = source.shiftTargets;
    index = source.index;
    ownerIndex = source.ownerIndex;
    modifiers = source.modifiers;
    depth = source.depth;
    ++_InstanceCount;
    cloner.addInstance(&source, this);
    for (int i = 0; i < source.children.length(); ++i)
        children.add(eRef<State>(cloner.clone(source.children[i])));
    whens = source.whens;
    bool root = source.ownerIndex < 0;
    for (int i = 0; i < source.properties.length(); ++i)
    {
        Property* p = source.properties[i];
        // Where the XML configuration and the property store come from is
        // the base script's own business.
        if (root && p->isMisc() && (p->getKey(nullptr) == "xml" || p->getKey(nullptr) == "propertyStore"))
            continue;
        properties.add(eRef<Property>(cloner.clone(source.properties[i])));
    }
    for (int i = 0; i < 7; ++i)
        standardFunctions[i] = source.standardFunctions[i];
}

State::~State()
{
    --_InstanceCount;
}

eObject* State::clone(eCloner& cloner)
{
    return new State(*this, cloner);
}

// Depth, owner index and function slots are taken from this state as it is now, so it needs its
// own values first; later changes here do not reach the child. A root at depth 0 gives its
// children 1 and theirs 2.
void State::addChild(State* child)
{
    children.add(eRef<State>(child));
    child->ownerIndex = index;
    child->depth = (unsigned char)(depth + 1);
    child->functionSlots = functionSlots;
}

State* State::getChild(const eString& childName) const
{
    for (int i = 0; i < children.length(); ++i)
        if (children[i]->name == childName)
            return children[i];
    return nullptr;
}

bool State::isInnerStateOf(const State* other, Script* script) const
{
    for (const State* s = this; s; s = s->getOwner(script))
        if (s == other)
            return true;
    return false;
}

int State::findDefaultState() const
{
    for (int i = 0; i < children.length(); ++i)
        if (children[i]->modifiers & MOD_DEFAULT)
            return i;
    return -1;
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

int State::processCode(CodeAction2& visitor)
{
    static const int blocks[] = {FN_ENTER, FN_UPDATE, FN_LEAVE, FN_STATECODE};
    for (int b : blocks)
        if (visitor.processFnct(standardFunctions[b], this) == 2)
            return 2;
    for (When* w : whens)
        if (w && visitor.processFnct(w->body, this) == 2)
            return 2;
    return 0;
}

// --- Gadget notifications ------------------------------------------------------

namespace
{
// The actor's gadget of a declaration; null for a slot the table lacks (a
// script whose declarations outgrew the actor's table is not fatal here).
Gadget* declaredGadget(ScriptInstance* actor, const GadgetDesc& d)
{
    if (d.index < 0 || d.index >= actor->gadgets.length())
        return nullptr;
    return actor->gadgets[d.index];
}
} // namespace

void State::enterStateOnGadgets(ScriptInstance* actor, State* entered, State* s)
{
    if (!s)
        return;
    enterStateOnGadgets(actor, entered, s->inherited);
    for (const GadgetDesc& d : s->gadgets)
        if (Gadget* g = declaredGadget(actor, d))
            g->enter(entered);
}

void State::leaveStateOnGadgets(ScriptInstance* actor, State* left, State* s)
{
    if (!s)
        return;
    leaveStateOnGadgets(actor, left, s->inherited);
    for (const GadgetDesc& d : s->gadgets)
        if (Gadget* g = declaredGadget(actor, d))
            g->leave(left);
}

void State::updateStateOnGadgets(ScriptInstance* actor, State* s)
{
    if (!s)
        return;
    if (s->inherited)
        updateStateOnGadgets(actor, s->inherited);
    // Most states declare no gadget: the clock is fetched only for one that does.
    if (s->gadgets.isEmpty())
        return;
    eAnimate* clock = actor->getAnimate();
    for (const GadgetDesc& d : s->gadgets)
        if (Gadget* g = declaredGadget(actor, d))
            g->update(clock);
}

void State::updateStateOnSimulatedGadgets(ScriptInstance* actor, State* s)
{
    if (!s)
        return;
    updateStateOnSimulatedGadgets(actor, s->inherited);
    eAnimate* clock = actor->getAnimate();
    for (const GadgetDesc& d : s->gadgets)
        if (Gadget* g = declaredGadget(actor, d))
            if (g->isSimulated())
                g->update(clock);
}

// --- Transitions -----------------------------------------------------------------

int State::executeCode(Fnct* fn, ScriptInstance* actor, bool resume)
{
    ShiftInfo2 info;
    int r = Fnct::exec(info, fn, actor, this, resume, 0);
    // A result of 0 or more means the code asked for a shift, described in info. If shift finds
    // nothing to do, the answer becomes EXEC_DONE, so the caller goes on as if the block had
    // simply ended; negative results pass through unchanged.
    if (r >= 0)
        return shift(this, info, actor) ? r : EXEC_DONE;
    return r;
}

State::Hooks State::_Hooks;

int State::enterState(ScriptInstance* actor)
{
    if ((actor->actorFlags & ScriptInstance::DUMP_STATES) && _Hooks.enterState)
        _Hooks.enterState(actor, this);
    if (depth >= ScriptInstance::MAX_ACTIVE_STATES)
        errorf("%s: state %s too deep (max %i levels).", actor->getName().c_str(), name.c_str(),
               int(ScriptInstance::MAX_ACTIVE_STATES));
    // Properties are applied before gadgets hear of the entry and before the enter block runs, so
    // both find the state's values in place.
    pshProperties(actor);
    Script* script = actor->script;
    for (State* s = this; s; s = s->getOwner(script))
    {
        enterStateOnGadgets(actor, this, s);
        actor->activeStates[s->depth] = s;
    }
    // The count can grow here but does not shrink: entering depth 2 with a count of 2 makes it 3,
    // while re-entering an owner leaves it alone. Cutting it back is leaveState's job.
    if (depth >= actor->activeStateCount)
        actor->activeStateCount = depth + 1;
    Fnct* fn = standardFunctions[FN_ENTER];
    if (!fn)
        return 0;
    int r = executeCode(fn, actor, false);
    if (r == EXEC_SUSPENDED)
        errorf("Can't yield obj inside <enter> block.\nState: '%s'.", getFullName(script).c_str());
    return (r >= 0 || r == EXEC_ABORTED) ? 1 : 0;
}

int State::leaveState(ScriptInstance* actor)
{
    if ((actor->actorFlags & ScriptInstance::DUMP_STATES) && _Hooks.leaveState)
        _Hooks.leaveState(actor, this);
    Script* script = actor->script;
    if (depth < actor->activeStateCount)
    {
        if (actor->activeStates[depth] != this)
            return 0;
        // The count is cut before the leave block runs. If that block shifts, the nested shift
        // calls leaveState on this state again, finds the depth no longer below the count, skips
        // the block and does the gadget and property work below; this outer call then returns 1.
        // Cutting it later would run the block again inside itself.
        actor->activeStateCount = depth;
        int r = EXEC_DONE;
        if (Fnct* fn = standardFunctions[FN_LEAVE])
        {
            r = executeCode(fn, actor, false);
            if (r == EXEC_SUSPENDED)
                errorf("Can't yield obj inside <leave> block.\nState: '%s'.", getFullName(script).c_str());
        }
        // A shift in the leave block may have put another state at this depth, and that entry must
        // survive.
        if (actor->activeStates[depth] == this)
            actor->activeStates[depth] = nullptr;
        if (r >= 0 || r == EXEC_ABORTED)
            return 1;
    }
    for (State* s = this; s; s = s->getOwner(script))
        leaveStateOnGadgets(actor, this, s);
    popProperties(actor);
    return 0;
}

int State::enter(State* from, ScriptInstance* actor)
{
    ++g_scriptCounters.stateEnters;
    Script* script = actor->script;
    if (from)
    {
        // The owners between from and the target, outermost first.
        State* chain[ScriptInstance::MAX_ACTIVE_STATES];
        int n = 0;
        // The walk goes outward, so the chain is entered from its end: from A to A::B::C::D it
        // stores C, B and enters B, C, then D below. With a null from, the owners are not entered.
        for (State* s = getOwner(script); s && s != from; s = s->getOwner(script))
        {
            if (n == ScriptInstance::MAX_ACTIVE_STATES)
                errorf("%s: state %s too deep (max %i levels).", actor->getName().c_str(), name.c_str(),
                       int(ScriptInstance::MAX_ACTIVE_STATES));
            chain[n++] = s;
        }
        while (n > 0)
            if (chain[--n]->enterState(actor))
                return 1;
    }
    // Enters the target, then follows the first default sub-state down until a state has none, so
    // a shift to a composite state ends at the bottom of its default path.
    for (State* s = this;;)
    {
        if (s->enterState(actor))
            return 1;
        int i = s->findDefaultState();
        if (i < 0)
            return 0;
        s = s->children[i];
    }
}

int State::leave(State* to, ScriptInstance* actor)
{
    // The states below this one go first, deepest to shallowest; then this state and its owners up
    // to, but not including, the state passed as to. When that is null, this state itself stays
    // active.
    for (int d = actor->activeStateCount - 1; d > int(depth); --d)
    {
        State* s = d < ScriptInstance::MAX_ACTIVE_STATES ? actor->activeStates[d] : nullptr;
        if (s && s->leaveState(actor))
            return 1;
    }
    if (!to)
        return 0;
    Script* script = actor->script;
    for (State* s = this; s && s != to; s = s->getOwner(script))
        if (s->leaveState(actor))
            return 1;
    return 0;
}

int State::shift(State* from, ShiftInfo2& info, ScriptInstance* actor)
{
    Script* script = actor->script;
    State* target = script ? script->getState(info.target) : nullptr;
    State* common = script ? script->getState(info.using_) : nullptr;
    if (!target || !from)
        return 0;
    unsigned fromDepth = from->depth, targetDepth = target->depth;
    unsigned count = unsigned(actor->activeStateCount);
    // Nothing happens when the target is already active below from, for example from at depth 1
    // and target at depth 2 on the same path. The depth test is strict, so a shift back to from
    // itself is not stopped here.
    if (fromDepth < targetDepth && fromDepth < count && actor->activeStates[fromDepth] == from &&
        targetDepth < count && actor->activeStates[targetDepth] == target)
        return 0;
    Fnct::destroyExecStack(actor);
    actor->actorFlags |= ScriptInstance::UPDATE_PENDING;
    if (info.count != 0 && actor->gadgets.length() > 0 && actor->gadgets[0])
        actor->gadgets[0]->shift(from, info);
    // When a leave block interrupts, its own shift or abort has settled the outcome, and entering
    // target would overwrite the newer path. The answer is still 1, since the transition was begun
    // either way.
    if (!from->leave(common, actor))
        target->enter(common, actor);
    return 1;
}

int State::update(ScriptInstance* actor)
{
    // A gadget's update may shift the actor, so the path is checked again before this state's own
    // work; returning 1 stops the owners' update blocks as well.
    updateStateOnGadgets(actor, this);
    if (depth >= actor->activeStateCount || actor->activeStates[depth] != this)
        return 1;
    // Deeper states run first and a nonzero answer ends the step: on a path root, A, B where root
    // and A have update blocks and B has none, B answers 0, A's block runs, and root's does not.
    if (actor->activeStateCount > depth + 1)
    {
        State* next = actor->activeStates[depth + 1];
        if (next)
            if (int r = next->update(actor))
                return r;
    }
    if (Fnct* fn = standardFunctions[FN_UPDATE])
    {
        executeCode(fn, actor, false);
        return 1;
    }
    return 0;
}

bool State::isStillCurrentInObj(ScriptInstance* actor) const
{
    Script* script = actor->script;
    // The root, at depth 0, is not compared: the loop ends before it, so the answer for the root
    // itself is true.
    for (const State* s = this; s && s->depth >= 1; s = s->getOwner(script))
        if (s->depth >= actor->activeStateCount || actor->activeStates[s->depth] != s)
            return false;
    return true;
}

// --- Messages ------------------------------------------------------------------

int State::routeMsg(eMsg* msg, ScriptInstance* actor)
{
    if (actor->activeStateCount > depth + 1 && depth + 1 < ScriptInstance::MAX_ACTIVE_STATES)
        if (State* next = actor->activeStates[depth + 1])
        {
            // Any answer but -1, 0 included, ends the routing. Handlers of an outer state are
            // tried when nothing deeper took the message, and within one state the first that can
            // consume it wins.
            int r = next->routeMsg(msg, actor);
            if (r != -1)
                return r;
        }
    for (int i = 0; i < whens.length(); ++i)
        if (whens[i]->canConsumeMsg(msg, actor))
            return whens[i]->consume(msg, this, actor);
    return -1;
}

// --- Properties ----------------------------------------------------------------

void State::pshProperties(ScriptInstance* actor)
{
    for (int i = 0; i < properties.length(); ++i)
        properties[i]->updateData(actor);
}

void State::popProperties(ScriptInstance* actor)
{
    for (int i = 0; i < properties.length(); ++i)
        if (Property* parent = properties[i]->getParent())
        {
            // A parent of another kind written into the member the inner
            // value used would put, say, an int over a string.
            if (parent->getKind() != properties[i]->getKind() && parent->memberOffset >= 2 &&
                properties[i]->memberOffset >= 2)
                continue;
            parent->updateData(actor);
        }
}

namespace
{
int findSameProp(const eArray<eRef<Property>>& list, const Property* p)
{
    // Identity is the pair of gadget index and key index; value and kind do not count, so a
    // redefinition with another kind still replaces the earlier property.
    for (int i = 0; i < list.length(); ++i)
        if (list[i]->getGadgetIdx() == p->getGadgetIdx() && list[i]->getKeyIdx() == p->getKeyIdx())
            return i;
    return -1;
}

// The gadget is matched by comparing pointers through the actor's gadget table, and the key by
// text. Misc properties and indices past the table are skipped; a null gadget or one without a
// script actor gives def, as does a key this state does not set, since owners are not searched.
template <class T, class Get>
T queryProp(const eArray<eRef<Property>>& list, Gadget* gadget, const char* key, T def, Get get)
{
    ++g_scriptCounters.propLookups;
    ScriptInstance* actor = gadget ? ScriptInstance::of(gadget->getActor()) : nullptr;
    if (!actor)
        return def;
    for (int i = 0; i < list.length(); ++i)
    {
        Property* p = list[i];
        int g = p->getGadgetIdx();
        if (g == int(Property::MISC_GADGET) || g >= actor->gadgets.length() || actor->gadgets[g] != gadget)
            continue;
        if (p->getKey(actor->script) == key)
            return get(p, actor);
    }
    return def;
}
} // namespace

int State::addProp(Property* p)
{
    int i = findSameProp(properties, p);
    if (i < 0)
    {
        properties.add(eRef<Property>(p));
        return 1;
    }
    if (properties[i] != p)
        properties[i] = p;
    return 0;
}

int State::addPropAndRetDup(Property* p)
{
    int i = findSameProp(properties, p);
    if (i < 0)
    {
        properties.add(eRef<Property>(p));
        return 0;
    }
    // Read before the assignment, because replacing the reference may free the old property.
    int mark = properties[i]->isExplicit() ? 1 : 0;
    properties[i] = p;
    return mark;
}

bool State::getBoolProp(Gadget* g, const char* key, bool def)
{
    return queryProp(properties, g, key, def, [](Property* p, ScriptInstance* a) { return p->getBoolValue(a); });
}

int State::getIntProp(Gadget* g, const char* key, int def)
{
    return queryProp(properties, g, key, def, [](Property* p, ScriptInstance* a) { return p->getIntValue(a); });
}

float State::getFloatProp(Gadget* g, const char* key, float def)
{
    return queryProp(properties, g, key, def, [](Property* p, ScriptInstance* a) { return p->getFloatValue(a); });
}

eString State::getStringProp(Gadget* g, const char* key, const eString& def)
{
    return queryProp(properties, g, key, def, [](Property* p, ScriptInstance* a) { return p->getStringValue(a); });
}
