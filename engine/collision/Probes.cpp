/*
 * Traces segments through the scene and keeps the best hit for each question: the floor and
 * ceiling nearest a reference height, the highest ground, the nearest wall to face, or an edge
 * crossing the probe. The hit functions receive points and planes in the mesh's space, bring them
 * to world space with objectTransform and return GO_ON, so that later candidates are still
 * compared. The edge action instead stops at the first edge that fits. eGroundTest wraps the
 * ground probe for callers that have a node with a box.
 */
#include "engine/collision/Probes.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/TriangleBins.h"
#include "engine/core/Log.h"
#include "engine/core/Plane.h"
#include "engine/render/Material.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"

#include <cmath>

namespace {
// kWater and kHurt are tested as bits, while kHurtNoResponse and kClimb are compared with the
// whole surface value, so one extra bit makes those two fail to match.
const unsigned int kWater = 0x10000000u;
const unsigned int kHurt = 0x20000000u;
const unsigned int kHurtNoResponse = 0x20000010u;
const unsigned int kClimb = 2;

eMaterial* materialOf(eGeometry* geo)
{
    return geo ? geo->material.get() : nullptr;
}

ePoint3 worldOf(eNode* node, const ePoint3& p)
{
    eTransform* t = node ? node->getParentTransform() : nullptr;
    return t ? t->worldSRP * p : p;
}
} // namespace

// ---------------------------------------------------------------------------
// Floors and ceilings

eFreeDirTrace::eFreeDirTrace()
    : ceilSurface(-1), ceilPoint(0.0f), ceilNormal(0.0f, 0.0f, -1.0f), floorSurface(-1), floorPoint(0.0f),
      floorNormal(0.0f, 0.0f, 1.0f), aboveZ(0.0f), belowZ(0.0f), ignoreWater(0), ignoreHurt(0), ignoreOther(0),
      ceilTri(-1), ceilGeometry(nullptr), floorTri(-1), floorGeometry(nullptr), floorSound(0)
{
}

void eFreeDirTrace::reset()
{
    // A surface of -1 means no hit, and 0 can be a hit without a material. Points and normals keep
    // their old values, so the surface has to be checked before they are used.
    ceilSurface = floorSurface = -1;
    ceilTri = floorTri = -1;
    ceilGeometry = floorGeometry = nullptr;
    floorSound = 0;
}

bool eFreeDirTrace::ignored(eGeometry* geo) const
{
    eMaterial* m = materialOf(geo);
    if (!m)
        return ignoreOther != 0;
    const unsigned int s = m->physicProp.surface;
    // Water is decided before hurt: a surface with both bits follows ignoreWater alone. Geometry
    // without a material counts as other.
    if (s & kWater)
        return ignoreWater != 0;
    if (s & kHurt)
        return ignoreHurt != 0;
    return ignoreOther != 0;
}

int eFreeDirTrace::hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane)
{
    const ePoint3 W = objectTransform * point;
    eMaterial* m = materialOf(geo);
    const ePoint3 N = objectTransform.rotation * plane.n;
    // With both heights at 10, hits at 12 and 15 leave the ceiling at 12, and hits at 10 and 4
    // leave the floor at 10. If belowZ is less than aboveZ, a hit between them counts as neither.
    if (W.z > aboveZ)
    {
        if ((ceilSurface == -1 || W.z < ceilPoint.z) && !ignored(geo))
        {
            ceilPoint = W;
            ceilNormal = N;
            ceilTri = tri;
            ceilGeometry = geo;
            ceilSurface = m ? int(m->physicProp.surface) : 0;
        }
    }
    else if (W.z <= belowZ && (floorSurface == -1 || W.z > floorPoint.z) && !ignored(geo))
    {
        floorPoint = W;
        floorNormal = N;
        floorTri = tri;
        floorGeometry = geo;
        floorSurface = m ? int(m->physicProp.surface) : 0;
        floorSound = m ? m->physicProp.sound : 0;
    }
    return GO_ON;
}

int eFreeDirTrace::iterateColliders(eALBox* box)
{
    eIsectAction::iterateColliders(box);
    return isCollision();
}

bool eFreeDirTrace::visitsCollider(eNode*, eALBox* b)
{
    if (!b)
        return false;
    // Only boxes that can hold a better floor or ceiling are visited.
    const eBox3 bb = b->getBox();
    const bool floorCandidate = bb.min.z < belowZ || (floorSurface != -1 && bb.max.z > floorPoint.z);
    const bool ceilCandidate = bb.max.z > aboveZ || (ceilSurface != -1 && bb.min.z < ceilPoint.z);
    return floorCandidate || ceilCandidate;
}

