// The broad phase's sorted axis lists (sweep and prune).
//
// Every attached collision box has one pair of coordinates on each of the
// scene's three lists (x, y, z): the low and the high end of its extent. The
// lists stay sorted incrementally: a coordinate that changes walks to its new
// place, and each time it passes a coordinate of the other kind belonging to
// another box, the two boxes' overlap on that axis flips (eALBox::toggle).
#pragma once

class eArchive;
class eALBox;
template <class T>
class eArray;

class eAABBCoord
{
public:
    eAABBCoord() : next(nullptr), prev(nullptr), value(0.0f), boxId(-1), isMax(0), axis(0), prevNumber(0), nextNumber(0) {}
    ~eAABBCoord() { unlink(); }
    eAABBCoord(const eAABBCoord&) = delete;
    eAABBCoord& operator=(const eAABBCoord&) = delete;

    // Moves the coordinate to x, reporting every crossing.
    void sort(float x);
    // Reports that this coordinate and other changed order.
    void swap(eAABBCoord* other);
    // Joins the neighbours to each other and clears both links.
    void unlink();
    // Links this coordinate immediately below q.
    void linkBelow(eAABBCoord* q);
    // Links this coordinate immediately above q.
    void linkAbove(eAABBCoord* q);
    // Turns the neighbour numbers read from an archive into links: 0 none,
    // -1 / +1 the guards, -(id + 2) / (id + 2) the min / max coordinate of
    // that box on this axis. False (and no link set) when a number names no
    // loaded box.
    bool postLoadFixup(eArray<eALBox*>& boxes, eAABBCoord* lowGuard, eAABBCoord* highGuard);

    eAABBCoord* next; // toward larger values
    eAABBCoord* prev; // toward smaller values
    float value;
    short boxId; // -1 for a guard
    signed char isMax;
    signed char axis;
    // The neighbour numbers read from an archive, kept beside the links (not
    // in them) until postLoadFixup turns them into links.
    int prevNumber;
    int nextNumber;
};

// One box's extent on one axis: the min coordinate, then the max.
class eAABBEdge
{
public:
    eAABBEdge() { max.isMax = 1; }
    // The max coordinate goes first, then the min (each unlinks itself).
    ~eAABBEdge() { max.unlink(); }

    void setMin(float v, int a)
    {
        min.value = v;
        min.axis = (signed char)a;
        min.isMax = 0;
    }
    void setMax(float v, int a)
    {
        max.value = v;
        max.axis = (signed char)a;
        max.isMax = 1;
    }
    void sort(float lo, float hi)
    {
        min.sort(lo);
        max.sort(hi);
    }
    // Unlinks both coordinates without reporting crossings.
    void removeFromAxisList()
    {
        min.unlink();
        max.unlink();
    }
    // Links this edge around model's, without any walk or report.
    void quickAttachToAxisList(eAABBEdge* model);

    eAABBCoord min;
    eAABBCoord max;
};

class eAxisList
{
public:
    eAxisList();
    ~eAxisList() { removeGuards(); }
    eAxisList(const eAxisList&) = delete;
    eAxisList& operator=(const eAxisList&) = delete;

    // Inserts an edge whose values are set and whose coordinates are not
    // linked yet.
    void add(eAABBEdge* edge);
    void removeGuards();
    // Checks the links; a broken one is fatal.
    void dump(const char* label);

    eAABBCoord* first() const { return low.next; }
    // A list cut short by a refused archive counts as empty too.
    bool isEmpty() const { return low.next == &high || low.next == nullptr; }

    eAABBCoord low;  // -1e15, looks like the high end of a box below everything
    eAABBCoord high; // +1e15, looks like the low end of a box above everything
};

// Value, box id, kind, axis, then the neighbours as numbers (see
// postLoadFixup). Archives of version 128 and older name the owning box by
// reference in place of the id: `owner` is the box whose edges these are.
void serializeCoord(eArchive& ar, eAABBCoord& c, eALBox* owner);
void serializeEdge(eArchive& ar, eAABBEdge& e, eALBox* owner);
