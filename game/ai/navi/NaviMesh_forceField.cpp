// The boundary force field of a navigation mesh: what keeps a freely
// steering agent (a flock member) from running into the boundary of its
// triangle. Everything works in x and y on the agent's current triangle
// and, for a push, its neighbours; the path corners come from the first
// next-hop table.
#include "game/ai/navi/NaviMesh.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace
{
// z counts as well, so a purely vertical vector is not zero here although the edge tests work in x
// and y.
bool nonZero(const ePoint3& v)
{
    return std::fabs(v.x) > 0.000001f || std::fabs(v.y) > 0.000001f || std::fabs(v.z) > 0.000001f;
}

// The unit vector, or v itself when its length is 0.
ePoint3 unit(const ePoint3& v)
{
    const float l = v.length();
    return l > 0.0f ? v / l : v;
}

// Gives the line as nx x + ny y + c = 0 with a unit normal to the left of a-b. An edge of 0.001 or
// shorter becomes all zeros, which makes the determinant in segment_segment 0, so it never crosses
// anything.
void lineOf(const ePoint3& a, const ePoint3& b, float& nx, float& ny, float& c)
{
    nx = a.y - b.y;
    ny = b.x - a.x;
    const float l = std::sqrt(nx * nx + ny * ny);
    if (l > 0.001f)
    {
        nx /= l;
        ny /= l;
        c = -(nx * a.x + ny * a.y);
    }
    else
        nx = ny = c = 0.0f;
}

// For a point already known to lie on the line a-b, being in this rectangle, borders included,
// means being on the segment.
bool inRect(float x, float y, const ePoint3& a, const ePoint3& b)
{
    return x >= std::fmin(a.x, b.x) && x <= std::fmax(a.x, b.x) && y >= std::fmin(a.y, b.y) &&
           y <= std::fmax(a.y, b.y);
}
} // namespace

bool eNaviMesh::segment_segment(ePoint2& out, const ePoint3& a0, const ePoint3& a1, const ePoint3& b0,
                                const ePoint3& b1)
{
    float ax, ay, ac, bx, by, bc;
    lineOf(a0, a1, ax, ay, ac);
    lineOf(b0, b1, bx, by, bc);
    // Cramer's rule on the two line equations. Parallel segments report no crossing even when they
    // overlap. For (0, 0)-(10, 0) and (5, -5)-(5, 5) the determinant is 1 and the crossing (5, 0).
    const float det = ax * by - bx * ay;
    if (det == 0.0f)
        return false;
    const float x = (-by * ac + ay * bc) / det;
    const float y = (bx * ac - ax * bc) / det;
    out = ePoint2(x, y);
    // Only a gets the rounding allowance below, so callers pass the mesh edge as a and the probe
    // as b. out is already written even if this returns false.
    if (!inRect(x, y, b0, b1))
        return false;
    if (inRect(x, y, a0, a1))
        return true;
    // A crossing that misses a's rectangle only by rounding (a flat
    // rectangle for an axis-parallel edge).
    const float c1x = std::fmax(a0.x, a1.x), c1y = std::fmax(a0.y, a1.y);
    const float c2x = std::fmin(a0.x, a1.x), c2y = std::fmin(a0.y, a1.y);
    const float d1 = (c1x - x) * (c1x - x) + (c1y - y) * (c1y - y);
    const float d2 = (c2x - x) * (c2x - x) + (c2y - y) * (c2y - y);
    const float d12 = (c1x - c2x) * (c1x - c2x) + (c1y - c2y) * (c1y - c2y);
    // Holds inside the circle that has the rectangle's diagonal as diameter, plus a tiny margin.
    // On the edge (0, 0)-(10, 0), a crossing at (5, 0.00001) gives about -50 and passes, while
    // (11, 0) gives 1 + 121 - 100 = 22 and fails.
    return d1 + d2 - d12 < 0.001f;
}

bool eNaviMesh::checkBoundaryCollisionInAdjTri(int tri, const ePoint3& pos, ePoint3& dir, int dist)
{
    if (tri < 0 || tri >= _numTris)
        return false;
    // Written back to the caller: whatever the outcome, a nonzero push keeps only its direction
    // and ends with length 1.
    dir = unit(dir);
    const eNaviTri& t = _tris[tri];
    ePoint2 x;
    const ePoint3 ahead = pos + dir * float(dist);
    bool hit = false;
    for (int k = 0; k < 3; ++k)
        if (t.at[k] == tri && segment_segment(x, vertex(t.ia[k]), vertex(t.ia[(k + 1) % 3]), pos, ahead))
            hit = true;
    if (!hit)
        return false;
    const ePoint3 back = pos - dir * float(dist);
    for (int k = 0; k < 3; ++k)
    {
        const int n = t.at[k];
        // Boundary edges of tri itself have no triangle behind them; only the neighbours'
        // boundaries are tested on the way back.
        if (n == tri || n < 0 || n >= _numTris)
            continue;
        const eNaviTri& u = _tris[n];
        for (int j = 0; j < 3; ++j)
            if (u.at[j] == n && segment_segment(x, vertex(u.ia[j]), vertex(u.ia[(j + 1) % 3]), pos, back))
                return true;
    }
    dir = -dir;
    return false;
}

