/*
 * Turns a "throw" message into a launch velocity and then flies the actor as a rigid body, or
 * leaves the motion to the base class when useRigidBodyDynamics is off. Messages from the script
 * or the thrower first store who throws, from where and at what; throwObject then picks a
 * direction, aims it, gives it a speed and hands the result to initialConditions. That step moves
 * the launch into the body's own frame and builds the mass matrices the flight hooks work with.
 * From then on calcLoads fills bodyLoad, integrate advances bodyVelocity, bodyAngVelocity and
 * bodyOrientation from it, and responseCollision changes the same velocities on impact.
 * CurrentCircularAngle is shared by all instances, so that the objects of one volley fan out.
 */
#include "game/combat/thrown/ThrowableObject.h"

#include "engine/core/Log.h"

#include "game/ai/enemies/ActorHelpers.h"
#include "engine/app/Application.h"
#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/combat/thrown/EggTarget.h"
#include "game/combat/thrown/Rk4.h"
#include "game/physics/History.h"
#include "game/shell/GameApplication.h"
#include "engine/script/gadgets/ValueGadgets.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

E_TYPE_IMPL(eThrowableObject, eSphereBasedPhysics, 0xfac1f2, TYPE_CLASS, eThrowableObject::handler, nullptr, 0)

float eThrowableObject::CurrentCircularAngle = 0.0f;

