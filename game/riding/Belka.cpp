/*
 * Simulates the bar as an ODE body whose capsule hangs in a geom transform, driven by the flags
 * hit and impulseDone. enterHit only sets them; the next calcLoads calls addImpulse to wake the
 * body, then applies drag and spin damping, counts hitTimer and reports the ground. While hit is
 * false, calcLoads keeps body and geom disabled. restart undoes what a fall changed: radius,
 * material, gravity, place and flags. begin must fix the length before it creates the bodies,
 * because both the capsule and the mass depend on it.
 */
#include "game/riding/Belka.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

#include <cmath>
#include <string>

E_TYPE_IMPL(eBelka, ePhysicable, 0x6633910, TYPE_CLASS, eBelka::handler, nullptr, 0)

namespace
{
// Limits on linear and angular speed in calcLoads. A bar beyond one is stopped, not slowed to the
// limit: a speed of 2600 becomes 0, while 2400 is kept and only gets drag.
constexpr float kMaxSpeed = 2500.0f, kMaxSpin = 25.0f;

ePoint3 toPoint(const dReal* v)
{
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}
} // namespace

eBelka::eBelka()
    : mainBody(nullptr), barSpace(nullptr), body(nullptr), barTransformGeom(nullptr), barCapsule(nullptr),
      horse(nullptr), mass(1.0f), length(DEFAULT_LENGTH), hitTimer(0.0f), hit(false), groundReported(false),
      impulseDone(true)
{
}

int eBelka::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumEvent("hitGround", nullptr);
        enumMethod<&eBelka::enterHit>(e, "enterHit", &_TypeInfo);
    }
    return eObject::handler(self, msg);
}

