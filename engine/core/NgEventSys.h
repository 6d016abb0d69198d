// The property event queue of flow diagrams. An output that fires does not
// call the inputs connected to it: it posts one pending event per connection
// here. The queue is a binary min-heap ordered by due time and, among events
// due at the same time, by the order of posting.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Object.h"

struct ePropDesc;

struct eNgPendingEvent
{
    eRefCounter* source; // null for events from an output
    eRefCounter* target; // not counted
    const ePropDesc* input;
    float due; // the clock at posting plus the delay
    eObject* parameter;
    int sequence;
};

class eNgEventSys : public eObject
{
    E_TYPE(eNgEventSys)
public:
    eNgEventSys();
    ~eNgEventSys() override;

    // Posts one event due at clock + delay.
    void addPendingEvent(eRefCounter* source, eRefCounter* target, const ePropDesc* input, float delay,
                         eObject* parameter);

    // Delivery: advances the clock by dt, then hands every event that is due
    // to its target's input, earliest first (posting order among equal due
    // times). Events posted while this runs wait for the next call, so a
    // diagram whose outputs feed each other without delay cannot hang a frame.
    void update(float dt);
    // Drops the events that name obj as their target, source or parameter
    // (an object about to be destroyed).
    void removeEventsFor(const eObject* obj);
    // Drops every pending event (a level is being freed).
    void clear();

    int nextSequence;
    float clock; // seconds
    eArray<eNgPendingEvent> events;

private:
    static bool before(const eNgPendingEvent& a, const eNgPendingEvent& b)
    {
        return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    }
    void siftDown(int i);
    eNgPendingEvent popRoot();
};

extern eNgEventSys theNgEventSys;
extern unsigned int eNgEventSys_ClassID;
