// The character query against analytic obstacles: cylinder and sphere
// nodes, and the cylinder and sphere collision gadgets of actors. Each
// contact becomes one made-up edge across the push direction; the tops and
// bottoms feed the vertical trace so that characters can stand on them.
#include "game/physics/TavikIA.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/CollisionGadgets.h"
#include "engine/collision/CylinderIsect.h"
#include "engine/collision/DebugState.h"
#include "engine/collision/SphereIsect.h"
#include "engine/core/Log.h"
#include "engine/core/Plane.h"
#include "engine/core/Platform.h"
#include "game/physics/HShape.h"
#include "engine/scene/CylNode.h"

#include <cmath>
#include <cstdio>

namespace {

// Drops the height, so that lengths and directions taken from the result are measured in the
// ground plane alone.
ePoint3 horizontal(const ePoint3& v)
{
    return ePoint3(v.x, v.y, 0.0f);
}

// The vertical trace through the position against one cylinder node: its
// hits go to the query's trace, or, while the character jump-attacks a
// destroyable node, a hit at its feet destroys the node.
class eTIACyilinderTrace : public eTracer
{
public:
    eTIACyilinderTrace(eTavikIA& owner, const ePoint3& position, bool jumpDestroy)
        : owner(owner), position(position), jumpDestroy(jumpDestroy)
    {
        // The line runs upwards, from 100 below the position to 200 above it. visitAll keeps the
        // trace going past the first hit, because ground and ceiling are both wanted and
        // checkTracedPoint does the choosing.
        setFromTo(position - ePoint3(0.0f, 0.0f, 100.0f), position + ePoint3(0.0f, 0.0f, 200.0f));
        visitAll = 1;
        setNotifier(owner.notifier);
    }

    // Takes a hit from the node's space to the world and then relative to the position, the form
    // checkTracedPoint works in. In jump-destroy mode nothing reaches the owner's trace, so the
    // node can be neither ground nor ceiling while it is being destroyed.
    int hit(const ePoint3& point, eGeometry* geo, int, ePlane& plane) override
    {
        const ePoint3 world = objectTransform * point;
        const ePoint3 rel = world - position;
        const ePoint3 n = (objectTransform.rotation * plane.n).normalize();
        // The plane is rebuilt in relative coordinates, so that n % rel plus its distance term is
        // zero at the hit. For n = (0, 0, 1) and rel.z = -20 the term is 20.
        const ePlane relPlane(n, -(n % rel));
        contact = 1;
        if (jumpDestroy)
        {
            if (rel.z < 1.0f && notifier)
                notifier->sendv(geo, "destroy");
            return GO_ON;
        }
        owner.checkTracedPoint(geo, rel, relPlane);
        return GO_ON;
    }

    eTavikIA& owner;
    ePoint3 position;
    bool jumpDestroy;
};

// Traces segments against one cylinder node and keeps the hit nearest, in
// the horizontal plane, to an origin; the hits are taken to the world.
class eTraceCylinderAndGetClosest : public eTracer
{
public:
    // The node's transform is set once here and serves each later traceSegment. The hits of
    // several segments compete for the nearest place until reset is called.
    eTraceCylinderAndGetClosest(const ePoint3& origin, const eSRP& nodeSRP)
        : found(0), origin(origin), closest(0.0f), normal(0.0f), closestDistance(99999.0f)
    {
        objectTransform = nodeSRP;
    }

    // Starts a new search from another origin but keeps the node's transform. closest and normal
    // keep their old values, so they may be read only while found is set.
    void reset(const ePoint3& o)
    {
        found = 0;
        origin = o;
        closestDistance = 99999.0f;
    }

    // The segment is given in world space. localizeShapeBound has to follow setFromTo and come
    // before isectCylinder, which takes the node's unscaled radius and height.
    void traceSegment(const ePoint3& f, const ePoint3& t, float r, float h)
    {
        setFromTo(f, t);
        localizeShapeBound();
        isectCylinder(r, h, nullptr);
    }

    // Distance ignores height, since the character is pushed sideways: a hit far above the origin
    // but close to its vertical line beats a level one further out. GO_ON lets the remaining hits
    // be compared too.
    int hit(const ePoint3& point, eGeometry*, int, ePlane& plane) override
    {
        const ePoint3 w = objectTransform * point;
        const float d = std::sqrt((w.x - origin.x) * (w.x - origin.x) + (w.y - origin.y) * (w.y - origin.y));
        if (!found || d < closestDistance)
        {
            found = 1;
            closestDistance = d;
            closest = w;
            normal = (objectTransform.rotation * plane.n).normalize();
        }
        return GO_ON;
    }

