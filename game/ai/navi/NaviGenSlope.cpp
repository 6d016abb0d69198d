// The slope fix before shrinking: where the walkable surface around an
// outline vertex bends and covers more than a half turn, one moved position
// cannot keep every face away from the outline. Such vertices are split: a
// thin triangle is inserted along each bend, its new vertex 0.01 from the
// corner, so that the shrink moves the parts separately.
#include "game/ai/navi/NaviGenStages.h"

#include "game/ai/navi/NaviWorld.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/GeoArray.h"

#include <cstdio>
#include <ostream>

namespace
{
// Starting from each walkable triangle with an open or wall edge at a corner, processTri gathers
// the fan of walkable triangles around that corner through findBoundaryVtx, decides whether it
// needs splitting, and calls insertTri once per cut. The triangle vector, its count, the vertex
// array and the origins grow together while adjacency is patched in place. The vector may move as
// it grows, so no reference into it may be held across an insertion.
constexpr int MAX_BV_TRIS = 16;
constexpr int MAX_SOURCE_TRIS = 4096;
constexpr int MAX_SOURCE_VERTS = 4096;

// One triangle of a fan. Its slot edge holds vtx and the next slot holds the fan's centre, so edge
// names the side shared with the following triangle.
struct eBVTri
{
    int tri;
    int vtx;
    int edge;
    ePlane plane;
    float angle;
};

// The working data of one run.
struct SlopeFix
{
    std::vector<eNaviTri>& ta;
    int& tc;
    e3fXArray* pa;
    eArray<unsigned char>& origin;
    int added = 0;

    const ePoint3& P(int v) const { return pa->items[v]; }
    bool wall(int t) const { return eNaviWorld::isWall(ta[size_t(t)]); }
    ePlane plane(int t) const { return eNaviWorld::getPlane(ta[size_t(t)], pa); }

    // Walks from t across the side centreVtx to prevVtx, triangle by triangle, until the next side
    // is open or borders a wall. The angles are summed in plan view and leave out the caller's own
    // first triangle. Returns the number of entries written, at least 1.
    int findBoundaryVtx(int& farVtx, int& lastTri, float& angle, eBVTri* list, int prevVtx, int centreVtx, int t)
    {
        angle = 0.0f;
        int written = 0;
        for (;;)
        {
            const eNaviTri& tri = ta[size_t(t)];
            const int e = eNaviWorld::findAdjEdgeIdxTo(tri, centreVtx, prevVtx);
            if (e < 0)
            {
                const ePoint3& c = P(centreVtx);
                errorf("naviMesh generation: non-manifold source mesh at (%.1f, %.1f, %.1f).", double(c.x),
                       double(c.y), double(c.z));
            }
            const int k = (e + 2) % 3;
            const int nextVtx = tri.ia[k];
            const int N = tri.at[k];
            const float a = computeAngle2D(P(prevVtx) - P(centreVtx), P(nextVtx) - P(centreVtx));
            angle += a;
            // Checked before the write, as the caller's list has room for 16 entries after its
            // own. It also stops a fan that closes on itself and would never reach an open side.
            if (written == MAX_BV_TRIS)
                errorf("Too many tris connected to boundary manifold vertex (MAX_BV_TRIS = %i).", MAX_BV_TRIS);
            list[written++] = eBVTri{t, nextVtx, k, plane(t), a};
            if (N == t || wall(N))
            {
                farVtx = nextVtx;
                lastTri = t;
                return written;
            }
            t = N;
            prevVtx = nextVtx;
        }
    }

    // Puts a triangle between neighbours a and b: a keeps the old corner, b gets the new vertex v,
    // and the side from v to corner is left open. Returns v; out describes the new triangle so
    // that a second cut can follow on the same spoke.
    int insertTri(eBVTri& out, const eBVTri& a, const eBVTri& b, int corner, const ePoint3& centrePos,
                  const ePoint3& newPos)
    {
        // Indices are 16-bit: stop at the source limits long before they wrap.
        if (tc + 1 > MAX_SOURCE_TRIS)
            theNaviWorld.error("Too many triangles in all source meshes: %i (MAX_SOURCE_TRIS = %i).", tc + 1,
                               MAX_SOURCE_TRIS);
        if (pa->count + 1 > MAX_SOURCE_VERTS)
            theNaviWorld.error("Too many verts in all source meshes: %i (MAX_SOURCE_VERTS = %i).", pa->count + 1,
                               MAX_SOURCE_VERTS);
        pa->items[corner] = centrePos;
        const int v = pa->count;
        pa->resize(v + 1);
        pa->items[v] = newPos;
        const int m = tc;
        ta.push_back(eNaviTri{});
        ++tc;
        // Origins run parallel to the triangles when they are in use, so the new one takes over
        // that of b.
        if (origin.count > 0)
            origin.add(b.tri < origin.count ? origin[b.tri] : 0);
        ta[size_t(a.tri)].at[a.edge] = int16_t(m);
        const int kb = (b.edge + 1) % 3;
        ta[size_t(b.tri)].at[kb] = int16_t(m);
        ta[size_t(b.tri)].ia[kb] = int16_t(v);
        eNaviTri& t = ta[size_t(m)];
        t.ia[0] = int16_t(a.vtx);
        t.ia[1] = int16_t(v);
        t.ia[2] = int16_t(corner);
        t.at[0] = int16_t(b.tri);
        // Being its own neighbour marks this side as open, like the other outline edges.
        t.at[1] = int16_t(m);
        t.at[2] = int16_t(a.tri);
        t.surfaceType = ta[size_t(b.tri)].surfaceType;
        t.ib[0] = 0xFFFE;
        t.meshIdx = 0xFF;
        out = eBVTri{m, a.vtx, 0, eNaviWorld::getPlane(t, pa), 0.0f};
        ++added;
        return v;
    }

