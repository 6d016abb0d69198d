/*
 * Tests an upright cylinder query against triangles, spheres and other cylinders, and traces
 * segments against cylinders. The action's methods reduce a node or gadget to radii, heights and
 * positions and pass these to the free functions, which report contact points through the query's
 * hit. A non-zero result from them becomes FINISHED, or GO_ON when visitAll is set. The node
 * methods run the process check first, since it also sets objectTransform for the sphere, and send
 * the touch notice last. Triangles and upright cylinders are measured from a centre, while traced
 * cylinders stand on their base.
 */
#include "engine/collision/CylinderIsect.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/CylinderCaps.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Plane.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>

namespace {
// The same bit as in IsectAction.cpp, and the two must agree: walkTree leaves it set in the p that
// reaches processTri.
const int kOddInStrip = 0x40000000;

// The crossing of P->Q with the plane z = level, interpolated from Q.
ePoint3 atLevel(const ePoint3& P, const ePoint3& Q, float level)
{
    // t is 0 at Q and 1 at P: from Q.z = -2 to P.z = 2, level 1 gives t = 0.75. Callers pass only
    // edges whose ends differ in z, so the divisor is not zero.
    const float t = (level - Q.z) / (P.z - Q.z);
    return Q + (P - Q) * t;
}

// hh1 and hh2 are half heights, so callers that hold full heights halve them first.
bool boxesOverlap(const ePoint3& c1, float r1, float hh1, const ePoint3& c2, float r2, float hh2)
{
    const eBox3 a(c1 - ePoint3(r1, r1, hh1), c1 + ePoint3(r1, r1, hh1));
    return a.isect(c2 - ePoint3(r2, r2, hh2), c2 + ePoint3(r2, r2, hh2));
}

float horizontal(const ePoint3& a, const ePoint3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
} // namespace

eBox3 eCylinderIsectAction::getBox()
{
    const ePoint3 e(radius, radius, height * 0.5f);
    return eBox3(centre - e, centre + e);
}

int eCylinderIsectAction::processTri(eTriMesh* mesh, int p, int p1, int p2)
{
    const int r = cylinder_vertices(*this, radius, height, centre, mesh, objectTransform, p, p1, p2);
    return r && !visitAll ? FINISHED : GO_ON;
}

int eCylinderIsectAction::isectSphNode(eSphNode* node)
{
    if (int r = processSphNode(node))
        return r;
    // The node's radius is taken as it is, unscaled.
    const int r = cylinder_sphere(*this, radius, height, centre, node->radius, objectTransform.position);
    // Comes after the exact test because the notice passes on the contact flag that hit may have
    // set.
    notify(node);
    return r && !visitAll ? FINISHED : GO_ON;
}

int eCylinderIsectAction::isectCylNode(eCylNode* node)
{
    if (int r = processCylNode(node))
        return r;
    eSRP own(eCtorIDENTITY);
    // Moves from the centre down to the base, because ocylinder_ocylinder expects cylinders in
    // node convention.
    own.position = centre - ePoint3(0.0f, 0.0f, height * 0.5f);
    eTransform* holder = node->getParentTransform();
    const eSRP t = holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
    // Each cylinder's wall is traced against the other: both always run.
    const int a = ocylinder_ocylinder(*this, own, radius, height, t, node->radius, node->height, node);
    const int b = ocylinder_ocylinder(*this, t, node->radius, node->height, own, radius, height, node);
    notify(node);
    return (a || b) && !visitAll ? FINISHED : GO_ON;
}

int eCylinderIsectAction::isectCylinderChecker(eCollisionCylinder* g)
{
    const int r = cylinder_cylinder(*this, radius, height, centre, g->getRadius(), g->getHeight(), g->getWorldPos());
    return r && !visitAll ? FINISHED : GO_ON;
}

int eCylinderIsectAction::isectSphereChecker(eCollisionSphere* g)
{
    const int r = cylinder_sphere(*this, radius, height, centre, g->getRadius(), g->getWorldPos());
    return r && !visitAll ? FINISHED : GO_ON;
}

int cylinder_vertices(eIsectAction& q, float r, float h, const ePoint3& c, eTriMesh* mesh, const eSRP& T, int p,
                      int, int)
{
    const float hh = h * 0.5f;
    ePoint3 k[3];
    if (!eIsect_triCorners(mesh, T, p, k))
        return 0;
    // From here on the cylinder is centred at the origin; c is added back to each point handed to
    // hit.
    const ePoint3 A = k[0] - c, B = k[1] - c, C = k[2] - c;
    ePlane plane;
    if (!ePlane_create(plane, A, B, C))
        return 0;
    if ((A.z > hh && B.z > hh && C.z > hh) || (A.z < -hh && B.z < -hh && C.z < -hh))
        return 0;
    const int tri = p & ~kOddInStrip;

    // Clip against the slab of the cylinder's height.
    auto inside = [hh](const ePoint3& v) { return -hh - 0.01f < v.z && v.z < hh + 0.01f; };
    const ePoint3* edges[3][2] = {{&A, &C}, {&C, &B}, {&B, &A}};
    // Six places suffice: an edge adds at most two points, either its start and one crossing or
    // two crossings.
    ePoint3 poly[6];
    int n = 0;
    for (auto& e : edges)
    {
        const ePoint3 &P = *e[0], &Q = *e[1];
        const bool inP = inside(P), inQ = inside(Q);
        if (inP)
            poly[n++] = P;
        if (inP != inQ)
        {
            const ePoint3& out = inP ? Q : P;
            poly[n++] = atLevel(P, Q, out.z > 0.0f ? hh : -hh);
        }
        else if (!inP && (P.z > 0.0f) != (Q.z > 0.0f))
        {
            // Both ends outside on opposite sides: both crossings, P's first.
            poly[n++] = atLevel(P, Q, P.z > 0.0f ? hh : -hh);
            poly[n++] = atLevel(P, Q, P.z > 0.0f ? -hh : hh);
        }
    }

    int reported = 0;
    // Corners and clip points within the wall are contacts; the 0.01 here is added to the squared
    // radius, not to the radius.
    for (int i = 0; i < n; ++i)
    {
        const ePoint3& V = poly[i];
        if (std::fabs(V.z) < hh + 0.01f && V.x * V.x + V.y * V.y < r * r + 0.01f)
        {
            q.hit(V + c, mesh, tri, plane);
            ++reported;
        }
    }
    // Looks for wall crossings on the edges of the clipped polygon; the modulo closes it from the
    // last point to the first. A single point has no edge.
    for (int i = 0; i < n && n > 1; ++i)
    {
        ePoint3 o1, o2;
        const int m = roll_edge_(o1, o2, poly[i], poly[(i + 1) % n], r, h, false);
        if (m >= 1)
            q.hit(o1 + c, mesh, tri, plane);
        if (m == 2)
            q.hit(o2 + c, mesh, tri, plane);
        reported += m;
    }
    // The face test below is needed only when no corner or edge touches, as when a large triangle
    // cuts right through the cylinder.
    if (reported)
        return 1;

    // Face contact: the point of the plane at distance r from where the axis
    // crosses it, uphill.
    const ePoint3& nn = plane.n;
    if (std::fabs(nn.z) <= 1e-9f)
        return 0;
    // Example: normal (0.6, 0, 0.8), z0 = 0 and r = 1 give L = 0.6 and the point (-0.8, 0, 0.6),
    // which lies in the plane at distance 1. A nearly level plane has no uphill direction, so the
    // axis crossing itself is taken.
    const float z0 = (nn % A) / nn.z;
    const float L = std::sqrt(nn.x * nn.x + nn.y * nn.y);
    const ePoint3 pt = L < 0.01f ? ePoint3(0.0f, 0.0f, z0)
                                 : ePoint3(-nn.x * r * nn.z / L, -nn.y * r * nn.z / L, z0 + r * L);
    if (point_on_triangle(pt, A, B, C, nn) && std::fabs(pt.z) < hh + 0.02f &&
        pt.x * pt.x + pt.y * pt.y <= (r + 0.01f) * (r + 0.01f))
    {
        q.hit(pt + c, mesh, tri, plane);
        return 1;
    }
    return 0;
}

int roll_edge_(ePoint3& out1, ePoint3& out2, const ePoint3& a, const ePoint3& b, const float& r, const float& h,
               bool anyPoint)
{
    const ePoint3 d = b - a;
    // An edge parallel to the axis would make qa vanish and the division below fail; its ends are
    // left to the caller's corner test.
    if (std::fabs(d.x) < 1e-9f && std::fabs(d.y) < 1e-9f)
        return 0;
    // |a + t d|^2 = r^2 in x and y.
    const float qa = d.x * d.x + d.y * d.y;
    // Example: a = (-2, 0, 0), b = (2, 0, 0), r = 1 give qa = 16, qb = -16, qc = 3 and disc = 64,
    // so t is 0.25 and 0.75 and the crossings lie at x = -1 and x = 1. With disc = 0 both t are
    // equal and the same point is written twice.
    const float qb = 2.0f * (a.x * d.x + a.y * d.y);
    const float qc = a.x * a.x + a.y * a.y - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    const float ts[2] = {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)};
    ePoint3* outs[2] = {&out1, &out2};
    int count = 0;
    for (float t : ts)
    {
        const ePoint3 v = a + d * t;
        if (!anyPoint)
        {
            if (!(std::fabs(v.z) < h * 0.5f + 0.02f) || v.x * v.x + v.y * v.y > (r + 0.01f) * (r + 0.01f))
                continue;
            bool within = true;
            // Keeps the crossing on the edge itself, with 0.01 of slack per axis, instead of
            // limiting t to 0..1.
            for (int k = 0; k < 3; ++k)
            {
                const float lo = (a[k] < b[k] ? a[k] : b[k]) - 0.01f, hi = (a[k] < b[k] ? b[k] : a[k]) + 0.01f;
                within = within && v[k] >= lo && v[k] <= hi;
            }
            if (!within)
                continue;
        }
        *outs[count++] = v;
    }
    return count;
}

