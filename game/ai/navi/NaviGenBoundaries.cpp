// The outline of a generated navigation mesh: boundary records made during
// the split and linked into closed loops, the shrink that pulls every
// outline edge 60 units inwards (45 on the narrow passage surfaces) and the
// corner lines the run-time clamp reads.
#include "game/ai/navi/NaviGenStages.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/GeoArray.h"

#include <cmath>
#include <cstdio>
#include <ostream>

bool eNaviMesh::_ForceDefaultShrinkingNaviMeshBC = false;

namespace
{
constexpr int MAX_BOUNDARIES = 65535;

// Collects the outline edges that touch one vertex. A closed outline has exactly two there, one
// arriving and one leaving; a third or a lone one stops generation.
struct VertexBinding
{
    uint8_t _count = 0;
    uint16_t b[2] = {0, 0};
};

ePoint3 unitOrZero(const ePoint3& v)
{
    ePoint3 u = v;
    ePoint3_unify(u);
    return u;
}

ePoint3 horizontalUnit(const ePoint3& v)
{
    return unitOrZero(ePoint3(v.x, v.y, 0.0f));
}

// Gives the inward distance for an edge by its triangle's surface. Surfaces B and C use 45 like
// the slim one unless the setting forces them to 60, so the setting has to be read before any
// outline is shrunk.
float shrinkDistance(unsigned char surface)
{
    if (surface == NAVI_SURFACE_SLIM)
        return 45.0f;
    if (surface == NAVI_SURFACE_B || surface == NAVI_SURFACE_C)
        return eNaviMesh::_ForceDefaultShrinkingNaviMeshBC ? 60.0f : 45.0f;
    return 60.0f;
}

// The boundary's predecessor when the two really meet at its start.
int linkedPrev(const eArray<eNaviBoundary>& bs, int i)
{
    const int j = bs[i]._prev;
    return j >= 0 && j != i && bs[j]._b == bs[i]._a ? j : -1;
}
} // namespace

void eNaviMesh::configureShrinkingNaviMeshBC()
{
    _ForceDefaultShrinkingNaviMeshBC = theMiscINI.getBoolProp("forceDefaultShrinkingNaviMeshBC", false);
}

