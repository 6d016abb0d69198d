/*
 * Moves a character through jumps, falls and knock-backs: each response starts from startSRP,
 * fills newSRP and the velocity, and returns the displacement. padResponse branches to a plain
 * vertical fall when collision is off and to the knock-back while isHit is set; otherwise it
 * combines the pad's drive, root motion or gravity, and the speed of a parent just left. Scripts
 * prepare this state through the methods listed in the handler, and startHit has to come before
 * startAlign, which needs the source it stores. Around the base update, vertical speeds are
 * sampled to tell scripts when a fall has stalled.
 */
#include "game/physics/JumpPhysics.h"

#include "engine/anim/Animate.h"
#include "engine/app/InputManager.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/physics/StrafePhysics.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/gadgets/ValueGadgets.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eJumpPhysics, ePhysics, 0x2DF03, TYPE_CLASS, eJumpPhysics::handler, nullptr, 0)

namespace
{
const int kGiraffeWater = 0x1000000A;
// Traces that pass through the characters' own trigger geometry.
const int kTraceMask = 0x80;

eQuat normalised(const eQuat& q)
{
    const float n = eSqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

// Works on a copy, so the caller's vector keeps its length.
ePoint3 unit(ePoint3 v)
{
    ePoint3_unify(v);
    return v;
}

float xyLength(const ePoint3& v)
{
    return eSqrt(v.x * v.x + v.y * v.y);
}

} // namespace

eJumpPhysics::eJumpPhysics()
    : useAnalog(true), scaling(false), timing(false), scaleTime(13.0f), jumpTime(0.0f), deltaScale(1.0f),
      rotationEnabled(true), softLockVelocities{}, softLockCount(0), powerUpManager(nullptr), strafeTarget(nullptr), isHit(false),
      alignRotation(0.0f, 0.0f, 0.0f, 1.0f), byWall(false), zeskokDirection(0.0f, 0.0f, 1.0f)
{
}

eJumpPhysics::~eJumpPhysics() = default;

int eJumpPhysics::handler(eObject* self, eMsg* msg)
{
    // The listing needs no instance, so it is answered before the null test on self, then passed
    // on for the base class to add its own entries.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoBProp3("scaling", E_OFFSETOF(eJumpPhysics, scaling), false);
            e->enumAutoBProp3("timing", E_OFFSETOF(eJumpPhysics, timing), false);
            e->enumAutoFProp3("scaleTime", E_OFFSETOF(eJumpPhysics, scaleTime), 13.0f);
            e->enumAutoBProp3("useAnalog", E_OFFSETOF(eJumpPhysics, useAnalog), true);
            e->enumMsg("setDeltaScale", &eFloat::_TypeInfo);
            e->enumAutoBProp3("isHit", E_OFFSETOF(eJumpPhysics, isHit), false);
            enumMethod<&eJumpPhysics::isByWall>(e, "isByWall", &_TypeInfo);
            enumMethod<&eJumpPhysics::enterZeskok>(e, "enterZeskok", &_TypeInfo);
            e->enumStatus("absLastGroundPointDiffGT", &eFloat::_TypeInfo);
            e->enumMsg("disableRotation", nullptr);
            e->enumMsg("enableRotation", nullptr);
            e->enumStatus("absAverageZVelocityLT", &eFloat::_TypeInfo);
            enumMethod<&eJumpPhysics::startHit>(e, "startHit", &_TypeInfo);
            enumMethod<&eJumpPhysics::startAlign>(e, "startAlign", &_TypeInfo);
        }
        return ePhysics::handler(self, msg);
    }
    if (!self)
        return ePhysics::handler(self, msg);
    eJumpPhysics* p = static_cast<eJumpPhysics*>(static_cast<Gadget*>(self));
    if (msg->equals("disableRotation"))
    {
        p->rotationEnabled = false;
        return 1;
    }
    if (msg->equals("enableRotation"))
    {
        p->rotationEnabled = true;
        return 1;
    }
    if (msg->equals("setDeltaScale"))
    {
        float f;
        // A message without a number is still consumed and leaves the scale as it was.
        if (eGetMessageNumber(msg, f))
            p->deltaScale = f;
        return 1;
    }
    return ePhysics::handler(self, msg);
}

