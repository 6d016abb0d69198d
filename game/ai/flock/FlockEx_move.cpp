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

void eFlockEx::update(eAnimate* clock)
{
    if (!actor || !naviHelper || !locator)
        return;
    const float dt = std::fabs(clock ? clock->getDelta() : 0.0f);

    // 1. Read.
    const eNaviInfo myNavi = locator->_naviInfo;
    const ePoint3 d0 = dir;
    Actor* t = trackedActor();
    const ePoint3 p0 = actor->getPos();
    const eQuat q0 = actor->getRot();
    eNaviInfo targetNavi = myNavi;

    // 2. Target.
    if (gotoInitialPos)
    {
        targetPoint = actor->getInitialPos();
        targetNavi = naviHelper->initialNaviInfo;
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
            return;
        }
        else
            targetPoint = currentNavi->node->getPos();
        targetNavi = groundUnder(targetPoint);
    }
    else if (gotoCameraViewCone)
    {
        targetPoint = genPosInCameraViewCone();
        targetNavi = groundUnder(targetPoint);
    }
    else if (gotoAllocatedPos)
    {
        targetPoint = theGroupManager.getAllocatedPos(actor);
        targetNavi = groundUnder(targetPoint);
    }
    else if (gotoHeroAttackPos)
    {
        if (!t)
            return;
        targetPoint = t->getPos() + rotateZ(t->getRot() * kForward, 0.785398f) * 220.0f;
        targetNavi = groundUnder(targetPoint);
    }
    else
    {
        if (!t)
            return;
        if (!useGravity)
        {
            targetPoint = t->getPos();
            targetNavi = _HeroNaviInfo;
        }
    }

    // 3. Target direction and guide node.
    ePoint3 td = targetPoint - p0;
    td.z = 0.0f;
    td = unitOrSame(td);
    ePoint3 guide = kZero;
    eScene* scene = eScene::current();
    eNode* guideNode = !nodeName.isEmpty() && scene ? scene->findNode(nodeName) : nullptr;
    if (guideNode && guideNode->instanceOf(&eTransform::_TypeInfo))
    {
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
            td = unitOrSame(-v);
            guide = v;
        }
        else
        {
            // Any other letter (an empty axis included): walk to the node.
            const ePoint3 w = gn->getPos() - p0;
            td = unitOrSame(w);
            guide = w * -s;
        }
    }

    // 4. Separation.
    ePoint3 sep = kZero;
    if (separation != 0.0f)
    {
        sep = useOldSeparation ? getSeparationVector(p0) : getSeparationVector(p0, targetPoint, dir);
        sep.z = 0.0f;
    }

    // 5. Boundary force field.
    eNaviMesh* mesh = locator->getMesh();
    if (forceField != 0.0f && mesh && mesh == targetNavi._mesh)
    {
        ePoint3 pos = p0, target = targetPoint;
        int boundary = naviHelper->boundary;
        mesh->getForceFieldVector(naviHelper->onNavi, pos, target, td, sep, dir, 100.0f, myNavi, targetNavi,
                                  boundary, targetForce);
        naviHelper->boundary = boundary;
    }

    // 6. Weights; 7. combination.
    sep = sep * separation;
    td = td * targetForce;
    ePoint3 v = (std::fabs(sep.x) > 1e-6f || std::fabs(sep.y) > 1e-6f || std::fabs(sep.z) > 1e-6f) ? sep : td + sep;
    v.z = 0.0f;
    v = unitOrSame(v);

    // 8. Direction update.
    if (forcesInterpolation >= 0.0f)
    {
        if (!isZero(v))
            dir = unitOrSame(dir * (1.0f - forcesInterpolation) + v * forcesInterpolation);
    }
    else if (naviHelper->onNavi)
    {
        if (!isZero(v))
            dir = v;
        if (!isZero(dir) && naviHelper->dirHistory)
        {
            naviHelper->dirHistory->add(dir);
            dir = unitOrSame(naviHelper->dirHistory->mean());
        }
    }

    // 9. Step.
    ePoint3 m = kZero;
    float rootStep = 0.0f;
    if (forceSpeed >= 0.0f || traceHeroSpeed)
    {
        float speed = forceSpeed;
        if (traceHeroSpeed && t)
        {
            const float d = (t->getPos() - actor->getPos()).length();
            const float h = (t->getPos() - t->prevWorldSRP.position).length();
            const float sceneStep = scene ? scene->anim.getDelta() : 0.0f;
            if (d > 1.0f + h && d > 20.0f + radiusOf(actor) + radiusOf(t) && sceneStep != 0.0f &&
                std::isfinite(sceneStep))
            {
                speed = 1.3f * h / sceneStep;
                speed = speed < 0.0f ? 0.0f : (speed > 25.0f ? 25.0f : speed);
            }
        }
        m = dir * (speed * dt);
    }
    else
    {
        rootStep = getRelativeCtrlDelta().position.length();
        m = dir * rootStep;
        if (disableDummyScaling)
            m = m * actor->getScl();
    }

    // 10. Gizmo sidestep.
    {
        ePoint3 probe = p0 + m;
        if (clampedToGizmo(probe))
        {
            const float ml = m.length();
            dir = ePoint3(-dir.y, dir.x, dir.z);
            m = dir * ml;
        }
    }

    // 11. Arrival.
    ePoint3 n = p0 + m;
    if ((gotoInitialPos || gotoNaviPoint) && length2D(p0 - targetPoint) <= length2D(m) + 3.0f)
    {
        n = targetPoint;
        if (gotoInitialPos)
        {
            if (setupRotFromInitial)
                actor->localSRP.rotation = actor->getInitialRot();
            actor->localSRP.position = targetPoint;
            actor->dirtySphBound();
            sendv(actor, "initialPosReached");
            return;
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
    }

    // 12. Flight.
    flight(n, sep, m, dt, t);

    // 13. Placement.
    if (useVerticalTrace)
    {
        naviHelper->onNavi = true;
        eVerticalTrace trace;
        trace.setPtFromToRef(n, 116.0f, -100.0f, 116.0f);
        if (eGroup* parent = actor->getParent())
            trace.trace(parent, n + ePoint3(0.0f, 0.0f, 116.0f), n - ePoint3(0.0f, 0.0f, 100.0f));
        if (trace.floorSurface != -1 && std::fabs(n.z - trace.floorPoint.z) <= 100.0f * dt)
        {
            n = trace.floorPoint;
            onGround = true;
        }
        else
        {
            n.z -= 100.0f * dt;
            onGround = false;
        }
    }
    else
    {
        const bool walking = !(useGravity || freeFall || freeFall2Hero || travelUp || jumpToHero || fall);
        if (forceField != 0.0f)
        {
            const ePoint3 c = locator->setPos(n, actor);
            n.x = c.x;
            n.y = c.y;
            if (walking)
                n.z = c.z;
        }
        const bool moves = forceSpeed > 0.0f || rootStep > 0.0f;
        if (moves)
        {
            if (!isZero(guide))
                dir = guide;
            else if (length2D(p0 - locator->_oldPos) < 0.1f)
            {
                naviHelper->onNavi = false;
                dir = d0;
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
                placed->genDir(g, locator->_naviInfo, targetNavi, -1, scratch, p0, targetPoint);
                dir = d0 % g >= 0.5f ? d0 : g;
            }
            else
                warnOnce(1, "eFlockEx: the locator stands on no mesh; no direction to take.");
        }
        onGround = true;
    }

    // 14. Height offset.
    if (useZOffsetInterpolation)
        n.z += zOffsetInterpolation * zOffset + (1.0f - zOffsetInterpolation) * (actor->getLocalPos().z - n.z);

    // 15. Owner box flag.
    {
        ePoint3 probe = n;
        if (clampedToGizmo(probe))
            naviHelper->setMyPosClampedToGizmoFlag(true);
        else if (forceSpeed > 0.0f)
            naviHelper->setMyPosClampedToGizmoFlag(false);
    }

    // 16. Position.
    actor->localSRP.position = n;
    actor->dirtySphBound();

    // 17. Turning.
    if ((enableRotation || useETargetingFuncionality) && !preserveDir)
    {
        eQuat q;
        if (useETargetingFuncionality)
        {
            Actor* faced = t;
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
            q = calculateETargetingRotation(d, dt);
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
        actor->localSRP.rotation = q0;

    // 19. Progress window.
    if (forceSpeed > 0.0f)
    {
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
        progressWindow.push_back((n - p0).length());
    }

    // 20.
    lastPos = n;
}
