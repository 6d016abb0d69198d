/*
 * Actions are named messages that go from a sender to a target, at once or after a delay, and the
 * event system is the clock and queue that holds the delayed ones. A table's exec hands its
 * actions to the current scene's schedule, which runs them on the spot or puts them in a heap
 * ordered by due time; update later runs what has fallen due through the same immediateExec. The
 * queue holds bare pointers to actions, senders and triggers, so their owners have to call
 * cancelEverywhere before they go. That call reaches the live systems through a global list kept
 * by constructor and destructor.
 */
#include "engine/core/EventSys.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/String2.h"

#include <cmath>
#include <cstring>

eExecable::~eExecable() = default;

eAction::Hooks eAction::_Hooks;

namespace
{
const unsigned int ACTOR_CLASS_ID = 0x07EA0000;
}

// ---------------------------------------------------------------------------
// eAction

eAction::eAction() : delay(0.0f), oneShot(false), enabled(true), targetType(TARGET_OBJECT) {}

eAction::eAction(eRefCounter* t, const eString& msg, eRefCounter* arg, float d, bool once)
    : target(t), message(msg), argument(arg), delay(d), oneShot(once), enabled(true), targetType(TARGET_OBJECT)
{
}

eAction::~eAction() = default;

void eAction::setTarget(eRefCounter* t)
{
    target = t;
    targetType = TARGET_OBJECT;
}

void eAction::setTargetName(const eString& name)
{
    // The two known names are resolved at each firing, so a fixed target is let go. With another
    // name the action has no receiver and does nothing when it fires.
    target = nullptr;
    targetName = name;
    updateTargetType();
}

void eAction::updateTargetType()
{
    if (targetName == "$observer")
        targetType = TARGET_OBSERVER;
    else if (targetName == "$hero")
        targetType = TARGET_HERO;
    else
        targetType = TARGET_OBJECT;
}

void eAction::immediateExec(eObject* sender, eObject* trigger)
{
    // An inactive actor as trigger stops the action, unless it is meant for the hero. The class id
    // has to match exactly, and without the hook no actor counts as inactive.
    if (trigger && targetType != TARGET_HERO && trigger->getType()->getUID() == ACTOR_CLASS_ID &&
        _Hooks.isInactiveActor && _Hooks.isInactiveActor(trigger))
        return;

    eObject* receiver = target.get();
    if (targetType != TARGET_OBJECT)
    {
        const bool hero = targetType == TARGET_HERO;
        receiver = nullptr;
        const int players = _Hooks.playerCount ? _Hooks.playerCount() : 0;
        for (int i = 0; i < players; ++i)
        {
            // The player whose hero is the trigger is preferred: with two players and slot 1's
            // hero as trigger, "$observer" means slot 1's observer. The test on trigger keeps a
            // slot's null hero from matching a null trigger.
            if (_Hooks.playerHero && _Hooks.playerHero(i) == trigger && trigger)
            {
                receiver = hero ? _Hooks.playerHero(i) : (_Hooks.playerObserver ? _Hooks.playerObserver(i) : nullptr);
                break;
            }
        }
        // A trigger that is no player's hero, or a matched slot without an observer, falls back to
        // slot 0.
        if (!receiver && players > 0)
        {
            if (hero)
                receiver = _Hooks.playerHero ? _Hooks.playerHero(0) : nullptr;
            else
                receiver = _Hooks.playerObserver ? _Hooks.playerObserver(0) : nullptr;
        }
        if (!receiver)
            return;
    }
    if (!receiver)
        return;
    if (argument)
        sender->sendr(receiver, message, argument.get());
    else
        sender->sendv(receiver, message);
}

eArchive& operator<<(eArchive& ar, eAction& a)
{
    // Counted links, noted as such: a hostile file can make an action point
    // at its own table, and only noted links let the load's ring pass free
    // such a ring.
    ar << a.target;

    // A counted target wins over a name. Clearing the name, on saving as well, makes
    // updateTargetType give TARGET_OBJECT after a load. Records before version 104 hold no name,
    // so there a null target means the observer.
    if (a.target)
        a.targetName = eString();
    else if (ar.getVersion() >= 104)
        ar << a.targetName;
    else if (ar.isLoading())
        a.targetName = "$observer";

    ar << a.message;

    ar << a.argument;

    ar << a.delay;
    ar << a.oneShot;
    ar << a.enabled;
    if (ar.isLoading())
        a.updateTargetType();
    return ar;
}

// ---------------------------------------------------------------------------
// eActionTable

E_TYPE_IMPL(eActionTable, eRefCounter, 0xFC00, TYPE_CLASS, eObject::handler, nullptr, 0)

