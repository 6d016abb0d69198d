/*
 * Simulates a tail as a chain of ball-jointed spheres in a small ODE world of its own and writes
 * the result back to the bones. begin collects the bones, records their rest placement and builds
 * the bodies; restart seats them on the actor and attaches the joints. Each frame step moves the
 * actor in slices from its last placement to the new one and runs the world, where calcLoads
 * supplies the forces and copyPositionFromOdeToMorlakin brings the poses back. After a jump, or a
 * time out of view, the chain is seated afresh instead of being dragged along.
 */
#include "game/riding/Tail.h"

#include "engine/app/GlobalSettings.h"
#include "engine/collision/OdeWorld.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/core/Random.h"
#include "game/riding/compEuler.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eTail, ePhysicable, 0xc2bd425, TYPE_CLASS, eTail::handler, nullptr, 0)

namespace
{
// Distances the actor may move before the tail is re-seated: the first is tested in step over a
// whole frame, the second in calcLoads during the sub-steps.
constexpr float kReseatPerFrame = 500.0f, kReseatPerStep = 200.0f;

// delta counts frames of 1/30 second, so f is the frame rate. A delta of 0.5 is 60 a second and
// takes 1 step, 1 takes 2 steps, 2 takes 4, which is also the limit.
int subSteps(float delta)
{
    const float f = 30.0f / delta;
    return f >= 48.0f ? 1 : f >= 23.0f ? 2 : f >= 17.5f ? 3 : 4;
}

// ODE stores w first, the engine last and with the opposite sign. setupGeoms makes the reverse
// change, and the two have to stay in agreement.
eQuat bodyRotation(dxBody* b)
{
    const dReal* q = dBodyGetQuaternion(b);
    return eQuat(float(q[1]), float(q[2]), float(q[3]), float(-q[0]));
}

ePoint3 toPoint(const dReal* v)
{
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}

// A quaternion of length zero is returned as it is, since there is nothing to divide by.
eQuat normalised(const eQuat& q)
{
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return l > 0.0f ? eQuat(q.x / l, q.y / l, q.z / l, q.w / l) : q;
}

// Values within 0.001 of zero count as zero: 0.0005 gives 0, -0.2 gives -1.
float signOf(float a)
{
    return std::fabs(a) < 0.001f ? 0.0f : a < 0.0f ? -1.0f : 1.0f;
}
} // namespace

// The quaternion product of q and (v, 0). updateTail uses it for the rate at which a rotation
// changes under a spin; for the identity it gives v itself with w 0.
eQuat multQuatByVector3(const eQuat& q, const ePoint3& v)
{
    return eQuat(q.w * v.x + q.y * v.z - q.z * v.y, //
                 q.w * v.y + q.z * v.x - q.x * v.z, //
                 q.w * v.z + q.x * v.y - q.y * v.x, //
                 -(q.x * v.x + q.y * v.y + q.z * v.z));
}

// frameDelta starts at 1 because calcLoads divides by it, and rumpCollides starts false so that
// the first load merely places things.
eTail::eTail()
    : swishTimer(0.0f), rumpBody(nullptr), rumpTransformGeom(nullptr), rumpCapsule(nullptr),
      rootRotation(eQuat::identityQuat), initialRootRotation(eQuat::identityQuat), rootSpin(0.0f),
      previousActorSRP(eCtorIDENTITY), tailNode(nullptr), rumpCollides(false), wasCulled(false), frameDelta(1.0f)
{
}

eTail::~eTail() = default;

int eTail::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eTail::restartTailAndAss>(e, "restartTailAndAss", &_TypeInfo);
        enumMethod<&eTail::copyInitialToTransforms>(e, "copyInitialToTransforms", &_TypeInfo);
        e->enumAutoSProp3("firstBoneName", E_OFFSETOF(eTail, firstBoneName), "Undefined bone First");
        e->enumAutoSProp3("lastBoneName", E_OFFSETOF(eTail, lastBoneName), "Undefined bone Last");
    }
    return eObject::handler(self, msg);
}

eTransform* eTail::findChild(const eString& name, bool detach, const eTypeInfo* type)
{
    eNode* n = actor ? findNodeByNameAndType(actor, name, type) : nullptr;
    if (!n)
        error("xform '%s' not found.", name.c_str());
    eTransform* t = static_cast<eTransform*>(n);
    // detach takes the controller off the transform, not the node out of its parent, so that the
    // simulation alone sets the bone's placement.
    if (detach)
        t->setSRPCtrl(nullptr);
    return t;
}

