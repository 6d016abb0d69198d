// The next-hop tables of generated navigation meshes: the all-pairs search
// of eAdjacencyGraph, the triangle graph of one set of open passages (the
// triangles' edges, and the portals and springs that jump from triangle to
// triangle), the edge rule (slopes only downhill) and the world's table
// builder.
#include "game/ai/navi/AdjacencyGraph.h"

#include "game/ai/navi/NaviGenStages.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/GeoArray.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <queue>
#include <vector>

namespace
{
constexpr uint16_t UNREACHED = 0xFFFE, SETTLED = 0xFFFF;
constexpr int MAX_TRIS = 2048;
} // namespace

eAdjacencyGraph::~eAdjacencyGraph()
{
    deleteNaviTable();
}

void eAdjacencyGraph::allocate()
{
    deleteNaviTable();
    _width = getNumNodes();
    _table = new uint8_t[size_t(_width) * size_t(_width) + 1];
}

void eAdjacencyGraph::setNaviTable(int from, int to, int value)
{
    _table[size_t(from) * size_t(_width) + size_t(to)] = uint8_t(value);
}

int eAdjacencyGraph::getNaviTable(int from, int to) const
{
    return _table[size_t(from) * size_t(_width) + size_t(to)];
}

void eAdjacencyGraph::deleteNaviTable()
{
    delete[] _table;
    _table = nullptr;
}

template <class Improved>
void eAdjacencyGraph::settle(int s, int e, std::vector<uint16_t>& dist, Improved improved)
{
    const uint16_t m = uint16_t(dist[size_t(e)] + getTriCost(e));
    dist[size_t(e)] = SETTLED;
    const int adjs = getNumAdjs(e);
    for (int k = 0; k < adjs; ++k)
    {
        const int a = getAdj(e, k);
        if (a == e)
            continue;
        const uint16_t p = uint16_t(m + getEdgeCost(e, k));
        if (dist[size_t(a)] != SETTLED && dist[size_t(a)] > p)
        {
            dist[size_t(a)] = p;
            setNaviTable(s, a, getNaviTable(s, e));
            improved(p, a);
        }
    }
}

void eAdjacencyGraph::genNaviTable()
{
    allocate();
    const int n = _width;
    std::vector<uint16_t> dist(static_cast<size_t>(n));
    using Entry = std::pair<uint16_t, int>; // (distance, node): ties settle the lower node first
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    for (int s = 0; s < n; ++s)
    {
        std::fill(dist.begin(), dist.end(), UNREACHED);
        std::memset(_table + size_t(s) * size_t(n), 255, size_t(n));
        dist[size_t(s)] = SETTLED;
        const int adjs = getNumAdjs(s);
        for (int k = 0; k < adjs; ++k)
        {
            const int a = getAdj(s, k);
            if (a == s)
                continue;
            dist[size_t(a)] = 1;
            setNaviTable(s, a, k);
        }
        for (int a = 0; a < n; ++a)
            if (dist[size_t(a)] == 1)
                heap.emplace(uint16_t(1), a);
        while (!heap.empty())
        {
            const auto [d, e] = heap.top();
            heap.pop();
            if (dist[size_t(e)] != d)
                continue; // settled, or a later improvement is queued
            settle(s, e, dist, [&](uint16_t p, int a) { heap.emplace(p, a); });
        }
    }
}

void eAdjacencyGraph::genNaviTableLinear()
{
    allocate();
    const int n = _width;
    std::vector<uint16_t> dist(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s)
    {
        std::fill(dist.begin(), dist.end(), UNREACHED);
        std::memset(_table + size_t(s) * size_t(n), 255, size_t(n));
        dist[size_t(s)] = SETTLED;
        for (int k = 0; k < getNumAdjs(s); ++k)
        {
            const int a = getAdj(s, k);
            if (a != s)
            {
                dist[size_t(a)] = 1;
                setNaviTable(s, a, k);
            }
        }
        for (;;)
        {
            int e = 0;
            for (int i = 1; i < n; ++i)
                if (dist[size_t(i)] < dist[size_t(e)])
                    e = i;
            if (n == 0 || dist[size_t(e)] >= UNREACHED)
                break;
            settle(s, e, dist, [](uint16_t, int) {});
        }
    }
}

