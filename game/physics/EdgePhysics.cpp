/*
 * Implements two hanging controllers that share one pattern: padResponse proposes a move in
 * newSRP, and collisionResponse settles the final position. The ledge controller derives its pose
 * from the edge stored in the history and blends toward it from the pose saved in enter. The
 * ceiling controller splits the move into sub-steps and corrects each one against walls and the
 * ceiling, with hangPoint as the position to fall back to. Both use the inherited query and
 * history, so the results of an earlier query are lost once one of these methods runs its own.
 */
#include "game/physics/EdgePhysics.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/physics/MaterialService.h"
#include "game/physics/SphereResponse.h"
#include "engine/scene/GeoSet.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The class record names ePhysics as the parent although the class is built
// on the jump controller: class tests against eJumpPhysics must fail for it.
E_TYPE_IMPL(eEdgePhysics, ePhysics, 0x2DF10, TYPE_CLASS, eEdgePhysics::handler, nullptr, 0)
E_TYPE_IMPL(eEarWalkPhysics, ePhysics, 0x2DF06, TYPE_CLASS, eEarWalkPhysics::handler, nullptr, 0)

namespace
{
const int kKillWaterCeiling = 0x30000009;

eQuat normalisedQuat(const eQuat& q)
{
    const float n = std::sqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

// A zero vector stays zero instead of becoming NaN, so a dot product with it is 0 and the head-on
// test in the ear walk fails for a zero move or push.
ePoint3 unitOf(const ePoint3& v)
{
    const float n = v.length();
    return n > 0.0f ? v / n : ePoint3(0.0f);
}

// Without a node or a parent transform this is the identity, so local points are then taken as
// world points.
eSRP worldOfParent(eNode* n)
{
    eTransform* t = n ? n->getParentTransform() : nullptr;
    return t ? t->worldSRP : eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f), 1.0f);
}
} // namespace

// ---------------------------------------------------------------------------
// eEdgePhysics

eEdgePhysics::eEdgePhysics()
    : lastCutProbes(0), ownState(nullptr), hanging(false), d(0.0f), H(0.0f), interpTime(0.0f), interpTotal(3.0f),
      enterPos(0.0f), enterRot(0.0f, 0.0f, 0.0f, 1.0f), cameraNotifyCount(0)
{
}

eEdgePhysics::~eEdgePhysics() = default;

int eEdgePhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("hanging", E_OFFSETOF(eEdgePhysics, hanging), false);
        e->enumAutoFProp3("d", E_OFFSETOF(eEdgePhysics, d), 0.0f);
        e->enumAutoFProp3("H", E_OFFSETOF(eEdgePhysics, H), 0.0f);
        e->enumAutoFProp3("interpTotal", E_OFFSETOF(eEdgePhysics, interpTotal), 3.0f);
        e->enumStatus("wasCameraNotified", nullptr);
    }
    return eJumpPhysics::handler(self, msg);
}

void eEdgePhysics::begin(Actor* a, State* s)
{
    eJumpPhysics::begin(a, s);
    // ownState is set after the base class has begun and cleared before it ends.
    ownState = s;
}

void eEdgePhysics::end(Actor* a, State* s)
{
    ownState = nullptr;
    eJumpPhysics::end(a, s);
}

int eEdgePhysics::getStatus(const eString& name, eObject* argument)
{
    if (name == "wasCameraNotified")
        return 1; // no camera target to wait for
    return eJumpPhysics::getStatus(name, argument);
}

void eEdgePhysics::enter(State* s)
{
    eJumpPhysics::enter(s);
    // Restarts the blend from the actor's present pose. Entering again without this reset would
    // skip the slide and snap to the edge.
    interpTime = 0.0f;
    if (actor)
    {
        enterPos = actor->localSRP.position;
        enterRot = actor->localSRP.rotation;
    }
    if (history && history->edgeOwner)
    {
        // Mode 0 leaves p and q untouched; they only fill the parameters.
        ePoint3 p;
        eQuat q;
        computeWorldEdgeNavy(p, q, 0);
    }
}

void eEdgePhysics::leave(State* s)
{
    eJumpPhysics::leave(s);
}

void eEdgePhysics::restart()
{
    eJumpPhysics::restart();
    cameraNotifyCount = 0;
}

ePoint3 eEdgePhysics::padResponse()
{
    if (!hanging)
    {
        newSRP = rootDelta + newSRP;
        // Without a geometry parent to carry the character, the parent velocity kept in the
        // history is added to the root motion.
        if (history && !history->getGeoParent())
            newSRP.position += history->parentVelocity * step();
    }
    return newSRP.position - startSRP.position;
}

