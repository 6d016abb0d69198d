/*
 * Turns the pad's left stick, the actor's velocity and the ground normal into a new position and
 * rotation for one step. padResponse is the entry: it stays at the start transform without
 * collision, hands over to testPadResponse while testResponse is set, and otherwise chooses
 * between attacking, blocking, walk-to-stand, braking, coasting and driven movement. Both models
 * write newSRP, store the velocity through setActorVelocity and return the displacement from
 * startSRP. The older model coasts on the speed field, so it is matched to the velocity again
 * whenever walking is re-entered. Biped turning rates persist in history between steps.
 */
#include "game/physics/WalkingPhysics.h"

#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Platform.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "game/physics/History.h"
#include "game/physics/MaterialService.h"
#include "game/powerup/PowerUpManager.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/vm/Cell.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eWalkingPhysics, ePhysics, 0x2DF02, TYPE_CLASS, eWalkingPhysics::handler, nullptr, 0)

eWalkingPhysics::Hooks eWalkingPhysics::_Hooks;
const float eWalkingPhysics::findBestEnemy_minCosAngle = 0.25881904f;

namespace
{
const int kGiraffeWater = 0x1000000A;

float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

float xyLength(const ePoint3& v)
{
    return eSqrt(v.x * v.x + v.y * v.y);
}

// A zero quaternion comes back unchanged, since dividing by its length would give non-finite
// components.
eQuat normalised(const eQuat& q)
{
    const float n = eSqrt(q.norm());
    return n > 0.0f ? q / n : q;
}

// Hamilton product with w stored last, so the order of the factors matters. ham(target,
// conj(start)) is the turn that leads from start to target, the form given to computeEulerRPY
// below.
eQuat ham(const eQuat& a, const eQuat& b)
{
    return eQuat(a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y, a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                 a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// This is the inverse only for unit quaternions. conj(rotation) * v expresses a world vector in
// the actor's own frame, where forward is -Y.
eQuat conj(const eQuat& q)
{
    return eQuat(-q.x, -q.y, -q.z, q.w);
}

// The sub-steps of the walking integration at a frame step h.
int walkSubSteps(float h)
{
    return eBasePhysics::rotationSubSteps(h);
}

// An actor's script field word 5, read only when its field block holds it.
int fieldWord5(Actor* a)
{
    return a && a->fields.count > 5 ? a->fields[5].i : 0;
}
} // namespace

// The result depends on the current range as well as the stick, so the angle bands have memory. At
// 90 degrees a standing character goes to RANGE_SLOW, while one already in RANGE_FAST reaches the
// default case and stays fast.
int eWalkingPhysics_stepRange(int range, float length, float angle, bool idle, bool& stop)
{
    stop = false;
    const float a = std::fabs(angle);
    // Tested before idle and before the current range, so a firm backward push wins from whichever
    // range the character is in.
    if (length > 0.6f && a >= 130.0f)
    {
        // True only on entry. If it stayed true, the caller would clear the horizontal speed on
        // each step and backing up could not build up speed.
        stop = range != eWalkingPhysics::RANGE_BACK;
        return eWalkingPhysics::RANGE_BACK;
    }
    if (idle)
        return eWalkingPhysics::RANGE_STAND;
    switch (range)
    {
    case eWalkingPhysics::RANGE_BACK:
        // Leaving RANGE_BACK sideways takes two steps: at 90 degrees this gives RANGE_STAND, and
        // the next call turns that into RANGE_SLOW.
        return a <= 50.0f ? eWalkingPhysics::RANGE_FAST : eWalkingPhysics::RANGE_STAND;
    case eWalkingPhysics::RANGE_STAND:
        // The band reaches 135 although backing up starts at 130, so a weak push at 132 degrees,
        // with length 0.6 or less, side-steps instead.
        if ((angle > 50.0f && angle < 135.0f) || (angle > -135.0f && angle < -50.0f))
            return eWalkingPhysics::RANGE_SLOW;
        return a <= 50.0f ? eWalkingPhysics::RANGE_FAST : eWalkingPhysics::RANGE_STAND;
    case eWalkingPhysics::RANGE_SLOW:
        // A side-step ends in standing only through the idle test above; other angles beyond 50
        // degrees keep it going.
        return a <= 50.0f ? eWalkingPhysics::RANGE_FAST : eWalkingPhysics::RANGE_SLOW;
    default:
        return range;
    }
}

eWalkingPhysics::eWalkingPhysics()
    : useAnalog(true), doNotMove(false), walkToStand(false), velocityRange(RANGE_FAST), slowModeStickRange(0.95f),
      minFastRate(0.8f), maxFastRate(1.0f), currVelocityRange(0), speed(0.0f), easeTime(0.0f), easeMaxTime(100.0f),
      easeFrom(0.7f), usePrevSRPToQuant(false), isAttack(false), isBlock(false), attackStarted(false),
      attackRotation(0.0f, 0.0f, 0.0f, 1.0f), isAlignInBlock(false), maxDistToEnemyCatch(200.0f), isBiPed(false),
      isBraking(false), testResponse(true), swimOutSent(false)
{
}

eWalkingPhysics::~eWalkingPhysics() = default;

// The enum request describes the type rather than an instance, so it is answered before self is
// tested; the other messages handled here need an instance.
int eWalkingPhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            // The last argument of these property calls repeats the constructor's initial value,
            // so a changed default has to be changed in both places.
            e->enumAutoBProp3("useAnalog", E_OFFSETOF(eWalkingPhysics, useAnalog), true);
            e->enumAutoBProp3("doNotMove", E_OFFSETOF(eWalkingPhysics, doNotMove), false);
            e->enumAutoBProp3("isAttack", E_OFFSETOF(eWalkingPhysics, isAttack), false);
            e->enumAutoBProp3("isBlock", E_OFFSETOF(eWalkingPhysics, isBlock), false);
            e->enumAutoBProp3("isBiPed", E_OFFSETOF(eWalkingPhysics, isBiPed), false);
            e->enumAutoBProp3("walkToStand", E_OFFSETOF(eWalkingPhysics, walkToStand), false);
            e->enumAutoBProp3("isAlignInBlock", E_OFFSETOF(eWalkingPhysics, isAlignInBlock), false);
            e->enumAutoBProp3("isBraking", E_OFFSETOF(eWalkingPhysics, isBraking), false);
            for (const char* s : {"motionFast", "motionStand", "velocityRangeStand", "velocityRangeFast",
                                  "velocityRangeSlow", "velocityRangeBack"})
                e->enumStatus(s, nullptr);
            e->enumAutoFProp3("slowModeStickRange", E_OFFSETOF(eWalkingPhysics, slowModeStickRange), 0.95f);
            e->enumAutoFProp3("maxDistToEnemyCatch", E_OFFSETOF(eWalkingPhysics, maxDistToEnemyCatch), 200.0f);
            e->enumAutoFProp3("minFastRate", E_OFFSETOF(eWalkingPhysics, minFastRate), 0.8f);
            e->enumAutoFProp3("maxFastRate", E_OFFSETOF(eWalkingPhysics, maxFastRate), 1.0f);
            e->enumAutoIProp3("currVelocityRange", E_OFFSETOF(eWalkingPhysics, currVelocityRange), 0);
            e->enumIConst("MOTION_FAST", 2);
            e->enumIConst("MOTION_SLOW", 1);
            e->enumAutoFProp3("easeMaxTime", E_OFFSETOF(eWalkingPhysics, easeMaxTime), 100.0f);
            e->enumAutoFProp3("easeFrom", E_OFFSETOF(eWalkingPhysics, easeFrom), 0.7f);
            e->enumMsg("enterWalk", nullptr);
            enumMethod<&eWalkingPhysics::getVelocityPercent>(e, "getVelocityPercent", &_TypeInfo);
            enumMethod<&eWalkingPhysics::enterAttacking>(e, "enterAttacking", &_TypeInfo);
            enumMethod<&eWalkingPhysics::isUnderAttackInBlock>(e, "isUnderAttackInBlock", &_TypeInfo);
            e->enumEvent("swimOutOfWater", nullptr);
            e->enumAutoBProp3("usePrevSRPToQuant", E_OFFSETOF(eWalkingPhysics, usePrevSRPToQuant), false);
            e->enumAutoBProp3("testResponse", E_OFFSETOF(eWalkingPhysics, testResponse), true);
        }
        return ePhysics::handler(self, msg);
    }
    if (!self)
        return ePhysics::handler(self, msg);
    eWalkingPhysics* w = static_cast<eWalkingPhysics*>(static_cast<Gadget*>(self));
    if (msg->equals("enterWalk"))
    {
        w->enterWalk();
        return 1;
    }
    // These messages refresh speed just as enterWalk does, but return -1 instead of 1.
    if (msg->equals("endSubjectiveView") || msg->equals("forceStandbyState") || msg->equals("quickLoadNotification"))
    {
        w->enterWalk();
        return -1;
    }
    return ePhysics::handler(self, msg);
}

