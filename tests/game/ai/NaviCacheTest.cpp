// The navigation cache: a file written in the reader's order loads into the
// scene under "#theNaviWorld", navigation points are filed under their
// meshes, and damaged files stop with a text naming the file, never a read
// past the data.
#include "game/ai/NaviFixtures.h"

#include "game/ai/navi/NaviPoint.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "platform/disc/disc.h"
#include "engine/scene/GeoArray.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>

namespace
{
// The scene gets the point through its raw pointer while the returned reference stays with the
// test, so a caller can later compare addresses and tell that the very same object was filed, not
// an equal one. The position goes straight into the world transform, so it has to be given in
// world coordinates.
eRef<eNaviPoint> placePoint(eScene* scene, const char* name, ePoint3 p)
{
    eRef<eNaviPoint> n = new eNaviPoint();
    n->setName(eString(name));
    n->worldSRP.position = p;
    scene->attachChild(n.get(), -1);
    return n;
}

// Overwrites four bytes in place, lowest byte first whatever the host's order: 2049 (0x801)
// becomes 01 08 00 00. The buffer keeps its length, so offsets recorded earlier stay valid.
// Nothing checks the range; at + 4 must not exceed the size.
void putU32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
} // namespace

// Runs the whole path from a file on disc to a searchable mesh. The order matters: the disc root
// is set before the file is looked up, and the points are in the scene before the load, because
// the load is what files them.
TEST_F(NaviWorldTest, LevelCacheLoadsIntoTheScene)
{
    NaviCacheModel m = squareModel(2);
    m.finish();
    const std::vector<unsigned char> bytes = m.bytes();
    // Needs a name: an unnamed temporary would be destroyed at the end of this line and not at the
    // end of the test, after the root has been changed.
    const RestoreDiscRoot restoreRoot;
    const std::string root = makeTempDir("navi");
    discSetRoot(root.c_str());
    eFS::shutdown();
    // The disc holds its names in lower case.
    ASSERT_TRUE(writeTestFile(root + "/media/levels/yard/_build/_output.naviworld", bytes.data(), bytes.size()));
    // The level is given with a backslash and without the media folder or the file name, yet the
    // load has to arrive at the lower-case path written above. The test therefore covers the
    // building of the path too.
    const std::string dir = "levels\\yard";
    eRef<eNaviPoint> filed = placePoint(scene, "NaviPoint01", ePoint3(300, 600, 20));
    // Same place as the first point, and the name differs only in the case of its first letter.
    // Since one point is filed below, and it is the first, the name alone decides and its case
    // counts.
    eRef<eNaviPoint> lower = placePoint(scene, "naviPoint01", ePoint3(300, 600, 20));
    // Holds the last place in the scene until the load, so finding the navigation group last
    // afterwards shows that it was appended behind existing children.
    scene->attachChild(new eGroup(eString("last before"), nullptr), -1);

    theNaviWorld_genData(true, false, eString(dir.c_str()));

    eGroup* group = static_cast<eGroup*>(scene->getIthChild(scene->numChildren() - 1));
    EXPECT_STREQ(group->getName().c_str(), "#theNaviWorld");
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->flags & eNode::UPDATABLE, 0u);
    ASSERT_EQ(theNaviWorld._meshes.count, 1);
    eNaviMesh* floor = mesh(0);
    EXPECT_EQ(group->getIthChild(0), floor);
    EXPECT_FALSE(floor->isVisible());
    EXPECT_EQ(floor->flags & eNode::UPDATABLE, 0u);
    EXPECT_STREQ(floor->getName().c_str(), "naviMeshFloor");
    EXPECT_EQ(theNaviWorld._numNaviTables, 2);
    // Two tables fill slots 0 and 1; the other slots up to the maximum of 8 have to be null, not
    // left undefined.
    EXPECT_NE(floor->_naviTables[1], nullptr);
    for (int t = 2; t < 8; ++t)
        EXPECT_EQ(floor->_naviTables[t], nullptr) << t;
    // Two triangles have six edges. The diagonal they share uses up two of them, one from each
    // side, which leaves the four outer edges as boundaries.
    EXPECT_EQ(floor->_numTris, 2);
    EXPECT_EQ(floor->_boundaries.count, 4);

    ePoint3 out;
    // The point lies above the inside of triangle 0, so the clamp keeps x and y and only drops z
    // from 300 to the ground at 0.
    const eNaviInfo info = theNaviWorld.moveToBoundary(out, ePoint3(500, 250, 300), false, false);
    EXPECT_EQ(info._mesh, floor);
    EXPECT_EQ(info._triId, 0);
    EXPECT_EQ(out, ePoint3(500, 250, 0));

    ASSERT_EQ(floor->_naviPoints.count, 1);
    EXPECT_EQ(floor->_naviPoints[0], filed.get());
    eFS::shutdown();
}