// Without a recorded edge, or in mode 0, pos and rot keep the values the caller put in them.
void eEdgePhysics::computeWorldEdgeNavy(ePoint3& pos, eQuat& rot, int mode)
{
    if (!history || !history->edgeOwner)
        return;
    // Worked out anew on each call from the owner's current world transform, which is how the hang
    // pose follows a moving ledge.
    const ePoint3 edge = worldOfParent(history->edgeOwner) * history->edgeNavyPoint;
    if ((mode == 0 || mode == 2) && interpTime >= interpTotal)
        ++cameraNotifyCount; // the camera's pivot would be fixed on `edge` here
    if (mode == 0)
        return;
    const ePoint3 n = unitOf(ePoint3(history->edgeNormal.x, history->edgeNormal.y, 0.0f));
    // The heading of the flat edge normal, in units of 1/65536 of a turn. A normal without a
    // horizontal part gives heading 0.
    const int32_t a = eFloatToInt(std::atan2(n.x, n.y) * 10430.378f);
    // Halves the heading for the quaternion and wraps negative values: a quarter turn of 16384
    // units becomes 8192, and -16384 becomes 24576, which is half of the equivalent 49152.
    const unsigned int units = (uint32_t(a) >> 1) & 0x7FFFu;
    const float half = float(units) * E_ANGLE_TO_RAD;
    rot = eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
    // Places the character so that its local point (0, -d, H) lies on the edge: the ledge is d
    // ahead of its origin and H above it.
    pos = edge - rot * ePoint3(0.0f, -d, H);
}

void eEdgePhysics::collisionResponse()
{
    if (!hanging || !history || !history->edgeOwner)
    {
        // Calls ePhysics directly, so the jump controller's own response, if it has one, is
        // bypassed.
        ePhysics::collisionResponse();
        if (history)
        {
            history->setParent(nullptr);
            if (!theMPGame.isMPClient()) // a client keeps the replicated edge
                history->edgeOwner = nullptr;
        }
        return;
    }
    // Time advances before the pose is computed, so the first hanging step already moves. With
    // interpTotal 3 and steps of 1 the blend factors are 1/3 and 2/3, and the third step takes the
    // full hang pose.
    interpTime += sceneStep();
    ePoint3 pos = newSRP.position;
    eQuat rot = newSRP.rotation;
    // pos and rot are seeded from newSRP above and replaced by the hang pose, since the edge owner
    // was checked on entry.
    computeWorldEdgeNavy(pos, rot, 2);
    if (interpTime < interpTotal)
    {
        const float k = interpTotal > 0.0f ? std::min(interpTime / interpTotal, 1.0f) : 1.0f;
        eQuat r;
        r.slerp(enterRot, rot, k);
        rot = r;
        // The start is fixed while the target is recomputed each step, so the slide still ends on
        // the ledge if it moves meanwhile.
        pos = enterPos + (pos - enterPos) * k;
    }
    newSRP.position = pos;
    newSRP.rotation = rot;
    desiredMove = ePoint3(0.0f);
    ePhysics::collisionResponse(); // for the contact bookkeeping only
    // Puts back the hang position in case the base response pushed the character off it.
    newSRP.position = pos;
    history->setParent(history->edgeOwner);
    history->acuteEdgeFlag = false;
}

