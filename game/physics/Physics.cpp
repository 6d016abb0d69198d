// ePhysics: the stick turns the character, the root motion moves it, and
// the collision response sweeps the hero shape through the world.
#include "game/physics/BasePhysics.h"

#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/ContactNotifier.h"
#include "game/physics/HShape.h"
#include "game/physics/History.h"
#include "game/physics/MaterialService.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(ePhysics, eBasePhysics, 0x2DF01, TYPE_CLASS, ePhysics::handler, nullptr, 0)

namespace
{
const int kKillWater = 0x30000009;
const int kGiraffeWater = 0x1000000A;
const unsigned int kHurtLava = 0x2000000D;
const unsigned int kKillObject = 0x2000000E;
const int kHurtNoResponse = 0x20000010;
const int kEarWalk = 3;

// A type of -1 has every bit set and would pass both mask tests, so it is ruled out first. The
// classes overlap: kKillWater (0x30000009) carries both bits and counts as water and as harmful,
// while kGiraffeWater (0x1000000A) is water alone.
bool isWater(int t)
{
    return t != -1 && (unsigned(t) & 0x10000000u) != 0;
}

bool isHarmful(int t)
{
    return t != -1 && (unsigned(t) & 0x20000000u) != 0;
}

int clampi(int x, int lo, int hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}
} // namespace

ePhysics::ePhysics() : lastSubSteps(0), constVel(0.0f) {}

ePhysics::~ePhysics() = default;

int ePhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoFProp3("constVel", E_OFFSETOF(ePhysics, constVel), 0.0f);
    return eBasePhysics::handler(self, msg);
}

// Builds the wished transform in newSRP from the start of the step and returns the move. The
// rotation goes 0.7 of the way to the stick's orientation on each call, so a held stick closes in
// quickly without snapping; inside the dead zone the start rotation stays.
ePoint3 ePhysics::padResponse()
{
    eQuat q = startSRP.rotation;
    const ePoint3 p = startSRP.position;
    if (pad->isOutSideDeadZone())
    {
        eQuat t = pad->getOrientation(pad->getLeftStick());
        const float n = eSqrt(t.norm());
        if (n > 0.0f)
            t = t / n;
        eQuat s;
        s.slerp(q, t, 0.7f);
        q = s;
    }
    eSRP delta = rootDelta;
    // A constant velocity replaces the root motion's translation with a move along the local -y
    // axis; the rotation in rootDelta still applies.
    if (constVel != 0.0f)
        delta.position = ePoint3(0.0f, -constVel * frameStep, 0.0f);
    newSRP = eSRP(q, p, newSRP.scale);
    newSRP = delta + newSRP;
    const ePoint3 d = newSRP.position - startSRP.position;
    setActorVelocity(frameStep > 0.0f ? d / frameStep : ePoint3(0.0f));
    return d;
}

// Splits a long move so that the shape cannot jump past thin geometry. A move of (24, 0, -70)
// needs 3 pieces for its 24 across and 3 for its 70 down, so 3 in all; a move of 60 across is
// capped at 5.
int ePhysics::subStepCount(const ePoint3& d) const
{
    const float xy = eSqrt(d.x * d.x + d.y * d.y);
    int n = std::max(clampi(int(std::ceil(xy / 10.0f)), 1, 5), clampi(int(std::ceil(std::fabs(d.z) / 30.0f)), 1, 5));
    if (splineExtension)
        n = 1;
    // This comes after the spline case on purpose: an acute edge met under gravity asks for 10
    // sub-steps even on a spline.
    if (history && history->acuteEdgeFlag && gravity != 0.0f)
        n = 10;
    return n;
}

