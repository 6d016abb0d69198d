/*
 * Keeps each axis list ordered as box ends are inserted, moved and removed, and passes the
 * crossings that change an overlap to eALBox::toggle. An insertion walks up from the low guard,
 * while a move starts from where the coordinate stands; both report through swap, which finds the
 * two boxes by id in the current manager's table. Archives hold links as neighbour numbers, which
 * become pointers again once the boxes are loaded.
 */
#include "engine/collision/AxisList.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionMgr.h"
#include "engine/collision/DebugState.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include <cstdio>


namespace {
// Box coordinates must stay strictly inside this range, because sort stops at a guard only by
// comparing values.
const float kGuard = 1e15f;

// The neighbour number of a linked coordinate.
int neighbourNumber(const eAABBCoord* c)
{
    if (!c)
        return 0;
    if (c->boxId < 0)
        return c->isMax ? -1 : 1;
    // The offset of 2 keeps box 0 clear of 0 and the guard numbers: its ends are -2 and 2, those
    // of box 3 are -5 and 5.
    return c->isMax ? c->boxId + 2 : -(c->boxId + 2);
}
} // namespace

// ---------------------------------------------------------------------------
// Coordinates

void eAABBCoord::unlink()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    prev = next = nullptr;
}

// Expects an unlinked coordinate: its old neighbours are not joined, so they would keep pointing
// at it.
void eAABBCoord::linkBelow(eAABBCoord* q)
{
    prev = q->prev;
    next = q;
    if (q->prev)
        q->prev->next = this;
    q->prev = this;
}

void eAABBCoord::linkAbove(eAABBCoord* q)
{
    next = q->next;
    prev = q;
    if (q->next)
        q->next->prev = this;
    q->next = this;
}

void eAABBCoord::swap(eAABBCoord* other)
{
    ++g_collisionDebug.swapCalls;
    // A box's own two ends may pass each other during a move without any effect. Guards, with id
    // -1, find no box below and toggle nothing either.
    if (boxId == other->boxId)
        return;
    eCollisionMgr* mgr = eCollisionMgr::current();
    if (!mgr)
        return;
    eArray<eALBox*>& boxes = mgr->boxes;
    auto at = [&boxes](int id) -> eALBox* { return id >= 0 && id < boxes.count ? boxes[id] : nullptr; };
    eALBox* a = at(boxId);
    eALBox* b = at(other->boxId);
    if (!a || !b)
        return;
    if (boxId > other->boxId)
        a->toggle(b, axis);
    else
        b->toggle(a, axis);
}

// Only passing the opposite kind of end changes an overlap. Jumping from 0..1 to 5..6 over a box
// at 2..3 flips the bit twice: min passes 3, then max passes 2. If the other axes overlap, that
// gives a beginOverlap followed by an endOverlap.
void eAABBCoord::sort(float x)
{
    if (value == x)
        return;
    ++g_collisionDebug.sortCalls;
    if (prev && prev->value > x)
    {
        eAABBCoord* q = prev;
        while (q && q->value >= x)
        {
            if (q->isMax != isMax)
                swap(q);
            q = q->prev;
        }
        // Taken before unlink changes the links. The entry test ensures at least one step, so this
        // is never the moving coordinate itself.
        eAABBCoord* above = q ? q->next : nullptr;
        unlink();
        if (above)
            linkBelow(above);
    }
    else if (next && next->value <= x)
    {
        eAABBCoord* q = next;
        while (q && q->value < x)
        {
            if (q->isMax != isMax)
                swap(q);
            q = q->next;
        }
        if (q && q != next)
        {
            unlink();
            linkBelow(q);
        }
    }
    value = x;
}

