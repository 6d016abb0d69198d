// The box tree: its shape (n - 1 nodes, every triangle in one leaf, the
// middle cut when a split puts everything on one side), localize at and
// beyond the box, and the tree search against the linear one, also for a
// tree deeper than the search stack.
#include "game/ai/NaviFixtures.h"

#include "engine/core/Random.h"
#include "engine/scene/GeoArray.h"
#include "support/TestSupport.h"

#include <cstring>
#include <random>
#include <set>

namespace
{
// A mesh of free triangles (no boundaries: each edge leads to the next
// triangle) over the given corners, triangle i at height heights(i).
eRef<eNaviMesh> looseMesh(const std::vector<std::array<ePoint3, 3>>& tris)
{
    eRef<eNaviMesh> m = new eNaviMesh();
    const int n = int(tris.size());
    m->_vertices = new e3fXArray(3 * n);
    m->_numTris = n;
    m->_tris = new eNaviTri[size_t(n)]();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
        {
            m->_vertices->items[3 * i + k] = tris[size_t(i)][size_t(k)];
            m->_tris[i].ia[k] = int16_t(3 * i + k);
            m->_tris[i].at[k] = int16_t(n > 1 ? (i + 1) % n : 0);
            if (n == 1)
            {
                // Its own neighbour all round: boundaries without corner
                // lines, which reach nowhere outside.
                eNaviBoundary b{};
                b._a = k;
                b._b = (k + 1) % 3;
                b._tri = 0;
                b._edge = k;
                b._prev = b._next = b._wi = -1;
                m->_tris[0].ib[k] = uint16_t(m->_boundaries.add(b));
            }
        }
    return m;
}

// Walks the tree: nodes reached, depth, and how often each triangle is a leaf.
void walk(const eNaviAbbTree& t, int n, int& nodes, int& depth, std::vector<int>& leaves)
{
    leaves.assign(size_t(n), 0);
    nodes = depth = 0;
    std::vector<std::pair<int, int>> todo{{0, 1}};
    while (!todo.empty())
    {
        auto [code, d] = todo.back();
        todo.pop_back();
        depth = std::max(depth, d);
        if (code & eNaviAbbTree::LEAF)
        {
            ++leaves[size_t(code & ~eNaviAbbTree::LEAF)];
            continue;
        }
        ++nodes;
        todo.push_back({t._nodes[code]._first, d + 1});
        todo.push_back({t._nodes[code]._second, d + 1});
    }
}
} // namespace

TEST(NaviAbbTree, EveryTriangleInOneLeaf)
{
    std::mt19937 rnd(7);
    std::uniform_real_distribution<float> at(-5000.0f, 5000.0f), size(1.0f, 400.0f);
    for (int n : {2, 3, 17, 500, 2048})
    {
        SCOPED_TRACE(n);
        std::vector<std::array<ePoint3, 3>> tris;
        for (int i = 0; i < n; ++i)
        {
            const ePoint3 a(at(rnd), at(rnd), 0.0f);
            tris.push_back({a, a + ePoint3(size(rnd), 0, 0), a + ePoint3(0, size(rnd), 0)});
        }
        eRef<eNaviMesh> m = looseMesh(tris);
        m->_abbTree.build(m);
        int nodes = 0, depth = 0;
        std::vector<int> leaves;
        walk(m->_abbTree, n, nodes, depth, leaves);
        EXPECT_EQ(nodes, n - 1);
        EXPECT_EQ(std::set<int>(leaves.begin(), leaves.end()), std::set<int>{1});
        const char* why = nullptr;
        EXPECT_TRUE(m->_abbTree.isValid(n, why));
    }
}

TEST(NaviAbbTree, OneSidedSplitCutsInTheMiddle)
{
    // Four equal triangles: every centre falls on the threshold's side.
    const std::array<ePoint3, 3> t = {ePoint3(0, 0, 0), ePoint3(100, 0, 0), ePoint3(0, 100, 0)};
    eRef<eNaviMesh> m = looseMesh({t, t, t, t});
    m->_abbTree.build(m);
    const eNaviAbbNode* nodes = m->_abbTree._nodes;
    // (0 + 3) / 2 = 1: two leaves each side, so both children are nodes.
    EXPECT_EQ(nodes[0]._first, 1);
    EXPECT_EQ(nodes[0]._second, 2);
    EXPECT_TRUE(nodes[1]._first & eNaviAbbTree::LEAF);
    EXPECT_TRUE(nodes[2]._second & eNaviAbbTree::LEAF);
    // A single triangle has no nodes.
    eRef<eNaviMesh> one = looseMesh({t});
    one->_abbTree.build(one);
    EXPECT_EQ(one->_abbTree._nodes, nullptr);
    EXPECT_EQ(one->_abbTree._box.min.x, -8.0f);
    EXPECT_EQ(one->_abbTree._box.max.y, 108.0f);
}