void eJumpPhysics::begin(Actor* a, State* s)
{
    ePhysics::begin(a, s);
    // Either lookup may find nothing in this state, so both pointers are tested where they are
    // used.
    powerUpManager = static_cast<ePowerUpManager*>(findGadget(s, &ePowerUpManager::_TypeInfo));
    strafeTarget = static_cast<eStrafeTarget*>(findGadget(s, &eStrafeTarget::_TypeInfo));
    rotationEnabled = true;
    clearSoftLockVelocities();
    jumpTime = 0.0f;
}

void eJumpPhysics::end(Actor* a, State* s)
{
    // These references belong to the state being left and are dropped before the base class ends.
    hitSource = nullptr;
    powerUpManager = nullptr;
    strafeTarget = nullptr;
    ePhysics::end(a, s);
}

void eJumpPhysics::restart()
{
    ePhysics::restart();
    deltaScale = 1.0f;
    rotationEnabled = true;
    clearSoftLockVelocities();
    hitSource = nullptr;
}

void eJumpPhysics::enter(State* s)
{
    ePhysics::enter(s);
    // Without timing, the clock is not reset on entry and update does not advance it.
    if (timing)
        jumpTime = 0.0f;
}

void eJumpPhysics::clearSoftLockVelocities()
{
    for (float& v : softLockVelocities)
        v = 0.0f;
    // Resetting the count also makes absAverageZVelocityLT answer no until the buffer has filled
    // again.
    softLockCount = 0;
}

float eJumpPhysics::getAverageSoftLockVelocity() const
{
    float sum = 0.0f;
    for (float v : softLockVelocities)
        sum += v;
    // Divides by the full buffer size even while slots are still zero, so the result means
    // something only after SOFT_LOCK_FRAMES samples.
    return sum / float(SOFT_LOCK_FRAMES);
}

void eJumpPhysics::update(eAnimate* clock)
{
    if (!actor)
        return;
    if (timing && clock)
        jumpTime += clock->getDelta();
    // The controller writes the local pose; reading the height there keeps
    // the speed right under a moving parent as well.
    const float z0 = actor->localSRP.position.z;
    ePhysics::update(clock);
    const float h = sceneStep();
    // A zero step counts as no vertical speed and avoids the division.
    const float vz = h > 0.0f ? (actor->localSRP.position.z - z0) / h : 0.0f;
    // Without gravity the height follows the animation, so those frames are kept out of the
    // average, which then describes one unbroken stretch under gravity.
    if (gravity == 0.0f)
        clearSoftLockVelocities();
    else
    {
        // A ring buffer: once full, each sample replaces the oldest.
        softLockVelocities[softLockCount % SOFT_LOCK_FRAMES] = vz;
        ++softLockCount;
    }
}

int eJumpPhysics::getStatus(const eString& name, eObject* argument)
{
    if (name == "absLastGroundPointDiffGT")
    {
        float x = 0.0f;
        eGetNumber(argument, x);
        return std::fabs(startSRP.position.z) > x;
    }
    if (name == "absAverageZVelocityLT")
    {
        float x = 0.0f;
        eGetNumber(argument, x);
        // A partly filled buffer would look slow: half full of samples at -40, it averages -20.
        if (softLockCount < SOFT_LOCK_FRAMES)
            return 0;
        // The sign is dropped after averaging, so rises and drops cancel: equal numbers of samples
        // at +10 and -10 count as standing still.
        return std::fabs(getAverageSoftLockVelocity()) < x;
    }
    return ePhysics::getStatus(name, argument);
}

