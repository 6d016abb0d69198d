// Queries of the navigation world: clamping (the candidates of a triangle,
// their ranking, the tree and linear searches), waypoints through corridors,
// portals and springs, reachability, passages and the ground test.
#include "game/ai/NaviFixtures.h"

#include "engine/scene/GeoArray.h"
#include "support/TestSupport.h"

#include <cmath>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace
{
// out moved 0.5 towards the centre of the square's lower triangle.
ePoint3 pushed(ePoint3 out)
{
    return out + (ePoint3(1000.0f, 1000.0f, 0.0f) * 0.33333334f + ePoint3(1000, 0, 0) * 0.33333334f - out).normalize() * 0.5f;
}
} // namespace

TEST_F(NaviWorldTest, ClampCandidates)
{
    NaviCacheModel m = squareModel(2, 0, NAVI_SURFACE_SLIM);
    load(m);
    eNaviMesh* floor = mesh(0);
    struct Case
    {
        const char* what;
        ePoint3 p;
        int graphId;
        bool nearestOnEdge;
        ePoint3 out;
        int tri;
    };
    const Case cases[] = {
        {"above the middle of a triangle", ePoint3(500, 250, 300), 7, false, ePoint3(500, 250, 0), 0},
        {"beside an edge, halfway between its bisectors", ePoint3(500, -3, 7), 7, false, pushed(ePoint3(500, 0, 0)), 0},
        // The bisector fraction: 203 of the 1006 between them.
        {"beside an edge, nearer one end", ePoint3(200, -3, 0), 7, false, pushed(ePoint3(1000.0f * 203 / 1006, 0, 0)), 0},
        {"beside an edge, nearest point", ePoint3(200, -3, 0), 7, true, pushed(ePoint3(200, 0, 0)), 0},
        // The upper triangle is a closed passage in graph 0: the shared
        // edge's middle, 0.1 towards the lower triangle's far corner.
        {"inside a closed passage", ePoint3(400, 600, 0), 0, false,
         ePoint3(500, 500, 0) + ePoint3(0.5f, -0.5f, 0).normalize() * 0.1f, 0},
        {"inside an open passage", ePoint3(400, 600, 0), 1, false, ePoint3(400, 600, 0), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ePoint3 out;
        const eNaviInfo info = theNaviWorld.moveToBoundaryS(out, c.p, c.graphId, c.nearestOnEdge);
        EXPECT_EQ(info._mesh, floor);
        EXPECT_EQ(info._triId, c.tri);
        expectNear(out, c.out);
        // The tree search and the linear one agree.
        ePoint3 lin;
        EXPECT_EQ(floor->moveToBoundaryLin(lin, c.p, c.graphId, c.nearestOnEdge), c.tri);
        expectNear(lin, c.out);
    }

    // A point more than 1 inside a boundary line is not that boundary's,
    // however it lies in the boundary's slab.
    const eNaviBoundary& bottom = floor->_boundaries[floor->_tris[0].ib[0]];
    ePoint3 out;
    EXPECT_FALSE(bottom.moveTo(out, ePoint3(500, 1.5f, 0), floor->_vertices, floor->_tris, false));
    EXPECT_TRUE(bottom.moveTo(out, ePoint3(500, 0.5f, 0), floor->_vertices, floor->_tris, false));
    // Outside the slab (beyond the bisector at the corner).
    EXPECT_FALSE(bottom.moveTo(out, ePoint3(-10, -3, 0), floor->_vertices, floor->_tris, false));
}

// Water counts its height 100 times less, but where the horizontal distances
// are the same the plain height decides.
TEST_F(NaviWorldTest, ClampRanksWaterByHeightOnlyWhenLevel)
{
    NaviCacheModel m;
    m.tables = 1;
    addCells(m, "naviMeshPond", {{0, 0}}, 1000, -5, NAVI_SURFACE_WATER);
    addCells(m, "naviMeshBank", {{0, 0}}, 990, -1, 0, 10, 0);
    load(m);
    ePoint3 out;
    // Straight above both: the dry bank 1 below wins over the water 5 below.
    eNaviInfo info = theNaviWorld.moveToBoundaryS(out, ePoint3(500, 250, 0), 7, false);
    EXPECT_EQ(info._mesh, mesh(1));
    EXPECT_EQ(out, ePoint3(500, 250, -1));
    // Beside the bank by 5: the water below wins by its weighted distance.
    info = theNaviWorld.moveToBoundaryS(out, ePoint3(5, 500, 0), 7, false);
    EXPECT_EQ(info._mesh, mesh(0));
    EXPECT_EQ(out, ePoint3(5, 500, -5));

    const eMoveToBoundaryScore water(ePoint3(0, 0, -5), ePoint3(0, 0, 0), NAVI_SURFACE_WATER);
    const eMoveToBoundaryScore dry(ePoint3(0, 0, -1), ePoint3(0, 0, 0), 0);
    EXPECT_TRUE(dry.isBetterThan(water));
    EXPECT_FALSE(water.isBetterThan(dry));
    const eMoveToBoundaryScore waterBeside(ePoint3(0.01f, 0, -5), ePoint3(0, 0, 0), NAVI_SURFACE_WATER);
    EXPECT_TRUE(waterBeside.isBetterThan(dry));
    EXPECT_FALSE(dry.isBetterThan(dry)); // the first found stays
}

TEST_F(NaviWorldTest, MaskedMeshIsLeftToItsOwnClamp)
{
    NaviCacheModel m = squareModel(1);
    load(m);
    CaptureStdout();
    mesh(0)->setBitMask(0);
    EXPECT_EQ(GetCapturedStdout(), "naviMeshFloor.setBitMask(): 0\n");
    ePoint3 out;
    EXPECT_EQ(theNaviWorld.moveToBoundaryS(out, ePoint3(500, 250, 9), 7, false)._mesh, nullptr);
    EXPECT_EQ(out, ePoint3(500, 250, 9));
    EXPECT_EQ(mesh(0)->moveToBoundary(out, ePoint3(500, 250, 9), false, false, false), 0);
    EXPECT_EQ(out, ePoint3(500, 250, 0));
    ePoint3 on;
    EXPECT_TRUE(mesh(0)->isOnNaviMesh2D(on, ePoint3(500, 250, 9)));
    EXPECT_FALSE(mesh(0)->isOnNaviMesh2D(on, ePoint3(500, -3, 0)));
    // A level restart unmasks it.
    mesh(0)->restart(nullptr);
    EXPECT_EQ(mesh(0)->_bitMask, 1u);
}

TEST_F(NaviWorldTest, PointsOutsideEveryTreeUseTheLinearSearchAnnouncedOnce)
{
    NaviCacheModel m = squareModel(1);
    load(m);
    g_naviOnce.worldLinear = true;
    g_naviOnce.meshLinear = true;
    ePoint3 far(3000, 500, 0), out, lin;
    EXPECT_EQ(mesh(0)->moveToBoundaryLog(out, far, 7, false), -1);
    EXPECT_EQ(out, far);
    CaptureStdout();
    const eNaviInfo info = theNaviWorld.moveToBoundaryS(out, far, 7, false);
    theNaviWorld.moveToBoundaryS(out, far, 7, false);
    EXPECT_EQ(mesh(0)->moveToBoundary(lin, far, false, false, true), info._triId);
    mesh(0)->moveToBoundary(lin, far, false, false, true);
    const std::string text = GetCapturedStdout();
    EXPECT_EQ(text, "E_ONCE: NW::moveToBoundaryS(): point outside tree - using linear version (in @ (3000, 500, 0)).\n"
                    "E_ONCE: NM::moveToBoundary(): point outside tree - using linear version (in @ (3000, 500, 0)).\n");
    EXPECT_EQ(info._mesh, mesh(0));
    expectNear(out, lin);
    EXPECT_NEAR(out.x, 999.5528f, 1e-3f); // the right edge's middle, pushed in
}

// ---------------------------------------------------------------------------
// Waypoints

namespace
{
// An L of 100-unit cells: along x, then up at x = 200.
NaviCacheModel corridor()
{
    NaviCacheModel m;
    m.tables = 1;
    addCells(m, "naviMeshCorridor", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 100);
    return m;
}
} // namespace

TEST_F(NaviWorldTest, WaypointsRoundACorner)
{
    NaviCacheModel m = corridor();
    load(m);
    eWaypoint w;
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(50, 50, 10), ePoint3(250, 250, 10), false));
    EXPECT_EQ(w.pos, ePoint3(200, 100, 0));
    EXPECT_EQ(w.jump, WAYPOINT_WALK);
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, w.pos, ePoint3(250, 250, 10), false));
    EXPECT_EQ(w.pos, ePoint3(250, 250, 0));
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(50, 50, 0), ePoint3(250, 250, 0), false));

    // One triangle holds both ends: the goal, no table read.
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(60, 20, 0), ePoint3(90, 30, 0), false));
    EXPECT_EQ(w.pos, ePoint3(90, 30, 0));
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(60, 20, 0), ePoint3(90, 30, 0), false));

    // No meshes: the start, no route.
    theNaviWorld.clearData();
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(50, 50, 3), ePoint3(250, 250, 0), false));
    EXPECT_EQ(w.pos, ePoint3(50, 50, 3));
    EXPECT_FALSE(theNaviWorld.isReachable(ePoint3(50, 50, 3), ePoint3(250, 250, 0), false));
}

