/*
 * Tests a sphere in world space against mesh triangles, node spheres and cylinders, and the
 * gadgets of actors. The action's methods gather each shape's size and placement and pass them to
 * free routines, which call hit on a contact and answer 1. The methods turn that answer into
 * FINISHED, or into GO_ON when visitAll is set. Throughout, norm() is the squared length, so
 * distances are compared as squares or rooted first.
 */
#include "engine/collision/DebugState.h"
#include "engine/collision/SphereIsect.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Plane.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>


namespace {
const int kOddInStrip = 0x40000000;

bool coincide(const ePoint3& a, const ePoint3& b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
}

// Where the line from `from` along unit u enters the sphere (S, x).
ePoint3 entry(const ePoint3& from, const ePoint3& u, const ePoint3& S, float x)
{
    // k is the distance along u to the point nearest S, and the root is half the chord. With from
    // at the origin, u = (1,0,0), S = (5,3,0) and x = 5, k is 5, under is 25 - (34 - 25) = 16 and
    // the entry lies at 5 - 4 = 1.
    const ePoint3 w = S - from;
    const float k = w % u;
    const float under = x * x - (w.norm() - k * k);
    return from + u * (k - std::sqrt(under > 0.0f ? under : 0.0f));
}

// Signed distance of f from the plane through u and v that holds the
// triangle normal n.
float edgeSide(const ePoint3& f, const ePoint3& u, const ePoint3& v, const ePoint3& n)
{
    // The sign depends on the direction of the edge and of n, so it tells inside from outside only
    // when compared with the opposite corner's sign.
    const ePoint3 e = cross(v - u, n).normalize();
    return e % (f - u);
}
} // namespace

bool eIsect_triCorners(eTriMesh* mesh, const eSRP& T, int p, ePoint3 out[3])
{
    eGeoSet* g = mesh->getGeoSet();
    int v[3];
    if (!eGeoSet_triVertices(g, unsigned(p), v))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = T * g->pointArray->items[v[k]];
    return true;
}

eBox3 eSphereIsectAction::getBox()
{
    return eBox3(centre - ePoint3(radius), centre + ePoint3(radius));
}

void eSphereIsectAction::localizeShapeBound()
{
    const eSRP& t = objectTransform;
    // The conjugate undoes a unit rotation and the division undoes the scale. The radius uses the
    // scale's absolute value so that min stays below max under a negative scale: radius 2 under
    // scale -0.5 becomes 4.
    const ePoint3 c = eQuat(-t.rotation.x, -t.rotation.y, -t.rotation.z, t.rotation.w) * (centre - t.position) / t.scale;
    const float r = radius / std::fabs(t.scale);
    localBox = eBox3(c - ePoint3(r), c + ePoint3(r));
}

int eSphereIsectAction::processTri(eTriMesh* mesh, int p, int p1, int p2)
{
    const int r = sphere_vertices(*this, radius, centre, mesh, objectTransform, p, p1, p2);
    return r && !visitAll ? FINISHED : GO_ON;
}

int eSphereIsectAction::processSphNode(eSphNode* node)
{
    if (int r = processNode(node))
        return r;
    eTransform* holder = node->getParentTransform();
    setObjectTransform(holder ? holder->worldSRP : eSRP(eCtorIDENTITY));
    // A node shrunk to nothing is met by nothing.
    return objectTransform.scale == 0.0f ? FINISHED : GO_ON;
}

int eSphereIsectAction::isectSphNode(eSphNode* node)
{
    if (int r = processSphNode(node))
        return r;
    ++g_collisionDebug.sphereTests;
    const float nodeRadius = node->radius * std::fabs(objectTransform.scale);
    const int r = sphere_sphere(*this, radius, centre, nodeRadius, objectTransform.position);
    // The node is notified whether or not the sphere met it.
    notify(node);
    return r && !visitAll ? FINISHED : GO_ON;
}

int eSphereIsectAction::isectCylNode(eCylNode* node)
{
    if (int r = processCylNode(node))
        return r;
    // Radius and height go in unscaled because ocylinder_sphere carries the query sphere into the
    // node's frame instead.
    const int r = ocylinder_sphere(*this, objectTransform, node->radius, node->height, centre, radius);
    notify(node);
    return r && !visitAll ? FINISHED : GO_ON;
}

int eSphereIsectAction::isectSphereChecker(eCollisionSphere* g)
{
    ++g_collisionDebug.sphereTests;
    const int r = sphere_sphere(*this, radius, centre, g->getRadius(), g->getWorldPos());
    return r && !visitAll ? FINISHED : GO_ON;
}

int eSphereIsectAction::isectCylinderChecker(eCollisionCylinder* g)
{
    const int r = cylinder_sphere(*this, g->getRadius(), g->getHeight(), g->getWorldPos(), radius, centre);
    return r && !visitAll ? FINISHED : GO_ON;
}