ePoint3 eJumpPhysics::padResponseNoCollision(const ePoint3& groundPoint)
{
    const float h = step();
    ePoint3 v = velocity();
    ePoint3 force(0.0f);
    // Above the ground the speed grows downward by 3 per unit of time; at or below it the vertical
    // speed is cleared. Starting at rest with h = 2, the speed becomes -6 and the move -12, since
    // the new speed is used.
    if (groundPoint.z < startSRP.position.z)
        force = ePoint3(0.0f, 0.0f, -3.0f);
    else
        v.z = 0.0f;
    v += force * h;
    // Sideways speed is discarded, so this path moves straight up or down while turning to the
    // heading from startAlign.
    v.x = v.y = 0.0f;
    newSRP.position += v * h;
    newSRP.rotation = integrateRotation(startSRP.rotation, alignRotation);
    setActorVelocity(v);
    return newSRP.position - startSRP.position;
}

ePoint3 eJumpPhysics::padResponseHit()
{
    const float h = step();
    if (Actor* src = hitSource.get())
    {
        const ePoint3 f = unit(actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f));
        ePoint3 e = unit(src->worldSRP.position - actor->worldSRP.position);
        // Flips the line to the source when the source is behind the facing, so hits from front
        // and back both give a direction on the facing side. Facing (0, -1, 0) with the source
        // toward (0, 1, 0) gives -1, and e becomes (0, -1, 0). The small margin keeps a source
        // directly to the side from flipping.
        if ((f % e) < -0.05f)
            e = -e;
        const ePoint3 away = -e;
        newSRP.rotation = integrateRotation(startSRP.rotation, buildYawQuatFromDir2D(&away.x));
    }
    ePoint3 v = velocity();
    // Drag takes a tenth of the velocity per unit of time: with h = 1, a sideways speed of 10
    // drops to 9.
    v += (v * -0.1f + ePoint3(0.0f, 0.0f, -gravity)) * h;
    // Ground stops the fall but leaves an upward speed alone, so a knock-back can still lift off.
    if (query.getGroundType() != eTavikIA::TYPE_NONE && v.z < 0.0f)
        v.z = 0.0f;
    newSRP.position += v * h;
    setActorVelocity(v);
    return newSRP.position - startSRP.position;
}

