// Navigation data generated from a scene's marked geometry: which nodes are
// sources, links and targets; walls and the split into meshes; the shrunk
// outline; portals; links placed on the meshes; the next-hop tables (the
// heap search against the plain scan and a brute-force search); the limits
// on untrusted geometry.
#include "game/ai/navi/AdjacencyGraph.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/app/MiscINI.h"
#include "engine/render/Material.h"
#include "engine/scene/GeoArray.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/Script.h"
#include "engine/script/codegen/Context.h"
#include "support/DemoRun.h"
#include "engine/core/Factory.h"
#include "engine/core/FS.h"
#include "game/shell/LevelList.h"
#include "support/DiscRoot.h"
#include "support/TestSupport.h"

#include "game/ai/NaviFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace
{
using Corners = std::vector<ePoint3>; // three per triangle, counter-clockwise from above

// A square x0..x1, y0..y1 at height z as two triangles.
void square(Corners& c, float x0, float y0, float x1, float y1, float z = 0.0f)
{
    c.insert(c.end(), {ePoint3(x0, y0, z), ePoint3(x1, y0, z), ePoint3(x1, y1, z), ePoint3(x0, y0, z),
                       ePoint3(x1, y1, z), ePoint3(x0, y1, z)});
}

// A grid of n x m cells of the given size, each two triangles, without
// the cells listed in skip.
Corners grid(int n, int m, float size, float x0 = 0.0f, float y0 = 0.0f,
             const std::vector<std::pair<int, int>>& skip = {})
{
    Corners c;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            if (std::find(skip.begin(), skip.end(), std::make_pair(i, j)) == skip.end())
                square(c, x0 + size * float(i), y0 + size * float(j), x0 + size * float(i + 1),
                       y0 + size * float(j + 1));
    return c;
}

class NaviGenTest : public NaviWorldTest
{
protected:
    void TearDown() override
    {
        theMiscINI.free();
        NaviWorldTest::TearDown();
    }

    // A triangle mesh of the corners under parent (the scene by default).
    eTriMesh* source(const char* name, const Corners& c, int surface = 0, eGroup* parent = nullptr)
    {
        eGeoSet* g = new eGeoSet();
        g->flags = eGeoSet::HAS_POINTS;
        g->numTexCoordArrays = 0;
        g->setVertexCount(int(c.size()));
        for (size_t i = 0; i < c.size(); ++i)
            g->pointArray->items[i] = c[i];
        eMaterial* material = nullptr;
        if (surface)
        {
            material = new eMaterial();
            material->physicProp.surface = unsigned(surface);
        }
        eTriMesh* m = new eTriMesh(eString(name), parent ? parent : scene.get(), material,
                                   eBox3(ePoint3(-1e5f), ePoint3(1e5f)));
        m->setGeoSet(g);
        return m;
    }
    eTransform* place(const char* name, const ePoint3& at)
    {
        eTransform* t = new eTransform();
        t->setName(eString(name));
        t->worldSRP.position = at;
        scene->attachChild(t, -1);
        return t;
    }
    // Generates; the console and warning output.
    std::string generate(bool useCache = false)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::string fatal = FATAL_TEXT(theNaviWorld.genData(useCache, false, eString("levels\\gen")));
        std::string out = testing::internal::GetCapturedStdout();
        out += testing::internal::GetCapturedStderr();
        lastFatal = fatal;
        return out;
    }
    std::vector<std::string> meshNames()
    {
        std::vector<std::string> names;
        for (eNaviMesh* m : theNaviWorld._meshes)
            names.push_back(m->getName().c_str());
        return names;
    }
    // The outline's corners of mesh i, sorted.
    std::vector<std::pair<float, float>> outline(int i)
    {
        eNaviMesh* m = mesh(i);
        std::vector<std::pair<float, float>> pts;
        for (const eNaviBoundary& b : m->_boundaries)
            pts.emplace_back(m->vertex(b._a).x, m->vertex(b._a).y);
        std::sort(pts.begin(), pts.end());
        return pts;
    }
    bool sceneHolds(const char* name)
    {
        return scene->getChild(eString(name)) != nullptr;
    }

    std::string lastFatal;
};

const std::regex kProgress(
    "theNaviWorld_genData:   \\d+ t, \\d+ wt, \\d+\\+\\d+\\+0 s\\+j\\+t, \\d+ xst, \\d+ slt, \\d+x nt: \\d+ ms, \\d+ in, "
    "\\d+ nmesh\\(es\\)\n");
} // namespace

TEST_F(NaviGenTest, SourcesAreNamedMeshesMergedByWelding)
{
    Corners a, b, c;
    square(a, 0, 0, 1000, 1000);
    square(b, 3000, 0, 4000, 1000);
    square(c, 1000, 0, 2000, 1000); // shares an edge with a
    source("naviMeshA", a);
    source("NAVIMESH_far", b);
    source("naviMeshB", c);
    Actor* actor = new Actor();
    actor->setName(eString("anActor"));
    scene->attachChild(actor, -1);
    source("naviMeshInActor", a, 0, actor);
    const std::string out = generate();
    ASSERT_EQ(lastFatal, "<no fatal error>") << out;
    EXPECT_EQ(meshNames(), (std::vector<std::string>{"naviMeshA + naviMeshB", "NAVIMESH_far"}));
    EXPECT_TRUE(std::regex_search(out, kProgress)) << out;
    EXPECT_NE(out.find("6 t, 0 wt, 0+0+0 s+j+t, 0 xst, 0 slt, 1x nt: "), std::string::npos) << out;
    EXPECT_NE(out.find(" ms, 3 in, 2 nmesh(es)\n"), std::string::npos) << out;
    // The sources leave the scene; the meshes live under the invisible group.
    EXPECT_FALSE(sceneHolds("naviMeshA"));
    EXPECT_TRUE(sceneHolds("#theNaviWorld"));
    EXPECT_NE(actor->getChild(eString("naviMeshInActor")), nullptr);
    EXPECT_EQ(mesh(0)->_numTris, 4);
    EXPECT_EQ(mesh(1)->meshIdx, 1);
}

