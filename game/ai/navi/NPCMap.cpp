/*
 * Implements a scene group that carries a grid of cells, a bounding box and a list of group
 * objects, and can load, save and draw them. Navigation points are attached at the front of the
 * child list and counted in numNaviPoints; attaching, detaching and loading each have to keep that
 * count true. Saving and loading run through the same code, so the order of the statements there
 * is the record's format, with the version deciding which later fields exist. The base group's
 * children are read first because the stored count is checked against them. The group list owns
 * one reference to each counted object and gives it back when cleared.
 */
#include "game/ai/navi/NPCMap.h"

#include "game/ai/navi/NaviPoint.h"
#include "engine/app/Registration.h"
#include "engine/collision/IsectAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Box.h"
#include "engine/core/KeyToggles.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"

#include <algorithm>
#include <climits>

E_TYPE_IMPL(eNPCMap, eGroup, 0xa10000ff, TYPE_CLASS, &eGroup::handler, nullptr, 0)
E_TYPE_IMPL(eNPCMapGroupManager, eRefCounter, 0xfa9383, TYPE_CLASS, &eObject::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// eNPCMapGroupManager

eNPCMapGroupManager::eNPCMapGroupManager() = default;

eNPCMapGroupManager::~eNPCMapGroupManager()
{
    clear();
}

// Gives back the reference taken for each counted object. The cast yields null for null entries
// and for objects without a counter, which are simply dropped.
void eNPCMapGroupManager::clear()
{
    for (int i = 0; i < groups.count; ++i)
        if (eRefCounter* rc = dynamic_cast<eRefCounter*>(groups[i]))
            rc->release();
    groups.empty();
}

void eNPCMapGroupManager::serialize(eArchive& ar)
{
    serializeList(ar, this);
}

void eNPCMapGroupManager::serializeList(eArchive& ar, eObject* holder)
{
    int n = groups.count;
    ar << n;
    if (!ar.isSaving())
    {
        // The count is checked before it is used to reserve room, and the old list is released
        // before new entries are added.
        ar.checkCount(n, 4);
        clear();
        // Room for all first: the slots noted below must not move.
        groups.grow(n);
        for (int i = 0; i < n; ++i)
        {
            eObject* o = nullptr;
            ar.serializeObject(o);
            groups.add(o);
            if (eRefCounter* rc = dynamic_cast<eRefCounter*>(o))
            {
                // This reference is the one that clear() later releases; without it the object
                // could be freed while still listed.
                rc->addRef();
                ar.noteCountedItem(groups, i);
            }
            else
                ar.noteUncounted(holder, groups.items[i]);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        ar.noteCountedItem(groups, i);
        ar.serializeObject(groups.items[i]);
    }
}

// ---------------------------------------------------------------------------
// eNPCMap

eNPCMap::eNPCMap()
    : storedFlag(0), numColumns(1), numRows(1), cellSize(0.0f), cells(1), boxMin(0.0f), boxMax(0.0f),
      numNaviPoints(0), storedPoint(0.0f)
{
    setCellShape(eNPCShape());
    // Held for the map's whole life: references others take never free it.
    groupManager.addRef();
    flags |= D1;
}

eNPCMap::~eNPCMap() = default;

// Derives the grid spacing from the shape: a size of 20 gives cells of 30. Loading does not come
// through here and restores the stored spacing as it is.
void eNPCMap::setCellShape(const eNPCShape& s)
{
    shape = s;
    cellSize = 1.5f * s.size;
}

// Cells lie row by row: in a grid of 10 columns, cell (3, 2) is number 23. Coordinates outside the
// grid give null, so callers that are not sure of their range must test for it.
eNPCCell* eNPCMap::cellAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= numColumns || y >= numRows)
        return nullptr;
    return &cells[size_t(x) + size_t(numColumns) * size_t(y)];
}

// Discards the old contents and sets the cells and both dimensions together, since cellAt relies
// on their agreement. Negative sizes become 0.
void eNPCMap::resize(int columns, int rows)
{
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    cells.assign(size_t(columns) * size_t(rows), eNPCCell());
    numColumns = columns;
    numRows = rows;
}

int eNPCMap::isect(eIsectAction& action)
{
    return action.isectMap(this);
}

