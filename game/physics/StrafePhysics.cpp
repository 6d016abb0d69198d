/*
 * Turns the left stick into movement and facing for a strafing actor. Each step the ground
 * controller rotates the stick into the actor's frame, derives the move flags, builds a
 * translation there by one of three modes, asks the strafe target on the same actor for a heading,
 * and rotates the translation by the blended result. The jump controller keeps its base class's
 * movement and takes only the heading. Both reach the target through a pointer set up in begin, so
 * begin must run before padResponse. The move flags outlive the step: status queries read them,
 * and the next step compares against them to detect a reversal.
 */
#include "game/physics/StrafePhysics.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "game/input/PadGadget.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The jump variant registers eJumpPhysics::handler because it has no messages or properties of its
// own.
E_TYPE_IMPL(eStrafePhysics, ePhysics, 0x2DFF2, TYPE_CLASS, eStrafePhysics::handler, nullptr, 0)
E_TYPE_IMPL(eStrafeJumpPhysics, eJumpPhysics, 0xA2DFF2, TYPE_CLASS, eJumpPhysics::handler, nullptr, 0)
E_TYPE_IMPL(eStrafeTarget, Gadget, 0xBA2DFF2, TYPE_CLASS, eStrafeTarget::handler, nullptr, 0)

namespace
{
const float kDegrees = 57.29578f;

// Brings an angle in degrees into [0, 360).
float wrap360(float a)
{
    // fmod keeps the sign of its input, so -30 stays -30 and the next line lifts it to 330.
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

eStrafeTarget* asTarget(eObject* self)
{
    return static_cast<eStrafeTarget*>(static_cast<Gadget*>(self));
}

// "strafe_center": the thrower hands over the object to face (or nothing
// when it drops its target).
int onStrafeCenter(eObject* self, eMsg* msg)
{
    // A message of another type, a null reference or an object that is not a Gadget ends up as
    // null here and clears the current centre.
    eRefCounter* c = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    asTarget(self)->setCenter(c && c->instanceOf(&Gadget::_TypeInfo) ? static_cast<Gadget*>(c) : nullptr);
    return -1;
}
} // namespace

eQuat strafeYawQuat(float degrees)
{
    // The factor is 65536/360, so 90 degrees gives 16384 units. Halving gives 8192, which is the
    // quarter-pi half angle a quaternion needs. The unsigned shift and the mask also wrap negative
    // angles: -90 becomes 24576 units, a half angle of 135 degrees, which is the same rotation as
    // 270.
    const int32_t a = eFloatToInt(degrees * 182.04445f);
    const unsigned int units = (uint32_t(a) >> 1) & 0x7FFFu;
    const float half = float(units) * (2.0f * E_PI / 65536.0f);
    return eQuat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// ---------------------------------------------------------------------------
// eStrafeTarget

eStrafeTarget::eStrafeTarget()
    : rotation(0.0f, 0.0f, 0.0f, 1.0f), active(false), constrain(true), actorYawStep(90.0f)
{
}

eStrafeTarget::~eStrafeTarget() = default;

int eStrafeTarget::handler(eObject* self, eMsg* msg)
{
    // Enumeration is handled before self is tested because it needs only member offsets and
    // defaults, not an instance.
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumMsg("acquireRotation", nullptr);
            e->enumMsg("activate", nullptr);
            e->enumMsg("deactivate", nullptr);
            e->enumStatus("isActive", nullptr);
            e->enumAutoBProp3("constrain", E_OFFSETOF(eStrafeTarget, constrain), true);
            e->enumAutoFProp3("actorYawStep", E_OFFSETOF(eStrafeTarget, actorYawStep), 90.0f);
            // The centre arrives as a gadget; any gadget with an actor will do.
            e->enumListener3("strafe_center", &onStrafeCenter, &Gadget::_TypeInfo);
        }
        return Gadget::handler(self, msg);
    }
    if (!self)
        return Gadget::handler(self, msg);
    eStrafeTarget* t = asTarget(self);
    // Stores the present world heading, which getStrafeRotation returns while it is unconstrained
    // and has no usable centre.
    if (msg->equals("acquireRotation"))
    {
        if (t->actor)
            t->rotation = t->actor->worldSRP.rotation;
        return 1;
    }
    // The flag is only reported through isActive; getStrafeRotation does not read it.
    if (msg->equals("activate"))
    {
        t->active = true;
        return 1;
    }
    if (msg->equals("deactivate"))
    {
        t->active = false;
        return 1;
    }
    return Gadget::handler(self, msg);
}