void eWalkingPhysics::begin(Actor* a, State* s)
{
    ePhysics::begin(a, s);
    // Stays null without a state, in which case lastAttacker reports no attacker and blocking
    // falls back to the pad or the start rotation.
    powerUpManager = s ? static_cast<ePowerUpManager*>(findGadget(s, &ePowerUpManager::_TypeInfo)) : nullptr;
}

void eWalkingPhysics::end(Actor* a, State* s)
{
    // target is a counted reference, so clearing it here stops a finished state from holding on to
    // the enemy.
    target = nullptr;
    powerUpManager = nullptr;
    ePhysics::end(a, s);
}

void eWalkingPhysics::restart()
{
    ePhysics::restart();
    speed = 0.0f;
    easeTime = 0.0f;
    // The same starting range as in the constructor; with an idle stick testPadResponse moves it
    // to RANGE_STAND on its first step.
    velocityRange = RANGE_FAST;
    attackStarted = false;
    target = nullptr;
}

int eWalkingPhysics::getStatus(const eString& name, eObject* argument)
{
    if (name == "motionFast")
        return 1;
    if (name == "motionStand")
        return 0;
    if (name == "velocityRangeStand")
        return velocityRange == RANGE_STAND;
    if (name == "velocityRangeSlow")
        return velocityRange == RANGE_SLOW;
    if (name == "velocityRangeFast")
        return velocityRange == RANGE_FAST;
    if (name == "velocityRangeBack")
        return velocityRange == RANGE_BACK;
    return ePhysics::getStatus(name, argument);
}

