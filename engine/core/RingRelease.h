// Releasing a loaded graph that may hold rings of counted references.
//
// Archives bring their graphs back with every cycle they were saved with, and
// a ring of counted references (an object that holds itself, two groups that
// hold each other) keeps itself alive after its last outside holder lets go.
// eReleaseGraph releases the caller's reference to a root and then frees what
// is left that nothing outside the graph holds; eReleaseRings does the same
// for objects a caller holds one reference to each (an archive's table at the
// end of a load).
#pragma once

class eObject;
class eRefCounter;

// Drops one reference to root, then frees every object of root's graph that
// only counted links from other such objects keep alive. The graph is seen
// the way an archive save sees it: its counted links are its eRef members and
// arrays of them. Links of other kinds are never cut, so an object that any
// of them (or anything outside the graph) holds stays alive with everything
// it reaches. Returns the number of objects found in rings and freed.
int eReleaseGraph(eRefCounter* root);

// What eReleaseRings asks of its caller.
struct eRingHolder
{
    // The caller holds one reference to o (given up when o is freed).
    virtual bool holds(eRefCounter* o) const = 0;
    // The caller keeps o whatever holds it (a root it hands on).
    virtual bool keeps(eRefCounter* o) const = 0;
    // Told of every object to be freed, all of them before the first goes;
    // the caller forgets its reference to each.
    virtual void freeing(eRefCounter* o) = 0;

protected:
    ~eRingHolder() = default;
};

// One counted link: holder holds target at place (item index of the array at
// place, or -1). cut answers whether the place still holds target and, told
// to, clears it, giving up the reference.
struct eRingLink
{
    eObject* holder;
    eRefCounter* target;
    void* place;
    int index;
    bool (*cut)(void* place, int index, eObject* target, bool clear);
};

// Frees every object of the graph the links make that only counted links from
// other such objects and the caller's own reference keep alive. The links
// must be all the counted links their holders have (one left out makes its
// target look held from outside, which only keeps it). Returns the number
// freed.
int eReleaseRings(const eRingLink* links, int count, eRingHolder& caller);
