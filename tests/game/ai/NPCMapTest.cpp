// The NPC map: its defaults and registration, the child order it keeps, its
// archive record (round trip, old records, damaged records), its bound, its
// intersection as a plain node and the debug view of its grid.
#include "game/ai/navi/NPCMap.h"
#include "game/ai/navi/NaviPoint.h"
#include "engine/app/Registration.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/KeyToggles.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ImmediateMode.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

eNaviPoint* naviPoint(const char* name)
{
    eNaviPoint* p = new eNaviPoint();
    p->setName(eString(name));
    return p;
}

eNode* plain(const char* name)
{
    return new eGroup(eString(name), nullptr);
}

std::vector<std::string> childNames(eGroup* g)
{
    std::vector<std::string> out;
    for (int i = 0; i < g->numChildren(); ++i)
        out.push_back(g->getIthChild(i)->getName().c_str());
    return out;
}

// A 3 x 2 map with every field off its default.
eRef<eNPCMap> filledMap()
{
    eRef<eNPCMap> map = new eNPCMap();
    map->resize(3, 2);
    for (int i = 0; i < 6; ++i)
    {
        map->cells[size_t(i)].info = uint8_t(0x10 * i + i);
        map->cells[size_t(i)].spare = uint8_t(200 + i);
        map->cells[size_t(i)].height = int16_t(i % 2 ? -300 * i : 0x1234 + i);
    }
    map->boxMin = ePoint3(12345.5f, -20, -4);
    map->boxMax = ePoint3(12500, 60, 8);
    map->setCellShape(eNPCShape{20, 70});
    map->words.add(0xDEADBEEFu);
    map->words.add(7u);
    map->storedPoint = ePoint3(1, 2, 3);
    map->storedFlag = 9;
    map->attachChild(plain("rock"), -1);
    map->attachChild(naviPoint("NaviPoint1"), -1);
    map->attachChild(naviPoint("NaviPoint2"), -1);
    map->groupManager.groups.add(new eGroup(eString("listed"), nullptr));
    static_cast<eRefCounter*>(map->groupManager.groups[0])->addRef();
    return map;
}

// The offset of the first four bytes equal to v in the archive.
size_t offsetOf(const std::vector<unsigned char>& bytes, float v)
{
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], b, 4) == 0)
            return i;
    return bytes.size();
}

void putInt(std::vector<unsigned char>& bytes, size_t at, int v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = uint8_t(unsigned(v) >> (8 * k));
}

struct Prim
{
    int prim;
    std::vector<std::array<float, 3>> xyz;
    std::vector<gfxColor> rgba;
};
std::vector<Prim> g_prims;
void record(int prim, int n, const float (*xyz)[3], const float (*)[2], const gfxColor* rgba)
{
    Prim p{prim, {}, {}};
    for (int i = 0; i < n; ++i)
    {
        p.xyz.push_back({xyz[i][0], xyz[i][1], xyz[i][2]});
        p.rgba.push_back(rgba[i]);
    }
    g_prims.push_back(p);
}

// The triangles the grid view sends, with key 63 as given.
std::vector<Prim> drawGrid(eNPCMap* map, bool keyOn)
{
    g_prims.clear();
    const int saved = egetKeyToggleCount(eNPCMap::GRID_KEY);
    esetKeyToggleCount(eNPCMap::GRID_KEY, keyOn ? 1 : 0);
    eDrawContext* previous = eDrawContext::_Current;
    eImmediateTrace before = setImmediateTrace(&record);
    {
        eRef<eDrawContext> dc = new eDrawContext();
        dc->beginFrame(nullptr);
        map->innerDebugDraw(dc);
        dc->endFrame();
    }
    setImmediateTrace(before);
    eDrawContext::_Current = previous;
    esetKeyToggleCount(eNPCMap::GRID_KEY, saved);
    return g_prims;
}