    unsigned char found;
    ePoint3 origin;
    ePoint3 closest;
    ePoint3 normal;
    float closestDistance;
};

} // namespace

// ---------------------------------------------------------------------------
// Cylinder nodes

int eTavikIA::isectCylNode(eCylNode* node)
{
    // The material must be current before anything else, as the later checks, the trace and
    // processEdge all read it from _materials. A non-zero answer from processCylNode ends the
    // visit at once with that answer.
    _materials.setCurrentMaterial(node->getMaterial());
    if (int r = processCylNode(node))
        return r;
    if (_actorMeshesOnly && !_insideActor)
        return GO_ON;
    if (_materials.isCurrentExcludedFromBoth())
        return GO_ON;
    ++g_collisionDebug.shapeCylinderTests;
    const bool destroyable = (_materials.currentWord() & eMaterialService::DESTROYABLE) != 0;
    _destroy = 0;
    // While jump-attacking, a destroyable node stops being solid: contacts are still found, but no
    // edge is stored, so the character is not held back by what it is breaking.
    if (destroyable && jumpAttacking())
    {
        _solid = 0;
        _destroy = 1;
    }
    if (_shape && _shapeEnabled && _materials.isCurrentChecked())
        isectCylinder(node);
    if (_enemyKiller && destroyable)
        _solid = !jumpAttacking();
    if (_traceEnabled && _materials.isCurrentTraced())
    {
        eTIACyilinderTrace trace(*this, _position, _destroy != 0);
        trace.isectCylNode(node);
    }
    // Asked only after both the shape test and the trace, because either can set contact: the
    // trace does it through checkTracedPoint, for instance on a water surface inside the detection
    // window.
    if (contact)
    {
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
        if (_destroy && notifier)
            notifier->sendv(node, "destroy");
    }
    // Both flags are put back before the next node or triangle is visited. A _solid left at 0
    // would make processEdge refuse the edges of everything that follows.
    _destroy = 0;
    _solid = 1;
    notify(node);
    return GO_ON;
}

// Chooses the horizontal directions in which the character's radii are tried against the node:
// against the tilt of its axis, straight towards it, and across the tilt. An upright cylinder
// needs only the second, since its outline is the same at every height.
void eTavikIA::isectCylinder(eCylNode* node)
{
    const float H1 = _shape->getIthSliceH(1);
    // The slice's own centre lies at its bottom, so half its height is added to reach the middle.
    const ePoint3 C = _shape->getIthSliceWorldCenter(1, _position) + ePoint3(0.0f, 0.0f, H1 * 0.5f);
    const eSRP& T = objectTransform;
    const float s = std::fabs(T.scale);
    const ePoint3 u = T.rotation * ePoint3(0.0f, 0.0f, 1.0f);
    const ePoint3 a = T.rotation * ePoint3(0.0f, 0.0f, s * node->height * 0.5f);
    // N lies half the scaled height along the axis from the node's position. p1 and p2 below are
    // half a height further on and half a height back, both moved out by the radius on the side
    // facing the character.
    const ePoint3 N = T.position + a;
    const float rho = s * node->radius;

    ePoint3 w = (C - N).normalize();
    // Removing the part along the axis leaves the purely radial direction, which puts p1 and p2 on
    // the cylinder's side even when the character stands well above or below N.
    w = (w - u * (w % u)).normalize();
    const ePoint3 p1 = N + a + w * rho;
    const ePoint3 p2 = N - a + w * rho;
    const ePoint3 g = horizontal(N - C).normalize();
    const ePoint3 k = horizontal(u).normalize();
    const bool tilted = horizontal(u).length() > 0.0001f;
    if (tilted)
        checkCylinderInDirection(-horizontal(u).normalize(), p1, p2, T, node->radius, node->height);
    checkCylinderInDirection(g, p1, p2, T, node->radius, node->height);
    // Across the tilt: only a tilted axis has a direction to go across.
    if (tilted)
    {
        // Takes the part along the tilt out of the direction to the node. With g = (1, 0) and k =
        // (0.6, 0.8), g % k is 0.6 and across is (0.64, -0.48), normalized to (0.8, -0.6). When
        // the node lies straight along the tilt nothing remains and the direction is skipped.
        const ePoint3 across = g - k * (g % k);
        if (across.length() > 0.0001f)
            checkCylinderInDirection(across.normalize(), p1, p2, T, node->radius, node->height);
    }
}

