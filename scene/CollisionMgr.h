// The two managers every scene embeds.
//
// eCollisionMgr is the scene's half of the axis-list broad phase: it owns the
// three sorted axis lists on which the nodes' boxes lie, hands out and
// recycles the small ids by which boxes are found, keeps the table from id to
// box, and turns the entry-point requests of gadgets into boxes once a level
// has loaded.
//
// eVisMgr keeps the archived list of nodes whose visible (or enabled) state
// progress records as a 512-bit mask.
#pragma once

#include "collision/AxisList.h"
#include "core/Array.h"
#include "core/Box.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <iosfwd>

class eALBox;
class eNode;

// A gadget's request that its actor become an entry point, with further nodes
// ("bullets") that get a box of the same extent.
class AxisListEntryRequest : public eRefCounter
{
    E_TYPE(AxisListEntryRequest)
public:
    AxisListEntryRequest();

    eObject* requester; // not counted
    eNode* node;        // not counted; may be null
    eBox3 box;
    eArray<eNode*> bullets;
};

extern unsigned int AxisListEntryRequest_ClassID;

class eCollisionMgr : public eObject
{
    E_TYPE(eCollisionMgr)
public:
    eCollisionMgr();
    ~eCollisionMgr() override;

    void serialize(eArchive& ar) override;

    // An id for a new box: with fresh, one past the table's end; otherwise
    // the most recently freed id that is still free, else the lowest never
    // handed out. The new id's pair bits are cleared in every box above it.
    int createID(bool fresh);
    void freeID(int id);
    // Enters a box's three edges into the x, y and z lists.
    void addToAxisList(eAABBEdge* edges);
    void setActiveEntryPoint(eALBox* box) { activeEntryPoint = box; }
    // Gives the node a bullet box unless it has one.
    void createALBoxBullet(eNode* node, eBox3 box);
    void createAxisListEntry(AxisListEntryRequest* request);
    // Turns the queued requests into boxes: bullets first, then entries.
    void setupEntries();
    // Links the loaded boxes' coordinates into the lists (after loading).
    void postLoadFixup(eArchive* ar = nullptr);
    // Takes every box off the lists and resets the ids.
    void discard();
    void dump(std::ostream& os, bool flag, const char* tag);

    eArray<int> freeIds; // a stack; the bottom entry is the lowest id never handed out
    int maxId;           // highest id handed out
    eAxisList axisLists[3];
    eArray<eALBox*> boxes; // by id; not counted
    eArray<eRef<AxisListEntryRequest>> entryRequests;
    eALBox* activeEntryPoint;
};

extern unsigned int eCollisionMgr_ClassID;

class eVisMgr
{
public:
    enum
    {
        MAX_NODES = 512
    };

    eVisMgr() : useVisible(false) {}

    // useVisible (a byte), a signed count, then the node references.
    void serialize(eArchive& ar);
    void empty();
    // Fills the 64-byte mask: bit i for node i's visible (or enabled) bit.
    bool commitTo(unsigned char* mask);

    eArray<eRef<eNode>> nodes;
    bool useVisible; // the mask records the visible bit; else the enabled bit
};
