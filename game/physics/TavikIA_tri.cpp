// The character query against mesh triangles: the vertical trace through
// the character's position and the three slices of its shape against the
// triangle's sides, and the edge tables the contacts go to.
#include "game/physics/TavikIA.h"

#include "engine/collision/CylinderIsect.h"
#include "engine/core/Log.h"
#include "engine/core/Plane.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Platform.h"
#include "game/physics/HShape.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstdio>

namespace {
// Trace zones relative to the position.
const float kGroundTop = 30.0f;
// Both limits belong to the outer zones: a hit at exactly 30 is ground and one at exactly 60 is
// ceiling. Only what lies strictly between them is a middle hit.
const float kCeilingBottom = 60.0f;
// Triangles nearer to horizontal are left to the trace.
const float kFlatNormalZ = 0.95f;
// Height difference from which a clipped side counts as steep; it matters only while
// _skipSteepEdges is set.
const float kSteepSide = 2.5f;
// Least horizontal run per unit of height. A side rising 10 over a run of 4 gives 0.4 and is
// dropped, over a run of 5 it is kept.
const float kMinSideSlope = 0.5f;
// Widens the cylinder slice in the hit test only; the stored edge keeps the true radius.
const float kCylinderMargin = 5.0f;
const float kMadeUpHalfLength = 50.0f;

// The squared horizontal length, without the root; callers compare squares or take the root
// themselves.
float horizontalNorm(const ePoint3& v)
{
    return v.x * v.x + v.y * v.y;
}
} // namespace

int eTavikIA::processTri(eTriMesh* mesh, int tri, int, int)
{
    eGeoSet* g = mesh->getGeoSet();
    int v[3];
    // A reference or a vertex number outside the mesh (a damaged file) is
    // refused before anything is read.
    if (!eGeoSet_triVertices(g, unsigned(tri), v))
        return GO_ON;
    const ePoint3& la = g->pointArray->items[v[0]];
    const ePoint3& lb = g->pointArray->items[v[1]];
    const ePoint3& lc = g->pointArray->items[v[2]];
    // The box stays in the mesh's own space because _localTraceBox and _localShapeBox are compared
    // with it there. The corners are taken to the world separately.
    eBox3 box(la, la);
    box.extendBy(lb);
    box.extendBy(lc);
    const ePoint3 A = objectTransform * la, B = objectTransform * lb, C = objectTransform * lc;
    ePlane plane;
    if (!ePlane_create(plane, A, B, C))
        return GO_ON;
    // The trace is skipped while _solid is 0, but the shape test below is not: it still records
    // contact, and processEdge then refuses the edge.
    if (box.isect(_localTraceBox) && _traceEnabled && _solid && _materials.isCurrentTraced())
        traceTri(mesh, A - _position, B - _position, C - _position, plane);
    if (box.isect(_localShapeBox) && _shapeEnabled && _materials.isCurrentChecked())
        hshapeTri(A, B, C, plane);
    return GO_ON;
}

void eTavikIA::traceTri(eTriMesh* mesh, const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePlane& plane)
{
    ++_traceTriCount;
    const ePoint3& n = plane.n;
    // A vertical plane has no point above the position.
    if (std::fabs(n.z) < 0.000001f)
        return;
    // Solves n % P = n % a for a point straight above or below the position. With n = (0, 0.6,
    // 0.8) and a = (0, 10, -20), n % a is -10 and the height is -12.5.
    const ePoint3 P(0.0f, 0.0f, (n % a) / n.z);
    if (point_on_triangle(P, a, b, c, n))
        checkTracedPoint(mesh, P, plane);
}