void ePhysics::collisionResponse()
{
    if (!collision)
        return;
    const float h = step();
    onSteepSlope = false;
    ePoint3 p = startSRP.position;
    ePoint3 d = desiredMove;
    int s = d.z > 0.0f ? 1 : (d.z < 0.0f ? -1 : 0);
    // w keeps the vertical move as it was wished, because boundStepVertically may shorten d.z.
    // Both are divided by the same n, and the ground response is given w.
    float w = d.z;
    const float totalH = query._shape ? query._shape->totalH() : 0.0f;
    boundStepVertically(p, d, s, totalH, h);

    const int n = subStepCount(d);
    lastSubSteps = n;
    ePoint3 V(0.0f, 0.0f, d.z / float(n));
    ePoint3 H(d.x / float(n), d.y / float(n), 0.0f);
    w /= float(n);
    bool skipLedge = false;
    for (int i = 0; i < n && !skipLedge; ++i)
        skipLedge = collideSubStep(p, V, H, w, s, totalH);
    newSRP.position = p;

    computeSensorResponse();
    if (!skipLedge)
        detectEdge();
    settleVelocity(h);
}

// The step's vertical limits from the ground and ceiling under its end: a
// gap lower than the body stops it, the move down stops on the ground and
// up under the ceiling, and the precipice clock runs over nothing.
void ePhysics::boundStepVertically(ePoint3& p, ePoint3& d, int& s, float totalH, float h)
{
    int ceilT, groundT;
    ePoint3 ceilP, ceilN, groundP, groundN;
    // The probe stands at the horizontal end of the move but at the present height, so the limits
    // below apply to where the step leads.
    history->checkVerticalBounding(ceilT, ceilP, ceilN, groundT, groundP, groundN, ePoint3(p.x + d.x, p.y + d.y, p.z),
                                   nullptr, nullptr);
    const bool ground = groundT != eHistory::TYPE_NONE;
    const bool ceiling = ceilT != eHistory::TYPE_NONE;
    if (ground)
        onSteepSlope = checkIfSlope(groundP, groundN, p);
    if (ceilT == kKillWater)
        history->toggleEnvFlagOn(eHistory::ENV_KILL_WATER);
    // The hero would be squeezed here: the ceiling is lower than the body and the ground is level
    // with the feet or above. Clearing s as well keeps the checks for moving up or down below from
    // acting on a cancelled move.
    if (ceiling && !isWater(ceilT) && !isHarmful(ceilT) && ceilP.z - p.z < totalH && ground && groundP.z - p.z >= 0.0f)
    {
        d = ePoint3(0.0f);
        s = 0;
        if (splineExtension && _Hooks.splineRollBack)
            _Hooks.splineRollBack(splineExtension, p);
    }
    underWaterNeckSetting(ceilP.z, ceilT == kGiraffeWater && p.z < ceilP.z - history->ceilingHeight);

    if (ground && !(history->skipWater && isWater(groundT)))
    {
        // With the feet at 100, ground at 96 and a move of -10, d.z becomes -4. A kHurtNoResponse
        // ground raises the flag and leaves the move as it is.
        if (s == -1 && p.z + d.z < groundP.z)
        {
            if (groundT == kHurtNoResponse)
                history->toggleEnvFlagOn(eHistory::ENV_HURT_OBJECT);
            else
                d.z = groundP.z - p.z;
        }
        heightOverGround = p.z - groundP.z;
        if (fxAtGroundPending && fx)
        {
            if (_Hooks.playFX)
                _Hooks.playFX(fx, eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), groundP, actor->worldSRP.scale));
            fxAtGroundPending = false;
        }
    }
    else
        heightOverGround = 1000.0f;

    // The same limit for the head: feet at 0, body 180 and ceiling at 185 cut a rise of 10 to 5. A
    // water surface overhead does not stop the rise.
    if (s == 1 && ceiling && !isWater(ceilT) && p.z + totalH + d.z > ceilP.z)
    {
        if (ceilT == kHurtNoResponse)
            history->toggleEnvFlagOn(eHistory::ENV_HURT_OBJECT);
        else
            d.z = ceilP.z - (p.z + totalH);
    }

    // State 2 leaves the clocks alone. In the other states the check runs when the step goes down
    // over no ground or over ground steeper than precipiceLimit; otherwise state and check time
    // start again. groundN is read only if ground was found.
    if (precipiceState != 2)
    {
        const bool unsupported = !ground || std::fabs(groundN.z) < precipiceLimit;
        if (unsupported && s == -1 && allowPrecipiceCheck)
            precipiceCheck(p);
        else
        {
            precipiceState = 0;
            precipiceCheckTime = 0.0f;
        }
        if (precipiceState != 0)
        {
            precipiceFallTime += h;
            if (precipiceFallTime >= maxPrecipiceFallingTime)
                history->toggleEnvFlagOn(eHistory::ENV_PRECIPICE);
        }
    }
}