TEST_F(NaviGenTest, WithTheCacheSourcesAreDetachedAndNothingIsGenerated)
{
    Corners a;
    square(a, 0, 0, 1000, 1000);
    source("naviMeshA", a);
    const std::string out = generate(true);
    EXPECT_EQ(out.find("theNaviWorld_genData"), std::string::npos) << out;
    EXPECT_EQ(theNaviWorld._meshes.count, 0);
    EXPECT_FALSE(sceneHolds("naviMeshA"));
}

TEST_F(NaviGenTest, SteepTrianglesAreWallsThatSplitMeshes)
{
    // Two floors joined by a one-triangle strip; the strip's slope decides.
    struct Case
    {
        float normalZ;
        int meshes;
    };
    for (const Case& c : {Case{0.49f, 2}, Case{0.5f, 1}})
    {
        SCOPED_TRACE(c.normalZ);
        TearDown();
        SetUp();
        // A strip from y = 1000 to y = 1100 rising by h: normal z = 100 / sqrt(100^2 + h^2).
        const float h = 100.0f * std::sqrt(1.0f / (c.normalZ * c.normalZ) - 1.0f);
        Corners k;
        square(k, 0, 0, 1000, 1000);
        k.insert(k.end(), {ePoint3(0, 1000, 0), ePoint3(1000, 1000, 0), ePoint3(1000, 1100, h), ePoint3(0, 1000, 0),
                           ePoint3(1000, 1100, h), ePoint3(0, 1100, h)});
        square(k, 0, 1100, 1000, 2100, h);
        source("naviMeshK", k);
        const std::string out = generate();
        ASSERT_EQ(lastFatal, "<no fatal error>") << out;
        ASSERT_EQ(theNaviWorld._meshes.count, c.meshes) << out;
        if (c.meshes == 2)
        {
            // The shared edges are boundaries: each floor is a closed square.
            EXPECT_EQ(mesh(0)->_boundaries.count, 4);
            EXPECT_EQ(mesh(1)->_boundaries.count, 4);
            for (const eNaviBoundary& b : mesh(0)->_boundaries)
                EXPECT_TRUE(b._wi >= 0 || mesh(0)->vertex(b._a).y < 999.0f || mesh(0)->vertex(b._b).y < 999.0f);
        }
    }
}

TEST_F(NaviGenTest, TheOutlineShrinksBySurface)
{
    struct Case
    {
        int surface;
        bool force;
        float inset;
    };
    for (const Case& c : {Case{0, false, 60}, Case{22, false, 45}, Case{22, true, 45}, Case{23, false, 45},
                          Case{23, true, 60}, Case{24, true, 60}})
    {
        SCOPED_TRACE(c.surface);
        TearDown();
        SetUp();
        if (c.force)
            theMiscINI.props.add(eMiscProperty{eString("forceDefaultShrinkingNaviMeshBC"), eString("true"), false});
        Corners k;
        square(k, 0, 0, 1000, 1000);
        source("naviMeshSq", k, c.surface);
        const std::string out = generate();
        ASSERT_EQ(lastFatal, "<no fatal error>") << out;
        const float lo = c.inset, hi = 1000.0f - c.inset;
        const auto pts = outline(0);
        ASSERT_EQ(pts.size(), 4u);
        const std::pair<float, float> want[] = {{lo, lo}, {lo, hi}, {hi, lo}, {hi, hi}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(pts[size_t(i)].first, want[i].first, 1e-2f);
            EXPECT_NEAR(pts[size_t(i)].second, want[i].second, 1e-2f);
        }
        // The box of a boundary triangle reaches 700 beyond its edge.
        eBox3 box;
        mesh(0)->getTriangleBndBox(box, 0);
        EXPECT_LT(box.min.y, lo - 699.0f);
    }
}

TEST_F(NaviGenTest, ACornerBetweenCollinearEdgesMovesAlongTheirNormal)
{
    // Two cells side by side: the middle vertex of the bottom edge sits
    // between two collinear boundaries.
    source("naviMeshRow", grid(2, 1, 500.0f));
    generate();
    ASSERT_EQ(lastFatal, "<no fatal error>");
    bool found = false;
    for (const eNaviBoundary& b : mesh(0)->_boundaries)
    {
        const ePoint3& p = mesh(0)->vertex(b._a);
        if (std::fabs(p.x - 500.0f) < 0.01f && p.y < 100.0f)
        {
            found = true;
            EXPECT_NEAR(p.y, 60.0f, 1e-3f);
        }
    }
    EXPECT_TRUE(found);
}