eVerticalTrace::eVerticalTrace() : meshIsIdentity(0)
{
    visitAll = 1;
}

void eVerticalTrace::setPtFromToRef(const ePoint3& p, float fromOffset, float toOffset, float refOffset)
{
    // For a p.z of 5 and offsets 2, -100 and 1, the segment runs from 7 down to -95 and the
    // reference height is 6.
    from = p + ePoint3(0.0f, 0.0f, fromOffset);
    to = p + ePoint3(0.0f, 0.0f, toOffset);
    aboveZ = belowZ = p.z + refOffset;
    // The surfaces are not cleared here, so a tracer used again needs reset() first: with an old
    // floorSurface, a new floor at 3 would have to beat the start height 7 stored here.
    floorPoint = from;
    floorNormal = ePoint3(0.0f, 0.0f, 1.0f);
    ceilPoint = to;
    ceilNormal = ePoint3(0.0f, 0.0f, -1.0f);
}

int eVerticalTrace::isectABNodesOfMesh(eTriMesh* mesh)
{
    eTransform* t = mesh->getParentTransform();
    // This must be known before the tree walk starts, because isectABBox compares node boxes with
    // the world segment only when the mesh's space equals world space.
    meshIsIdentity = !t || t->worldSRP == eSRP(eCtorIDENTITY);
    return eFreeDirTrace::isectABNodesOfMesh(mesh);
}

int eVerticalTrace::traceObjectBinned(eTriMesh* mesh, const eTriangleBins& bins)
{
    // A cell is looked up by a single x and y, so the bins serve only a vertical segment and the
    // mesh they fit; otherwise the ordinary trace runs.
    if (!bins.fits(mesh) || from.x != to.x || from.y != to.y)
        return traceObject(mesh);
    // The steps of traceObject's mesh test, with the cell's triangles in
    // place of the tree walk.
    int r = processMesh(mesh);
    // A nonzero result skips the triangles, yet the mesh is still counted and notified below.
    if (!r)
    {
        eGeoSet* g = mesh->getGeoSet();
        eTransform* t = mesh->getParentTransform();
        const eSRP srp = t ? t->worldSRP : eSRP(eCtorIDENTITY);
        // A zero scale has no inverse, so such a mesh is passed over before inverseOf is asked for
        // one.
        if (g && g->pointArray && g->computeNumTris() > 0 && srp.scale != 0.0f)
        {
            meshIsIdentity = !t || t->worldSRP == eSRP(eCtorIDENTITY);
            objectTransform = srp;
            localizeWith(bins.inverseOf(srp));
            // Only where the mesh's frame leaves the segment as it is do the
            // tree's box tests (world or local) pass every box around a
            // triangle the segment can reach.
            if (localFrom.x != from.x || localFrom.y != from.y || localFrom.z != from.z || localTo.x != to.x ||
                localTo.y != to.y || localTo.z != to.z)
                return traceObject(mesh);
            const eTriangleBins::Entry* entries;
            int count;
            bins.cell(localFrom.x, localFrom.y, entries, count);
            for (int i = 0; i < count; ++i)
            {
                const eTriangleBins::Entry& e = entries[i];
                if (e.flat && e.box.isect(localBox))
                {
                    r = crossTri(mesh, int(e.ref), e.a, e.b, e.c, e.plane);
                    if (r == FINISHED || r == STOP)
                        break;
                }
            }
            // The value of the last crossTri is not the answer: unless the scan was ended early,
            // the result is GO_ON, also for an empty cell.
            if (r != FINISHED && r != STOP)
                r = GO_ON;
        }
    }
    ++objectsTraced;
    notify(mesh);
    return r;
}

int eVerticalTrace::isectForest(eForest* forest)
{
    return walkForest(forest, true);
}

bool eVerticalTrace::isectABBox(const eABB& node)
{
    if (!meshIsIdentity)
        return eFreeDirTrace::isectABBox(node);
    // World values: a vertical segment meets the box when its x and y lie
    // over it and its z range reaches it.
    if (from.x < node.min[0] || from.x > node.max[0] || from.y < node.min[1] || from.y > node.max[1])
        return false;
    // The ends may come in either order, so a miss needs both on the same side: for a box from 0
    // to 10, a segment from 20 to -5 passes and one from 20 to 12 does not.
    if (from.z < node.min[2] && to.z < node.min[2])
        return false;
    return !(from.z > node.max[2] && to.z > node.max[2]);
}