int sphere_vertices(eIsectAction& q, float r, const ePoint3& S, eTriMesh* mesh, const eSRP& T, int p, int, int)
{
    const float x = r + 0.01f;
    ePoint3 c[3];
    if (!eIsect_triCorners(mesh, T, p, c))
        return 0;
    const ePoint3 &A = c[0], &B = c[1], &C = c[2];
    if (coincide(A, B) || coincide(B, C) || coincide(A, C))
        return 0;
    ePoint3 n = cross(B - A, C - A);
    // Collinear corners: no plane, so no contact (as for the cylinder).
    if (n.norm() == 0.0f)
        return 0;
    n = n.normalize();
    ePlane plane(n, -(n % A));
    // Signed distance of the centre from the triangle's plane. The check against x also keeps the
    // root taken for rho below from going negative.
    const float dist = n % S - n % A;
    if (std::fabs(dist) > x)
        return 0;

    bool in[3];
    int inside = 0;
    for (int k = 0; k < 3; ++k)
    {
        in[k] = (c[k] - S).norm() < x * x;
        inside += in[k];
    }
    ePoint3 point;
    bool found = true;
    if (inside == 3)
        point = S;
    else if (inside == 2)
    {
        // The line runs from the one outer corner to the midpoint of the two inner ones. A sphere
        // is convex, so that midpoint is inside and the line must enter.
        const int out = !in[0] ? 0 : !in[1] ? 1 : 2;
        const ePoint3& R = c[out];
        const ePoint3 m = (c[(out + 1) % 3] + c[(out + 2) % 3]) * 0.5f;
        point = entry(R, (m - R).normalize(), S, x);
    }
    else if (inside == 1)
    {
        const int at = in[0] ? 0 : in[1] ? 1 : 2;
        const ePoint3 m = (c[(at + 1) % 3] + c[(at + 2) % 3]) * 0.5f;
        point = entry(m, (c[at] - m).normalize(), S, x);
    }
    else
    {
        // No corner is in reach here. F is the foot of the centre on the plane and rho the radius
        // of the circle the sphere cuts there: x = 5 and dist = 3 give 4.
        const ePoint3 F = S - n * dist;
        const float rho = std::sqrt(x * x - dist * dist);
        // Edges A-B, C-A, B-C with their opposite corners.
        const ePoint3* ends[3][3] = {{&A, &B, &C}, {&C, &A, &B}, {&B, &C, &A}};
        bool outside[3];
        float sideDist[3];
        int outs = 0;
        for (int e = 0; e < 3; ++e)
        {
            const ePoint3 &U = *ends[e][0], &V = *ends[e][1], &O = *ends[e][2];
            sideDist[e] = edgeSide(F, U, V, n);
            outside[e] = sideDist[e] * edgeSide(O, U, V, n) < 0.0f;
            outs += outside[e];
        }
        if (outs == 0)
            point = F;
        else if (outs == 1)
        {
            // F is projected onto the one edge it lies beyond. When t leaves 0 to 1 a corner is
            // nearest, and corners in reach were handled above.
            const int e = outside[0] ? 0 : outside[1] ? 1 : 2;
            const ePoint3 &U = *ends[e][0], &V = *ends[e][1];
            const ePoint3 d = V - U;
            const float t = ((F - U) % d) / d.norm();
            found = std::fabs(sideDist[e]) < rho && t >= 0.0f && t <= 1.0f;
            point = U + d * t;
        }
        else
        {
            // A-B with C-A: A; C-A with B-C: C; A-B with B-C: B.
            const ePoint3& W = outside[0] ? (outside[1] ? A : B) : C;
            found = (W - F).norm() < rho * rho;
            point = W;
        }
    }
    if (!found)
        return 0;
    q.hit(point, mesh, p & ~kOddInStrip, plane);
    return 1;
}

int sphere_sphere(eIsectAction& q, const float& r1, const ePoint3& c1, const float& r2, const ePoint3& c2)
{
    const float L = std::sqrt((c1 - c2).norm());
    // Concentric spheres have no direction between them; a zero u avoids the division and makes c1
    // the reported point.
    const ePoint3 u = L == 0.0f ? ePoint3(0.0f) : (c1 - c2) / L;
    if (!(L < r1 + r2))
        return 0;
    q.hit(c1 + u * (L - r2));
    return 1;
}

namespace {
// The tests of an upright cylinder from `bottom` to `top` of radius rc
// against a sphere whose centre is at height z and horizontal distance d.
bool cylinderMeetsSphere(float bottom, float top, float rc, float z, float d, float rs)
{
    if (z > top || z < bottom)
    {
        // Beyond a cap, the sphere's section at the cap's plane decides. With top 10, z 13 and rs
        // 5, a is 3 and the section's radius 4, so d may be up to 4 + rc.
        const float a = z > top ? z - top : bottom - z;
        if (a > rs)
            return false;
        return d <= std::sqrt(rs * rs - a * a) + rc;
    }
    return d - rc <= rs;
}
} // namespace

int cylinder_sphere(eIsectAction& q, const float& rc, const float& h, const ePoint3& pc, const float& rs,
                    const ePoint3& ps)
{
    const float d = std::sqrt((ps.x - pc.x) * (ps.x - pc.x) + (ps.y - pc.y) * (ps.y - pc.y));
    if (!cylinderMeetsSphere(pc.z - h * 0.5f, pc.z + h * 0.5f, rc, ps.z, d, rs))
        return 0;
    q.hit(ps);
    return 1;
}

int ocylinder_sphere(eIsectAction& q, const eSRP& T, float rc, float h, const ePoint3& ps, float rs)
{
    if (T.scale == 0.0f)
        return 0;
    // The inverse needs a scale other than zero, hence the early return. The point given to hit is
    // in this local frame.
    const ePoint3 c = T.inverse() * ps;
    const float r = rs / std::fabs(T.scale);
    if (!cylinderMeetsSphere(0.0f, h, rc, c.z, std::sqrt(c.x * c.x + c.y * c.y), r))
        return 0;
    q.hit(c);
    return 1;
}
