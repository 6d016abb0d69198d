/*
 * Moves an actor as a sphere that flies, bounces, floats and rolls. While active is set, each
 * update integrates the velocity, sweeps the sphere along the resulting move, then handles water
 * entry, contact, floating and rolling in that order, each stage using the position and velocity
 * left by the one before. Events go to the actor through raise, and the start and stop messages
 * switch the motion. The vector and angle helpers at the top also serve the other thrown objects.
 */
#include "game/combat/thrown/SphereBasedPhysics.h"

#include "engine/anim/Animate.h"
#include "engine/collision/ALBox.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/physics/SphereResponse.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

E_TYPE_IMPL(eSphereBasedPhysics, Gadget, 0xfabff1, TYPE_CLASS, eSphereBasedPhysics::handler, nullptr, 0)

namespace
{
const float kPi = 3.14159265358979f;
const unsigned int kNoOthers = 0x80;
const unsigned int kNoEnemy = 0x40;

float len(const ePoint3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
float dot(const ePoint3& a, const ePoint3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
ePoint3 cross(const ePoint3& a, const ePoint3& b)
{
    return ePoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
} // namespace

ePoint3 eSafeNormalize(const ePoint3& v)
{
    const float l = len(v);
    // A zero vector comes back unchanged, so callers can get a result whose length is not 1.
    return l > 0.0f ? ePoint3(v.x / l, v.y / l, v.z / l) : v;
}

eQuat eQuatFromDegrees(const ePoint3& axis, float degrees)
{
    // Only the low 16 bits of the angle count; a value beyond any integer
    // (or NaN) is no turn rather than an undefined conversion.
    const float f = degrees * 182.044f;
    const int64_t a = std::isfinite(f) && std::fabs(f) < 9.0e18f ? int64_t(f) : 0;
    // The shift halves the angle, as a quaternion needs: 90 degrees gives 16383, then 8191, so h
    // is about 45 degrees. Negative angles wrap, -90 becoming about 270. The axis must have length
    // 1 for the result to be a pure turn.
    const float h = float((a >> 1) & 0x7FFF) * (2.0f * kPi / 65536.0f);
    const float s = std::sin(h);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
}

eSphereResponseIA& eSphereBasedPhysics::_ia()
{
    // One query object serves all instances, so its results hold just until the next sweep by any
    // of them.
    static eSphereResponseIA query;
    return query;
}

eSphereBasedPhysics::eSphereBasedPhysics()
    : numQuants(0), radius(0.0f), notifyContact(false), gravityFactor(0.0f), displacementFactor(0.0f),
      enableRotation(false), dumpFactor(0.0f), collisionOffset(0.0f), coeffRestitution(0.0f), frictionImpulse(0.0f),
      velocity(0.0f), rollAxis(0.0f), rollAngle(0.0f), contactOrientation(eQuat::identityQuat), inWater(false),
      active(false), bobbing(false), bobPhase(0.0f), waterLevel(0.0f), rollEnergy(1.0f), rotationAttenuation(0.0f),
      rotationEnergyLoss(0.0f), contact(false), canCollideOthers(false), canCollideEnemies(false), fallInWater(false)
{
}

int eSphereBasedPhysics::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            typedef eSphereBasedPhysics S;
            eEnumMsg* e = static_cast<eEnumMsg*>(msg);
            e->enumEvent("splash", nullptr);
            e->enumEvent("finishedPhysic", nullptr);
            e->enumEvent("contact", nullptr);
            e->enumAutoFProp3("radius", E_OFFSETOF(S, radius), 32.0f);
            e->enumAutoFProp3("gravityFactor", E_OFFSETOF(S, gravityFactor), 2.0f);
            e->enumAutoFProp3("displacementFactor", E_OFFSETOF(S, displacementFactor), 2.4f);
            e->enumAutoFProp3("dumpFactor", E_OFFSETOF(S, dumpFactor), 0.6f);
            e->enumAutoFProp3("collisionOffset.x", E_OFFSETOF(S, collisionOffset.x), 0.0f);
            e->enumAutoFProp3("collisionOffset.y", E_OFFSETOF(S, collisionOffset.y), 0.0f);
            e->enumAutoFProp3("collisionOffset.z", E_OFFSETOF(S, collisionOffset.z), 0.0f);
            e->enumAutoFProp3("coeffRestitution", E_OFFSETOF(S, coeffRestitution), 0.5f);
            e->enumAutoFProp3("frictionImpulse", E_OFFSETOF(S, frictionImpulse), 0.08f);
            e->enumAutoBProp3("fallInWater", E_OFFSETOF(S, fallInWater), false);
            e->enumAutoFProp3("rotationAttenuation", E_OFFSETOF(S, rotationAttenuation), 0.3f);
            e->enumAutoFProp3("rotationEnergyLoss", E_OFFSETOF(S, rotationEnergyLoss), 0.0f);
            e->enumEvent("fallInInfinity", nullptr);
            e->enumAutoBProp3("notifyContact", E_OFFSETOF(S, notifyContact), false);
            e->enumAutoBProp3("enableRotation", E_OFFSETOF(S, enableRotation), true);
            e->enumAutoBProp3("canCollideOthers", E_OFFSETOF(S, canCollideOthers), false);
            e->enumAutoBProp3("canCollideEnemies", E_OFFSETOF(S, canCollideEnemies), false);
            e->enumMsg("start", nullptr);
            e->enumMsg("stop", nullptr);
            e->enumAutoIProp3("numQuants", E_OFFSETOF(S, numQuants), 8);
        }
        return eObject::handler(self, msg);
    }
    if (self && msg->equals("start"))
    {
        // The flag is all that changes: velocity and roll stay, so a start after a stop carries on
        // with the old motion.
        static_cast<eSphereBasedPhysics*>(static_cast<Gadget*>(self))->active = true;
        return 1;
    }
    if (self && msg->equals("stop"))
    {
        static_cast<eSphereBasedPhysics*>(static_cast<Gadget*>(self))->active = false;
        return 1;
    }
    return eObject::handler(self, msg);
}

