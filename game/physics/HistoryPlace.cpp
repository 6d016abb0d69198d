// The contact history's place in the world: vertical traces, placing the
// actor on the ground and at start points, and riding on moving geometry.
#include "game/physics/History.h"

#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "game/shell/GameApplication.h"
#include "engine/render/Material.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/Group.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Zone.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>

namespace
{
int surfaceOf(int traced)
{
    return traced;
}

// The turn of a rotation about z in 16-bit angle units, truncated towards
// zero: the twist part of q, so that a tilt of the parent (about any
// horizontal axis) leaves the character's heading alone.
int yaw16(const eQuat& q)
{
    // A quarter turn has z = w = 0.7071, so atan2 gives 45 degrees, doubled to 90, which is 16384
    // units. Doubling can take the result past half a turn either way, so rotZ16 wraps it again.
    return eFloatToInt(2.0f * std::atan2(q.z, q.w) * E_RAD_TO_ANGLE);
}

eQuat rotZ16(int a)
{
    // The mask wraps negative and oversized angles into one turn: -16384 becomes 49152, 270
    // degrees, which is the same rotation as -90.
    const float half = float(unsigned(a) & 0xFFFFu) * E_ANGLE_TO_RAD * 0.5f;
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// A zero quaternion comes back unchanged, which avoids the division by zero.
eQuat normalised(const eQuat& q)
{
    const float n = eSqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

// The nearest enclosing actor of a node, or null.
Actor* enclosingActor(eNode* n)
{
    // The walk starts at the parent, so a node that is itself an actor does not count as its own
    // encloser.
    for (eNode* p = n ? n->parent : nullptr; p; p = p->parent)
        if (p->instanceOf(&Actor::_TypeInfo))
            return static_cast<Actor*>(p);
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Traces

void eHistory::checkVerticalBounding(int& cType, ePoint3& cPoint, ePoint3& cNormal, int& gType, ePoint3& gPoint,
                                     ePoint3& gNormal, const ePoint3& from, Actor* notifier, eCVBTriInfo* groundTri)
{
    // Floors that give no response are reported too: the controller lets the
    // character fall through them and raises the hurt bit.
    eVerticalTrace trace;
    const float below = wideTrace ? -60000.0f : -2500.0f;
    const float above = wideTrace ? 60000.0f : 600.0f;
    trace.setPtFromToRef(from, below, above, ceilingHeight);
    trace.setNoCollideMask(0x20);
    // Water is passed through when both flags are set; clearing either one makes its surface count
    // as a hit.
    trace.ignoreWater = skipWater && traceFlag;
    trace.setNotifier(notifier);
    if (actor && actor->getALBox())
        trace.iterateColliders(actor->getALBox());
    cType = trace.ceilSurface == -1 ? TYPE_NONE : surfaceOf(trace.ceilSurface);
    cPoint = trace.ceilPoint;
    cNormal = trace.ceilNormal;
    gType = trace.floorSurface == -1 ? TYPE_NONE : surfaceOf(trace.floorSurface);
    gPoint = trace.floorPoint;
    gNormal = trace.floorNormal;
    // With no hit, the point is the end of the trace and the normal faces back to the start. From
    // z = 100 with the short reach, the ceiling is reported at 700 and the floor at -2400. Callers
    // must therefore test the type, because the point looks valid either way.
    if (cType == TYPE_NONE)
    {
        cPoint = from + ePoint3(0.0f, 0.0f, above);
        cNormal = ePoint3(0.0f, 0.0f, -1.0f);
    }
    if (gType == TYPE_NONE)
    {
        gPoint = from + ePoint3(0.0f, 0.0f, below);
        gNormal = ePoint3(0.0f, 0.0f, 1.0f);
    }
    if (groundTri)
    {
        groundTri->geometry = trace.floorGeometry;
        groundTri->tri = trace.floorTri;
    }
}

// A lighter probe with a fixed reach of 150 below and 1128 above, whatever wideTrace and skipWater
// say. A missing surface reports the start point itself, not the end of the trace, so a caller
// that compares heights has to look at the type first.
void eHistory::checkVerticalBoundingForTracker(int& cType, ePoint3& cPoint, int& gType, ePoint3& gPoint,
                                               const ePoint3& from)
{
    eVerticalTrace trace;
    trace.setPtFromToRef(from, -150.0f, 1128.0f, ceilingHeight);
    if (actor && actor->getALBox())
        trace.iterateColliders(actor->getALBox());
    cType = trace.ceilSurface == -1 ? TYPE_NONE : trace.ceilSurface;
    gType = trace.floorSurface == -1 ? TYPE_NONE : trace.floorSurface;
    cPoint = cType == TYPE_NONE ? from : trace.ceilPoint;
    gPoint = gType == TYPE_NONE ? from : trace.floorPoint;
}

// ---------------------------------------------------------------------------
// Placement

void eHistory::putActorAtGround()
{
    if (!putOnTracePointEnabled || !actor)
        return;
    ePoint3 p = actor->getInitialPos();
    const eQuat r = actor->getInitialRot();
    // The box supplies the colliders for the trace, so it has to be at the new place before the
    // trace runs; otherwise the ground would be looked for around the old position.
    if (eALBox* box = actor->getALBox())
        box->setPos(p);
    int ct, gt;
    ePoint3 cp, cn, gp, gn;
    checkVerticalBounding(ct, cp, cn, gt, gp, gn, p, nullptr, nullptr);
    // The trace reaches much further than 512, but a floor that far away is not taken as the
    // actor's own. From z = 1000 a floor at 600 is taken, while one at 400 leaves the actor at
    // 1000.
    if (gt != TYPE_NONE && std::fabs(p.z - gp.z) < 512.0f)
        p = gp;
    actor->localSRP.position = p;
    actor->localSRP.rotation = r;
    actor->dirtySphBound();
}

// Drops the actor from its present local position to the floor below, without the distance limit
// of putActorAtGround. When no floor is found, the pose and velocity stay as they are.
void eHistory::putMeOnTracePoint()
{
    if (!putOnTracePointEnabled || !actor)
        return;
    const ePoint3 p = actor->localSRP.position;
    if (eALBox* box = actor->getALBox())
    {
        const eBox3 b = box->getBox();
        const ePoint3 centre = (b.min + b.max) * 0.5f;
        // The box is moved when its centre is more than one unit from the actor, so the trace
        // collects the colliders around the current place.
        if ((centre - p).length() > 1.0f)
            box->setPos(p);
    }
    int ct, gt;
    ePoint3 cp, cn, gp, gn;
    checkVerticalBounding(ct, cp, cn, gt, gp, gn, p, nullptr, nullptr);
    if (gt == TYPE_NONE)
        return;
    // Speed gained before the placement must not carry the actor off its new spot.
    setVelocity(ePoint3(0.0f));
    actor->localSRP.position = gp;
    actor->dirtySphBound();
    // The world position is written along with the local one, so code reading it before the next
    // scene update sees the placed actor.
    actor->worldSRP.position = gp;
}

void eHistory::chooseStartPoint()
{
    const int n = actor ? theMPGame.findPlayer(actor) : -1;
    char name[16];
    // Player slots count from 0 and point names from 1: slot 0 looks for "zun01". An actor without
    // a slot gives -1 and so "zun00".
    std::snprintf(name, sizeof name, "zun%02i", n + 1);
    eTransform* point = nullptr;
    // Names and points are parallel arrays matched by index, hence the bound on both lengths.
    // Under another kind of application no point is found.
    if (eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current))
        for (int i = 0; i < game->startPointNames.length() && i < game->startPoints.length(); ++i)
            if (game->startPointNames[i] == eString(name))
            {
                point = game->startPoints[i];
                break;
            }
    if (!point)
        errorfAt("history", __LINE__, "startPoint '%s' not found.", name);
    informationf("startPoint: %s - %s", actor ? actor->getFullName().c_str() : "", name);
    actor->localSRP.position = point->worldSRP.position;
    actor->localSRP.rotation = point->worldSRP.rotation;
    actor->worldSRP = actor->localSRP;
    actor->dirtySphBound();
}

// Takes a reference message that carries a transform; other messages change nothing. The pose goes
// into both the local and world records before the grounding, because putMeOnTracePoint starts
// from the local position.
void eHistory::onSetPos(eMsg* msg)
{
    eNode* node = nullptr;
    if (msg && msg->getType() == &eRefMsg::_TypeInfo)
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        if (v && v->instanceOf(&eTransform::_TypeInfo))
            node = static_cast<eNode*>(v);
    }
    if (!node || !actor)
        return;
    const eSRP& w = static_cast<eTransform*>(node)->worldSRP;
    actor->localSRP.position = w.position;
    actor->worldSRP.position = w.position;
    actor->dirtySphBound();
    actor->worldSRP.rotation = w.rotation;
    actor->localSRP.rotation = w.rotation;
    actor->dirtySphBound();
    putMeOnTracePoint();
    // Sent whether or not a floor was found.
    sendEvent("forceStandbyState");
}

// Works in two ways. A reference message names the target directly, and a null or unsuitable
// reference clears it. Other messages must come from a box zone, whose surroundings are searched
// for a navigation point.
void eHistory::onJumpToNaviPoint(eMsg* msg)
{
    if (msg->getType() == &eRefMsg::_TypeInfo)
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        jumpTarget = v && v->instanceOf(&eNode::_TypeInfo) ? static_cast<eNode*>(v) : nullptr;
        jumpSender = msg->sender;
        informationf("jumpToNaviPoint: %s", jumpTarget ? jumpTarget->getFullName().c_str() : "");
        return;
    }
    eObject* sender = msg->sender;
    if (!sender || !sender->instanceOf(&eBoxZone::_TypeInfo))
        error("jumpToNaviPoint: sender not a 'eBoxZone' (got '%s').\n",
              sender ? sender->getType()->name : "null");
    eBoxZone* zone = static_cast<eBoxZone*>(sender);
    // Navigation points belong to a higher module: found by their class.
    const eTypeInfo* naviType = eTypeInfo::getTypeInfoByName("eNaviPoint");
    eNode* point = nullptr;
    // The search starts from the zone's parent, so a point placed beside the zone can be found.
    if (naviType && zone->parent)
        point = zone->parent->findNode(naviType);
    if (!point)
        error("jumpToNaviPoint: eNaviPoint not found bellow eBoxZone '%s'.", zone->getFullName().c_str());
    jumpTarget = point;
    jumpSender = nullptr;
    // Used for the log line alone; a point that is not a transform is logged at the origin.
    ePoint3 w(0.0f);
    if (point->instanceOf(&eTransform::_TypeInfo))
        w = static_cast<eTransform*>(point)->worldSRP.position;
    informationf("jumpToNaviPoint: %s at (%g, %g, %g)", point->getFullName().c_str(), double(w.x), double(w.y),
                 double(w.z));
}

// ---------------------------------------------------------------------------
// Moving parents

void eHistory::setParent(eGeometry* g)
{
    geoParent = g;
    if (!g)
    {
        parentActor = nullptr;
        return;
    }
    if (Actor* a = enclosingActor(g))
        parentActor = a;
}

// The actor is copied from parentActor, not looked up from g. Call this before setParent moves on
// to new ground: afterwards both actors would be equal and linkToParent would send no step events.
void eHistory::setPrevParent(eGeometry* g)
{
    prevGeoParent = g;
    prevParentActor = parentActor;
}

// Carries the pose through one step of the parent's motion, from its previous transform to its
// current one. Calling it twice in a step would apply that motion twice.
void eHistory::linkToParent(eSRP& pose)
{
    if (geoParent)
    {
        if (eTransform* T = geoParent->getParentTransform())
        {
            const eQuat qc = T->worldSRP.rotation, qp = T->prevWorldSRP.rotation;
            const ePoint3 pc = T->worldSRP.position, pp = T->prevWorldSRP.position;
            // The conjugate is the inverse for unit quaternions, which the parent's rotation must
            // be.
            const eQuat qpInv(-qp.x, -qp.y, -qp.z, qp.w);
            const ePoint3 p = pose.position;
            // The position is taken into the parent's previous frame and put back through the
            // current one. If the parent moves from x = 0 to x = 10 while making a half turn about
            // z, a character at x = 3 lands at 10 - 3 = 7.
            const ePoint3 moved = pc + qc * (qpInv * (p - pp));
            pose.position = moved;
            if (_Hooks.cameraFollow && actor)
                _Hooks.cameraFollow(actor, p, moved);
            // Just the change of heading is passed on: a parent going from 30 to 45 degrees turns
            // the character by 15, and its tilt is dropped.
            const eQuat d = rotZ16(yaw16(qc)) / rotZ16(yaw16(qp));
            // Normalising each step keeps rounding errors from building up over a long ride.
            pose.rotation = normalised(pose.rotation * d);
        }
    }
    // Compared even when geoParent is null, so stepping off into the air still tells the old
    // actor.
    if (parentActor != prevParentActor)
    {
        notifyOldParentAboutSteppedOut();
        notifyNewParentAboutSteppedOnto();
    }
}

void eHistory::notifyOldParentAboutSteppedOut()
{
    if (prevParentActor && actor)
        actor->sendf(prevParentActor, "tavik_stepped_out", getVelocity().z);
}

void eHistory::notifyNewParentAboutSteppedOnto()
{
    if (parentActor && actor)
        actor->sendf(parentActor, "tavik_stepped_onto", getVelocity().z);
}

void eHistory::unlinkFromParent()
{
    // The previous actor is the one told of the step onto it, so it gets the farewell. Clearing
    // all four references afterwards keeps linkToParent from sending it again.
    if (prevParentActor && actor)
        actor->sendf(prevParentActor, "tavik_stepped_out", getVelocity().z);
    geoParent = prevGeoParent = nullptr;
    parentActor = prevParentActor = nullptr;
}
