// eTavikIA: the collision query of a walking character (the hero and the
// other kinematic characters), run once a frame by its physics gadget.
//
// One visit over the colliders of the actor's axis-list box does two jobs:
//  - a vertical trace through the character's position finds the ground
//    below (at most 30 above the feet), a surface in the middle zone and a
//    ceiling (60 or more above), with their surface types;
//  - the three slices of the actor's eHShape (lower cone, cylinder, upper
//    cone) are tested against mesh triangles, cylinder and sphere nodes and
//    the collision gadgets of actors; every contact becomes an eEdge, a
//    horizontal piece of the obstacle at the height of the contact with the
//    shape's radius there.
// closeIsect sorts the edges (farthest first, ties kept in the order they
// were found, so that pushes repeat on every host); then the gadget asks for
// the ground response (a snap onto walkable ground or a slide down a steep
// slope), the ceiling response (a push down) and the wall response (a
// horizontal push-out, or a unit escape direction out of an acute corner).
//
// Calling order: setPosition, set visitAll, beginIsect, iterateColliders,
// closeIsect(0), the responses, the getters. Nothing is allocated per
// query: the edges live in fixed tables shared by every instance (one query
// runs at a time, on the main thread). Wall edges beyond 32 in one slice are
// dropped silently, actor edges beyond 16 with "overrun".
#pragma once

#include "engine/collision/IsectAction.h"
#include "game/physics/MaterialService.h"

class Actor;
class Gadget;
class eHShape;
class eCollision;

// A contact of the shape with an obstacle, in the horizontal plane.
class eEdge
{
public:
    enum : int
    {
        IN_USE = 1,
        LOWER_CONE = 2,
        CYLINDER = 4,
        UPPER_CONE = 8
    };

    eEdge() {}

    // The projection of c onto the edge's line (horizontal): t, the point
    // and whether it falls between the end points.
    void computeProjection(const ePoint3& c);
    // The signed distance of the edge's line from c.
    float distance(const ePoint3& c) const;
    // The unit horizontal normal pointing from c towards the edge; reads the
    // projection, so computeProjection must have run.
    ePoint3 getNormal(const ePoint3& c) const;
    // Edges in use first, farther from centerCompare first.
    static int compare(const eEdge& e1, const eEdge& e2);
    static int compare(const void* e1, const void* e2);

    bool inUse() const { return (flags & IN_USE) != 0; }

    ePoint3 a, b;
    int flags;
    float edgeR; // the shape's radius at the contact
    float projX, projY;
    unsigned char projInside;
    float t;
    ePoint3 normal;

    // The centre the sort measures from (the query's position).
    static ePoint3 centerCompare;
};

class eTavikIA : public eIsectAction
{
public:
    enum
    {
        SLICE_EDGES = 32,
        WALL_EDGES = 96,
        ACTOR_EDGES = 16,
        SORTED_EDGES = WALL_EDGES + ACTOR_EDGES
    };
    // Ground and ceiling kinds of the trace.
    enum
    {
        NONE = 0,
        WALKABLE = 1,
        STEEP = 2
    };
    enum
    {
        TYPE_NONE = -1,
        TYPE_STEEP = -5
    };

    // What the query asks of the actor's attack gadget (the enemy killer of
    // the combat module): whether it attacks, and the list of actors met.
    // Unset: nobody attacks.
    struct Hooks
    {
        Gadget* (*enemyKillerOf)(Actor* actor) = nullptr;
        bool (*isJumpAttacking)(Gadget* killer) = nullptr;
        bool (*isAttacking)(Gadget* killer) = nullptr;
        void (*addEnemy)(Gadget* killer, Actor* enemy) = nullptr;
        // Frees the list of actors met in the previous query.
        void (*releaseEnemies)(Gadget* killer) = nullptr;
    };
    static Hooks _Hooks;

    eTavikIA();
    ~eTavikIA() override;

    // --- Visiting (in the base's slot order) ---
    int isectMesh(eTriMesh* mesh) override;
    int isectActor(ePivot* actor) override;
    int isectCylinderChecker(eCollisionCylinder* c) override;
    int isectSphereChecker(eCollisionSphere* c) override;
    int isectMeshChecker(eCollisionMesh* c) override;
    int iterateColliders(eALBox* box) override;
    eBox3 getBox() override;
    int processTri(eTriMesh* mesh, int tri, int, int) override;
    void localizeShapeBound() override;
    // A mesh reached through its collision gadget passes the base's rule
    // that keeps it out of scene walks.
    int processMesh(eTriMesh* mesh) override;
    int processActor(ePivot* actor) override;
    int isectCylNode(eCylNode* node) override;
    int isectSphNode(eSphNode* node) override;
    int isectForest(eForest* forest) override;

    // --- Set-up ---
    // The actor's shape node, notifier and attack gadget; skipWater and
    // skipHurtObject are the actor's contact history's switches (water is
    // stood on, hurting objects are passed through).
    void initialize(Actor* actor, bool skipWater = false, bool skipHurtObject = false);
    void setShape(eHShape* shape, float bottom, float top);
    void setWaterDetect(float start, float end);
    void setPosition(const ePoint3& p);
    void setEnemyKiller(Gadget* killer) { _enemyKiller = killer; }

    // --- One query ---
    void beginIsect();
    void closeIsect(int);
    eBox3 getTraceBox() const;
    eBox3 getHShapeBox();

    // --- Responses ---
    void computeGroundResponse(const ePoint3& p, const float& vz, int direction, float maxStep);
    void computeCeilResponse(const ePoint3& p);
    void computeCeilResponse(const ePoint3& p, float height);
    void computeWallResponse(const ePoint3& p, ePoint3 start);
    void computeResponse();
    ePoint3 computeOneEdgeResponse(const eEdge& e);
    ePoint3 computeAcuteEdgesResponse(eEdge& e1, eEdge& e2);
    void restart() { _response = ePoint3(0.0f); }