TEST(NaviAbbTree, TooManyTriangles)
{
    const std::array<ePoint3, 3> t = {ePoint3(0, 0, 0), ePoint3(100, 0, 0), ePoint3(0, 100, 0)};
    eRef<eNaviMesh> m = looseMesh(std::vector<std::array<ePoint3, 3>>(2049, t));
    EXPECT_FATAL(m->_abbTree.build(m), "Too many tris (2049) in NaviAbbTree; (E_MAX_NAVI_ABB_TREE_TRIS = 2048).");
}

TEST(NaviAbbTree, Localize)
{
    const std::array<ePoint3, 3> t = {ePoint3(0, 0, 0), ePoint3(10000, 0, 0), ePoint3(0, 10000, 0)};
    eRef<eNaviMesh> m = looseMesh({t});
    m->_abbTree.build(m);
    const eBox3& box = m->_abbTree._box;
    const float width = box.max.x - box.min.x;
    unsigned short q[2] = {1, 1};
    EXPECT_TRUE(m->_abbTree.localize(q, box.min));
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);
    EXPECT_TRUE(m->_abbTree.localize(q, box.max));
    EXPECT_EQ(q[0], 65535);
    // Truncation maps less than one step outside onto 0: only a point more
    // than width / 65535 beyond the box fails.
    EXPECT_TRUE(m->_abbTree.localize(q, box.min - ePoint3(0.001f, 0, 0)));
    EXPECT_FALSE(m->_abbTree.localize(q, box.min - ePoint3(2.0f * width / 65535.0f, 0, 0)));
    EXPECT_FALSE(m->_abbTree.localize(q, box.max + ePoint3(0, 2.0f * width / 65535.0f, 0)));
    EXPECT_FALSE(m->_abbTree.localize(q, ePoint3(1e30f, 0, 0)));
}

// Random points around the mesh (within 300 of its extent, so inside the
// reach of every boundary's box) clamp onto the same point of the same
// triangle by the tree and by the linear search. (The nearest point of an
// edge is a candidate for points anywhere, so with nearestOnEdge a boundary
// whose box misses the point can still win the linear search.)
TEST_F(NaviWorldTest, TreeClampEqualsLinearClamp)
{
    NaviCacheModel m;
    m.tables = 1;
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j)
            if ((i - 6) * (i - 6) + (j - 4) * (j - 4) < 26 && !(i == 6 && j == 4))
                cells.push_back({i, j});
    addCells(m, "naviMeshRing", cells, 90);
    for (size_t i = 0; i < m.vertices.size(); ++i)
        m.vertices[i].z = float((i * 37) % 11) * 3.0f; // an uneven ground
    load(m);
    eNaviMesh* ring = mesh(0);
    std::mt19937 rnd(3);
    std::uniform_real_distribution<float> x(-300, 1380), y(-300, 1110), z(-50, 80);
    for (int i = 0; i < 2000; ++i)
    {
        const ePoint3 p(x(rnd), y(rnd), z(rnd));
        ePoint3 a, b;
        const int ta = ring->moveToBoundaryLog(a, p, 7, false);
        const int tb = ring->moveToBoundaryLin(b, p, 7, false);
        ASSERT_EQ(ta, tb) << p;
        ASSERT_EQ(a, b) << p;
    }
}

// Nested triangles peel off one leaf per level: a tree 2047 deep, beyond the
// 512 entries of the search stack. The search still answers as the linear
// one does.
TEST(NaviAbbTree, TreeDeeperThanTheStackClampsLinearly)
{
    std::vector<std::array<ePoint3, 3>> tris;
    for (int i = 0; i < 2048; ++i)
    {
        const float s = 100.0f + 10.0f * float(i);
        const float h = float(i) * 0.01f;
        tris.push_back({ePoint3(0, 0, h), ePoint3(s, 0, h), ePoint3(0, s, h)});
    }
    eRef<eNaviMesh> m = looseMesh(tris);
    m->_abbTree.build(m);
    int nodes = 0, depth = 0;
    std::vector<int> leaves;
    walk(m->_abbTree, 2048, nodes, depth, leaves);
    EXPECT_GT(depth, 512);
    for (const ePoint3& p : {ePoint3(30, 30, 100), ePoint3(5000, 5000, 0), ePoint3(20000, 10, -3)})
    {
        ePoint3 a, b;
        EXPECT_EQ(m->moveToBoundaryLog(a, p, 7, false), m->moveToBoundaryLin(b, p, 7, false));
        EXPECT_EQ(a, b);
    }
}