// Adds a boundary record for each triangle edge whose neighbour is the triangle itself, then links
// the records into loops through the vertices they share. srcOf leads from a mesh triangle back to
// its source triangle, which still knows whether a wall or nothing lies across the edge.
// genBoundaries needs these records and links.
void bindMeshBoundaries(eNaviMesh* mesh, const std::vector<eNaviTri>& src, const std::vector<int>& srcOf)
{
    const e3fXArray* verts = mesh->_vertices;
    std::vector<VertexBinding> bindings(size_t(verts->count));
    for (int i = 0; i < mesh->_numTris; ++i)
    {
        eNaviTri& t = mesh->_tris[i];
        for (int k = 0; k < 3; ++k)
        {
            if (t.at[k] != i)
                continue;
            eNaviBoundary b{};
            b._a = t.ia[k];
            b._b = t.ia[(k + 1) % 3];
            b._prev = b._next = -1;
            b._tri = i;
            b._edge = k;
            b._wi = -1;
            const int self = srcOf[size_t(i)];
            const int across = src[size_t(self)].at[k];
            // An edge with a wall behind it also records the wall's far corner in _wi; an open
            // edge keeps -1.
            if (across != self && eNaviWorld::isWall(src[size_t(across)]))
            {
                const eNaviTri& wall = src[size_t(across)];
                const int back = eNaviWorld::findAdjTriIdxTo(wall, self);
                if (back < 0)
                {
                    const ePoint3& p = verts->items[b._a];
                    errorf("naviMesh generation: non-manifold source mesh at (%.1f, %.1f, %.1f).", double(p.x),
                           double(p.y), double(p.z));
                }
                // Edge back uses corners back and back + 1, so the remaining corner is back + 2,
                // modulo 3: for back = 1 that is corner 0. If it is also a corner of the walkable
                // triangle, the wall has no extent of its own.
                const int wi = wall.ia[(back + 2) % 3];
                if (wi == t.ia[0] || wi == t.ia[1] || wi == t.ia[2])
                {
                    const ePoint3& p = verts->items[wi];
                    char pos[96];
                    std::snprintf(pos, sizeof pos, "\n\n$.pos = [%.1f, %.1f, %.1f]\n\n\n", double(p.x), double(p.y),
                                  double(p.z));
                    logStream() << pos << std::flush;
                    errorf("$.pos = [%.1f, %.1f, %.1f]\n\nnaviMesh generation: Wall triangle (b._wi=%i) degenerated. "
                           "Please use WELD op.\n\n\nThe wall triangle next to the point [%.1f, %.1f, %.1f] has "
                           "collapsed onto an edge of the walkable surface. Weld the vertices of the naviMesh "
                           "geometry there so that its triangles share their corners.\n",
                           double(p.x), double(p.y), double(p.z), wi, double(p.x), double(p.y), double(p.z));
                }
                b._wi = wi;
            }
            const int index = mesh->_boundaries.count;
            // The highest index accepted is 65534, because 0xFFFF in ib means that the edge has no
            // boundary.
            if (index > MAX_BOUNDARIES - 1)
                errorf("Too many boundaries in single naviMesh. (max %i / ushort limit).", MAX_BOUNDARIES);
            t.ib[k] = uint16_t(index);
            mesh->_boundaries.add(b);
            for (const int v : {b._a, b._b})
            {
                VertexBinding& vb = bindings[size_t(v)];
                if (vb._count == 2)
                {
                    const ePoint3& p = verts->items[v];
                    errorf("$.pos = [%.1f,%.1f,%.1f]\n\nnaviMesh generation: multiple boundary edges conncected to "
                           "single vertex\nev=%i, pt=(%.1f,%.1f,%.1f)\n\nMore than two outline edges meet at this "
                           "vertex, usually because two walkable triangles touch only at this one corner. Rebuild "
                           "them so that they share a whole edge, or move them apart.\n",
                           double(p.x), double(p.y), double(p.z), v, double(p.x), double(p.y), double(p.z));
                }
                vb.b[vb._count++] = uint16_t(index);
            }
        }
    }
    for (size_t v = 0; v < bindings.size(); ++v)
    {
        const VertexBinding& vb = bindings[v];
        if (vb._count == 0)
            continue;
        if (vb._count != 2)
            errorf("naviMesh generation: vtb._count != 2\n vtb._count = %i, vertId = %i\n", int(vb._count), int(v));
        eNaviBoundary& x = mesh->_boundaries[vb.b[0]];
        eNaviBoundary& y = mesh->_boundaries[vb.b[1]];
        // The edge that starts at v follows the one that ends there. With edge 0 from 4 to 7 and
        // edge 1 from 7 to 9, vertex 7 finds x ending there, so edge 1 gets 0 as _prev and edge 0
        // gets 1 as _next.
        if (x._a == int(v))
        {
            x._prev = vb.b[1];
            y._next = vb.b[0];
        }
        else
        {
            y._prev = vb.b[0];
            x._next = vb.b[1];
        }
    }
}