// A geom collides with everything outside its own category. The links share category 1 and so
// ignore one another, and they ignore the rump as long as it is in 1 too.
void eTail::setCategoryAndCollideBits(dxGeom* g, unsigned int bits)
{
    dGeomSetCategoryBits(g, bits);
    dGeomSetCollideBits(g, ~bits);
}

void eTail::clearChain()
{
    // The world is torn down when the tail leaves it, with every body,
    // geom and joint in it: only the handles are dropped here.
    if (world.registrations > 0)
    {
        world.unregisterPhysicable(this);
        theOdeWorld.removeMiniOdeWorld(&world);
    }
    bones.empty();
    bodies.empty();
    geoms.empty();
    joints.empty();
    masses.empty();
    radii.empty();
    initialLocalPositions.empty();
    initialLocalRotations.empty();
    initialRelativeSRPs.empty();
    rumpBody = nullptr;
    rumpTransformGeom = rumpCapsule = nullptr;
    tailNode = nullptr;
}

void eTail::begin(Actor* a, State* s)
{
    ePhysicable::begin(a, s);
    // A second begin builds the chain and its world afresh.
    clearChain();
    eTransform* first = findChild(firstBoneName, true, &eTransform::_TypeInfo);
    // The result is not needed: the call reports a wrong name early and frees the last bone from
    // its controller.
    findChild(lastBoneName, true, &eTransform::_TypeInfo);

    // Along first children to the last bone; a bone without a transform
    // child ends the chain there.
    bones.add(first);
    for (eTransform* bone = first;;)
    {
        eNode* child = bone->getIthChild(0);
        if (!child || !child->instanceOf(&eTransform::_TypeInfo))
            break;
        bone = static_cast<eTransform*>(child);
        bone->setSRPCtrl(nullptr);
        bones.add(bone);
        if (bone->getName() == lastBoneName)
            break;
    }
    rootRotation = initialRootRotation = first->localSRP.rotation;

    if (theGlobalSettings.isDebugHorse())
    {
        dcolorYellow();
        dprintf("number bones %i\n", bones.length());
        for (int i = 0; i < bones.length(); ++i)
            dprintf("%s\n", bones[i]->getName().c_str());
        dcolorNormal();
    }

    for (int i = 0; i < bones.length(); ++i)
    {
        eTransform* b = bones[i];
        // The bone's placement relative to the actor. tailRestart adds the actor's current
        // placement to it and so rebuilds the rest pose wherever the actor stands.
        initialRelativeSRPs.add(eOdeWorld::computeWorldSRP(b) - a->localSRP);
        initialLocalPositions.add(b->localSRP.position);
        initialLocalRotations.add(b->localSRP.rotation);
    }
    findGeomsTransforms();
    createBodies();
}

void eTail::end(Actor* a, State* s)
{
    clearChain();
    ePhysicable::end(a, s);
}

void eTail::findGeomsTransforms()
{
    tailNode = findChild(eString("tail"), false, &eTransform::_TypeInfo);
}

// The first link is heavy at 10, the next ones weigh 1.4, 1.3 and so on, down to MIN_MASS. The
// radii run 2.5, 2.75, 3, then 7, 8, 9 and stay at 10.
void eTail::setupTailProp()
{
    masses.empty();
    radii.empty();
    for (int i = 0; i < bones.length(); ++i)
    {
        const float m = i == 0 ? 10.0f : 1.5f - 0.1f * float(i);
        masses.add(m < MIN_MASS ? MIN_MASS : m);
        const float r = i <= 2 ? 2.5f + 0.25f * float(i) : float(i) + 4.0f;
        radii.add(r > 10.0f ? 10.0f : r);
    }
}