namespace
{
const float kPi = 3.14159265358979f;

float len(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float dot(const ePoint3& a, const ePoint3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// False if a component is infinite or NaN.
bool finite(const ePoint3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// A zero quaternion comes back unchanged instead of being divided by zero. One with a NaN does
// too, because l > 0 is then false, so integrate can still detect it.
eQuat normalized(const eQuat& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return l > 0.0f ? eQuat(q.x / l, q.y / l, q.z / l, q.w / l) : q;
}
// Multiplies a 3x3 matrix stored row by row with a column vector.
ePoint3 mul3(const float* m, const ePoint3& v)
{
    return ePoint3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                   m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

Actor* firstPlayer()
{
    return theMPGame.numViewports > 0 ? theMPGame.getPlayer(0) : nullptr;
}

// Shared body of the reference listeners. A message that carries no reference reaches f as null,
// so each f has to accept null; the result is -1 whatever f did.
template <class F>
int onValue(eObject* self, eMsg* msg, F f)
{
    eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->getParam() : nullptr;
    f(static_cast<eThrowableObject*>(static_cast<Gadget*>(self)), v);
    return -1;
}

// A null or a reference of another type clears the target, and the next single-player autotargeted
// throw then flies straight ahead.
int onAimTo(eObject* self, eMsg* msg)
{
    return onValue(self, msg, [](eThrowableObject* g, eRefCounter* v) {
        g->aimTarget = v && v->instanceOf(&eEggTarget::_TypeInfo) ? static_cast<eEggTarget*>(v) : nullptr;
    });
}
int onEagle(eObject* self, eMsg* msg)
{
    return onValue(self, msg, [](eThrowableObject* g, eRefCounter* v) {
        g->setThrower(v && v->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(v) : nullptr);
    });
}
// Anything but a transform arrives in setPosition as null, which leaves the last start position in
// place.
int onPosition(eObject* self, eMsg* msg)
{
    return onValue(self, msg, [](eThrowableObject* g, eRefCounter* v) {
        g->setPosition(v && v->instanceOf(&eTransform::_TypeInfo) ? static_cast<eTransform*>(v) : nullptr);
    });
}
// The old value stays when the message yields no number. powerL is the horizontal distance and
// powerZ the height difference that launchSpeed aims for.
int onPowerL(eObject* self, eMsg* msg)
{
    float f = 0.0f;
    if (eGetMessageNumber(msg, f))
        static_cast<eThrowableObject*>(static_cast<Gadget*>(self))->powerL = f;
    return -1;
}
int onPowerZ(eObject* self, eMsg* msg)
{
    float f = 0.0f;
    if (eGetMessageNumber(msg, f))
        static_cast<eThrowableObject*>(static_cast<Gadget*>(self))->powerZ = f;
    return -1;
}
int onNumThrowed(eObject* self, eMsg* msg)
{
    float f = 0.0f;
    if (eGetMessageNumber(msg, f))
        static_cast<eThrowableObject*>(static_cast<Gadget*>(self))->setNumThrowed(f);
    return -1;
}
} // namespace

eThrowableObject::eThrowableObject()
    : autoTargetingRange(0.0f), enableAutotargetingAtStart(false), enableDirRandomRot(false),
      useHeroRotationAsForceVector(false), inheritThrowerVelocity(false), baseThrowVector(0.0f), thrower(nullptr),
      forcedRotationAxis(0.0f), forceRotationAxis(false), powerScaleMaxDist(0.0f), powerScaleFactor(0.0f),
      scalePower(false), targetZRange(0.0f), heroForceVector(false), touchActor(nullptr), aimTarget(nullptr),
      useRigidBodyDynamics(false), autoSetInertia(false), throwStartPosition(0.0f),
      throwRotation(eQuat::identityQuat), initialAngVelocity(0.0f), bodyVelocity(0.0f), bodyAngVelocity(0.0f),
      mass(0.0f), centerGravity(0.0f), IxCG(0.0f), IyCG(0.0f), IzCG(0.0f), IxyCG(0.0f), IxzCG(0.0f), IyzCG(0.0f),
      bodyOrientation(eQuat::identityQuat), collisionDumpCoefficient(0.0f), crashed(false), powerL(0.0f),
      powerZ(0.0f), timeToGetTarget(0.0f), calculateVelocityPower(false), isControlledByThrower(false),
      canAlignRotToVel(false), landAt45Angle(false), aimToLeader(false), heightAimOnLeader(0.0f),
      setVelocityInAimToLeader(false), aimed(false), circularStep(0.0f), enableCircularThrow(false),
      homingTarget(nullptr), homingStopped(false), continueTargeting(false)
{
    // Until computeInertiaTensor has run, the zero matrices make every velocity derivative zero,
    // so a step taken before the first throw leaves the body velocities as they are.
    std::memset(bodyLoad, 0, sizeof bodyLoad);
    std::memset(massMatrix, 0, sizeof massMatrix);
    std::memset(invMassMatrix, 0, sizeof invMassMatrix);
    std::memset(invInertia, 0, sizeof invInertia);
}

// Answers 1 for the messages it handles itself and -1 for "touch"; the rest goes to the base
// handler. "enum" goes on to the base as well, so that the inherited properties are listed after
// these.
int eThrowableObject::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eThrowableObject T;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumAutoBProp3("enableCircularThrow", E_OFFSETOF(T, enableCircularThrow), false);
            e->enumAutoFProp3("baseThrowVector.x", E_OFFSETOF(T, baseThrowVector.x), 0.0f);
            e->enumAutoFProp3("baseThrowVector.y", E_OFFSETOF(T, baseThrowVector.y), -1.0f);
            e->enumAutoFProp3("baseThrowVector.z", E_OFFSETOF(T, baseThrowVector.z), 0.5f);
            e->enumAutoFProp3("forcedRotationAxis.x", E_OFFSETOF(T, forcedRotationAxis.x), 0.0f);
            e->enumAutoFProp3("forcedRotationAxis.y", E_OFFSETOF(T, forcedRotationAxis.y), 1.0f);
            e->enumAutoFProp3("forcedRotationAxis.z", E_OFFSETOF(T, forcedRotationAxis.z), 0.0f);
            e->enumAutoBProp3("enableAutotargetingAtStart", E_OFFSETOF(T, enableAutotargetingAtStart), true);
            e->enumAutoFProp3("autoTargetingRange", E_OFFSETOF(T, autoTargetingRange), 30.0f);
            e->enumAutoFProp3("timeToGetTarget", E_OFFSETOF(T, timeToGetTarget), 15.0f);
            e->enumAutoBProp3("enableDirRandomRot", E_OFFSETOF(T, enableDirRandomRot), false);
            e->enumAutoBProp3("forceRotationAxis", E_OFFSETOF(T, forceRotationAxis), false);
            e->enumAutoBProp3("canAlignRotToVel", E_OFFSETOF(T, canAlignRotToVel), false);
            e->enumAutoBProp3("landAt45Angle", E_OFFSETOF(T, landAt45Angle), false);
            e->enumAutoBProp3("aimToLeader", E_OFFSETOF(T, aimToLeader), false);
            e->enumAutoFProp3("heightAimOnLeader", E_OFFSETOF(T, heightAimOnLeader), 0.0f);
            e->enumAutoBProp3("setVelocityInAimToLeader", E_OFFSETOF(T, setVelocityInAimToLeader), false);
            e->enumAutoFProp3("powerScaleMaxDist", E_OFFSETOF(T, powerScaleMaxDist), 1000.0f);
            e->enumAutoFProp3("powerScaleFactor", E_OFFSETOF(T, powerScaleFactor), 0.3f);
            e->enumAutoBProp3("scalePower", E_OFFSETOF(T, scalePower), false);
            e->enumMsg("startFlyUp", &eFloat::_TypeInfo);
            e->enumMsg("throw", &eFloat::_TypeInfo);
            e->enumMsg("throw", &Float::_TypeInfo);
            e->enumAutoFProp3("targetZRange", E_OFFSETOF(T, targetZRange), 20.0f);
            e->enumAutoBProp3("heroForceVector", E_OFFSETOF(T, heroForceVector), false);
            e->enumAutoBProp3("useHeroRotationAsForceVector", E_OFFSETOF(T, useHeroRotationAsForceVector), false);
            e->enumAutoBProp3("useRigidBodyDynamics", E_OFFSETOF(T, useRigidBodyDynamics), true);
            e->enumAutoBProp3("inheritThrowerVelocity", E_OFFSETOF(T, inheritThrowerVelocity), true);
            e->enumAutoFProp3("initialAngVelocity.x", E_OFFSETOF(T, initialAngVelocity.x), 0.0f);
            e->enumAutoFProp3("initialAngVelocity.y", E_OFFSETOF(T, initialAngVelocity.y), 0.0f);
            e->enumAutoFProp3("initialAngVelocity.z", E_OFFSETOF(T, initialAngVelocity.z), 0.0f);
            e->enumAutoFProp3("centerGravity.x", E_OFFSETOF(T, centerGravity.x), 0.0f);
            e->enumAutoFProp3("centerGravity.y", E_OFFSETOF(T, centerGravity.y), 0.0f);
            e->enumAutoFProp3("centerGravity.z", E_OFFSETOF(T, centerGravity.z), 0.0f);
            e->enumAutoFProp3("mass", E_OFFSETOF(T, mass), 1.0f);
            e->enumAutoFProp3("IxyCG", E_OFFSETOF(T, IxyCG), 0.0f);
            e->enumAutoFProp3("IxzCG", E_OFFSETOF(T, IxzCG), 0.0f);
            e->enumAutoFProp3("IyzCG", E_OFFSETOF(T, IyzCG), 0.0f);
            e->enumAutoFProp3("IxCG", E_OFFSETOF(T, IxCG), 100.0f);
            e->enumAutoFProp3("IyCG", E_OFFSETOF(T, IyCG), 100.0f);
            e->enumAutoFProp3("IzCG", E_OFFSETOF(T, IzCG), 100.0f);
            e->enumAutoBProp3("autoSetInertia", E_OFFSETOF(T, autoSetInertia), true);
            e->enumAutoBProp3("continueTargeting", E_OFFSETOF(T, continueTargeting), false);
            e->enumAutoFProp3("collisionDumpCoefficient", E_OFFSETOF(T, collisionDumpCoefficient), 0.85f);
            e->enumAutoBProp3("calculateVelocityPower", E_OFFSETOF(T, calculateVelocityPower), false);
            e->enumAutoBProp3("isControlledByThrower", E_OFFSETOF(T, isControlledByThrower), true);
            // The thrower's own messages, also as the gadget's, so that a
            // script without a thrower can aim and place its throw.
            e->enumMsg("aim_to", &eEggTarget::_TypeInfo);
            e->enumMsg("eagle", &Actor::_TypeInfo);
            e->enumMsg("position", &eTransform::_TypeInfo);
        }
        return eSphereBasedPhysics::handler(self, msg);
    }
    eThrowableObject* g = self ? static_cast<eThrowableObject*>(static_cast<Gadget*>(self)) : nullptr;
    if (g && msg->equals("throw"))
    {
        // Stays 0 when the message carries no number. A plain unaimed throw then has no speed,
        // while the aimed ones use a power of at least 1 or a fixed flight time.
        float power = 0.0f;
        eGetMessageNumber(msg, power);
        g->throwObject(power);
        return 1;
    }
    if (g && msg->equals("startFlyUp"))
    {
        float s = 0.0f;
        eGetMessageNumber(msg, s);
        // Starts the motion straight up without throwObject, so it needs no thrower and no aiming
        // takes place.
        g->velocity = ePoint3(0.0f, 0.0f, s);
        g->active = true;
        g->inWater = g->bobbing = false;
        return 1;
    }
    if (g && msg->equals("aim_to"))
    {
        onAimTo(self, msg);
        return 1;
    }
    if (g && msg->equals("eagle"))
    {
        onEagle(self, msg);
        return 1;
    }
    if (g && msg->equals("position"))
    {
        onPosition(self, msg);
        return 1;
    }
    if (g && msg->equals("touch"))
    {
        g->touch(msg->sender);
        return -1;
    }
    return eSphereBasedPhysics::handler(self, msg);
}

// Remembers only the latest toucher, and a sender that is no actor clears it. throwDirection uses
// it to push the object away from whoever touched it.
void eThrowableObject::touch(eObject* sender)
{
    touchActor = sender && sender->instanceOf(&Actor::_TypeInfo) ? static_cast<Actor*>(sender) : nullptr;
}

// Copies the node's transform at this moment; later movement of the node is not followed. The
// aiming methods measure their distances from this start position, so the message has to arrive
// before the throw.
void eThrowableObject::setPosition(eNode* node)
{
    if (!node || !node->instanceOf(&eTransform::_TypeInfo))
        return;
    eTransform* t = static_cast<eTransform*>(node);
    throwStartPosition = t->worldSRP.position;
    throwRotation = t->worldSRP.rotation;
    if (thrower)
    {
        // With a thrower set, its rotation replaces the node's, and the actor turns at once,
        // before the throw.
        throwRotation = thrower->worldSRP.rotation;
        setActorRot(throwRotation);
    }
}

void eThrowableObject::setNumThrowed(float n)
{
    // A volley of no objects has no step (and 360 / 0 none either).
    if (n > 0.0f)
        circularStep = 360.0f / n;
}

void eThrowableObject::begin(Actor* a, State* s)
{
    eSphereBasedPhysics::begin(a, s);
    // The angle is static, so any gadget that begins sets the fan back to 0 for all of them.
    CurrentCircularAngle = 0.0f;
    if (actor && isControlledByThrower)
    {
        actor->addListener(this, &onAimTo, "aim_to", &eEggTarget::_TypeInfo);
        actor->addListener(this, &onEagle, "eagle", &Actor::_TypeInfo);
        actor->addListener(this, &onPosition, "position", &eTransform::_TypeInfo);
        actor->addListener(this, &onPowerL, "powerL", &eFloat::_TypeInfo);
        actor->addListener(this, &onPowerZ, "powerZ", &eFloat::_TypeInfo);
        // Read once here: switching enableCircularThrow on later adds no listener.
        if (enableCircularThrow)
            actor->addListener(this, &onNumThrowed, "numThrowedEgss", &eFloat::_TypeInfo);
    }
    // The actor counts as its own thrower until an "eagle" message names another. throwObject can
    // therefore run without one, and initialConditions knows by this equality that there is no
    // foreign velocity to inherit.
    thrower = actor;
}

// Drops the target and the homing state, so that a restarted object does not chase the player of
// its last flight. The crashed flag is cleared by the next rigid-body launch in initialConditions.
void eThrowableObject::restart()
{
    eSphereBasedPhysics::restart();
    aimTarget = nullptr;
    bodyVelocity = bodyAngVelocity = ePoint3(0.0f);
    bodyOrientation = eQuat::identityQuat;
    aimed = false;
    throwRotation = eQuat::identityQuat;
    homingStopped = false;
    homingTarget = nullptr;
}

// Multiplies by the transpose of the matrix in localToWorld, so each undoes the other. Both need a
// unit quaternion, which is why the callers normalize first. For a quarter turn about z,
// localToWorld takes (1, 0, 0) to (0, 1, 0) and this one takes it back.
ePoint3 eThrowableObject::worldToLocal(const eQuat& q, ePoint3 p)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return ePoint3((1 - 2 * (y * y + z * z)) * p.x + 2 * (x * y + w * z) * p.y + 2 * (x * z - w * y) * p.z,
                   2 * (x * y - w * z) * p.x + (1 - 2 * (x * x + z * z)) * p.y + 2 * (y * z + w * x) * p.z,
                   2 * (x * z + w * y) * p.x + 2 * (y * z - w * x) * p.y + (1 - 2 * (x * x + y * y)) * p.z);
}

