/*
 * Turns script messages and the regular update into a walk along the route. An update advances the
 * route time, by root motion or by speed times step, derives a point and a direction from it,
 * deals with the ends of the route, then places and turns the actor. The order matters: velocity
 * is measured from the actor's transform before the new placement, and both the leaning bones and
 * the banking use that velocity. Between updates the walk lives in the route times, the side
 * offset and the remembered velocity and transform; restart and setAtPos bring the remembered
 * motion to rest through resetMotion.
 */
#include "game/gadgets/routes/SplineWalk.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/physics/History.h"
#include "game/riding/Tail.h"
#include "game/riding/compEuler.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/NodeUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <cmath>

E_TYPE_IMPL(eSplineWalk, eSplineBase, 0x3B93177B, TYPE_CLASS, eSplineWalk::handler, nullptr, 0)

namespace
{
// Limits both the lean of the bones and, under integrateRotation, the error about the third axis
// that drives w0.
constexpr float kMaxLean = 0.5235988f; // 30 degrees

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Without a current scene the step is 0, which update treats like a paused clock: no velocity is
// measured and no division by the step takes place.
float sceneStep()
{
    eScene* s = eScene::current();
    return s ? s->anim.getDelta() : 0.0f;
}

// Null when the running application is not an eGameApplication as well as when it has no hero, so
// callers need a single check.
Actor* currentHero()
{
    eGameApplication* game = dynamic_cast<eGameApplication*>(eApplication::_Current);
    return game ? game->getHero() : nullptr;
}
} // namespace

eSplineWalk::eSplineWalk()
    : lastIntegrateSteps(0), disableUpdate(false), useDummy(true), useDummyZ(false), follow(false), useGravity(true),
      moveOnGround(false), targetingRange(0.0f), targetingSpeed(0.0f), zOffset(0.0f), gravityFactor(100.0f),
      turningInterpolation(0.2f), onTheFloor(false), sideOffset(0.0f), isLooped(true), distance(0.0f),
      splineIntegrationFactor(0.1f), strafeMode(false), useWorldSpace(false), ignoreAnimRate(false),
      useLookup(false), history(nullptr), prevVelocity(0.0f), leanSpeed(0.0f), leanAngle(0.0f),
      leanBone1(nullptr), leanRest1(eQuat::identityQuat), leanBone2(nullptr), leanRest2(eQuat::identityQuat),
      w0(0.0f), w1(0.0f), w2(0.0f), prevLocal(eCtorIDENTITY), integrateRotation(false), leanBonesFound(false),
      cutsceneRunning(false)
{
    speed.set(32.0f);
}

eSplineWalk::~eSplineWalk() = default;