// Sorts one hit on the vertical line, given relative to the position, into ceiling, ground or
// middle. The lowest ceiling and the highest ground survive whatever order the hits arrive in;
// among middle hits the last one stays. Without a current material the word is 0 and none of the
// special cases apply.
void eTavikIA::checkTracedPoint(eGeometry* owner, const ePoint3& P, const ePlane& plane)
{
    const ePhysicProp* current = _materials.getCurrentMaterial();
    const unsigned int w = current ? current->surface : 0u;
    const bool water = current && (w & eMaterialService::WATER);
    const bool harmful = current && (w & eMaterialService::HARMFUL);
    const bool noResponse = current && w == eMaterialService::HURT_NO_RESPONSE;
    const float limit = current && w == eMaterialService::SWAMP_FLOOR ? SLOPE_LIMIT_FOR_SWAMP_FLOOR
                                                                       : SLOPE_LIMIT_MIN_NORMAL_Z;
    // The absolute value makes the slope independent of which way the surface faces.
    const int kind = std::fabs(plane.n.z) > limit ? WALKABLE : STEEP;

    // Noted apart from the zones below, so a water surface inside the window is reported even
    // though plain water is refused as ground.
    if (water && _waterDetectStart < P.z && P.z < _waterDetectEnd)
    {
        contact = 1;
        _waterPoint = P;
    }
    if (P.z >= kCeilingBottom)
    {
        if (noResponse)
            return;
        if (!_ceilFound || P.z < _ceilPoint.z)
        {
            _ceilPoint = P;
            _ceilFound = 1;
            _ceilNormal = plane.n;
            _ceilType = int(w);
        }
        return;
    }
    if (P.z <= kGroundTop)
    {
        if (_groundFound && P.z < _groundPoint.z)
            return;
        if (noResponse || (water && !harmful) || (water && harmful && _skipWater))
            return;
        // The owner is left alone on harmful ground or inside a forest, so it can belong to an
        // earlier hit than the ground point does.
        if (!harmful && !_insideForest)
            _groundOwner = owner;
        _groundPoint = P;
        _groundNormal = plane.n;
        _groundType = int(w);
        _groundProp = current;
        // Holds the slope kind and doubles as the found flag tested above, so WALKABLE and STEEP
        // must both stay non-zero.
        _groundFound = kind;
        return;
    }
    if (water)
        return;
    if (noResponse)
    {
        contact = 1;
        return;
    }
    _middlePoint = P;
    _middleFound = kind;
    _groundType = int(w);
    _groundProp = current;
}

void eTavikIA::hshapeTri(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePlane& plane)
{
    // A limit of 0.95 leaves out surfaces within about 18 degrees of level; those are floors and
    // ceilings, not walls.
    if (std::fabs(plane.n.z) > kFlatNormalZ || !_shape)
        return;
    ++_shapeTriCount;
    for (int s = 2; s >= 0; --s)
    {
        _currentSlice = s;
        // Each slice owns a block of SLICE_EDGES entries in _wallEdge. Its count is loaded before
        // coneTri and stored afterwards, so the edges of successive triangles add up in the block.
        _sliceEdgeBase = SLICE_EDGES * s;
        _sliceEdgeCurrent = _sliceEdgeCount[s];
        coneTri(a, b, c, plane);
        _sliceEdgeCount[s] = _sliceEdgeCurrent;
    }
}

namespace {
enum Zone
{
    BELOW,
    INSIDE,
    ABOVE
};

// Height 0 counts as BELOW and H as INSIDE, matching the half-open slab that coneTri clips to.
Zone zoneOf(float z, float H)
{
    if (z <= 0.0f)
        return BELOW;
    return z > H ? ABOVE : INSIDE;
}

// The point at height z0 on the line through u and w.
ePoint3 crossing(const ePoint3& u, const ePoint3& w, float z0)
{
    // u and w must differ in height. coneTri asks only for points in different zones, which
    // guarantees it.
    const float f = (z0 - w.z) / (u.z - w.z);
    return ePoint3(w.x + f * (u.x - w.x), w.y + f * (u.y - w.y), z0);
}
} // namespace