ePoint3 eThrowableObject::localToWorld(const eQuat& q, ePoint3 p)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return ePoint3((1 - 2 * (y * y + z * z)) * p.x + 2 * (x * y - w * z) * p.y + 2 * (x * z + w * y) * p.z,
                   2 * (x * y + w * z) * p.x + (1 - 2 * (x * x + z * z)) * p.y + 2 * (y * z - w * x) * p.z,
                   2 * (x * z - w * y) * p.x + 2 * (y * z + w * x) * p.y + (1 - 2 * (x * x + y * y)) * p.z);
}

// The rigid body rests below a speed of 0.8 and a spin of 0.1 degrees (0.00174533 radians) per
// time unit, both at once. In water it does not count as idle, and neither does a body whose
// velocity is NaN, since the comparisons fail.
bool eThrowableObject::testIdleCondition()
{
    if (!useRigidBodyDynamics)
        return eSphereBasedPhysics::testIdleCondition();
    if (inWater)
        return false;
    return len(bodyVelocity) < 0.8f && len(bodyAngVelocity) < 0.00174533f;
}

// Every machine starts the flight: in a network match the server's flight
// is the one that counts (it reaches the clients by replication), and a
// client runs no flight steps for actors it does not own, so its copy
// only leaves the thrower's hand and follows the server.
void eThrowableObject::throwObject(float power)
{
    if (!thrower || !actor)
        return;
    const bool single = theMPGame.numPlayers <= 1 && theMPGame.activeViewport == eMPGame::SPLIT_SCREEN;
    // Has to come before the aiming: it resets throwRotation to the thrower's rotation, which
    // would otherwise wipe out the heading the aiming methods store there.
    leaveThrowersHand();
    ePoint3 v = throwDirection(single);
    aimed = false;
    // The gravity the launch is computed for: a landing at 45 degrees may
    // change the factor itself, after the launch has been aimed.
    const float g = gravityFactor;
    // Of the three, the first two can deliver a finished velocity and set aimed. The last one only
    // turns v, and may lower power, which it takes by reference so that launchSpeed sees the
    // scaled value.
    if (enableAutotargetingAtStart)
    {
        if (single)
            aimAtEggTarget(v, power, g);
        else if (continueTargeting)
            aimAtPlayerAhead(v, power, g);
        else
            turnToPlayerInSight(v, power);
    }
    // An unaimed v is only a direction, and launchSpeed reads its z as the sine of the launch
    // angle. An aimed v already holds the speed and must keep its length.
    if (!aimed)
        v = eSafeNormalize(v);
    launchSpeed(v, power, g);
    // Replaces the velocity found so far, but only if there is a leader; without one the result of
    // launchSpeed stands.
    if (aimToLeader)
        aimAtLeader(v, power, g);
    velocity = v;
    // Comes last because it reads the final velocity, throwRotation, aimed and
    // inheritThrowerVelocity, all of which the steps above may change.
    initialConditions();
}

