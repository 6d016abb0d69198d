/*
 * Carries a world segment into the frame of each object and reports its crossings with triangles,
 * spheres and cylinders. The ends in from and to must be set before a walk, since getBox and
 * localizeShapeBound read them; the shape tests then read localFrom and localTo, which must match
 * the current objectTransform. Each crossing goes to hit, and for spheres and cylinders a nonzero
 * answer ends the test of that shape at once.
 */
#include "engine/collision/Tracer.h"
#include "engine/core/Log.h"

#include "engine/core/MathFuncs.h"
#include "engine/core/Plane.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/CylinderCaps.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/TriMesh.h"

#include <cmath>
#include <cstdio>

namespace {
const unsigned int kTriMeshUID = 0x3005;

// Point c of the segment s + t (e - s) on axis a's plane value.
ePoint3 along(const ePoint3& s, const ePoint3& e, int a, float value)
{
    // The ends must differ on axis a. isectABBox ensures this: s is outside the face there, and an
    // end beyond the same face has already been rejected.
    const float t = (value - s[a]) / (e[a] - s[a]);
    return s + (e - s) * t;
}

unsigned int outcode(const ePoint3& p, const eABB& b)
{
    // Each axis has two bits, the lower for below min and the upper for above max, so y above max
    // gives 8. Zero means inside or on a face.
    unsigned int c = 0;
    for (int a = 0; a < 3; ++a)
    {
        if (p[a] < b.min[a])
            c |= 1u << (2 * a);
        else if (p[a] > b.max[a])
            c |= 2u << (2 * a);
    }
    return c;
}
} // namespace

eTracer::eTracer()
    : traces(0), objectsTraced(0), from(0.0f), to(0.0f), localFrom(0.0f), localTo(0.0f)
{
}

void eTracer::trace(eNode* root, const ePoint3& f, const ePoint3& t)
{
    from = f;
    to = t;
    root->isect(*this);
    ++traces;
}

int eTracer::action(eNode* node)
{
    // The type must match exactly before the cast. An answer other than STOP becomes GO_ON, so the
    // traversal carries on past this mesh.
    if (node->getType()->UID == kTriMeshUID && node->isCollide())
        return traceObject(static_cast<eTriMesh*>(node)) == STOP ? STOP : GO_ON;
    return GO_ON;
}

int eTracer::isectCylNode(eCylNode* node)
{
    if (int r = processCylNode(node))
        return r;
    return isectCylinder(node->radius, node->height, node);
}

int eTracer::isectSphNode(eSphNode* node)
{
    if (int r = processSphNode(node))
        return r;
    return isectSphere(node->radius, node);
}

int eTracer::isectSphereChecker(eCollisionSphere* g)
{
    const float r = g->getRadius();
    eSRP t(eCtorIDENTITY);
    t.position = g->getWorldPos();
    // The transform is assigned directly, so the local segment must be recomputed before the shape
    // test. There is no geometry to name, and hit receives a null one.
    objectTransform = t;
    localizeShapeBound();
    return isectSphere(r, nullptr);
}

int eTracer::isectCylinderChecker(eCollisionCylinder* g)
{
    const float r = g->getRadius(), h = g->getHeight();
    eSRP t(eCtorIDENTITY);
    t.position = g->getWorldPos() - ePoint3(0.0f, 0.0f, h * 0.5f);
    objectTransform = t;
    localizeShapeBound();
    return isectCylinder(r, h, nullptr);
}

int eTracer::traceObject(eTriMesh* mesh)
{
    ++objectsTraced;
    return isectMesh(mesh);
}

bool eTracer::acceptK(float)
{
    return true;
}

bool eTracer::acceptDistance(float)
{
    return true;
}

void eTracer::resetStatistics()
{
    traces = 0;
    objectsTraced = 0;
}

void eTracer::drawStatistics(int, int) {}

int eTracer::processTri(const ePoint3&, const ePoint3&, const ePoint3&)
{
    warningf("WARNING : eTracer::processTri(ePoint3,ePoint3,ePoint3) - nie powiniens tu byc....");
    return 0;
}

eBox3 eTracer::getBox()
{
    eBox3 b;
    for (int a = 0; a < 3; ++a)
    {
        b.min[a] = from[a] < to[a] ? from[a] : to[a];
        b.max[a] = from[a] < to[a] ? to[a] : from[a];
    }
    return b;
}

void eTracer::localizeShapeBound()
{
    eMatrix4 m;
    objectTransform.toInverseMatrix4(m);
    localizeWith(m);
}

void eTracer::localizeWith(const eMatrix4& m)
{
    // Both ends are transformed first and the box rebuilt from them, because a rotation can change
    // which end is lower on an axis.
    m.xform43(localFrom, from);
    m.xform43(localTo, to);
    for (int a = 0; a < 3; ++a)
    {
        localBox.min[a] = localFrom[a] < localTo[a] ? localFrom[a] : localTo[a];
        localBox.max[a] = localFrom[a] < localTo[a] ? localTo[a] : localFrom[a];
    }
}

// ---------------------------------------------------------------------------
// Triangles

