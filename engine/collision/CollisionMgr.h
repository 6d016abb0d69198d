// eCollisionMgr: the axis-list broad phase of one scene (every scene embeds
// one). It owns the three sorted axis lists on which the nodes' boxes lie,
// hands out and recycles the small ids by which boxes are found, keeps the
// table from id to box, and turns the entry-point requests of gadgets into
// boxes once a level has loaded.
#pragma once

#include "engine/collision/AxisList.h"
#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <iosfwd>

class eALBox;
class eNode;
class eScene;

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

    // The manager of the current scene, or null; the scene a manager
    // belongs to. Boxes reach their scene only through these.
    static eCollisionMgr* current();
    static eScene* currentScene();
    static eCollisionMgr* of(eScene* scene);

    eArray<int> freeIds; // a stack; the bottom entry is the lowest id never handed out
    int maxId;           // highest id handed out
    eAxisList axisLists[3];
    eArray<eALBox*> boxes; // by id; not counted
    eArray<eRef<AxisListEntryRequest>> entryRequests;
    eALBox* activeEntryPoint;
};

extern unsigned int eCollisionMgr_ClassID;