// Where the two offset edges give no usable crossing, a corner moves 60
// along the mean of their outward normals; beyond 50000 from the origin the
// red "planes are coplanar" line reports it, both when the offset planes are
// parallel and when they meet at the smallest angle the crossing accepts
// (the inputs below make |u|^2 exactly 0.01).
TEST(NaviShrink, AFallbackCornerFarOutIsReported)
{
    struct Case
    {
        const char* what;
        ePoint3 corner, toNext, fromPrev, nOut, nIn;
        bool reported;
    };
    const ePoint3 up(0.0f, 0.0f, 1.0f);
    const Case cases[] = {
        {"parallel, far", ePoint3(60000, 0, 0), ePoint3(0, -100, 0), ePoint3(0, -100, 0), up, up, true},
        {"meeting at the limit, far", ePoint3(60000, 0, 0), ePoint3(-37, -42, 0), ePoint3(-22, -30, 0),
         ePoint3(9, 0, 50), ePoint3(0, -9, 29), true},
        {"meeting at the limit, near", ePoint3(600, 0, 0), ePoint3(-37, -42, 0), ePoint3(-22, -30, 0),
         ePoint3(9, 0, 50), ePoint3(0, -9, 29), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        eRef<eNaviMesh> mesh = new eNaviMesh();
        mesh->_vertices = new e3fXArray(3);
        mesh->_vertices->items[0] = c.corner + c.toNext; // next
        mesh->_vertices->items[1] = c.corner;
        mesh->_vertices->items[2] = c.corner - c.fromPrev; // prev
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const ePoint3 r = mesh->movePt(0, 1, 2, ePlane(c.nOut, 0.0f), 0, ePlane(c.nIn, 0.0f), 0);
        std::string out = testing::internal::GetCapturedStdout();
        out += testing::internal::GetCapturedStderr();
        EXPECT_NEAR((r - c.corner).length(), 60.0f, 1e-2f);
        EXPECT_EQ(out.find("planes are coplanar so pick any and move: outside 50000: (") != std::string::npos,
                  c.reported)
            << out;
    }
}

TEST_F(NaviGenTest, TrianglesTouchingAtOneVertexStopGeneration)
{
    // A ring of cells without its centre and one corner: the cells (2, 1)
    // and (1, 2) of one mesh touch only at the vertex (600, 600).
    source("naviMeshBow", grid(3, 3, 300.0f, 0.0f, 0.0f, {{1, 1}, {2, 2}}));
    generate();
    EXPECT_EQ(lastFatal.rfind("$.pos = [600.0,600.0,0.0]\n\nnaviMesh generation: multiple boundary edges "
                              "conncected to single vertex\nev=",
                              0),
              0u)
        << lastFatal;
}

TEST_F(NaviGenTest, AFlatMeshNeedsNoSlopeFixAndAFoldedCornerGetsThinTriangles)
{
    {
        source("naviMeshFlat", grid(3, 3, 300.0f));
        const std::string out = generate();
        EXPECT_NE(out.find(", 0 xst, "), std::string::npos) << out;
    }
    TearDown();
    SetUp();
    // An L-shaped floor (reflex corner at (1000, 1000)) whose arm beyond
    // x = 1000 rises over a ridge: the fan around the corner bends.
    Corners k;
    auto quad = [&](ePoint3 a, ePoint3 b, ePoint3 c, ePoint3 d) { k.insert(k.end(), {a, b, c, a, c, d}); };
    const float r = 150.0f;
    quad(ePoint3(0, 0, 0), ePoint3(1000, 0, 0), ePoint3(1000, 1000, 0), ePoint3(0, 1000, 0));
    quad(ePoint3(1000, 0, 0), ePoint3(2000, 0, r), ePoint3(2000, 1000, r), ePoint3(1000, 1000, 0));
    quad(ePoint3(0, 1000, 0), ePoint3(1000, 1000, 0), ePoint3(1000, 2000, 0), ePoint3(0, 2000, 0));
    source("naviMeshL", k);
    const std::string out = generate();
    ASSERT_EQ(lastFatal, "<no fatal error>") << out;
    const std::smatch m = [&] {
        std::smatch s;
        std::regex_search(out, s, std::regex(", (\\d+) xst, "));
        return s;
    }();
    ASSERT_FALSE(m.empty()) << out;
    EXPECT_GE(std::stoi(m[1]), 1) << out;
    EXPECT_EQ(theNaviWorld._numInvertedTris, 0);
}

TEST_F(NaviGenTest, TablesFollowTheSurfacesAndSlopes)
{
    struct Case
    {
        int surface;
        int tables;
    };
    for (const Case& c : {Case{0, 1}, Case{22, 2}, Case{23, 4}, Case{24, 8}})
    {
        SCOPED_TRACE(c.surface);
        TearDown();
        SetUp();
        Corners k = grid(2, 1, 500.0f);
        Corners one;
        square(one, 3000, 0, 3500, 500);
        one.resize(3);
        source("naviMeshG", k);
        source("naviMeshOne", one, c.surface);
        generate();
        ASSERT_EQ(lastFatal, "<no fatal error>");
        EXPECT_EQ(theNaviWorld._numNaviTables, c.tables);
        // Every entry towards the other mesh is 255.
        for (int g = 0; g < c.tables; ++g)
            for (int i = 0; i < mesh(0)->_numTris; ++i)
                EXPECT_EQ(mesh(0)->_naviTables[g][i * mesh(0)->_tableWidth + mesh(1)->_firstNode], 255);
    }
}

TEST_F(NaviGenTest, EdgesNextToASteepTriangleAreCrossedOnlyDownhill)
{
    // A flat cell at z = 0 whose top edge meets a cell rising 500 over 400
    // (steeper than 40 degrees, still walkable).
    Corners k;
    square(k, 0, 0, 400, 400);
    k.insert(k.end(), {ePoint3(0, 400, 0), ePoint3(400, 400, 0), ePoint3(400, 800, 400), ePoint3(0, 400, 0),
                       ePoint3(400, 800, 400), ePoint3(0, 800, 400)});
    source("naviMeshRamp", k);
    generate();
    ASSERT_EQ(lastFatal, "<no fatal error>");
    ASSERT_EQ(theNaviWorld._meshes.count, 1);
    eNaviMesh* m = mesh(0);
    ASSERT_EQ(m->_numTris, 4);
    // Triangle 1 (flat, upper) borders triangle 2 (steep) along y = 400.
    const int up = eNaviWorld::findAdjTriIdxTo(m->_tris[1], 2);
    const int down = eNaviWorld::findAdjTriIdxTo(m->_tris[2], 1);
    ASSERT_GE(up, 0);
    ASSERT_GE(down, 0);
    EXPECT_FALSE(m->testEdge(1, up, 0));
    EXPECT_TRUE(m->testEdge(2, down, 0));
    EXPECT_EQ(m->_naviTables[0][1 * m->_tableWidth + 2], 255);
    EXPECT_EQ(m->_naviTables[0][2 * m->_tableWidth + 1], down);
}

namespace
{
// A random graph with three slots per node and node costs 1 or 10.
class RandomGraph : public eAdjacencyGraph
{
public:
    RandomGraph(int n, unsigned seed) : adj(size_t(n) * 3), cost(size_t(n))
    {
        std::mt19937 rng(seed);
        for (int i = 0; i < n; ++i)
        {
            cost[size_t(i)] = rng() % 4 == 0 ? 10 : 1;
            for (int k = 0; k < 3; ++k)
                adj[size_t(i) * 3 + size_t(k)] = rng() % 3 == 0 ? i : int(rng() % unsigned(n));
        }
    }
    int getNumNodes() override { return int(cost.size()); }
    int getNumAdjs(int) override { return 3; }
    int getAdj(int node, int k) override { return adj[size_t(node) * 3 + size_t(k)]; }
    int getTriCost(int node) override { return cost[size_t(node)]; }
    int getEdgeCost(int, int) override { return 0; }

    std::vector<int> adj, cost;
};

// The cost of the cheapest route s -> t by relaxing every edge until
// nothing changes: 1 for the first step, then the cost of each node left.
std::vector<int> bruteForceCosts(RandomGraph& g, int s)
{
    const int n = g.getNumNodes();
    const int inf = 1 << 30;
    std::vector<int> d(size_t(n), inf);
    for (int k = 0; k < 3; ++k)
        if (g.getAdj(s, k) != s)
            d[size_t(g.getAdj(s, k))] = 1;
    for (bool changed = true; changed;)
    {
        changed = false;
        for (int e = 0; e < n; ++e)
            if (e != s && d[size_t(e)] < inf)
                for (int k = 0; k < 3; ++k)
                {
                    const int a = g.getAdj(e, k);
                    if (a != e && a != s && d[size_t(e)] + g.getTriCost(e) < d[size_t(a)])
                    {
                        d[size_t(a)] = d[size_t(e)] + g.getTriCost(e);
                        changed = true;
                    }
                }
    }
    return d;
}
} // namespace

TEST(NaviTables, HeapSearchMatchesTheScanAndCheapestRoutes)
{
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        const int n = 2 + int(seed * 7 % 60);
        RandomGraph g(n, seed);
        g.genNaviTableLinear();
        const std::vector<uint8_t> linear(g.table(), g.table() + size_t(n) * size_t(n));
        g.genNaviTable();
        const std::vector<uint8_t> heap(g.table(), g.table() + size_t(n) * size_t(n));
        ASSERT_EQ(heap, linear) << "seed " << seed;
        // Every first step starts a cheapest route.
        for (int s = 0; s < n; ++s)
        {
            const std::vector<int> d = bruteForceCosts(g, s);
            for (int t = 0; t < n; ++t)
            {
                const int hop = g.getNaviTable(s, t);
                if (t == s || d[size_t(t)] >= (1 << 30))
                {
                    EXPECT_EQ(hop, 255) << seed << ": " << s << " -> " << t;
                    continue;
                }
                ASSERT_LT(hop, 3) << seed << ": " << s << " -> " << t;
                const int first = g.getAdj(s, hop);
                const int via = first == t ? 1 : 1 + g.getTriCost(first) + bruteForceCosts(g, first)[size_t(t)] - 1;
                EXPECT_EQ(via, d[size_t(t)]) << seed << ": " << s << " -> " << t;
            }
        }
    }
}