// The corner crossed on the way lies within 1 of the start: the funnel
// starts again at the gate where the sides crossed, and the goal is in
// sight from there.
TEST_F(NaviWorldTest, CornerNearTheStartRestartsTheFunnel)
{
    NaviCacheModel m;
    m.tables = 1;
    addCells(m, "naviMeshCorridor", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, 100);
    load(m);
    eWaypoint w;
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(199.5f, 99.5f, 0), ePoint3(250, 350, 0), false));
    EXPECT_EQ(w.pos, ePoint3(250, 350, 0));
    // Further from the corner, the corner it is.
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(190, 90, 0), ePoint3(250, 350, 0), false));
    EXPECT_EQ(w.pos, ePoint3(200, 100, 0));
}

TEST_F(NaviWorldTest, DamagedTableCycleEndsTheWalk)
{
    NaviCacheModel m = corridor();
    m.finish();
    // Triangles 0 and 1 send each other towards the far end.
    const int width = 10, goal = 9;
    for (int k = 0; k < 3; ++k)
        if (m.meshes[0].out[0].at[k] == 1)
            m.meshes[0].tables[0][0 * width + goal] = uint8_t(k);
    for (int k = 0; k < 3; ++k)
        if (m.meshes[0].out[1].at[k] == 0)
            m.meshes[0].tables[0][1 * width + goal] = uint8_t(k);
    const std::vector<unsigned char> b = m.bytes();
    theNaviWorld.loadCacheFromMemory(b.data(), b.size(), kCacheName);
    eWaypoint w;
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(60, 20, 3), ePoint3(250, 280, 0), false));
    EXPECT_EQ(w.pos, ePoint3(60, 20, 0));
}