void eThrowableObject::leaveThrowersHand()
{
    throwRotation = thrower->worldSRP.rotation;
    rollEnergy = 1.0f;
    if (!enableRotation)
    {
        rollAxis = ePoint3(1.0f, 0.0f, 0.0f);
        rollAngle = 0.0f;
        contactOrientation = eQuat::identityQuat;
    }
    // Runs after the reset above, so a forced axis wins even when rotation is disabled.
    if (forceRotationAxis)
    {
        rollAxis = eSafeNormalize(forcedRotationAxis);
        rollAngle = 0.0f;
        Actor* hero = firstPlayer();
        contactOrientation =
            useHeroRotationAsForceVector && hero ? hero->worldSRP.rotation : thrower->worldSRP.rotation;
        setActorRot(contactOrientation);
    }
    // The flight writes the actor's local position, which is its world position only once it no
    // longer follows a parent.
    actor->enableSRPInheritance(false);
    active = true;
    bobbing = inWater = false;
}

// The result need not have unit length; throwObject normalizes it unless an aiming method has
// replaced it with a full velocity.
ePoint3 eThrowableObject::throwDirection(bool single)
{
    ePoint3 v;
    if (enableDirRandomRot)
    {
        float a;
        if (enableCircularThrow)
        {
            // Each throw takes the shared angle and moves it on. With a step of 45 the objects of
            // a volley leave at 0, 45, 90 degrees and so on.
            a = CurrentCircularAngle;
            CurrentCircularAngle += circularStep;
        }
        else
            a = 360.0f * eRnd::ranf();
        // Turns about the world's vertical axis alone; the thrower's rotation plays no part in a
        // random or circular throw.
        v = eQuatFromDegrees(ePoint3(0.0f, 0.0f, 1.0f), a) * baseThrowVector;
    }
    else
    {
        Actor* hero = firstPlayer();
        const eQuat r = useHeroRotationAsForceVector && hero ? hero->worldSRP.rotation : thrower->worldSRP.rotation;
        v = r * baseThrowVector;
    }
    if (heroForceVector)
    {
        Actor* hero = firstPlayer();
        if (single && hero)
            v = thrower->worldSRP.position - hero->worldSRP.position;
        else
        {
            if (!touchActor)
                error("_touchActor not set !");
            v = thrower->worldSRP.position - touchActor->worldSRP.position;
        }
        // Keeps only the horizontal direction away from the hero or the toucher, then tilts it up
        // to a slope of 0.3, about 17 degrees. If both stand at the same spot the flat part is
        // zero and the throw goes straight up.
        v.z = 0.0f;
        v = eSafeNormalize(v);
        v.z = 0.3f;
        v = eSafeNormalize(v);
    }
    return v;
}

// Solves the parabola from the start position to the target with a horizontal speed equal to
// power. In time T = L / s gravity costs g * T / 2 of the mean climb rate, so that much is added
// to d.z / T. With L = 100, s = 50, d.z = 20 and g = 10, T is 2 and v.z is 10 + 10 = 20; after 2
// units the height is 40 - 20 = 20.
void eThrowableObject::aimAtEggTarget(ePoint3& v, float power, float g)
{
    // Keeps calcLoads from steering the object in flight: the parabola computed here has to be
    // left alone.
    continueTargeting = false;
    if (!aimTarget)
    {
        // The power set here is lost when throwObject normalizes the unaimed vector, and
        // launchSpeed applies it again, so it counts once.
        v = eSafeNormalize(throwRotation * baseThrowVector) * power;
        inheritThrowerVelocity = true;
        return;
    }
    inheritThrowerVelocity = false;
    aimed = true;
    const ePoint3 d = aimTarget->getTargetPos() - throwStartPosition;
    // At least 1, so that the flight time below stays finite at zero power.
    const float s = power > 1.0f ? power : 1.0f;
    const float L = length2D(d);
    if (L > 0.1f)
    {
        const float T = L / s;
        v = ePoint3(d.x / T, d.y / T, d.z * s / L + g * L / (2.0f * s));
    }
    else
        v = eSafeNormalize(d) * std::sqrt(2.0f * g * std::fabs(d.z));
    // A vertical throw has no heading, so the earlier rotation is kept.
    if (length2D(v) > 0.001f)
        throwRotation = buildFullQuatFromHeadingVec3D(v);
    setActorRot(throwRotation);
}