bool eEdgePhysics::checkCutCollision(const ePoint3& from, const ePoint3& to)
{
    const ePoint3 way = to - from;
    // A way of 35 units takes 4 probes, 8.75 apart. Beyond 100 units the count stays at 10 and the
    // gaps grow: 250 units gives gaps of 25.
    int n = int(std::ceil(way.length() / 10.0f));
    n = n < 1 ? 1 : (n > 10 ? 10 : n);
    lastCutProbes = 0;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    // Starts at 1, so the start point is not tested, while the end point is tested unless an
    // earlier probe hits. A zero-length way gets one probe.
    for (int i = 1; i <= n; ++i)
    {
        ++lastCutProbes;
        const ePoint3 p = from + way * (float(i) / float(n));
        query.setPosition(p);
        query.visitAll = 1;
        query.ignoreNode = nullptr;
        query.beginIsect();
        if (box)
            query.iterateColliders(box);
        query.closeIsect(0);
        query.computeWallResponse(p, ePoint3(0.0f));
        // Pushes of up to 0.005 count as no contact, but an acute edge or a locked response is a
        // hit whatever the push.
        if (query.getResponse().length() > 0.005f || query.isAcuteEdgesSet() || query.isLocked())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// eEarWalkPhysics

eEarWalkPhysics::eEarWalkPhysics()
    : hangHeight(110.0f), ceilPoint(0.0f), hangPoint(0.0f), ownState(nullptr), inState(false), lastSubSteps(0)
{
}

eEarWalkPhysics::~eEarWalkPhysics() = default;

int eEarWalkPhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoFProp3("hangHeight", E_OFFSETOF(eEarWalkPhysics, hangHeight), 110.0f);
    return ePhysics::handler(self, msg);
}

void eEarWalkPhysics::begin(Actor* a, State* s)
{
    ePhysics::begin(a, s);
    ownState = s;
    if (a)
        hangPoint = a->localSRP.position + ePoint3(0.0f, 0.0f, hangHeight);
}

void eEarWalkPhysics::enter(State* s)
{
    ePhysics::enter(s);
    inState = true;
}

void eEarWalkPhysics::leave(State* s)
{
    inState = false;
    ePhysics::leave(s);
}

void eEarWalkPhysics::update(eAnimate* clock)
{
    // Only reports the call; the base update still runs.
    if (!inState)
        dprintf("update outside .enter/.leave pair.\n");
    ePhysics::update(clock);
}

void eEarWalkPhysics::restart()
{
    ePhysics::restart();
    inState = false;
    // Follows the actor's position at the restart, so that a later fallback does not pull it to
    // the ceiling it hung from before.
    if (actor)
        hangPoint = actor->localSRP.position + ePoint3(0.0f, 0.0f, hangHeight);
}

ePoint3 eEarWalkPhysics::padResponse()
{
    eQuat r = startSRP.rotation;
    if (pad->isOutSideDeadZone())
    {
        const eQuat o = normalisedQuat(pad->getOrientation(pad->getLeftStick()));
        eQuat s;
        // Turns a tenth of the remaining way on each call, whatever the step time: 90 degrees off
        // the stick gives 9 degrees, then 8.1 from the remaining 81.
        s.slerp(r, o, 0.1f);
        r = normalisedQuat(s);
    }
    // Builds on the start position and keeps only the scale of newSRP, so a position set there
    // earlier is dropped.
    newSRP = rootDelta + eSRP(r, startSRP.position, newSRP.scale);
    const ePoint3 t = newSRP.position - startSRP.position;
    const float dt = step();
    // This is the velocity of the intended move, set before walls and ceiling correct it. A zero
    // step gives zero velocity instead of a division by zero.
    setActorVelocity(dt > 0.0f ? t / dt : ePoint3(0.0f));
    return t;
}

int eEarWalkPhysics::subStepCount(const ePoint3& move)
{
    // A move of 12 units takes 3 sub-steps of 4 units. One of 80 is held to 10 sub-steps of 8, and
    // a zero move still gets one, so the walls and ceiling are checked even at rest.
    const int n = int(std::ceil(move.length() / 5.0f));
    return n < 1 ? 1 : (n > 10 ? 10 : n);
}

void eEarWalkPhysics::collisionResponse()
{
    const ePoint3 T = desiredMove;
    ePoint3 p = startSRP.position;
    const int n = subStepCount(T);
    lastSubSteps = n;
    const ePoint3 step = T / float(n);

    int ct, gt;
    ePoint3 cp, cn, gp, gn;
    // Runs once, at the start position, before any sub-step moves p.
    history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, p, nullptr, nullptr);
    if (ct == kKillWaterCeiling)
        history->toggleEnvFlagOn(eHistory::ENV_KILL_WATER);

    eALBox* box = actor->getALBox();
    eMaterialService& mats = query.materials();
    mats.setIfCheckMaterial(HANGABLE, false);
    mats.setIfTraceMaterial(HANGABLE, true);
    // Despite its name this points up: subtracting it leads from a hang point to the character's
    // origin, adding it leads back.
    const ePoint3 down(0.0f, 0.0f, hangHeight);
    for (int i = 0; i < n; ++i)
    {
        p += step;
        query.setPosition(p);
        query.visitAll = 1;
        query.ignoreNode = nullptr;
        query.beginIsect();
        if (box)
            query.iterateColliders(box);
        query.closeIsect(0);
        if (mats.ifAnyHurtObjectFound())
            history->toggleEnvFlagOn(eHistory::ENV_HURT_OBJECT);
        query.computeWallResponse(p, ePoint3(0.0f));
        const ePoint3 R = query.getResponse();
        // The wall push is applied before the ceiling is looked up, so the ceiling is searched
        // above the corrected position.
        p += R;
        if (query.isLocked())
            history->setGroundType(0);
        // The reach is 30 units more than the hang height, 140 by default.
        query.computeCeilResponse(p, hangHeight + 30.0f);
        const bool found = query.getCeilType() != eHistory::TYPE_NONE && query.getCeilPoint(ceilPoint);
        // True when the push is more than 120 degrees away from the move. The remaining sub-steps
        // are then dropped; a more glancing push lets the character go on along the wall.
        if ((unitOf(R) % unitOf(T)) < -0.5f)
        {
            p = hangPoint - down; // head-on into a wall: back to the last hang
            break;
        }
        // Each of the three outcomes leaves p exactly hangHeight below hangPoint, which the next
        // sub-step relies on for its fallback.
        if (found && query.getCeilType() == HANGABLE)
        {
            hangPoint = ceilPoint;
            p = ceilPoint - down;
        }
        else if (getCeilSlidingPoint(p, hangPoint - down))
            hangPoint = p + down;
        else
            p = hangPoint - down;
    }
    newSRP.position = p;
}