void eTail::createBodies()
{
    world.registerPhysicable(this);
    theOdeWorld.addMiniOdeWorld(&world);
    // A step corrects 0.8 of a joint's drift, and the non-zero CFM lets the joint give a little,
    // which keeps the solver steady.
    dWorldSetERP(world.world, 0.8);
    dWorldSetCFM(world.world, 0.01);

    rumpBody = dBodyCreate(world.world);
    dBodySetGravityMode(rumpBody, 0);
    dBodySetAutoDisableFlag(rumpBody, 0);
    dMass m;
    dMassSetSphereTotal(&m, 100.0, 150.0);
    dBodySetMass(rumpBody, &m);
    eOdeWorld::setBodyPos(rumpBody, actor->localSRP.position);

    setupTailProp();
    const int n = bones.length();
    for (int i = 0; i < n; ++i)
    {
        dxBody* b = dBodyCreate(world.world);
        // The first link has no weight because updateTail sets it on its bone at each step; the
        // others hang from it.
        dBodySetGravityMode(b, i != 0);
        dBodySetAutoDisableFlag(b, 0);
        // The mass is spread over a sphere of radius 10, whatever the collision radius. updateTail
        // computes its inertia from the same 10, so the two must change together.
        dMassSetSphereTotal(&m, masses[i], 10.0);
        dBodySetMass(b, &m);
        dxGeom* g = dCreateSphere(world.space, radii[i]);
        setCategoryAndCollideBits(g, 1);
        char name[32];
        std::snprintf(name, sizeof name, "tailGeomX[%i]", i);
        world.addBody(b, g, eString(name), false);
        bodies.add(b);
        geoms.add(g);
        // Joint i ties link i to link i + 1, hence one fewer than the links. It stays unattached
        // until tailRestart has placed the bodies.
        if (i < n - 1)
            joints.add(dJointCreateBall(world.world, nullptr));
    }
    createAddedGeoms();
}

void eTail::createAddedGeoms()
{
    // Made outside any space because a geom transform has to be the one owner of the geom it
    // wraps.
    rumpCapsule = dCreateCapsule(nullptr, RUMP_RADIUS, RUMP_LENGTH);
    // The tags and category live on the transform that contacts report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    rumpTransformGeom = dCreateGeomTransform(world.space);
    // With cleanup on, destroying the transform destroys the capsule as well, so the capsule needs
    // no release of its own.
    dGeomTransformSetCleanup(rumpTransformGeom, 1);
    dGeomTransformSetInfo(rumpTransformGeom, 1);
    dGeomTransformSetGeom(rumpTransformGeom, rumpCapsule);
#pragma GCC diagnostic pop
    dGeomSetPosition(rumpCapsule, 0.0, 0.0, 0.0);
    setCategoryAndCollideBits(rumpTransformGeom, 1);
    setCategoryAndCollideBits(rumpCapsule, 1);
    world.addBody(rumpBody, rumpTransformGeom, eString("zad"), false);
}

// Puts the rump back into the links' category, so a freshly seated chain is not pushed by a
// capsule that has yet to be placed.
void eTail::resetGeoms()
{
    if (!rumpTransformGeom)
        return;
    setCategoryAndCollideBits(rumpTransformGeom, 1);
    setCategoryAndCollideBits(rumpCapsule, 1);
}

// The velocities are cleared too; otherwise a body moved by hand would carry its old motion into
// the new place.
void eTail::placeBody(dxBody* b, const eSRP& srp)
{
    eOdeWorld::setBodyPos(b, srp.position);
    eOdeWorld::setBodyRot(b, srp.rotation);
    dBodySetLinearVel(b, 0.0, 0.0, 0.0);
    dBodySetAngularVel(b, 0.0, 0.0, 0.0);
}

void eTail::restart()
{
    restartTailAndAss();
    rumpCollides = false;
    if (actor)
        previousActorSRP = actor->localSRP;
    wasCulled = false;
}

// Seats rump and chain on the actor's present placement. Storing that placement as the previous
// one keeps the next step from seeing the same jump again.
void eTail::restartTailAndAss()
{
    if (!actor || !rumpBody)
        return;
    placeBody(rumpBody, actor->localSRP);
    tailRestart();
    swishTimer = 0.0f;
    previousActorSRP = actor->localSRP;
}