bool point_on_triangle(const ePoint3& q, const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& n)
{
    if (std::fabs(n.z) < 1e-6f)
        return false;
    const ePoint3* X[3] = {&a, &b, &c};
    // The side test accepts points to the right of each directed edge, so the corners must run
    // clockwise seen from above. For an upward normal, swapping a and c reverses the order.
    if (n.z > 0.0f)
    {
        X[0] = &c;
        X[2] = &a;
    }
    for (int i = 0; i < 3; ++i)
    {
        const ePoint3 &U = *X[i], &V = *X[(i + 1) % 3];
        if (!((q.x - U.x) * (U.y - V.y) <= (q.y - U.y) * (U.x - V.x)))
            return false;
    }
    return true;
}

int cylinder_cylinder(eIsectAction& q, const float& r1, const float& h1, const ePoint3& c1, const float& r2,
                      const float& h2, const ePoint3& c2)
{
    // The boxes settle the height and the distance settles the round outline: radii 1 and 1 with
    // centres 1.5 apart in both x and y overlap as boxes, but the distance of 2.12 exceeds 2.
    if (!boxesOverlap(c1, r1, h1 * 0.5f, c2, r2, h2 * 0.5f) || !(horizontal(c1, c2) < r1 + r2))
        return 0;
    q.hit(c1);
    return 1;
}