void eWalkingPhysics::enterWalk()
{
    // Coasting in padResponse continues from speed, so it has to equal the actor's horizontal
    // velocity when walking takes over. Vertical motion is left out.
    speed = xyLength(velocity());
}

// Despite the name this is a fraction from 0 to 1: a horizontal speed of 6 with a maximum of 12
// gives 0.5. The divisor is at least 1, so a zero maximum does not divide by zero.
float eWalkingPhysics::getVelocityPercent()
{
    const float m = maxVelocityXY > 1.0f ? maxVelocityXY : 1.0f;
    return clampf(xyLength(velocity()) / m, 0.0f, 1.0f);
}

void eWalkingPhysics::enterAttacking()
{
    // The attack direction is fixed here, once: the stick's if it is pushed, otherwise the actor's
    // own. With neither pad input nor actor the previous direction is kept.
    if (pad && pad->isOutSideDeadZone())
        attackRotation = pad->getOrientation(pad->getLeftStick());
    else if (actor)
        attackRotation = actor->localSRP.rotation;
    attackRotation = normalised(attackRotation);
    if (isBiPed && actor && actor->getAnimate()->activeCount > 0)
        actor->getAnimate()->newest().restart();
    // Makes the next attack step in padResponse carry on at the current speed instead of using
    // root motion. Clearing target makes that step search for an enemy afresh.
    attackStarted = true;
    target = nullptr;
}

Actor* eWalkingPhysics::lastAttacker() const
{
    return powerUpManager ? powerUpManager->attacker.get() : nullptr;
}

// On false both outputs are left untouched, so callers must initialise them; padResponse and
// swimming start them at zero.
bool eWalkingPhysics::animStateTime(float& time, float& length) const
{
    const eAnimate* anim = actor ? actor->getAnimate() : nullptr;
    if (!anim || anim->activeCount <= 0)
        return false;
    const eAnimState& s = anim->newest();
    time = s.time;
    length = s.interval.max - s.interval.min;
    return true;
}