int eTracer::processTri(eTriMesh* mesh, int p, int, int)
{
    eGeoSet* g = mesh->getGeoSet();
    int v[3];
    if (!eGeoSet_triVertices(g, unsigned(p), v))
        return GO_ON;
    // The corners stay in mesh space, where localFrom and localTo already are. A triangle that
    // gives no plane is skipped.
    const ePoint3& A = g->pointArray->items[v[0]];
    const ePoint3& B = g->pointArray->items[v[1]];
    const ePoint3& C = g->pointArray->items[v[2]];
    ePlane plane;
    if (!ePlane_create(plane, A, B, C))
        return GO_ON;
    return crossTri(mesh, p, A, B, C, plane);
}

int eTracer::crossTri(eTriMesh* mesh, int p, const ePoint3& A, const ePoint3& B, const ePoint3& C,
                      const ePlane& triPlane)
{
    // hit may change the plane it is given.
    ePlane plane = triPlane;
    ePoint3 P;
    if (!crossing(localFrom, localTo, A, B, C, plane, P))
        return GO_ON;
    return hit(P, mesh, p & ~0x40000000, plane);
}

bool eTracer::isectABBox(const eABB& node)
{
    // Outcode clipping of a working copy of the start toward the end.
    ePoint3 s = localFrom;
    const ePoint3& e = localTo;
    unsigned int cS = outcode(s, node);
    const unsigned int cE = outcode(e, node);
    while (cS)
    {
        // Both ends lie beyond the same face, so the segment cannot reach the box. An end inside
        // the box has code 0 and is never rejected here.
        if (cS & cE)
            return false;
        int a = 0;
        float value = 0.0f;
        for (int bit = 0; bit < 6; ++bit)
            if (cS & (1u << bit))
            {
                a = bit / 2;
                value = (bit & 1) ? node.max[a] : node.min[a];
                break;
            }
        // With a box from 0 to 10 on each axis, a start at (-5,5,5) and an end at (5,5,5), t is
        // 0.5 and s moves to (0,5,5), which is inside.
        s = along(s, e, a, value);
        s[a] = value;
        // The clipped axis counts as inside; the other two are tested again.
        cS = outcode(s, node) & ~(3u << (2 * a));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Spheres and cylinders

int eTracer::isectSphere(float r, eGeometry* geo)
{
    const ePoint3 S = localFrom, D = localTo - localFrom;
    const float a = D % D, b = 2.0f * (D % S), c = S % S - r * r;
    const float disc = b * b - 4.0f * a * c;
    // A negative discriminant means the line misses the sphere; a == 0 is a segment without
    // length, which would divide by zero below.
    if (disc < 0.0f || a == 0.0f)
        return GO_ON;
    const float root = std::sqrt(disc);
    // The larger root comes first, so the far crossing is reported before the near one. For S =
    // (-5,0,0), D = (10,0,0) and r = 3 the roots are 0.8 and 0.2, giving x = 3 and then x = -3.
    const float ts[2] = {(-b + root) / (2.0f * a), (-b - root) / (2.0f * a)};
    for (float t : ts)
    {
        if (t < 0.0f || t > 1.0f)
            continue;
        const ePoint3 P = S + D * t;
        ePoint3 N = P;
        if (N.norm() != 0.0f)
            N = N.normalize();
        ePlane plane(N, -(N % P));
        if (int r2 = hit(P, geo, -1, plane))
            return r2;
    }
    return GO_ON;
}

int eTracer::isectCylinder(float r, float h, eGeometry* geo)
{
    const ePoint3 S = localFrom, D = localTo - localFrom;
    const float a = D.x * D.x + D.y * D.y;
    const float b = 2.0f * (D.x * S.x + D.y * S.y);
    const float c = S.x * S.x + S.y * S.y - r * r;
    float roots[2];
    int count = 0;
    // A segment almost parallel to the axis has no usable quadratic term. What is left is linear
    // in t, or has no side crossing when b vanishes too.
    if (std::fabs(a) < 1e-6f)
    {
        if (std::fabs(b) > 1e-6f)
            roots[count++] = -c / b;
    }
    else
    {
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f)
        {
            const float root = std::sqrt(disc);
            roots[count++] = (-b + root) / (2.0f * a);
            roots[count++] = (-b - root) / (2.0f * a);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const float t = roots[i];
        if (t < 0.0f || t > 1.0f)
            continue;
        const ePoint3 P = S + D * t;
        // The roots belong to an endless cylinder; this keeps the crossings between the caps, rims
        // included.
        if (P.z < 0.0f || P.z > h)
            continue;
        ePoint3 N(P.x, P.y, 0.0f);
        if (N.norm() != 0.0f)
            N = N.normalize();
        ePlane plane(N, -(N % P));
        if (int r2 = hit(P, geo, -1, plane))
            return r2;
    }
    // The caps are tried only if no side crossing made hit answer nonzero.
    if (int r2 = forCylinderCapHits(S, D, S + D, r, h,
                                    [&](const ePoint3& P, ePlane& plane) { return hit(P, geo, -1, plane); }))
        return r2;
    return GO_ON;
}