int ocylinder_ocylinder(eIsectAction& q, const eSRP& T1, float r1, float h1, const eSRP& T2, float r2, float h2,
                        eGeometry* node)
{
    const float R1 = r1 * T1.scale, H1 = h1 * T1.scale, R2 = r2 * T2.scale, H2 = h2 * T2.scale;
    const ePoint3 a1 = T1.rotation * ePoint3(0.0f, 0.0f, 1.0f);
    const ePoint3 a2 = T2.rotation * ePoint3(0.0f, 0.0f, 1.0f);
    if (std::fabs(a1 % a2) > 0.999f)
    {
        // Nearly parallel: both are taken as upright boxes.
        const ePoint3 b1 = T1.position + ePoint3(0.0f, 0.0f, H1 * 0.5f);
        const ePoint3 b2 = T2.position + ePoint3(0.0f, 0.0f, H2 * 0.5f);
        if (!boxesOverlap(b1, R1, H1 * 0.5f, b2, R2, H2 * 0.5f) || !(horizontal(b1, b2) < R1 + R2))
            return 0;
        q.hit(b1);
        return 1;
    }
    // A line on cylinder 2's wall facing cylinder 1, traced against it.
    ePoint3 d = T1.position - T2.position;
    if (d.norm() != 0.0f)
        d = d.normalize();
    // Removes the part of d along cylinder 2's axis, leaving the direction across it towards
    // cylinder 1.
    ePoint3 w = d - a2 * (d % a2);
    // Coincident positions, or cylinder 1 straight along cylinder 2's axis:
    // any direction across the axis will do.
    if (w.norm() < 1e-12f)
        w = cross(a2, std::fabs(a2.x) < 0.9f ? ePoint3(1.0f, 0.0f, 0.0f) : ePoint3(0.0f, 1.0f, 0.0f));
    w = w.normalize();
    const ePoint3 rel = T2.position - T1.position;
    // Distance of cylinder 2's base from cylinder 1's axis line; norm() is the squared length,
    // hence the root. Capped at R2, the shift stays within cylinder 2 and does not run past that
    // axis when it is nearer than the wall.
    float s = std::sqrt(cross(rel, a1).norm());
    if (s > R2)
        s = R2;
    const ePoint3 from = T2.position + w * s;
    return traceCylinder(q, from, from + a2 * H2, T1, R1, H1, node);
}

