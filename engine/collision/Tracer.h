// eTracer: the query of a line segment from a start to an end point, the
// engine's ray cast. It finds where the segment crosses mesh triangles,
// spheres and cylinders and reports each crossing through hit with the
// point, the geometry, the triangle and the surface plane, in the frame of
// the object under test (objectTransform takes them to the world). Which
// crossing wins is decided by the subclasses in their hit.
#pragma once

#include "engine/collision/IsectAction.h"
#include "engine/core/Plane.h"

#include <cmath>

class eTracer : public eIsectAction
{
public:
    eTracer();

    // A scene walk: the root's isect with this tracer. Contact flags are
    // kept from an earlier run unless clean() was called.
    void trace(eNode* root, const ePoint3& from, const ePoint3& to);

    // For traversals that visit every node: traces plain meshes.
    int action(eNode* node) override;
    int isectCylNode(eCylNode* node) override;
    int isectSphNode(eSphNode* node) override;
    // A gadget's shape is traced in a frame at its world position (a
    // cylinder's frame at its base, the gadget's position being its centre).
    int isectCylinderChecker(eCollisionCylinder* gadget) override;
    int isectSphereChecker(eCollisionSphere* gadget) override;
    eBox3 getBox() override;
    int processTri(eTriMesh* mesh, int p, int p1, int p2) override;
    bool isectABBox(const eABB& node) override;
    void localizeShapeBound() override;

    // --- Slots added ---
    virtual bool acceptK(float k);
    virtual bool acceptDistance(float d);
    virtual int traceObject(eTriMesh* mesh);
    virtual void resetStatistics();
    virtual void drawStatistics(int x, int y);
    virtual int processTri(const ePoint3& a, const ePoint3& b, const ePoint3& c);

    // The triangle test of processTri on a triangle already read: its
    // corners in mesh order and the plane ePlane_create made of them.
    int crossTri(eTriMesh* mesh, int p, const ePoint3& A, const ePoint3& B, const ePoint3& C, const ePlane& plane);
    // crossTri's geometry alone: where the segment from f to t strictly
    // crosses the triangle, edges included; false when it does not.
    static bool crossing(const ePoint3& f, const ePoint3& t, const ePoint3& A, const ePoint3& B, const ePoint3& C,
                         const ePlane& plane, ePoint3& P)
    {
        const float dF = plane.distance(f), dT = plane.distance(t);
        // Only a strict crossing counts: a segment in the plane or ending on
        // it does not hit; both faces count.
        if (!((dF > 0.0f && dT < 0.0f) || (dF < 0.0f && dT > 0.0f)))
            return false;
        const float k = dF / (dF - dT);
        P = f + (t - f) * k;
        const ePoint3& n = plane.n;
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        int axis = 2;
        if (ax >= ay && ax >= az)
            axis = 0;
        else if (ay >= az && ay >= ax)
            axis = 1;
        static const int uv[3][2] = {{1, 2}, {2, 0}, {0, 1}};
        const int u = uv[axis][0], w = uv[axis][1];
        const ePoint3& X = n[axis] >= 0.0f ? C : A;
        const ePoint3& Y = B;
        const ePoint3& Z = n[axis] >= 0.0f ? A : C;
        // Inclusive edge tests: a point on an edge is inside.
        return (X[w] - Y[w]) * (P[u] - X[u]) <= (X[u] - Y[u]) * (P[w] - X[w]) &&
               (Y[w] - Z[w]) * (P[u] - Y[u]) <= (Y[u] - Z[u]) * (P[w] - Y[w]) &&
               (Z[w] - X[w]) * (P[u] - Z[u]) <= (Z[u] - X[u]) * (P[w] - Z[w]);
    }
    // localizeShapeBound's result from the inverse of objectTransform
    // already made.
    void localizeWith(const eMatrix4& inverse);

    // The segment against a sphere of radius r at the local origin, and a
    // cylinder of radius r along local z from 0 to h (sides, then the top
    // cap, then the bottom cap); geo is passed to hit.
    int isectSphere(float r, eGeometry* geo);
    int isectCylinder(float r, float h, eGeometry* geo);

    void setFromTo(const ePoint3& f, const ePoint3& t)
    {
        from = f;
        to = t;
    }

    int traces;
    int objectsTraced;
    ePoint3 from;
    ePoint3 to;
    ePoint3 localFrom;
    ePoint3 localTo;
};