void eTail::tailRestart()
{
    if (!actor)
        return;
    if (theGlobalSettings.isDebugHorse())
    {
        dcolorBlue();
        dprintf("tailRestarttailRestarttailRestarttailRestarttailRestarttailRestarttailRestarttailRestart\n");
        dcolorNormal();
    }
    const int n = bodies.length();
    for (int i = 0; i < n; ++i)
    {
        const eSRP w = initialRelativeSRPs[i] + actor->localSRP;
        bones[i]->localSRP.rotation = initialLocalRotations[i];
        bones[i]->localSRP.position = initialLocalPositions[i];
        bones[i]->dirtySphBound();
        placeBody(bodies[i], w);
    }
    // A second loop, because a ball joint stores its anchor relative to where its two bodies are
    // at that moment: they must all be placed, and the joint attached, before the anchor is set.
    for (int i = 1; i < n; ++i)
    {
        dJointAttach(joints[i - 1], bodies[i - 1], bodies[i]);
        const ePoint3 at = (initialRelativeSRPs[i - 1] + actor->localSRP).position;
        dJointSetBallAnchor(joints[i - 1], at.x, at.y, at.z);
    }
    rootRotation = initialRootRotation;
    rootSpin = ePoint3(0.0f);
    resetGeoms();
}

// Returns the bones to their rest pose and leaves the bodies alone. step calls it while the tail
// is out of view; the bodies catch up when it is seen again.
void eTail::copyInitialToTransforms()
{
    for (int i = 0; i < bones.length(); ++i)
    {
        bones[i]->localSRP.rotation = initialLocalRotations[i];
        bones[i]->localSRP.position = initialLocalPositions[i];
        bones[i]->dirtySphBound();
    }
}

bool eTail::inView() const
{
    eObserver* o = theMPGame.getObserver(0);
    if (!o)
        return true;
    // The actor in the camera's space, where the view runs along negative z. Up to 100 behind the
    // camera still counts as visible.
    const ePoint3 p = o->worldSRP.inverse() * actor->localSRP.position;
    if (!(p.z < 100.0f && p.z > -(1024.0f + actor->getDegradationDist())))
        return false;
    for (int i = eObserver::PLANE_TOP; i <= eObserver::PLANE_RIGHT; ++i)
    {
        const ePoint4& pl = o->frustumPlanes[i];
        // A margin for the size of the animal: an actor 250 outside a plane is still simulated,
        // one 300 outside is not.
        if (pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w <= -300.0f)
            return false;
    }
    return true;
}

void eTail::update(eAnimate*)
{
    eScene* scene = eScene::current();
    step(scene ? scene->anim.getDelta() : 0.0f);
}

void eTail::step(float delta)
{
    // A paused frame has nothing to integrate.
    if (!actor || !rumpBody || !(delta > 0.0f))
        return;
    frameDelta = delta;
    const float dt = delta / 30.0f;
    const int n = subSteps(delta);
    const eSRP s = actor->localSRP;
    if (!inView())
    {
        wasCulled = true;
        copyInitialToTransforms();
        return;
    }
    // The bodies stood still while the actor went on, so the first visible frame seats the chain
    // and simulates nothing.
    if (wasCulled)
    {
        wasCulled = false;
        rumpCollides = false;
        previousActorSRP = s;
        restartTailAndAss();
        return;
    }
    if ((s.position - previousActorSRP.position).length() > kReseatPerFrame)
    {
        restartTailAndAss();
        return;
    }
    // The early returns lie above this line, so the memory taken here is given back in each case.
    allocOdeWorldStepMemory();
    for (int k = 1; k <= n; ++k)
    {
        const float t = float(k) / float(n);
        // The loads read the actor's placement, so it is moved in slices: with two sub-steps at t
        // 0.5 and 1. One big move would tug at the chain.
        actor->localSRP.position = previousActorSRP.position + (s.position - previousActorSRP.position) * t;
        actor->localSRP.rotation.slerp(previousActorSRP.rotation, s.rotation, t);
        actor->dirtySphBound();
        world.quant(dt, n);
    }
    freeOdeWorldStepMemory();
    // The last sub-step leaves the actor where the frame put it.
    actor->localSRP.position = s.position;
    actor->localSRP.rotation = s.rotation;
    previousActorSRP = s;
}