    void processTri(int T, int k, int N)
    {
        int corner = ta[size_t(T)].ia[k];
        const int next = ta[size_t(T)].ia[(k + 1) % 3];
        const int prev = ta[size_t(T)].ia[(k + 2) % 3];
        ePoint3 C = P(corner);
        eBVTri list[MAX_BV_TRIS + 1];
        list[0] = eBVTri{T, prev, (k + 2) % 3, plane(T), computeAngle2D(P(prev) - C, P(next) - C)};
        int far = 0, last = 0;
        float sum = 0.0f;
        const int count = findBoundaryVtx(far, last, sum, list + 1, prev, corner, N);
        const float total = list[0].angle + sum;
        // The limit is 190 degrees. Three corners of 60 degrees make 180 and are left alone; four
        // make 240 and go on to the bend test.
        if (total <= 3.31613f)
            return;
        bool bends = false;
        for (int i = 1; i <= count; ++i)
            bends = bends || dot(list[i - 1].plane.n, list[i].plane.n) < 0.99f;
        // Nothing is cut when neighbouring planes all agree within about 8 degrees, or when both
        // end triangles of the fan are nearly level.
        if (!bends || (list[0].plane.n.z >= 0.99f && list[count].plane.n.z >= 0.99f))
            return;
        const ePoint3 dirA = (C - P(next)).normalize();
        const ePoint3 dirB = (P(far) - C).normalize();
        // The outline runs from next through C to far. A plan-view dot below -0.1 means it turns
        // back on itself; w is then the horizontal direction square to the line halving the two
        // edges.
        const bool foldsBack = dirA.x * dirB.x + dirA.y * dirB.y < -0.1f;
        ePoint3 w(0.0f, 0.0f, 0.0f);
        if (foldsBack)
        {
            const ePoint3 d = dirA - dirB;
            w = ePoint3(-d.y, d.x, 0.0f).normalize();
        }
        bool foldInserted = false;
        for (int i = 1; i <= count; ++i)
        {
            eBVTri prevEntry = list[i - 1];
            const eBVTri cur = list[i];
            const ePoint3 d = (P(list[i - 1].vtx) - C).normalize();
            const bool bend = dot(list[i - 1].plane.n, cur.plane.n) < 0.99f;
            auto insertAlong = [&](const ePoint3& u) {
                const ePoint3 newPos = C + u * 0.01f;
                eBVTri made{};
                const int v = insertTri(made, prevEntry, cur, corner, C, newPos);
                // The rest of the fan moves to the new vertex. With a bend between entries 1 and 2
                // of 0 to 3, entries 0 and 1 keep the old corner while 2 and 3 use v, and a later
                // cut starts from v.
                for (int j = i + 1; j <= count; ++j)
                    ta[size_t(list[j].tri)].ia[(list[j].edge + 1) % 3] = int16_t(v);
                corner = v;
                C = newPos;
                prevEntry = made;
            };
            if (foldsBack && !foldInserted && d.x * w.x + d.y * w.y >= 0.0f)
            {
                foldInserted = true;
                // One degree of turn keeps the new vertex off the spoke; on it, the inserted
                // triangle would have no area. The fold is cut once per corner, at the first spoke
                // on the side of w.
                insertAlong(d.x * w.x + d.y * w.y > 0.9f ? rotateZ(w, -0.0174533f) : w);
            }
            // The offset is square to the spoke and lies in the plane of the triangle after the
            // bend. A fold cut on the same spoke has already replaced prevEntry, so the two new
            // triangles are chained.
            if (bend)
                insertAlong(cross(cur.plane.n, d).normalize());
        }
    }
};
} // namespace

void fixSlopeForNaviMeshShrinking(std::vector<eNaviTri>& tris, int& count, e3fXArray* verts,
                                  eArray<unsigned char>& origin)
{
    SlopeFix fix{tris, count, verts, origin};
    // Inserted triangles are appended behind this mark and are not visited themselves.
    const int existing = count;
    for (int T = 0; T < existing; ++T)
    {
        if (fix.wall(T))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const eNaviTri& t = tris[size_t(T)];
            const int open = t.at[k];
            const int before = t.at[(k + 2) % 3];
            // Asking for an open side k and a walkable neighbour on the side before it picks a fan
            // from one of its two ends, so it is handled once. A triangle alone at its corner is
            // skipped.
            if ((open == T || fix.wall(open)) && before != T && !fix.wall(before))
                fix.processTri(T, k, before);
        }
    }
    char line[32];
    std::snprintf(line, sizeof line, "%i xst", fix.added);
    logStream() << line << std::flush;
}