TEST_F(NaviGenTest, PortalsJoinMeshesAcrossWallsAndGaps)
{
    // Connected: two floors split by one steep triangle pair rising 100.
    {
        Corners k;
        square(k, 0, 0, 1000, 1000);
        k.insert(k.end(), {ePoint3(0, 1000, 0), ePoint3(1000, 1000, 0), ePoint3(1000, 1040, 100), ePoint3(0, 1000, 0),
                           ePoint3(1000, 1040, 100), ePoint3(0, 1040, 100)});
        square(k, 0, 1040, 1000, 2040, 100);
        source("naviMeshStep", k);
        const std::string out = generate();
        ASSERT_EQ(lastFatal, "<no fatal error>") << out;
        ASSERT_EQ(theNaviWorld._meshes.count, 2);
        ASSERT_GE(mesh(0)->_portals.count, 1);
        ASSERT_GE(mesh(1)->_portals.count, 1);
        EXPECT_EQ(mesh(0)->_portals[0]._toMesh, 1);
        EXPECT_EQ(mesh(1)->_portals[0]._toMesh, 0);
    }
    // Traced: two floors whose shrunk edges lie 200 apart, then 300.
    struct Case
    {
        float gap;
        bool portals;
    };
    for (const Case& c : {Case{200.0f, true}, Case{300.0f, false}})
    {
        SCOPED_TRACE(c.gap);
        TearDown();
        SetUp();
        Corners a, b;
        square(a, 0, 0, 1000, 1000);
        // The source gap is the shrunk gap less the two insets of 60.
        square(b, 0, 1000 + c.gap - 120.0f, 1000, 2000 + c.gap - 120.0f);
        source("naviMeshA", a);
        source("naviMeshB", b);
        generate();
        ASSERT_EQ(lastFatal, "<no fatal error>");
        ASSERT_EQ(theNaviWorld._meshes.count, 2);
        EXPECT_EQ(mesh(0)->_portals.count > 0, c.portals);
        EXPECT_EQ(mesh(1)->_portals.count > 0, c.portals);
        if (c.portals)
        {
            EXPECT_EQ(mesh(0)->_portals.count, 1); // the shorter of the two from one edge
            EXPECT_NEAR(mesh(0)->_portals[0]._toPt.y - mesh(0)->_portals[0]._fromPt.y, 200.0f, 1e-2f);
        }
    }
}