void eTail::calcLoads(float frames, eOdeWorldBase* w)
{
    if (w != &world)
    {
        dprintf("rerturn ogonLoads ");
        return;
    }
    if (!actor)
        return;
    // Measured from where the frame began, not from the last sub-step, so the distance grows from
    // slice to slice: a move of 300 in two halves passes at 150 and re-seats at 300.
    if ((actor->localSRP.position - previousActorSRP.position).length() > kReseatPerStep)
    {
        restartTailAndAss();
        return;
    }
    swishTimer += frames;
    const float u = eRnd::ranf();
    // The threshold is drawn anew at each call, between SWISH_AFTER and 500 more, so the swishes
    // keep no fixed rhythm.
    if (swishTimer > SWISH_AFTER + 500.0f * u)
    {
        const ePoint3 v = (actor->localSRP.position - previousActorSRP.position) / frameDelta;
        // The actor must be nearly at rest for the tail to swish. The timer starts over in either
        // case, so a moving animal just misses its turn.
        if (length2D(v) < 10.0f)
            hitTail(frames);
        swishTimer = 0.0f;
    }
    placeBody(rumpBody, actor->localSRP);
    updateTail(frames);
    // The order matters after a restart: the first call places the capsule while rumpCollides is
    // still false, and from the second on the capsule collides and the links get their forces.
    setupGeoms();
    rumpCollides = true;
}

void eTail::updateTail(float frames)
{
    const int n = bodies.length();
    if (!rumpCollides || n == 0)
        return;
    // The first link is carried by its bone, not by the solver, and pulls the rest of the chain
    // along.
    placeBody(bodies[0], eOdeWorld::computeWorldSRP(bones[0]));

    for (int i = 1; i < n; ++i)
    {
        dxBody* b = bodies[i];
        const eQuat q = bodyRotation(b);
        const eQuat qi = q.inverse();
        // Turned into the link's own frame, the one dBodyAddRelTorque expects.
        const ePoint3 wl = qi * toPoint(dBodyGetAngularVel(b));
        // The explicit spin damping overshoots and grows without bound once
        // 2000·dt exceeds twice the link's inertia: light links (long
        // chains) get the largest damping that still settles.
        const float inertia = 0.4f * masses[i] * 100.0f;
        // A mass of 0.5 has inertia 20, so with frames at 1 the limit is 1.9 * 20 * 30 = 1140 and
        // replaces the 2000; a mass of 1.4 allows 3192 and keeps the 2000.
        const float damping = std::fmin(2000.0f, 1.9f * inertia * 30.0f / frames);
        dBodyAddRelTorque(b, -damping * wl.x, -damping * wl.y, -damping * wl.z);
        // How far this link is turned away from the one before it. The spring torque below pulls
        // the two into line; compEuler's x and y change places to fit the torque axes.
        const ePoint3 e = compEuler(bodyRotation(bodies[i - 1]) * qi);
        const ePoint3 spring(e.y, e.x, e.z);
        dBodyAddRelTorque(b, 10000.0f * spring.x, 10000.0f * spring.y, 10000.0f * spring.z);
        // A second share of the spring that grows as the step gets shorter: with frames at 0.5 it
        // adds 2000 to the 10000.
        const float k = 1000.0f / frames;
        dBodyAddRelTorque(b, k * spring.x, k * spring.y, k * spring.z);
        const ePoint3 v = toPoint(dBodyGetLinearVel(b));
        if (const float speed = v.length(); speed > 0.0f)
        {
            // Air drag grows with the square of the speed: at 100 the force is 25, against the
            // motion.
            const ePoint3 drag = v * (-0.0025f * speed);
            dBodyAddForce(b, drag.x, drag.y, drag.z);
        }
    }

    // The first bone follows where the chain points; a chain of one bone
    // has no direction to follow.
    if (n < 2)
        return;
    const eSRP a = eOdeWorld::computeWorldSRP(bones[0]);
    const eSRP b = eOdeWorld::computeWorldSRP(bones[1]);
    const ePoint3 d = b.position - a.position;
    const ePoint3 side = actor->localSRP.rotation * ePoint3(-1.0f, 0.0f, 0.0f);
    const ePoint3 c = cross(side, d);
    // With no length, or with the chain pointing straight along the side axis, there is no frame
    // to build, and the divisions below would be by zero.
    if (d.length() <= 0.0f || c.length() <= 0.0f)
        return;
    ePoint3 rows[3];
    rows[0] = d / d.length();
    rows[1] = c / c.length();
    const ePoint3 g = cross(rows[0], rows[1]);
    rows[2] = g / g.length();
    eQuat t;
    eQuat_eCoords(t, rows);
    const ePoint3 e = compEuler(t * a.rotation.inverse());
    // The angle between the bone and the chain's direction feeds a spin instead of the rotation
    // itself, so the root swings after the chain with some delay.
    rootSpin += ePoint3(e.y, e.x, e.z) * (0.02f * frames);
    // w is negated for the integration and again when the result is stored, because the product
    // used here follows the other sign.
    eQuat r = normalised(eQuat(rootRotation.x, rootRotation.y, rootRotation.z, -rootRotation.w));
    const eQuat dr = multQuatByVector3(r, rootSpin);
    const float h = 0.5f * frames;
    // One explicit step, r plus half the time times its rate. Such a step lengthens the
    // quaternion, so it is scaled back to length 1.
    r = normalised(eQuat(r.x + h * dr.x, r.y + h * dr.y, r.z + h * dr.z, r.w + h * dr.w));
    rootSpin += rootSpin * (-0.4f * frames);
    rootRotation = eQuat(r.x, r.y, r.z, -r.w);
    bones[0]->localSRP.rotation = rootRotation;
    bones[0]->dirtySphBound();
}