// The materials the shape touches at a sub-step: killing, lava, hurting and
// water.
void ePhysics::flagTouchedMaterials()
{
    // Of the three damaging kinds only the first match is flagged, in the order kill, lava, hurt.
    // Water is tested apart, so it can be flagged together with one of them.
    eMaterialService& mats = query.materials();
    if (mats.ifTouchMaterial(int(kKillObject)))
        history->toggleEnvFlagOn(eHistory::ENV_KILL_OBJECT);
    else if (mats.ifTouchMaterial(int(kHurtLava)))
        history->toggleEnvFlagOn(eHistory::ENV_HURT_LAVA);
    else if (mats.ifAnyHurtObjectFound())
        history->toggleEnvFlagOn(eHistory::ENV_HURT_OBJECT);
    if (mats.ifTouchMaterial(kKillWater) || mats.ifTouchMaterial(kGiraffeWater))
        history->toggleEnvFlagOn(eHistory::ENV_WATER);
}

// One sub-step: the shape moves by V + H and the ground, ceiling and walls
// push it out. True when the step ends here (an acute edge or a locked
// shape), which also skips the ledge detection.
bool ePhysics::collideSubStep(ePoint3& p, ePoint3& V, ePoint3& H, float w, int s, float totalH)
{
    p += V + H;
    query.setPosition(p);
    query.visitAll = 1;
    query.ignoreNode = nullptr;
    query.beginIsect();
    if (eALBox* box = actor->getALBox())
        query.iterateColliders(box);
    query.closeIsect(s);
    flagTouchedMaterials();

    query.computeGroundResponse(p, w, s, groundSnap);
    const ePoint3 G = query.getGroundResponse();
    history->setGroundType(query.getGroundType());
    history->setCeilType(query.getCeilType());
    query.computeCeilResponse(p);
    const int c = query.getCeilType();
    ePoint3 C = query.getCeilResponse();
    // A water surface must not push the head down, so its response is dropped while its type stays
    // recorded in the history.
    if (isWater(c))
        C = ePoint3(0.0f);
    query.computeWallResponse(p, G);
    const ePoint3 W = query.getResponse();
    if (eContactNotifier* notifier = eContactNotifier::of(contactNotifier.get()); notifier && W.norm() > 0.0f)
        notifier->addWallContact(W, startSRP.rotation);

    // The horizontal part of the sub-step is undone, and the vertical part only if the cone that
    // touched lies in the direction of travel. W is not added to p on this path.
    if (query.isAcuteEdgesSet())
    {
        ePoint3 v = velocity();
        setActorVelocity(ePoint3(W.x, W.y, v.z));
        p -= H;
        if ((query._acuteLowerCone && V.z < 0.0f) || (query._acuteUpperCone && V.z > 0.0f))
            p -= V;
        history->acuteEdgeFlag = false;
        return true;
    }
    p += W;
    if (splineExtension && _Hooks.splineTranslate && W.norm() > 0.0f)
        _Hooks.splineTranslate(splineExtension, p, W);
    // A locked shape loses its horizontal move but keeps V and the wall push. A harmful ground
    // type survives so that the contact still counts; other types become 0.
    if (query.isLocked())
    {
        p -= H;
        const int gt = query.getGroundType();
        history->setGroundType(gt != -1 && isHarmful(gt) ? gt : 0);
        history->lockedFlag = true;
        return true;
    }
    history->lockedFlag = false;
    history->acuteEdgeFlag = false;
    const float wl = W.length();
    // A push longer than a fifth of the sub-step's horizontal move takes away the velocity that
    // runs into the wall. Against a wall with normal (-1, 0, 0), a velocity of (10, 5, 0) becomes
    // (0, 5, 0).
    if (wl > H.length() / 5.0f)
    {
        ePoint3 v = velocity();
        const ePoint3 Wn = W.normalize();
        if ((v % Wn) < 0.0f)
        {
            v -= Wn * (v % Wn);
            setActorVelocity(v);
        }
    }
    // Ground and a solid ceiling at once leave no room, so the whole step goes back to its start,
    // not just this sub-step. Zeroing V and H, which are the caller's, keeps the remaining
    // sub-steps in place.
    if (history->groundType != eHistory::TYPE_NONE && c != eHistory::TYPE_NONE && !isWater(c))
    {
        p = startSRP.position;
        if (splineExtension && _Hooks.splineRollBack)
            _Hooks.splineRollBack(splineExtension, p);
        V = H = ePoint3(0.0f);
    }
    else
    {
        // Going down, the ground push is taken as it is. Otherwise it counts only if it does not
        // point the way the velocity already goes vertically and the ground is not too steep.
        if (s == -1)
            p += G;
        else if (G.z * velocity().z <= 0.0f && std::fabs(query.getGroundNormal().z) >= SLOPE_LIMIT_MIN_NORMAL_Z)
            p += G;
        if (!isWater(c))
        {
            p += C;
            if (splineExtension && _Hooks.splineTranslate && C.norm() > 0.0f)
                _Hooks.splineTranslate(splineExtension, p, C);
        }
    }
    // Ground and wall pushing almost against each other, more than about 143 degrees apart, give
    // no footing, so the ground type is cleared.
    if ((G.normalize() % W.normalize()) < -0.8f)
        history->setGroundType(0);
    // This ceiling type holds only while the ceiling point lies 15 to 25 above the top of the
    // body.
    if (history->ceilType == kEarWalk)
    {
        ePoint3 k;
        query.getCeilPoint(k);
        const float gap = k.z - (p.z + totalH);
        if (gap < 15.0f || gap > 25.0f)
            history->setCeilType(0);
    }
    if (history->groundType != eHistory::TYPE_NONE)
    {
        history->setParent(query.getGroundOwner());
        history->setGroundProp(query.getGroundProp());
    }
    else
        history->setParent(nullptr);
    return false;
}