// A listed level without a cache has no navigation meshes; the loader goes on.
TEST_F(NaviWorldTest, LevelWithoutCacheHasNoMeshes)
{
    // A mesh is loaded first on purpose: the count of 0 below then shows that a level without a
    // cache also clears what the previous level left behind.
    NaviCacheModel m = squareModel();
    load(m);
    ::testing::internal::CaptureStdout();
    theNaviWorld_genData(true, false, eString((makeTempDir("navi") + "/empty").c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("the level has no navigation meshes"), std::string::npos);
    EXPECT_EQ(theNaviWorld._meshes.count, 0);
    ePoint3 out;
    // With no mesh to clamp to, the result names no mesh and the point comes back unchanged, so a
    // caller can still use the output.
    EXPECT_EQ(theNaviWorld.moveToBoundary(out, ePoint3(1, 2, 3), false, false)._mesh, nullptr);
    EXPECT_EQ(out, ePoint3(1, 2, 3));
}

// Records of archive version 164: 16-byte triangles, byte boundaries widened
// as they are (0xFF stays 255) and mesh index 0.
TEST_F(NaviWorldTest, OldArchivesReadShortTriangles)
{
    NaviCacheModel m = squareModel(1);
    addCells(m, "naviMeshStep", {{3, 3}}, 100, 50);
    m.archiveVersion = 164;
    load(m);
    ASSERT_EQ(theNaviWorld._meshes.count, 2);
    // Taken from the second mesh, whose own number is 1, so reading 0 here shows that the index is
    // a fixed fill-in for old records.
    const eNaviTri& t = mesh(1)->_tris[0];
    EXPECT_EQ(t.meshIdx, 0);
    EXPECT_EQ(t.at[2], 1);   // the shared diagonal
    // The field is wider than the stored byte. Widening without sign gives 255; with sign
    // extension 0xFF would become 65535. Edge 2 leads to a neighbour, so it has no boundary record
    // of its own, unlike edges 0 and 1.
    EXPECT_EQ(t.ib[2], 255); // stored 0xFF
    EXPECT_EQ(t.ib[0], 0);   // boundary records
    EXPECT_EQ(t.ib[1], 1);
    EXPECT_EQ(mesh(1)->_vertices.get(), mesh(0)->_vertices.get()); // one shared array
}

// Each case damages one thing in an otherwise good square and expects one exact text. Damage goes
// in at one of two stages: the model hook changes values before they are written, the bytes hook
// patches the written file, which lets a count disagree with the records that follow it.
TEST_F(NaviWorldTest, DamagedCachesStopWithTheirTexts)
{
    const std::string corrupt = std::string("corrupt navigation cache '") + kCacheName + "': ";
    struct Case
    {
        const char* what;
        // Either hook may be null; an empty std::function tests false, and the loop then skips it.
        std::function<void(NaviCacheModel&)> model;                 // after finish
        std::function<void(std::vector<unsigned char>&, const std::vector<size_t>&)> bytes;
        std::string text; // the whole text, or its start for the corrupt cases
    };
    // Record offsets of the square: [0] world, [1] mesh object, [2] counts
    // (after the vertex array), [3], [4] triangles...
    const std::vector<Case> cases = {
        {"world version 11", [](NaviCacheModel& m) { m.worldVersion = 11; }, nullptr,
         std::string("'") + kCacheName +
             "' - wrong version 11 (current version is 12).\nPlease rebuild this file using the latest pc version of "
             "the game.\n"},
        {"nine tables", [](NaviCacheModel& m) { m.tables = 9; }, nullptr,
         std::string("'") + kCacheName + "' - too many naviTables (9, MAX_NAVI_TABLES=8).\nPlease upgrade your game.\n"},
        {"no table", [](NaviCacheModel& m) { m.tables = 0; }, nullptr,
         std::string("'") + kCacheName + "' - bad number of naviTables (0, one of 1, 2, 4, 8).\nPlease rebuild this file.\n"},
        {"three tables", [](NaviCacheModel& m) { m.tables = 3; }, nullptr,
         std::string("'") + kCacheName + "' - bad number of naviTables (3, one of 1, 2, 4, 8).\nPlease rebuild this file.\n"},
        {"archive version 178", [](NaviCacheModel& m) { m.archiveVersion = 178; }, nullptr,
         std::string(kCacheName) + ": invalid archive version 178 (versions: required: 178, current: 177, minimum: 139)."},
        {"no triangles", nullptr, [](std::vector<unsigned char>& b, const std::vector<size_t>& r) { putU32(b, r[2], 0); },
         corrupt + "a mesh of 0 triangles (1 to 2048)."},
        {"2049 triangles", nullptr,
         [](std::vector<unsigned char>& b, const std::vector<size_t>& r) { putU32(b, r[2], 2049); },
         corrupt + "a mesh of 2049 triangles (1 to 2048)."},
        {"huge table width", nullptr,
         [](std::vector<unsigned char>& b, const std::vector<size_t>& r) { putU32(b, r[2] + 4, 0x7FFFFFFF); },
         corrupt + "the next-hop tables cut short."},
        {"vertex beyond the array", [](NaviCacheModel& m) { m.meshes[0].out[1].ia[2] = 4; }, nullptr,
         corrupt + "triangle 1 names vertex 4 of 4."},
        {"negative vertex", [](NaviCacheModel& m) { m.meshes[0].out[0].ia[0] = -1; }, nullptr,
         corrupt + "triangle 0 names vertex -1 of 4."},
        {"neighbour beyond the mesh", [](NaviCacheModel& m) { m.meshes[0].out[0].at[2] = 2; }, nullptr,
         corrupt + "triangle 0 names neighbour 2 of 2."},
        {"boundary of another edge", [](NaviCacheModel& m) { m.meshes[0].out[0].ib[0] = 1; }, nullptr,
         corrupt + "boundary 1 does not belong to edge 0 of triangle 0."},
        {"boundary beyond the list", [](NaviCacheModel& m) { m.meshes[0].out[0].ib[0] = 4; }, nullptr,
         corrupt + "triangle 0 names boundary 4 of 4."},
        {"table value beyond the hops", [](NaviCacheModel& m) { m.meshes[0].tables[1][1] = 3; }, nullptr,
         corrupt + "table 1 holds 3 (3 + 0 portals + 0 springs)."},
        {"first node beyond the width", [](NaviCacheModel& m) { m.meshes[0].firstNode = 1; }, nullptr,
         corrupt + "triangles 1..2 beyond a table width of 2."},
        {"tree child beyond the nodes", [](NaviCacheModel& m) { m.meshes[0].nodes[0]._second = 5; }, nullptr,
         corrupt + "a tree child names a node that does not exist."},
        {"tree leaf beyond the triangles", [](NaviCacheModel& m) { m.meshes[0].nodes[0]._second = 0x8002; }, nullptr,
         corrupt + "a tree leaf names a triangle that does not exist."},
        {"tree cycle", [](NaviCacheModel& m) { m.meshes[0].nodes[0]._first = 0; }, nullptr,
         corrupt + "the tree's nodes form a cycle."},
        {"portal into a missing mesh",
         [](NaviCacheModel& m) {
             // Value-initialised, so all other fields are zero and the text names edge 0 of
             // triangle 0. The square is the only mesh, which makes 1 the first index out of
             // range.
             eNaviPortal p{};
             p._toMesh = 1;
             m.meshes[0].portals.push_back(p);
         },
         nullptr, corrupt + "portal 0 leads to edge 0 of triangle 0 of mesh 1."},
        {"spring into a missing triangle",
         [](NaviCacheModel& m) {
             // The square has triangles 0 and 1 only, so 7 is out of range while the mesh number,
             // left at zero, is good. The check that fires is the one on the triangle.
             eNaviSpring s{};
             s._name = eString("spring01");
             s._toTri = 7;
             m.meshes[0].springs.push_back(s);
         },
         nullptr, corrupt + "spring 0 leads to triangle 7 of mesh 0."},
        {"huge portal count", nullptr,
         [](std::vector<unsigned char>& b, const std::vector<size_t>& r) { putU32(b, r[5], 0x40000000); },
         corrupt + "the portals cut short."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each case so that no damage carries over to the next one.
        NaviCacheModel m = squareModel(2);
        m.finish();
        if (c.model)
            c.model(m);
        // Filled by bytes() with the offset at which each record starts. The patches index this
        // list, so a change in the order of the records written means new indices in the cases
        // above.
        std::vector<size_t> records;
        std::vector<unsigned char> b = m.bytes(&records);
        if (c.bytes)
            c.bytes(b, records);
        const std::string text = FATAL_TEXT(theNaviWorld.loadCacheFromMemory(b.data(), b.size(), kCacheName));
        // Compares the full text in every case, including the corrupt ones; rewording a message in
        // the reader means changing it here as well.
        EXPECT_EQ(text, c.text);
        // A refused file must leave neither meshes in the world nor a group in the scene. All
        // cases share one world, so leftovers would also spoil the cases after this one.
        EXPECT_EQ(theNaviWorld._meshes.count, 0);
        EXPECT_EQ(scene->numChildren(), 0);
    }
}

// A file cut at any record boundary stops with a text naming the file: the
// reader's own where it counts the bytes, the archive's inside its records.
TEST_F(NaviWorldTest, CacheCutAtEveryRecordStops)
{
    NaviCacheModel m = squareModel(2);
    addCells(m, "naviMeshStep", {{3, 3}}, 100, 50);
    // Added so that the file has spring records too and some of the cuts fall around them.
    m.meshes[0].springs.push_back(eNaviSpring{eString("spring01"), 1, 0, ePoint3(350, 320, 50), 0,
                                              ePoint3(300, 200, 0), WAYPOINT_SPRING});
    m.finish();
    std::vector<size_t> records;
    const std::vector<unsigned char> whole = m.bytes(&records);
    // Guards against an empty pass: with few or no offsets recorded, the loop below would check
    // next to nothing and still succeed.
    ASSERT_GT(records.size(), 30u);
    // Adding 1 on the left avoids subtracting from an unsigned size, which would wrap round for an
    // empty list. The last recorded offset is not tried.
    for (size_t i = 0; i + 1 < records.size(); ++i)
    {
        // Keeps the bytes before offset i, so record i is the first one missing.
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(records[i]));
        const std::string text = FATAL_TEXT(theNaviWorld.loadCacheFromMemory(cut.data(), cut.size(), kCacheName));
        // rfind with position 0 can only match at the very start, which makes this a prefix test:
        // the rest of the reader's text depends on where the cut fell. The archive's text has no
        // such part and must match in full.
        const bool named = text.rfind(std::string("corrupt navigation cache '") + kCacheName + "'", 0) == 0 ||
                           text == std::string("archive ") + kCacheName + " failed to read.";
        EXPECT_TRUE(named) << "cut at " << records[i] << ": " << text;
        EXPECT_EQ(theNaviWorld._meshes.count, 0);
    }
    // The uncut file has to load, otherwise the failures above could come from the model and not
    // from the cuts.
    EXPECT_EQ(FATAL_TEXT(theNaviWorld.loadCacheFromMemory(whole.data(), whole.size(), kCacheName)), "<no fatal error>");
    EXPECT_EQ(theNaviWorld._meshes.count, 2);
}

// The demo yard's cache, as the demo builder wrote it onto the disc: from the
// sand towards the step the way leads over the portal at the sand's east
// edge; the corner of the sand holds the spring; the gate is closed to wide
// agents until a passage opens it.
TEST_F(NaviWorldTest, DemoYardLeadsUpTheStep)
{
    std::vector<unsigned char> bytes;
    {
        // Binary mode and the stream buffer iterators below take the bytes as they are, without
        // newline translation or skipped white space.
        std::ifstream f(binaryDir() + "/disc/media/levels/yard/_build/_output.naviworld", std::ios::binary);
        ASSERT_TRUE(f) << "the demo disc is built with the tests";
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    theNaviWorld.loadCacheFromMemory(bytes.data(), bytes.size(), "levels/yard/_build/_output.NaviWorld");
    ASSERT_EQ(theNaviWorld._meshes.count, 2);
    EXPECT_EQ(theNaviWorld._numNaviTables, 2);
    eWaypoint w;
    // The waypoint is the crossing, not the goal: it leaves the sand at height 0.2 and lands at x
    // = 6.5 on the step at 0.8, short of the goal's x = 7.5.
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(4.5f, -1.2f, 0.2f), ePoint3(7.5f, -1.0f, 0.8f), false));
    EXPECT_EQ(w.jump, WAYPOINT_JUMP);
    EXPECT_EQ(w.pos, ePoint3(6.0f, -1.0f, 0.2f));
    EXPECT_EQ(w.target, ePoint3(6.5f, -1.0f, 0.8f));
    EXPECT_EQ(mesh(0)->_springs[0]._name, eString("spring01"));
    // North of the gate: reachable for slim agents only.
    EXPECT_FALSE(theNaviWorld.isReachable(ePoint3(0, 0, 0.2f), ePoint3(0, 5, 0.2f), false));
    // Same two points as before; only the last argument differs, and true asks for a slim agent.
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(0, 0, 0.2f), ePoint3(0, 5, 0.2f), true));
}