int traceCylinder(eIsectAction& q, const ePoint3& from, const ePoint3& to, const eSRP& T, float r, float h,
                  eGeometry* node)
{
    const eMatrix4 inv = T.toInverseMatrix4();
    ePoint3 S, E;
    inv.xform43(S, from);
    inv.xform43(E, to);
    const ePoint3 D = E - S;
    const float a = D.x * D.x + D.y * D.y;
    // A segment almost parallel to the axis skips the wall quadratic, whose divisor would be near
    // zero, and can meet only the caps.
    if (a >= 1e-6f)
    {
        const float b = 2.0f * (D.x * S.x + D.y * S.y);
        const float c = S.x * S.x + S.y * S.y - r * r;
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f)
        {
            const float root = std::sqrt(disc);
            // The larger t comes first, so the far crossing is reported before the near one. A
            // zero answer from hit lets the search go on.
            for (float t : {(-b + root) / (2.0f * a), (-b - root) / (2.0f * a)})
            {
                if (t < 0.0f || t > 1.0f)
                    continue;
                const ePoint3 P = S + D * t;
                if (P.z < 0.0f || P.z > h)
                    continue;
                const ePoint3 N = P.normalize();
                ePlane plane(N, -(N % P));
                if (q.hit(P, node, -1, plane))
                    return 1;
            }
        }
    }
    // Reached when no wall hit has ended the trace. A segment wholly inside crosses neither wall
    // nor cap, so it yields 0.
    return forCylinderCapHits(S, D, E, r, h,
                              [&](const ePoint3& P, ePlane& plane) { return q.hit(P, node, -1, plane) ? 1 : 0; });
}