namespace
{
// The triangles of all meshes as one graph for one graph id. Slots 0..2
// are a triangle's edges; slot 3 + p is portal p of its mesh and slot
// 3 + P + s spring s (P portals), as the tables number them, each open
// only from the triangle it starts in, so that routes jump from mesh to
// mesh the way the stored tables do.
class eNaviMetaGraph : public eAdjacencyGraph
{
public:
    struct Node
    {
        uint16_t adj[3];
        uint8_t cost;
        uint8_t numAdjs; // 3, or one past the last slot of a jump out of it
        int16_t mesh;
    };
    struct Exit
    {
        int fromTri;
        int to; // the global node it lands on; -1 never taken
    };

    explicit eNaviMetaGraph(int n) : nodes(size_t(n)) {}
    int getNumNodes() override { return int(nodes.size()); }
    int getNumAdjs(int node) override { return nodes[size_t(node)].numAdjs; }
    int getAdj(int node, int k) override
    {
        const Node& n = nodes[size_t(node)];
        if (k < 3)
            return n.adj[k];
        const Exit& e = exits[size_t(n.mesh)][size_t(k - 3)];
        return e.to >= 0 && e.fromTri == node - firstNode[size_t(n.mesh)] ? e.to : node;
    }
    int getTriCost(int node) override { return nodes[size_t(node)].cost; }
    int getEdgeCost(int, int) override { return 0; }

    std::vector<Node> nodes;
    std::vector<std::vector<Exit>> exits; // per mesh, by slot − 3
    std::vector<int> firstNode;           // per mesh
};

// The highest table value that names a slot (255 is "no route").
constexpr int MAX_SLOT = 254;
} // namespace

bool eNaviMesh::testTriSloping(int tri) const
{
    const eNaviTri& t = _tris[tri];
    return t.surfaceType == NAVI_SURFACE_SWAMP_FLOOR || eNaviWorld::getPlane(t, _vertices).n.z < NAVI_SLOPE_NORMAL_Z;
}

bool eNaviMesh::testEdge(int tri, int k, int graphId) const
{
    const int nb = _tris[tri].at[k];
    if (!testSurfaceTypes(_tris[tri], _tris[nb], graphId))
        return false;
    if (!testTriSloping(tri) && !testTriSloping(nb))
        return true;
    const eNaviTri& t = _tris[tri];
    const ePoint3 e = vertex(t.ia[(k + 1) % 3]) - vertex(t.ia[k]);
    const ePoint3 s = eNaviWorld::getPlane(t, _vertices).n + eNaviWorld::getPlane(_tris[nb], _vertices).n;
    return cross(e, s).z < 0.0f;
}