    // --- Results ---
    ePoint3 getResponse() const { return _response; }
    ePoint3 getGroundResponse() const { return _groundResponse; }
    ePoint3 getCeilResponse() const { return _ceilResponse; }
    int getGroundType() const { return _groundType; }
    int getCeilType() const { return _ceilType; }
    ePoint3 getGroundNormal() const { return _groundNormal; }
    const ePhysicProp* getGroundProp() const { return _groundProp; }
    eGeometry* getGroundOwner() const { return _groundType != TYPE_NONE ? _groundOwner : nullptr; }
    bool getCeilPoint(ePoint3& out) const
    {
        out = _ceilPoint;
        return _ceilType >= 0;
    }
    bool isAcuteEdgesSet() const { return _acuteEdges != 0; }
    bool isLocked() const { return _acuteEdges && _locked; }
    eMaterialService& materials() { return _materials; }
    int getEdgeCount() const { return _edgeCount; }
    // Sorted edge i (after closeIsect).
    const eEdge& getEdge(int i) const { return _sortedEdge[i]; }
    int getSliceEdgeCount(int slice) const { return _sliceEdgeCount[slice]; }
    int getActorEdgeCount() const { return _actorEdgeCount; }

    // --- Triangles and edges ---
    void traceTri(eTriMesh* mesh, const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePlane& plane);
    void checkTracedPoint(eGeometry* owner, const ePoint3& point, const ePlane& plane);
    void hshapeTri(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePlane& plane);
    void coneTri(const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePlane& plane);
    bool edgeCylinder(const ePoint3& p, const ePoint3& q, const float& radius);
    bool edgeLowerCone(float& edgeR, const ePoint3& p, const ePoint3& q, const float& radius, const float& height);
    bool edgeUpperCone(float& edgeR, const ePoint3& p, const ePoint3& q, const float& radius, const float& height);
    bool processEdge(eEdge& edge);
    void addWallEdge(eEdge& edge);
    void addEdge(eEdge& edge);
    void notifyHurtDirection(eEdge& edge);
    static eEdge createEdge(const ePoint3& direction, const ePoint3& point, float distance, float edgeR);

    // --- Cylinders and spheres ---
    void isectCylinder(eCylNode* node);
    void checkCylinderInDirection(const ePoint3& dir, const ePoint3& p1, const ePoint3& p2, const eSRP& nodeSRP,
                                  float radius, float height);
    void coneSphere(float top, float bottom, ePoint3 base, float H, float R, eSphNode* node);

    // --- State ---
    eMaterialService _materials;
    eBox3 _localTraceBox, _localShapeBox;
    eSRP _meshToWorld;
    eBox3 _worldShapeBox, _worldTraceBox, _worldBox;
    ePoint3 _traceTop, _traceBottom;
    eHShape* _shape;
    ePoint3 _position;
    unsigned char _traceEnabled, _shapeEnabled;
    unsigned char _skipSteepEdges;
    unsigned char _actorMeshesOnly;
    unsigned char _insideActor, _insideForest;
    unsigned char _skipWater;
    int _ceilFound, _middleFound, _groundFound;
    ePoint3 _ceilPoint, _middlePoint, _groundPoint;
    ePoint3 _groundNormal, _ceilNormal;
    ePoint3 _waterPoint;
    float _waterDetectEnd, _waterDetectStart;
    ePoint3 _edgeNormals[SORTED_EDGES];
    int _sliceEdgeCount[3];
    int _edgeCount;
    int _sliceEdgeBase, _sliceEdgeCurrent;
    unsigned char _acuteEdges, _acuteLowerCone, _acuteUpperCone, _locked, _lockedLowerCone, _lockedUpperCone;
    int _lockEdge;
    unsigned char _lockResetEnabled;
    int _actorEdgeCount;
    int _shapeTriCount, _traceTriCount;
    int _currentSlice;
    ePoint3 _response, _groundResponse, _ceilResponse;
    eGeometry* _groundOwner;
    Gadget* _enemyKiller;
    const ePhysicProp* _groundProp;
    int _groundType, _ceilType;
    unsigned char _solid;
    unsigned char _snapDown;
    int _losCache;
    Actor* _actor;           // the actor queried for; null without initialize
    eALBox* _box;            // the box whose colliders are visited
    eTriMesh* _checkerMesh;  // the mesh of the collision gadget being tested
    unsigned char _destroy;  // the node being visited is to be destroyed

    // Shared by every instance: the wall edges in three ranges of 32, the
    // actor edges, and the sorted list with room for both.
    static eEdge _wallEdge[WALL_EDGES];
    static eEdge _actorEdge[ACTOR_EDGES];
    static eEdge _sortedEdge[SORTED_EDGES];
    static int _InstanceCount;
    // The destroyable-sphere warning is still to be written.
    static bool _WarnDestroyableSphere;

private:
    bool jumpAttacking() const;
    bool attacking() const;
    // The line of sight from above the character to the sphere is clear.
    bool sphereInSight(eSphNode* node, const ePoint3& centre);
    void tellChecker(eCollision* c);
};

// The fixed sort of the query's edges: stable, so equal edges keep their
// order on every host.
void eTavikIA_sortEdges(eEdge* edges, int count);

extern const float SLOPE_LIMIT_FOR_SWAMP_FLOOR;
extern const float LOCK_ANGLE_THRESHOLD;
extern const float SLOPE_LIMIT_MIN_NORMAL_Z;