void eStrafeTarget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
}

void eStrafeTarget::end(Actor* a, State* s)
{
    center = nullptr;
    Gadget::end(a, s);
}

int eStrafeTarget::getStatus(const eString& name, eObject* argument)
{
    if (name == "isActive")
        return active;
    return Gadget::getStatus(name, argument);
}

void eStrafeTarget::restart()
{
    Gadget::restart();
    center = nullptr;
    active = false;
}

// A set constrain flag takes precedence over any centre. Otherwise the turn starts from the
// actor's real heading, not from the stored rotation, so the limit holds even if something else
// has turned the actor. The result is stored, and that heading is kept once the centre is gone.
eQuat eStrafeTarget::getStrafeRotation(float dt)
{
    if (constrain)
        return actor ? actor->getInitialRot() : rotation;
    Gadget* c = center.get();
    if (!c || !c->actor || !actor)
        return rotation;
    // The actor's forward axis is -y. Only x and y enter the yaws, so a height difference to the
    // centre never tilts the actor.
    const ePoint3 f = actor->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    const ePoint3 v = c->actor->worldSRP.position - actor->worldSRP.position;
    const float yawNow = kDegrees * std::atan2(f.x, f.y) + 180.0f;
    const float yawGoal = kDegrees * std::atan2(v.x, v.y) + 180.0f;
    // Both yaws lie within 0 to 360, so one correction is enough to get the shorter way round.
    // From 350 to 10 the difference is -340, which becomes +20. With actorYawStep 90 and dt 0.1
    // the limit is 9, giving a heading of 359.
    float d = yawGoal - yawNow;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    const float limit = actorYawStep * dt;
    d = clampf(d, -limit, limit);
    rotation = strafeYawQuat(yawNow + d);
    return rotation;
}

// ---------------------------------------------------------------------------
// eStrafePhysics

eStrafePhysics::eStrafePhysics()
    : useDummy(true), moveFlags(0), velocity(15.0f), floatVelocity(2.0f), strafeTarget(nullptr),
      useFluentMode(false), moveYaw(0.0f), directionYawVel(3.0f), dirChanged(false), dirChangedTime(0.0f),
      dirChangedMaxTime(10.0f), targetingRotInterpFactor(0.15f)
{
}

eStrafePhysics::~eStrafePhysics() = default;

int eStrafePhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("useDummy", E_OFFSETOF(eStrafePhysics, useDummy), true);
        e->enumAutoFProp3("velocity", E_OFFSETOF(eStrafePhysics, velocity), 15.0f);
        e->enumAutoFProp3("floatVelocity", E_OFFSETOF(eStrafePhysics, floatVelocity), 2.0f);
        e->enumAutoBProp3("useFluentMode", E_OFFSETOF(eStrafePhysics, useFluentMode), false);
        e->enumAutoFProp3("directionYawVel", E_OFFSETOF(eStrafePhysics, directionYawVel), 3.0f);
        e->enumAutoFProp3("dirChangedMaxTime", E_OFFSETOF(eStrafePhysics, dirChangedMaxTime), 10.0f);
        e->enumAutoFProp3("targetingRotInterpFactor", E_OFFSETOF(eStrafePhysics, targetingRotInterpFactor), 0.15f);
        e->enumStatus("moveForward", nullptr);
        e->enumStatus("moveBackward", nullptr);
        e->enumStatus("moveLeft", nullptr);
        e->enumStatus("moveRight", nullptr);
        e->enumStatus("moveStandby", nullptr);
    }
    return ePhysics::handler(self, msg);
}