void eSphereBasedPhysics::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    if (!actor || !actor->getALBox())
        error("need eALBox...");
}

void eSphereBasedPhysics::restart()
{
    velocity = ePoint3(0.0f);
    // Separate variables fix the order of the random draws, which C++ leaves open for function
    // arguments. The random axis gives the body a tumble until the first contact sets its own.
    const float u1 = eRnd::ranf();
    const float u2 = eRnd::ranf();
    const float u3 = eRnd::ranf();
    rollAxis = eSafeNormalize(ePoint3(u3, u2, u1));
    rollAngle = 0.0f;
    contactOrientation = eQuat::identityQuat;
    inWater = active = bobbing = false;
    rollEnergy = 1.0f;
    if (actor)
        actor->enableSRPInheritance(false);
    contact = false;
}

void eSphereBasedPhysics::raise(const char* name)
{
    if (!actor)
        return;
    eMsg m{eString(name)};
    send(actor, &m);
}

ePoint3 eSphereBasedPhysics::actorPos() const
{
    return actor ? actor->localSRP.position : ePoint3(0.0f);
}

void eSphereBasedPhysics::setActorPos(const ePoint3& p)
{
    if (!actor)
        return;
    // Both transforms get the same value, which fits an actor whose inheritance restart has turned
    // off.
    actor->localSRP.position = p;
    actor->worldSRP.position = p;
    actor->dirtySphBound();
}

void eSphereBasedPhysics::setActorRot(const eQuat& q)
{
    if (!actor)
        return;
    actor->localSRP.rotation = q;
    actor->worldSRP.rotation = q;
    actor->dirtySphBound();
}

ePoint3 eSphereBasedPhysics::integrate(ePoint3 position, float h)
{
    // Velocity changes before it is used: from rest with gravity 2 and h = 0.125 it becomes -0.25,
    // and the position drops by 0.03125 in this same step.
    velocity.z -= gravityFactor * h;
    return position + velocity * h;
}

bool eSphereBasedPhysics::testIdleCondition()
{
    return len(velocity) < 1.0f;
}