eQuat eWalkingPhysics::rotationTowardAttacker() const
{
    Actor* a = lastAttacker();
    if (!a)
        return startSRP.rotation;
    // Climbs from the recorded attacker, which may be owned by another actor, to its outermost
    // owner, stopping below an EnemyFactory so that the factory's own position is not used.
    for (Actor* o = a->getOwner(); o && !o->isKindOf("EnemyFactory"); o = o->getOwner())
        a = o;
    // Points from the attacker to this actor, that is, opposite to the wanted facing. padResponse
    // likewise passes a negated forward vector to buildYawQuatFromDir2D.
    const ePoint3 d = actor->worldSRP.position - a->worldSRP.position;
    return buildYawQuatFromDir2D(&d.x);
}

void eWalkingPhysics::isUnderAttackInBlock()
{
    attackRotation = rotationTowardAttacker();
}

// Chooses by direction, not by distance: among the enemies within reach, the one closest to the
// aim wins, and on a tie the earlier in the list stays. Returns null when there is no actor, no
// hook, no list or no match.
Actor* eWalkingPhysics::findBestEnemy()
{
    eArray<Actor*> enemies;
    if (!actor || !_Hooks.enemies || !_Hooks.enemies(actor, enemies))
        return nullptr;
    ePoint3 aim;
    if (pad && pad->isOutSideDeadZone())
        aim = pad->getOrientation(pad->getLeftStick()) * ePoint3(0.0f, -1.0f, 0.0f);
    else
        aim = actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    // Aim and enemy directions are flattened before comparison, so a height difference does not
    // affect the angle.
    aim.z = 0.0f;
    aim = aim.normalize();
    Actor* best = nullptr;
    float bestC = findBestEnemy_minCosAngle;
    for (int i = 0; i < enemies.count; ++i)
    {
        Actor* c = enemies[i];
        if (!c || fieldWord5(c) == 0)
            continue;
        ePoint3 e = c->worldSRP.position - actor->worldSRP.position;
        const float dist = xyLength(e);
        e.z = 0.0f;
        const float cosA = clampf(aim % e.normalize(), -1.0f, 1.0f);
        // Reach grows toward the aim. With maxDistToEnemyCatch at 200 it is 300 straight ahead but
        // 250 at 60 degrees, so an enemy 280 away is taken only near the centre.
        if (dist < maxDistToEnemyCatch + 100.0f * cosA && cosA > bestC)
        {
            best = c;
            bestC = cosA;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The pad response

ePoint3 eWalkingPhysics::padResponse()
{
    if (!collision)
    {
        newSRP = startSRP;
        return ePoint3(0.0f);
    }
    // Snapping to the ground is turned off while swimming, as it would work against the vertical
    // movement computed in swimming.
    query._snapDown = history->isSwimming ? 0 : 1;
    if (testResponse)
        return testPadResponse();

    const float h = step();
    eQuat m = startSRP.rotation;
    if (pad->isOutSideDeadZone())
        pad->computeMoveDir(m);
    ePoint3 v = velocity();

    if (isAttack)
    {
        // On the first attack step the character keeps its current speed along local -Y; later
        // steps follow the animation's root motion, scaled by the actor. attackStarted is cleared
        // below, so the switch happens once per enterAttacking.
        ePoint3 move = attackStarted ? ePoint3(0.0f, -xyLength(v) * h, 0.0f) : rootDelta.position * newSRP.scale;
        addGravityForce();
        attackStarted = false;
        // The search repeats on each attack step until it finds someone; after that the target is
        // kept.
        if (!target)
            target = findBestEnemy();
        eQuat r = attackRotation;
        // Field word 5 is read again here because it may have become zero since the target was
        // chosen; the stored attack direction then applies.
        if (targetingToLastEnemy && target && fieldWord5(target) != 0)
        {
            const ePoint3 d = actor->worldSRP.position - target->worldSRP.position;
            r = buildYawQuatFromDir2D(&d.x);
        }
        newSRP.rotation = integrateRotation(startSRP.rotation, r);
        newSRP.position += newSRP.rotation * move;
        const ePoint3 disp = newSRP.position - startSRP.position;
        setActorVelocity(h > 0.0f ? disp / h : ePoint3(0.0f));
        return disp;
    }
    if (isBlock)
    {
        if (isAlignInBlock && lastAttacker())
        {
            const eQuat toward = rotationTowardAttacker();
            const ePoint3 diff = computeEulerRPY(ham(attackRotation, conj(toward)));
            float t = 0.0f, len = 0.0f;
            // The block turns to a new attacker only in the second half of the animation and only
            // when the yaw differs by more than 70 degrees. In a 30-frame state that means after
            // frame 15.
            const bool past = animStateTime(t, len) && t > len * 0.5f;
            if (std::fabs(diff.z) > 70.0f * E_PI / 180.0f && past)
                attackRotation = toward;
            newSRP.rotation = integrateRotation(startSRP.rotation, attackRotation);
        }
        else
            newSRP.rotation = integrateRotation(startSRP.rotation, isAlignInBlock ? attackRotation : m);
    }
    else
    {
        eQuat t = m;
        if (!pad->isOutSideDeadZone())
        {
            // With the stick released, the target is rebuilt from the present heading alone, so
            // the character keeps its yaw.
            const ePoint3 f = -(startSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f));
            t = buildYawQuatFromDir2D(&f.x);
        }
        newSRP.rotation = isBiPed ? integrateRotBiPed(startSRP.rotation, t) : integrateRotation(startSRP.rotation, t);
    }

    if (walkToStand)
    {
        const ePoint3 F = startSRP.rotation * ePoint3(0.0f, -inertia, 0.0f);
        const float mv = maxVelocityXY != 0.0f ? maxVelocityXY : 1.0f;
        const float len = v.length();
        // Forward force against quadratic drag: at half of maxVelocityXY the drag is a quarter of
        // the force, and at the full value they cancel, which caps the speed.
        v += (F - v.normalize() * (F.length() * len * len / (mv * mv))) * h;
        const ePoint3 n = query.getGroundNormal();
        // Removes the part of the velocity along the ground normal, so the motion follows the
        // slope.
        v = cross(cross(n, v), n);
        setActorVelocity(v);
        newSRP.position += v * h;
        addGravityForce();
        speed = xyLength(velocity());
        return newSRP.position - startSRP.position;
    }
    float a = animRate, d = 0.0f, e = 1.0f;
    if (isBiPed && isBraking)
    {
        if (easeMaxTime > 0.0f)
            easeTime += h;
        velocityRange = RANGE_FAST;
        // Braking loses 5 percent of the velocity per unit of time: with h = 1, a speed of 10
        // becomes 9.5.
        v += v * (-0.05f * h);
        setActorVelocity(v);
        newSRP.position += v * h;
        addGravityForce();
        speed = xyLength(velocity());
        return newSRP.position - startSRP.position;
    }
    if (!pad->isOutSideDeadZone() || doNotMove)
    {
        // Bipeds slow down linearly and stop at exactly zero, others in proportion to their speed.
        // With h = 1, a speed of 10 becomes 9 for a biped and 5.5 otherwise.
        if (isBiPed)
            speed = speed < h ? 0.0f : speed - 1.0f * h;
        else
            speed -= 0.45f * speed * h;
        // Resets the ease so that the next push of the stick starts slowly again.
        easeTime = 0.0f;
        velocityRange = RANGE_STAND;
        a = animRate;
        d = speed * h;
        // Coasting follows the rotation just integrated, not the stick.
        m = newSRP.rotation;
    }
    else
    {
        float s = applyDeadZone(pad->getLeftLength(), pad->getDeadZone());
        // An easeMaxTime of zero switches easing off and also avoids dividing by it; e then stays
        // 1.
        if (easeMaxTime > 0.0f)
        {
            easeTime += h;
            e = ease(clampf(easeTime / easeMaxTime, 0.0f, 1.0f), easeFrom, 0.0f);
            s *= e;
        }
        velocityRange = RANGE_FAST;
        // Only the stick travel above slowModeStickRange raises the animation rate. With the
        // defaults, s = 0.975 gives r = 0.5 and a rate of 0.9; at 0.95 or below the rate is
        // minFastRate.
        const float r = std::max(0.0f, (s - slowModeStickRange) / (1.0f - slowModeStickRange));
        a = minFastRate + r * (maxFastRate - minFastRate);
        const ePoint3 drive0(0.0f, -inertia * pad->getLeftLength(), 0.0f);
        // A biped is pushed where its body faces and has to turn first; others are pushed along m
        // at once.
        const ePoint3 drive = isBiPed ? startSRP.rotation * drive0 : m * drive0;
        computeVelocityXY(drive);
        speed = xyLength(velocity());
        d = speed * h * e;
        if (egetKeyToggleCount(0x5C) % 13 == 2)
            plotWalk(d, h, s);
    }
    ePoint3 n = query.getGroundNormal();
    // A normal this close to horizontal belongs to a wall, and following its plane would send the
    // step up it, so flat ground is assumed.
    if (std::fabs(n.z) < SLOPE_LIMIT_MIN_NORMAL_Z)
        n = ePoint3(0.0f, 0.0f, 1.0f);
    const ePoint3 f = (m * ePoint3(0.0f, -1.0f, 0.0f)).normalize();
    const ePoint3 g = cross(cross(n, f), n).normalize();
    // The horizontal part is normalised separately, so slopes do not shorten the step over the
    // ground. Walking up 30 degrees with d = 10 moves 10 horizontally and 5 up.
    const ePoint3 gh = ePoint3(g.x, g.y, 0.0f).normalize();
    const ePoint3 S(gh.x * d, gh.y * d, g.z * d);
    actor->anim.setRate(a * pad->movementRate, 0.0f);
    // Replacing startSRP here changes the base from which the displacement and velocity below are
    // measured.
    if (usePrevSRPToQuant)
        startSRP = actor->prevWorldSRP;
    if (history->isSwimming)
        swimming(newSRP.position);
    newSRP.position += S;
    addGravityForce();
    const ePoint3 disp = newSRP.position - startSRP.position;
    // The stored velocity comes from the whole displacement, and so replaces the one swimming has
    // set. A zero step gives zero velocity instead of a division by zero.
    setActorVelocity(h > 0.0f ? disp / h : ePoint3(0.0f));
    speed = xyLength(velocity());
    return disp;
}

void eWalkingPhysics::plotWalk(float distance, float h, float stickScale) const
{
    const float mv = maxVelocityXY != 0.0f ? maxVelocityXY : 1.0f;
    g_application.userPName = "20.f*_velocityXY/_maxVelocityXY";
    g_application.userPData = 20.0f * speed / mv;
    g_application.userYName = "20.f*distance/(dt*_maxVelocityXY)";
    g_application.userYData = h > 0.0f ? 20.0f * distance / (h * mv) : 0.0f;
    g_application.userWName = "20.f*stickScale";
    g_application.userWData = 20.0f * stickScale;
}

ePoint3 eWalkingPhysics::testPadResponse()
{
    const float h = step();
    ePoint3 s = pad->getLeftStick();
    const float L = s.length();
    // Length and angle are taken from the raw stick, before the shaping below, because the range
    // thresholds refer to the real stick position. Forward is -Y, so (0, -1) gives 0 and (1, 0)
    // gives 90 degrees.
    const float A = std::atan2(s.x, -s.y) * 180.0f / E_PI;
    if (std::fabs(s.y) > 0.9f)
        s.x = 0.0f;
    const float sign = std::fabs(s.x) < 0.001f ? 0.0f : (s.x > 0.0f ? 1.0f : -1.0f);
    // Squaring softens small sideways input and the sign is flipped: 0.5 becomes -0.25.
    s.x = -sign * s.x * s.x;

    bool stop = false;
    velocityRange = eWalkingPhysics_stepRange(velocityRange, L, A, pad->isIdle(), stop);
    ePoint3 v = velocity();
    if (velocityRange == RANGE_BACK)
    {
        s.y = 1.0f;
        if (stop)
            v.x = v.y = 0.0f;
    }
    if (velocityRange == RANGE_FAST)
    {
        // Full forward with limited sideways input keeps the drive within about 40 degrees of
        // straight ahead.
        s.x = clampf(s.x, -0.85f, 0.85f);
        s.y = -1.0f;
    }
    ePoint3 d = (startSRP.rotation * s).normalize();
    float T = 0.0f;
    switch (velocityRange)
    {
    case RANGE_FAST:
        d *= 2.0f;
        T = 12.5f;
        break;
    case RANGE_BACK:
        d *= 0.5f;
        T = 5.0f;
        break;
    case RANGE_SLOW:
        d *= 0.05f;
        T = 0.35f;
        break;
    default:
        break;
    }
    const int n = walkSubSteps(h);
    const ePoint3 g(0.0f, 0.0f, -3.0f);
    // The faster ranges lose excess speed gently, while slow and stand damp it strongly.
    const float k = T > 4.0f ? 0.025f : 0.4f;
    const float dt = h / float(n);
    for (int i = 0; i < n; ++i)
    {
        if (T > 0.1f)
        {
            const float c = d.length() / (T * T);
            const float q = v.x * v.x + v.y * v.y;
            // Well above the target speed the drive is dropped and plain damping takes over. Below
            // that, drag grows with the square of the speed: for RANGE_FAST it is 0.5 at 6.25 and
            // equals the drive of 2 at 12.5.
            if (eSqrt(q) > 1.05f * T)
                v += (g - v * k) * dt;
            else
                v += (g + d - v.normalize() * (c * q)) * dt;
        }
        else
        {
            // Standing stops horizontal motion at once, but the fall continues, approaching -7.5,
            // where 0.4 * 7.5 balances the 3 of gravity.
            v.x = v.y = 0.0f;
            v.z += (-3.0f - k * v.z) * dt;
        }
    }
    setActorVelocity(v);
    newSRP.position += v * h;

    eQuat target = startSRP.rotation;
    if (xyLength(v) > 0.001f)
    {
        const ePoint3 l = conj(startSRP.rotation) * v;
        // Mirrors backward motion into the forward half, so drifting back does not spin the
        // character round: a local velocity of (1, 3) gives the heading (1, -3).
        ePoint3 heading = startSRP.rotation * ePoint3(l.x, -std::fabs(l.y), l.z);
        heading.z = 0.0f;
        target = normalised(buildFullQuatFromHeadingVec3D(heading));
        // Backing up faces directly against the motion instead: the same (1, 3) gives (-1, -3).
        if (velocityRange == RANGE_BACK && l.y > 0.001f)
            target = buildFullQuatFromHeadingVec3D(ePoint3(-v.x, -v.y, 0.0f));
    }
    newSRP.rotation = integrateRotation(startSRP.rotation, target);
    const ePoint3 result = newSRP.position - startSRP.position;
    const ePoint3 nn = query.getGroundNormal().normalize();
    // Only the vertical part is taken from the projection onto the ground plane. On flat ground it
    // is zero, so gravity from this step moves the character but does not pile up in the stored
    // velocity.
    const ePoint3 proj = cross(cross(nn, v), nn);
    setActorVelocity(ePoint3(v.x, v.y, proj.z));
    return result;
}

// The first argument is ignored and startSRP.rotation is used. The turn is a damped angular motion
// whose rates live in history, so the body gains and loses turning speed over several steps.
eQuat eWalkingPhysics::integrateRotBiPed(const eQuat&, const eQuat& target)
{
    const float h = step();
    const eQuat start = startSRP.rotation;
    ePoint3 a = computeEulerRPY(normalised(ham(target, conj(start))));
    const ePoint3 v = velocity();
    const ePoint3 l = conj(start) * v;
    const float s = clampf(v.length() / std::max(maxVelocityXY, 2.0f), 0.0f, 1.0f);
    // The floor of 10 keeps the side-slip angles small at low forward speed.
    const float Y = std::max(std::fabs(l.y), 10.0f);
    const float omega = history->yawRate;
    const float delta = 0.25f * s * (std::atan2(l.x - 100.0f * omega, Y) + std::atan2(l.x + 100.0f * omega, Y));
    a.x = normalizeAngle(a.x);
    a.y = normalizeAngle(a.y);
    float tau = rotMomentScale * normalizeAngle(a.z + delta);
    if (isBiPed && isBraking)
    {
        if (xyLength(v) > 0.1f)
        {
            const eQuat head = buildFullQuatFromHeadingVec3D(ePoint3(v.x, v.y, 0.0f));
            tau = computeEulerRPY(normalised(ham(head, conj(start)))).z;
        }
        else
            tau = 0.0f;
    }
    // Limits the turning torque and the rate carried over from the last step, so even a large
    // angle error turns the body gradually.
    tau = clampf(tau, -0.1f, 0.1f);
    history->yawRate = clampf(history->yawRate, -0.15f, 0.15f);
    // With nothing steering, the torque is dropped and the remaining yaw rate dies away through
    // the 0.4 damping below.
    if (!(targetingToLastEnemy || pad->isOutSideDeadZone() || isParachute))
        tau = 0.0f;
    history->yawRate += h * (tau - 0.4f * history->yawRate);
    history->pitchRate += h * (a.y / 10.0f - 0.4f * history->pitchRate);
    history->rollRate += h * (a.x / 10.0f - 0.4f * history->rollRate);
    // The integration runs on the quaternion with w negated, and the return statement negates it
    // back; both changes belong together. Normalising after the step removes the length error of
    // the linear update.
    eQuat q = normalised(eQuat(start.x, start.y, start.z, -start.w));
    const eQuat w = ham(q, eQuat(history->pitchRate, history->rollRate, history->yawRate, 0.0f));
    const float k = 0.5f * h;
    q = normalised(eQuat(q.x + w.x * k, q.y + w.y * k, q.z + w.z * k, q.w + w.w * k));
    return eQuat(q.x, q.y, q.z, -q.w);
}

// Moves position vertically under gravity, buoyancy, drag and a pulse tied to the animation.
// padResponse calls it before adding its own horizontal step.
void eWalkingPhysics::swimming(ePoint3& position)
{
    query.materials().setIfCheckMaterial(kGiraffeWater, false);
    query.materials().setIfTraceMaterial(kGiraffeWater, false);
    ePoint3 v = velocity();
    if (history->groundType == 0 && v.z < 0.0f)
        v.z = 0.0f;
    ePoint3 B(0.0f, 0.0f, 4.5f);
    const ePoint3 G(0.0f, 0.0f, -3.0f);
    // Signed square of the vertical speed, subtracted later, so drag opposes both rising and
    // sinking.
    ePoint3 D(0.0f, 0.0f, 0.01f * v.z * std::fabs(v.z));
    int ct, gt;
    ePoint3 cp, cn, gp, gn;
    if (!doNotMove)
    {
        history->checkVerticalBounding(ct, cp, cn, gt, gp, gn, position, nullptr, nullptr);
        // Swimming goes on only with the water surface at least 50 above the position. Otherwise
        // the actor gets the event and the position is left as it was; with doNotMove this exit is
        // skipped.
        if (!(ct == kGiraffeWater && cp.z - position.z >= 50.0f))
        {
            if (actor)
                sendv(actor, "swimOutOfWater");
            setActorVelocity(v);
            return;
        }
    }
    else
        history->checkVerticalBoundingForTracker(ct, cp, gt, gp, position);
    const bool water = ct == kGiraffeWater;
    const float depth = cp.z - position.z;
    if (water && depth < history->actorHeight && history->actorHeight > 0.0f)
    {
        // Partly submerged, buoyancy shrinks with depth. It balances gravity at two thirds of
        // actorHeight, since 4.5 * 2/3 = 3, so the body settles there. Rising drag is increased,
        // which damps bobbing.
        const float rho = depth / history->actorHeight;
        B *= rho;
        if (v.z < 0.0f)
            D *= rho;
        else
            D *= 4.0f * (2.0f - rho * rho);
    }
    ePoint3 F = water ? G + B : ePoint3(0.0f);
    float w = 0.0f, t = 0.0f, len = 0.0f;
    if (animStateTime(t, len))
    {
        // A smooth pulse around the start and end of the animation: it falls from near 1 to 0 over
        // the first 5 frames, passing 0.5 at 2.5, and with a 40-frame state rises again over the
        // last 5.
        if (t > 0.0f && t < 5.0f)
            w = 0.5f * (1.0f + std::cos(E_PI * t / 5.0f));
        else if (t > 35.0f && t < len)
            w = 0.5f * (1.0f + std::cos(E_PI * (t - len) / 5.0f));
    }
    const float stick = pad->getLeftLength();
    F += B * ((stick > 0.1f && !doNotMove ? 0.3f : 0.1f) * w);
    const float h = step();
    const float before = v.z;
    v += F * h;
    v -= D * h;
    // When the vertical speed changes sign within a step it is set to zero, so the swimmer comes
    // to rest instead of jittering around the balance point.
    if ((before > 0.0f && v.z < 0.0f) || (before < 0.0f && v.z > 0.0f))
        v.z = 0.0f;
    // Horizontal drift is applied only in deep water with the stick released. Otherwise just the
    // height changes here, and the horizontal part is left to padResponse.
    if (!doNotMove && stick < 0.1f && depth > history->actorHeight)
        position += v * h;
    else
        position.z += v.z * h;
    setActorVelocity(v);
}