ePoint3 eJumpPhysics::padResponse()
{
    const float h = step();
    int ceilT = eHistory::TYPE_NONE, groundT = eHistory::TYPE_NONE;
    ePoint3 ceilP(0.0f), groundP(startSRP.position - ePoint3(0.0f, 0.0f, 1e6f));
    history->checkVerticalBoundingForTracker(ceilT, ceilP, groundT, groundP, startSRP.position);
    // The tracker reports the start point when it finds no floor, which padResponseNoCollision
    // would read as standing. Moving it far below keeps the character falling.
    if (groundT == eHistory::TYPE_NONE)
        groundP = startSRP.position - ePoint3(0.0f, 0.0f, 1e6f);

    // Tested before isHit, so with collision off a hit does not push the character.
    if (!collision)
        return padResponseNoCollision(groundP);
    if (isHit)
        return padResponseHit();

    // 1. The animation runs faster early in a scaled jump.
    float s = 1.0f;
    float r = 1.0f;
    if (scaling && scaleTime > 0.0f)
    {
        // The clock starts no lower than half of scaleTime. With 13, it begins at 6.5, giving s =
        // 0.5 and a rate of 1.5; at 13 both are 1. Past that s keeps growing and the rate keeps
        // falling. s also scales the root motion in step 5.
        jumpTime = std::max(jumpTime, 0.5f * scaleTime);
        s = jumpTime / scaleTime;
        r = 2.0f - s;
    }
    actor->anim.setRate(r * pad->movementRate, 0.0f);

    // 2. The drive's frame and the facing.
    ePoint3 b(0.0f, -inertia, 0.0f);
    eQuat frame = startSRP.rotation;
    eQuat facing;
    if (isParachute)
    {
        const ePadData& data = eInputManager::pad[pad->padIndex].cur;
        // The mean of the two motion sensors on each axis: 0.4 and 0.2 give 0.3.
        const ePoint3 tilt((data.acc.x + data.nunchukAcc.x) * 0.5f, -(data.acc.y + data.nunchukAcc.y) * 0.5f, 0.0f);
        frame = normalised(pad->getOrientation(tilt));
        facing = integrateRotation(startSRP.rotation, frame);
    }
    else if (pad->isOutSideDeadZone())
    {
        frame = normalised(pad->getOrientation(pad->getLeftStick()));
        eQuat target = startSRP.rotation;
        pad->computeMoveDir(target);
        facing = integrateRotation(startSRP.rotation, target);
    }
    else
    {
        // Turning toward its own rotation holds the heading; the zero drive still goes to
        // computeVelocityXY below.
        facing = integrateRotation(startSRP.rotation, startSRP.rotation);
        b = ePoint3(0.0f);
    }
    // In an acute edge pair the pad may turn the character but not push it further in.
    if (history->acuteEdgeFlag)
        b = ePoint3(0.0f);

    // 3. The horizontal velocity.
    ePoint3 d;
    // A parachute is driven along the facing, which lags behind the tilt, so it swings round in a
    // curve. The stick drives along its own direction at once, even while the body is still
    // turning.
    if (isParachute)
        d = facing * b;
    else
        d = (frame * b) * (useAnalog ? pad->getLeftLength() : 1.0f);
    // Must run before velocity() is read below, since it updates the horizontal speed used for the
    // move.
    computeVelocityXY(d);

    // 4. The horizontal move.
    ePoint3 v = velocity();
    newSRP.position.x += v.x * h;
    newSRP.position.y += v.y * h;

    // 5. The height: root motion without gravity, else gravity and drag.
    if (gravity == 0.0f)
    {
        const float water = groundT == kGiraffeWater && ceilT == eHistory::TYPE_NONE ? 1.5f : 1.0f;
        // A root rise of 10 with both scales at 1 and s = 0.5 gives 5, or 7.5 in that water with
        // no ceiling found overhead.
        const float dz = rootDelta.position.z * newSRP.scale * deltaScale * s * water;
        newSRP.position.z += dz;
        // The speed is derived from the move, so when gravity comes back the character carries on
        // at the pace of the animation.
        v.z = h > 0.0f ? dz / h : 0.0f;
        setActorVelocity(v);
    }
    else
        addGravityForce();

    // 6. The facing.
    if (rotationEnabled)
        newSRP.rotation = facing;

    // 7. The speed of a moving parent just left carries on while it does
    // not work against the character's own.
    ePoint3 e(0.0f);
    // With the parent at (20, 0), an own speed of (5, 0) keeps the carry; (-5, 0) or standing
    // still drops it. The carry goes into the returned displacement and not into newSRP.
    if (!history->getGeoParent())
    {
        e = ePoint3(history->parentVelocity.x * h, history->parentVelocity.y * h, 0.0f);
        if (!((e % velocity()) > 0.0f))
            e = ePoint3(0.0f);
    }

    // 8. An active strafe target gives the facing, whether or not the
    // rotation is enabled.
    if (strafeTarget && strafeTarget->isActive())
        newSRP.rotation = strafeTarget->getStrafeRotation(frameStep);
    return newSRP.position - startSRP.position + e;
}

void eJumpPhysics::startHit()
{
    Actor* a = powerUpManager ? powerUpManager->attacker.get() : nullptr;
    if (!a || !actor)
    {
        hitSource = nullptr;
        dprintf("getAlignActorFromBackSender: <null>\n");
        return;
    }
    // Climbs to the outermost owner but stops short of a factory: for a missile owned by an enemy
    // that a factory owns, the enemy is the source.
    for (Actor* o = a->getOwner(); o && !o->isKindOf("EnemyFactory"); o = o->getOwner())
        a = o;
    hitSource = a;
    const ePoint3 d = actor->worldSRP.position - a->worldSRP.position;
    // Replaces the whole velocity, any fall included, with a horizontal push of 10 away from the
    // source: an offset of (3, 4, 20) gives (6, 8, 0).
    setActorVelocity(unit(ePoint3(d.x, d.y, 0.0f)) * 10.0f);
}

