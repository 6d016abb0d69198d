/*
 * Builds an ODE sphere for an actor, puts loads on it for the physics step and copies its motion
 * back to the actor. begin creates the body and looks up the horse; restart returns the ball to
 * its actor's place and clears the contact state. calcLoads turns the record of the ball's sensor
 * slot into the contact flags, the horse push and the stored impulse, which the script's queries
 * then read; the speed query asks the body directly. After end the body pointers are null, so the
 * per-step methods return early.
 */
#include "game/riding/BallPhysics.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Msg.h"
#include "game/riding/ode_horse.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

E_TYPE_IMPL(eBallPhysics, ePhysicable, 0x63461bc, TYPE_CLASS, eBallPhysics::handler, nullptr, 0)

namespace
{
ePoint3 toPoint(const dReal* v)
{
    return ePoint3(float(v[0]), float(v[1]), float(v[2]));
}
} // namespace

eBallPhysics::eBallPhysics()
    : mainBody(nullptr), ballSpace(nullptr), body(nullptr), ballGeom(nullptr), horse(nullptr), radius(150.0f),
      mass(1.0f), contactWithGround(false), contactWithHorse(false), impulse(0.0f)
{
}

int eBallPhysics::handler(eObject* self, eMsg* msg)
{
    // The message name alone does not prove its class, so the type is checked as well before the
    // downcast.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        const eTypeInfo* t = &_TypeInfo;
        enumMethod<&eBallPhysics::isContactWithGround>(e, "isContactWithGround", t);
        enumMethod<&eBallPhysics::isContactWithHorse>(e, "isContactWithHorse", t);
        enumMethod<&eBallPhysics::getAngularVel>(e, "getAngularVel", t);
        enumMethod<&eBallPhysics::getImpulse>(e, "getImpulse", t);
    }
    return eObject::handler(self, msg);
}

void eBallPhysics::begin(Actor* a, State* s)
{
    ePhysicable::begin(a, s);
    mainBody = createBodies(theOdeWorld.world, theOdeWorld.space);
    // The horse is optional: with no scene, no "$hero" actor or no such gadget on it the pointer
    // stays null, and calcLoads then reports horse contact without pushing the ball.
    horse = nullptr;
    if (eScene* scene = eScene::current())
        if (eNode* n = findNodeByNameAndType(scene, eString("$hero"), &Actor::_TypeInfo))
            horse = static_cast<eOde_horse*>(static_cast<Actor*>(n)->findGadget(&eOde_horse::_TypeInfo));
}

void eBallPhysics::end(Actor* a, State* s)
{
    ePhysicable::end(a, s);
    mainBody = body = nullptr;
    ballSpace = nullptr;
    ballGeom = nullptr;
}

void eBallPhysics::setCategoryAndCollideBits(dxGeom* geom, unsigned int bits)
{
    dGeomSetCategoryBits(geom, bits);
    // ODE tests a pair when either geom's category is in the other's collide bits. With bits = 1
    // the ball accepts all categories but its own, so two geoms set up this way with the same bits
    // ignore each other.
    dGeomSetCollideBits(geom, ~bits);
}

dxBody* eBallPhysics::createBodies(dxWorld* world, dxSpace* space)
{
    if (!world || !space)
        return nullptr;
    ballSpace = dSimpleSpaceCreate(space);
    body = dBodyCreate(world);
    dBodySetGravityMode(body, 1);
    dBodySetAutoDisableFlag(body, 0);
    dMass m;
    // The total mass is given, not a density: mass 1 and radius 150 make an inertia of 0.4 * 1 *
    // 150 * 150 = 9000, which the spin damping in calcLoads works against.
    dMassSetSphereTotal(&m, mass, radius);
    dBodySetMass(body, &m);
    ballGeom = dCreateSphere(ballSpace, radius);
    eOdeWorld::setSensorID(ballGeom, SENSOR_ID);
    setCategoryAndCollideBits(ballGeom, CATEGORY);
    eOdeWorld::setMaterialBits(ballGeom, MAT_BALL);
    theOdeWorld.addBody(body, ballGeom, eString("geomBall"), false);
    // This reads the body member, so it must come after the body is created; mainBody is still
    // unset here, as begin assigns it from the return value.
    resetPositions();
    return body;
}

void eBallPhysics::resetPositions()
{
    if (!body || !actor)
        return;
    eOdeWorld::setBodyPos(body, actor->localSRP.position);
    eOdeWorld::setBodyRot(body, actor->localSRP.rotation);
    // Moving a body leaves its velocities alone, so without these two calls a restarted ball would
    // roll on with its old motion.
    dBodySetLinearVel(body, 0.0, 0.0, 0.0);
    dBodySetAngularVel(body, 0.0, 0.0, 0.0);
}

void eBallPhysics::restart()
{
    contactWithGround = contactWithHorse = false;
    impulse = 0.0f;
    resetPositions();
}

float eBallPhysics::getAngularVel()
{
    return body ? toPoint(dBodyGetLinearVel(body)).length() : 0.0f;
}

void eBallPhysics::calcLoads(float frames, eOdeWorldBase*)
{
    if (!body)
        return;
    const ePoint3 v = toPoint(dBodyGetLinearVel(body));
    if (const float speed = v.length(); speed > 0.0f)
    {
        // Drag grows with the square of the speed: at mass 1 and speed 1500 the force is 3 * 1000
        // = 3000 against the motion, at 750 a quarter of that.
        const float k = 1000.0f / (mass * 1500.0f * 1500.0f);
        const ePoint3 drag = v * (-3.0f * k * speed);
        dBodyAddForce(body, drag.x, drag.y, drag.z);
    }
    const ePoint3 w = toPoint(dBodyGetAngularVel(body));
    if (const float spin = w.length(); spin > 0.0f)
    {
        const ePoint3 damp = w * (-200.0f * spin);
        dBodyAddTorque(body, damp.x, damp.y, damp.z);
    }

    const unsigned int touched = theOdeWorld.sensorMaterials[SENSOR_ID];
    contactWithGround = (touched & MAT_GROUND) != 0;
    if ((touched & MAT_HORSE) && horse)
    {
        // The momentum the ball lacks to match the horse's velocity; it shrinks to zero as the two
        // speeds meet, so a ball already moving along with the horse gets no push.
        const ePoint3 j = (horse->getVelocity() - v) * mass;
        impulse = j.length();
        // The step length in frames is handed on as it is, so one step of
        // contact moves the ball a thirtieth of the way to the horse's speed.
        dVector3 f;
        dWorldImpulseToForce(theOdeWorld.world, frames, j.x, j.y, j.z, f);
        // The recorded body contact is cleared to zeros when the horse
        // material came from geometry without a body (a person capsule):
        // its unit normal tells a real record from that. Without one the
        // push goes through the centre instead of a far-off origin.
        const eSensorBodyContact& c = theOdeWorld.sensorBodyContacts[SENSOR_ID];
        const ePoint3 at = c.normal.norm() > 0.25f ? c.position : toPoint(dBodyGetPosition(body));
        dBodyAddForceAtPos(body, f[0], f[1], f[2], at.x, at.y, at.z);
    }
    contactWithHorse = (touched & MAT_HORSE) != 0;
    if (!contactWithHorse)
        impulse = 0.0f;
}

void eBallPhysics::copyPositionFromOdeToMorlakin(float, eOdeWorldBase*)
{
    if (!mainBody || !actor)
        return;
    ePoint3 v;
    eOdeWorld::copyXformFromBody(actor, mainBody, &v);
    actor->velocity[0] = v.x;
    actor->velocity[1] = v.y;
    actor->velocity[2] = v.z;
}