// The world's own writer stores what its reader read, byte for byte (the
// archive header's reference count apart).
TEST_F(NaviWorldTest, WriterStoresWhatTheReaderRead)
{
    NaviCacheModel m = squareModel(2);
    addCells(m, "naviMeshStep", {{3, 3}}, 100, 50);
    m.meshes[0].springs.push_back(eNaviSpring{eString("spring01"), 1, 0, ePoint3(350, 320, 50), 0,
                                              ePoint3(300, 200, 0), WAYPOINT_SPRING});
    // The numbers differ from field to field where they can, so a writer that swapped the two
    // edges or the coordinates would change the bytes. Mesh 1 must exist for the load to accept
    // the portal, hence the step added above.
    eNaviPortal p{};
    p._toMesh = 1;
    p._toEdge = 2;
    p._fromEdge = 1;
    p._toPt = ePoint3(1, 2, 3);
    p._used = 1;
    m.meshes[0].portals.push_back(p);
    load(m);
    const std::vector<unsigned char> read = m.bytes();
    eArchive ar;
    ar.saveBegin(177, false);
    theNaviWorld.serialize(ar);
    ar.saveClose();
    std::vector<unsigned char> written(ar.data(), ar.data() + ar.length());
    // Stops the test on a mismatch, because the copy below relies on both buffers reaching past
    // byte 12.
    ASSERT_EQ(written.size(), read.size());
    std::vector<unsigned char> expected = read;
    // Bytes 8 to 11 hold the reference count; taking them from the written file leaves every other
    // byte to be compared.
    std::memcpy(expected.data() + 8, written.data() + 8, 4);
    EXPECT_TRUE(written == expected);
}
