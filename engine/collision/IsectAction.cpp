/*
 * Walks scene nodes for a collision query and narrows each down to the triangles or shapes worth
 * an exact test. iterateColliders visits the nodes gathered in a box's collider list, groups and
 * actors pass the query on to their children, and meshes descend their box tree to processTri. The
 * process methods prune before any geometry is touched. Results travel two ways: return codes
 * steer the walk, while hit sets contact, which the loops check to stop early unless visitAll is
 * set. objectTransform and localBox describe the mesh or shape under test and are replaced for the
 * next one.
 */
#include "engine/collision/DebugState.h"
#include "engine/collision/IsectAction.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/core/Plane.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Forest.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>


namespace {
// Marks a tree reference as a triangle; without it the value is an index into the tree's nodes.
const unsigned int kLeaf = 0x80000000u;
const unsigned int kOddInStrip = 0x40000000u;
const unsigned int kCollides = 0x8;        // node flag: takes part in collision
const unsigned int kRefByChecker = 0x80000; // mesh flag: tested through its collision-mesh gadget
const unsigned int kPrecipice = 0x12;
} // namespace

// Finds the three point indices of a triangle reference, checking each step against the array
// sizes. On false, out may be partly written.
bool eGeoSet_triVertices(const eGeoSet* g, unsigned int ref, int out[3])
{
    if (!g || !g->pointArray)
        return false;
    const int p = int(ref & ~(kLeaf | kOddInStrip));
    if (p < 0 || p + 2 >= g->numVertexNumbers())
        return false;
    // Odd triangles swap their last two corners to keep the winding of the strip: p = 5 reads
    // positions 5, 6, 7, but 5, 7, 6 with the odd bit.
    const int order[3] = {0, (ref & kOddInStrip) ? 2 : 1, (ref & kOddInStrip) ? 1 : 2};
    for (int k = 0; k < 3; ++k)
    {
        const int at = p + order[k];
        int v = at;
        if (g->indexArray)
        {
            if (at >= g->indexArray->count)
                return false;
            v = g->indexArray->items[at];
        }
        if (v < 0 || v >= g->pointArray->count)
            return false;
        out[k] = v;
    }
    return true;
}