// Finds a corner's place after the shrink. Each of its two outline edges gives an upright plane on
// its triangle, moved inwards by that surface's distance; the line where the two planes meet is
// then cut with the plane of the outgoing triangle. For a corner at the origin of a flat triangle,
// with next at (100, 0, 0), prev at (0, 100, 0) and 60 for both edges, the planes are y = 60 and x
// = 60 and the result is (60, 60, 0).
ePoint3 eNaviMesh::movePt(int next, int corner, int prev, const ePlane& outPlane, unsigned char outSurface,
                          const ePlane& inPlane, unsigned char inSurface) const
{
    const ePoint3 V = vertex(corner);
    const ePoint3 cOut = unitOrZero(cross(vertex(next) - V, outPlane.n));
    const ePoint3 cIn = unitOrZero(cross(V - vertex(prev), inPlane.n));
    const float dOut = shrinkDistance(outSurface), dIn = shrinkDistance(inSurface);
    const ePlane O(cOut, -dot(cOut, V) + dOut);
    const ePlane I(cIn, -dot(cIn, V) + dIn);
    ePoint3 p, u;
    const bool meet = plane_plane(p, u, O, I);
    if (meet && dot(u, u) > 0.01f)
    {
        ePoint3_unify(u);
        const float nu = dot(outPlane.n, u);
        // A small nu means that the line runs almost along the triangle's plane, where the
        // division would throw the corner far away; the corner then takes a plain step inwards.
        if (std::fabs(nu) > 0.2f)
            return p - u * ((dot(outPlane.n, p) + outPlane.d) / nu);
        return V - unitOrZero(cOut + cIn) * 60.0f;
    }
    // On a straight stretch of outline the two planes are parallel and have no usable common line,
    // so the corner moves 60 units against the mean outward direction. A far result is only logged
    // and still returned.
    const ePoint3 r = V - unitOrZero(cOut + cIn) * 60.0f;
    if (r.length() > 50000.0f)
        logStream() << ered << "planes are coplanar so pick any and move: outside 50000: (" << r.x << ", " << r.y
                    << ", " << r.z << ")" << enormal << "\n";
    return r;
}

// Makes the line through the corner that halves the angle between its two edges, seen from above:
// v[0] * x + v[1] * y + v[2] is zero on it and positive towards next. With the corner at the
// origin, next at (100, 0) and prev at (0, 100), v is about (0.71, -0.71, 0), which gives +71 at
// next and -71 at prev.
void eNaviMesh::genLine(eLine& line, int next, int corner, int prev) const
{
    const ePoint3 V = vertex(corner);
    const ePoint3 d1 = rotateZ(horizontalUnit(V - vertex(next)), 1.5707964f);
    const ePoint3 d2 = rotateZ(horizontalUnit(V - vertex(prev)), -1.5707964f);
    const ePoint3 s = horizontalUnit(rotateZ(d1 + d2, 1.5707964f));
    line = eLine{};
    line.v[0] = s.x;
    line.v[1] = s.y;
    line.v[2] = -(s.x * V.x + s.y * V.y);
}

void eNaviMesh::genBoundaries()
{
    e3fXArray* verts = _vertices;
    std::vector<ePoint3> moved(verts->items, verts->items + verts->count);
    // Every outline vertex has one incoming and one outgoing boundary, so the
    // pairs that meet are the linked ones; each corner moves once, from the
    // old positions.
    for (int i = 0; i < _boundaries.count; ++i)
    {
        const int j = linkedPrev(_boundaries, i);
        if (j < 0)
            continue;
        const eNaviBoundary& bi = _boundaries[i];
        const eNaviBoundary& bj = _boundaries[j];
        const eNaviTri& ti = _tris[bi._tri];
        const eNaviTri& tj = _tris[bj._tri];
        moved[size_t(bi._a)] = movePt(bi._b, bi._a, bj._a, eNaviWorld::getPlane(ti, verts), ti.surfaceType,
                                      eNaviWorld::getPlane(tj, verts), tj.surfaceType);
    }
    // Written back only when all corners are computed, as each needs its neighbours' old places.
    // Vertices that no linked boundary starts from keep their values. The corner lines follow in a
    // second loop because they need the final positions.
    for (int v = 0; v < verts->count; ++v)
        verts->items[v] = moved[size_t(v)];
    for (int i = 0; i < _boundaries.count; ++i)
    {
        const int j = linkedPrev(_boundaries, i);
        if (j < 0)
            continue;
        eLine L;
        genLine(L, _boundaries[i]._b, _boundaries[i]._a, _boundaries[j]._a);
        _boundaries[i]._startLine = L;
        // The preceding edge lies on the other side of the same line, so its copy is negated; each
        // edge is thus on the positive side of both its start line and its end line.
        for (int c = 0; c < 3; ++c)
            L.v[c] = -L.v[c];
        _boundaries[j]._endLine = L;
    }
}