// Enumeration is answered first because it does not touch g, which may be null there. The walker's
// own messages follow, then the speed value gets its turn, and what nobody has claimed goes to the
// base class.
int eSplineWalk::handler(eObject* self, eMsg* msg)
{
    eSplineWalk* g = self ? static_cast<eSplineWalk*>(static_cast<Gadget*>(self)) : nullptr;
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoBProp3("disableUpdate", E_OFFSETOF(eSplineWalk, disableUpdate), false);
            e->enumAutoBProp3("useDummy", E_OFFSETOF(eSplineWalk, useDummy), true);
            e->enumAutoBProp3("useDummyZ", E_OFFSETOF(eSplineWalk, useDummyZ), false);
            e->enumAutoBProp3("follow", E_OFFSETOF(eSplineWalk, follow), false);
            e->enumAutoBProp3("useGravity", E_OFFSETOF(eSplineWalk, useGravity), true);
            e->enumAutoBProp3("moveOnGround", E_OFFSETOF(eSplineWalk, moveOnGround), false);
            e->enumAutoBProp3("isLooped", E_OFFSETOF(eSplineWalk, isLooped), true);
            e->enumAutoBProp3("strafeMode", E_OFFSETOF(eSplineWalk, strafeMode), false);
            e->enumAutoBProp3("useWorldSpace", E_OFFSETOF(eSplineWalk, useWorldSpace), false);
            e->enumAutoBProp3("ignoreAnimRate", E_OFFSETOF(eSplineWalk, ignoreAnimRate), false);
            e->enumAutoFProp3("zOffset", E_OFFSETOF(eSplineWalk, zOffset), 0.0f);
            e->enumAutoFProp3("gravityFactor", E_OFFSETOF(eSplineWalk, gravityFactor), 100.0f);
            e->enumAutoFProp3("targetingRange", E_OFFSETOF(eSplineWalk, targetingRange), 0.0f);
            e->enumAutoFProp3("targetingSpeed", E_OFFSETOF(eSplineWalk, targetingSpeed), 0.0f);
            e->enumAutoFProp3("turningInterpolation", E_OFFSETOF(eSplineWalk, turningInterpolation), 0.2f);
            e->enumAutoFProp3("splineIntegrationFactor", E_OFFSETOF(eSplineWalk, splineIntegrationFactor), 0.1f);
            e->enumAutoBProp3("useLookup", E_OFFSETOF(eSplineWalk, useLookup), false);
            e->enumAutoBProp3("integrateRotation", E_OFFSETOF(eSplineWalk, integrateRotation), false);
            e->enumAutoSProp3("animBoneName1", E_OFFSETOF(eSplineWalk, animBoneName1), "");
            e->enumAutoSProp3("animBoneName2", E_OFFSETOF(eSplineWalk, animBoneName2), "");
            e->enumStatus("isOnTheFloor", nullptr);
            e->enumEvent("reachedBegin", nullptr);
            e->enumEvent("reachedEnd", nullptr);
            e->enumMsg("generateLookups", nullptr);
            e->enumMsg("setAtPercent", &eFloat::_TypeInfo);
            e->enumMsg("setAtPos", &eFloat::_TypeInfo);
            e->enumMsg("setAtDistance", &eFloat::_TypeInfo);
            e->enumMsg("integrateByMsg", &eFloat::_TypeInfo);
            enumMethod<&eSplineWalk::getTangent>(e, "getTangent", &_TypeInfo);
            enumMethod<&eSplineWalk::getWorldTangent>(e, "getWorldTangent", &_TypeInfo);
            enumMethod<&eSplineWalk::setAtDistance>(e, "setAtDistance", &_TypeInfo);
            enumMethod<&eSplineWalk::integrate>(e, "integrate", &_TypeInfo);
            enumMethod<&eSplineWalk::getTime>(e, "getTime", &_TypeInfo);
            enumMethod<&eSplineWalk::getPrevTime>(e, "getPrevTime", &_TypeInfo);
            enumMethod<&eSplineWalk::getFloor>(e, "getFloor", &_TypeInfo);
            enumMethod<&eSplineWalk::getDistance>(e, "getDistance", &_TypeInfo);
            enumMethod<&eSplineWalk::getSplineLength>(e, "getSplineLength", &_TypeInfo);
            enumMethod<&eSplineWalk::getPos3f>(e, "getPos3f", &_TypeInfo);
            enumMethod<&eSplineWalk::getPercent>(e, "getPercent", &_TypeInfo);
            enumMethod<&eSplineWalk::getTimeOfGivenDistant>(e, "getTimeOfGivenDistant", &_TypeInfo);
            enumMethod<&eSplineWalk::getTimeOfGivenDistantFromTheEndOfSpline>(
                e, "getTimeOfGivenDistantFromTheEndOfSpline", &_TypeInfo);
            enumMethod<&eSplineWalk::getSpeed>(e, "getSpeed", &_TypeInfo);
            e->enumListener3("rtcStarted", &eSplineWalk::handler, &_TypeInfo);
            e->enumListener3("rtcEnded", &eSplineWalk::handler, &_TypeInfo);
        }
        // A temporary value together with the member's offset describes the speed property, so no
        // walker has to exist. The default of 32 repeats the one set in the constructor and must
        // be changed along with it.
        eFloatValue().handler(self, E_OFFSETOF(eSplineWalk, speed), "speed", msg, 32.0f);
        return eSplineBase::handler(self, msg);
    }
    if (!g)
        return eSplineBase::handler(self, msg);
    float v = 0.0f;
    if (msg->equals("setAtPercent"))
    {
        eGetMessageNumber(msg, v);
        g->setAtPercent(v);
        return 1;
    }
    if (msg->equals("integrateByMsg"))
    {
        eGetMessageNumber(msg, v);
        g->integrateByMsg(v);
        return 1;
    }
    if (msg->equals("setAtNavi"))
    {
        g->setAtNavi(splineMessageString(msg));
        return 1;
    }
    if (msg->equals("setAtPos"))
    {
        eGetMessageNumber(msg, v);
        g->setAtPos(v);
        return 1;
    }
    if (msg->equals("setAtDistance"))
    {
        eGetMessageNumber(msg, v);
        g->setAtDistance(v);
        return 1;
    }
    if (msg->equals("generateLookups"))
    {
        g->generateLookups();
        return 1;
    }
    if (msg->equals("rtcStarted"))
    {
        // The bones are put to rest here because update returns early during the cutscene and
        // would leave them leaning. leanAngle itself is kept, so the lean resumes from it
        // afterwards.
        g->restLeanBones();
        g->cutsceneRunning = true;
        return -1;
    }
    if (msg->equals("rtcEnded"))
    {
        g->cutsceneRunning = false;
        return -1;
    }
    if (g->speed.handler(g, E_OFFSETOF(eSplineWalk, speed), "speed", msg, 32.0f) == 1)
        return 1;
    return eSplineBase::handler(self, msg);
}

