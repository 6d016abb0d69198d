/*
 * Supplies the neck capsule that the chain collides with. findGeomsTransforms looks up the node,
 * createAddedGeoms wraps the capsule in a geom transform on rumpBody, and setupGeoms moves it to
 * the neck's pose each time it runs. resetGeoms puts both geoms' bits back to 1 until setupGeoms
 * sets them to 2.
 */
#include "game/riding/TailExample.h"

#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

E_TYPE_IMPL(eTailExample, eTail, 0x443ee30, TYPE_CLASS, eTailExample::handler, nullptr, 0)

eTailExample::eTailExample() : neckNode(nullptr), neckTransformGeom(nullptr), neckCapsule(nullptr) {}

int eTailExample::handler(eObject* self, eMsg* msg)
{
    return eTail::handler(self, msg);
}

void eTailExample::findGeomsTransforms()
{
    neckNode = findChild(eString("BO_NeckC"), false, &eTransform::_TypeInfo);
}

void eTailExample::createAddedGeoms()
{
    // Made in no space, because ODE wants a wrapped geom outside any space; the transform below
    // stands in world.space for it.
    neckCapsule = dCreateCapsule(nullptr, NECK_RADIUS, NECK_LENGTH);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    neckTransformGeom = dCreateGeomTransform(world.space);
    // With cleanup on, destroying the transform destroys the capsule too, so it must not be
    // destroyed separately.
    dGeomTransformSetCleanup(neckTransformGeom, 1);
    dGeomTransformSetInfo(neckTransformGeom, 1);
    dGeomTransformSetGeom(neckTransformGeom, neckCapsule);
#pragma GCC diagnostic pop
    dGeomSetPosition(neckCapsule, 0.0, 0.0, 0.0);
    setCategoryAndCollideBits(neckTransformGeom, 1);
    setCategoryAndCollideBits(neckCapsule, 1);
    world.addBody(rumpBody, neckTransformGeom, eString("szyja"), false);
}

void eTailExample::resetGeoms()
{
    if (!neckTransformGeom)
        return;
    setCategoryAndCollideBits(neckTransformGeom, 1);
    setCategoryAndCollideBits(neckCapsule, 1);
}

void eTailExample::setupGeoms()
{
    if (!neckNode || !neckCapsule || !actor)
        return;
    // The neck's pose of the last scene update: an animated neck moves the
    // capsule one frame late.
    const eSRP& n = neckNode->worldSRP;
    const eSRP& a = actor->localSRP;
    const eQuat ai = a.rotation.inverse();
    const eQuat r = n.rotation * ai;
    const ePoint3 p = ai * (n.position - a.position) + r * ePoint3(-30.0f, 10.0f, 0.0f);
    dGeomSetPosition(neckCapsule, p.x, p.y, p.z);
    // ODE capsules lie along their own z axis; the quarter turn about x lays this one along y.
    const eQuat q = buildQuat(1.0f, 0.0f, 0.0f, 1.5707964f) * r;
    const dQuaternion dq = {-q.w, q.x, q.y, q.z};
    dGeomSetQuaternion(neckCapsule, dq);
    setCategoryAndCollideBits(neckTransformGeom, 2);
    setCategoryAndCollideBits(neckCapsule, 2);
}
