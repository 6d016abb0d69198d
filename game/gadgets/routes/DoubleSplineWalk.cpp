/*
 * Lets the base class walk the actor, then turns a second transform inside it toward a moving aim
 * point on the same route. The base update has to run first, because the aim is taken from the
 * actor's new placement.
 */
#include "game/gadgets/routes/DoubleSplineWalk.h"

#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Property.h"
#include "game/riding/SplineSearch.h"
#include "engine/scene/Spline.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

E_TYPE_IMPL(eDoubleSplineWalk, eSplineWalk, 0x7082209, TYPE_CLASS, eDoubleSplineWalk::handler, nullptr, 0)

eDoubleSplineWalk::eDoubleSplineWalk() : secondBodyName("+kon"), secondBody(nullptr), secondTime(0.0f) {}

eDoubleSplineWalk::~eDoubleSplineWalk() = default;

int eDoubleSplineWalk::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
        static_cast<eEnumMsg*>(msg)->enumAutoSProp3("secondBodyName", E_OFFSETOF(eDoubleSplineWalk, secondBodyName),
                                                     "+kon");
    return eSplineWalk::handler(self, msg);
}

void eDoubleSplineWalk::begin(Actor* a, State* s)
{
    eSplineWalk::begin(a, s);
    eNode* n = findNodeByNameAndType(actor, secondBodyName, &eTransform::_TypeInfo);
    if (!n)
        error("Transform '%s' not found.", secondBodyName.c_str());
    secondBody = static_cast<eTransform*>(n);
}

void eDoubleSplineWalk::update(eAnimate* clock)
{
    eSplineWalk::update(clock);
    // Without a body or a route there is nothing to aim, and secondTime stays put.
    if (!secondBody || !spline)
        return;
    const eSRP& local = actor->localSRP;
    const ePoint3 f = local.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    const ePoint3 A = local.position + f * 300.0f;
    // A and B are both in the space that holds the actor, so they can be compared with route
    // points.
    const ePoint3 B = local * secondBody->getLocalPos();
    eSpline3D* curve = spline->getSpline();
    // secondTime is both the starting point of the search and its result.
    cyclicSplinePlaneIntegrate(secondTime, spline.get(), A, 0.000001f, curve && curve->isLooped(), 0);
    const ePoint3 dir = (spline->getValue(secondTime) - B).normalize();
    // The inverse rotation brings the direction into the actor's own space, where the body's
    // rotation is set.
    secondBody->setRot(buildFullQuatFromHeadingVec3D(local.rotation.inverse() * dir));
    secondBody->dirtySphBound();
}

void eDoubleSplineWalk::restart()
{
    eSplineWalk::restart();
    secondTime = 0.0f;
}