bool eGeoSet_triBox(const eGeoSet* g, unsigned int ref, eBox3& box)
{
    int v[3];
    if (!eGeoSet_triVertices(g, ref, v))
        return false;
    box = eBox3(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
    for (int k = 0; k < 3; ++k)
        box.extendBy(g->pointArray->items[v[k]]);
    // One unit of margin on each side gives flat triangles some thickness, so the box test before
    // processTri is deliberately loose.
    box.min -= ePoint3(1.0f);
    box.max += ePoint3(1.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Construction and read-back

eIsectAction::eIsectAction()
    : visitAll(0), anyContact(0), contact(0), localBox(ePoint3(0.0f), ePoint3(0.0f)),
      objectTransform(eCtorIDENTITY), notifier(nullptr), noCollideMask(0), ignoreNode(nullptr),
      currentActor(nullptr), currentBox(nullptr), testAllPrimitives(0)
{
}

// Clears the results only; settings such as visitAll, notifier and ignoreNode stay for the next
// run.
void eIsectAction::clean()
{
    anyContact = 0;
    contact = 0;
    currentActor = nullptr;
}

void eIsectAction::notify(eNode* node)
{
    // While an actor is being tested, its parts send no notices of their own; isectActor sends one
    // for the whole actor.
    if (!notifier || (currentActor && currentActor != node))
        return;
    if (eALBox* box = notifier->getALBox())
        box->touch(node, contact != 0);
}

// ---------------------------------------------------------------------------
// Dispatch

int eIsectAction::action(eNode* node)
{
    return node->isect(*this);
}

int eIsectAction::hit(const ePoint3&, eGeometry*, int, ePlane&)
{
    // The loops in this class recognise a touch by this flag, so an override that leaves it unset
    // counts as no contact there.
    contact = 1;
    return GO_ON;
}

int eIsectAction::hit(const ePoint3&)
{
    contact = 1;
    return GO_ON;
}

int eIsectAction::isectNode(eNode*)
{
    return GO_ON;
}

int eIsectAction::isectGeo(eGeometry*)
{
    return GO_ON;
}

int eIsectAction::isectGeoEdges(eGeoEdge*)
{
    return GO_ON;
}

int eIsectAction::isectMesh(eTriMesh* mesh)
{
    const int r = isectABNodesOfMesh(mesh);
    notify(mesh);
    return r;
}

int eIsectAction::isectGroup(eGroup* group)
{
    int r = processGroup(group);
    if (r)
        return r;
    // Index loop that re-reads the count: a touch notice may run code that
    // changes the tree.
    for (int i = 0; i < group->children.count; ++i)
    {
        eNode* child = group->children[i];
        // Children with a box of their own are reached through the broad
        // phase.
        if (!child || child->getALBox())
            continue;
        r = child->isect(*this);
        // r may be GO_ON even after a contact, so callers look at contact as well. Without a
        // contact, FINISHED ends only that child and its siblings are still visited; STOP ends the
        // group.
        if (contact && !visitAll)
            return r;
        if (r == STOP)
            return STOP;
    }
    return GO_ON;
}

int eIsectAction::isectTransform(eTransform* transform)
{
    return isectGroup(transform);
}

int eIsectAction::isectPivot(ePivot* pivot)
{
    return isectTransform(pivot);
}

// Optional hook run before an actor's own tree. If it is null or answers GO_ON the usual walk
// follows; any other answer replaces that walk.
int (*eIsectAction::_IsectCollisions)(ePivot*, eIsectAction&) = nullptr;

int eIsectAction::isectActor(ePivot* actor)
{
    int r = processActor(actor);
    if (r)
        return r;
    // Saved because actors can be nested; the outer one must be current again when this one is
    // done.
    eNode* saved = currentActor;
    currentActor = actor;
    // A contact found before this actor must not count as the actor's.
    const bool hadContact = contact && actor->getALBox();
    if (hadContact)
        contact = 0;
    r = _IsectCollisions ? _IsectCollisions(actor, *this) : GO_ON;
    if (r == GO_ON)
        r = isectPivot(actor);
    // The notice goes out without a contact too, carrying false. A pruned actor has already
    // returned and sends none.
    if (notifier)
        if (eALBox* box = notifier->getALBox())
            box->touch(actor, contact != 0);
    if (hadContact)
        contact = 1;
    currentActor = saved;
    return r;
}

int eIsectAction::isectForest(eForest* forest)
{
    return walkForest(forest, false);
}

int eIsectAction::walkForest(eForest* forest, bool horizontal)
{
    eCylNode* shape = forest->getCylNode();
    if (!shape)
        return GO_ON;
    const eBox3 b = getBox();
    ePoint3 diagonal = b.max - b.min;
    ePoint3 centre = (b.min + b.max) * 0.5f;
    if (horizontal)
        diagonal.z = 0.0f;
    // q is the radius of a sphere round the query's box, and reach the farthest a tree's cylinder
    // extends from its base point. Radius 3 and height 4 give reach 5; at scale 2 with q = 1.5 the
    // limit is 11.5, so a tree 12 away is skipped. With horizontal set, height differences are
    // ignored.
    const float q = 0.5f * diagonal.length();
    const float reach = std::sqrt(shape->radius * shape->radius + shape->height * shape->height);
    // Index loop that re-reads the count: a touch notice may run code that
    // changes the forest.
    for (int i = 0; i < forest->trees.count; ++i)
    {
        const eSRP& t = forest->trees[i];
        ePoint3 d = centre - t.position;
        if (horizontal)
            d.z = 0.0f;
        const float limit = reach * std::fabs(t.scale) + q;
        if (d.norm() > limit * limit)
            continue;
        isectForestTree(forest, i);
        if (contact && !visitAll)
            return FINISHED;
    }
    return GO_ON;
}

int eIsectAction::isectForestTree(eForest* forest, int tree)
{
    eCylNode* shape = forest->getCylNode();
    if (!shape || tree < 0 || tree >= forest->trees.count)
        return GO_ON;
    // Without a parent transform the instance's place could not reach the
    // template, and every tree would be tested at the origin.
    eTransform* holder = shape->getParentTransform();
    if (!holder)
        return GO_ON;
    // All trees share one template shape, so its parent transform is moved to this tree before the
    // test. The shape checks read worldSRP, hence both are written; the transform stays at the
    // last tree tested.
    holder->localSRP = forest->trees[tree];
    holder->worldSRP = forest->trees[tree];
    return shape->isect(*this);
}

int eIsectAction::isectMap(eGroup* map)
{
    // The map is handled as a plain node: its children are not walked unless a derived query
    // overrides this.
    return isectNode(map);
}

int eIsectAction::isectCylinderChecker(eCollisionCylinder*)
{
    return GO_ON;
}

int eIsectAction::isectSphereChecker(eCollisionSphere*)
{
    return GO_ON;
}

int eIsectAction::isectMeshChecker(eCollisionMesh* gadget)
{
    return gadget->mesh ? isectABNodesOfMesh(gadget->mesh) : GO_ON;
}

int eIsectAction::iterateColliders(eALBox* box)
{
    ++g_collisionDebug.iterateColliders;
    anyContact = 0;
    currentActor = nullptr;
    // Touch notices run message handlers that may move boxes and so change
    // the list: the count is read again every time.
    for (int i = 0; i < box->colliders.count; ++i)
    {
        eNode* node = box->colliders[i];
        if (!node)
            continue;
        eALBox* b = node->getALBox();
        if (!visitsCollider(node, b))
            continue;
        // Both are set anew for each collider, so contact speaks only for the current one and
        // anyContact gathers the result of the whole run.
        currentBox = b;
        contact = 0;
        const int r = node->isect(*this);
        if (contact)
            anyContact = 1;
        if ((contact || r == STOP) && !visitAll)
            break;
    }
    return anyContact;
}

// ---------------------------------------------------------------------------
// Pruning

int eIsectAction::processNode(eNode* node)
{
    // Any one of these conditions excludes the node. Callers treat every non-zero result as a
    // refusal, so GO_ON has to remain 0.
    if (!(node->flags & kCollides) || node == ignoreNode || !node->isCollide() ||
        (noCollideMask & node->noCollisionFlags))
        return FINISHED;
    return GO_ON;
}

int eIsectAction::processGeo(eGeometry* geo)
{
    return processNode(geo);
}

int eIsectAction::processMesh(eTriMesh* mesh)
{
    if (mesh->flags & kRefByChecker)
        return FINISHED;
    if (eMaterial* m = mesh->material; m && m->physicProp.surface == kPrecipice)
        return FINISHED;
    return processNode(mesh);
}

int eIsectAction::processGroup(eGroup* group)
{
    return processNode(group);
}

int eIsectAction::processTransform(eTransform* transform)
{
    return processNode(transform);
}

int eIsectAction::processPivot(ePivot* pivot)
{
    return processNode(pivot);
}

int eIsectAction::processActor(ePivot* actor)
{
    return processNode(actor);
}

namespace {
// The world transform of the node's nearest transform (identity without).
eSRP parentWorld(eNode* node)
{
    eTransform* holder = node->getParentTransform();
    return holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
}
} // namespace

// The analytic shapes sit in their parent transform's frame: the node's own
// checks, then its box bound (rebuilt when stale) against the query's box.
int eIsectAction::processShapeNode(eGeometry* node)
{
    if (int r = processNode(node))
        return r;
    const eSRP t = parentWorld(node);
    // A zero scale cannot be inverted, and localizeShapeBound needs the inverse.
    if (t.scale == 0.0f)
        return FINISHED;
    // Must precede localizeShapeBound, which reads objectTransform; the exact shape test uses it
    // afterwards as well.
    setObjectTransform(t);
    localizeShapeBound();
    if (node->flags & eNode::BOX_DIRTY)
    {
        node->recomputeBoxBound();
        node->flags &= ~eNode::BOX_DIRTY;
    }
    return node->getBoxBound().isect(localBox) ? GO_ON : FINISHED;
}

int eIsectAction::processCylNode(eCylNode* node) { return processShapeNode(node); }

int eIsectAction::processSphNode(eSphNode* node) { return processShapeNode(node); }

// ---------------------------------------------------------------------------
// Shapes and box trees

void eIsectAction::localizeShapeBound()
{
    // Brings the query's box into the local frame once, so that stored boxes can be compared
    // without transforming each of them. It has to be repeated whenever objectTransform changes.
    eMatrix4 inv;
    objectTransform.toInverseMatrix4(inv);
    inv.xform43(localBox, getBox());
}

bool eIsectAction::isectABBox(const eABB& node)
{
    return localBox.isect(ePoint3(node.min[0], node.min[1], node.min[2]),
                          ePoint3(node.max[0], node.max[1], node.max[2]));
}

int eIsectAction::isectABNodesOfMesh(eTriMesh* mesh)
{
    int r = processMesh(mesh);
    if (r)
        return r;
    eGeoSet* g = mesh->getGeoSet();
    // A mesh without triangles has nothing to test.
    if (!g || !g->pointArray || g->computeNumTris() <= 0)
        return GO_ON;
    eTransform* holder = mesh->getParentTransform();
    const eSRP t = holder ? holder->worldSRP : eSRP(eCtorIDENTITY);
    if (t.scale == 0.0f)
        return GO_ON;
    objectTransform = t;
    localizeShapeBound();
    // Reference 0 is the root of the tree, while kLeaf with no other bits is the triangle starting
    // at position 0.
    eGeoArray<eABB>* tree = g->getABArray();
    // Without a tree only the first triangle is considered.
    return walkTree(mesh, g, tree && tree->count > 0 ? 0u : kLeaf);
}

// Walks depth first, following child0 at once and stacking child1. An answer of FINISHED or STOP
// from processTri ends the whole walk; otherwise it runs until the stack is empty and returns
// GO_ON.
int eIsectAction::walkTree(eTriMesh* mesh, eGeoSet* g, unsigned int start)
{
    eGeoArray<eABB>* tree = g->getABArray();
    const int nodes = tree ? tree->count : 0;
    unsigned int stack[TREE_STACK];
    int top = 0;
    unsigned int ref = start;
    for (;;)
    {
        if (ref & kLeaf)
        {
            // Example: 0xC0000007 is a leaf with the odd bit, so p is 0x40000007 and q is 7, and
            // processTri gets p with its odd bit plus 8 and 9. References that name no valid
            // triangle fail eGeoSet_triBox and are passed over.
            const unsigned int p = ref & ~kLeaf;
            eBox3 box;
            if (eGeoSet_triBox(g, p, box) && box.isect(localBox))
            {
                const int q = int(p & ~kOddInStrip);
                const int r = processTri(mesh, int(p), q + 1, q + 2);
                if (r == FINISHED || r == STOP)
                    return r;
            }
        }
        else if (int(ref) < nodes)
        {
            const eABB& n = tree->items[ref];
            if (isectABBox(n))
            {
                // A tree is numbered parent before children: a child that
                // does not lie after its parent (a damaged file) is dropped,
                // so that no walk can loop.
                auto valid = [ref, nodes](unsigned int c) {
                    return (c & kLeaf) || (c > ref && int(c) < nodes);
                };
                const unsigned int c0 = n.child0, c1 = n.child1;
                if (valid(c1))
                {
                    // When the fixed stack is full, the subtree is walked by a nested call with a
                    // stack of its own, so no branch is lost; a non-zero answer from it ends this
                    // walk too.
                    if (top < TREE_STACK)
                        stack[top++] = c1;
                    else if (int r = walkTree(mesh, g, c1))
                        return r;
                }
                if (valid(c0))
                {
                    ref = c0;
                    continue;
                }
            }
        }
        if (top == 0)
            return GO_ON;
        ref = stack[--top];
    }
}