void eNPCMap::recomputeSphBound()
{
    eGroup::recomputeSphBound();
    // A minimum above the maximum marks an empty box, which must not add to the children's bound.
    // Otherwise the sphere's radius is half the box's diagonal.
    if (boxMin.x > boxMax.x)
        return;
    const ePoint3 centre = (boxMin + boxMax) * 0.5f;
    sphBound.extendBy(eSphere(centre, (boxMax - centre).length()));
}

// Only actors, and the null or self cases left to the base class, keep the position asked for.
// Navigation points go to the front, and other nodes are passed on with -1 whatever the caller
// wanted.
void eNPCMap::attachChild(eNode* child, int position)
{
    if (!child || child == this)
    {
        eGroup::attachChild(child, position);
        return;
    }
    static const eTypeInfo* actor = eTypeInfo::getTypeInfoByName("Actor");
    if (actor && child->instanceOf(actor))
    {
        eGroup::attachChild(child, position);
        return;
    }
    if (child->instanceOf(&eNaviPoint::_TypeInfo))
    {
        // A point already here keeps its place and is not counted twice.
        const bool already = hasChild(child);
        eGroup::attachChild(child, 0);
        // The second look confirms that the base class really took the child before it is counted.
        if (!already && hasChild(child))
            ++numNaviPoints;
        return;
    }
    eGroup::attachChild(child, -1);
}

void eNPCMap::detachChild(eNode* child)
{
    // Has to run before the detach, while hasChild can still find the point; a point that is not a
    // child leaves the count alone.
    if (child && child->instanceOf(&eNaviPoint::_TypeInfo) && hasChild(child))
        --numNaviPoints;
    eGroup::detachChild(child);
}

void eNPCMap::replaceChild(int index, eNode* node)
{
    eNode* old = getIthChild(index);
    if (!node || !old || old == node)
        return;
    // Keeps the new node alive during the detach, in case the old one held the last reference to
    // it.
    eRef<eNode> keep(node);
    detachChild(old);
    // Goes through attachChild so the count stays right, which also means that the index is
    // honoured only for actors.
    attachChild(node, index);
}

void eNPCMap::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    serializeToArchive(ar);
}

namespace {
void serializeBox(eArchive& ar, ePoint3& lo, ePoint3& hi)
{
    ar << lo.x << lo.y << lo.z << hi.x << hi.y << hi.z;
}
} // namespace