// Clips the triangle to one slice's height range, tests each side of the resulting outline against
// the slice, and stores the sides that hit as wall edges. The work is done relative to the slice's
// bottom centre, so its axis is the line x = y = 0.
void eTavikIA::coneTri(const ePoint3& A, const ePoint3& B, const ePoint3& C, const ePlane& plane)
{
    const int s = _currentSlice;
    const ePoint3 c = _shape->getIthSliceWorldCenter(s, _position);
    const float H = _shape->getIthSliceH(s);
    const float R1 = _shape->getIthSliceR1(s), R2 = _shape->getIthSliceR2(s);
    const ePoint3 in[3] = {A - c, B - c, C - c};
    if ((in[0].z > H && in[1].z > H && in[2].z > H) || (in[0].z < 0.0f && in[1].z < 0.0f && in[2].z < 0.0f))
        return;

    // The triangle clipped to the slab 0 < z <= H: at most two points a
    // side, and the first again to close it.
    ePoint3 poly[7];
    int n = 0;
    // Each step adds what its side contributes. With corner heights -10, 20 and 50 and H = 40, the
    // first side adds its crossing at 0, the second the corner at 20 and the crossing at 40, the
    // third the crossings at 40 and 0: five points.
    for (int i = 0; i < 3; ++i)
    {
        const ePoint3& prev = in[i];
        const ePoint3& cur = in[(i + 1) % 3];
        const Zone zp = zoneOf(prev.z, H), zc = zoneOf(cur.z, H);
        const float planeOfPrev = zp == ABOVE ? H : 0.0f;
        const float planeOfCur = zc == ABOVE ? H : 0.0f;
        if (zp == INSIDE)
        {
            poly[n++] = prev;
            if (zc != INSIDE)
                poly[n++] = crossing(prev, cur, planeOfCur);
        }
        else if (zc == INSIDE)
            poly[n++] = crossing(prev, cur, planeOfPrev);
        else if (zp != zc)
        {
            poly[n++] = crossing(prev, cur, planeOfPrev);
            poly[n++] = crossing(prev, cur, planeOfCur);
        }
    }
    if (n < 2)
        return;
    poly[n] = poly[0];

    const int sliceBit = s == 0 ? eEdge::LOWER_CONE : s == 1 ? eEdge::CYLINDER : eEdge::UPPER_CONE;
    for (int i = 0; i < n; ++i)
    {
        const ePoint3& P = poly[i];
        const ePoint3& Q = poly[i + 1];
        const float dz = P.z - Q.z;
        const float L = std::sqrt(horizontalNorm(Q - P));
        if (std::fabs(dz) >= kSteepSide && _skipSteepEdges)
            continue;
        // A level side has no height to divide by and always passes.
        if (dz != 0.0f && std::fabs(L / dz) < kMinSideSlope)
            continue;
        float edgeR = 0.0f;
        bool hit = false;
        if (s == 1)
        {
            hit = edgeCylinder(P, Q, R1);
            edgeR = R1;
        }
        else if (s == 0)
            hit = edgeLowerCone(edgeR, P, Q, R2, H);
        else
            hit = edgeUpperCone(edgeR, P, Q, R1, H);
        if (!hit)
            continue;
        contact = 1;
        eEdge e;
        e.a = P + c;
        e.b = Q + c;
        e.flags = eEdge::IN_USE | sliceBit;
        e.edgeR = edgeR;
        e.projX = e.a.x;
        e.projY = e.a.y;
        e.projInside = 0;
        e.t = 0.0f;
        e.normal = plane.n;
        // The answer depends on the material, _skipWater and _solid, which are the same for the
        // triangle's other sides, so a refusal ends the slice. contact has already been set.
        if (!processEdge(e))
            return;
        addWallEdge(e);
    }
}

// Solves for the points where the side's line meets the widened circle. A root within 0 to 1 is a
// crossing; roots of opposite sign mean that p is already inside. With radius 15, p = (5, 0) and q
// = (10, 0), the roots are -5 and 3, so a side wholly inside still hits.
bool eTavikIA::edgeCylinder(const ePoint3& p, const ePoint3& q, const float& radius)
{
    const float rho = radius + kCylinderMargin;
    const float dx = q.x - p.x, dy = q.y - p.y;
    if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f)
        return false;
    const float A = dx * dx + dy * dy;
    const float B = 2.0f * (p.x * dx + p.y * dy);
    const float C = p.x * p.x + p.y * p.y - rho * rho;
    const float disc = B * B - 4.0f * A * C;
    if (disc <= 0.0f)
        return false;
    const float root = eSqrt(disc);
    const float t1 = (-B - root) / (2.0f * A), t2 = (-B + root) / (2.0f * A);
    return (t1 >= 0.0f && t1 <= 1.0f) || (t2 >= 0.0f && t2 <= 1.0f) || t1 * t2 < 0.0f;
}

namespace {
// The cone quadratic's answer once A, B and C are known; radiusAt turns a
// height into the cone's radius there.
template <class RadiusAt>
bool coneSide(float& edgeR, const ePoint3& p, const ePoint3& q, float A, float B, float C, RadiusAt radiusAt)
{
    const ePoint3 d = q - p;
    if (A == 0.0f)
    {
        if (B == 0.0f)
            return false;
        const float t = -C / B;
        edgeR = radiusAt(p.z + t * d.z);
        return t >= 0.0f && t <= 1.0f;
    }
    const float disc = B * B - 4.0f * A * C;
    if (disc < 0.0f)
        return false;
    const float root = eSqrt(disc);
    const float t1 = (-B - root) / (2.0f * A), t2 = (-B + root) / (2.0f * A);
    const bool in1 = t1 >= 0.0f && t1 <= 1.0f, in2 = t2 >= 0.0f && t2 <= 1.0f;
    if (in1 && in2)
    {
        // The point of the side nearest the axis.
        const float dn = horizontalNorm(d);
        float t;
        if (dn > 0.001f)
        {
            const float cr = p.x * d.y - p.y * d.x;
            const float w2 = cr * cr / dn; // squared distance of the axis from the line
            // The distance from p to the foot of the axis, as a fraction of the side. For p =
            // (-30, 10) and d = (60, 0), w2 is 100 and t is the root of 900 / 3600, or 0.5.
            t = eSqrt((horizontalNorm(p) - w2) / dn);
        }
        else
            t = p.z > q.z ? 0.0f : 1.0f;
        edgeR = radiusAt(p.z + t * d.z);
        return true;
    }
    if (in1 || in2)
    {
        // With one crossing, the end nearer the axis is the one reaching into the cone, so the
        // radius is taken at its height.
        edgeR = radiusAt(horizontalNorm(p) < horizontalNorm(q) ? p.z : q.z);
        return true;
    }
    return false;
}
} // namespace