void eJumpPhysics::startAlign()
{
    Actor* src = hitSource.get();
    if (!src || !actor)
        return; // nothing to face: the facing and the wall answer stay
    const ePoint3 own = actor->worldSRP.position;
    const ePoint3 d = unit(src->worldSRP.position - own);
    const ePoint3 u = getQuatNormalToGround() * ePoint3(0.0f, 0.0f, 1.0f);
    // The two cross products flatten d onto the ground plane. With d = (0.6, 0, 0.8) and u
    // straight up, c is (0, -1, 0) and hd is (1, 0, 0).
    const ePoint3 c = unit(cross(d, u));
    const ePoint3 hd = unit(cross(u, c));
    alignRotation = buildFullQuatFromHeadingVec3D(hd);
    const ePoint3 from = own + ePoint3(0.0f, 0.0f, 50.0f);
    eALBox* box = actor->getALBox();
    eClosestDistanceTracer trace(kTraceMask);
    // Probes 150 units on the side away from the source, at a height of 50; a blocked way means a
    // wall. Without a box the answer is no.
    byWall = box && !trace.test(box, from, from - hd * 150.0f);
}

void eJumpPhysics::enterZeskok()
{
    if (!actor || !history)
        return;
    const eQuat q = actor->localSRP.rotation;
    const ePoint3 o = actor->localSRP.position + ePoint3(0.0f, 0.0f, 100.0f);
    // The order is the priority: backward, since forward is -y, then the two sides, forward, and
    // last straight up, which is also the fallback.
    const ePoint3 directions[] = {ePoint3(0.0f, 1.0f, 0.0f), ePoint3(1.0f, 0.0f, 0.0f), ePoint3(-1.0f, 0.0f, 0.0f),
                                  ePoint3(0.0f, -1.0f, 0.0f), ePoint3(0.0f, 0.0f, 1.0f)};
    eALBox* box = actor->getALBox();
    ePoint3 chosen = directions[4];
    for (const ePoint3& dir : directions)
    {
        const ePoint3 end = o + (q * dir) * 450.0f;
        eClosestDistanceTracer trace(kTraceMask);
        // The way to the end point must be clear before the ground there is looked at.
        if (!box || !trace.test(box, o, end))
            continue;
        int ct, gt;
        ePoint3 cp, cn, gp, gn;
        history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, end, nullptr, nullptr);
        // Rejects a landing with no floor or a drop over 500: an end at 600 above a floor at 50 is
        // 550 and is refused.
        if (gt == eHistory::TYPE_NONE || end.z - gp.z > 500.0f)
            continue;
        chosen = dir;
        break;
    }
    zeskokDirection = chosen;
    const ePoint3 y = unit(q * ePoint3(0.0f, 1.0f, 0.0f));
    // Keeps the part of the velocity along the body's own front-to-back axis and drops the rest.
    ePoint3 v = y * (velocity() % y);
    const bool forward = chosen.y < -0.5f;
    // The forward leap is steeper, with two parts up to one ahead, about 63 degrees against 45 for
    // the back and sides.
    const ePoint3 jump = unit(q * unit(chosen + ePoint3(0.0f, 0.0f, forward ? 2.0f : 1.0f)));
    // The speed is measured before the push is added: above 10 horizontally the leap gets 40
    // instead of 30.
    v += jump * (xyLength(v) > 10.0f ? 40.0f : 30.0f);
    setActorVelocity(v);
}

bool eJumpPhysics::detectClimbWall()
{
    if (gravity == 0.0f || !actor || !history)
        return false;
    eALBox* box = actor->getALBox();
    if (!box)
        return false;
    eClimbWallChecker checker;
    checker.visitAll = 1;
    // The probe runs 67.5 units ahead at a height of 50, along the facing at the start of the
    // step.
    const ePoint3 from = actor->worldSRP.position + ePoint3(0.0f, 0.0f, 50.0f);
    checker.setFromTo(from, from + startSRP.rotation * ePoint3(0.0f, -67.5f, 0.0f));
    checker.iterateColliders(box);
    if (!checker.found)
        return false;
    history->toggleEnvFlagOn(eHistory::ENV_CLIMB_WALL);
    // An enabled rotation in padResponse writes the same field, so this has to run after it to
    // keep the character turned to the wall.
    newSRP.rotation = checker.wallYaw;
    history->climbWallPoint = checker.wallPoint;
    history->climbWallRotation = checker.wallYaw;
    return true;
}
