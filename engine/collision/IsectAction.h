// eIsectAction: the base of every geometric query against the scene (does
// this shape touch anything, where does this segment first hit the ground).
//
// The base owns the visiting. A query walks either the subtree under a node
// (action(root): double dispatch through the nodes' isect) or the colliders
// that the broad phase lists for an axis-list box (iterateColliders). It
// prunes nodes by flags, collision word and bounds, carries the query shape
// into each object's frame, descends each mesh's box tree and keeps the
// touching state between the notifier and what it met. A subclass supplies
// the shape: its world box (getBox), its localisation (localizeShapeBound),
// its triangle test (processTri) and its reaction to a contact (hit).
//
// Every isect, process and hit operation answers 0 (go on), 1 (this object
// is finished: skip a node, end the current mesh) or 2 (stop the whole
// query); a walk returns the code that stopped it, or 0.
//
// Queries are short-lived objects built on the caller's stack, configured,
// run once and read back; clean() makes one ready to run again.
#pragma once

#include "engine/core/Box.h"
#include "engine/scene/SRP.h"
#include "engine/scene/Traverse.h"

class eNode;
class eGroup;
class eTransform;
class ePivot;
class eGeometry;
class eGeoEdge;
class eTriMesh;
class eCylNode;
class eSphNode;
class eForest;
class eGeoSet;
class eALBox;
class ePlane;
struct eABB;
class eCollisionSphere;
class eCollisionCylinder;
class eCollisionMesh;

class eIsectAction : public eTraverseAction
{
public:
    enum
    {
        GO_ON = 0,
        FINISHED = 1,
        STOP = 2,
        // Pending subtrees of a box-tree walk kept on the call stack; deeper
        // trees continue by recursion.
        TREE_STACK = 2000
    };

    eIsectAction();

    // --- In slot order ---
    // Calls the node's isect with this query.
    int action(eNode* node) override;
    virtual int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane);
    virtual int hit(const ePoint3& point);
    virtual int isectNode(eNode* node);
    virtual int isectGeo(eGeometry* geo);
    virtual int isectGeoEdges(eGeoEdge* edges);
    virtual int isectMesh(eTriMesh* mesh);
    virtual int isectGroup(eGroup* group);
    virtual int isectTransform(eTransform* transform);
    virtual int isectPivot(ePivot* pivot);
    // An actor (the script runtime's pivot): its collision gadgets, then its
    // children, then the notifier is told.
    virtual int isectActor(ePivot* actor);
    virtual int isectCylinderChecker(eCollisionCylinder* gadget);
    virtual int isectSphereChecker(eCollisionSphere* gadget);
    virtual int isectMeshChecker(eCollisionMesh* gadget);
    virtual int iterateColliders(eALBox* box);
    // Whether iterateColliders visits a listed collider (its box may be
    // null); every one by default.
    virtual bool visitsCollider(eNode*, eALBox*) { return true; }
    // The query shape's world box.
    virtual eBox3 getBox() = 0;
    virtual int isectABNodesOfMesh(eTriMesh* mesh);
    // Tests one triangle; p is its reference in the geo set's index stream
    // (bit 30: the odd triangle of a strip, vertices p, p + 2, p + 1).
    virtual int processTri(eTriMesh* mesh, int p, int p1, int p2) = 0;
    virtual bool isectABBox(const eABB& node);
    virtual void localizeShapeBound();
    virtual int processNode(eNode* node);
    virtual int processGeo(eGeometry* geo);
    virtual int processMesh(eTriMesh* mesh);
    virtual int processGroup(eGroup* group);
    virtual int processTransform(eTransform* transform);
    virtual int processPivot(ePivot* pivot);
    virtual int processActor(ePivot* actor);
    // Pruning of an analytic cylinder or sphere node: the node's own checks,
    // then objectTransform := the node's parent world transform and the
    // shape localised; the cylinder hook also tests the node's box against
    // localBox. A scale of 0 finishes the node.
    virtual int processCylNode(eCylNode* node);
    virtual int processSphNode(eSphNode* node);
    int processShapeNode(eGeometry* node);
    // The analytic shapes hand themselves to these; the base query meets
    // nothing there.
    virtual int isectCylNode(eCylNode*) { return GO_ON; }
    virtual int isectSphNode(eSphNode*) { return GO_ON; }
    // The trees whose bounding sphere (the template's, scaled, round the
    // instance's position) comes within the query box's bounding sphere are
    // tested one by one; a contact ends the walk with 1 unless visitAll.
    virtual int isectForest(eForest* forest);
    // One tree: its transform goes into the template's parent transform
    // (local and world), then the template is tested.
    virtual int isectForestTree(eForest* forest, int tree);
    // A navigation map (eNPCMap, a group of a higher module, hence the
    // group type here) is met as a plain node.
    virtual int isectMap(eGroup* map);

    // --- Configuration and read-back ---
    void clean();
    // The node (an actor) whose axis-list box is told "touch" and "untouch".
    void setNotifier(eNode* n) { notifier = n; }
    void setNoCollideMask(unsigned int m) { noCollideMask = m; }
    bool isCollision() const { return anyContact != 0; }
    void setObjectTransform(const eSRP& t) { objectTransform = t; }
    // Tells the notifier's box whether the node is touched.
    void notify(eNode* node);

    int visitAll;
    unsigned char anyContact;
    unsigned char contact;
    eBox3 localBox;
    eSRP objectTransform;
    eNode* notifier;
    unsigned int noCollideMask;
    eNode* ignoreNode;
    eNode* currentActor;
    eALBox* currentBox;
    unsigned char testAllPrimitives;

    // Tests an actor's active collision gadgets with this query (those with
    // heroResponse set, or all when testAllPrimitives is); 0, 1 or 2.
    // Installed by the script runtime.
    static int (*_IsectCollisions)(ePivot* actor, eIsectAction& action);

protected:
    // The forest walk with the query's sphere and the distance law given:
    // horizontal measures both in x and y only.
    int walkForest(eForest* forest, bool horizontal);

private:
    int walkTree(eTriMesh* mesh, eGeoSet* g, unsigned int start);
};

// The vertex numbers of a triangle reference (bit 30 decoded); false when
// the reference or a number lies outside the geo set, as a tree read from a
// damaged file may hold.
bool eGeoSet_triVertices(const eGeoSet* g, unsigned int ref, int out[3]);
// The triangle's box widened by 1 on every side; false as above.
bool eGeoSet_triBox(const eGeoSet* g, unsigned int ref, eBox3& box);
