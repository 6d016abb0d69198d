/*
 * Turns plain triangle meshes with portals and springs into a navigation cache in binary form.
 * finish() comes first: it derives neighbours, boundary edges, next-hop tables and box trees and
 * stores them in the meshes. bytes() then writes what it finds there, in a fixed order and
 * little-endian. The triangles of all meshes share one numbering, in which a node is the mesh's
 * firstNode plus the local triangle index, and the tables are addressed by it.
 */
#include "shared/NaviCache.h"

#include "engine/core/Ref.h"
#include "engine/scene/GeoArray.h"
#include "platform/os/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <utility>

namespace
{
ePoint3 unit2(float x, float y)
{
    const float len = std::sqrt(x * x + y * y);
    return len > 0.0f ? ePoint3(x / len, y / len, 0.0f) : ePoint3(0.0f);
}

// With a unit normal the line's value at a point is its signed distance: n (1, 0) through p (5, 2)
// gives (1, 0, -5), which is 0 at x = 5 and positive beyond.
eLine lineThrough(const ePoint3& n, const ePoint3& p)
{
    eLine l{};
    l.v[0] = n.x;
    l.v[1] = n.y;
    l.v[2] = -(n.x * p.x + n.y * p.y);
    return l;
}

struct Writer
{
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    void u16(unsigned v)
    {
        unsigned char t[2];
        putLE16(t, uint16_t(v));
        b.insert(b.end(), t, t + 2);
    }
    void u32(uint32_t v)
    {
        unsigned char t[4];
        putLE32(t, v);
        b.insert(b.end(), t, t + 4);
    }
    void s32(int v) { u32(uint32_t(v)); }
    void f32(float f)
    {
        unsigned char t[4];
        putLEFloat(t, f);
        b.insert(b.end(), t, t + 4);
    }
    void pt(const ePoint3& p)
    {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    void str(const std::string& s)
    {
        u32(0);
        u32(uint32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};
} // namespace

// Fills in only the surface type, so whether table g may use a triangle depends on nothing else
// about it.
bool NaviCacheModel::usable(int m, int tri, int g) const
{
    eNaviTri t{};
    t.surfaceType = uint8_t(meshes[size_t(m)].tris[size_t(tri)].surface);
    return eNaviMesh::canUseTri(t, g);
}

// Must run before bytes(), and again after the input changes; earlier results are replaced, not
// added to. The node numbers come first because a portal or spring may lead to a mesh later in the
// list, whose firstNode must be known.
void NaviCacheModel::finish()
{
    int first = 0;
    for (NaviCacheMesh& m : meshes)
    {
        m.firstNode = first;
        first += int(m.tris.size());
    }
    const int width = first;
    for (size_t mi = 0; mi < meshes.size(); ++mi)
    {
        NaviCacheMesh& m = meshes[mi];
        const int n = int(m.tris.size());
        m.out.assign(size_t(n), eNaviTri{});
        m.boundaries.clear();
        std::map<std::pair<int, int>, std::pair<int, int>> edges; // (a, b) -> (tri, k)
        // Edges are keyed by direction, since neighbours wound the same way run along their shared
        // edge in opposite directions. Triangles (0, 1, 2) and (2, 1, 3) meet because one holds 1
        // to 2 and the other 2 to 1.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                edges[{m.tris[size_t(i)].v[k], m.tris[size_t(i)].v[(k + 1) % 3]}] = {i, k};
        for (int i = 0; i < n; ++i)
        {
            eNaviTri& t = m.out[size_t(i)];
            t.surfaceType = uint8_t(m.tris[size_t(i)].surface);
            // The record's fields are narrow: the mesh index has to fit a byte, and vertex and
            // triangle indices a signed 16-bit number.
            t.meshIdx = uint8_t(mi);
            for (int k = 0; k < 3; ++k)
            {
                const int a = m.tris[size_t(i)].v[k], b = m.tris[size_t(i)].v[(k + 1) % 3];
                t.ia[k] = int16_t(a);
                t.ib[k] = 0xFFFF;
                auto other = edges.find({b, a});
                if (other != edges.end())
                    t.at[k] = int16_t(other->second.first);
                else
                {
                    // An edge without a neighbour leads back to its own triangle, which the
                    // next-hop search below takes as no exit. Its ib is the index of its boundary
                    // record, where an inner edge keeps 0xFFFF.
                    t.at[k] = int16_t(i);
                    t.ib[k] = uint16_t(m.boundaries.size());
                    eNaviBoundary r{};
                    r._a = a;
                    r._b = b;
                    r._prev = r._next = -1;
                    r._tri = i;
                    r._edge = k;
                    r._wi = -1;
                    m.boundaries.push_back(r);
                }
            }
        }
        // Boundary loops and the bisectors of their corners.
        for (size_t i = 0; i < m.boundaries.size(); ++i)
            for (size_t j = 0; j < m.boundaries.size(); ++j)
                if (m.boundaries[j]._a == m.boundaries[i]._b)
                {
                    m.boundaries[i]._next = int(j);
                    m.boundaries[j]._prev = int(i);
                }
        auto dir = [&](const eNaviBoundary& r) {
            const ePoint3& a = vertices[size_t(r._a)];
            const ePoint3& b = vertices[size_t(r._b)];
            return unit2(b.x - a.x, b.y - a.y);
        };
        for (eNaviBoundary& r : m.boundaries)
        {
            const ePoint3 d = dir(r);
            const ePoint3 dp = r._prev >= 0 ? dir(m.boundaries[size_t(r._prev)]) : d;
            const ePoint3 dn = r._next >= 0 ? dir(m.boundaries[size_t(r._next)]) : d;
            // The sum of two unit directions is the normal of the line that bisects the corner.
            // The end line's normal is turned round so that both lines are positive between the
            // ends: a lone edge from (0, 0) to (4, 0) gets (1, 0, 0) and (-1, 0, 4).
            r._startLine = lineThrough(unit2(dp.x + d.x, dp.y + d.y), vertices[size_t(r._a)]);
            const ePoint3 e = unit2(d.x + dn.x, d.y + dn.y);
            r._endLine = lineThrough(ePoint3(-e.x, -e.y, 0.0f), vertices[size_t(r._b)]);
        }
    }

    // Next hops: a breadth-first search backwards from every goal.
    struct Exit
    {
        int hop, to; // the table value and the global node it leads to
    };
    // Hop values 0 to 2 are the triangle's edges, then come the mesh's portals, then its springs:
    // with 2 portals, spring 1 is 3 + 2 + 1 = 6. They are stored as bytes with 255 for no way, so
    // they have to stay below 255.
    std::vector<std::vector<Exit>> exits{size_t(width)};
    std::vector<std::pair<int, int>> place{size_t(width)};
    for (size_t mi = 0; mi < meshes.size(); ++mi)
    {
        const NaviCacheMesh& m = meshes[mi];
        const int P = int(m.portals.size());
        for (int i = 0; i < int(m.tris.size()); ++i)
        {
            const int gi = m.firstNode + i;
            place[size_t(gi)] = {int(mi), i};
            for (int k = 0; k < 3; ++k)
                if (m.out[size_t(i)].at[k] != i)
                    exits[size_t(gi)].push_back({k, m.firstNode + m.out[size_t(i)].at[k]});
            for (int p = 0; p < P; ++p)
                if (m.portals[size_t(p)]._fromTri == i)
                    exits[size_t(gi)].push_back(
                        {3 + p, meshes[size_t(m.portals[size_t(p)]._toMesh)].firstNode + m.portals[size_t(p)]._toTri});
            for (int s = 0; s < int(m.springs.size()); ++s)
                if (m.springs[size_t(s)]._fromTri == i)
                    exits[size_t(gi)].push_back({3 + P + s, meshes[size_t(m.springs[size_t(s)]._toMesh)].firstNode +
                                                                m.springs[size_t(s)]._toTri});
        }
    }
    // Who leads into each node, for searching backwards from a goal.
    std::vector<std::vector<int>> into{size_t(width)};
    for (int from = 0; from < width; ++from)
        for (const Exit& e : exits[size_t(from)])
            into[size_t(e.to)].push_back(from);
    // Each table has a row per triangle of the mesh and a column per node of the whole world. What
    // the search leaves alone stays 255: the goal's own entry, goals out of reach and closed
    // goals.
    for (NaviCacheMesh& m : meshes)
        m.tables.assign(size_t(tables), std::vector<uint8_t>(m.tris.size() * size_t(width), 255));
    std::vector<int> dist(static_cast<size_t>(width));
    std::vector<int> todo;
    for (int g = 0; g < tables; ++g)
        for (int goal = 0; goal < width; ++goal)
        {
            std::fill(dist.begin(), dist.end(), -1);
            dist[size_t(goal)] = 0;
            todo.assign(1, goal);
            for (size_t next = 0; next < todo.size(); ++next)
            {
                const int at = todo[next];
                // A closed triangle is never entered on the way (the goal
                // itself neither).
                if (!usable(place[size_t(at)].first, place[size_t(at)].second, g))
                    continue;
                // A closed triangle can still be given a distance here, so a route that starts in
                // it finds a way out; it is only not searched through.
                for (int from : into[size_t(at)])
                    if (dist[size_t(from)] < 0)
                    {
                        dist[size_t(from)] = dist[size_t(at)] + 1;
                        todo.push_back(from);
                    }
            }
            for (int from = 0; from < width; ++from)
            {
                if (from == goal || dist[size_t(from)] < 0)
                    continue;
                // Exits are tried edges first, then portals, then springs, and the first that is
                // one step nearer wins. The usable test is needed too, because a closed triangle
                // may have a fitting distance without being passable.
                for (const Exit& e : exits[size_t(from)])
                    if (dist[size_t(e.to)] == dist[size_t(from)] - 1 &&
                        usable(place[size_t(e.to)].first, place[size_t(e.to)].second, g))
                    {
                        NaviCacheMesh& m = meshes[size_t(place[size_t(from)].first)];
                        m.tables[size_t(g)][size_t(place[size_t(from)].second) * size_t(width) + size_t(goal)] =
                            uint8_t(e.hop);
                        break;
                    }
            }
        }

    // The trees, by the engine's build over a mesh made of the records.
    eRef<e3fXArray> shared = new e3fXArray(int(vertices.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
        shared->items[i] = vertices[i];
    for (NaviCacheMesh& m : meshes)
    {
        eRef<eNaviMesh> mesh = new eNaviMesh();
        mesh->_vertices = shared;
        mesh->_numTris = int(m.out.size());
        mesh->_tris = new eNaviTri[m.out.size()];
        std::memcpy(mesh->_tris, m.out.data(), m.out.size() * sizeof(eNaviTri));
        for (const eNaviBoundary& r : m.boundaries)
            mesh->_boundaries.add(r);
        mesh->_abbTree.build(mesh);
        m.box = mesh->_abbTree._box;
        // A tree over n triangles has n - 1 nodes, and the test keeps an empty mesh from wrapping
        // round to a huge count. The nodes are copied because mesh lasts only for this round.
        m.nodes.assign(mesh->_abbTree._nodes, mesh->_abbTree._nodes + (m.out.size() > 1 ? m.out.size() - 1 : 0));
    }
}

// records, when given, has the byte offset of each record's start appended to it, and last the
// total size; the first is 12, behind three 4-byte values.
std::vector<unsigned char> NaviCacheModel::bytes(std::vector<size_t>* records) const
{
    Writer w;
    auto mark = [&] {
        if (records)
            records->push_back(w.b.size());
    };
    int width = 0;
    for (const NaviCacheMesh& m : meshes)
        width += int(m.tris.size());
    // Reference entries: each mesh, the shared vertex array, each name and
    // spring name. Generous: the count only bounds the table.
    w.u32(0x62697571);
    w.s32(archiveVersion);
    w.s32(4096);
    mark();
    w.u8(unsigned(worldVersion));
    w.u32(uint32_t(tables));
    w.u32(uint32_t(meshes.size()));
    int refs = 0;
    int vertexRef = -1;
    for (const NaviCacheMesh& m : meshes)
    {
        mark();
        w.u32(0);
        w.u32(0x05022114);
        ++refs;
        if (vertexRef < 0)
        {
            // The vertex array is written in full once, inside the first mesh: that mesh takes
            // number 0 and the array 1. Later meshes write 1 + 2 = 3 in its place.
            vertexRef = refs++;
            w.u32(0);
            w.u32(e3fXArray::_TypeInfo.UID);
            w.u32(uint32_t(vertices.size()));
            for (const ePoint3& p : vertices)
            {
                w.pt(p);
                w.f32(1.0f);
            }
        }
        else
            w.u32(uint32_t(vertexRef + 2));
        mark();
        w.u32(uint32_t(m.out.size()));
        w.s32(width);
        w.s32(m.firstNode);
        w.s32(int(&m - meshes.data()));
        w.str(m.name);
        ++refs;
        const bool wide = archiveVersion >= 165;
        for (const eNaviTri& t : m.out)
        {
            mark();
            for (int16_t v : t.ia)
                w.u16(uint16_t(v));
            for (int16_t v : t.at)
                w.u16(uint16_t(v));
            w.u8(t.surfaceType);
            // From version 165 a triangle takes 20 bytes, before that 16: no mesh index, and
            // boundary indices cut to their low byte, so 0xFFFF becomes 0xFF and real indices must
            // stay below 255.
            if (wide)
            {
                w.u8(t.meshIdx);
                for (uint16_t v : t.ib)
                    w.u16(v);
            }
            else
                for (uint16_t v : t.ib)
                    w.u8(v & 0xFF);
        }
        mark();
        w.u32(uint32_t(m.portals.size()));
        for (const eNaviPortal& p : m.portals)
        {
            mark();
            w.s32(p._toMesh);
            w.s32(p._toTri);
            w.s32(p._toEdge);
            w.pt(p._toPt);
            w.s32(p._fromTri);
            w.s32(p._fromEdge);
            w.pt(p._fromPt);
            w.pt(p._edgeA);
            w.pt(p._edgeB);
            w.u8(p._used);
        }
        mark();
        w.u32(uint32_t(m.springs.size()));
        for (const eNaviSpring& s : m.springs)
        {
            mark();
            w.str(s._name.c_str());
            ++refs;
            w.s32(s._toMesh);
            w.s32(s._toTri);
            w.pt(s._toPt);
            w.s32(s._fromTri);
            w.pt(s._fromPt);
            w.s32(s._jump);
        }
        mark();
        w.u32(uint32_t(m.boundaries.size()));
        for (const eNaviBoundary& r : m.boundaries)
        {
            mark();
            w.s32(r._a);
            w.s32(r._b);
            for (float v : r._startLine.v)
                w.f32(v);
            for (float v : r._endLine.v)
                w.f32(v);
            w.s32(r._prev);
            w.s32(r._next);
            w.s32(r._tri);
            w.s32(r._edge);
            w.s32(r._wi);
        }
        // No length goes before a table; it follows from the mesh's triangle count times width,
        // such as 4 * 10 = 40 bytes, and the number of tables stands near the start of the file.
        for (const std::vector<uint8_t>& t : m.tables)
        {
            mark();
            w.b.insert(w.b.end(), t.begin(), t.end());
        }
        mark();
        w.pt(m.box.min);
        w.pt(m.box.max);
        // No count is written either: a mesh of n triangles has n - 1 nodes, of 12 bytes each.
        for (const eNaviAbbNode& n : m.nodes)
        {
            mark();
            w.u16(n._minX);
            w.u16(n._minY);
            w.u16(n._maxX);
            w.u16(n._maxY);
            w.u16(n._first);
            w.u16(n._second);
        }
    }
    mark();
    return w.b;
}
