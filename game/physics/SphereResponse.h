// eSphereResponseIA: by which vector must a sphere's centre move to stand
// clear of the world? During the visit every contact with a triangle, a
// cylinder or a sphere becomes a response item (a plane and the distance
// the centre must keep from it); computeResponse sorts the items, farthest
// in front of its plane first, and accumulates the push-out, taking from a
// push the part that would undo the pushes before it.
//
// Served to the character's sensor sphere, pushable objects, cameras,
// flocking and thrown objects alike: construct, initialize(radius, centre),
// set notifier, direction and masks, iterateColliders, computeResponse,
// getResponse. Harmful surfaces are detected (touched) but never push.
//
// Nothing is allocated per query: the items live in one table of 17 shared
// by every instance (16 stored and the one being filled), so queries never
// interleave. Contacts beyond 16 still reach the item processor.
#pragma once

#include "engine/collision/SphereIsect.h"
#include "engine/core/Plane.h"
#include "game/physics/MaterialService.h"

class eResponseItem
{
public:
    enum eRIType : int
    {
        ANY = 0,
        FACE = 1,
        EDGE = 2,
        VERTEX = 3,
        CYLINDER = 4,
        SPHERE = 5
    };

    eResponseItem() {}

    // Decreasing dist; equal dist compare equal.
    static int compare(const void* a, const void* b);

    ePlane plane;
    ePlane edgePlanes[3];
    ePoint3 vertices[3];
    float reach;
    float dist;
    float alignment;
    int kind;
};

// Told of every item made while the query is solid, stored or not.
class eResponseItemProcessor
{
public:
    virtual ~eResponseItemProcessor() = default;
    virtual void processResponseItem(eResponseItem* item) = 0;
};

class eSphereResponseIA : public eSphereIsectAction
{
public:
    enum
    {
        MAX_ITEMS = 16
    };

    eSphereResponseIA();
    ~eSphereResponseIA() override;

    int isectMesh(eTriMesh* mesh) override;
    int isectCylNode(eCylNode* node) override;
    int isectSphNode(eSphNode* node) override;
    int isectCylinderChecker(eCollisionCylinder* c) override;
    int isectSphereChecker(eCollisionSphere* c) override;
    int isectMeshChecker(eCollisionMesh* c) override;
    int processTri(eTriMesh* mesh, int tri, int, int) override;
    void localizeShapeBound() override;
    // A mesh reached through its collision gadget is tested too.
    int processMesh(eTriMesh* mesh) override;

    void initialize(float radius, const ePoint3& centre);
    void setResponseItemProcessor(eResponseItemProcessor* p) { _processor = p; }
    void computeResponse();
    ePoint3 getResponse() const { return _response; }
    int itemCount() const { return _itemCount; }
    static eResponseItem& item(int i) { return _items[i]; }

    bool isectCylinder(const ePoint3& base, float height, float radius, bool centred);
    bool isectSphere(const ePoint3& centre, float radius);
    bool processResponseItem(const ePoint3& centre, eResponseItem& item);
    bool projectionCutsEdge(eResponseItem& item, const float& side, const ePoint3& projection, const ePoint3& centre,
                            int edge);
    int edgeSphere(const ePoint3& a, const ePoint3& b, const ePoint3& centre);
    void computeResponsePass(int type);

    eMaterialService _materials;
    int _itemCount;
    ePoint3 _response;
    unsigned char _solid;
    unsigned char _reportHeroCollision;
    ePoint3 _direction;
    ePoint3 _localCentre;
    float _localRadius;
    eResponseItemProcessor* _processor; // not owned

    static eResponseItem _items[MAX_ITEMS + 1];

private:
    void storeItem();
    eTriMesh* _checkerMesh; // the mesh of the collision gadget being visited
};

// plane.n := normal (as given), plane.d := -(normal . point).
void ePlane_create(ePlane& plane, const ePoint3& normal, const ePoint3& point);