// Traces horizontal radii of the character's shape towards dir and turns the nearest hit into one
// edge, first for the cylinder slice and then for the lower cone. p1 and p2 only supply extra
// heights to try, so that a node ending between the slice's top and bottom is not missed.
void eTavikIA::checkCylinderInDirection(const ePoint3& dir, const ePoint3& p1, const ePoint3& p2,
                                        const eSRP& nodeSRP, float radius, float height)
{
    const float H1 = _shape->getIthSliceH(1), R1 = _shape->getIthSliceR1(1);
    const ePoint3 C = _shape->getIthSliceWorldCenter(1, _position) + ePoint3(0.0f, 0.0f, H1 * 0.5f);
    eTraceCylinderAndGetClosest closest(C, nodeSRP);

    // The cylinder slice's radii towards dir.
    const ePoint3 top = C + ePoint3(0.0f, 0.0f, H1 * 0.5f), bottom = C - ePoint3(0.0f, 0.0f, H1 * 0.5f);
    closest.traceSegment(top, top + dir * R1, radius, height);
    closest.traceSegment(bottom, bottom + dir * R1, radius, height);
    for (const ePoint3* p : {&p1, &p2})
        if (std::fabs(p->z - C.z) <= H1 * 0.5f)
        {
            const ePoint3 axis(C.x, C.y, p->z);
            closest.traceSegment(axis, axis + dir * R1, radius, height);
        }
    if (closest.found)
    {
        // The distance is 0, so the edge runs through the hit itself, across the horizontal part
        // of the surface normal.
        eEdge e = createEdge(horizontal(closest.normal).normalize(), closest.closest, 0.0f, R1);
        if (_solid)
        {
            e.flags = eEdge::IN_USE | eEdge::CYLINDER;
            if (processEdge(e))
                addEdge(e);
        }
        // Set whether or not the edge was kept, so a node that is not solid at the moment still
        // counts as touched and can be destroyed.
        contact = 1;
    }

    // The lower cone: its top radius, and its radius at p1's and p2's
    // heights.
    const float H0 = _shape->getIthSliceH(0), R0 = _shape->getIthSliceR2(0);
    const ePoint3 A0 = _shape->getIthSliceWorldCenter(0, _position);
    // The cylinder's hit must not compete with the cone's, hence a fresh search measured from the
    // cone's own apex.
    closest.reset(A0);
    const ePoint3 rim = A0 + ePoint3(0.0f, 0.0f, H0);
    closest.traceSegment(rim, rim + dir * R0, radius, height);
    for (const ePoint3* p : {&p1, &p2})
        if (p->z >= A0.z && p->z <= A0.z + H0 && H0 > 0.0f)
        {
            const ePoint3 axis(A0.x, A0.y, p->z);
            // The cone widens evenly from its apex at A0 to R0 at H0. With H0 = 40 and R0 = 20, a
            // point 10 above the apex is tried with a radius of 5.
            closest.traceSegment(axis, axis + dir * (R0 * (p->z - A0.z) / H0), radius, height);
        }
    // A hit at or below the apex would give the edge a radius of zero or less, and H0 is a
    // divisor, so both are ruled out first.
    if (closest.found && closest.closest.z > A0.z && H0 > 0.0f)
    {
        eEdge e = createEdge(horizontal(closest.normal).normalize(), closest.closest, 0.0f,
                             R0 * (closest.closest.z - A0.z) / H0);
        if (_solid)
        {
            e.flags = eEdge::IN_USE | eEdge::LOWER_CONE;
            if (processEdge(e))
                addEdge(e);
        }
        contact = 1;
    }
}

// ---------------------------------------------------------------------------
// Collision gadgets

