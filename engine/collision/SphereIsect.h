// eSphereIsectAction: does a sphere in world space touch the scene (mesh
// triangles and the collision gadgets of actors)? Bullets, attacks, magnets
// and the sphere collision gadget derive from it and override hit.
//
// The shared shape routines below report a contact to their query through
// hit and answer 1 for contact, 0 for none.
#pragma once

#include "engine/collision/IsectAction.h"

class eSphereIsectAction : public eIsectAction
{
public:
    eSphereIsectAction() : radius(0.0f), centre(0.0f) {}
    eSphereIsectAction(float r, const ePoint3& c) : radius(r), centre(c) {}

    int isectCylNode(eCylNode* node) override;
    int isectSphNode(eSphNode* node) override;
    int isectCylinderChecker(eCollisionCylinder* gadget) override;
    int isectSphereChecker(eCollisionSphere* gadget) override;
    eBox3 getBox() override;
    int processTri(eTriMesh* mesh, int p, int p1, int p2) override;
    void localizeShapeBound() override;
    // Only the node's own checks and its transform: the sphere test itself
    // is as cheap as a box test.
    int processSphNode(eSphNode* node) override;

    float radius;
    ePoint3 centre;
};

// The world corners of triangle reference p of the mesh (bit 30 flips the
// winding), carried by T; false when the reference lies outside the mesh.
bool eIsect_triCorners(eTriMesh* mesh, const eSRP& T, int p, ePoint3 out[3]);

// Sphere (centre S, radius r) against triangle p of the mesh; the contact
// is widened by 0.01.
int sphere_vertices(eIsectAction& q, float r, const ePoint3& S, eTriMesh* mesh, const eSRP& T, int p, int, int);
// Strict: spheres that only touch do not meet.
int sphere_sphere(eIsectAction& q, const float& r1, const ePoint3& c1, const float& r2, const ePoint3& c2);
// Upright cylinder centred at pc (spanning pc.z -/+ h/2) against a sphere;
// touching counts.
int cylinder_sphere(eIsectAction& q, const float& rc, const float& h, const ePoint3& pc, const float& rs,
                    const ePoint3& ps);
// A cylinder in node convention (local axis z from 0 to h) under T against a
// world sphere.
int ocylinder_sphere(eIsectAction& q, const eSRP& T, float rc, float h, const ePoint3& ps, float rs);