int triangles(const std::vector<Prim>& prims)
{
    int n = 0;
    for (const Prim& p : prims)
    {
        EXPECT_EQ(p.prim, GFX_TRIANGLES);
        EXPECT_EQ(p.xyz.size() % 3, 0u);
        n += int(p.xyz.size() / 3);
    }
    return n;
}

} // namespace

TEST(NPCMap, DefaultsShapeAndRegistration)
{
    eRef<eNPCMap> map = new eNPCMap();
    EXPECT_EQ(map->numColumns, 1);
    EXPECT_EQ(map->numRows, 1);
    EXPECT_EQ(map->cells.size(), 1u);
    EXPECT_EQ(map->cellSize, 48.0f);
    EXPECT_EQ(map->boxMin.x, 0.0f);
    EXPECT_EQ(map->boxMax.z, 0.0f);
    EXPECT_EQ(map->getNumNaviPoints(), 0);
    EXPECT_TRUE(map->flags & eNode::D1);
    map->setCellShape(eNPCShape{20, 5});
    EXPECT_EQ(map->cellSize, 30.0f);
    EXPECT_EQ(map->cells.size(), 1u);

    // The registry makes maps; the broad phase counts them as interactive.
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eNPCMap")->UID, int(0xa10000ff));
    EXPECT_EQ(eTypeInfo::getTypeInfoByName("eNPCMapGroupManager")->UID, 0xfa9383);
    EXPECT_TRUE(eALBox::IsOwnerInteractive(map));
    eRef<eNaviPoint> point = naviPoint("p");
    EXPECT_FALSE(eALBox::IsOwnerInteractive(point.get()));
    ASSERT_NE(thePackageHooks.navimapRegistration, nullptr);
    usingEngine();
    EXPECT_EQ(navimapRegistration(), 0u);
}

TEST(NPCMap, ChildOrder)
{
    eRef<eNPCMap> map = new eNPCMap();
    map->attachChild(plain("a"), 0);           // to the end whatever is asked
    map->attachChild(naviPoint("n1"), -1);     // to the front
    map->attachChild(plain("b"), 0);
    map->attachChild(naviPoint("n2"), 3);      // to the front: reverse order
    eRef<Actor> actor = new Actor();
    actor->setName(eString("actor"));
    map->attachChild(actor, 3);                // where asked
    EXPECT_EQ(childNames(map), std::vector<std::string>({"n2", "n1", "a", "actor", "b"}));
    EXPECT_EQ(map->getNumNaviPoints(), 2);
    // Attaching a point that is already there neither moves nor counts it.
    map->attachChild(map->getIthChild(1), 0);
    EXPECT_EQ(map->getNumNaviPoints(), 2);
    map->detachChild(map->getIthChild(0));
    map->detachChild(map->getIthChild(1)); // "a", not a point
    EXPECT_EQ(childNames(map), std::vector<std::string>({"n1", "actor", "b"}));
    EXPECT_EQ(map->getNumNaviPoints(), 1);
    // A node that is not a child changes nothing.
    eRef<eNaviPoint> stranger = naviPoint("x");
    map->detachChild(stranger);
    EXPECT_EQ(map->getNumNaviPoints(), 1);
}

