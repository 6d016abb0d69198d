// The gameplay probes: small queries with fixed decision rules that
// character physics, cameras and riding run every frame.
//   eFreeDirTrace / eVerticalTrace / eHeroVerticalTrace: the floor below and
//     the ceiling above a point;
//   eCheckGround: the highest surface along a segment;
//   eClimbWallChecker: the nearest climbable wall and the yaw facing it;
//   eEdgeIsectAction: a mesh edge (a ledge) crossing a character's frame;
//   eGroundTest: drops a point onto the floor under an actor.
#pragma once

#include "engine/collision/Tracer.h"
#include "engine/core/String.h"

class eGeometry;
class eTriangleBins;

class eFreeDirTrace : public eTracer
{
public:
    eFreeDirTrace();

    void reset();
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;
    int iterateColliders(eALBox* box) override;
    bool visitsCollider(eNode* node, eALBox* box) override;

    int ceilSurface; // -1: no ceiling hit yet
    ePoint3 ceilPoint;
    ePoint3 ceilNormal;
    int floorSurface; // -1: no floor hit yet
    ePoint3 floorPoint;
    ePoint3 floorNormal;
    float aboveZ; // hits higher than this may be the ceiling
    float belowZ; // hits at or below this may be the floor
    unsigned char ignoreWater;
    unsigned char ignoreHurt;
    unsigned char ignoreOther;
    int ceilTri;
    eGeometry* ceilGeometry;
    int floorTri;
    eGeometry* floorGeometry;
    int floorSound;

protected:
    // The surface filter: true when the hit on this material is dropped.
    bool ignored(eGeometry* geo) const;
};

class eVerticalTrace : public eFreeDirTrace
{
public:
    eVerticalTrace();

    // A vertical segment from p + fromOffset to p + toOffset with the
    // floor/ceiling split at p.z + refOffset; the defaults are the floor at
    // the start and the ceiling at the end.
    void setPtFromToRef(const ePoint3& p, float fromOffset, float toOffset, float refOffset);
    int isectABNodesOfMesh(eTriMesh* mesh) override;
    bool isectABBox(const eABB& node) override;
    // traceObject(mesh) with the mesh's triangles read from bins built over
    // it: the same hits in the same order. Walks the tree as traceObject does
    // when the bins no longer fit the mesh or the segment is not vertical in
    // the mesh's frame. The triangles are tested as eTracer::processTri
    // tests them, from the corners and planes the bins keep.
    int traceObjectBinned(eTriMesh* mesh, const eTriangleBins& bins);
    // The trees near the segment's vertical line: the query's sphere and the
    // distances are measured in x and y only.
    int isectForest(eForest* forest) override;

    unsigned char meshIsIdentity;
};

// The hero's probe passes through the "HURT_NO_RESPONSE" surface.
class eHeroVerticalTrace : public eVerticalTrace
{
public:
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;
};

class eCheckGround : public eTracer
{
public:
    eCheckGround() : found(0), groundPoint(0.0f), groundNormal(0.0f, 0.0f, 1.0f) {}
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;

    unsigned char found;
    ePoint3 groundPoint;
    ePoint3 groundNormal;
};

class eClimbWallChecker : public eTracer
{
public:
    eClimbWallChecker();
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;

    unsigned char found;
    eQuat wallYaw;
    ePoint3 wallPoint;
    unsigned char climbOnly;
};

class eEdgeIsectAction : public eIsectAction
{
public:
    eEdgeIsectAction();

    eBox3 getBox() override;
    int isectMesh(eTriMesh* mesh) override;
    // Actors (and the edge nodes under them) are not ledges: answers 0.
    int isectActor(ePivot* actor) override;
    int processTri(eTriMesh* mesh, int p, int p1, int p2) override;
    int isectGeoEdges(eGeoEdge* node) override;
    // Edge i of the node (points i and i + 1): 1 when accepted.
    int processEdge(eGeoEdge* node, int i);

    float maxDist;
    ePoint3 origin;
    ePoint3 offset;
    eQuat orientation;
    ePoint3 edgePoint;
    ePoint3 edgeStart;
    ePoint3 edgeEnd;
    ePoint3 edgeNormal;
    eGeoEdge* edgeNode;
    int found;
};

class eGroundTest
{
public:
    // Fatal when the actor has no axis-list box.
    static void checkALBox(eNode* actor);
    // The floor under p (searched from p + up downward) through the
    // colliders of the owner's box; false and p unchanged without ground.
    static bool findFloor(ePoint3& out, ePoint3 p, float up, eNode* boxOwner, unsigned int mask);

    // The script path of an actor, for reports; installed by the script
    // runtime.
    static eString (*_ScriptPathOf)(eNode* node);
    // The missing-box warning has been written.
    static bool _Warned;
};