// Rewrites the parent's name into the form the size parser takes: "g_obstacle_120_400_0" becomes
// "gpobjects\obstacle_120_400_0", and its width of 400 gives a capsule length of 390. A null name,
// another prefix or a failed parse gives the default.
float eBelka::lengthFromParentName(const char* name)
{
    static const char kPrefix[] = "g_obstacle_";
    const std::string n = name ? name : "";
    // The array size counts the terminating zero, hence the minus one. A name shorter than the
    // prefix compares unequal, so the substr below never starts past the end.
    if (n.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return DEFAULT_LENGTH;
    eObstacleSizes sizes;
    if (!parseObstacleSizes(("gpobjects\\obstacle_" + n.substr(sizeof kPrefix - 1)).c_str(), sizes))
        return DEFAULT_LENGTH;
    // The capsule is 10 shorter than the width: a width of 10 or less
    // would leave nothing to collide with.
    return sizes.width > 10 ? float(sizes.width) : DEFAULT_LENGTH;
}

void eBelka::begin(Actor* a, State* s)
{
    ePhysicable::begin(a, s);
    horse = nullptr;
    if (eScene* scene = eScene::current())
        if (eNode* n = findNodeByNameAndType(scene, eString("$hero"), &Actor::_TypeInfo))
            horse = static_cast<eOde_horse*>(static_cast<Actor*>(n)->findGadget(&eOde_horse::_TypeInfo));
    length = lengthFromParentName(a && a->parent ? a->parent->getName().c_str() : nullptr);
    mainBody = createBodies(theOdeWorld.world, theOdeWorld.space, theOdeWorld.staticSpace);
}

void eBelka::end(Actor* a, State* s)
{
    ePhysicable::end(a, s);
    // The world owns the body and geoms and may tear them down from now on.
    mainBody = body = nullptr;
    barSpace = nullptr;
    barTransformGeom = barCapsule = nullptr;
}

void eBelka::setCategoryAndCollideBits(dxGeom* geom, unsigned int bits)
{
    dGeomSetCategoryBits(geom, bits);
    dGeomSetCollideBits(geom, ~bits);
}

void eBelka::setMass()
{
    dMass m;
    // Direction 1 is the x axis, along which the capsule is turned in createBodies. The thin
    // radius is used throughout, so thinning the capsule during a fall does not change the
    // inertia.
    dMassSetCylinderTotal(&m, mass, 1, THIN_RADIUS, length - 10.0f);
    dBodySetMass(body, &m);
}

void eBelka::setRadius(float r)
{
    // Both parameters are set together, so the length is passed again to change the thickness
    // alone.
    dGeomCapsuleSetParams(barCapsule, r, length - 10.0f);
}

dxBody* eBelka::createBodies(dxWorld* world, dxSpace* space, dxSpace*)
{
    if (!world || !space)
        return nullptr;
    barSpace = dSimpleSpaceCreate(space);
    body = dBodyCreate(world);
    dBodySetGravityMode(body, 0);
    dBodySetAutoDisableFlag(body, 0);
    mass = 1.0f;
    setMass();
    // Created outside any space, as ODE requires of a geom that is placed inside a transform.
    barCapsule = dCreateCapsule(nullptr, REST_RADIUS, length - 10.0f);
    // A geom transform rather than a geom offset: the bar's sensor id and
    // material live on the transform, which contacts report (info on), so
    // the capsule can be swapped thin without touching the tags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    barTransformGeom = dCreateGeomTransform(barSpace);
    // With cleanup on, destroying the transform destroys the capsule too, so the capsule must not
    // be destroyed separately.
    dGeomTransformSetCleanup(barTransformGeom, 1);
    dGeomTransformSetInfo(barTransformGeom, 1);
    dGeomTransformSetGeom(barTransformGeom, barCapsule);
#pragma GCC diagnostic pop
    dMatrix3 r;
    // ODE capsules lie along z; a quarter turn about y lays this one along the bar's local x,
    // matching the mass and the axis used in addImpulse.
    dRFromAxisAndAngle(r, 0.0, 1.0, 0.0, M_PI / 2.0);
    dGeomSetRotation(barCapsule, r);
    eOdeWorld::setSensorID(barTransformGeom, SENSOR_ID);
    setCategoryAndCollideBits(barTransformGeom, CATEGORY);
    setCategoryAndCollideBits(barCapsule, CATEGORY);
    eOdeWorld::setMaterialBits(barTransformGeom, MAT_REST);
    eOdeWorld::setMaterialBits(barCapsule, MAT_REST);
    theOdeWorld.addBody(body, barTransformGeom, eString("geomBelka"), false);
    return body;
}

void eBelka::resetPositions()
{
    if (!body || !actor)
        return;
    eOdeWorld::setBodyPos(body, actor->localSRP.position);
    eTransform* up = actor->getParentTransform();
    // With a parent transform its rotation is used in place of the actor's own, not combined with
    // it; the position comes from the actor in both cases.
    eOdeWorld::setBodyRot(body, up ? up->localSRP.rotation : actor->localSRP.rotation);
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
}

void eBelka::restart()
{
    hitTimer = 0.0f;
    hit = groundReported = false;
    impulseDone = true;
    if (!body)
        return;
    dBodyDisable(body);
    dGeomDisable(barTransformGeom);
    // A fall longer than THIN_AFTER leaves the capsule thin, and nothing but restart makes it
    // thick again.
    setRadius(REST_RADIUS);
    resetPositions();
    setCategoryAndCollideBits(barTransformGeom, CATEGORY);
    eOdeWorld::setMaterialBits(barTransformGeom, MAT_REST);
    dBodySetGravityMode(body, 0);
}

void eBelka::enterHit()
{
    // Two calls before a step still make one impulse: the flags only arm it.
    hit = true;
    impulseDone = false;
}

void eBelka::addImpulse(float frames)
{
    // Without the "$hero" horse there is nothing to take the hit from: the
    // bar stays where it is rather than fall with a made-up velocity.
    if (!horse || !actor)
    {
        hit = false;
        impulseDone = true;
        return;
    }
    dGeomEnable(barTransformGeom);
    dBodyEnable(body);
    eOdeWorld::setMaterialBits(barTransformGeom, MAT_FALLING);
    // A bar hit again while falling starts from rest, so the new velocity replaces the old one
    // instead of adding to it.
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
    dBodySetGravityMode(body, 1);

    const ePoint3 impulse = horse->getVelocity() * (30.0f * mass);
    // The step length in frames is handed on as it is: the impulse is 30
    // times the momentum, so the bar gains about the horse's velocity in a
    // step of frames/30 seconds.
    dVector3 f;
    dWorldImpulseToForce(theOdeWorld.world, frames, impulse.x, impulse.y, impulse.z, f);
    const eQuat& r = actor->localSRP.rotation;
    const ePoint3 axis = r * ePoint3(1.0f, 0.0f, 0.0f);
    // Projects the horse's offset onto the bar and takes a tenth of it: a horse 100 units along
    // from the centre pushes 10 units off centre, enough to turn the bar a little as it falls.
    const float s = 0.1f * (axis % (horse->getPos() - actor->localSRP.position));
    const ePoint3 at = actor->localSRP.position + r * ePoint3(s, 0.0f, 0.0f);
    dBodyAddForceAtPos(body, f[0], f[1], f[2], at.x, at.y, at.z);
    hitTimer = 0.0f;
    hit = true;
    impulseDone = true;
}

void eBelka::calcLoads(float frames, eOdeWorldBase*)
{
    if (!body)
        return;
    setMass();
    if (!hit)
    {
        dBodySetLinearVel(body, 0.0, 0.0, 0.0);
        dBodySetAngularVel(body, 0.0, 0.0, 0.0);
        dGeomDisable(barTransformGeom);
        dBodyDisable(body);
        return;
    }
    if (!impulseDone)
    {
        addImpulse(frames);
        // addImpulse clears hit when it has no horse or actor; the bar must then stay asleep, so
        // the rest of the step is skipped.
        if (!hit)
            return;
    }

    ePoint3 v = toPoint(dBodyGetLinearVel(body));
    if (v.length() > kMaxSpeed)
    {
        dBodySetLinearVel(body, 0.0, 0.0, 0.0);
        v = ePoint3(0.0f);
    }
    if (const float speed = v.length(); speed > 0.0f)
    {
        // Quadratic drag: at speed 1000 the force is 0.003 * 1000 * 1000 = 3000 against the
        // motion. The spin damping below is linear instead.
        const ePoint3 drag = v * (-0.003f * speed);
        dBodyAddForce(body, drag.x, drag.y, drag.z);
    }
    ePoint3 w = toPoint(dBodyGetAngularVel(body));
    if (w.length() > kMaxSpin)
    {
        dBodySetAngularVel(body, 0.0, 0.0, 0.0);
        w = ePoint3(0.0f);
    }
    dBodyAddTorque(body, -1000.0f * w.x, -1000.0f * w.y, -1000.0f * w.z);

    // Counted in frames from the last impulse, so another hit restarts both the thinning and the
    // sleep delay.
    hitTimer += frames;
    if (hitTimer > SLEEP_AFTER)
    {
        dBodyDisable(body);
        dGeomDisable(barTransformGeom);
        // From the next step the branch at the top keeps the bar parked where it lies. A new
        // enterHit can still wake it from there, without a restart.
        hit = false;
    }
    if (hitTimer > THIN_AFTER)
        setRadius(THIN_RADIUS);

    // The sensor bits can stay set over many steps while the bar lies on the ground; the flag
    // turns that into one event, and a second hit without a restart sends none.
    if ((theOdeWorld.sensorMaterials[SENSOR_ID] & MAT_GROUND) && !groundReported)
    {
        dprintf("hitGroundhitGroundhitGroundhitGroundhitGroundhitGround \n");
        if (actor)
            sendv(actor, "hitGround");
        groundReported = true;
    }
}

void eBelka::copyPositionFromOdeToMorlakin(float, eOdeWorldBase*)
{
    if (!mainBody || !actor)
        return;
    ePoint3 v;
    eOdeWorld::copyXformFromBody(actor, mainBody, &v);
    actor->velocity[0] = v.x;
    actor->velocity[1] = v.y;
    actor->velocity[2] = v.z;
}
