// Portals of generated navigation meshes: one-way jumps over a strip of wall
// triangles (connected portals), between boundary edges that face each
// other across a gap (traced portals), and the clean-up that keeps the
// shortest jump per edge and target mesh and drops jumps off slopes.
#include "game/ai/navi/NaviGenStages.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/GeoArray.h"

#include <cmath>
#include <ostream>

namespace
{
// Fills each mesh's _portals list in two ways and then thins it. genConnectedPortals follows the
// adjacency of the source triangles and lets findSecondPortalR recurse through the walls until it
// meets a walkable edge; genTracedPortals compares the meshes' boundary edges pair by pair. Each
// way has its own jump rule, CP or TP, and appends to the mesh the jump starts from.
// optimizePortals compares whatever the lists hold, so it has to run after both.
constexpr int MAX_PORTAL_DEPTH = 100;

// True when the edges overlap by at least 0.001 along the direction of each of them; what lies
// between them is not looked at. Edges that merely meet end to end fail: with a to b running from
// x 0 to 100 and c to d from 100 to 200, b - c gives 0 and b - d gives -100.
bool edgeVisibility(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d)
{
    const ePoint3 u = (b - a).normalize(), w = (d - c).normalize();
    const float m = 0.001f;
    return (dot(u, c - a) >= m || dot(u, d - a) >= m) && (dot(u, b - c) >= m || dot(u, b - d) >= m) &&
           (dot(w, a - c) >= m || dot(w, b - c) >= m) && (dot(w, d - a) >= m || dot(w, d - b) >= m);
}

// The boundary's outward line: (n.x, n.y, c), zero for a short edge.
struct EdgeLine
{
    float nx = 0.0f, ny = 0.0f, c = 0.0f;
    EdgeLine(const ePoint3& a, const ePoint3& b)
    {
        // The normal is the edge direction turned a quarter to the right, so the order of a and b
        // decides the sign. For a = (0, 0) and b = (100, 0) it is (0, -1), and the point (50,
        // -200) gets distance +200.
        const float x = b.y - a.y, y = -(b.x - a.x);
        const float len = std::sqrt(x * x + y * y);
        // A short edge keeps its zeros: dist then returns 0 for every point, which is below both
        // distance bands of genTracedPortals.
        if (len > 0.001f)
        {
            nx = x / len;
            ny = y / len;
            c = -(nx * b.x + ny * b.y);
        }
    }
    float dist(const ePoint3& p) const { return nx * p.x + ny * p.y + c; }
};

bool inBand(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

// The wall the boundary rests on faces the point.
bool wallFaces(const eNaviBoundary& s, const e3fXArray* verts, const ePoint3& p)
{
    if (s._wi < 0)
        return false;
    const ePoint3& a = verts->items[s._a];
    const ePoint3& b = verts->items[s._b];
    const ePoint3 n = cross(a - b, verts->items[s._wi] - b).normalize();
    return dot(n, p - b) >= 0.0f;
}
} // namespace

// A rise above 30 needs a horizontal distance under 300 and, unless it starts on water, a height
// under 410. Within 30 up or down the distance is not limited here, and a deeper drop is limited
// only horizontally.
bool eNaviWorld::canJumpFromPtToPtCP(const ePoint3& from, const ePoint3& to, bool onWater)
{
    const float dz = to.z - from.z, dxy = dist2D(from, to);
    if (dz > 30.0f)
        return (onWater || dz < 410.0f) && dxy < 300.0f;
    if (dz >= -30.0f)
        return true;
    return dxy < 300.0f;
}

// The rule depends on direction, so both ways of a gap are tested apart: at 200 horizontally, 500
// up is refused while 500 down passes. Between 100 and 420 up the slanted length counts: 400 up
// and 700 across gives about 806 and passes, 750 across gives 850 and fails.
bool eNaviWorld::canJumpFromPtToPtTP(const ePoint3& from, const ePoint3& to)
{
    const float dz = to.z - from.z, dxy = dist2D(from, to);
    if (dz > 420.0f)
        return false;
    if (dz > 100.0f)
        return std::sqrt(dxy * dxy + dz * dz) < 840.0f;
    if (dz >= -420.0f)
        return dxy <= 1050.0f;
    return dxy < 300.0f;
}

// Depth-first search from wall triangle L, entered from M. The first walkable edge in sight wins,
// not the nearest. The caller must have set _edgeA and _edgeB; the target fields are written only
// on success. wallPlane stays that of the first wall, so small bends cannot add up: every wall
// crossed must lie within about 26 degrees of it.
bool eNaviWorld::findSecondPortalR(eNaviPortal& portal, int L, int M, const ePlane& wallPlane, int depth)
{
    if (depth + 1 > MAX_PORTAL_DEPTH)
    {
        if (g_naviOnce.portalDepth)
        {
            g_naviOnce.portalDepth = false;
            logStream() << "\n"
                        << ered << "WARNING: findSecondPortalR: possible inf recursion - BROKEN" << enormal << "\n";
        }
        return false;
    }
    const eNaviTri& wall = _srcTris[size_t(L)];
    int from = 3;
    for (int k = 0; k < 3 && from == 3; ++k)
        if (wall.at[k] == M)
            from = k;
    // Four slots per triangle: one for each edge it can be entered by, and slot 3 when M is not
    // among its neighbours.
    const size_t seen = 4 * size_t(L) + size_t(from);
    PortalSearchMemo& memo = _portalSearch;
    const bool kept = seen < memo.stamp.size(); // outside genConnectedPortals nothing is kept
    // A failure holds for the same or a greater depth, because fewer steps are left there. A wall
    // that failed at depth 40 is searched again when reached at depth 10.
    if (kept && memo.stamp[seen] == memo.search && memo.failedAt[seen] <= depth)
        return false;
    for (int k = 0; k < 3; ++k)
    {
        const int O = wall.at[k];
        // A triangle that is its own neighbour marks an open edge; M is where the search came
        // from.
        if (O == L || O == M)
            continue;
        const ePoint3& p2 = _srcVertices->items[wall.ia[k]];
        const ePoint3& p3 = _srcVertices->items[wall.ia[(k + 1) % 3]];
        const eNaviTri& o = _srcTris[size_t(O)];
        if (!isWall(o))
        {
            if (edgeVisibility(p2, p3, portal._edgeA, portal._edgeB))
            {
                portal._toPt = (p2 + p3) * 0.5f;
                portal._toMesh = o.meshIdx;
                portal._toTri = elementIndex(o);
                portal._toEdge = findAdjTriIdxTo(o, L);
                return true;
            }
        }
        else if (dot(getPlane(o, _srcVertices).n, wallPlane.n) > 0.9f &&
                 findSecondPortalR(portal, O, L, wallPlane, depth + 1))
            return true;
    }
    if (kept)
    {
        memo.stamp[seen] = memo.search;
        memo.failedAt[seen] = uint8_t(depth);
    }
    return false;
}

void eNaviWorld::genConnectedPortals()
{
    PortalSearchMemo& memo = _portalSearch;
    // Stamp 0 means never visited, which works because search is raised to at least 1 before the
    // first lookup.
    memo.stamp.assign(4 * size_t(_numSrcTris), 0);
    memo.failedAt.assign(4 * size_t(_numSrcTris), 0);
    memo.search = 0;
    for (int T = 0; T < _numSrcTris; ++T)
    {
        const eNaviTri& t = _srcTris[size_t(T)];
        if (isWall(t) || t.meshIdx >= _meshes.count)
            continue;
        for (int j = 0; j < 3; ++j)
        {
            const int W = t.at[j];
            if (W == T || !isWall(_srcTris[size_t(W)]))
                continue;
            eNaviPortal portal{};
            const ePoint3& v0 = _srcVertices->items[t.ia[j]];
            const ePoint3& v1 = _srcVertices->items[t.ia[(j + 1) % 3]];
            const ePoint3 mid = (v0 + v1) * 0.5f;
            portal._edgeA = v0;
            portal._edgeB = v1;
            // Each source edge sees the walls anew: what failed for another
            // edge may be in sight of this one.
            ++memo.search;
            if (!findSecondPortalR(portal, W, T, getPlane(_srcTris[size_t(W)], _srcVertices), 0))
                continue;
            if (portal._toMesh >= _meshes.count || portal._toEdge < 0)
                continue;
            if (!canJumpFromPtToPtCP(mid, portal._toPt, t.surfaceType == NAVI_SURFACE_WATER))
                continue;
            portal._fromTri = elementIndex(t);
            portal._fromEdge = j;
            // The start is pulled an eighth of the way from the edge towards the triangle's
            // centre, while the jump rule above was tested from the edge midpoint itself.
            portal._fromPt = mid * 0.875f + getCenterPt(t, _srcVertices) * 0.125f;
            portal._used = 0;
            _meshes[t.meshIdx]->_portals.add(portal);
        }
    }
    // Empties the stamps, which is what switches the memo off for later calls.
    memo = PortalSearchMemo();
}

namespace
{
// A jump from boundary `from` of mesh `owner` to boundary `to` of mesh
// toMesh, unless the rule refuses it or the same one exists.
void addTracedPortal(eNaviMesh* owner, int toMesh, const eNaviBoundary& to, const ePoint3& toPt,
                     const eNaviBoundary& from, const ePoint3& fromPt)
{
    // Every pair of meshes comes up in both orders, so the same jump is offered twice and the
    // second is turned away here.
    if (!eNaviWorld::canJumpFromPtToPtTP(fromPt, toPt) ||
        owner->hasPortalTo(toMesh, to._tri, to._edge, from._tri, from._edge))
        return;
    eNaviPortal p{};
    p._toMesh = toMesh;
    p._toTri = to._tri;
    p._toEdge = to._edge;
    p._toPt = toPt;
    p._fromTri = from._tri;
    p._fromEdge = from._edge;
    p._fromPt = fromPt;
    owner->_portals.add(p);
}
} // namespace

void eNaviWorld::genTracedPortals()
{
    for (int i = 0; i < _meshes.count; ++i)
        for (int j = 0; j < _meshes.count; ++j)
        {
            eNaviMesh* Q = _meshes[i];
            eNaviMesh* R = _meshes[j];
            // Boundaries of both Q and R are looked up in this one array, so all meshes must share
            // their vertices.
            const e3fXArray* verts = Q->_vertices;
            for (const eNaviBoundary& S : R->_boundaries)
            {
                const ePoint3 &sa = verts->items[S._a], &sb = verts->items[S._b];
                const EdgeLine sLine(sa, sb);
                const ePoint3 midS = (sa + sb) * 0.5f;
                for (const eNaviBoundary& B : Q->_boundaries)
                {
                    const ePoint3 &ba = verts->items[B._a], &bb = verts->items[B._b];
                    const EdgeLine bLine(ba, bb);
                    // Both ends of each edge are measured against the other edge's line, and all
                    // four must fall in the same band: four times 200 is a near pair, but 205 with
                    // three times 400 is neither.
                    const float F = sLine.dist(ba), E = sLine.dist(bb), G = bLine.dist(sa), H = bLine.dist(sb);
                    const bool nearPair =
                        inBand(F, 180.0f, 210.0f) && inBand(E, 180.0f, 210.0f) && inBand(G, 180.0f, 210.0f) &&
                        inBand(H, 180.0f, 210.0f);
                    const bool farPair =
                        inBand(F, 390.0f, 810.0f) && inBand(E, 390.0f, 810.0f) && inBand(G, 390.0f, 810.0f) &&
                        inBand(H, 390.0f, 810.0f);
                    if (!nearPair && !farPair)
                        continue;
                    if (!edgeVisibility(ba, bb, sa, sb))
                        continue;
                    const ePoint3 midB = (ba + bb) * 0.5f;
                    // Near pairs skip the wall test; far ones need a wall on both sides, each
                    // facing the other edge's midpoint.
                    if (!nearPair && (!wallFaces(S, verts, midB) || !wallFaces(B, verts, midS)))
                        continue;
                    addTracedPortal(Q, j, S, midS, B, midB);
                    addTracedPortal(R, i, B, midB, S, midS);
                }
            }
        }
}

namespace
{
void removePortal(eArray<eNaviPortal>& ps, int i)
{
    const eNaviPortal last = ps.pop();
    // The last portal fills the gap, so order is not kept. When i was the last one, the count has
    // already dropped to i and nothing is copied.
    if (i < ps.count)
        ps[i] = last;
}

float jumpLength2(const eNaviPortal& p)
{
    return (p._toPt - p._fromPt).norm();
}
} // namespace

void eNaviWorld::optimizePortals()
{
    for (eNaviMesh* m : _meshes)
    {
        eArray<eNaviPortal>& ps = m->_portals;
        for (int i = 0; i < ps.count; ++i)
        {
            for (int j = i + 1; j < ps.count;)
            {
                const eNaviPortal &a = ps[i], &b = ps[j];
                if (a._fromTri != b._fromTri || a._fromEdge != b._fromEdge || a._toMesh != b._toMesh)
                {
                    ++j;
                    continue;
                }
                if (jumpLength2(b) < jumpLength2(a) || jumpLength2(b) == jumpLength2(a))
                {
                    // Slot i now holds the former last portal, so its comparison starts over. On
                    // equal length the later portal stays. When j is removed instead, j does not
                    // advance, since its slot has been refilled too.
                    removePortal(ps, i);
                    j = i + 1;
                }
                else
                    removePortal(ps, j);
            }
        }
        // Only the starting triangle is tested; a jump that lands on a slope stays.
        for (int i = 0; i < ps.count;)
            if (m->testTriSloping(ps[i]._fromTri))
                removePortal(ps, i);
            else
                ++i;
    }
}
