/*
 * Creates and tears down a rigid-body world by counting its registrations, and carries the
 * registered objects through each sub-step. quant drives the path: checkCollisions hands geom
 * pairs to staticNearCallback, which opens nested spaces and passes plain pairs to nearCallback,
 * whose contact joints live in contactGroup until quant empties it. A count shared by all
 * instances decides when the ODE library itself is opened and closed. quant and checkCollisions
 * use the ODE objects unchecked, so a registration must be standing when they run.
 */
#include "engine/collision/OdeWorldBase.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <ode/ode.h>

int eOdeWorldBase::_NumRegisteredPhysicables = 0;
eRef<eRefCounter> eOdeWorldBase::_mtl;

// ---------------------------------------------------------------------------
// The objects' side: the base does nothing

void ePhysicableObject::calcLoads(float, eOdeWorldBase*) {}
void ePhysicableObject::copyPositionFromOdeToMorlakin(float, eOdeWorldBase*) {}
void ePhysicableObject::updateJoints(eOdeWorldBase*) {}
void ePhysicableObject::debugDraw(eDrawContext*, eOdeWorldBase*) {}
bool ePhysicableObject::isWorldMeshesNeeded()
{
    return true;
}
bool ePhysicableObject::canAutoAttachToMainOdeWorld()
{
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle

eOdeWorldBase::eOdeWorldBase()
    : world(nullptr), space(nullptr), contactGroup(nullptr), staticSpace(nullptr), registrations(0), bodyCount(0)
{
}

eOdeWorldBase::~eOdeWorldBase()
{
    // A world still holding ODE objects at exit gives them back, so that ODE
    // is closed as often as it was opened.
    if (world)
    {
        registrations = 1;
        // The derived part is already gone here, so this runs the base teardown alone and an
        // override in a derived class takes no part.
        eOdeWorldBase::onLastPhysicableUnregistered();
        registrations = 0;
    }
}

void eOdeWorldBase::clearBodies()
{
    bodyCount = 0;
    for (eOdeObject& o : bodies)
        o = eOdeObject();
}

void eOdeWorldBase::onFirstPhysicableRegistered()
{
    clearBodies();
    // ODE keeps global state (the collider tables) that must be set up before
    // its first world and closed after its last.
    if (_NumRegisteredPhysicables == 0)
        dInitODE2(0);
    world = dWorldCreate();
    space = dSimpleSpaceCreate(nullptr);
    contactGroup = dJointGroupCreate(0);
    dWorldSetGravity(world, 0.0, 0.0, -1000.0);
    ++_NumRegisteredPhysicables;
}

void eOdeWorldBase::onLastPhysicableUnregistered()
{
    _mtl = nullptr;
    // The group goes first: its contact joints refer to bodies of the world, and dWorldDestroy
    // does not free joints that belong to a group.
    dJointGroupDestroy(contactGroup);
    dSpaceDestroy(space);
    dWorldDestroy(world);
    contactGroup = nullptr;
    space = nullptr;
    world = nullptr;
    // With two worlds alive the count goes from 2 to 1 and ODE stays open for the other; from 1 to
    // 0 it is closed.
    if (--_NumRegisteredPhysicables == 0)
        dCloseODE();
    physicables.empty();
    clearBodies();
}

// ---------------------------------------------------------------------------
// Registration

void eOdeWorldBase::registerPhysicable(ePhysicableObject* p)
{
    if (registrations == 0)
        onFirstPhysicableRegistered();
    ++registrations;
    physicables.add(p);
}

void eOdeWorldBase::unregisterPhysicable(ePhysicableObject* p)
{
    // An object that is not registered would count the world down twice
    // and destroy its ODE objects under the others.
    const int i = physicables.find(p);
    if (i < 0)
    {
        warningf("eOdeWorldBase::unregisterPhysicable(): the object is not registered.");
        return;
    }
    physicables.cutByIndex(i);
    if (registrations-- == 1)
        onLastPhysicableUnregistered();
}

void eOdeWorldBase::preAddElement()
{
    // Nothing is added to physicables here, so the count can exceed the number of objects the
    // stepping loops visit.
    if (registrations == 0)
        onFirstPhysicableRegistered();
    ++registrations;
}

void eOdeWorldBase::postDeleteElement()
{
    if (registrations <= 0)
        return;
    if (registrations-- == 1)
        onLastPhysicableUnregistered();
}

void eOdeWorldBase::addBody(dxBody* body, dxGeom* geom, const eString& name, bool flag)
{
    if (bodyCount >= MAX_BODIES)
        errorf("eOdeWorldBase::addBody(): too many bodies (max %i).", int(MAX_BODIES));
    dGeomSetBody(geom, body);
    eOdeObject& o = bodies[bodyCount++];
    o.body = body;
    o.geom = geom;
    o.name = name;
    o.flag = flag;
}

const eOdeObject* eOdeWorldBase::findBody(dxBody* body) const
{
    // Only the used entries are searched, and a body entered with several geoms gives the entry
    // added first.
    for (int i = 0; i < bodyCount; ++i)
        if (bodies[i].body == body)
            return &bodies[i];
    return nullptr;
}

// ---------------------------------------------------------------------------
// Stepping

void eOdeWorldBase::quant(float dt, int n)
{
    // For a dt of 1/30 s and an n of 2, ODE integrates 1/60 s and the objects are told 0.5 frames;
    // n must not be zero.
    const float sub = dt / float(n);
    checkCollisions();
    // Loads come right before the integration because ODE clears a body's accumulated force at the
    // end of each step.
    calcAllLoads(30.0f * dt / float(n));
    dWorldStep(world, sub);
    copyAllPositionsFromOdeToMorlakin(30.0f * dt / float(n));
    dJointGroupEmpty(contactGroup);
}

void eOdeWorldBase::calcAllLoads(float frames)
{
    // Index loops that re-read the count: an object may leave during its call.
    for (int i = 0; i < physicables.count; ++i)
        physicables[i]->calcLoads(frames, this);
}

void eOdeWorldBase::copyAllPositionsFromOdeToMorlakin(float frames)
{
    for (int i = 0; i < physicables.count; ++i)
        physicables[i]->copyPositionFromOdeToMorlakin(frames, this);
}

void eOdeWorldBase::updateJoints()
{
    for (int i = 0; i < physicables.count; ++i)
        physicables[i]->updateJoints(this);
}

void eOdeWorldBase::checkCollisions()
{
    dSpaceCollide(space, this, &eOdeWorldBase::staticNearCallback);
}

void eOdeWorldBase::staticNearCallback(void* data, dxGeom* o1, dxGeom* o2)
{
    eOdeWorldBase* w = static_cast<eOdeWorldBase*>(data);
    const bool s1 = dGeomIsSpace(o1) != 0, s2 = dGeomIsSpace(o2) != 0;
    if (s1 || s2)
    {
        // dSpaceCollide2 pairs the contents of one side with the other side; pairs inside a single
        // space need their own dSpaceCollide, which is withheld from staticSpace.
        dSpaceCollide2(o1, o2, data, &eOdeWorldBase::staticNearCallback);
        if (s1 && reinterpret_cast<dxSpace*>(o1) != w->staticSpace)
            dSpaceCollide(reinterpret_cast<dxSpace*>(o1), data, &eOdeWorldBase::staticNearCallback);
        if (s2 && reinterpret_cast<dxSpace*>(o2) != w->staticSpace)
            dSpaceCollide(reinterpret_cast<dxSpace*>(o2), data, &eOdeWorldBase::staticNearCallback);
        return;
    }
    w->nearCallback(o1, o2);
}

void eOdeWorldBase::nearCallback(dxGeom* o1, dxGeom* o2)
{
    dContact contacts[MAX_CONTACTS];
    // The stride of a whole dContact lets dCollide write each contact point straight into the geom
    // member of its array element.
    const int n = dCollide(o1, o2, MAX_CONTACTS, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i)
    {
        dContact& c = contacts[i];
        // The approximation flags make mu a friction coefficient relative to the normal force
        // instead of a fixed force limit; mu2 has no effect without dContactMu2.
        c.surface.mode = dContactBounce | dContactApprox1_1 | dContactApprox1_2;
        c.surface.mu = 0.01;
        c.surface.mu2 = 0.0;
        c.surface.bounce = 0.0;
        c.surface.bounce_vel = 0.0;
        dJointID j = dJointCreateContact(world, contactGroup, &c);
        // A geom without a body gives null here, which ODE takes as the static environment on that
        // side.
        dJointAttach(j, dGeomGetBody(o1), dGeomGetBody(o2));
    }
}

// ---------------------------------------------------------------------------
// Debug drawing: the shapes are drawn through debug-draw functions that are
// empty in this build, so only the objects' own drawing remains.

void eOdeWorldBase::drawContent(eDrawContext* dc)
{
    for (int i = 0; i < physicables.count; ++i)
        physicables[i]->debugDraw(dc, this);
}

void eOdeWorldBase::draw(eDrawContext*) {}