// Throws at the spot where the player will be after a fixed flight of 5 time units. The first
// player who qualifies ends the search; one who does not leaves a straight throw in v. With no
// candidate at all, v keeps the direction it came with.
void eThrowableObject::aimAtPlayerAhead(ePoint3& v, float power, float g)
{
    for (int i = 0; i < theMPGame.numViewports; ++i)
    {
        Actor* H = theMPGame.getPlayer(i);
        if (!H || H == thrower || !H->isEnabled())
            continue;
        homingStopped = false;
        ePoint3 d = H->localSRP.position - throwStartPosition;
        const ePoint3 f = thrower->worldSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
        // The actor's forward is its local -y. A dot product above 0.5 means the player is within
        // 60 degrees of it.
        if (dot(f, eSafeNormalize(d)) > 0.5f && len(d) < 6000.0f)
        {
            aimed = true;
            inheritThrowerVelocity = false;
            // calcLoads steers towards this actor during the flight, as long as aimed and
            // continueTargeting hold.
            homingTarget = H;
            const float delta = eScene::current() ? eScene::current()->anim.getDelta() : 0.0f;
            // The player's velocity from the last frame's movement, or zero when no time has
            // passed. A step of 0.5 in 0.1 time units is a speed of 5, so the aim point lies 25
            // ahead.
            const ePoint3 u =
                delta != 0.0f ? (H->worldSRP.position - H->prevWorldSRP.position) * (1.0f / delta) : ePoint3(0.0f);
            d = H->worldSRP.position + u * 5.0f - throwStartPosition;
            const float L = length2D(d);
            if (L > 0.1f)
                v = ePoint3(d.x / 5.0f, d.y / 5.0f, d.z / 5.0f + 2.5f * g);
            else
                v = eSafeNormalize(d) * std::sqrt(2.0f * g * std::fabs(d.z));
            if (length2D(v) > 0.001f)
            {
                throwRotation = buildFullQuatFromHeadingVec3D(v);
                setActorRot(throwRotation);
            }
            informationf("%f   %f", double(L), double(L / 5.0f));
            return;
        }
        v = eSafeNormalize(thrower->worldSRP.rotation * baseThrowVector) * power;
    }
}

// Leaves aimed false on purpose of the later steps: v becomes a flat direction to the player, and
// launchSpeed still gives it its length.
void eThrowableObject::turnToPlayerInSight(ePoint3& v, float& power)
{
    for (int i = 0; i < theMPGame.numViewports; ++i)
    {
        Actor* H = theMPGame.getPlayer(i);
        if (!H || H == thrower || !H->isEnabled())
            continue;
        if (!checkIfActorInCone(thrower, H, autoTargetingRange, nullptr, targetZRange))
            continue;
        const ePoint3 from = thrower->worldSRP.position + ePoint3(0.0f, 0.0f, 64.0f);
        const ePoint3 to = H->worldSRP.position + ePoint3(0.0f, 0.0f, 64.0f);
        eClosestDistanceTracer tracer(0x38);
        // A trace as long as the whole way, within 1 unit, means that nothing stands between the
        // two. A thrower without a collision box skips the trace and counts as having a clear
        // view.
        const float traced = thrower->getALBox() ? tracer.perform(thrower->getALBox(), from, to) : len(to - from);
        if (std::fabs(traced - len(to - from)) < 1.0f)
        {
            v = H->worldSRP.position - thrower->worldSRP.position;
            v.z = 0.0f;
            if (scalePower && powerScaleMaxDist != 0.0f)
            {
                // Weakens short throws in proportion to the horizontal distance. With a maximum of
                // 1000 and a factor of 0.3, a player at 500 gets 0.15 + 0.7 = 0.85 of the power;
                // from 1000 on it stays whole.
                const float r = len(v) / powerScaleMaxDist;
                if (r < 1.0f)
                    power *= powerScaleFactor * r + (1.0f - powerScaleFactor);
            }
        }
        // The first player inside the cone ends the search even when the view is blocked, and v
        // then keeps its direction.
        return;
    }
}

// Without calculateVelocityPower an unaimed direction just gets the length power. Otherwise the
// speed is computed so that the path passes through the point at distance powerL and height
// powerZ.
void eThrowableObject::launchSpeed(ePoint3& v, float power, float g)
{
    if (!calculateVelocityPower)
    {
        if (!aimed)
            v = eSafeNormalize(v) * power;
        return;
    }
    const float L = powerL, Z = powerZ;
    // Cosine of the launch angle, for a unit v. The fmax keeps rounding from putting a negative
    // number under the root.
    const float c = std::sqrt(std::fmax(0.0f, 1.0f - v.z * v.z));
    float s;
    if (c > 1e-6f)
        s = std::sqrt(g * L * L / (2.0f * c * (L * v.z - Z * c)));
    else
        s = std::sqrt(2.0f * g * std::fabs(Z));
    if (!landAt45Angle)
    {
        v = v * s;
        return;
    }
    if (L + Z > 0.0f)
    {
        // Chosen so that the object comes down at 45 degrees, its fall speed at the target equal
        // to vh. With L = 100, Z = 20 and g = 10, vh is 20.4, T is 4.9 and v.z is 28.6; on arrival
        // it is 28.6 - 49.0 = -20.4.
        const float vh = std::sqrt(g * L * L / (2.0f * (L + Z)));
        const float T = L / vh;
        v.x *= vh / c;
        v.y *= vh / c;
        v.z = Z / T + g * T / 2.0f;
    }
    else
    {
        const float T = s / 10.0f;
        v.x *= 10.0f / c;
        v.y *= 10.0f / c;
        v.z = (2.0f * Z + 10.0f * T) / T;
        gravityFactor = 2.0f * (10.0f * T + Z) / (T * T);
    }
}