int eHeroVerticalTrace::hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane)
{
    eMaterial* m = materialOf(geo);
    // Passing over this surface lets whatever lies behind it become the floor or ceiling; a plain
    // kHurt surface is still recorded.
    if (m && m->physicProp.surface == kHurtNoResponse)
        return GO_ON;
    return eVerticalTrace::hit(point, geo, tri, plane);
}

// ---------------------------------------------------------------------------
// Ground and walls

int eCheckGround::hit(const ePoint3& point, eGeometry* geo, int, ePlane& plane)
{
    eMaterial* m = materialOf(geo);
    if (m && (m->physicProp.surface & kWater))
        return GO_ON;
    const ePoint3 W = objectTransform * point;
    // The highest hit wins and the first one is kept on a tie: heights 2, 7 and 5 leave 7.
    if (found && !(W.z > groundPoint.z))
        return GO_ON;
    groundPoint = W;
    groundNormal = objectTransform.rotation * plane.n;
    found = 1;
    return GO_ON;
}

eClimbWallChecker::eClimbWallChecker()
    : found(0), wallYaw(0.0f, 0.0f, 0.0f, 1.0f), wallPoint(0.0f), climbOnly(0)
{
}

int eClimbWallChecker::hit(const ePoint3& point, eGeometry* geo, int, ePlane& plane)
{
    eMaterial* m = materialOf(geo);
    if (!m || (climbOnly && m->physicProp.surface != kClimb))
        return GO_ON;
    const ePoint3 W = objectTransform * point;
    // The wall nearest to the start of the segment is kept; an equally distant one does not
    // replace it.
    if (found && !((wallPoint - from).norm() > (W - from).norm()))
        return GO_ON;
    wallPoint = W;
    found = 1;
    ePoint3 N = objectTransform.rotation * plane.n;
    const ePoint3 v = (wallPoint - from).normalize();
    // v runs from the start to the wall, so a positive dot product means the normal points away
    // from the start and has to be turned round.
    if (v % N > 0.0f)
        N = -N;
    // A horizontal surface gives no direction to face.
    if (!(std::sqrt(N.x * N.x + N.y * N.y) > 0.001f))
        return GO_ON;
    // The angle is measured from +y towards +x and rounded into 65536 steps a turn; half of it
    // goes into the quaternion. A normal along +x gives 90 degrees, k = 16384, half = 8192 steps
    // or pi/4. Along -x, k = -16384 and the mask turns the half into 24576 steps, or 3 pi/4.
    const float a = std::atan2(N.x, N.y) * 57.2957763671875f;
    const int k = int(182.04444885253906f * a);
    const float half = float((k >> 1) & 0x7FFF) * 9.58738019107841e-05f;
    wallYaw = eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
    return GO_ON;
}

// ---------------------------------------------------------------------------
// Edges

eEdgeIsectAction::eEdgeIsectAction()
    : maxDist(0.0f), origin(0.0f), offset(0.0f), orientation(0.0f, 0.0f, 0.0f, 1.0f), edgePoint(0.0f),
      edgeStart(0.0f), edgeEnd(0.0f), edgeNormal(0.0f), edgeNode(nullptr), found(0)
{
    visitAll = 0;
}

eBox3 eEdgeIsectAction::getBox()
{
    // The box follows neither origin nor maxDist; the distance limit is applied in processEdge.
    return eBox3(ePoint3(-20000.0f), ePoint3(20000.0f));
}

int eEdgeIsectAction::isectMesh(eTriMesh*)
{
    return GO_ON;
}

int eEdgeIsectAction::processTri(eTriMesh*, int, int, int)
{
    return GO_ON;
}

int eEdgeIsectAction::isectActor(ePivot*)
{
    return GO_ON;
}

int eEdgeIsectAction::isectGeoEdges(eGeoEdge* node)
{
    if (!node->edges)
        return GO_ON;
    // Points are stored in pairs, one pair an edge, and an odd last point is ignored: five points
    // give edges at 0 and 2.
    for (int i = 0; i + 1 < node->edges->count; i += 2)
        if (processEdge(node, i))
            return STOP;
    return GO_ON;
}