void eSplineWalk::begin(Actor* a, State* s)
{
    eSplineBase::begin(a, s);
    actor->addListener(this, &eSplineWalk::handler, "setAtPercent", &eFloat::_TypeInfo);
    // The handler has no branch of its own for setAtTime or setSpline; both pass through to the
    // base class handler.
    actor->addListener(this, &eSplineWalk::handler, "setAtTime", &eFloat::_TypeInfo);
    actor->addListener(this, &eSplineWalk::handler, "setSpline", &eBezierSplineNode::_TypeInfo);
    actor->addListener(this, &eSplineWalk::handler, "generateLookups", nullptr);
    // May stay null when the state has no eHistory gadget; update then uses the floor probe even
    // if moveOnGround is set.
    history = static_cast<eHistory*>(findGadget(s, &eHistory::_TypeInfo));
    time = 0.0f;
    if (useGravity)
        eGroundTest::checkALBox(actor);
    leanBonesFound = false;
    leanBone1 = leanBone2 = nullptr;
    const eString* names[2] = {&animBoneName1, &animBoneName2};
    eTransform** bones[2] = {&leanBone1, &leanBone2};
    eQuat* rests[2] = {&leanRest1, &leanRest2};
    for (int i = 0; i < 2; ++i)
    {
        if (names[i]->isEmpty())
            continue;
        eNode* n = findNode(actor, *names[i]);
        // A name that resolves to the actor itself is refused too: the lean needs a node below it,
        // since turning a transform above the actor would not be a bone's lean.
        if (!n || n == actor)
            error("xform '%s' not found.", names[i]->c_str());
        // The lean is applied to a transform inserted above the named node, not to the node
        // itself. Its rotation at this moment is the rest pose that later leans are built on.
        eTransform* t = insertTransformBefore(n);
        if (!t)
            error("xform '%s' not found.", names[i]->c_str());
        *bones[i] = t;
        *rests[i] = t->getLocalRot();
        leanBonesFound = true;
    }
}

void eSplineWalk::restLeanBones()
{
    if (leanBone1)
    {
        leanBone1->setRot(leanRest1);
        leanBone1->dirtySphBound();
    }
    if (leanBone2)
    {
        leanBone2->setRot(leanRest2);
        leanBone2->dirtySphBound();
    }
}

