// How an actor takes part in the message traffic: listeners first, then its
// script's handlers, then its own messages, then the pivot's; signals
// between actors; collision gadgets; gadget lookup and the state test.

#include "engine/script/actor/Actor.h"
#include "engine/script/actor/DumpMgr.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/actor/ActorModels.h"
#include "engine/script/vm/ValuePrint.h"
#include "engine/core/Gadget.h"
#include "engine/script/classes/Script.h"
#include "engine/core/String2.h"

#include <cstring>

// h indexes both the actor's counters and the script's handler list, so it is checked against
// both; an index outside either is ignored.
void Actor::handleSignal(int h)
{
    if (h < 0 || h >= signalCounters.length() || !script || h >= script->signalHandlers.length())
        return;
    SignalCounter& c = signalCounters[h];
    ++c.count;
    const SignalHandlerDesc& d = script->signalHandlers[h];
    if (theGlobalSettings.isLogging())
        dprintf("handleSignal '%s': %s/%i: %i of %i\n", d.name.c_str(), getFullName().c_str(), h, c.count,
                c.threshold);
    // With a threshold of 3 the third signal resets the count and the fourth counts as 1 again.
    // The reset comes before the handler runs, so signals raised by the handler count from zero,
    // and it happens even when the state test below keeps the handler from running.
    if (c.count == c.threshold)
    {
        c.count = 0;
        State* s = script->getState(d.stateIndex);
        // A handler of a depth 0 state runs whatever the current state; a deeper one needs its
        // state to be still current in this actor.
        if (d.fn && s && (s->depth == 0 || s->isStillCurrentInObj(this)))
            s->executeCode(d.fn, this, false);
    }
}

namespace
{
struct FindGadgetAction : StateAction
{
    const Actor* actor;
    const eTypeInfo* type;
    Gadget* found = nullptr;
    void action(State* s) override
    {
        // A state lists its gadgets as slot numbers into the actor's own array, so slots that are
        // out of range or empty are skipped. A state is searched before the ones it inherits from,
        // and once found is set, later visits do nothing.
        for (State* st = s; st && !found; st = st->getInherited())
            for (int i = 0; i < st->gadgets.length() && !found; ++i)
            {
                int slot = st->gadgets[i].index;
                if (slot >= 0 && slot < actor->gadgets.length())
                {
                    Gadget* g = actor->gadgets[slot];
                    if (g && g->instanceOf(type))
                        found = g;
                }
            }
    }
};
} // namespace

Gadget* Actor::findGadget(const eTypeInfo* type) const
{
    if (!script)
        return nullptr;
    FindGadgetAction a;
    a.actor = this;
    a.type = type;
    // The walk visits every state; the first match is kept.
    script->traverse(a);
    return a.found;
}

// Compares the path name by name with the active states from depth 1; entry 0 is not part of it.
// With Walk and Fast active at depths 1 and 2, "Walk" and "Walk::Fast" are true, "Walking" fails
// at the separator test, "Walk::Fast::Up" runs out of active states, and an empty path fails
// against Walk.
bool Actor::isInState(const char* path) const
{
    if (!script || activeStateCount < 2 || !path)
        return false;
    const char* p = path;
    for (int d = 1;; ++d)
    {
        if (d >= activeStateCount || !activeStates[d])
            return false;
        const eString& n = activeStates[d]->name;
        size_t len = size_t(n.length());
        if (std::strncmp(p, n.c_str(), len) != 0)
            return false;
        p += len;
        if (*p == 0)
            return true;
        if (p[0] != ':' || p[1] != ':')
            return false;
        p += 2;
    }
}

int Actor::handler(eObject* self, eMsg* msg)
{
    Actor* a = static_cast<Actor*>(self);
    // This message and "enum" are dealt with ahead of the null check on a, without reading the
    // actor's fields.
    if (msg->equals("parseOption"))
    {
        eString option;
        if (eGetMessageText(msg, option) && option == "-noxrefs")
        {
            g_actorXRefs.off = true;
            return 1;
        }
        if (theDumpMgr.parseOption(option))
            return 1;
        return -1;
    }
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("sleep", nullptr);
        e->enumMsg("awake", nullptr);
        e->enumMsg("setLocalPos", &eFloatTriple::_TypeInfo);
        e->enumMsg("setSelected", nullptr);
        e->enumMsg("setDeselected", nullptr);
        enumMethod<&Actor::isSelected>(e, "isSelected", &Actor::_TypeInfo);
        enumMethod<&Actor::getOwner>(e, "getOwner", &Actor::_TypeInfo);
        enumMethod<&Actor::setDegradationDist>(e, "setDegradationDist", &Actor::_TypeInfo);
        enumMethod<&Actor::getDegradationDist>(e, "getDegradationDist", &Actor::_TypeInfo);
        enumMethod<&Actor::setNoDegradation>(e, "setNoDegradation", &Actor::_TypeInfo);
        enumMethod<&Actor::enableTwoSidedAlphaDrawing>(e, "enableTwoSidedAlphaDrawing", &Actor::_TypeInfo);
        return ePivot::handler(self, msg);
    }
    if (!a)
        return ePivot::handler(self, msg);
    // Logged ahead of the listeners, so a message they consume is still shown.
    if ((a->actorFlags & DUMP_MESSAGES) && theDumpMgr.canShowMDMessage(msg->name.c_str()))
    {
        dprintf("%s: message \"%s\"\n", a->getFullName().c_str(), msg->name.c_str());
        MsgDumper_notifyMessage(a, msg);
    }
    if (a->script)
    {
        // Index loop: a callback may add listeners.
        for (int i = 0; i < a->listeners.length(); ++i)
        {
            // Taken as a copy, since a callback that adds listeners may move the array's storage.
            // A result other than -1 ends the handling here.
            ListenerEntry e = a->listeners[i];
            if (!e.canConsume(msg))
                continue;
            int r = e.callback(e.object, msg);
            if (r != -1)
                return r;
        }
        // The script comes before the built-in messages below, so one that answers "setSelected"
        // replaces the actor's own response; -1 lets the message go on.
        if (Actor::_RouteMsg)
        {
            int r = Actor::_RouteMsg(a->script, msg, a);
            if (r != -1)
                return r;
        }
    }
    if (msg->equals("setSelected"))
    {
        a->setSelected(true);
        return 1;
    }
    if (msg->equals("setDeselected"))
    {
        a->setSelected(false);
        return 1;
    }
    if (msg->equals("sleep"))
    {
        a->flags &= ~unsigned(AWAKE);
        return 1;
    }
    if (msg->equals("awake"))
    {
        a->flags |= AWAKE;
        return 1;
    }
    if (msg->equals("setModel") && a->modelCache && theActorModelHooks.setModel)
    {
        // Code sends the number as an int; a script's number comes boxed.
        int index = 0;
        // When no number can be read, the message falls through to the pivot, as it does when the
        // actor has no cache or the hook is unset.
        if (eGetMessageInt(msg, index))
        {
            theActorModelHooks.setModel(a->modelCache, index);
            return 1;
        }
    }
    if (msg->equals("setLocalPos") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        // A null parameter or one of another type leaves the position alone and goes on to the
        // pivot.
        if (v && v->instanceOf(&eFloatTriple::_TypeInfo))
        {
            eFloatTriple* t = static_cast<eFloatTriple*>(v);
            a->localSRP.position = ePoint3(t->x, t->y, t->z);
            // Follows the direct write to the position, which leaves the old bound out of date.
            a->dirtySphBound();
            return 1;
        }
    }
    return ePivot::handler(self, msg);
}