bool eEarWalkPhysics::getCeilSlidingPoint(ePoint3& out, ePoint3 from)
{
    // On failure out holds the unchanged from position.
    out = from;
    eALBox* box = actor ? actor->getALBox() : nullptr;
    if (!box)
        return false;
    eHeroVerticalTrace up;
    up.setPtFromToRef(from, 0.0f, 400.0f, 0.0f);
    up.iterateColliders(box);
    if (up.ceilSurface != HANGABLE || !up.ceilGeometry || !up.ceilGeometry->instanceOf(&eTriMesh::_TypeInfo))
        return false;
    eGeoSet* g = static_cast<eTriMesh*>(up.ceilGeometry)->getGeoSet();
    int v[3];
    if (!g || !eGeoSet_triVertices(g, unsigned(up.ceilTri), v))
        return false;
    // The vertices are stored in the mesh's local space, while the hang point compared with them
    // is in world space.
    const eSRP world = worldOfParent(up.ceilGeometry);
    const ePoint3 V[3] = {world * g->pointArray->items[v[0]], world * g->pointArray->items[v[1]],
                          world * g->pointArray->items[v[2]]};
    const ePoint3 normal = unitOf(cross(V[1] - V[0], V[2] - V[0]));
    const ePoint3 hang = from + ePoint3(0.0f, 0.0f, hangHeight);
    int best = 0;
    float bestDist = 0.0f;
    for (int e = 0; e < 3; ++e)
    {
        const ePoint3& a = V[e];
        const ePoint3& b = V[(e + 1) % 3];
        ePlane plane;
        // This plane contains the edge and stands upright on the triangle, so the distance is
        // measured across the triangle's surface, to the edge's whole line and not just to the
        // part between its corners.
        ePlane_create(plane, unitOf(cross(normal, unitOf(b - a))), a);
        const float dist = std::fabs(plane.n % hang + plane.d);
        if (e == 0 || dist < bestDist)
        {
            best = e;
            bestDist = dist;
        }
    }
    const ePoint3 along = unitOf(V[(best + 1) % 3] - V[best]);
    // Only the part of the move along the edge is kept: a move of 10 units at 60 degrees to it
    // slides 5. The edge's direction does not matter, as reversing it flips both factors.
    const ePoint3 q = from + along * (along % desiredMove);
    // The slid point may have left the triangle, so the ceiling is traced again. It must still be
    // hangable, and its height there sets the new position, which keeps hangHeight under a sloping
    // ceiling.
    eHeroVerticalTrace again;
    again.setPtFromToRef(q, 0.0f, 400.0f, 0.0f);
    again.iterateColliders(box);
    if (again.ceilSurface != HANGABLE)
        return false;
    out = again.ceilPoint - ePoint3(0.0f, 0.0f, hangHeight);
    return true;
}

eEdgePhysics* eEdgePhysics::of(Gadget* g)
{
    // Compares the exact type, so a class derived from this one is turned down, unlike with
    // instanceOf.
    return g && g->getType() == &eEdgePhysics::_TypeInfo ? static_cast<eEdgePhysics*>(g) : nullptr;
}