// In setAtPos this has to run after the actor is placed: prevLocal then holds the new position,
// and the next update does not measure the jump as a huge velocity that would throw the actor into
// a lean.
void eSplineWalk::resetMotion()
{
    prevVelocity = ePoint3(0.0f);
    leanSpeed = leanAngle = 0.0f;
    w0 = w1 = w2 = 0.0f;
    if (actor)
        prevLocal = actor->localSRP;
    restLeanBones();
}

void eSplineWalk::restart()
{
    eSplineBase::restart();
    sideOffset = 0.0f;
    speed.restart(eScene::current() ? &eScene::current()->anim : nullptr);
    distance = 0.0f;
    onTheFloor = false;
    cutsceneRunning = false;
    resetMotion();
}

int eSplineWalk::getStatus(const eString& name, eObject* argument)
{
    if (name == "isOnTheFloor")
        return onTheFloor;
    return eSplineBase::getStatus(name, argument);
}

// Gives the point in the curve's own space, unlike getWSPoint. The spline is not checked here, so
// a route must be set, whereas curveLength answers 0 without one.
ePoint3 eSplineWalk::pointAt(float t) const
{
    return spline->getValue(t);
}

float eSplineWalk::curveLength() const
{
    eSpline3D* c = spline ? spline->getSpline() : nullptr;
    return c ? c->length : 0.0f;
}

// The probe starts 128 units above the route point, so a floor somewhat higher than the route is
// still found. If none is found, p keeps the route's height and onTheFloor its last value. Without
// gravity the actor's present height is kept; update gets there when moveOnGround is set but no
// history was found.
void eSplineWalk::placeOnFloor(ePoint3 p)
{
    if (useGravity)
    {
        ePoint3 floor;
        if (!eGroundTest::findFloor(floor, p + ePoint3(0.0f, 0.0f, 128.0f), 256.0f, actor, 0x40))
            cerrorf("NO FLOOR! \n");
        else
        {
            const float f = floor.z;
            // With a zOffset of zero or more the actor always ends at floor + zOffset: floor 10,
            // offset 2 and p.z 15 give 10 here and 12 below. With offset -2 the same point stops
            // at 10, which is above 8, and onTheFloor becomes false.
            if (p.z > f + zOffset)
                p.z = f;
            if (p.z <= f + zOffset)
            {
                p.z = f + zOffset;
                onTheFloor = true;
            }
            else
                onTheFloor = false;
        }
    }
    else
        p.z = actor->getLocalPos().z;
    // The vertical root motion is added after the floor has been settled, scaled like the actor,
    // so a hop in the animation lifts it off the found height.
    if (useDummyZ)
        p.z += actor->getScl() * getRelativeCtrlDelta().position.z;
    actor->setPos(p);
    actor->dirtySphBound();
}

void eSplineWalk::placeOnGround(ePoint3 p)
{
    int ceilType = -1, groundType = -1;
    ePoint3 ceil(0.0f), ceilNormal(0.0f), ground(0.0f), groundNormal(0.0f);
    history->checkVerticalBounding(ceilType, ceil, ceilNormal, groundType, ground, groundNormal, p, actor, nullptr);
    // The ceiling height is taken only when a ceiling of type 0 was reported and no ground at all;
    // otherwise the ground height counts. Both types start at -1, meaning nothing found. This path
    // leaves onTheFloor untouched.
    p.z = (ceilType == 0 && groundType == -1) ? ceil.z : ground.z;
    actor->setPos(p);
    actor->dirtySphBound();
}

