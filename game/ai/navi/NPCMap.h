// eNPCMap: a group node that level data lays over an area of a level for
// the characters that move there. It holds a regular grid of cells in x and
// y (a kind, a level and a height each), the area's navigation points as its
// first children (eNaviPoint), and a group manager record. Nothing in the
// game reads the grid: the node loads, stores and draws (a debug view of the
// grid) so that level files that hold it work; otherwise it updates, bounds,
// intersects and draws as a group.
//
// eNPCMapGroupManager keeps the map's group list: references to objects of
// any class, read and written as object references.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/scene/Group.h"

#include <cstdint>
#include <vector>

struct eNPCShape
{
    float size = 32.0f; // the cell size is always 1.5 times this
    float height = 64.0f;
};

// One grid cell, 4 bytes in the archive.
struct eNPCCell
{
    enum : uint8_t
    {
        LEVEL_MASK = 0x0F,
        KIND_SHIFT = 4,
        KIND_MASK = 0x70,
        FULL = 0x80, // counts as level 15 wherever the level is used
    };
    uint8_t info = 0;
    uint8_t spare = 0; // kept, not read
    int16_t height = 0; // the surface: the box's middle height + 2 x this

    int kind() const { return (info & KIND_MASK) >> KIND_SHIFT; }
    int level() const { return (info & FULL) ? 15 : (info & LEVEL_MASK); }
};

class eNPCMapGroupManager : public eRefCounter
{
    E_TYPE(eNPCMapGroupManager)
public:
    eNPCMapGroupManager();
    ~eNPCMapGroupManager() override;

    void serialize(eArchive& ar) override;
    // The group list record: count (int32), then one object reference each.
    // `holder` is the object whose memory holds this manager (itself, or
    // the map it is embedded in).
    void serializeList(eArchive& ar, eObject* holder);

    // The list keeps a reference to each counted object it holds, so that
    // what a file names outlives the load; an object that is not counted is
    // not owned, and the load clears its slot should it free that object.
    eArray<eObject*> groups;

    // Empties the list, releasing what it holds.
    void clear();
};

class eNPCMap : public eGroup
{
    E_TYPE(eNPCMap)
public:
    eNPCMap();
    ~eNPCMap() override;

    // The group's record, then the map record (serializeToArchive).
    void serialize(eArchive& ar) override;
    void serializeToArchive(eArchive& ar);
    void innerDebugDraw(eDrawContext* dc) override;
    int isect(eIsectAction& action) override;
    // The group's bound, extended by the sphere round the map's box (an
    // empty box, min.x > max.x, extends nothing).
    void recomputeSphBound() override;
    // Navigation points go to the front (and are counted), actors where
    // asked, anything else to the end.
    void attachChild(eNode* child, int position) override;
    void detachChild(eNode* child) override;
    // Children keep the places attaching gives them, and the count of
    // navigation points stays right: detach, then attach.
    void replaceChild(int index, eNode* node) override;
    virtual void recomputeBoxBound() {}

    // Copies the shape; the cell size becomes 1.5 x its first value. The
    // grid keeps its dimensions and cells.
    void setCellShape(const eNPCShape& s);
    int getNumNaviPoints() const { return numNaviPoints; }
    // Cell (x, y), x in [0, numColumns), y in [0, numRows); null outside.
    eNPCCell* cellAt(int x, int y);
    // Replaces the grid by a new one of that size, every cell zero.
    void resize(int columns, int rows);

    unsigned char storedFlag;
    int numColumns;
    int numRows;
    float cellSize;
    eNPCShape shape;
    std::vector<eNPCCell> cells; // row by row: (x, y) at x + numColumns * y
    ePoint3 boxMin;
    ePoint3 boxMax;
    eNPCMapGroupManager groupManager;
    eArray<uint32_t> words; // kept, not read
    int numNaviPoints;
    ePoint3 storedPoint; // kept, not read

    // The debug key that shows the grid.
    enum
    {
        GRID_KEY = 63
    };
};

// Registers the package once: the sum of the two class ids of the map and
// its group manager, then 0 on later calls.
unsigned int navimapRegistration();

extern unsigned int eNPCMap_ClassID;
extern unsigned int eNPCMapGroupManager_ClassID;