// Aims at the game's hero, or at the application's observer when there is no hero. powerL, powerZ
// and throwRotation are overwritten with the values for this target.
void eThrowableObject::aimAtLeader(ePoint3& v, float power, float g)
{
    eGameApplication* app = dynamic_cast<eGameApplication*>(eApplication::_Current);
    eTransform* leader = app && app->getHero()
                             ? static_cast<eTransform*>(app->getHero())
                             : (eApplication::_Current ? eApplication::_Current->getObserver() : nullptr);
    if (!leader)
        return;
    const ePoint3 aim = leader->localSRP.position + leader->localSRP.rotation * ePoint3(0.0f, 0.0f, heightAimOnLeader);
    const ePoint3 d = aim - throwStartPosition;
    v = eSafeNormalize(d);
    powerZ = d.z;
    if (length2D(v) > 0.001f)
        throwRotation = buildFullQuatFromHeadingVec3D(v);
    setActorRot(throwRotation);
    powerL = length2D(d);
    const float c = std::sqrt(std::fmax(0.0f, 1.0f - v.z * v.z));
    // Derives the time from the power, so that power becomes the horizontal speed: 300 units at 60
    // take 5. Otherwise timeToGetTarget sets the pace and has to be above zero.
    if (setVelocityInAimToLeader)
        timeToGetTarget = powerL / (power > 1.0f ? power : 1.0f);
    const float T = timeToGetTarget;
    if (c > 1e-6f)
    {
        // The tangent of this angle times vh is powerZ / T + g * T / 2, the climb rate of the
        // parabola. With powerL = 300, powerZ = 20, T = 5 and g = 10 it gives 60 * 145 / 300 = 29.
        const float th = std::atan((powerZ + g * T * T / 2.0f) / powerL);
        const float vh = powerL / T;
        v = v * (vh / c);
        v.z = vh * std::tan(th);
    }
    else
    {
        powerZ = std::fabs(powerZ);
        v = v * std::sqrt(2.0f * g * powerZ);
    }
}

// Only the rigid body needs this conversion; the base class moves with velocity as it stands.
void eThrowableObject::initialConditions()
{
    if (!useRigidBodyDynamics)
        return;
    ePoint3 u(0.0f);
    if (inheritThrowerVelocity && thrower && thrower != actor)
    {
        Gadget* found = thrower->findGadget(&eThrowableObject::_TypeInfo);
        if (found)
        {
            eThrowableObject* G = static_cast<eThrowableObject*>(found);
            if (!G->active || G->crashed)
                warningf("WARNING: eThrowableObject in '%s' is %s. _inheritThrowerVelocity skipped...",
                         thrower->getName().c_str(), G->active ? "crashed" : "not active");
            else
                u = throwRotation * G->bodyVelocity;
        }
        else if (thrower->findGadget(&eHistory::_TypeInfo))
            u = ePoint3(thrower->velocity[0], thrower->velocity[1], thrower->velocity[2]);
    }
    crashed = false;
    // From here on the linear and angular velocities are held in the body's frame, where the mass
    // matrices stay constant.
    bodyVelocity = throwRotation.inverse() * (velocity + u);
    bodyAngVelocity = initialAngVelocity * (kPi / 180.0f);
    // bodyVelocity belongs to the actor's origin, while the aimed parabola is meant for the centre
    // of gravity. Taking off the part the spin adds there makes the centre of gravity start with
    // exactly the aimed velocity.
    if (aimed)
        bodyVelocity = bodyVelocity - cross(bodyAngVelocity, centerGravity);
    // Negating w gives the same rotation as the inverse of throwRotation, the sense worldToLocal
    // and localToWorld expect here. integrate flips the sign back before it turns the actor, so
    // the two places must change together.
    bodyOrientation = eQuat(throwRotation.x, throwRotation.y, throwRotation.z, -throwRotation.w);
    computeInertiaTensor();
}

// Builds what the flight and the bounces divide by, once per throw. A change to mass, radius or
// centerGravity during a flight therefore does not reach the stored matrices.
void eThrowableObject::computeInertiaTensor()
{
    const float m = mass, r = radius;
    const ePoint3 c = centerGravity;
    if (autoSetInertia)
    {
        IxyCG = IxzCG = IyzCG = 0.0f;
        // A solid ball has 2/5 * m * r * r about each axis, so a mass of 1 and a radius of 10 give
        // 40 when the centre of gravity is at the origin.
        IxCG = 0.4f * m * r * r + m * (c.y * c.y + c.z * c.z);
        IyCG = 0.4f * m * r * r + m * (c.x * c.x + c.z * c.z);
        IzCG = 0.4f * m * r * r + m * (c.x * c.x + c.y * c.y);
    }
    // The cross product with c as a matrix: cx times p equals c x p.
    const float cx[9] = {0.0f, -c.z, c.y, c.z, 0.0f, -c.x, -c.y, c.x, 0.0f};
    const float J[9] = {IxCG + m * (c.y * c.y + c.z * c.z), -(IxyCG + m * c.x * c.y), -(IxzCG + m * c.x * c.z),
                        -(IxyCG + m * c.x * c.y), IyCG + m * (c.x * c.x + c.z * c.z), -(IyzCG + m * c.y * c.z),
                        -(IxzCG + m * c.x * c.z), -(IyzCG + m * c.y * c.z), IzCG + m * (c.x * c.x + c.y * c.y)};
    // Maps linear and angular velocity at the actor's origin to linear and angular momentum. The
    // off-diagonal blocks couple the two when the centre of gravity lies elsewhere; with c = 0
    // they vanish.
    eMatrix6 M;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            M(i, j) = i == j ? m : 0.0f;
            M(i, j + 3) = -m * cx[3 * i + j];
            M(i + 3, j) = m * cx[3 * i + j];
            M(i + 3, j + 3) = J[3 * i + j];
        }
    std::memcpy(massMatrix, M.m, sizeof massMatrix);
    const float I[9] = {IxCG, -IxyCG, -IxzCG, -IxyCG, IyCG, -IyzCG, -IxzCG, -IyzCG, IzCG};
    const float det = I[0] * (I[4] * I[8] - I[5] * I[7]) - I[1] * (I[3] * I[8] - I[5] * I[6]) +
                      I[2] * (I[3] * I[7] - I[4] * I[6]);
    // Inverts through the adjugate. A determinant of zero, as with a zero radius and no offset,
    // would divide by zero, so the tensor is copied instead; in that case it is all zeros and
    // impacts cause no spin.
    if (det != 0.0f)
    {
        const float adj[9] = {I[4] * I[8] - I[5] * I[7], I[2] * I[7] - I[1] * I[8], I[1] * I[5] - I[2] * I[4],
                              I[5] * I[6] - I[3] * I[8], I[0] * I[8] - I[2] * I[6], I[2] * I[3] - I[0] * I[5],
                              I[3] * I[7] - I[4] * I[6], I[1] * I[6] - I[0] * I[7], I[0] * I[4] - I[1] * I[3]};
        for (int i = 0; i < 9; ++i)
            invInertia[i] = adj[i] / det;
    }
    else
        std::memcpy(invInertia, I, sizeof invInertia);
    eMatrix6 inv;
    invertMatrix6(inv, M);
    std::memcpy(invMassMatrix, inv.m, sizeof invMassMatrix);
}