void eTail::copyPositionFromOdeToMorlakin(float, eOdeWorldBase* w)
{
    if (w != &world)
    {
        dprintf("return ogonCopy\n");
        return;
    }
    if (!actor)
        return;
    // Starts at 1, as updateTail turns the first bone itself. The order from root to tip is
    // needed: a bone's local placement is taken against its parent, which has to hold its new pose
    // by then.
    for (int i = 1; i < bodies.length(); ++i)
    {
        const eSRP body(bodyRotation(bodies[i]), toPoint(dBodyGetPosition(bodies[i])), 1.0f);
        eTransform* up = bones[i]->getParentTransform();
        const eSRP parent = up ? sampleAndComputeWorldSRP(up, &actor->anim) : eSRP(eCtorIDENTITY);
        const eSRP local = body - parent;
        bones[i]->localSRP.position = local.position;
        bones[i]->localSRP.rotation = local.rotation;
        bones[i]->dirtySphBound();
    }
}

void eTail::hitTail(float frames)
{
    const float a = 2.0f * eRnd::ranf() - 1.0f;
    const float b = 2.0f * eRnd::ranf() - 1.0f;
    const float c = 2.0f * eRnd::ranf() - 1.0f;
    ePoint3 d(signOf(a), b, c);
    if (const float l = d.length(); l > 0.0f)
        d = d / l;
    // The sideways part is set back to full strength after the scaling: (1, 0.5, 0.5) becomes
    // about (0.82, 0.41, 0.41) and then (1, 0.41, 0.41), so the swish goes mainly left or right.
    d.x = signOf(d.x);
    const ePoint3 dir = actor->localSRP.rotation * d;
    for (int i = 0; i < bodies.length(); ++i)
    {
        const ePoint3 v = toPoint(dBodyGetLinearVel(bodies[i]));
        // The impulse that replaces the link's velocity by 450 along dir. The 30 cancels against
        // the step, which is given in frames of 1/30 second, so the change is reached in about one
        // step.
        const ePoint3 j = (dir * 450.0f - v) * (30.0f * masses[i]);
        dVector3 f;
        dWorldImpulseToForce(world.world, frames, j.x, j.y, j.z, f);
        dBodyAddForce(bodies[i], f[0], f[1], f[2]);
    }
}

void eTail::setupGeoms()
{
    if (!tailNode || !rumpCapsule)
        return;
    const eSRP w = sampleAndComputeWorldSRP(tailNode, &actor->anim);
    const eSRP& a = actor->localSRP;
    const eQuat ai = a.rotation.inverse();
    const eQuat r = w.rotation * ai;
    // In the actor's frame, since the rump body sits at the actor's placement and the capsule is
    // an offset to it: the tail node's position plus 50 along that node's own y axis.
    const ePoint3 p = ai * (w.position - a.position) + r * ePoint3(0.0f, 50.0f, 0.0f);
    dGeomSetPosition(rumpCapsule, p.x, p.y, p.z);
    // ODE's capsule lies along its own z axis; the quarter turn about x brings it onto the tail
    // node's y.
    const eQuat q = buildQuat(1.0f, 0.0f, 0.0f, 1.5707964f) * r;
    const dQuaternion dq = {-q.w, q.x, q.y, q.z};
    dGeomSetQuaternion(rumpCapsule, dq);
    // Category 2 lets the links, which are in 1, hit the rump. It is set just after the capsule
    // has been placed, so they do not meet it at an old position.
    if (rumpCollides)
    {
        setCategoryAndCollideBits(rumpTransformGeom, 2);
        setCategoryAndCollideBits(rumpCapsule, 2);
    }
}