eActionTable::eActionTable(eActionTable& other, eCloner& cloner) : eRefCounter(other, cloner)
{
    cloneFrom(other, cloner);
}

eActionTable::~eActionTable()
{
    // Pending firings of these actions must not outlive them.
    for (eAction& a : actions)
        eEventSys::cancelEverywhere(&a);
}

eObject* eActionTable::clone(eCloner& cloner)
{
    return new eActionTable(*this, cloner);
}

void eActionTable::cloneFrom(eActionTable& other, eCloner& cloner)
{
    // The queue knows an action by its address in this array, so pending firings must go before
    // the items do.
    for (eAction& a : actions)
        eEventSys::cancelEverywhere(&a);
    actions.empty();
    for (const eAction& src : other.actions)
    {
        // The two links go through the cloner and the rest is copied as it is, enabled included: a
        // spent one-shot action is spent in the copy too.
        eAction copy;
        copy.target = static_cast<eRefCounter*>(cloner.cloneObject(src.target.get()));
        copy.argument = static_cast<eRefCounter*>(cloner.cloneObject(src.argument.get()));
        copy.message = src.message;
        copy.delay = src.delay;
        copy.oneShot = src.oneShot;
        copy.enabled = src.enabled;
        copy.targetType = src.targetType;
        copy.targetName = src.targetName;
        actions.add(copy);
    }
}

void eActionTable::exec(eObject* sender, eObject* trigger)
{
    // Without a current event system, undelayed actions still run and delayed ones are dropped
    // with a warning.
    eEventSys* es = eAction::_Hooks.currentEventSys ? eAction::_Hooks.currentEventSys() : nullptr;
    for (int i = 0; i < actions.length(); ++i)
    {
        eAction& a = actions[i];
        if (a.enabled)
        {
            if (es)
                es->schedule(&a, sender, trigger, a.delay);
            else if (!(a.delay > 0.0f))
                a.immediateExec(sender, trigger);
            else
                warningf("WARNING: eActionTable::exec(): no scene to delay \"%s\" in.", a.message.c_str());
        }
        // Firing does not look at enabled, so a one-shot action switched off here still goes off
        // once its delay has passed.
        if (a.oneShot)
            a.enabled = false;
    }
}

void eActionTable::clear()
{
    for (eAction& a : actions)
        eEventSys::cancelEverywhere(&a);
    actions.empty();
}

void eActionTable::restart()
{
    // This arms spent one-shot actions again, but also those that were disabled for another
    // reason. Firings still pending are left alone.
    for (eAction& a : actions)
        a.enabled = true;
}

void eActionTable::serialize(eArchive& ar)
{
    if (ar.isLoading())
    {
        for (eAction& a : actions)
            eEventSys::cancelEverywhere(&a);
        actions.empty();
        int n = 0;
        ar << n;
        // Each record holds at least two references, a string and six bytes.
        ar.checkCount(n, 18);
        actions.grow(n);
        // The actions' links live in the array's items, not in the table.
        ar.noteLoadedArray(actions);
        for (int i = 0; i < n; ++i)
        {
            // The item is added first and read in its place in the array, so the archive sees its
            // links where they will stay, not in a temporary.
            actions.add(eAction());
            ar << actions[i];
        }
    }
    else
    {
        int n = actions.length();
        ar << n;
        for (eAction& a : actions)
            ar << a;
    }
}

// ---------------------------------------------------------------------------
// eEventSys

E_TYPE_IMPL(eEventSys, eObject, 0xE7E42595, TYPE_CLASS, eEventSys::handler, nullptr, 0)

bool eEventSys::_IsLogEnabled = false;

namespace
{
// Every event system alive, newest first (a list through m_nextLive and
// m_prevLive): each joins when it is made and leaves when it is destroyed.
struct EventSysState
{
    eEventSys* live = nullptr;
};
EventSysState g_eventSys;
} // namespace

eEventSys::eEventSys() : clock(0.0f), m_restarts(0), m_runningRoot(false), m_nextLive(g_eventSys.live), m_prevLive(nullptr)
{
    // The initialisers have already taken the old head as m_nextLive, so only its back link and
    // the list start remain to be set.
    if (g_eventSys.live)
        g_eventSys.live->m_prevLive = this;
    g_eventSys.live = this;
}

eEventSys::~eEventSys()
{
    // Without a predecessor this system is the head, and the list start has to move on to the next
    // one.
    if (m_prevLive)
        m_prevLive->m_nextLive = m_nextLive;
    else
        g_eventSys.live = m_nextLive;
    if (m_nextLive)
        m_nextLive->m_prevLive = m_prevLive;
}