TEST(NPCMap, ArchiveRoundTrip)
{
    eRef<eNPCMap> map = filledMap();
    const std::vector<eNPCCell> before = map->cells;
    const std::vector<unsigned char> bytes = saveRoot(map, 177);
    // Saving leaves the cells as they were.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(map->cells[i].height, before[i].height);
    // The heights are little-endian in the file: the first cell's 0x1234
    // follows its two bytes.
    const unsigned char firstCell[4] = {0x00, 200, 0x34, 0x12};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), firstCell, firstCell + 4), bytes.end());

    eRef<eNPCMap> back = loadRootAs<eNPCMap>(bytes, 139, 177);
    ASSERT_EQ(back->numColumns, 3);
    ASSERT_EQ(back->numRows, 2);
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(back->cells[i].info, before[i].info) << i;
        EXPECT_EQ(back->cells[i].spare, before[i].spare) << i;
        EXPECT_EQ(back->cells[i].height, before[i].height) << i;
    }
    EXPECT_EQ(back->cellAt(2, 1)->kind(), 5);
    EXPECT_EQ(back->cellAt(2, 1)->level(), 5);
    EXPECT_EQ(back->boxMin.x, 12345.5f);
    EXPECT_EQ(back->boxMax.y, 60.0f);
    EXPECT_EQ(back->cellSize, 30.0f);
    EXPECT_EQ(back->shape.height, 70.0f);
    ASSERT_EQ(back->words.count, 2);
    EXPECT_EQ(back->words[0], 0xDEADBEEFu);
    EXPECT_EQ(back->getNumNaviPoints(), 2);
    EXPECT_EQ(childNames(back), std::vector<std::string>({"NaviPoint2", "NaviPoint1", "rock"}));
    EXPECT_EQ(back->storedPoint.z, 3.0f);
    EXPECT_EQ(back->storedFlag, 9);
    ASSERT_EQ(back->groupManager.groups.count, 1);
    // The listed object outlives the load: the list holds it.
    ASSERT_NE(back->groupManager.groups[0], nullptr);
    EXPECT_EQ(static_cast<eNode*>(back->groupManager.groups[0])->getName(), "listed");
    // Written again, the record is the same.
    EXPECT_EQ(saveRoot(back, 177), bytes);
}

TEST(NPCMap, OlderRecordsCountTheirPoints)
{
    // A record without the count (and without the later fields): the
    // points are moved to the front in their own order and counted.
    eRef<eNPCMap> map = filledMap();
    map->eGroup::attachChild(naviPoint("late"), -1);
    map->storedFlag = 9;
    eRef<eNPCMap> back = loadRootAs<eNPCMap>(saveRoot(map, 72), 60, 177);
    EXPECT_EQ(childNames(back), std::vector<std::string>({"NaviPoint2", "NaviPoint1", "late", "rock"}));
    EXPECT_EQ(back->getNumNaviPoints(), 3);
    EXPECT_EQ(back->storedFlag, 0);
    EXPECT_EQ(back->storedPoint.x, 0.0f);
    // Before the group list existed the list stays empty.
    eRef<eNPCMap> older = loadRootAs<eNPCMap>(saveRoot(map, 66), 60, 177);
    EXPECT_EQ(older->groupManager.groups.count, 0);
    EXPECT_EQ(older->getNumNaviPoints(), 3);
}

