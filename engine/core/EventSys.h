// Latent work: something that is to happen a given time after it was asked.
//
// Every scene owns one event system. Times are in the scene's unit, frames of
// 1/30 s. Anything implementing eExecable can be scheduled: an eAction (a
// named message sent to a target) or a compiled script function. Zones and
// touch sensors fire eActionTables, lists of actions that go off together.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eArchive;
class eEventSys;

// The one operation of everything the event system can run. The sender is the
// object on whose behalf the work is done (never null); the trigger caused it
// (may be null).
class eExecable
{
public:
    virtual void immediateExec(eObject* sender, eObject* trigger) = 0;
    virtual ~eExecable();
};

class eAction : public eExecable
{
public:
    enum TargetType : unsigned char
    {
        TARGET_OBJECT = 0,
        TARGET_OBSERVER = 1,
        TARGET_HERO = 2
    };

    eAction();
    eAction(eRefCounter* target, const eString& message, eRefCounter* argument, float delay, bool oneShot);
    eAction(const eAction& other) = default;
    eAction& operator=(const eAction& other) = default;
    ~eAction() override;

    void setTarget(eRefCounter* t);
    void setTargetName(const eString& name);
    void updateTargetType();

    void immediateExec(eObject* sender, eObject* trigger) override;

    eRef<eRefCounter> target;
    eString message;
    eRef<eRefCounter> argument;
    float delay; // frames
    bool oneShot;
    bool enabled;
    unsigned char targetType; // derived from targetName, never archived
    eString targetName;       // "$observer", "$hero", or empty for an object target

    // What actions need of the game above them; each may be left unset.
    struct Hooks
    {
        // Player slots in use, with each player's hero and observer.
        int (*playerCount)() = nullptr;
        eObject* (*playerHero)(int slot) = nullptr;
        eObject* (*playerObserver)(int slot) = nullptr;
        // True for a script actor whose activate mode is disabled.
        bool (*isInactiveActor)(eObject* o) = nullptr;
        // The event system of the current scene.
        eEventSys* (*currentEventSys)() = nullptr;
    };
    static Hooks _Hooks;
};

template <>
struct eIsRelocatable<eAction> : std::true_type
{
};

// Reads or writes one action record.
eArchive& operator<<(eArchive& ar, eAction& a);

class eActionTable : public eRefCounter
{
    E_TYPE(eActionTable)
public:
    eActionTable() = default;
    eActionTable(eActionTable& other, eCloner& cloner);
    ~eActionTable() override;

    eObject* clone(eCloner& cloner) override;
    void serialize(eArchive& ar) override;
    virtual void restart();

    void cloneFrom(eActionTable& other, eCloner& cloner);
    void add(eAction& a) { actions.add(a); }
    // Drops every action, and any pending firing of one.
    void clear();
    // Schedules every enabled action with its own delay on the current
    // scene's event system; one-shot actions then disable themselves.
    void exec(eObject* sender, eObject* trigger);

    eArray<eAction> actions;
};

extern unsigned int eActionTable_ClassID;

class eEventSys : public eObject
{
    E_TYPE(eEventSys)
    E_HANDLER(eEventSys)
public:
    struct LatentAction : eAction
    {
        float due;
        eObject* sender;  // not counted
        eObject* trigger; // not counted
        eExecable* action; // not owned
    };

    eEventSys();
    ~eEventSys() override;

    // A positive delay queues the work at clock + delay; anything else (zero,
    // negative, not a number) runs it now.
    void schedule(eExecable* action, eObject* sender, eObject* trigger, float delay);
    // Advances the clock and runs every entry due strictly before it,
    // earliest first.
    void update(float dt);
    // Clock back to 0; pending entries are dropped without running.
    void restart();
    // Drops the pending entries that would run p or name it as sender or
    // trigger (p is about to be destroyed). Every event system is searched.
    static void cancelEverywhere(const void* p);
    void cancel(const void* p);

    int pendingCount() const { return queue.length(); }
    // Entry i of the heap (0 is the next to run).
    const LatentAction& pending(int i) const { return queue[i]; }

    static bool _IsLogEnabled;

    float clock; // frames since the last restart
    // A binary min-heap on due: entry i's children are 2i + 1 and 2i + 2.
    eArray<LatentAction> queue;

private:
    void siftUp(int i);
    void siftDown(int i);
    void removeAt(int i);

    unsigned int m_restarts; // counts restarts, to notice one made by a running action
    bool m_runningRoot;      // the root entry's action is running
    eEventSys* m_nextLive;
    eEventSys* m_prevLive;
};

template <>
struct eIsRelocatable<eEventSys::LatentAction> : std::true_type
{
};

extern unsigned int eEventSys_ClassID;
