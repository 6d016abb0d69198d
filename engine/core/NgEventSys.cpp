/*
 * Queues calls to property inputs and makes them when the clock reaches their due time. Posting
 * sifts a new event up the heap, update pops due events from the root, and removal compacts the
 * array and rebuilds the heap.
 */
#include "engine/core/NgEventSys.h"

#include "engine/core/Property.h"

E_TYPE_IMPL(eNgEventSys, eObject, 0xE7E42596, TYPE_CLASS, &eObject::handler, nullptr, 0)

eNgEventSys theNgEventSys;

eNgEventSys::eNgEventSys() : nextSequence(0), clock(0.0f) {}

eNgEventSys::~eNgEventSys() = default;

void eNgEventSys::addPendingEvent(eRefCounter* source, eRefCounter* target, const ePropDesc* input, float delay,
                                  eObject* parameter)
{
    events.add(eNgPendingEvent{source, target, input, clock + delay, parameter, nextSequence});
    // Sift up, with 1-based positions: the parent of n is n / 2.
    int n = events.count;
    while (n != 1)
    {
        // Position 5 has parent 2, which are indexes 4 and 1.
        eNgPendingEvent& child = events[n - 1];
        eNgPendingEvent& parent = events[n / 2 - 1];
        if (!before(child, parent))
            break;
        eNgPendingEvent t = child;
        child = parent;
        parent = t;
        n /= 2;
    }
    nextSequence = int(unsigned(nextSequence) + 1u);
}

void eNgEventSys::siftDown(int i)
{
    int n = events.count;
    for (;;)
    {
        int l = 2 * i + 1, r = l + 1, first = i;
        if (l < n && before(events[l], events[first]))
            first = l;
        if (r < n && before(events[r], events[first]))
            first = r;
        if (first == i)
            return;
        eNgPendingEvent t = events[i];
        events[i] = events[first];
        events[first] = t;
        i = first;
    }
}

eNgPendingEvent eNgEventSys::popRoot()
{
    // The heap must not be empty.
    eNgPendingEvent root = events[0];
    events[0] = events[events.count - 1];
    events.count--;
    siftDown(0);
    return root;
}

void eNgEventSys::update(float dt)
{
    clock += dt;
    // With a delay of zero or more, an event posted during delivery sorts after every older due
    // event, so stopping at the first new one leaves no older one behind.
    int postedBefore = nextSequence;
    while (events.count > 0 && events[0].due <= clock && events[0].sequence < postedBefore)
    {
        // The event leaves the heap before the call, because the input may post or remove events.
        eNgPendingEvent e = popRoot();
        if (e.target && e.input && e.input->method)
            e.input->invoke(e.target);
    }
}

void eNgEventSys::removeEventsFor(const eObject* obj)
{
    int kept = 0;
    for (int i = 0; i < events.count; ++i)
    {
        const eNgPendingEvent& e = events[i];
        if (e.target == obj || e.source == obj || e.parameter == obj)
            continue;
        events[kept++] = e;
    }
    events.count = kept;
    // Keys are unique (the sequence number), so any valid heap delivers in
    // the same order.
    for (int i = kept / 2 - 1; i >= 0; --i)
        siftDown(i);
}

void eNgEventSys::clear()
{
    events.empty();
}
