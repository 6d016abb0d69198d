/*
 * Finds what a sphere touches and turns the contacts into one push-out vector. A visited mesh,
 * cylinder or sphere passes a material check or takes its collision gadget's settings; its test
 * then fills the free slot _items[_itemCount], and storeItem decides whether that slot is kept.
 * processTri reads _localCentre and _localRadius, so localizeShapeBound must have run for the
 * object being visited. computeResponse comes last and tests triangles again, at the moving
 * centre, with the same processResponseItem that accepted them. The item table is static, so a
 * second instance that starts visiting before computeResponse overwrites the first one's items.
 */
#include "game/physics/SphereResponse.h"
#include "engine/core/Log.h"

#include "engine/collision/CollisionGadgets.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Platform.h"
#include "engine/render/Material.h"
#include "engine/scene/CylNode.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>

eResponseItem eSphereResponseIA::_items[eSphereResponseIA::MAX_ITEMS + 1];

namespace
{
// Statistics of the sphere response, zeroed by initialize.
struct SphereResponseStatsState
{
    int num_meshes = 0, num_processTri = 0, num_processTri_Accepted = 0, num_projectionInsideTri = 0,
        num_projectionCutsEdge = 0, num_edgeSphere = 0, num_vertexInsideSphere = 0;
};
SphereResponseStatsState g_sphereStats;
} // namespace