int eTavikIA::isectCylinderChecker(eCollisionCylinder* c)
{
    // Gadgets have no material. Clearing the current one keeps the previous node's water or hurt
    // word out of checkTracedPoint, which then works with a word of 0.
    _materials.setCurrentMaterial(nullptr);
    if (!_shape)
        return GO_ON;
    const float r = c->getRadius(), h = c->getHeight();
    const ePoint3 Q = c->getWorldPos();
    const bool solid = c->heroResponse;
    const float H1 = _shape->getIthSliceH(1), R1 = _shape->getIthSliceR1(1);
    const float H0 = _shape->getIthSliceH(0), R0 = _shape->getIthSliceR2(0);
    const ePoint3 C = _shape->getIthSliceWorldCenter(1, _position) + ePoint3(0.0f, 0.0f, H1 * 0.5f);

    if (cylinder_cylinder(*this, R1, H1, C, r, h, Q))
    {
        if (solid)
        {
            const ePoint3 v = horizontal(C - Q);
            const float d = v.length();
            // Steps back from the character's axis towards the gadget by the gap to its surface.
            // With the axis 50 from Q and r = 30, the step is 20 and the edge touches the surface
            // 30 from Q. It is added without processEdge, since there is no material to ask.
            eEdge e = createEdge(v, C, std::fabs(d - r), R0);
            addEdge(e);
        }
        // The gadget is told of the touch even when it is not solid, so it can act as a pure
        // trigger.
        tellChecker(c);
    }

    // The checker's top reaching into the lower cone.
    const ePoint3 A0 = _shape->getIthSliceWorldCenter(0, _position);
    const float zt = Q.z + h * 0.5f;
    // Strict on both sides, so a cone of height 0 fails the test and the division by H0 below is
    // not reached.
    if (A0.z < zt && zt < A0.z + H0)
    {
        const float rho = (zt - A0.z) * R0 / H0;
        const ePoint3 v = horizontal(A0 - Q);
        const float d = v.length();
        // With the two axes on one line there is no direction to push along, so a fixed one stands
        // in and the division by d is avoided.
        const ePoint3 n = d < 0.000001f ? ePoint3(0.0f, 1.0f, 0.0f) : v / d;
        if (d < rho + r)
        {
            if (solid)
            {
                // With the axis inside the gadget, the edge passes through the axis and its radius
                // is the depth of overlap: r = 30, d = 20 and rho = 5 give a radius of 15.
                // Outside, the edge lies on the surface and keeps the cone's radius rho, so at d =
                // 33 the radius is 5.
                eEdge e = d <= r ? createEdge(-n, Q, d, rho + r - d) : createEdge(-n, Q, r, rho);
                addEdge(e);
            }
            tellChecker(c);
        }
    }

    if (solid && c->canStandOn && horizontal(_position - Q).length() <= r)
    {
        const ePoint3 up(0.0f, 0.0f, 1.0f), down(0.0f, 0.0f, -1.0f);
        // Both points are relative to the position, and checkTracedPoint sorts them by height. For
        // a gadget 40 high centred 20 below the position they are 0 and -40; both count as ground
        // and the higher one wins, so the character stands on the top.
        const ePoint3 topPoint(0.0f, 0.0f, zt - _position.z);
        const ePoint3 bottomPoint(0.0f, 0.0f, Q.z - h * 0.5f - _position.z);
        checkTracedPoint(nullptr, topPoint, ePlane(up, -(up % topPoint)));
        checkTracedPoint(nullptr, bottomPoint, ePlane(down, -(down % bottomPoint)));
    }
    return GO_ON;
}

int eTavikIA::isectSphereChecker(eCollisionSphere* c)
{
    _materials.setCurrentMaterial(nullptr);
    if (!_shape)
        return GO_ON;
    const float r = c->getRadius();
    const ePoint3 S = c->getWorldPos();
    const bool solid = c->heroResponse;
    const float H1 = _shape->getIthSliceH(1), R1 = _shape->getIthSliceR1(1), R0 = _shape->getIthSliceR2(0);
    const ePoint3 C = _shape->getIthSliceWorldCenter(1, _position) + ePoint3(0.0f, 0.0f, H1 * 0.5f);
    if (cylinder_sphere(*this, R1, H1, C, r, S))
    {
        const ePoint3 v = horizontal(C - S);
        const float d = v.length();
        // With the axis straight through the sphere's centre there is no direction for an edge,
        // but the gadget is still told.
        if (solid && d != 0.0f)
        {
            eEdge e = createEdge(v / d, C, std::fabs(d - r), R0);
            addEdge(e);
        }
        tellChecker(c);
    }
    const float q = horizontal(_position - S).length();
    if (solid && c->canStandOn && q <= r)
    {
        // The height of the sphere's upper surface on the vertical line through the position. With
        // r = 50 and q = 30 it is 40 above the centre. The test q <= r keeps the root's argument
        // from going negative.
        const ePoint3 surface(_position.x, _position.y, S.z + eSqrt(r * r - q * q));
        const ePoint3 n = (surface - S).normalize();
        const ePoint3 rel = surface - _position;
        checkTracedPoint(nullptr, rel, ePlane(n, -(n % rel)));
    }
    return GO_ON;
}