void eSplineWalk::leanBones(float h, const ePoint3& vL)
{
    // The absolute forward speed keeps the angle within a quarter turn, so walking backward leans
    // to the same side as walking forward with an equal sideways speed.
    const float target = clampf(std::atan2(vL.x, std::fabs(vL.y)), -1.0f, 1.0f);
    // A damped spring, with the speed updated before the angle. From rest, h = 1 and target 0.5
    // give leanSpeed 0.1 and leanAngle 0.02. It would settle at target / 0.3, so a lasting target
    // above about 0.157 ends at the 30 degree limit. A step of 0 changes nothing.
    leanSpeed += h * 0.2f * (target - 0.3f * leanAngle - 0.4f * leanSpeed);
    leanAngle += h * 0.2f * leanSpeed;
    leanAngle = clampf(leanAngle, -kMaxLean, kMaxLean);
    eSRP S = actor->localSRP;
    // Only the actor's yaw enters the frame the lean axis is taken from, so its own pitch and bank
    // do not tilt that axis.
    S.rotation = buildQuat(ePoint3(0.0f, 0.0f, 1.0f), computeYaw(actor->getLocalRot()));
    const eQuat rests[2] = {leanRest1, leanRest2};
    eTransform* bones[2] = {leanBone1, leanBone2};
    for (int i = 0; i < 2; ++i)
    {
        if (!bones[i])
            continue;
        eSRP R;
        eSRP::localize(R, bones[i]->getSRP(), S);
        const ePoint3 axis = R.rotation * ePoint3(0.0f, 0.0f, 1.0f);
        // Built from the rest rotation rather than the current one; otherwise the lean would pile
        // up with every update. A bone turns by half the angle against its sign, so at most 15
        // degrees.
        bones[i]->setRot(buildQuat(axis, -0.5f * leanAngle) * rests[i]);
        bones[i]->dirtySphBound();
    }
}