int eEdgeIsectAction::processEdge(eGeoEdge* node, int i)
{
    const ePoint4& e0 = node->edges->items[i];
    const ePoint4& e1 = node->edges->items[i + 1];
    const ePoint3 E0(e0.x, e0.y, e0.z), E1(e1.x, e1.y, e1.z);
    const ePoint3 W0 = worldOf(node, E0), W1 = worldOf(node, E1);
    // Negating x, y and z inverts only a unit quaternion, so orientation must be normalized.
    const eQuat inv(-orientation.x, -orientation.y, -orientation.z, orientation.w);
    const ePoint3 L0 = inv * (W0 - origin) - offset;
    const ePoint3 L1 = inv * (W1 - origin) - offset;
    // The edge must span the probe's x range.
    const bool lowEnd = L0.x <= -10.0f || L1.x <= -10.0f, highEnd = L0.x >= 10.0f || L1.x >= 10.0f;
    // Ends at x = -12 and 15 pass, in either order; -12 and 8 do not.
    if (!lowEnd || !highEnd)
        return 0;
    const ePoint3 d = L1 - L0;
    const ePoint3 u = d.normalize();
    if (std::fabs(u.x) < 1e-6f)
        return 0;
    // P is where the edge crosses the probe's x = 0 plane: from (-12, 0, 0) to (12, 0, 24) it is
    // (0, 0, 12).
    const ePoint3 P = L0 + u * (-L0.x / u.x);
    if ((P - L0).norm() > d.norm() || P.norm() > maxDist * maxDist)
        return 0;
    const ePoint3 crossing = orientation * (P + offset) + origin;

    edgeStart = E0;
    edgeEnd = E1;
    edgeNormal = ePoint3(W0.y - W1.y, -(W0.x - W1.x), 0.0f).normalize();
    const ePoint3 toOrigin = origin - crossing;
    // The horizontal normal is made to point to the side of origin. The ends are swapped along
    // with it, so the normal stays on the left of the direction from start to end.
    if (edgeNormal.x * toOrigin.x + edgeNormal.y * toOrigin.y < 0.0f)
    {
        edgeStart = E1;
        edgeEnd = E0;
        edgeNormal = -edgeNormal;
    }
    found = 1;
    edgeNode = node;
    eTransform* t = node->getParentTransform();
    // The point is stored in the node's space, like edgeStart and edgeEnd, whereas edgeNormal
    // stays in world space.
    edgePoint = t ? t->worldSRP.inverse() * crossing : crossing;
    return 1;
}

// ---------------------------------------------------------------------------
// Ground test

eString (*eGroundTest::_ScriptPathOf)(eNode*) = nullptr;
bool eGroundTest::_Warned = false;

namespace {
eString scriptPathOf(eNode* node)
{
    if (!node)
        return eString("<none>");
    return eGroundTest::_ScriptPathOf ? eGroundTest::_ScriptPathOf(node) : eString("<none>");
}
} // namespace

void eGroundTest::checkALBox(eNode* actor)
{
    if (!actor->getALBox())
        errorf("eGroundTest needs eALBox.\nactor: '%s'\nscript: '%s'\n", actor->getFullName().c_str(),
               scriptPathOf(actor).c_str());
}

bool eGroundTest::findFloor(ePoint3& out, ePoint3 p, float up, eNode* boxOwner, unsigned int mask)
{
    eALBox* box = boxOwner ? boxOwner->getALBox() : nullptr;
    if (!box)
    {
        // The flag is shared by all calls, so only the first missing box is reported; every such
        // call still returns p and false.
        if (!_Warned)
        {
            _Warned = true;
            warningf("eGroundTest needs eALBox.\nalboxOwner: '%s'\nscript:     '%s'",
                     boxOwner ? boxOwner->getFullName().c_str() : "<none>", scriptPathOf(boxOwner).c_str());
        }
        out = p;
        return false;
    }
    eCheckGround probe;
    probe.setNoCollideMask(mask);
    // Starting above p finds ground that lies slightly higher than p: with p.z = 10 and up = 50
    // the probe starts at 60, and ground at 12 wins over ground at 3.
    probe.from = p + ePoint3(0.0f, 0.0f, up);
    probe.to = p - ePoint3(0.0f, 0.0f, 100000.0f);
    probe.visitAll = 1;
    probe.iterateColliders(box);
    // Only z is ever replaced, and without ground out is p itself. p is a copy, so out may refer
    // to the caller's own point.
    out = p;
    if (probe.found)
        out.z = probe.groundPoint.z;
    return probe.found != 0;
}