// The far-side search of a connected portal walks a wall strip depth first
// to a depth of 100; where the walls branch at each triangle and nothing
// beyond is in sight of the source edge, it must still end (this soup kept
// it walking every one of 2^100 paths, for minutes). As any soup does, it
// ends in meshes or in one of generation's fatal texts.
TEST_F(NaviGenTest, AFarSideSearchThroughBranchingWallsEnds)
{
    std::ifstream in(sourceDir() + "/fuzz/corpus/navi_gen/slow-portals.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 2436u);
    // As the target reads it: three 16-bit corners scaled by 8 and a surface
    // byte per triangle, over four sources (the rest in the last).
    const size_t tris = bytes.size() / 19, part = tris / 4;
    for (size_t s = 0; s < 4; ++s)
    {
        const size_t first = s * part, n = s < 3 ? part : tris - 3 * part;
        Corners c;
        for (size_t t = first; t < first + n; ++t)
            for (size_t k = 0; k < 3; ++k)
            {
                int16_t v[3];
                std::memcpy(v, bytes.data() + t * 19 + k * 6, sizeof v);
                c.push_back(ePoint3(float(v[0]) * 8.0f, float(v[1]) * 8.0f, float(v[2]) * 8.0f));
            }
        const std::string name = "naviMeshFuzz" + std::to_string(s);
        source(name.c_str(), c, (unsigned char)bytes[first * 19 + 18]);
    }
    const std::string out = generate();
    EXPECT_TRUE(lastFatal == "<no fatal error>" || lastFatal.find("naviMesh generation") != std::string::npos ||
                lastFatal.find("Too many") != std::string::npos)
        << lastFatal << out;
}

TEST_F(NaviGenTest, RoutesJumpFromMeshToMeshThroughPortalsAndJumpPoints)
{
    // Two floors whose shrunk edges face each other about 200 apart across
    // a ditch, the far one of the given surface.
    struct Case
    {
        int farSurface;
        bool slim; // asks with the slim passage open
        bool crosses;
    };
    for (const Case& c : {Case{0, false, true}, Case{NAVI_SURFACE_SLIM, false, false}, Case{NAVI_SURFACE_SLIM, true, true}})
    {
        SCOPED_TRACE(c.farSurface * 10 + c.slim);
        TearDown();
        SetUp();
        Corners a, b;
        square(a, 0, 0, 1000, 1000);
        square(b, 0, 1080, 1000, 2080);
        source("naviMeshSouth", a);
        source("naviMeshNorth", b, c.farSurface);
        generate();
        ASSERT_EQ(lastFatal, "<no fatal error>");
        ASSERT_EQ(theNaviWorld._meshes.count, 2);
        const ePoint3 from(300, 200, 0), to(700, 1800, 0);
        eWaypoint w;
        const bool more = theNaviWorld.genWaypointS(w, from, to, c.slim);
        EXPECT_EQ(theNaviWorld.isReachable(from, to, c.slim), c.crosses);
        EXPECT_EQ(more, c.crosses);
        if (!c.crosses)
        {
            EXPECT_EQ(w.jump, WAYPOINT_WALK);
            EXPECT_EQ(w.pos, from);
            continue;
        }
        // The jump starts on the near bank and lands on the far one, and
        // from the landing the goal is walked to.
        EXPECT_EQ(w.jump, WAYPOINT_JUMP);
        EXPECT_NEAR(w.pos.y, 940.0f, 1.0f);
        EXPECT_NEAR(w.target.y, c.farSurface ? 1125.0f : 1140.0f, 1.0f); // slim floors shrink by 45
        eWaypoint on;
        EXPECT_FALSE(theNaviWorld.genWaypointS(on, w.target, to, c.slim));
        EXPECT_EQ(on.jump, WAYPOINT_WALK);
        EXPECT_NEAR(on.pos.x, to.x, 1e-3f);
        EXPECT_NEAR(on.pos.y, to.y, 1e-3f);
        // The portal the route takes is marked, and so is the way back.
        for (int m = 0; m < 2; ++m)
        {
            bool used = false;
            for (const eNaviPortal& p : mesh(m)->_portals)
                used = used || p._used;
            EXPECT_TRUE(used) << m;
        }
    }

    // Floors 2000 apart: only a jump point joins them, one way.
    TearDown();
    SetUp();
    Corners a, b;
    square(a, 0, 0, 1000, 1000);
    square(b, 3000, 0, 4000, 1000, 100);
    source("naviMeshA", a);
    source("naviMeshB", b);
    place("JumpPoint1", ePoint3(800, 500, 0));
    place("JumpPoint1.Target", ePoint3(3200, 500, 100));
    generate();
    ASSERT_EQ(lastFatal, "<no fatal error>");
    ASSERT_EQ(mesh(0)->_springs.count, 1);
    eWaypoint w;
    EXPECT_TRUE(theNaviWorld.genWaypointS(w, ePoint3(200, 500, 0), ePoint3(3800, 500, 100), false));
    EXPECT_EQ(w.jump, WAYPOINT_JUMP);
    EXPECT_EQ(w.pos, mesh(0)->_springs[0]._fromPt);
    EXPECT_EQ(w.target, mesh(0)->_springs[0]._toPt);
    EXPECT_FALSE(theNaviWorld.isReachable(ePoint3(3800, 500, 100), ePoint3(200, 500, 0), false));
}

TEST(NaviPortals, JumpRules)
{
    struct Case
    {
        float dz, dxy;
        bool traced;
    };
    const Case traced[] = {{421, 0, false},   {400, 700, true},  {400, 750, false}, {0, 1050, true},
                           {0, 1051, false},  {-500, 299, true}, {-500, 400, false}};
    for (const Case& c : traced)
        EXPECT_EQ(eNaviWorld::canJumpFromPtToPtTP(ePoint3(0, 0, 0), ePoint3(c.dxy, 0, c.dz)), c.traced)
            << c.dz << " over " << c.dxy;
    EXPECT_TRUE(eNaviWorld::canJumpFromPtToPtCP(ePoint3(0, 0, 0), ePoint3(299, 0, 409), false));
    EXPECT_FALSE(eNaviWorld::canJumpFromPtToPtCP(ePoint3(0, 0, 0), ePoint3(299, 0, 410), false));
    EXPECT_TRUE(eNaviWorld::canJumpFromPtToPtCP(ePoint3(0, 0, 0), ePoint3(299, 0, 410), true));
    EXPECT_FALSE(eNaviWorld::canJumpFromPtToPtCP(ePoint3(0, 0, 0), ePoint3(300, 0, 31), false));
    EXPECT_TRUE(eNaviWorld::canJumpFromPtToPtCP(ePoint3(0, 0, 0), ePoint3(5000, 0, 30), false));
}

TEST_F(NaviGenTest, JumpPointsBecomeLinksWhenTheirEndsLieOnTheMeshes)
{
    Corners a, b;
    square(a, 0, 0, 1000, 1000);
    square(b, 3000, 0, 4000, 1000, 100);
    source("naviMeshA", a);
    source("naviMeshB", b);
    struct Case
    {
        const char* from;
        ePoint3 at;
        const char* to;
        bool link;
        const char* report;
    };
    const Case cases[] = {
        {"JumpPoint3", ePoint3(500, 500, 150), "JumpPoint3.Target", true, ""},
        {"JumpPoint4", ePoint3(500, 500, 0), "jumppoint4.Target", false, ""},
        {"jumppoint5", ePoint3(500, 500, 0), "jumppoint5.Target", false, ""},
        // The clamp keeps points 0.5 inside the shrunk edge at y = 940.
        {"JumpPoint6", ePoint3(500, 940.002f, 0), "JumpPoint6.Target", false,
         "JumpPoint 'JumpPoint6' outside naviMesh (dxy=0.502, max=0.001).\n"},
        {"JumpPoint7", ePoint3(500, 500, 250), "JumpPoint7.Target", false,
         "JumpPoint 'JumpPoint7' outside naviMesh (dz=-250.0, max=200.0).\n"},
    };
    for (const Case& c : cases)
    {
        place(c.from, c.at);
        place(c.to, ePoint3(3500, 500, 100));
    }
    const std::string out = generate();
    ASSERT_EQ(lastFatal, "<no fatal error>") << out;
    EXPECT_NE(out.find("0+3+0 s+j+t"), std::string::npos) << out;
    ASSERT_EQ(mesh(0)->_springs.count, 1) << out;
    const eNaviSpring& s = mesh(0)->_springs[0];
    EXPECT_EQ(std::string(s._name.c_str()), "JumpPoint3");
    EXPECT_EQ(s._jump, WAYPOINT_JUMP);
    EXPECT_EQ(s._toMesh, 1);
    EXPECT_NEAR(s._fromPt.z, 0.0f, 1e-3f); // dropped onto the mesh
    for (const Case& c : cases)
        if (*c.report)
        {
            EXPECT_NE(out.find(c.report), std::string::npos) << c.from << ": " << out;
        }
    // One blank line before the first off-mesh report.
    EXPECT_NE(out.find(" slt\nJumpPoint 'JumpPoint6'"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n\n\nJumpPoint 'JumpPoint7'"), std::string::npos) << out;
}

namespace
{
// A disc of scripts for the spring actors: the root classes and the spring
// class "springTrunk2".
struct SpringScripts
{
    RestoreDiscRoot restoreRoot;
    std::string root = makeTempDir("navisprings");

    SpringScripts()
    {
        writeTestFile(root + "/media/scripts/actor.def", "actor Actor {\n    int _id\n}\n");
        writeTestFile(root + "/media/scripts/object.def", "class Object {\n}\n");
        writeTestFile(root + "/media/springtrunk2.def", "actor springTrunk2 {\n}\n");
        discSetRoot(root.c_str());
        eFS::shutdown();
        theFactory.purge();
        Context::freeStaticData();
    }
    ~SpringScripts()
    {
        theFactory.purge();
        Context::freeStaticData();
        eFS::shutdown();
    }
};
} // namespace

// Spring actors (of the class "springTrunk2" or one derived from it) with a
// node named after them plus ".Target" become kind-2 links; an actor
// archived with the level, whose script is known by its path alone, is
// compiled to be asked. A missing target is warned of only in multiplayer,
// after one blank line; a take-off point off the meshes is named as a
// spring's.
TEST_F(NaviGenTest, SpringActorsBecomeKindTwoLinks)
{
    SpringScripts scripts;
    Corners a;
    square(a, 0, 0, 1000, 1000);
    struct Case
    {
        const char* name;
        const char* script; // a path or an inline source, compiled at collection
        ePoint3 at;
        bool target;
        bool link;
    };
    const Case cases[] = {
        {"spring01", "springTrunk2.def", ePoint3(300, 300, 0), true, true},
        {"spring02", "?actor Trunk2 extends springTrunk2 {\n}\n", ePoint3(400, 300, 0), true, true},
        {"other03", "?actor Other {\n}\n", ePoint3(500, 300, 0), true, false},
        {"spring04", "springTrunk2.def", ePoint3(600, 300, 0), false, false},
        {"spring05", "springTrunk2.def", ePoint3(700, 300, 0), false, false},
        {"spring06", "springTrunk2.def", ePoint3(1500, 500, 0), true, false},
    };
    for (bool mp : {false, true})
    {
        SCOPED_TRACE(mp ? "multiplayer" : "single player");
        TearDown();
        SetUp();
        source("naviMeshA", a);
        std::vector<Actor*> actors;
        for (const Case& c : cases)
        {
            Actor* actor = new Actor();
            actor->setName(eString(c.name));
            actor->scriptPath = eString(c.script);
            actor->worldSRP.position = c.at;
            scene->attachChild(actor, -1);
            actors.push_back(actor);
            if (c.target)
                place((std::string(c.name) + ".Target").c_str(), ePoint3(c.at.x, 700, 50));
        }
        // The first one is loaded already, as a placed actor is.
        actors[0]->reloadScript();
        theGame.setMPMode(mp);
        const std::string out = generate();
        theGame.setMPMode(false);
        ASSERT_EQ(lastFatal, "<no fatal error>") << out;
        EXPECT_NE(out.find("3+0+0 s+j+t"), std::string::npos) << out; // spring06 is dropped later
        ASSERT_EQ(mesh(0)->_springs.count, 2) << out;
        for (int i = 0; i < 2; ++i)
        {
            const eNaviSpring& s = mesh(0)->_springs[i];
            EXPECT_EQ(std::string(s._name.c_str()), cases[i].name);
            EXPECT_EQ(s._jump, WAYPOINT_SPRING);
            EXPECT_EQ(s._toMesh, 0);
            EXPECT_NEAR(s._toPt.z, 0.0f, 1e-3f); // dropped onto the mesh
        }
        EXPECT_EQ(std::string(actors[1]->script->name.c_str()), "Trunk2");
        EXPECT_EQ(std::string(actors[2]->script->name.c_str()), "Other");
        EXPECT_NE(out.find("SpringStart 'spring06' outside naviMesh (dxy="), std::string::npos) << out;
        const char* missing = "WARNING: JumpPointTarget/SpringTarget 'spring04.Target' not found.\n";
        EXPECT_EQ(out.find(missing) != std::string::npos, mp) << out;
        EXPECT_EQ(countOf(out, "' not found.\n"), mp ? 2 : 0) << out;
        // One blank line before the first warning of the collection.
        if (mp)
        {
            const std::string plain = std::regex_replace(out, std::regex("\x1b\\[[0-9;]*m"), "");
            EXPECT_NE(plain.find("theNaviWorld_genData:   \nWARNING: JumpPointTarget/SpringTarget 'spring04.Target' "
                                 "not found.\nWARNING: JumpPointTarget/SpringTarget 'spring05.Target' not found.\n"),
                      std::string::npos)
                << plain;
        }
        for (Actor* actor : actors)
            scene->detachChild(actor);
    }
}

TEST_F(NaviGenTest, UntrustedGeometryStopsAtTheLimits)
{
    auto islands = [](int n) {
        Corners c;
        for (int i = 0; i < n; ++i)
            c.insert(c.end(), {ePoint3(float(i) * 300.0f, 0, 0), ePoint3(float(i) * 300.0f + 200.0f, 0, 0),
                               ePoint3(float(i) * 300.0f, 200.0f, 0)});
        return c;
    };
    struct Case
    {
        const char* name;
        Corners corners;
        const char* fatal;
    };
    Corners many = grid(64, 32, 10.0f); // 4,096 triangles
    many.insert(many.end(), {ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0)});
    Corners twoGrids = grid(33, 16, 100.0f);
    const Corners second = grid(33, 16, 100.0f, 0.0f, 5000.0f);
    twoGrids.insert(twoGrids.end(), second.begin(), second.end());
    const Case cases[] = {
        {"4097 triangles", many, "Too many triangles in all source meshes: 4097 (MAX_SOURCE_TRIS = 4096)."},
        {"2112 walkable triangles", twoGrids, "Too many naviTris 2112. (MAX_TRIS = 2048)."},
        {"255 islands", islands(255), "Too many navi meshes (255, max 254)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        source("naviMeshBig", c.corners);
        generate();
        EXPECT_EQ(lastFatal.find(c.fatal) != std::string::npos, true) << lastFatal;
    }
}

TEST_F(NaviGenTest, TooManySourceMeshesStop)
{
    for (int i = 0; i < 257; ++i)
    {
        Corners k;
        square(k, float(i) * 200.0f, 0, float(i) * 200.0f + 100.0f, 100.0f);
        source("naviMeshMany", k);
    }
    generate();
    EXPECT_NE(lastFatal.find("Too many navi source meshes (257, max 256)."), std::string::npos) << lastFatal;
}

TEST_F(NaviGenTest, RandomSoupsGiveMeshesOrAFatalText)
{
    // Corners snapped to a coarse grid, so that welding joins many edges,
    // with random heights: every kind of wall, fan and non-manifold edge.
    const char* known[] = {"naviMesh generation", "Too many", "$.pos = ["};
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        std::mt19937 rng(seed);
        Corners c;
        const int n = 20 + int(rng() % 200);
        for (int i = 0; i < n * 3; ++i)
            c.push_back(ePoint3(float(rng() % 5) * 300.0f, float(rng() % 5) * 300.0f, float(rng() % 3) * 80.0f));
        source("naviMeshSoup", c, seed % 5 == 0 ? 22 : 0);
        const std::string out = generate();
        if (lastFatal == "<no fatal error>")
        {
            for (eNaviMesh* m : theNaviWorld._meshes)
                ASSERT_LE(m->_firstNode + m->_numTris, m->_tableWidth);
            continue;
        }
        bool recognised = false;
        for (const char* k : known)
            recognised = recognised || lastFatal.find(k) != std::string::npos;
        EXPECT_TRUE(recognised) << lastFatal;
    }
}

TEST_F(NaviGenTest, TheWalkAroundAnOutlineVertexStopsAfterSixteenTriangles)
{
    // A half disc of n triangles around its centre, which lies on the
    // outline: the corner's own triangle and n - 1 more are walked.
    struct Case
    {
        int n;
        const char* fatal;
    };
    for (const Case& c : {Case{17, "<no fatal error>"},
                          Case{18, "Too many tris connected to boundary manifold vertex (MAX_BV_TRIS = 16)."}})
    {
        SCOPED_TRACE(c.n);
        TearDown();
        SetUp();
        Corners k;
        for (int i = 0; i < c.n; ++i)
        {
            const float a0 = 3.14159265f * float(i) / float(c.n), a1 = 3.14159265f * float(i + 1) / float(c.n);
            k.insert(k.end(), {ePoint3(0, 0, 0), ePoint3(3000.0f * std::cos(a0), 3000.0f * std::sin(a0), 0),
                               ePoint3(3000.0f * std::cos(a1), 3000.0f * std::sin(a1), 0)});
        }
        source("naviMeshFan", k);
        const std::string out = generate();
        EXPECT_NE(lastFatal.find(c.fatal), std::string::npos) << lastFatal << out;
    }
}

TEST_F(NaviGenTest, AWallTriangleCollapsedOntoTheOutlineStopsGeneration)
{
    // After welding, the wall's third corner is the floor's own corner.
    Corners k;
    square(k, 0, 0, 1000, 1000);
    k.insert(k.end(), {ePoint3(1000, 0, 0), ePoint3(0, 0, 0), ePoint3(1000.5f, 0, 0)});
    source("naviMeshWeld", k);
    const std::string out = generate();
    EXPECT_EQ(lastFatal.rfind("$.pos = [1000.0, 0.0, 0.0]\n\nnaviMesh generation: Wall triangle (b._wi=", 0), 0u)
        << lastFatal;
    EXPECT_NE(lastFatal.find(") degenerated. Please use WELD op.\n\n\n"), std::string::npos) << lastFatal;
    EXPECT_NE(out.find("\n\n$.pos = [1000.0, 0.0, 0.0]\n\n\n"), std::string::npos) << out;
}

TEST_F(NaviGenTest, PortalCleanUpKeepsTheShortestPerEdgeAndNoneFromSlopes)
{
    // The ramp of the downhill test: triangles 2 and 3 are steep.
    Corners k;
    square(k, 0, 0, 400, 400);
    k.insert(k.end(), {ePoint3(0, 400, 0), ePoint3(400, 400, 0), ePoint3(400, 800, 400), ePoint3(0, 400, 0),
                       ePoint3(400, 800, 400), ePoint3(0, 800, 400)});
    source("naviMeshRamp", k);
    generate();
    ASSERT_EQ(lastFatal, "<no fatal error>");
    eNaviMesh* m = mesh(0);
    ASSERT_TRUE(m->testTriSloping(2));
    ASSERT_FALSE(m->testTriSloping(0));
    auto portal = [](int fromTri, int fromEdge, float length) {
        eNaviPortal p{};
        p._fromTri = fromTri;
        p._fromEdge = fromEdge;
        p._fromPt = ePoint3(0, 0, 0);
        p._toPt = ePoint3(length, 0, 0);
        return p;
    };
    m->_portals.empty();
    for (const eNaviPortal& p : {portal(0, 0, 100), portal(2, 1, 5), portal(0, 0, 50), portal(1, 1, 10),
                                 portal(1, 1, 10), portal(0, 1, 70)})
        m->_portals.add(p);
    theNaviWorld.optimizePortals();
    std::vector<std::string> kept;
    for (const eNaviPortal& p : m->_portals)
        kept.push_back(std::to_string(p._fromTri) + "/" + std::to_string(p._fromEdge) + ":" +
                       std::to_string(int(p._toPt.x)));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"0/0:50", "0/1:70", "1/1:10"}));
}

