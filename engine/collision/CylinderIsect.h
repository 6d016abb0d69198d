// eCylinderIsectAction: does an upright cylinder in world space touch the
// scene? Characters are usually such a cylinder, so the game's wall, push
// and obstacle queries derive from it and override hit.
//
// Cylinders in node convention have their axis along local z, the base at
// z = 0 and the top at z = h; an upright world cylinder given by its centre
// spans centre.z -/+ h/2.
#pragma once

#include "engine/collision/IsectAction.h"

class eCylinderIsectAction : public eIsectAction
{
public:
    eCylinderIsectAction() : radius(0.0f), height(0.0f), centre(0.0f) {}
    eCylinderIsectAction(float r, float h, const ePoint3& c) : radius(r), height(h), centre(c) {}

    int isectCylNode(eCylNode* node) override;
    int isectSphNode(eSphNode* node) override;
    int isectCylinderChecker(eCollisionCylinder* gadget) override;
    int isectSphereChecker(eCollisionSphere* gadget) override;
    eBox3 getBox() override;
    int processTri(eTriMesh* mesh, int p, int p1, int p2) override;

    float radius;
    float height;
    ePoint3 centre;
};

// Upright cylinder (centre c) against triangle p of the mesh under T. The
// plane handed to hit has its offset relative to c.
int cylinder_vertices(eIsectAction& q, float r, float h, const ePoint3& c, eTriMesh* mesh, const eSRP& T, int p,
                      int, int);
// Crossings of the line through a and b with the wall x^2 + y^2 = r^2 of a
// cylinder centred at the origin; the count of valid crossings written.
int roll_edge_(ePoint3& out1, ePoint3& out2, const ePoint3& a, const ePoint3& b, const float& r, const float& h,
               bool anyPoint);
// q inside triangle a, b, c seen along z (inclusive).
bool point_on_triangle(const ePoint3& q, const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& n);
// Two upright cylinders given by their centres.
int cylinder_cylinder(eIsectAction& q, const float& r1, const float& h1, const ePoint3& c1, const float& r2,
                      const float& h2, const ePoint3& c2);
// Two cylinders in node convention, each under its transform.
int ocylinder_ocylinder(eIsectAction& q, const eSRP& T1, float r1, float h1, const eSRP& T2, float r2, float h2,
                        eGeometry* node);
// A segment against a cylinder in node convention under T; 1 as soon as a
// hit answers non-zero.
int traceCylinder(eIsectAction& q, const ePoint3& from, const ePoint3& to, const eSRP& T, float r, float h,
                  eGeometry* node);