int eNaviMesh::genDir(ePoint3& dir, eNaviInfo cur, eNaviInfo goal, int edge, int& boundary, const ePoint3& pos,
                      const ePoint3& target)
{
    const uint8_t* T = _naviTables[0];
    const int W = _tableWidth;
    const int F = _firstNode;
    // Table columns number the triangles of all meshes in one row, so the goal's column is its
    // mesh's first node plus its triangle. cur is used by index alone and must lie on this mesh.
    const int D = goal._mesh ? goal._mesh->_firstNode + goal._triId : -1;
    // The exit edge from triangle t towards D, 3 or more for none (no table,
    // no route, a portal or spring, or an index outside the table).
    auto exitOf = [&](int t) -> int {
        if (!T || t < 0 || t >= _numTris || D < 0 || D >= W)
            return 255;
        // One row per triangle of this mesh: with W 200, triangle 3 and goal column 17 read byte
        // 617.
        return T[size_t(t) * size_t(W) + size_t(D)];
    };
    auto toTarget = [&] {
        dir = unit(target - pos);
        boundary = -1;
        return 1;
    };
    const int t1 = cur._triId;
    if (t1 < 0 || t1 >= _numTris || F + t1 == D)
        return toTarget();
    const int e1 = exitOf(t1);
    if (e1 >= 3)
        return toTarget();
    const int t2 = _tris[t1].at[e1];
    if (F + t2 == D)
        return toTarget();
    const int e2 = exitOf(t2);
    if (e2 >= 3)
        return toTarget();
    const eNaviTri& a = _tris[t1];
    const eNaviTri& b = _tris[t2];
    const int v0 = a.ia[e1], v1 = a.ia[(e1 + 1) % 3];
    const int g0 = b.ia[e2], g1 = b.ia[(e2 + 1) % 3];
    // The entry and exit edges of triangle t2 share a corner, and the path turns around it.
    const int pivot = (v1 == g0 || v1 == g1) ? v1 : v0;
    if (edge != -1)
    {
        const ePoint3 e = vertex(a.ia[(edge + 1) % 3]) - vertex(a.ia[edge]);
        // The edge is followed in whichever sense leads to that corner, judged by the sign of the
        // dot product.
        dir = ((vertex(pivot) - pos) % e) > 0.0f ? unit(e) : -unit(e);
        return 1;
    }
    const int t3 = b.at[e2];
    if (F + t3 == D)
        return toTarget();
    const int e3 = exitOf(t3);
    if (e3 >= 3)
        return toTarget();
    const eNaviTri& c = _tris[t3];
    const int h0 = c.ia[e3], h1 = c.ia[(e3 + 1) % 3];
    // The same step one triangle further on: the corner shared by the exits of t2 and t3.
    const int second = (g1 == h0 || g1 == h1) ? g1 : g0;
    dir = unit(vertex(second) - pos);
    return 1;
}

ePoint3 eNaviMesh::getForceFieldVector(bool& followEdge, ePoint3& pos, ePoint3& target, ePoint3& targetDir,
                                       ePoint3& push, ePoint3& heading, float lookAhead, eNaviInfo cur,
                                       eNaviInfo goal, int& boundary, float mode)
{
    const ePoint3 zero(0.0f, 0.0f, 0.0f);
    const int t = cur._triId;
    if (t < 0 || t >= _numTris)
        return zero;
    // The push is handled first, because a blocked one also clears the heading the probe below is
    // built from. A lookAhead of 50 tests 350 units each way.
    if (nonZero(push) && checkBoundaryCollisionInAdjTri(t, pos, push, eFloatToInt(300.0f + lookAhead)))
    {
        push = targetDir = heading = zero;
        return zero;
    }
    const eNaviTri& tri = _tris[t];
    const ePoint3 q = pos + heading * lookAhead;
    ePoint2 x;
    for (int k = 0; k < 3; ++k)
    {
        if (tri.at[k] != t)
            continue;
        const ePoint3& a = vertex(tri.ia[k]);
        const ePoint3& b = vertex(tri.ia[(k + 1) % 3]);
        if (!segment_segment(x, a, b, pos, q))
            continue;
        // Set before genDir, which resets it to -1 when it steers straight at the target. The
        // first crossed edge in index order is taken.
        boundary = tri.ib[k];
        targetDir = zero;
        if (mode >= 0.0f)
            genDir(heading, cur, goal, followEdge ? k : -1, boundary, pos, target);
        else
        {
            ePoint3 e = unit(b - a);
            // Keeps the sense the heading already leans to: (-0.6, 0.8, 0) on an edge along (1, 0,
            // 0) becomes (-1, 0, 0). A heading at right angles goes from a to b.
            if ((heading % e) < 0.0f)
                e = -e;
            heading = e;
        }
        return zero;
    }
    // Nothing ahead and no boundary being followed: the arguments stay as they are, apart from the
    // push.
    if (boundary == -1)
        return zero;
    // While a boundary is followed, a target behind one of this triangle's boundary edges leaves
    // the heading alone and only switches off the pull.
    for (int k = 0; k < 3; ++k)
        if (tri.at[k] == t && segment_segment(x, vertex(tri.ia[k]), vertex(tri.ia[(k + 1) % 3]), pos, target))
        {
            targetDir = zero;
            return zero;
        }
    targetDir = zero;
    // The way to the target is clear of this triangle's boundary, so the heading goes back to the
    // path. boundary stays set until genDir aims straight at the target; with a negative mode both
    // are kept.
    if (mode >= 0.0f)
        genDir(heading, cur, goal, -1, boundary, pos, target);
    return zero;
}