namespace
{
// A plane through three points with a unit normal; false when they do not
// span one.
bool planeOf(ePlane& plane, const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    ePoint3 n = cross(b - a, c - a);
    const float len = n.length();
    // Collinear or coincident corners give a cross product of length 0; written as !(len > 0), the
    // test refuses NaN as well. The order a, b, c decides which side of the plane is its front.
    if (!(len > 0.0f))
        return false;
    n = n / len;
    ePlane_create(plane, n, a);
    return true;
}

ePoint3 unit(const ePoint3& v)
{
    return v.normalize();
}

// One fixed order on every host: a stable insertion sort of at most 16
// items.
void sortItems(eResponseItem* items, int n)
{
    for (int i = 1; i < n; ++i)
    {
        const eResponseItem key = items[i];
        int j = i - 1;
        // Only a strictly positive compare moves an item, so equal distances keep the order in
        // which they were found: 0.2, 0.5a, 0.5b becomes 0.5a, 0.5b, 0.2. The push-out depends on
        // this order, because later pushes are cut against earlier ones.
        while (j >= 0 && eResponseItem::compare(&items[j], &key) > 0)
        {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = key;
    }
}
} // namespace

void ePlane_create(ePlane& plane, const ePoint3& normal, const ePoint3& point)
{
    plane.n = normal;
    plane.d = -(normal % point);
}

int eResponseItem::compare(const void* a, const void* b)
{
    const float da = static_cast<const eResponseItem*>(a)->dist;
    const float db = static_cast<const eResponseItem*>(b)->dist;
    if (da > db)
        return -1;
    if (da < db)
        return 1;
    return 0;
}

eSphereResponseIA::eSphereResponseIA()
    : _itemCount(0), _response(0.0f), _solid(1), _reportHeroCollision(0), _direction(0.0f), _localCentre(0.0f),
      _localRadius(0.0f), _processor(nullptr), _checkerMesh(nullptr)
{
}

eSphereResponseIA::~eSphereResponseIA() = default;

// Starts a new query. The processor, _direction and _reportHeroCollision are left alone, so a
// reused instance carries them over unless the caller sets them again.
void eSphereResponseIA::initialize(float r, const ePoint3& c)
{
    _materials.clearMaterials();
    radius = r;
    centre = c;
    _response = ePoint3(0.0f);
    _solid = 1;
    visitAll = 1;
    _itemCount = 0;
    g_sphereStats = SphereResponseStatsState();
}

void eSphereResponseIA::storeItem()
{
    if (_solid)
    {
        if (_processor)
            _processor->processResponseItem(&_items[_itemCount]);
        // Once 16 items are kept the count stays at 16: later contacts overwrite slot 16, which
        // computeResponsePass does not reach because it stops below the count.
        if (_itemCount < MAX_ITEMS)
            ++_itemCount;
    }
    // Set for non-solid surfaces too, so a harmful material or a gadget without heroResponse is
    // noticed although it adds no item.
    contact = 1;
    anyContact = 1;
}

// Takes the sphere into the visited object's space with the conjugate, which inverts a unit
// quaternion, and the scale. A radius of 2 under a scale of 4 becomes 0.5. processTri can then
// reject triangles before transforming their corners.
void eSphereResponseIA::localizeShapeBound()
{
    eIsectAction::localizeShapeBound();
    const eSRP& t = objectTransform;
    const float s = std::fabs(t.scale);
    const eQuat conj(-t.rotation.x, -t.rotation.y, -t.rotation.z, t.rotation.w);
    _localCentre = conj * (centre - t.position) / s;
    _localRadius = radius / s;
}

// ---------------------------------------------------------------------------
// Meshes and triangles

int eSphereResponseIA::processMesh(eTriMesh* mesh)
{
    if (mesh == _checkerMesh)
        return processNode(mesh);
    return eSphereIsectAction::processMesh(mesh);
}

int eSphereResponseIA::isectMesh(eTriMesh* mesh)
{
    ++g_sphereStats.num_meshes;
    _materials.setCurrentMaterial(mesh->getMaterial());
    if (!_materials.isCurrentChecked())
        return GO_ON;
    // Saved rather than assumed to be 1, because isectMeshChecker may have cleared _solid for its
    // gadget before calling here.
    const unsigned char solid = _solid;
    if (_materials.currentWord() & eMaterialService::HARMFUL)
        _solid = 0;
    // Cleared so that the TOUCHED mark below speaks for this mesh alone.
    contact = 0;
    const int r = eSphereIsectAction::isectMesh(mesh);
    _solid = solid;
    if (contact)
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
    return r;
}

int eSphereResponseIA::processTri(eTriMesh* mesh, int tri, int, int)
{
    ++g_sphereStats.num_processTri;
    // The slot is filled in place and counts for nothing until storeItem; after an early return
    // the next candidate simply overwrites it.
    eResponseItem& item = _items[_itemCount];
    item.kind = eResponseItem::ANY;
    // Corner numbers are checked against the geo set: a damaged mesh makes
    // no item.
    ePoint3 local[3];
    if (!eIsect_triCorners(mesh, eSRP(eCtorIDENTITY), tri, local))
        return GO_ON;
    ePlane lp;
    if (!planeOf(lp, local[0], local[1], local[2]))
        return GO_ON;
    // Works on untransformed corners: a triangle whose plane lies farther from the centre than the
    // radius, on either side, is dropped before the costlier world-space work.
    if (std::fabs(lp.distance(_localCentre)) > _localRadius)
        return GO_ON;
    if (!eIsect_triCorners(mesh, objectTransform, tri, item.vertices))
        return GO_ON;
    if (!planeOf(item.plane, item.vertices[0], item.vertices[1], item.vertices[2]))
        return GO_ON;
    if (objectTransform.scale < 0.0f)
    {
        item.plane.n = -item.plane.n;
        item.plane.d = -item.plane.d;
    }
    ++g_sphereStats.num_processTri_Accepted;
    const ePoint3& n = item.plane.n;
    const ePoint3* V = item.vertices;
    // Edge planes 0, 1 and 2 stand on the sides V0V1, V2V0 and V1V2, and projectionCutsEdge relies
    // on this numbering. With corners (0,0,0), (1,0,0), (0,1,0) and normal +z, plane 0 faces -y,
    // so the interior point (0.2,0.2,0) measures -0.2: negative means inside.
    ePlane_create(item.edgePlanes[0], cross(n, unit(V[0] - V[1])), V[0]);
    ePlane_create(item.edgePlanes[1], cross(n, unit(V[2] - V[0])), V[0]);
    ePlane_create(item.edgePlanes[2], cross(n, unit(V[1] - V[2])), V[1]);
    item.alignment = 0.0f;
    if (processResponseItem(centre, item))
        storeItem();
    return GO_ON;
}

// Classifies the contact by where the centre's projection p falls: inside all three edges is FACE,
// beyond one is tried as EDGE, and what remains is tried as VERTEX. It sets reach, the distance
// the centre must keep from the plane. A FACE is accepted without a depth check, so callers must
// first reject planes that are too far away.
bool eSphereResponseIA::processResponseItem(const ePoint3& c, eResponseItem& item)
{
    const float r = radius;
    item.dist = item.plane.distance(c);
    const ePoint3 p = c - item.plane.n * item.dist;
    float s[3];
    int inside = 0, on = 0;
    for (int k = 0; k < 3; ++k)
    {
        s[k] = item.edgePlanes[k].distance(p);
        inside += s[k] < 0.0f;
        on += s[k] == 0.0f;
    }
    if (inside == 3)
    {
        ++g_sphereStats.num_projectionInsideTri;
        item.kind = eResponseItem::FACE;
        item.reach = r;
        return true;
    }
    if (inside == 2 || (inside == 1 && on == 1))
    {
        for (int k = 0; k < 3; ++k)
            if (s[k] >= 0.0f)
            {
                if (projectionCutsEdge(item, s[k], p, c, k))
                    return true;
                // A failed edge test is not the end: the sphere may still touch a corner, which
                // the vertex loop below finds.
                break;
            }
    }
    for (int k = 0; k < 3; ++k)
        if ((item.vertices[k] - c).norm() < r * r)
        {
            ++g_sphereStats.num_vertexInsideSphere;
            item.kind = eResponseItem::VERTEX;
            ePoint3 q = item.vertices[k] - p;
            // Keeps only the part of the offset that lies in the plane. With radius 13 and a
            // corner 5 away from p in the plane, the sphere touches the corner when its centre is
            // 12 above the plane, so reach is 12 and not 13.
            q = q - item.plane.n * (q % item.plane.n);
            item.reach = eSqrt(r * r - q.norm());
            return true;
        }
    return false;
}

bool eSphereResponseIA::projectionCutsEdge(eResponseItem& item, const float& s, const ePoint3& p, const ePoint3& c,
                                           int k)
{
    ++g_sphereStats.num_projectionCutsEdge;
    item.kind = eResponseItem::EDGE;
    const float r = radius;
    // s is how far p lies outside the edge within the plane; at a full radius or more the sphere
    // cannot reach the edge, and the square root for reach below would have nothing positive to
    // work on.
    if (r <= std::fabs(s))
        return false;
    const ePoint3* V = item.vertices;
    const ePoint3 A = k == 0 ? V[0] : V[2];
    const ePoint3 B = k == 0 ? V[1] : (k == 1 ? V[0] : V[1]);
    int m = edgeSphere(A, B, c);
    if (m == 1)
    {
        const ePoint3 u = unit(B - A);
        const float span = (B - A).length();
        // A single crossing counts only when p projects between the edge's ends, where the two
        // distances add up to the span. On an edge of length 4, a foot 1 from A gives 3 + 1 = 4
        // and passes; a foot 1 beyond B gives 1 + 5 = 6 and is left to the vertex test.
        if (std::fabs(std::fabs((p - B) % u) + std::fabs((p - A) % u) - span) <= 0.0001f)
            m = 2;
    }
    if (m != 2)
        return false;
    item.reach = eSqrt(r * r - s * s);
    return true;
}

// Counts how often the segment a-b crosses the sphere's surface, by solving a quadratic for t from
// 0 at a to 1 at b. From (-4,0,0) to (4,0,0) with radius 2 at the origin, t is 0.25 and 0.75, so
// the result is 2. A tangent gives at most 1.
int eSphereResponseIA::edgeSphere(const ePoint3& a, const ePoint3& b, const ePoint3& c)
{
    ++g_sphereStats.num_edgeSphere;
    const ePoint3 d = b - a, f = a - c;
    const float A = d % d, B = 2.0f * (f % d), C = (f % f) - radius * radius;
    if (A == 0.0f)
        return 0;
    const float disc = B * B - 4.0f * A * C;
    if (disc < 0.0f)
        return 0;
    if (disc == 0.0f)
    {
        const float t = -B / (2.0f * A);
        return t >= 0.0f && t <= 1.0f ? 1 : 0;
    }
    const float root = eSqrt(disc);
    const float t1 = (-B - root) / (2.0f * A), t2 = (-B + root) / (2.0f * A);
    if (t1 > 1.0f || t2 < 0.0f)
        return 0;
    if (t1 >= 0.0f)
        return t2 <= 1.0f ? 2 : 1;
    // A segment wholly inside the sphere crosses nothing and gives 0; its ends are then within the
    // radius, so the vertex loop picks them up.
    return t2 <= 1.0f ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Cylinders and spheres

bool eSphereResponseIA::isectSphere(const ePoint3& s, float R)
{
    const float r = radius;
    const ePoint3 d = centre - s;
    const float L = d.length();
    const ePoint3 u = L > 0.0f ? d / L : ePoint3(0.0f);
    const float gap = L - R;
    if (gap > r)
        return false;
    // u has length 1, or 0 when both centres coincide. Without a direction there is no plane to
    // push along, so the contact is recorded but no item is made.
    if (u.norm() < 0.25f)
    {
        contact = 1;
        anyContact = 1;
        return true;
    }
    const ePoint3 q = s + u * R;
    eResponseItem& item = _items[_itemCount];
    ePlane_create(item.plane, u, q);
    item.kind = eResponseItem::SPHERE;
    item.reach = r;
    item.dist = gap;
    item.alignment = std::fabs(_direction % u);
    storeItem();
    return true;
}

// Tests in the cylinder's own space, with its axis on z, and picks the top cap, the bottom cap or
// the side by the height of the sphere's centre. A centre between the caps is pushed out sideways,
// even when a cap is nearer.
bool eSphereResponseIA::isectCylinder(const ePoint3& base, float H, float R, bool centred)
{
    (void)base; // the visited SRP already stands at the base
    const eSRP& T = objectTransform;
    const float sc = std::fabs(T.scale);
    const eQuat conj(-T.rotation.x, -T.rotation.y, -T.rotation.z, T.rotation.w);
    const ePoint3 c = conj * (centre - T.position) / (T.scale != 0.0f ? T.scale : 1.0f);
    // With H of 2, a centred cylinder spans -1 to 1 and one standing on its base spans 0 to 2.
    const float top = centred ? H * 0.5f : H, bottom = centred ? -H * 0.5f : 0.0f;
    const float r = radius, rho = sc > 0.0f ? r / sc : r;
    float reach = r;
    const float l = eSqrt(c.x * c.x + c.y * c.y);
    ePoint3 normal, point;
    float gap;
    if (c.z > top)
    {
        if (c.z - top > rho || l > R + rho)
            return false;
        normal = ePoint3(0.0f, 0.0f, 1.0f);
        point = ePoint3(0.0f, 0.0f, top);
        gap = c.z - top;
        // Past the rim the sphere meets the edge and not the flat cap, so it may sink lower: at
        // unit scale, radius 13 and a centre 5 outside the rim need a height of 12.
        if (l - R >= 0.0f)
            reach = eSqrt(r * r - (l - R) * (l - R));
    }
    else if (c.z < bottom)
    {
        if (bottom - c.z > rho || l > R + rho)
            return false;
        normal = ePoint3(0.0f, 0.0f, -1.0f);
        point = ePoint3(0.0f, 0.0f, bottom);
        gap = bottom - c.z;
        if (l - R >= 0.0f)
            reach = eSqrt(r * r - (l - R) * (l - R));
    }
    else
    {
        normal = ePoint3(c.x, c.y, 0.0f).normalize();
        gap = l - R;
        if (gap > rho)
            return false;
        point = normal * R;
    }
    const ePoint3 wn = (T.rotation * normal).normalize();
    const ePoint3 wp = T * point;
    eResponseItem& item = _items[_itemCount];
    ePlane_create(item.plane, wn, wp);
    item.kind = eResponseItem::CYLINDER;
    item.reach = reach;
    item.dist = gap;
    item.alignment = std::fabs(_direction % wn);
    storeItem();
    return true;
}

int eSphereResponseIA::isectCylNode(eCylNode* node)
{
    if (int r = processCylNode(node))
        return r;
    _materials.setCurrentMaterial(node->getMaterial());
    if (!_materials.isCurrentChecked())
        return GO_ON;
    const unsigned char solid = _solid;
    if (_materials.currentWord() & eMaterialService::HARMFUL)
        _solid = 0;
    contact = 0;
    isectCylinder(objectTransform.position, node->height, node->radius, false);
    _solid = solid;
    if (contact)
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
    notify(node);
    return GO_ON;
}

int eSphereResponseIA::isectSphNode(eSphNode* node)
{
    if (int r = processSphNode(node))
        return r;
    _materials.setCurrentMaterial(node->getMaterial());
    if (!_materials.isCurrentChecked())
        return GO_ON;
    const unsigned char solid = _solid;
    if (_materials.currentWord() & eMaterialService::HARMFUL)
        _solid = 0;
    contact = 0;
    isectSphere(objectTransform.position, node->radius * objectTransform.scale);
    _solid = solid;
    if (contact)
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
    notify(node);
    return GO_ON;
}

// ---------------------------------------------------------------------------
// Collision gadgets

namespace
{
Actor* notifierActor(eNode* n)
{
    return n && n->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(n) : nullptr;
}
} // namespace

int eSphereResponseIA::isectSphereChecker(eCollisionSphere* c)
{
    _solid = c->heroResponse ? 1 : 0;
    const bool hit = isectSphere(c->getWorldPos(), c->getRadius());
    _solid = 1;
    if (hit && _reportHeroCollision)
        c->setIsHeroCollision(1, notifierActor(notifier));
    return GO_ON;
}

int eSphereResponseIA::isectMeshChecker(eCollisionMesh* c)
{
    if (!c->mesh)
        return GO_ON;
    _solid = c->heroResponse ? 1 : 0;
    // Names the mesh for the length of this call, so that processMesh can tell it from meshes
    // reached in the ordinary way.
    _checkerMesh = c->mesh;
    const int r = isectMesh(c->mesh);
    _checkerMesh = nullptr;
    if (contact && _reportHeroCollision)
        c->setIsHeroCollision(1, notifierActor(notifier));
    _solid = 1;
    return r;
}

int eSphereResponseIA::isectCylinderChecker(eCollisionCylinder* c)
{
    if (!c->isActive())
        informationf("isecting disabled actor");
    const eSRP saved = objectTransform;
    // isectCylinder reads its placement from objectTransform, so the gadget's upright, unscaled
    // one is lent to it. The saved transform must return before the visit goes on.
    objectTransform = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), c->getWorldPos(), 1.0f);
    _solid = c->heroResponse ? 1 : 0;
    const bool hit = isectCylinder(c->getWorldPos(), c->getHeight(), c->getRadius(), true);
    _solid = 1;
    objectTransform = saved;
    if (hit && _reportHeroCollision)
        c->setIsHeroCollision(1, notifierActor(notifier));
    return GO_ON;
}