bool eAABBCoord::postLoadFixup(eArray<eALBox*>& boxes, eAABBCoord* lowGuard, eAABBCoord* highGuard)
{
    bool ok = true;
    auto resolve = [&](int n) -> eAABBCoord* {
        if (n == 0)
            return nullptr;
        if (n == -1)
            return lowGuard;
        if (n == 1)
            return highGuard;
        int id = n < 0 ? -n - 2 : n - 2;
        // Numbers come from the file: one that names no loaded box would
        // link the list into nowhere.
        if (id < 0 || id >= boxes.count || !boxes[id] || axis < 0 || axis > 2)
        {
            ok = false;
            return nullptr;
        }
        eAABBEdge& e = boxes[id]->edges[int(axis)];
        return n < 0 ? &e.min : &e.max;
    };
    // Both numbers are resolved before any link is set, so a refusal leaves the list untouched.
    eAABBCoord* p = resolve(prevNumber);
    eAABBCoord* n = resolve(nextNumber);
    if (!ok)
        return false;
    prev = p;
    next = n;
    if (prev == lowGuard)
        lowGuard->next = this;
    if (next == highGuard)
        highGuard->prev = this;
    prevNumber = nextNumber = 0;
    return true;
}

// Order holds only if this edge already has the model's values and is unlinked.
void eAABBEdge::quickAttachToAxisList(eAABBEdge* model)
{
    min.linkBelow(&model->min);
    max.linkAbove(&model->max);
}

// ---------------------------------------------------------------------------
// Lists

eAxisList::eAxisList()
{
    low.value = -kGuard;
    low.boxId = -1;
    low.isMax = 1;
    high.value = kGuard;
    high.boxId = -1;
    high.isMax = 0;
    low.next = &high;
    high.prev = &low;
}

// The pair bits must start clear. The first loop counts both kinds of end: for a new 3..8, a box
// at 0..5 flips once and stays on, while one at 0..2 flips on and off. The second loop then adds
// boxes whose min lies within the new extent.
void eAxisList::add(eAABBEdge* edge)
{
    eAABBCoord* q = low.next;
    while (q != &high && edge->min.value >= q->value)
    {
        q->swap(&edge->min);
        q = q->next;
    }
    edge->min.linkBelow(q);
    while (q != &high && edge->max.value >= q->value)
    {
        if (q->isMax == 0)
            q->swap(&edge->max);
        q = q->next;
    }
    edge->max.linkBelow(q);
}

void eAxisList::removeGuards()
{
    if (low.next && low.next != &high)
        dump("removeGuards");
    // Whatever is still linked is joined to nothing from here on.
    if (low.next)
        low.next->prev = nullptr;
    if (high.prev)
        high.prev->next = nullptr;
    // With these null, a second call, such as the destructor's, does nothing.
    low.next = high.prev = nullptr;
}

void eAxisList::dump(const char* label)
{
    for (eAABBCoord* c = low.next; c && c->next; c = c->next)
    {
        if (c->next->prev != c)
        {
            logWrite("\n");
            eString a, b;
            if (eCollisionMgr* mgr = eCollisionMgr::current())
            {
                eArray<eALBox*>& boxes = mgr->boxes;
                if (c->boxId >= 0 && c->boxId < boxes.count && boxes[c->boxId] && boxes[c->boxId]->owner)
                    a = boxes[c->boxId]->owner->getName();
                short n = c->next->boxId;
                if (n >= 0 && n < boxes.count && boxes[n] && boxes[n]->owner)
                    b = boxes[n]->owner->getName();
            }
            errorf("%s: cycle in axis list: %s / %s", label ? label : "???", a.c_str(), b.c_str());
        }
    }
}

// ---------------------------------------------------------------------------
// Archive form

void serializeCoord(eArchive& ar, eAABBCoord& c, eALBox* owner)
{
    ar << c.value;
    if (ar.getVersion() <= 128)
    {
        eALBox* box = owner;
        ar.serializeObject(box);
        if (ar.isLoading())
            c.boxId = short(box ? box->id : -1);
    }
    else
        ar << c.boxId;
    ar << c.isMax << c.axis;
    if (ar.isLoading())
    {
        // The axis picks a pair bit and an edge: nothing else is a coordinate.
        if (c.axis < 0 || c.axis > 2 || c.isMax < 0 || c.isMax > 1)
            ar.failed();
        ar << c.prevNumber << c.nextNumber;
        c.prev = c.next = nullptr;
    }
    else
    {
        int p = neighbourNumber(c.prev), n = neighbourNumber(c.next);
        ar << p << n;
    }
}

void serializeEdge(eArchive& ar, eAABBEdge& e, eALBox* owner)
{
    serializeCoord(ar, e.min, owner);
    serializeCoord(ar, e.max, owner);
}