// Expresses the forces in the body frame for the integrate step that follows. It may also
// overwrite bodyVelocity while the object homes in on a player.
void eThrowableObject::calcLoads(float, float, int)
{
    if (!useRigidBodyDynamics)
        return;
    bodyOrientation = normalized(bodyOrientation);
    const eQuat& q = bodyOrientation;
    const ePoint3 Fw(0.0f, 0.0f, -mass * gravityFactor);
    if (continueTargeting && homingTarget && actor)
    {
        const ePoint3 d1 = homingTarget->prevWorldSRP.position - actor->worldSRP.position;
        const ePoint3 d2 = homingTarget->worldSRP.position - actor->worldSRP.position;
        // Both distances are taken from the object's present position, so the difference is the
        // target's own movement. If it came more than 1 unit nearer in the last frame, say from
        // 100 to 98.5, homing ends for this flight.
        if (len(d2) - len(d1) < -1.0f)
            homingStopped = true;
        if (!homingStopped && aimed)
            bodyVelocity = worldToLocal(q, eSafeNormalize(d2) * 250.0f);
    }
    ePoint3 F = worldToLocal(q, Fw);
    // Weight acts at the centre of gravity but the equations are written about the actor's origin,
    // so an offset centre produces a turning moment.
    ePoint3 Mo = cross(centerGravity, F);
    if (fallInWater)
    {
        const ePoint3 v = bodyVelocity, w = bodyAngVelocity;
        const float v2 = dot(v, v);
        // Drag against the motion that grows with the square of the speed: 4 at a speed of 20. It
        // acts at a point 10 units along the body's y axis, which turns the body, while the last
        // term brakes the spin.
        const ePoint3 D = eSafeNormalize(v) * (-0.01f * v2);
        F = F + D;
        Mo = Mo + cross(ePoint3(0.0f, 10.0f, 0.0f), D) - eSafeNormalize(w) * (0.01f * v2);
    }
    bodyLoad[0] = F.x;
    bodyLoad[1] = F.y;
    bodyLoad[2] = F.z;
    bodyLoad[3] = Mo.x;
    bodyLoad[4] = Mo.y;
    bodyLoad[5] = Mo.z;
}

// Solves the rigid-body equations for the rates of y = (linear, angular velocity). Because the
// body frame turns, the change of momentum has the extra terms top and bottom, taken off the load
// before the inverse mass matrix is applied. bodyLoad stays the same for the whole step.
void eThrowableObject::dynamicEquations6RHS(float* dydt, const float* y, float, void* context)
{
    const eThrowableObject* o = static_cast<const eThrowableObject*>(context);
    const float* M = o->massMatrix;
    float My[6];
    for (int i = 0; i < 6; ++i)
    {
        My[i] = 0.0f;
        for (int j = 0; j < 6; ++j)
            My[i] += M[6 * i + j] * y[j];
    }
    const ePoint3 v(y[0], y[1], y[2]), w(y[3], y[4], y[5]);
    const ePoint3 a(My[0], My[1], My[2]), b(My[3], My[4], My[5]);
    // W M y = ([w]x a, [v]x a + [w]x b).
    const ePoint3 top = cross(w, a);
    const ePoint3 bottom = cross(v, a) + cross(w, b);
    const float rhs[6] = {o->bodyLoad[0] - top.x,    o->bodyLoad[1] - top.y,    o->bodyLoad[2] - top.z,
                          o->bodyLoad[3] - bottom.x, o->bodyLoad[4] - bottom.y, o->bodyLoad[5] - bottom.z};
    const float* Mi = o->invMassMatrix;
    for (int i = 0; i < 6; ++i)
    {
        dydt[i] = 0.0f;
        for (int j = 0; j < 6; ++j)
            dydt[i] += Mi[6 * i + j] * rhs[j];
    }
}

// Rates of y = (orientation, position), with the quaternion rate being half the product of q and
// the spin. The intermediate states of the solver drift from unit length, hence the normalizing
// before q is used.
void eThrowableObject::kinematicEquations7RHS(float* dydt, const float* y, float, void* context)
{
    const eThrowableObject* o = static_cast<const eThrowableObject*>(context);
    const eQuat q = normalized(eQuat(y[0], y[1], y[2], y[3]));
    const eQuat qd = multQuatByVector3(q, o->bodyAngVelocity);
    dydt[0] = 0.5f * qd.x;
    dydt[1] = 0.5f * qd.y;
    dydt[2] = 0.5f * qd.z;
    dydt[3] = 0.5f * qd.w;
    const ePoint3 p = localToWorld(q, o->bodyVelocity);
    dydt[4] = p.x;
    dydt[5] = p.y;
    dydt[6] = p.z;
}