void eNaviWorld::buildMetaGraph()
{
    int bits = 0;
    int total = 0;
    for (eNaviMesh* m : _meshes)
    {
        for (int i = 0; i < m->_numTris; ++i)
            bits |= eNaviMesh::getGraphBitFromPP8(m->_tris[i].surfaceType);
        total += m->_numTris;
    }
    _numNaviTables = (bits & 4) ? 8 : (bits & 2) ? 4 : (bits & 1) ? 2 : 1;
    char line[32];
    std::snprintf(line, sizeof line, ", %ix nt", _numNaviTables);
    logStream() << line << std::flush;

    int first = 0;
    for (eNaviMesh* m : _meshes)
    {
        m->_firstNode = first;
        if (first + m->_numTris > MAX_TRIS)
            errorf("Too many naviTris %i. (MAX_TRIS = %i).", first + m->_numTris, MAX_TRIS);
        first += m->_numTris;
    }
    const int numMeshes = _meshes.count;
    auto meshAt = [&](int idx) -> eNaviMesh* {
        for (eNaviMesh* m : _meshes)
            if (m->meshIdx == idx)
                return m;
        return nullptr;
    };
    for (eNaviMesh* m : _meshes)
        for (eNaviPortal& p : m->_portals)
            p._used = 0;
    for (int g = 0; g < _numNaviTables; ++g)
    {
        eNaviMetaGraph graph(total);
        graph.exits.resize(size_t(numMeshes));
        graph.firstNode.resize(size_t(numMeshes));
        for (int mi = 0; mi < numMeshes; ++mi)
        {
            eNaviMesh* m = _meshes[mi];
            graph.firstNode[size_t(mi)] = m->_firstNode;
            std::vector<eNaviMetaGraph::Exit>& exits = graph.exits[size_t(mi)];
            // A jump is a way out of its triangle when it lands on a
            // triangle of a known mesh that the passages let it enter; one
            // whose slot the table cannot name is never taken.
            auto add = [&](int fromTri, int toMesh, int toTri) {
                eNaviMesh* to = meshAt(toMesh);
                const bool ok = 3 + int(exits.size()) <= MAX_SLOT && fromTri >= 0 && fromTri < m->_numTris && to &&
                                toTri >= 0 && toTri < to->_numTris &&
                                eNaviMesh::testSurfaceTypes(m->_tris[fromTri], to->_tris[toTri], g);
                exits.push_back({fromTri, ok ? to->_firstNode + toTri : -1});
            };
            for (const eNaviPortal& p : m->_portals)
                add(p._fromTri, p._toMesh, p._toTri);
            for (const eNaviSpring& s : m->_springs)
                add(s._fromTri, s._toMesh, s._toTri);
        }
        for (int mi = 0; mi < numMeshes; ++mi)
        {
            eNaviMesh* m = _meshes[mi];
            for (int i = 0; i < m->_numTris; ++i)
            {
                eNaviMetaGraph::Node& node = graph.nodes[size_t(m->_firstNode + i)];
                const eNaviTri& t = m->_tris[i];
                for (int k = 0; k < 3; ++k)
                {
                    // A neighbour outside the mesh (a damaged or hostile
                    // level's geometry) closes the edge like a border.
                    const int nb = t.at[k];
                    const bool closed = nb == i || nb < 0 || nb >= m->_numTris || !m->testEdge(i, k, g);
                    node.adj[k] = uint16_t(m->_firstNode + (closed ? i : t.at[k]));
                }
                node.cost = t.surfaceType == NAVI_SURFACE_FAT ? 10 : 1;
                node.numAdjs = 3;
                node.mesh = int16_t(mi);
            }
            const std::vector<eNaviMetaGraph::Exit>& exits = graph.exits[size_t(mi)];
            for (size_t e = 0; e < exits.size(); ++e)
                if (exits[e].to >= 0)
                    graph.nodes[size_t(m->_firstNode + exits[e].fromTri)].numAdjs = uint8_t(3 + e + 1);
        }
        graph.genNaviTable();
        for (eNaviMesh* m : _meshes)
        {
            delete[] m->_naviTables[g];
            m->_tableWidth = total;
            m->_naviTables[g] = new uint8_t[size_t(m->_numTris) * size_t(total) + 1];
            const uint8_t* rows = graph.table() + size_t(m->_firstNode) * size_t(total);
            const size_t size = size_t(m->_numTris) * size_t(total);
            std::memcpy(m->_naviTables[g], rows, size);
            // A portal some route takes is marked used.
            const int P = m->_portals.count;
            if (P > 0)
                for (size_t i = 0; i < size; ++i)
                    if (rows[i] >= 3 && rows[i] < 3 + P)
                        m->_portals[rows[i] - 3]._used = 1;
        }
        graph.deleteNaviTable();
    }
}