// The cone has its apex at height 0 and radius k * z above it; height must not be 0. With radius
// 20 and height 40, a point at 10 gives 5. The check on edgeR only logs and leaves the result as
// it is.
bool eTavikIA::edgeLowerCone(float& edgeR, const ePoint3& p, const ePoint3& q, const float& radius,
                             const float& height)
{
    const float k = radius / height;
    const ePoint3 d = q - p;
    const float A = d.x * d.x + d.y * d.y - k * k * d.z * d.z;
    const float B = 2.0f * (p.x * d.x + p.y * d.y) - 2.0f * k * k * p.z * d.z;
    const float C = p.x * p.x + p.y * p.y - k * k * p.z * p.z;
    const bool hit = coneSide(edgeR, p, q, A, B, C, [k](float z) { return k * z; });
    if (hit && edgeR > radius + 0.01f)
        cerrorf("assertFailed: hshape_tri: assert(edgeR <= _R+0.01f): edgeR=%f, _R=%f\n", double(edgeR),
                double(radius));
    return hit;
}

// The same equation turned over: the wide end is at 0 and the apex at height, so radius 20 and
// height 40 give 5 at a height of 30.
bool eTavikIA::edgeUpperCone(float& edgeR, const ePoint3& p, const ePoint3& q, const float& radius,
                             const float& height)
{
    const float k = radius / height;
    const ePoint3 d = q - p;
    const float A = d.x * d.x + d.y * d.y - k * k * d.z * d.z;
    const float B = 2.0f * (p.x * d.x + p.y * d.y) + 2.0f * k * k * (height - p.z) * d.z;
    const float C = p.x * p.x + p.y * p.y - k * k * (height - p.z) * (height - p.z);
    const float H = height;
    return coneSide(edgeR, p, q, A, B, C, [k, H](float z) { return k * (H - z); });
}

// Decides whether an edge may block the character. Harmful and water materials are refused, except
// for the exact word HURT_OBJECT and for water while _skipWater is set. The hurt message goes out
// for a refused edge as well, so callers must ask even when they expect no edge.
bool eTavikIA::processEdge(eEdge& edge)
{
    const unsigned int w = _materials.currentWord();
    const bool harmful = (w & eMaterialService::HARMFUL) != 0;
    const bool water = (w & eMaterialService::WATER) != 0;
    bool refused = false;
    if ((harmful || water) && w != eMaterialService::HURT_OBJECT && !(water && _skipWater))
        refused = true;
    if (harmful)
        notifyHurtDirection(edge);
    return !refused && _solid;
}

void eTavikIA::notifyHurtDirection(eEdge& edge)
{
    // Must come first, as the message reads projX and projY; until then they hold only the
    // starting point its maker gave the edge.
    edge.computeProjection(_position);
    if (notifier)
        notifier->send3f(notifier, "decrease_energy_position", ePoint3(edge.projX, edge.projY, _position.z));
}

void eTavikIA::addWallEdge(eEdge& edge)
{
    // Extra edges are dropped silently; writing on would run into the next slice's block, or past
    // the table for slice 2.
    if (_sliceEdgeCurrent >= SLICE_EDGES)
        return;
    _wallEdge[_sliceEdgeBase + _sliceEdgeCurrent] = edge;
    ++_sliceEdgeCurrent;
}

// Made-up edges of nodes and gadgets share this one table, apart from the wall edges of triangles.
// When it is full the edge is dropped with a log line.
void eTavikIA::addEdge(eEdge& edge)
{
    if (_actorEdgeCount >= ACTOR_EDGES)
    {
        informationf("overrun");
        return;
    }
    _actorEdge[_actorEdgeCount++] = edge;
}

// Makes an edge for an obstacle that has none. direction points from the obstacle to point, and
// the edge lies distance back from point, across it. With direction (0, 1, 0) and distance 20 the
// ends are 50 to either side in x, 20 behind point. Callers that need another slice than the
// cylinder replace the flags.
eEdge eTavikIA::createEdge(const ePoint3& direction, const ePoint3& point, float distance, float edgeR)
{
    const ePoint3 u = direction.normalize();
    const ePoint3 m = point - u * distance;
    const ePoint3 e(u.y, -u.x, 0.0f);
    eEdge edge;
    edge.a = m + e * kMadeUpHalfLength;
    edge.b = m - e * kMadeUpHalfLength;
    edge.flags = eEdge::IN_USE | eEdge::CYLINDER;
    edge.edgeR = edgeR;
    edge.projX = m.x;
    edge.projY = m.y;
    edge.projInside = 0;
    edge.t = 0.0f;
    edge.normal = u;
    return edge;
}