void eSplineWalk::update(eAnimate* clock)
{
    if (cutsceneRunning || disableUpdate)
        return;
    eSplineBase::update(clock);
    if (!spline)
        error("Spline not set !!! ");
    // Read even when root motion drives the walk, because a negative speed still reverses the
    // direction the actor faces further down.
    const float v = speed.computeValue();

    // Advance along the route.
    ePoint3 P;
    if (useDummy)
    {
        const ePoint3 d0 = getRelativeCtrlDelta().position;
        // Height is dropped, so only horizontal root motion advances the walk. A length has no
        // sign, so without strafeMode the actor goes forward whatever way the animation moves;
        // strafing gives the step the sign of its projection on the tangent.
        const ePoint3 d(d0.x, d0.y, 0.0f);
        float step = d.length();
        if (strafeMode)
        {
            const ePoint3 tan = useWorldSpace ? spline->getWSDeriv(time) : spline->derivative(time);
            if ((actor->getRot() * d) % tan < 0.0f)
                step = -step;
        }
        // Taken before the integration because tiny steps skip it, and P must hold a point either
        // way.
        P = pointAt(time);
        if (std::fabs(step) > 0.0001f)
            time = spline->integrate(time, step, P, splineIntegrationFactor, false);
    }
    else if (v == 0.0f)
        P = pointAt(time);
    else
    {
        const float dt = ignoreAnimRate ? sceneStep() : (clock ? clock->getDelta() : 0.0f);
        const float s = v * dt;
        P = pointAt(time);
        time = spline->integrate(time, s, P, splineIntegrationFactor, false);
        // Counts signed travel, not a place on the route: on a closed loop it keeps growing when
        // the time wraps.
        distance += s;
    }
    if (useWorldSpace)
        P = spline->getWSPoint(time);
    // An open route ends at its last key: the curve's continuation past it
    // is no place to stand.
    if (time > 1.0f && !isLooped)
    {
        // Clamped before the tangent is sampled, so that the actor faces along the route's last
        // key and not along the continuation.
        time = 1.0f;
        P = useWorldSpace ? spline->getWSPoint(time) : pointAt(time);
    }

    ePoint3 T = useWorldSpace ? spline->getWSDeriv(time) : spline->derivative(time);
    if (v < 0.0f)
        T = -T;
    // n includes the reversal for negative speed, so the side vector is relative to the direction
    // of walking. For n = (0, 1, 0) it is (1, 0, 0), and an offset of 5 moves P by +5 in x.
    // Offsets up to 0.1 are ignored.
    const ePoint3 n = T.normalize();
    if (std::fabs(sideOffset) > 0.1f)
        P += ePoint3(n.y, -n.x, 0.0f) * sideOffset;

    // Drift toward the hero; the offset takes effect from the next update.
    if (targetingRange > 1.0f)
    {
        Actor* hero = currentHero();
        // Without a hero the target is the route itself; P already contains the offset, so the
        // lateral distance points back and the offset shrinks toward zero.
        const ePoint3 target = hero ? hero->getPos() : pointAt(time);
        const ePoint3 side = ePoint3(n.y, -n.x, 0.0f).normalize();
        const float lateral = side % (target - P);
        const float step = clock ? clock->getDelta() : 0.0f;
        // With lateral 50, targetingSpeed 10 and step 1 the offset changes by 0.5; one update can
        // change it by at most 20 here. The total then stays within targetingRange on either side.
        const float change =
            clampf(lateral * targetingSpeed * 0.001f * step, -2.0f * targetingSpeed, 2.0f * targetingSpeed);
        sideOffset = clampf(sideOffset + change, -targetingRange, targetingRange);
    }

    // The ends of the route.
    if (isLooped)
    {
        // fmod keeps the sign, hence the correction for negative times: 1.03 becomes 0.03, and
        // -0.03 becomes 0.97.
        time = std::fmod(time, 1.0f);
        if (time < 0.0f)
            time += 1.0f;
        // A time below the previous one is taken as a wrap, as when 0.98 is followed by 0.03.
        // Placement must therefore set prevTime along with time, as setAtPos does, or the jump
        // would count as reaching the end.
        if (prevTime > time)
        {
            sendv(actor, "reachedEnd");
            // Ends at most one unit apart count as closed, and the walk runs on through the seam.
            // Otherwise setAtPos does the whole placement and the rest of this update is skipped.
            const bool closed = (pointAt(0.0f) - pointAt(1.0f)).length() <= 1.0f;
            if (!closed)
            {
                // An open route walked as a loop starts over from its
                // beginning, at rest.
                time = 0.0f;
                setAtPos(0.0f);
                return;
            }
        }
    }
    else
    {
        if (time < 0.0f)
        {
            time = 0.0f;
            P = useWorldSpace ? spline->getWSPoint(time) : pointAt(time);
        }
        // Exact comparison works because the clamps assign exactly 1 and 0. The event is sent in
        // every update that finds the walker at an end, so a script must expect it repeatedly.
        if (time == 1.0f)
            sendv(actor, "reachedEnd");
        else if (time == 0.0f)
            sendv(actor, "reachedBegin");
    }

    // A paused clock has no velocity to measure: the derivatives keep their
    // last values rather than turning into infinities.
    const float h = sceneStep();
    ePoint3 velocity = prevVelocity;
    if (h > 0.0f)
        velocity = (actor->getLocalPos() - prevLocal.position) / h;
    // Recorded before the actor is placed, so the next update measures the move made by this one.
    // The velocity therefore lags one update behind.
    prevLocal = actor->localSRP;

    if (useGravity || moveOnGround)
    {
        // The contact history takes precedence over gravity when both are enabled; the floor probe
        // is the fallback when no history was found.
        if (moveOnGround && history)
            placeOnGround(P);
        else
            placeOnFloor(P);
    }
    else
    {
        P.z += zOffset;
        actor->setPos(P);
        actor->dirtySphBound();
    }

    const float yaw = std::atan2(T.x, T.y);
    const eQuat invRot = actor->getLocalRot().inverse();
    const ePoint3 vL = invRot * velocity;
    ePoint3 acc(0.0f);
    if (h > 0.0f)
        acc = (velocity - prevVelocity) / h;
    // Stored after the acceleration has been formed from the old value; swapping the two would
    // make it zero.
    prevVelocity = velocity;
    const ePoint3 u = velocity.normalize(), ahat = acc.normalize();
    // Removes the part of the acceleration along the velocity, leaving the sideways pull of a
    // turn. With u = (0, 1, 0) and acc = (3, 4, 0) the removed part is 4 and (3, 0, 0) remains.
    // Its x in the actor's frame adds the bank below.
    const ePoint3 lateral = acc - u * ((ahat % u) * acc.length());
    const float ax = clampf((invRot * lateral).x, -1.0f, 1.0f);

    if (leanBonesFound)
        leanBones(h, vL);

    // A strafing actor is turned a quarter turn away from the heading it would otherwise have on
    // the same route.
    eQuat Q = strafeMode ? splineHeadingRotation(yaw - 1.5707964f) : splineHeadingRotation(yaw + 3.14159f);
    if (follow)
    {
        const float k = std::sqrt(T.x * T.x + T.y * T.y);
        // A nearly vertical direction has no usable heading, so pitch is left out there.
        if (k > 0.0001f)
        {
            // Zero on level ground and positive uphill: k = 1 and T.z = 1 give about 0.785, or 45
            // degrees.
            const float pitch = 1.570795f + std::atan2(-k, T.z);
            const ePoint3 axis = (Q * ePoint3(1.0f, 0.0f, 0.0f)).normalize();
            const int32_t i = eFloatToInt(pitch * 10430.378f);
            // Shifting right halves the angle for the quaternion: a pitch of 0.785 becomes about
            // 8192, then 4096, then 0.393. The mask folds negative pitches into one positive turn,
            // which still gives the same rotation.
            const float half = float((uint32_t(i) & 0xFFFFu) >> 1) * 9.5873799e-05f;
            const float s = std::sin(half);
            Q = Q * eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
        }
    }

    if (!integrateRotation)
    {
        eQuat r;
        // The fraction applies per update, not per unit of time: with 0.2, a remaining turn of 90
        // degrees shrinks by 18, then by 14.4. A value of 1 would snap to the heading.
        r.slerp(actor->getLocalRot(), Q, turningInterpolation);
        actor->setRot(r);
    }
    else
    {
        // The rotation still missing between the actor and Q, as angles. They act as errors that
        // drive three angular velocities instead of being applied directly.
        const ePoint3 E = compEuler(Q * actor->getLocalRot().inverse());
        const float a = normalizeAngle(E.y);
        const float b = normalizeAngle(E.x + ax / 5.0f);
        const float c = clampf(normalizeAngle(E.z), -kMaxLean, kMaxLean);
        // Damping makes the velocity settle at a quarter of a constant error (an eighth for w2,
        // which uses b / 20) and die away once the error is gone.
        w0 += h * (c / 10.0f - 0.4f * w0);
        w1 += h * (a / 10.0f - 0.4f * w1);
        w2 += h * (b / 20.0f - 0.4f * w2);
        const eQuat q = actor->getLocalRot();
        // Negating w gives the inverse rotation, up to a sign that does not matter. The
        // integration runs on this inverse, and negating w again at the end turns it back.
        eQuat C = eQuat(q.x, q.y, q.z, -q.w);
        C = eQuat(C.x, C.y, C.z, C.w) / std::sqrt(C.norm());
        // The order of the components is deliberate for the maths here: w1 comes from E.y, w2 from
        // E.x plus the bank, and w0 from E.z.
        const eQuat D = multQuatByVector3(C, ePoint3(w1, w2, w0));
        C = eQuat(C.x + 0.5f * h * D.x, C.y + 0.5f * h * D.y, C.z + 0.5f * h * D.z, C.w + 0.5f * h * D.w);
        // The plain Euler step lengthens the quaternion, so it is scaled back to unit length
        // before it becomes a rotation.
        C = C / std::sqrt(C.norm());
        actor->setRot(eQuat(C.x, C.y, C.z, -C.w));
    }
    actor->dirtySphBound();
}