int eEventSys::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption"))
    {
        // The message is matched by name only, so both its type and its parameter's type are
        // checked before the casts.
        eRefMsg* rm = msg->getType()->isSpecializationOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg) : nullptr;
        eRefCounter* v = rm ? rm->getParam() : nullptr;
        if (v && v->getType()->isSpecializationOf(&eString2::_TypeInfo))
        {
            const eString option = static_cast<eString2*>(v)->value;
            if (option == "-eslog")
            {
                // The flag is static: one system that gets the option switches logging for all of
                // them.
                _IsLogEnabled = true;
                return 1;
            }
            if (option == "-noeslog")
            {
                _IsLogEnabled = false;
                return 1;
            }
        }
    }
    return eObject::handler(self, msg);
}

void eEventSys::schedule(eExecable* action, eObject* sender, eObject* trigger, float delay)
{
    if (!(delay > 0.0f))
    {
        // This runs inside the call and never enters the queue, so there is nothing to cancel
        // afterwards.
        action->immediateExec(sender, trigger);
        return;
    }
    LatentAction e;
    // With clock at 30 and a delay of 15 the entry is due at 45; under steps of 1 it runs when the
    // clock reaches 46, as update wants due below clock.
    e.due = clock + delay;
    e.sender = sender;
    e.trigger = trigger;
    e.action = action;
    queue.add(e);
    siftUp(queue.length() - 1);
}

void eEventSys::siftUp(int i)
{
    while (i > 0)
    {
        const int parent = (i - 1) / 2;
        // Equal times are not swapped, yet the heap keeps no order among them: with A, B and C
        // added in turn, all due at 10, taking A off moves C to the root, and C runs before B.
        if (!(queue[i].due < queue[parent].due))
            break;
        std::swap(queue[i], queue[parent]);
        i = parent;
    }
}

void eEventSys::siftDown(int i)
{
    const int n = queue.length();
    for (;;)
    {
        const int left = 2 * i + 1;
        if (left >= n)
            break;
        int child = left;
        // The earlier child has to move up, or it would end up below a later sibling.
        if (left + 1 < n && queue[left + 1].due < queue[left].due)
            child = left + 1;
        if (!(queue[child].due < queue[i].due))
            break;
        std::swap(queue[i], queue[child]);
        i = child;
    }
}

void eEventSys::removeAt(int i)
{
    const int last = queue.length() - 1;
    if (i != last)
        std::swap(queue[i], queue[last]);
    queue.pop();
    // The entry moved in may come from another branch, so it can be too late or too early for this
    // place. In the heap 1, 10, 2, 11, 12, 3, removing index 3 puts 3 under 10, and only siftUp
    // repairs that. At most one of the two calls moves it.
    if (i < queue.length())
    {
        siftDown(i);
        siftUp(i);
    }
}

void eEventSys::update(float dt)
{
    clock += dt;
    // A restart made by an action empties the queue, and the changed count shows it; removing
    // entry 0 after that would hit an empty queue or a new entry.
    const unsigned int restarts = m_restarts;
    while (queue.length() > 0 && queue[0].due < clock)
    {
        // The entry stays at the root while it runs: whatever the action
        // schedules is due later and sifts in below it.
        const LatentAction& root = queue[0];
        if (_IsLogEnabled)
            dprintf("eEventSys: %.3f run entry due %.3f\n", clock, root.due);
        if (eExecable* action = root.action)
        {
            // While this is set, cancel leaves entry 0 in its slot, so the removal below takes off
            // the entry that ran and not its successor.
            m_runningRoot = true;
            action->immediateExec(root.sender, root.trigger);
            m_runningRoot = false;
        }
        if (m_restarts != restarts)
            return; // the action restarted this event system: nothing is left to take off
        removeAt(0);
    }
}

void eEventSys::restart()
{
    clock = 0.0f;
    queue.empty();
    // The call may come from a running action whose entry has just been dropped, so a later cancel
    // must treat entry 0 as an ordinary one.
    m_runningRoot = false;
    ++m_restarts;
}

void eEventSys::cancel(const void* p)
{
    for (int i = queue.length() - 1; i >= 0; --i)
    {
        const LatentAction& e = queue[i];
        // p is only compared, not followed, so a destructor can pass the object it is taking down.
        if (static_cast<const void*>(e.action) == p || static_cast<const void*>(e.sender) == p ||
            static_cast<const void*>(e.trigger) == p)
        {
            // The root entry that is running is taken off by update itself.
            if (i == 0 && m_runningRoot)
                queue[0].action = nullptr;
            else
                removeAt(i);
        }
    }
}

void eEventSys::cancelEverywhere(const void* p)
{
    for (eEventSys* es = g_eventSys.live; es; es = es->m_nextLive)
        es->cancel(p);
}
