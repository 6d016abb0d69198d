/*
 * Gives a person a capsule in the physics world and keeps it on the actor. begin creates it
 * through createBodies, calcLoads switches it with the actor's state and moves it, and place does
 * the positioning for both restart and calcLoads.
 */
#include "game/riding/ImitOdeHuman.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/Msg.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

E_TYPE_IMPL(eImitOdeHuman, ePhysicable, 0xa32313ec, TYPE_CLASS, eImitOdeHuman::handler, nullptr, 0)

eImitOdeHuman::eImitOdeHuman() : humanGeom(nullptr) {}

// No script interface of its own.
int eImitOdeHuman::handler(eObject* self, eMsg* msg)
{
    return eObject::handler(self, msg);
}

void eImitOdeHuman::begin(Actor* a, State* s)
{
    ePhysicable::begin(a, s);
    createBodies(theOdeWorld.world, theOdeWorld.space, theOdeWorld.staticSpace);
}

void eImitOdeHuman::end(Actor* a, State* s)
{
    ePhysicable::end(a, s);
    // The world's spaces own the capsule; once this gadget has left the
    // world it may be torn down at any time.
    humanGeom = nullptr;
}

void eImitOdeHuman::createBodies(dxWorld*, dxSpace*, dxSpace* staticSpace)
{
    if (!staticSpace)
        return;
    humanGeom = dCreateCapsule(staticSpace, RADIUS, LENGTH);
    theOdeWorld.addBody(nullptr, humanGeom, eString("geomHuman"), false);
    eOdeWorld::setMaterialBits(humanGeom, MATERIAL_BITS);
}

void eImitOdeHuman::place()
{
    if (!humanGeom || !actor)
        return;
    const eSRP& srp = actor->localSRP;
    // The position is the capsule's middle. ODE's length excludes the round caps, so for an
    // upright actor the straight part runs from 0 to 200 above its origin.
    const ePoint3 p = srp.position + ePoint3(0.0f, 0.0f, LIFT);
    dGeomSetPosition(humanGeom, p.x, p.y, p.z);
    const eQuat& q = srp.rotation;
    // ODE wants w first. Negating w alone yields the inverse rotation, so a quarter turn about z
    // reaches ODE as a quarter turn the other way.
    const dQuaternion dq = {-q.w, q.x, q.y, q.z};
    dGeomSetQuaternion(humanGeom, dq);
}

void eImitOdeHuman::restart()
{
    place();
}

void eImitOdeHuman::calcLoads(float, eOdeWorldBase*)
{
    if (!humanGeom || !actor)
        return;
    const bool on = actor->isVisible() && actor->isEnabled();
    if (on && !dGeomIsEnabled(humanGeom))
        dGeomEnable(humanGeom);
    else if (!on && dGeomIsEnabled(humanGeom))
        dGeomDisable(humanGeom);
    place();
}