// ---------------------------------------------------------------------------
// Sphere nodes

bool eTavikIA::sphereInSight(eSphNode* node, const ePoint3& centre)
{
    // _losCache is negative while unknown and then holds 0 or 1. isectSphNode sets it to -1 for
    // each node, so at most one line test is made per sphere however many slices ask. Without a
    // _box to test against, the sphere counts as seen.
    if (_losCache < 0)
    {
        _losCache = 1;
        if (_box)
        {
            eClosestDistanceTracer los(0x38);
            // The sphere itself is where the line ends, not in its way.
            los.ignoreNode = node;
            _losCache = los.test(_box, _position + ePoint3(0.0f, 0.0f, 70.0f), centre + ePoint3(0.0f, 0.0f, 10.0f))
                            ? 1
                            : 0;
        }
    }
    return _losCache == 1;
}

int eTavikIA::isectSphNode(eSphNode* node)
{
    // Follows the order of isectCylNode, with one addition: a HURT_NO_RESPONSE sphere needs a
    // clear line from the character before it may touch it. The word must equal that value
    // exactly; further flags make it an ordinary material.
    _materials.setCurrentMaterial(node->getMaterial());
    if (int r = processSphNode(node))
        return r;
    if (_actorMeshesOnly && !_insideActor)
        return GO_ON;
    if (_materials.isCurrentExcludedFromBoth())
        return GO_ON;
    ++g_collisionDebug.sphereTests;
    const unsigned int word = _materials.currentWord();
    const bool destroyable = (word & eMaterialService::DESTROYABLE) != 0;
    const bool noResponse = word == eMaterialService::HURT_NO_RESPONSE;
    if (destroyable && _WarnDestroyableSphere)
    {
        warningf("WARNING : destroyable material on eSphNode[%s]\n          some artifacts may ocurre...",
                    node->getName().c_str());
        // Cleared after the first message, so that a destroyable sphere does not fill the log on
        // each query.
        _WarnDestroyableSphere = false;
    }
    _losCache = -1;
    _destroy = 0;
    if (destroyable && attacking())
    {
        _solid = 0;
        _destroy = 1;
    }
    const ePoint3 S = objectTransform.position;
    const float rho = node->radius * std::fabs(objectTransform.scale);

    if (_shape && _shapeEnabled && _materials.isCurrentChecked())
    {
        const float H0 = _shape->getIthSliceH(0), R0 = _shape->getIthSliceR2(0);
        const float H1 = _shape->getIthSliceH(1);
        const float H2 = _shape->getIthSliceH(2), R2 = _shape->getIthSliceR1(2);
        const ePoint3 A0 = _shape->getIthSliceWorldCenter(0, _position);
        const ePoint3 A2 = _shape->getIthSliceWorldCenter(2, _position) + ePoint3(0.0f, 0.0f, H2);
        coneSphere(S.z + rho, S.z - rho, A0, H0, R0, node);
        // The upper cone is passed upside down: its apex at the top of slice 2, a negative height,
        // and the radius at its lower, wide end. One routine thus serves both cones.
        coneSphere(S.z + rho, S.z - rho, A2, -H2, R2, node);

        const ePoint3 B1 = _shape->getIthSliceWorldCenter(1, _position);
        if (S.z + rho < B1.z + H1 && S.z - rho > B1.z)
        {
            const ePoint3 v = B1 - S;
            const float d = v.length();
            if (d != 0.0f && (!noResponse || sphereInSight(node, S)))
            {
                eEdge e = createEdge(v / d, B1, std::fabs(d - rho), R0);
                contact = 1;
                if (processEdge(e))
                    addEdge(e);
            }
        }
    }
    if (contact)
    {
        _materials.enableCurrMatFlag(eMaterialService::TOUCHED);
        if (_destroy && notifier)
            notifier->sendv(node, "destroy");
    }
    notify(node);

    // The top of the sphere under the character's feet.
    if (_solid && _traceEnabled && _materials.isCurrentTraced())
    {
        const float q = horizontal(_position - S).length();
        if (q <= rho)
        {
            const unsigned char before = contact;
            const ePoint3 surface(_position.x, _position.y, S.z + eSqrt(rho * rho - q * q));
            const ePoint3 n = (surface - S).normalize();
            const ePoint3 rel = surface - _position;
            checkTracedPoint(node, rel, ePlane(n, -(n % rel)));
            // Takes back a contact that came from this trace alone when the sphere is out of
            // sight. One found earlier by the shape has already passed the sight test and is kept.
            if (contact && !before && noResponse && !sphereInSight(node, S))
                contact = 0;
        }
    }
    _destroy = 0;
    _solid = 1;
    return GO_ON;
}