// Geometry a fuzzer found (107 triangles over four sources and a jump
// point, read as the navigation-generation fuzz target reads its input):
// a triangle's neighbour falls outside its mesh, and the next-hop tables
// read it as a triangle of the mesh. The edge is closed like a border, and
// generation ends in meshes or one of its fatal texts.
TEST_F(NaviGenTest, ANeighbourOutsideItsMeshClosesTheEdge)
{
    std::ifstream in(sourceDir() + "/tests/game/ai/data/navi_gen_foreign_neighbour.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 2050u);
    const size_t kTriBytes = 19;
    const size_t tris = bytes.size() / kTriBytes, part = tris / 4;
    auto at = [&](size_t i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + i, 2);
        return float(v) * 8.0f;
    };
    for (size_t s = 0; s < 4; ++s)
    {
        const size_t first = s * part, n = s < 3 ? part : tris - 3 * part;
        Corners c;
        for (size_t t = first; t < first + n; ++t)
            for (size_t k = 0; k < 3; ++k)
            {
                const size_t p = t * kTriBytes + k * 6;
                c.emplace_back(at(p), at(p + 2), at(p + 4));
            }
        const std::string name = "naviMeshFuzz" + std::to_string(s);
        source(name.c_str(), c, uint8_t(bytes[first * kTriBytes + kTriBytes - 1]));
    }
    place("JumpPoint1", ePoint3(at(0), at(2), 0.0f));
    place("JumpPoint1.Target", ePoint3(at(6), at(8), 0.0f));
    const std::string out = generate();
    EXPECT_TRUE(theNaviWorld._meshes.count > 0 || !lastFatal.empty()) << out;
}
