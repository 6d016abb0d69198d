// eFlockEx's update: target, steering, step, arrival, placement, turning.
#include "game/ai/flock/FlockEx.h"

#include "game/ai/groups/GroupManager.h"
#include "game/ai/navi/NaviMeshHelper.h"
#include "game/ai/navi/NaviWorld.h"
#include "engine/anim/Animate.h"
#include "engine/collision/Probes.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <cctype>
#include <cstring>
#include <cmath>

namespace
{
const ePoint3 kForward(0.0f, -1.0f, 0.0f);
const ePoint3 kZero(0.0f, 0.0f, 0.0f);

bool isZero(const ePoint3& v)
{
    return std::fabs(v.x) <= 1e-6f && std::fabs(v.y) <= 1e-6f && std::fabs(v.z) <= 1e-6f;
}

ePoint3 unitOrSame(const ePoint3& v)
{
    const float l = v.length();
    return l != 0.0f ? v / l : v;
}

float radiusOf(const Actor* a)
{
    return a && a->fields.count > 0 ? a->fields[0].f : 0.0f;
}

eNaviInfo groundUnder(const ePoint3& p)
{
    bool on = false;
    return theNaviWorld.testGround(on, p, false);
}
} // namespace

// What one update reads at its start and hands from step to step.
struct eFlockEx::UpdateStep
{
    float dt = 0.0f;
    eNaviInfo myNavi;     // the locator's place as the update starts
    ePoint3 d0;           // the direction as the update starts
    Actor* t = nullptr;   // the tracked actor
    ePoint3 p0;           // the actor's position as the update starts
    eQuat q0;             // and its rotation
    eNaviInfo targetNavi; // the place of the target on the meshes
    eScene* scene = nullptr;
    ePoint3 toTarget;     // the pull towards the target
    ePoint3 guide;        // the guide node's facing, zero without one
    ePoint3 sep;          // the separation push
    ePoint3 m;            // the step
    float rootStep = 0.0f; // the root motion's length, 0 with a fixed speed
    ePoint3 n;            // the new position
};

void eFlockEx::update(eAnimate* clock)
{
    if (!actor || !naviHelper || !locator)
        return;
    UpdateStep u;
    u.dt = std::fabs(clock ? clock->getDelta() : 0.0f);
    u.myNavi = locator->_naviInfo;
    u.d0 = dir;
    u.t = trackedActor();
    u.p0 = actor->getPos();
    u.q0 = actor->getRot();
    u.targetNavi = u.myNavi;

    if (!pickTarget(u))
        return;
    aimAtTarget(u);
    steer(u);
    takeStep(u);
    sidestepOwnerBox(u);
    if (!arrive(u))
        return;
    flight(u.n, u.sep, u.m, u.dt, u.t);
    if (useVerticalTrace)
        placeByVerticalTrace(u);
    else
        placeOnMeshes(u);
    if (useZOffsetInterpolation)
        u.n.z += zOffsetInterpolation * zOffset + (1.0f - zOffsetInterpolation) * (actor->getLocalPos().z - u.n.z);
    keepInOwnerBox(u);
    actor->localSRP.position = u.n;
    actor->dirtySphBound();
    turn(u);
    recordProgress(u);
    lastPos = u.n;
}