TEST(NPCMap, DamagedRecordsAreRefused)
{
    eRef<eNPCMap> map = filledMap();
    const std::vector<unsigned char> bytes = saveRoot(map, 177);
    const size_t box = offsetOf(bytes, 12345.5f);
    ASSERT_LT(box, bytes.size());
    const size_t columns = box - 8; // columns and rows precede the box
    struct Case
    {
        const char* what;
        int columns, rows;
    } cases[] = {
        {"negative columns", -1, 2},
        {"negative rows", 3, -5},
        {"more cells than an int holds", 0x10000, 0x10000},
        {"more cells than the file holds", 1000, 1000},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bad = bytes;
        putInt(bad, columns, c.columns);
        putInt(bad, columns + 4, c.rows);
        EXPECT_EQ(FATAL_TEXT(loadRoot(bad, 139, 177, "map")), "archive map failed to read.") << c.what;
    }
    // Cut anywhere inside the map record.
    for (size_t cut = columns; cut < bytes.size(); cut += 7)
    {
        std::vector<unsigned char> shortFile(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_NE(FATAL_TEXT(loadRoot(shortFile, 139, 177)), "<no fatal error>") << cut;
    }
}

TEST(NPCMap, BoundAndPlainNodeIntersection)
{
    eRef<eNPCMap> map = new eNPCMap();
    eTransform* place = new eTransform(eString("place"), nullptr);
    map->attachChild(place, -1);
    eCylNode* post = new eCylNode();
    post->radius = 1.0f;
    post->height = 4.0f;
    post->setNoCollisionFlags(eNode::COLLIDE_ALL);
    place->attachChild1(post);
    // An empty box adds nothing to the children's sphere.
    map->boxMin = ePoint3(1, 0, 0);
    map->boxMax = ePoint3(-1, 0, 0);
    map->recomputeSphBound();
    const eSphere children = map->sphBound;
    EXPECT_GT(children.radius, 0.0f);
    map->boxMin = ePoint3(100, 100, 0);
    map->boxMax = ePoint3(104, 103, 0);
    map->recomputeSphBound();
    EXPECT_NEAR(map->sphBound.radius, (ePoint3(102, 101.5f, 0) - children.centre).length() + 2.5f, 1e-3f);
    EXPECT_EQ(map->sphBound.centre.x, children.centre.x);

    // The query meets the map as a plain node: the post under it is never
    // reached, while the same post under a group is.
    eSphereIsectAction q(1.0f, ePoint3(1.5f, 0, 2));
    q.action(map);
    EXPECT_FALSE(q.contact);
    eRef<eGroup> group = new eGroup();
    group->attachChild1(place);
    eSphereIsectAction again(1.0f, ePoint3(1.5f, 0, 2));
    again.action(group);
    EXPECT_TRUE(again.contact);
    struct Seen : eSphereIsectAction
    {
        int maps = 0;
        int isectMap(eGroup* m) override
        {
            ++maps;
            return eSphereIsectAction::isectMap(m);
        }
    } seen;
    map->isect(seen);
    EXPECT_EQ(seen.maps, 1);
}

TEST(NPCMap, GridView)
{
    // 4 x 3 cells, 10 wide from (0, 0), middle height 5.
    eRef<eNPCMap> map = new eNPCMap();
    map->setCellShape(eNPCShape{10.0f / 1.5f, 64});
    map->resize(4, 3);
    map->boxMin = ePoint3(0, 0, 0);
    map->boxMax = ePoint3(40, 30, 10);
    map->cellAt(0, 0)->info = 0x40 | 3; // kind 4, level 3
    map->cellAt(0, 0)->height = 1;
    map->cellAt(1, 0)->info = 0x30 | 0x80; // kind 3, full
    EXPECT_TRUE(drawGrid(map, false).empty());
    std::vector<Prim> all = drawGrid(map, true);
    ASSERT_EQ(triangles(all), 2 * 3 * 2);
    const Prim& p = all[0];
    // Quad (0, 0): corners at their own cells' heights plus 8.
    EXPECT_FLOAT_EQ(p.xyz[0][2], 5 + 2 + 8);
    EXPECT_FLOAT_EQ(p.xyz[1][0], 10);
    EXPECT_FLOAT_EQ(p.xyz[1][2], 5 + 8);
    EXPECT_FLOAT_EQ(p.xyz[5][1], 10);
    // Kind 4 reddish, (0, 0) darker for the chequerboard: b = (0.5 - 0.1) x 0.95.
    EXPECT_EQ(p.rgba[0].r, 255);
    EXPECT_EQ(p.rgba[0].g, uint8_t(0.38f * 255));
    // Quad (1, 0): kind 3 greenish, full counts as level 15: b = 0.
    EXPECT_EQ(p.rgba[12].g, 255);
    EXPECT_EQ(p.rgba[12].r, 0);

    // A block of kind 5 draws only the quads that reach outside it.
    eRef<eNPCMap> big = new eNPCMap();
    big->resize(14, 14);
    for (int x = 2; x <= 11; ++x)
        for (int y = 2; y <= 11; ++y)
            big->cellAt(x, y)->info = 0x50;
    // 13 x 13 quads, of which the 9 x 9 inside the block are skipped; the
    // rest (more than one primitive holds) all arrive.
    EXPECT_EQ(triangles(drawGrid(big, true)), 2 * (13 * 13 - 9 * 9));
    // One row or one column draws nothing.
    eRef<eNPCMap> row = new eNPCMap();
    row->resize(5, 1);
    EXPECT_TRUE(drawGrid(row, true).empty());
}