void eSphereBasedPhysics::update(eAnimate* clock)
{
    if (!active || !actor)
        return;
    // 1. Integration in sub-steps of the scene's delta.
    const ePoint3 p0 = actorPos();
    const float delta = eScene::current() ? eScene::current()->anim.getDelta() : 0.0f;
    // The extra 0.1 keeps a delta slightly under 1 from losing a sub-step: 8.1 * 0.99 = 8.02 still
    // gives 8, where 8 * 0.99 would give 7. A zero delta runs one step of length 0.
    const float quanta = (float(numQuants) + 0.1f) * delta;
    // A NaN or huge count runs one step rather than converting out of range.
    int n = quanta >= 1.0f && quanta < 1.0e6f ? int(quanta) : 1;
    const float h = delta / float(n);
    for (int i = 0; i < n; ++i)
    {
        calcLoads(float(i + 1) / float(n), h, n);
        setActorPos(integrate(actorPos(), h));
    }

    // 2. Sweep from p0 towards the new position.
    const ePoint3 d = actorPos() - p0;
    const float dl = len(d);
    // The sub-steps above tested no collision, so their end point just gives a direction and a
    // distance; the real position is built up again from p0.
    ePoint3 p = p0;
    ePoint3 r(0.0f);
    bool tested = false;
    eSphereResponseIA& q = _ia();
    if (dl > 1000.0f)
        warningf("skipping collision check: direction: (%f, %f, %f)", double(d.x), double(d.y), double(d.z));
    else if (1.5f * radius > 0.0f)
    {
        // Steps of 1.5 radii are shorter than the sphere's width, so neighbouring probes overlap
        // and leave no gap. With radius 32 a move of 100 is probed after 48, 96 and 100.
        const float step = 1.5f * radius;
        const ePoint3 dir = eSafeNormalize(d);
        float remaining = dl;
        unsigned int mask = 0;
        if (!canCollideOthers)
            mask |= kNoOthers;
        if (!canCollideEnemies)
            mask |= kNoEnemy;
        // The loop runs at least once, so a sphere that did not move is still tested. It ends at
        // the first probe that is pushed back, and the rest of the move is dropped.
        do
        {
            const float a = remaining < step ? remaining : step;
            p = p + dir * a;
            remaining -= a;
            q.initialize(radius, p + actor->localSRP.rotation * collisionOffset);
            q.setNotifier(actor);
            q._direction = dir;
            q.setNoCollideMask(mask);
            q._materials.setIfCheckMaterial(kKillWater, true);
            q._materials.setIfCheckMaterial(kGiraffeWater, true);
            if (eALBox* box = actor->getALBox())
                q.iterateColliders(box);
            q.computeResponse();
            r = q.getResponse();
            tested = true;
        } while (len(r) <= 0.0001f && remaining > 0.0f);
        // With fallInWater the push is ignored, as are the bounce and the floating further down,
        // so the sphere passes through what it touches.
        if (!fallInWater)
            p = p + r;
    }
    setActorPos(p);

    // 3. Water entry.
    if (tested && !inWater && (q._materials.ifTouchMaterial(kKillWater) || q._materials.ifTouchMaterial(kGiraffeWater)))
    {
        // The level is taken at the sphere's lowest point on entry. The inWater flag then keeps
        // the splash and the loss of speed from repeating.
        waterLevel = p.z - radius;
        velocity = velocity * 0.7f;
        raise("splash");
        // Whoever receives the event may have stopped the motion, so the flag is read again before
        // going on.
        if (!active)
            return;
        bobPhase = 0.0f;
        inWater = true;
    }

    // 4. Contact.
    contact = tested && len(r) > 0.0001f;
    if (contact && !fallInWater)
    {
        // The direction in which the sphere was pushed out serves as the surface normal.
        const ePoint3 nrm = eSafeNormalize(r);
        rollAxis = eSafeNormalize(cross(eSafeNormalize(velocity), nrm));
        // The present rotation becomes the new base and the angle starts from 0, so changing the
        // roll axis causes no visible jump.
        contactOrientation = actor->localSRP.rotation;
        rollAngle = 0.0f;
        // s is negative when moving into the surface. For velocity (10, 0, -10), normal (0, 0, 1)
        // and restitution 0.5 it is -15, so v1 is (10, 0, 5); friction 0.08 then takes 1.2 off the
        // sliding part, leaving (8.8, 0, 5).
        const float s = (1.0f + coeffRestitution) * dot(velocity, nrm);
        const ePoint3 v1 = velocity - nrm * s;
        const ePoint3 t = eSafeNormalize(v1 - nrm * dot(v1, nrm));
        ePoint3 v2 = v1 + t * (frictionImpulse * s);
        const ePoint3 tan2 = v2 - nrm * dot(v2, nrm);
        // Friction may stop the sliding but not reverse it: a sliding speed of 1 less 1.2 would
        // turn back, so just the part along the normal is kept.
        if (dot(eSafeNormalize(tan2), t) < 0.0f)
            v2 = nrm * dot(v2, nrm);
        velocity = v2;
        // Called with the bounced velocity, before the damping below.
        responseCollision(r, p);
        if (inWater)
            velocity = velocity * 0.5f;
        else
        {
            const ePoint3 u = eSafeNormalize(velocity);
            // Grazing bounces keep more speed than steep ones. With dumpFactor 0.6, leaving
            // straight along the normal keeps 0.6 of it and leaving along the surface 0.9.
            velocity = velocity * (dumpFactor * (1.0f + (1.0f - dot(nrm, u)) * 0.5f));
        }
        if (testIdleCondition())
        {
            raise("finishedPhysic");
            // Cleared after the event, so a start sent in answer to finishedPhysic does not last.
            // Rolling is skipped in this update, while floating still runs.
            active = false;
        }
        if (notifyContact)
            raise("contact");
    }

    // 5. Water motion.
    if (inWater && !fallInWater)
    {
        // Floating begins once the body has come back up through the entry level; nothing later in
        // update switches it off.
        if (p.z > waterLevel && velocity.z > 0.0f)
            bobbing = true;
        if (bobbing)
        {
            const float th = bobPhase * kPi / 180.0f;
            // A damped cosine with bobPhase in degrees, one swing per 36 units of delta. The extra
            // term fades out by phase 30 and joins the two motions: at phase 0 both give half a
            // radius, which puts the centre at waterLevel + radius, its height on entry.
            p.z = waterLevel + radius * 0.5f * std::cos(th) * std::exp(-0.15f * th);
            if (bobPhase < 30.0f)
                p.z += radius * 0.5f * (1.0f - bobPhase / 30.0f);
            bobPhase += 10.0f * delta;
            // The height now comes from the curve, so gravity must not build up speed between
            // updates.
            velocity = ePoint3(0.0f);
        }
        else
        {
            const float k = std::exp(-0.1f * delta);
            velocity.x *= k;
            velocity.y *= k;
            // Lift works against the gravity of the sub-steps: with the defaults 2.4 and 2 the
            // body gains 0.4 upwards per unit of delta, before drag.
            velocity.z = velocity.z * k + displacementFactor * delta;
        }
        setActorPos(p);
    }

    // 6. Rolling.
    if (active && enableRotation)
    {
        float speed = len(velocity);
        // The limits keep a slow body turning and a fast one from spinning too quickly. At speed
        // 20, attenuation 0.3 and full energy it turns 6 degrees per unit of delta.
        speed = speed < 4.0f ? 4.0f : (speed > 45.0f ? 45.0f : speed);
        // Spin fades exponentially on the clock's delta: a loss of 100 keeps about 0.905 per unit.
        // The default 0 leaves the energy as it is.
        if (rotationEnergyLoss != 0.0f)
            rollEnergy *= std::exp(-(rotationEnergyLoss / 1000.0f) * (clock ? clock->getDelta() : 0.0f));
        rollAngle += delta * rollEnergy * rotationAttenuation * speed;
        // A bounce straight along the contact normal leaves no roll axis: a
        // turn about a zero axis would be a quaternion shorter than 1,
        // which shrinks the shown ball, so it does not turn at all.
        const bool noAxis = rollAxis.x == 0.0f && rollAxis.y == 0.0f && rollAxis.z == 0.0f;
        setActorRot(noAxis ? contactOrientation : eQuatFromDegrees(rollAxis, rollAngle) * contactOrientation);
    }

    // 7.
    if (velocity.z < -200.0f)
        raise("fallInInfinity");
}