// The point to head for and its place on the meshes; false when the update
// stops here (no tracked actor, or no free navigation point).
bool eFlockEx::pickTarget(UpdateStep& u)
{
    if (gotoInitialPos)
    {
        targetPoint = actor->getInitialPos();
        u.targetNavi = naviHelper->initialNaviInfo;
    }
    else if (gotoNaviPoint)
    {
        if (useNaviPtFromNmh && naviHelper->naviPoint)
            targetPoint = naviHelper->naviPoint->getPos();
        else if (currentNavi && currentNavi->available && currentNavi->node)
            targetPoint = currentNavi->node->getPos();
        else if (!findFreeNavi())
        {
            currentNavi = nullptr;
            sendv(actor, "cantFindFreeNavi");
            return false;
        }
        else
            targetPoint = currentNavi->node->getPos();
        u.targetNavi = groundUnder(targetPoint);
    }
    else if (gotoCameraViewCone)
    {
        targetPoint = genPosInCameraViewCone();
        u.targetNavi = groundUnder(targetPoint);
    }
    else if (gotoAllocatedPos)
    {
        targetPoint = theGroupManager.getAllocatedPos(actor);
        u.targetNavi = groundUnder(targetPoint);
    }
    else if (gotoHeroAttackPos)
    {
        if (!u.t)
            return false;
        targetPoint = u.t->getPos() + rotateZ(u.t->getRot() * kForward, 0.785398f) * 220.0f;
        u.targetNavi = groundUnder(targetPoint);
    }
    else
    {
        if (!u.t)
            return false;
        if (!useGravity)
        {
            targetPoint = u.t->getPos();
            u.targetNavi = _HeroNaviInfo;
        }
    }
    return true;
}

// The horizontal pull towards the target; a guide node named by nodeName
// replaces it by one of its axes (and faces the actor along the other way)
// or by the way to the node.
void eFlockEx::aimAtTarget(UpdateStep& u)
{
    ePoint3 td = targetPoint - u.p0;
    td.z = 0.0f;
    u.toTarget = unitOrSame(td);
    u.guide = kZero;
    u.scene = eScene::current();
    eNode* guideNode = !nodeName.isEmpty() && u.scene ? u.scene->findNode(nodeName) : nullptr;
    if (!guideNode || !guideNode->instanceOf(&eTransform::_TypeInfo))
        return;
    eTransform* gn = static_cast<eTransform*>(guideNode);
    eString axis = nodeAxis;
    const char* a = axis.c_str();
    const size_t len = std::strlen(a);
    const float s = len > 0 && a[0] == '-' ? -1.0f : 1.0f;
    const char letter = len == 0 ? '\0' : char(std::tolower((unsigned char)(len == 1 ? a[0] : a[1])));
    if (letter == 'x' || letter == 'y' || letter == 'z')
    {
        const ePoint3 unit(letter == 'x' ? s : 0.0f, letter == 'y' ? s : 0.0f, letter == 'z' ? s : 0.0f);
        const ePoint3 v = gn->getRot() * unit;
        u.toTarget = unitOrSame(-v);
        u.guide = v;
    }
    else
    {
        // Any other letter (an empty axis included): walk to the node.
        const ePoint3 w = gn->getPos() - u.p0;
        u.toTarget = unitOrSame(w);
        u.guide = w * -s;
    }
}

// The new direction of travel from the pull, the separation from the other
// actors and the mesh boundary's force field.
void eFlockEx::steer(UpdateStep& u)
{
    ePoint3 sep = kZero;
    if (separation != 0.0f)
    {
        sep = useOldSeparation ? getSeparationVector(u.p0) : getSeparationVector(u.p0, targetPoint, dir);
        sep.z = 0.0f;
    }

    // Near a boundary the field rewrites the heading, the pull and the push.
    eNaviMesh* mesh = locator->getMesh();
    if (forceField != 0.0f && mesh && mesh == u.targetNavi._mesh)
    {
        ePoint3 pos = u.p0, target = targetPoint;
        int boundary = naviHelper->boundary;
        mesh->getForceFieldVector(naviHelper->onNavi, pos, target, u.toTarget, sep, dir, 100.0f, u.myNavi,
                                  u.targetNavi, boundary, targetForce);
        naviHelper->boundary = boundary;
    }

    // While an obstacle is being avoided the target is ignored.
    sep = sep * separation;
    u.toTarget = u.toTarget * targetForce;
    u.sep = sep;
    ePoint3 v = (std::fabs(sep.x) > 1e-6f || std::fabs(sep.y) > 1e-6f || std::fabs(sep.z) > 1e-6f) ? sep
                                                                                                      : u.toTarget + sep;
    v.z = 0.0f;
    v = unitOrSame(v);

    if (forcesInterpolation >= 0.0f)
    {
        if (!isZero(v))
            dir = unitOrSame(dir * (1.0f - forcesInterpolation) + v * forcesInterpolation);
    }
    else if (naviHelper->onNavi)
    {
        // The helper's history smooths the direction over the last updates.
        if (!isZero(v))
            dir = v;
        if (!isZero(dir) && naviHelper->dirHistory)
        {
            naviHelper->dirHistory->add(dir);
            dir = unitOrSame(naviHelper->dirHistory->mean());
        }
    }
}