namespace
{
// A floor of 2 x 2 cells and a raised step of one cell beside it, joined by a
// portal from the floor's right edge and a spring from its corner.
NaviCacheModel floorAndStep()
{
    NaviCacheModel m;
    m.tables = 1;
    addCells(m, "naviMeshFloor", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 100);
    addCells(m, "naviMeshStep", {{0, 0}}, 100, 50, 0, 250, 100);
    return m;
}

// The edge of triangle tri whose neighbour is itself and whose ends have
// x == at (the vertical side at that x).
int sideEdge(const NaviCacheModel& m, int mesh, int tri, float x)
{
    const NaviCacheMesh& me = m.meshes[size_t(mesh)];
    for (int k = 0; k < 3; ++k)
    {
        const ePoint3& a = m.vertices[size_t(me.tris[size_t(tri)].v[k])];
        const ePoint3& b = m.vertices[size_t(me.tris[size_t(tri)].v[(k + 1) % 3])];
        if (a.x == x && b.x == x)
            return k;
    }
    return -1;
}
} // namespace

TEST_F(NaviWorldTest, PortalsAndSprings)
{
    NaviCacheModel m = floorAndStep();
    // Triangle 6 is the upper right cell's lower half (x 100..200, y 100..200).
    eNaviPortal p{};
    p._toMesh = 1;
    p._toTri = 1; // the step's upper half holds its left side
    p._toEdge = sideEdge(m, 1, 1, 250);
    p._fromTri = 6;
    p._fromEdge = sideEdge(m, 0, 6, 200);
    ASSERT_GE(p._toEdge, 0);
    ASSERT_GE(p._fromEdge, 0);
    m.meshes[0].portals.push_back(p);
    load(m);
    eWaypoint w;
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(150, 120, 0), ePoint3(300, 150, 50), false));
    EXPECT_EQ(w.pos, ePoint3(200, 150, 0)); // the middle of the floor's side
    EXPECT_EQ(w.jump, WAYPOINT_JUMP);
    EXPECT_EQ(w.target, ePoint3(250, 150, 50)); // the middle of the step's side
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(150, 120, 0), ePoint3(300, 150, 50), false));
    EXPECT_EQ(theNaviWorld.getNumAdjs(0), 1);
    EXPECT_EQ(theNaviWorld.getAdj(0, 0), 1);

    // A step that shares no mask bit: the crossing point, but walked.
    mesh(1)->_bitMask = 2;
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(150, 120, 0), ePoint3(300, 150, 50), false));
    EXPECT_EQ(w.pos, ePoint3(200, 150, 0));
    EXPECT_EQ(w.jump, WAYPOINT_WALK);
}