// ---------------------------------------------------------------------------
// The push-out

void eSphereResponseIA::computeResponse()
{
    if (_itemCount == 0)
        return;
    sortItems(_items, _itemCount);
    _response = ePoint3(0.0f);
    computeResponsePass(eResponseItem::ANY);
}

void eSphereResponseIA::computeResponsePass(int type)
{
    const float r = radius;
    for (int i = 0; i < _itemCount; ++i)
    {
        eResponseItem& item = _items[i];
        if (type != eResponseItem::ANY && item.kind != type)
            continue;
        // Each item is judged from where the earlier pushes have already moved the centre, so one
        // push can settle several contacts.
        const ePoint3 c = centre + _response;
        if (item.kind != eResponseItem::CYLINDER && item.kind != eResponseItem::SPHERE)
        {
            if (item.plane.distance(c) > r)
                continue;
            // A triangle may turn from FACE to EDGE, or be cleared altogether, as the centre
            // moves, so kind and reach are worked out again. Cylinder and sphere items carry no
            // corners and keep their first plane and reach.
            if (!processResponseItem(c, item))
                continue;
        }
        const float delta = item.plane.distance(c);
        ePoint3 push(0.0f);
        // With reach 1 and the centre 0.4 in front, the push is 0.6. Overlaps of 0.01 or less are
        // left alone, and so is a centre about a full reach or more behind the plane.
        if (std::fabs(delta) < item.reach - 0.01f)
            push = item.plane.n * (item.reach - delta);
        if (push.norm() > 0.0f && _response.norm() > 0.0f)
        {
            const ePoint3 rh = _response.normalize();
            // A push that opposes the response so far loses its opposing part: with a response of
            // (1,0,0), a push of (-0.5,0,2) becomes (0,0,2).
            if ((push.normalize() % rh) < 0.0f)
                push = push - rh * (push % rh);
        }
        _response += push;
    }
}