// The step along the direction: a fixed speed (or the tracked actor's
// speed), else the length of the animation's root motion.
void eFlockEx::takeStep(UpdateStep& u)
{
    u.m = kZero;
    u.rootStep = 0.0f;
    if (forceSpeed >= 0.0f || traceHeroSpeed)
    {
        float speed = forceSpeed;
        Actor* t = u.t;
        if (traceHeroSpeed && t)
        {
            const float d = (t->getPos() - actor->getPos()).length();
            const float h = (t->getPos() - t->prevWorldSRP.position).length();
            const float sceneStep = u.scene ? u.scene->anim.getDelta() : 0.0f;
            if (d > 1.0f + h && d > 20.0f + radiusOf(actor) + radiusOf(t) && sceneStep != 0.0f &&
                std::isfinite(sceneStep))
            {
                speed = 1.3f * h / sceneStep;
                speed = speed < 0.0f ? 0.0f : (speed > 25.0f ? 25.0f : speed);
            }
        }
        u.m = dir * (speed * u.dt);
    }
    else
    {
        u.rootStep = getRelativeCtrlDelta().position.length();
        u.m = dir * u.rootStep;
        if (disableDummyScaling)
            u.m = u.m * actor->getScl();
    }
}

// A step that would leave the owner's box turns a quarter and slides along it.
void eFlockEx::sidestepOwnerBox(UpdateStep& u)
{
    ePoint3 probe = u.p0 + u.m;
    if (!clampedToGizmo(probe))
        return;
    const float ml = u.m.length();
    dir = ePoint3(-dir.y, dir.x, dir.z);
    u.m = dir * ml;
}

// The new position; a navigation point or the initial position within the
// step's reach is taken as it stands. False when the initial position is
// reached: the update ends there.
bool eFlockEx::arrive(UpdateStep& u)
{
    u.n = u.p0 + u.m;
    if (!(gotoInitialPos || gotoNaviPoint) || !(length2D(u.p0 - targetPoint) <= length2D(u.m) + 3.0f))
        return true;
    u.n = targetPoint;
    if (gotoInitialPos)
    {
        if (setupRotFromInitial)
            actor->localSRP.rotation = actor->getInitialRot();
        actor->localSRP.position = targetPoint;
        actor->dirtySphBound();
        sendv(actor, "initialPosReached");
        return false;
    }
    sendv(actor, "naviPointReached");
    eQuat r = actor->getLocalRot();
    if (useNaviPtFromNmh && naviHelper->naviPoint)
        r = naviHelper->naviPoint->getRot();
    else if (currentNavi)
    {
        currentNavi->available = false;
        if (currentNavi->node)
            r = currentNavi->node->getRot();
    }
    eQuat blended;
    blended.slerp(actor->getLocalRot(), r, rotationInterpolation);
    actor->localSRP.rotation = blended;
    return true;
}

// On real ground: a trace down through the actor's parent, or a fall of 100
// a second while none is near.
void eFlockEx::placeByVerticalTrace(UpdateStep& u)
{
    naviHelper->onNavi = true;
    ePoint3& n = u.n;
    eVerticalTrace trace;
    trace.setPtFromToRef(n, 116.0f, -100.0f, 116.0f);
    if (eGroup* parent = actor->getParent())
        trace.trace(parent, n + ePoint3(0.0f, 0.0f, 116.0f), n - ePoint3(0.0f, 0.0f, 100.0f));
    if (trace.floorSurface != -1 && std::fabs(n.z - trace.floorPoint.z) <= 100.0f * u.dt)
    {
        n = trace.floorPoint;
        onGround = true;
    }
    else
    {
        n.z -= 100.0f * u.dt;
        onGround = false;
    }
}