TEST_F(NaviWorldTest, SpringsNeedASharedMask)
{
    NaviCacheModel m = floorAndStep();
    m.meshes[0].springs.push_back(eNaviSpring{eString("spring01"), 1, 0, ePoint3(300, 120, 50), 0,
                                              ePoint3(20, 10, 0), WAYPOINT_SPRING});
    load(m);
    eWaypoint w;
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(150, 120, 0), ePoint3(300, 150, 50), false));
    EXPECT_EQ(w.jump, WAYPOINT_SPRING);
    EXPECT_EQ(w.pos, ePoint3(20, 10, 0));
    EXPECT_EQ(w.target, ePoint3(300, 120, 50));
    mesh(1)->_bitMask = 2;
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(150, 120, 7), ePoint3(300, 150, 50), false));
    EXPECT_EQ(w.pos, ePoint3(150, 120, 0));
    EXPECT_EQ(w.jump, WAYPOINT_WALK);
}

// ---------------------------------------------------------------------------
// Passages and settings

TEST_F(NaviWorldTest, PassagesForceTheGraphId)
{
    NaviCacheModel m = squareModel(4);
    load(m);
    EXPECT_EQ(eNaviWorld::getGraphId(1, 6), 3);
    EXPECT_EQ(eNaviWorld::getMoveToBoundaryGraphId(false), 2);
    EXPECT_FALSE(theNaviWorld.getPassage(1));
    CaptureStdout();
    theNaviWorld.setPassage(1, true);
    EXPECT_EQ(GetCapturedStdout(), "theNaviWorld.setPassage(1, 1), _currentNaviTable=2\n");
    EXPECT_EQ(theNaviWorld._currentNaviTable, 2);
    EXPECT_TRUE(theNaviWorld.getPassage(1));
    for (unsigned slim : {0u, 1u})
        EXPECT_EQ(eNaviWorld::getGraphId(slim, 5), 2);
    theNaviWorld._numNaviTables = 2;
    EXPECT_EQ(eNaviWorld::getGraphId(1, 5), 0) << "masked by two tables";

    CaptureStdout();
    theNaviWorld.setPassage(2, true);
    EXPECT_EQ(GetCapturedStdout(), "theNaviWorld.setPassage(2, 1), _currentNaviTable=6\n"
                                   "setPassage: idx out of range (idx = 2, _numNaviTables = 2).\n");
    EXPECT_TRUE(theNaviWorld.getPassage(2));
    CaptureStdout();
    theNaviWorld.setPassage(2, false);
    theNaviWorld.setPassage(40, true);
    GetCapturedStdout();
    EXPECT_EQ(theNaviWorld._currentNaviTable, 2);

    theNaviWorld.restart();
    EXPECT_EQ(theNaviWorld._currentNaviTable, -1);
    EXPECT_FALSE(theNaviWorld.getPassage(1));

    CaptureStdout();
    theNaviWorld.setMoveToBoundaryBitsBC(1);
    theNaviWorld.setGenWaypointBitsBC(3);
    EXPECT_EQ(GetCapturedStdout(), "setMoveToBoundaryBitsBC( 1 )\nsetGenWaypointBitsBC( 3 )\n");
    EXPECT_EQ(eNaviWorld::getMoveToBoundaryGraphId(false), 1);
    theNaviWorld.setDefaultNaviTableSettings();
    EXPECT_EQ(theNaviWorld._moveToBoundaryBits, 6);

    theNaviWorld._numNaviTables = 1;
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(eNaviWorld::getGraphId(unsigned(a), 7), 0);
}