// The velocity the step leaves: the move over the step (a parachute keeps
// its own unless pushed), held to the horizontal limit.
void ePhysics::settleVelocity(float h)
{
    const ePoint3 S = query.getResponse();
    ePoint3 v = velocity();
    // Taking the velocity from the real move lets walls and ground slow the hero. It replaces what
    // the sub-steps set, except for a parachute that nothing pushed.
    if (!isParachute || S.norm() > 0.0f)
        v = h > 0.0f ? (newSRP.position - startSRP.position) / h : ePoint3(0.0f);
    const float vxy = eSqrt(v.x * v.x + v.y * v.y);
    if (vxy > maxVelocityXY && vxy > 0.0f)
    {
        // A horse is limited only when something pushed it, a dog cart not at all, the rest at
        // every step. With a limit of 300, (400, 300) becomes (240, 180); v.z is untouched.
        const bool clamp = isHorse ? S.norm() > 0.0f : !isDogCart;
        if (clamp)
        {
            v.x = v.x / vxy * maxVelocityXY;
            v.y = v.y / vxy * maxVelocityXY;
        }
    }
    setActorVelocity(v);
    if (isDogCart)
    {
        if (S.norm() == 0.0f)
        {
            v.z = h > 0.0f ? (newSRP.position.z - startSRP.position.z) / h : 0.0f;
            setActorVelocity(v);
        }
        compResVelocity(S, 0.0f);
    }
}