// On the meshes through the locator; whether the actor made headway sets
// the helper's on-mesh flag, and a standing actor without a direction asks
// its mesh for one.
void eFlockEx::placeOnMeshes(UpdateStep& u)
{
    ePoint3& n = u.n;
    const bool walking = !(useGravity || freeFall || freeFall2Hero || travelUp || jumpToHero || fall);
    if (forceField != 0.0f)
    {
        const ePoint3 c = locator->setPos(n, actor);
        n.x = c.x;
        n.y = c.y;
        if (walking)
            n.z = c.z;
    }
    const bool moves = forceSpeed > 0.0f || u.rootStep > 0.0f;
    if (moves)
    {
        if (!isZero(u.guide))
            dir = u.guide;
        else if (length2D(u.p0 - locator->_oldPos) < 0.1f)
        {
            naviHelper->onNavi = false;
            dir = u.d0;
        }
        else
            naviHelper->onNavi = true;
    }
    else if (!isZero(dir))
        naviHelper->onNavi = true;
    else
    {
        eNaviMesh* placed = locator->getMesh();
        if (placed && locator->_naviInfo._triId >= 0)
        {
            ePoint3 g = kZero;
            int scratch = -1;
            placed->genDir(g, locator->_naviInfo, u.targetNavi, -1, scratch, u.p0, targetPoint);
            dir = u.d0 % g >= 0.5f ? u.d0 : g;
        }
        else
            warnOnce(1, "eFlockEx: the locator stands on no mesh; no direction to take.");
    }
    onGround = true;
}

// The new position stays in the owner's box: clamped into it, with the
// helper's flag telling so.
void eFlockEx::keepInOwnerBox(UpdateStep& u)
{
    if (clampedToGizmo(u.n))
        naviHelper->setMyPosClampedToGizmoFlag(true);
    else if (forceSpeed > 0.0f)
        naviHelper->setMyPosClampedToGizmoFlag(false);
}

// Towards the tracked actor (or away from it), or towards the direction of
// travel; with preserveDir the rotation of the update's start stays.
void eFlockEx::turn(UpdateStep& u)
{
    if ((enableRotation || useETargetingFuncionality) && !preserveDir)
    {
        eQuat q;
        if (useETargetingFuncionality)
        {
            Actor* faced = u.t;
            if (!faced)
            {
                Actor* hero = eCurrentHero();
                if (hero && (hero->getPos() - actor->getPos()).length() < eyeReach)
                    faced = hero;
            }
            ePoint3 d = actor->getInitialRot() * kForward;
            if (faced)
            {
                d = actor->getPos() - faced->getPos();
                if (inverseETargeting)
                    d = -d;
            }
            q = calculateETargetingRotation(d, u.dt);
        }
        else
        {
            const int angle = int((3.14159f + std::atan2(dir.x, dir.y)) * 10430.4f);
            q = eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), angle, true));
        }
        eQuat blended;
        blended.slerp(actor->getLocalRot(), q, rotationInterpolation);
        actor->localSRP.rotation = blended;
        actor->dirtySphBound();
    }
    if (preserveDir && !jumpToHero)
        actor->localSRP.rotation = u.q0;
}

// With a fixed speed, how far the update moved: ten samples at most, a zero
// one dropped first, else the oldest.
void eFlockEx::recordProgress(UpdateStep& u)
{
    if (!(forceSpeed > 0.0f))
        return;
    if (progressWindow.size() >= 10)
    {
        size_t drop = 0;
        for (size_t i = 0; i < progressWindow.size(); ++i)
            if (progressWindow[i] == 0.0f)
            {
                drop = i;
                break;
            }
        progressWindow.erase(progressWindow.begin() + long(drop));
    }
    progressWindow.push_back((u.n - u.p0).length());
}