// A passage a script opens lets the paths through it.
TEST_F(NaviWorldTest, OpenPassageOpensTheRoute)
{
    NaviCacheModel m;
    m.tables = 2;
    addCells(m, "naviMeshGate", {{0, 0}, {2, 0}}, 100);
    addCells(m, "unused", {{1, 0}}, 100, 0, NAVI_SURFACE_SLIM);
    // One mesh: the gate's strip of slim triangles between two cells.
    m.meshes[0].tris.insert(m.meshes[0].tris.end(), m.meshes[1].tris.begin(), m.meshes[1].tris.end());
    m.meshes.pop_back();
    load(m);
    EXPECT_FALSE(theNaviWorld.isReachable(ePoint3(50, 50, 0), ePoint3(250, 50, 0), false));
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(50, 50, 0), ePoint3(250, 50, 0), true));
    CaptureStdout();
    theNaviWorld.setPassage(0, true);
    GetCapturedStdout();
    EXPECT_TRUE(theNaviWorld.isReachable(ePoint3(50, 50, 0), ePoint3(250, 50, 0), false));
    eWaypoint w;
    EXPECT_FALSE(theNaviWorld.genWaypointS(w, ePoint3(50, 50, 0), ePoint3(250, 50, 0), false));
    EXPECT_EQ(w.pos, ePoint3(250, 50, 0));
}

TEST_F(NaviWorldTest, GroundTest)
{
    NaviCacheModel m;
    m.tables = 1;
    m.vertices = {ePoint3(0, 0, 0), ePoint3(1000, 0, 0), ePoint3(500, 1000, 0)};
    NaviCacheMesh dry;
    dry.name = "naviMeshDry";
    dry.tris = {{{0, 1, 2}, 0}};
    m.meshes.push_back(dry);
    load(m);
    bool ground = false;
    // The clamp lands on the edge's middle and moves 0.5 straight in.
    EXPECT_EQ(theNaviWorld.testGround(ground, ePoint3(500, -398.5f, 0), false)._triId, 0);
    EXPECT_TRUE(ground);
    theNaviWorld.testGround(ground, ePoint3(500, -399.5f, 0), false);
    EXPECT_FALSE(ground);
    theNaviWorld.testGround(ground, ePoint3(500, 300, 15.9f), false);
    EXPECT_TRUE(ground);
    theNaviWorld.testGround(ground, ePoint3(500, 300, 16), false);
    EXPECT_FALSE(ground);
    theNaviWorld.testGround(ground, ePoint3(500, 300, 89), true);
    EXPECT_TRUE(ground);
    mesh(0)->_tris[0].surfaceType = NAVI_SURFACE_WATER;
    theNaviWorld.testGround(ground, ePoint3(500, 300, 500), false);
    EXPECT_TRUE(ground);
    theNaviWorld.clearData();
    EXPECT_EQ(theNaviWorld.testGround(ground, ePoint3(500, 300, 0), false)._mesh, nullptr);
    EXPECT_FALSE(ground);
}
