// eALBox: the axis-aligned box of one scene node as the broad phase sees it.
//
// An attached box has one edge on each of the current scene's three axis
// lists and an id in the scene collision manager's box table. For every pair
// of boxes it keeps four status bits in the table of the box with the larger
// id: overlap on x, on y, on z, and touching. When all three axis bits become
// set both boxes get beginOverlap, when one clears again endOverlap; the base
// operations keep the list of colliders (owners of the boxes overlapped).
//
// Pair-status table of box j: the pair with i < j lives in byte i / 2, bits
// (i & 1) + 0 (touching), + 2, + 4, + 6 (overlap on axis 0, 1, 2).
#pragma once

#include "engine/collision/AxisList.h"
#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Object.h"

class eNode;
class eScene;

class eALBox : public eRefCounter
{
    E_TYPE(eALBox)
public:
    enum Kind : unsigned char
    {
        KIND_PASSIVE = 0,
        KIND_INTERACTIVE = 1,
        KIND_BULLET = 2,
        KIND_ENTRY = 3
    };
    enum : unsigned char
    {
        PAIR_TOUCHING = 0x01,
        PAIR_OVERLAP = 0x54, // all three axes
        PAIR_BITS = 0x55
    };

    static int _InstanceCount;

    eALBox();
    eALBox(eNode* owner, const eBox3& bounds);
    eALBox(eALBox& source, eCloner& cloner);
    ~eALBox() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    // Gives a box made by a copy constructor this box's edges, kind and a
    // clone of its owner; returns the copy.
    eALBox* finishClone(eALBox* copy, eCloner& cloner);

    // --- In slot order after the object's ---
    virtual void beginOverlap(eALBox* other);
    virtual void endOverlap(eALBox* other);

    // Gives the box to its owner, takes its extent and (except bullet boxes,
    // which wait for attachToAxisList) attaches it.
    void init(eNode* owner, const eBox3& bounds);
    void attachToAxisList();
    void removeFromAxisList();
    bool isAttached() const { return scene != nullptr; }

    void set(const ePoint3& min, const ePoint3& max);
    void set(const eBox3& b) { set(b.min, b.max); }
    // Moves the box's centre, keeping its size.
    void setPos(const ePoint3& centre);
    eBox3 getBox() const;
    eNode* getOwner() const { return owner; }

    // The four bits of a pair, from the table of the box with the larger id.
    static unsigned int getPairStatus(eALBox* a, eALBox* b);
    bool isTouching(eALBox* other) { return (getPairStatus(this, other) & PAIR_TOUCHING) != 0; }
    // Flips the pair's overlap on one axis (this box has the larger id).
    void toggle(eALBox* lower, char axis);
    // Sets or clears the touching bit toward a node's box and tells both.
    void touch(eNode* node, bool on);

    // The pair bits of the box of a lower id in this box's table.
    unsigned int getPair(int lowerId) const;
    void setPair(int lowerId, unsigned int bits);
    void clearPair(int lowerId) { setPair(lowerId, 0); }

    // True for the owners whose boxes take part as interactive boxes.
    static bool IsOwnerInteractive(eNode* owner);

    eScene* scene; // the scene whose lists hold the box; null while detached
    eNode* owner;
    eAABBEdge edges[3];
    eArray<unsigned char> pairStatus;
    int id; // -1 until assigned
    eArray<eNode*> colliders;
    unsigned char kind;

private:
    void deleteNotify();
    void quickAttach();
    void notifyQuickAttach(eALBox* entry);
    void notifyQuickDetach();
    void resetTable(int id);
};

extern unsigned int eALBox_ClassID;