void eNPCMap::serializeToArchive(eArchive& ar)
{
    const bool loading = ar.isLoading();
    // Loaded into locals first: a refused record leaves the grid whole.
    int columns = numColumns, rows = numRows;
    ar << columns << rows;
    // The product is taken in 64 bits because, for example, 65536 by 65536 does not fit an int.
    // This check is what lets the plain int product further down hold.
    if (loading && (columns < 0 || rows < 0 || int64_t(columns) * rows > INT_MAX))
        ar.failed();
    ePoint3 lo = boxMin, hi = boxMax;
    serializeBox(ar, lo, hi);
    float size = cellSize;
    eNPCShape s = shape;
    ar << size << s.size << s.height;

    int n = words.count;
    ar << n;
    if (loading)
    {
        ar.checkCount(n, 4);
        words.empty();
        words.grow(n);
        for (int i = 0; i < n; ++i)
        {
            uint32_t w = 0;
            ar << w;
            words.add(w);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            ar << words.items[i];
    }

    // The box is stored twice; a load keeps the second copy.
    serializeBox(ar, lo, hi);

    const int numCells = columns * rows;
    if (loading)
    {
        ar.checkCount(numCells, 4);
        // All cells are read into a separate list and swapped in with the dimensions, box and
        // shape, so the grid and its sizes change together.
        std::vector<eNPCCell> fresh(static_cast<size_t>(numCells));
        for (eNPCCell& c : fresh)
            ar << c.info << c.spare << c.height;
        cells.swap(fresh);
        numColumns = columns;
        numRows = rows;
        boxMin = lo;
        boxMax = hi;
        cellSize = size;
        shape = s;
    }
    else
    {
        for (eNPCCell& c : cells)
            ar << c.info << c.spare << c.height;
    }

    const int version = ar.getVersion();
    // Records before version 67 have no group list, so a load empties the present one instead of
    // keeping stale groups. The later fields below are likewise reset when the record lacks them.
    if (version >= 67)
        groupManager.serializeList(ar, this);
    else if (loading)
        groupManager.clear();

    if (version >= 73)
    {
        int count = numNaviPoints;
        ar << count;
        // The count says how many children at the front are navigation
        // points; a count the child list cannot hold is a damaged record.
        if (loading && (count < 0 || count > children.count))
            ar.failed();
        numNaviPoints = count;
    }
    else if (loading)
    {
        // Older records carry no count: the navigation points are moved to
        // the front, in their order, and counted.
        std::stable_partition(children.items, children.items + children.count, [](const eRef<eNode>& c) {
            return c && c->instanceOf(&eNaviPoint::_TypeInfo);
        });
        numNaviPoints = int(std::count_if(children.items, children.items + children.count, [](const eRef<eNode>& c) {
            return c && c->instanceOf(&eNaviPoint::_TypeInfo);
        }));
    }

    if (version >= 75)
        ar << storedPoint.x << storedPoint.y << storedPoint.z;
    else if (loading)
        storedPoint = ePoint3(0.0f);

    if (version >= 93)
        ar << storedFlag;
    else if (loading)
        storedFlag = 0;
}

void eNPCMap::innerDebugDraw(eDrawContext* dc)
{
    eGroup::innerDebugDraw(dc);
    // Each cell supplies one corner, so a grid of n columns gives n - 1 squares across and
    // anything below 2 by 2 has nothing to draw.
    if (!eisKeyToggled(GRID_KEY) || numColumns < 2 || numRows < 2 ||
        cells.size() < size_t(numColumns) * size_t(numRows))
        return;
    dc->syncTransform();
    dc->beginAmbient();
    const float middle = (boxMin.z + boxMax.z) * 0.5f;
    auto corner = [&](int i, int j) {
        const eNPCCell& c = cells[size_t(i) + size_t(numColumns) * size_t(j)];
        // Two units per height step, raised 8 above the middle of the box: for a box from 0 to 100
        // and a height of 5, the corner is at 50 + 10 + 8 = 68.
        glVertex3f(boxMin.x + float(i) * cellSize, boxMin.y + float(j) * cellSize, middle + 2.0f * float(c.height) + 8.0f);
    };
    // One primitive holds a limited number of vertices: the list is sent in
    // pieces of whole triangles.
    const int perPrimitive = IMMEDIATE_MAX_VERTICES / 6 * 6;
    int sent = 0;
    glBegin(GFX_TRIANGLES);
    for (int x = 0; x + 1 < numColumns; ++x)
        for (int y = 0; y + 1 < numRows; ++y)
        {
            // A square is left out only when all four of its corners are of kind 5.
            if (cellAt(x, y)->kind() == 5 && cellAt(x + 1, y)->kind() == 5 && cellAt(x + 1, y + 1)->kind() == 5 &&
                cellAt(x, y + 1)->kind() == 5)
                continue;
            const eNPCCell& c = *cellAt(x, y);
            // Higher levels are darker: level 0 gives 0.5 and level 6 gives 0.3. The chessboard
            // dimming below keeps neighbouring squares of one level distinguishable.
            float b = 0.5f - float(c.level()) / 30.0f;
            if ((x & 1) == (y & 1))
                b *= 0.95f;
            if (c.kind() == 4)
                glColor3f(1.0f, b, b);
            else if (c.kind() == 3)
                glColor3f(b, 1.0f, b);
            else
                glColor3f(b, b, b);
            // Both numbers are multiples of 6, so the equality is met exactly and no square is
            // split between two primitives.
            if (sent == perPrimitive)
            {
                glEnd();
                glBegin(GFX_TRIANGLES);
                sent = 0;
            }
            corner(x, y);
            corner(x + 1, y);
            corner(x + 1, y + 1);
            corner(x, y);
            corner(x + 1, y + 1);
            corner(x, y + 1);
            sent += 6;
        }
    glEnd();
    dc->endAmbient();
}

// ---------------------------------------------------------------------------
// Registration

unsigned int navimapRegistration()
{
    // The first call returns the sum of the two class ids, later calls return 0.
    static bool once = true;
    if (!once)
        return 0;
    once = false;
    return eNPCMap_ClassID + eNPCMapGroupManager_ClassID;
}

void installNavimapPackage()
{
    // Only stores the hook; the registration runs when the hook is called, and its result is
    // dropped.
    thePackageHooks.navimapRegistration = [] { navimapRegistration(); };
}