void eStrafePhysics::begin(Actor* a, State* s)
{
    ePhysics::begin(a, s);
    // The pointer is borrowed from the actor and cleared in end. The actor must own an
    // eStrafeTarget, since padResponse takes its heading from it on every step.
    strafeTarget = a ? static_cast<eStrafeTarget*>(a->findGadget(&eStrafeTarget::_TypeInfo)) : nullptr;
    if (!strafeTarget)
        error("no eStrafeTarget found.");
    // Starting from standby makes the first stick push count as a change of direction in fluent
    // mode.
    moveFlags = 0;
}

void eStrafePhysics::end(Actor* a, State* s)
{
    strafeTarget = nullptr;
    ePhysics::end(a, s);
}

// The answers describe the last padResponse, relative to the character and not to the screen. On a
// diagonal only the sideways direction is reported.
int eStrafePhysics::getStatus(const eString& name, eObject* argument)
{
    if (name == "moveForward")
        return (moveFlags & MOVE_FORWARD) != 0;
    if (name == "moveBackward")
        return (moveFlags & MOVE_BACKWARD) != 0;
    if (name == "moveLeft")
        return (moveFlags & MOVE_LEFT) != 0;
    if (name == "moveRight")
        return (moveFlags & MOVE_RIGHT) != 0;
    if (name == "moveStandby")
        return moveFlags == 0;
    return ePhysics::getStatus(name, argument);
}

void eStrafePhysics::restart()
{
    ePhysics::restart();
    acquireActorYaw();
    dirChanged = false;
    dirChangedTime = 0.0f;
}

void eStrafePhysics::acquireActorYaw()
{
    if (!actor)
        return;
    const ePoint3 u = actor->localSRP.rotation * ePoint3(0.0f, 1.0f, 0.0f);
    moveYaw = std::atan2(u.x, u.y) * kDegrees;
}

float eStrafePhysics::computeStickYaw() const
{
    const ePoint3& s = pad->getLeftStick();
    // Negative stick y is forward, so forward gives 0 degrees and right gives 90.
    return std::atan2(s.x, -s.y) * kDegrees;
}

ePoint3 eStrafePhysics::computeFulentTranslation(float dt)
{
    if (!pad->isOutSideDeadZone())
        return ePoint3(0.0f);
    // Speed builds up with the time since the last change of direction: 5 out of a
    // dirChangedMaxTime of 10 gives k = 0.5. A maximum of zero or less skips the ramp and avoids
    // the division.
    const float k = dirChangedMaxTime > 0.0f ? clampf(dirChangedTime / dirChangedMaxTime, 0.0f, 1.0f) : 1.0f;
    const float speed = velocity * ease(k, 0.5f, 0.5f);
    const ePoint3 v(0.0f, -speed * dt, 0.0f);
    // The previous call may have pushed moveYaw past either end of the range. With both angles in
    // [0, 360), one correction below finds the shorter turn.
    moveYaw = wrap360(moveYaw);
    float d = wrap360(computeStickYaw()) - moveYaw;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    // With directionYawVel 3 and dt 1, a stick 20 degrees away moves the direction by only 3.
    const float limit = directionYawVel * dt;
    moveYaw += clampf(d, -limit, limit);
    return strafeYawQuat(moveYaw) * v;
}