// Tests the sphere against one cone given by its apex, a signed height and the radius at its wide
// end. top and bottom are the sphere's extent in height, and the cases are told apart by which of
// the cone's two end levels that extent crosses.
void eTavikIA::coneSphere(float top, float bottom, ePoint3 base, float H, float R, eSphNode* node)
{
    const ePoint3 S = objectTransform.position;
    const float rho = node->radius * std::fabs(objectTransform.scale);
    const bool noResponse = _materials.currentWord() == eMaterialService::HURT_NO_RESPONSE;
    const ePoint3 toSphere = horizontal(S - base);
    const float L = toSphere.length();
    const ePoint3 n = toSphere.normalize();
    const float zw = base.z + H;
    const float zLow = H > 0.0f ? base.z : zw, zHigh = H > 0.0f ? zw : base.z;

    // The sphere cuts the level of the wide end.
    if (bottom <= zw && zw <= top)
    {
        // Radius of the circle the sphere cuts at the wide end's level. With rho = 50 and a level
        // 30 from the centre it is 40, so at L = 60 the edge stands 20 from the cone's axis, on
        // the near side of that circle.
        const float c = eSqrt(rho * rho - (zw - S.z) * (zw - S.z));
        if (L <= R + rho && (!noResponse || sphereInSight(node, S)))
        {
            eEdge e = createEdge(-n, ePoint3(base.x, base.y, zw), L - c, R);
            // Contact comes before processEdge, which refuses the edge while _solid is 0; a sphere
            // under attack is therefore still reported as touched.
            contact = 1;
            if (processEdge(e))
                addEdge(e);
        }
        return;
    }
    // Between the two end levels, or across the apex's level: the side of
    // the cone facing the sphere.
    if ((bottom >= zLow && top <= zHigh) || (bottom <= base.z && base.z <= top))
    {
        const ePoint3 rimPoint = base + n * R + ePoint3(0.0f, 0.0f, H);
        const ePoint3 generator = rimPoint - base;
        const ePoint3 side(-n.y, n.x, 0.0f);
        // The cross product of the cone's side line and the horizontal tangent, so it stands
        // square on the cone's surface there. Its sign does not matter: dist changes sign with it
        // and F stays the same.
        ePoint3 normal = ePoint3(generator.y * side.z - generator.z * side.y, generator.z * side.x - generator.x * side.z,
                                 generator.x * side.y - generator.y * side.x);
        if (normal.length() < 0.000001f)
            return;
        normal = normal.normalize();
        const float dist = (S - base) % normal;
        const ePoint3 F = S - normal * dist;
        if ((F - S).length() < rho)
        {
            const float c = eSqrt(rho * rho - (F.z - S.z) * (F.z - S.z));
            // The cone's radius at the foot point's height. For an upside-down cone with R = 20
            // and H = -40, a foot 10 below the apex gives 5. H is not 0 here, because then apex
            // and wide end share one level and the branch above has already returned. A negative
            // result lies beyond the apex: a contact without an edge.
            const float e = R * (F.z - base.z) / H;
            if (noResponse && !sphereInSight(node, S))
                return;
            contact = 1;
            if (e >= 0.0f)
            {
                eEdge edge = createEdge(n, ePoint3(S.x, S.y, F.z), c, e);
                if (processEdge(edge))
                    addEdge(edge);
            }
        }
        return;
    }
    // A sphere wholly above or below the cone is an ordinary miss. The cases before this cover
    // every overlap, so the log is left to values that fail all comparisons, such as a NaN.
    if (bottom >= zHigh - 0.001f || top <= zLow + 0.001f)
        return;
    dprintf(" --- unknown sphere cone case ---\n top Sphere : %f\n bot Sphere : %f\n center.z   : %f\n"
            " H          : %f\n sph center : (%f, %f, %f)\n sph R      : %f\n",
            double(top), double(bottom), double(base.z), double(H), double(S.x), double(S.y), double(S.z),
            double(rho));
}