ePoint3 eThrowableObject::integrate(ePoint3 position, float h)
{
    if (!useRigidBodyDynamics)
        return eSphereBasedPhysics::integrate(position, h);
    // A crashed body stays where it is until the next throw clears the flag.
    if (crashed)
        return position;
    float y6[6] = {bodyVelocity.x, bodyVelocity.y, bodyVelocity.z, bodyAngVelocity.x, bodyAngVelocity.y,
                   bodyAngVelocity.z};
    // Velocities first: the second solve reads the updated bodyVelocity and bodyAngVelocity
    // through the context, so the order of the two matters.
    rk4(y6, this, &dynamicEquations6RHS, h, 6);
    bodyVelocity = ePoint3(clampf(y6[0], -200.0f, 200.0f), clampf(y6[1], -200.0f, 200.0f),
                           clampf(y6[2], -200.0f, 200.0f));
    bodyAngVelocity =
        ePoint3(clampf(y6[3], -20.0f, 20.0f), clampf(y6[4], -20.0f, 20.0f), clampf(y6[5], -20.0f, 20.0f));
    // A NaN passes both clamps untouched: the crash test below catches it.
    if (std::isnan(y6[0]) || std::isnan(y6[1]) || std::isnan(y6[2]))
        bodyVelocity = ePoint3(y6[0], y6[1], y6[2]);
    if (std::isnan(y6[3]) || std::isnan(y6[4]) || std::isnan(y6[5]))
        bodyAngVelocity = ePoint3(y6[3], y6[4], y6[5]);
    bodyOrientation = normalized(bodyOrientation);
    float y7[7] = {bodyOrientation.x, bodyOrientation.y, bodyOrientation.z, bodyOrientation.w,
                   position.x,        position.y,        position.z};
    rk4(y7, this, &kinematicEquations7RHS, h, 7);
    bodyOrientation = normalized(eQuat(y7[0], y7[1], y7[2], y7[3]));
    const ePoint3 np(y7[4], y7[5], y7[6]);
    const eQuat& q = bodyOrientation;

    eQuat shown(q.x, q.y, q.z, -q.w);
    // Changes only the rotation that is shown. bodyOrientation is left alone, so the physics does
    // not feel the alignment.
    if (canAlignRotToVel)
        shown = buildQuat(1.0f, 0.0f, 0.0f, std::atan2(bodyVelocity.y, bodyVelocity.z)) * shown;
    setActorRot(shown);
    const ePoint3 wv = localToWorld(q, bodyVelocity);
    if (actor)
    {
        actor->velocity[0] = wv.x;
        actor->velocity[1] = wv.y;
        actor->velocity[2] = wv.z;
    }

    // Written as a negated <= because each comparison with NaN is false, so NaN counts as a crash.
    // After the clamps the speed is at most 200 * sqrt(3), about 346, which leaves NaN as the case
    // that trips this test.
    const bool vCrash = !(len(bodyVelocity) <= 500.0f);
    const bool wCrash = !(len(bodyAngVelocity) <= 100.0f);
    const bool pCrash = !(len(np - position) <= 5000.0f);
    const bool qCrash = !(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    if (vCrash || wCrash || pCrash || qCrash || !finite(np))
    {
        const eAxisAngle aa(shown);
        dcolorRed();
        informationf("CRASH: ");
        dcolorNormal();
        informationf("localVelocity: (%f, %f, %f)", double(bodyVelocity.x), double(bodyVelocity.y),
                     double(bodyVelocity.z));
        informationf("locAngVelocity: (%f, %f, %f)", double(bodyAngVelocity.x), double(bodyAngVelocity.y),
                     double(bodyAngVelocity.z));
        informationf("pos: (%f, %f, %f)", double(np.x), double(np.y), double(np.z));
        informationf("rot: (%f, %f, %f) %f", double(aa.axis.x), double(aa.axis.y), double(aa.axis.z),
                     double(aa.angle) * 360.0 / 65536.0);
        informationf("quasiVelocity.v CRASH: %d", vCrash ? 1 : 0);
        informationf("quasiVelocity.w CRASH: %d", wCrash ? 1 : 0);
        informationf("            pos CRASH: %d", pCrash ? 1 : 0);
        crashed = true;
        // The old position goes back to the caller, so a broken value does not become the actor's
        // position.
        return position;
    }
    return np;
}

// Bounces the body with one impulse at the contact point. r points away from the surface and only
// its direction is used for the impulse.
void eThrowableObject::responseCollision(ePoint3 r, ePoint3)
{
    if (!useRigidBodyDynamics || fallInWater)
        return;
    // Ends homing on a real contact, or calcLoads would overwrite the bounce with the chase
    // velocity.
    if (len(r) > 0.1f)
        homingStopped = true;
    bodyOrientation = normalized(bodyOrientation);
    const eQuat& q = bodyOrientation;
    // World inverse inertia R I^-1 R^T, column by column.
    float Iw[9];
    for (int j = 0; j < 3; ++j)
    {
        const ePoint3 e(j == 0 ? 1.0f : 0.0f, j == 1 ? 1.0f : 0.0f, j == 2 ? 1.0f : 0.0f);
        const ePoint3 col = localToWorld(q, mul3(invInertia, worldToLocal(q, e)));
        Iw[j] = col.x;
        Iw[3 + j] = col.y;
        Iw[6 + j] = col.z;
    }
    const ePoint3 n = eSafeNormalize(r);
    // From the centre of the sphere to the point that touches the surface.
    const ePoint3 rho = n * -radius;
    const ePoint3 ww = localToWorld(q, bodyAngVelocity);
    const ePoint3 vo = localToWorld(q, bodyVelocity);
    const ePoint3 vcg = localToWorld(q, bodyVelocity + cross(bodyAngVelocity, centerGravity));
    const ePoint3 o = localToWorld(q, collisionOffset);
    const ePoint3 cw = localToWorld(q, centerGravity);
    // Velocity of the contact point itself, spin included, since a turning ball can hit or slide
    // there even when its origin hardly moves.
    const ePoint3 vP = vo + cross(ww, o + rho);
    const ePoint3 m = n * -1.0f;
    // Speed into the surface. At zero or below the point is already moving away, and another
    // impulse would push it twice; a zero r ends here too.
    const float vn = dot(vP, m);
    if (vn <= 0.0f)
        return;
    const ePoint3 t = eSafeNormalize(vP - n * dot(vP, n));
    const ePoint3 l = o + rho - cw;
    // Negative, so along m it pushes back out of the surface. For a central hit at vn = 10 with
    // mass 1 and restitution 0.5, j is -15 and the ball leaves at 5. Off-centre hits have a larger
    // divisor, because part of the impulse goes into spin.
    const float j = -(1.0f + coeffRestitution) * vn / (1.0f / mass + dot(m, cross(mul3(Iw, cross(l, m)), l)));
    // t is the sliding direction and j is negative, so the friction share works against the slide.
    const ePoint3 J = (m + t * frictionImpulse) * j;
    const ePoint3 vcg2 = vcg + J * (1.0f / mass);
    const ePoint3 vo2 = vcg2 - cross(ww, cw);
    const ePoint3 ww2 = ww + mul3(Iw, cross(l, J));
    // Both velocities return to the body frame and lose a further share: with a coefficient of
    // 0.85 the 5 from above becomes 4.25.
    bodyVelocity = worldToLocal(q, vo2) * collisionDumpCoefficient;
    bodyAngVelocity = worldToLocal(q, ww2) * collisionDumpCoefficient;
}