ePoint3 eStrafePhysics::padResponse()
{
    const float dt = step();
    // 1. The stick in the character's frame.
    const ePoint3 stick = pad->getLeftStick();
    const ePoint3 c = pad->cameraDir;
    const float yaw = computeYaw(actor->localSRP.rotation);
    // Removes the camera's direction and applies the character's yaw. For a camera looking along
    // -y the bracket is a full turn, so at yaw 0 the stick stays unchanged.
    const ePoint3 turned = rotateZ(ePoint3(stick.x, stick.y, 0.0f), yaw - (E_PI + std::atan2(c.x, c.y)));
    const float sx = turned.x, sy = turned.y;

    // 2. The move directions.
    const unsigned int prevFlags = moveFlags;
    moveFlags = 0;
    if (pad->isOutSideDeadZone())
    {
        const float dz = pad->getDeadZone();
        if (sx > dz)
            moveFlags |= MOVE_RIGHT;
        if (sx < -dz)
            moveFlags |= MOVE_LEFT;
        if (sy < -dz)
            moveFlags |= MOVE_FORWARD;
        if (sy > dz)
            moveFlags |= MOVE_BACKWARD;
    }

    // 3. Sideways wins; forward and backward become a slow drift.
    float drift = 0.0f;
    // Left with forward is 4 | 1 = 5 and is reduced to 4. The forward part survives only as drift,
    // which keeps the sign and size of sy.
    if ((moveFlags & (MOVE_LEFT | MOVE_RIGHT)) && (moveFlags & (MOVE_FORWARD | MOVE_BACKWARD)))
    {
        moveFlags &= ~(MOVE_FORWARD | MOVE_BACKWARD);
        drift = sy;
    }

    // 4. The translation in the character's frame.
    ePoint3 t(0.0f);
    if (useFluentMode)
    {
        dirChangedTime += dt;
        const unsigned int both = prevFlags | moveFlags;
        // The union of the old and new flags holds both opposites exactly when the stick has
        // reversed: forward (1) then backward (2) gives 3. Forward to left is no reversal, so the
        // speed ramp goes on and the direction turns gradually.
        dirChanged = ((both & MOVE_FORWARD) && (both & MOVE_BACKWARD)) || ((both & MOVE_LEFT) && (both & MOVE_RIGHT)) ||
                     (prevFlags == 0 && moveFlags != 0);
        if (dirChanged)
        {
            // Both resets must precede the call below, so that the new direction starts at once
            // and at the bottom of the speed ramp.
            dirChangedTime = 0.0f;
            moveYaw = computeStickYaw();
        }
        t = computeFulentTranslation(dt);
    }
    else if (useDummy)
        t = rootDelta.position * newSRP.scale;
    else
    {
        // Only the sign of each axis counts. In the character's frame right is -x and forward is
        // -y.
        if (sx > 0.0f)
            t.x -= velocity;
        if (sx < 0.0f)
            t.x += velocity;
        if (sy > 0.0f)
            t.y += velocity;
        if (sy < 0.0f)
            t.y -= velocity;
        // A diagonal has length velocity times the square root of 2, about 21.2 for 15. Scaling it
        // back to 15 keeps diagonals no faster than straight moves.
        const float len = t.length();
        if (len != 0.0f)
            t = t / len * std::min(len, velocity) * dt;
    }

    // 5. The drift and the pad's movement rate.
    t.y += drift * floatVelocity * dt;
    // Applied after the drift so that the pad's rate scales both parts.
    t = t * pad->movementRate;

    // 6. The heading.
    const eQuat q = strafeTarget->getStrafeRotation(dt);
    eQuat r;
    // The factor applies per step and is not scaled by dt. At 0.15, a target heading 9 degrees
    // away turns the character by 1.35.
    r.slerp(startSRP.rotation, q, targetingRotInterpFactor);
    newSRP.rotation = r;

    // 7. The world translation.
    const ePoint3 w = r * t;
    // The translation is turned by the new heading, not the starting one, so movement and facing
    // agree at the end of the step.
    newSRP.position = startSRP.position + w;
    setActorVelocity(dt > 0.0f ? w / dt : ePoint3(0.0f));
    return w;
}

// ---------------------------------------------------------------------------
// eStrafeJumpPhysics

eStrafeJumpPhysics::eStrafeJumpPhysics() = default;
eStrafeJumpPhysics::~eStrafeJumpPhysics() = default;

void eStrafeJumpPhysics::begin(Actor* a, State* s)
{
    // The strafeTarget tested below is inherited, so the base class must begin first.
    eJumpPhysics::begin(a, s);
    if (!strafeTarget)
        error("no eStrafeTarget found.");
}

ePoint3 eStrafeJumpPhysics::padResponse()
{
    // The base runs first because the next line replaces the rotation in newSRP. There is no
    // blending here, so when facing a centre the turn is limited by actorYawStep alone. The base's
    // translation is returned unchanged.
    const ePoint3 d = eJumpPhysics::padResponse();
    newSRP.rotation = strafeTarget->getStrafeRotation(step());
    return d;
}
