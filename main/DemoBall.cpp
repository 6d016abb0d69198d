#include "main/DemoBall.h"

#include "engine/collision/OdeWorld.h"
#include "engine/core/Ref.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/gadgets/Physicable.h"
#include "engine/script/actor/Actor.h"

#include <ode/ode.h>

namespace {

const float kRadius = 0.8f;
// A plain sensor: contacts without friction or bounce, so the ball settles
// where it lands. (The ball sensor's small bounce never dies out under the
// world's strong gravity at this scale: every step would bounce it again.)
const unsigned int kBallSensor = 1;

class eDemoBall : public ePhysicable
{
public:
    explicit eDemoBall(eTransform* n) : node(n) {}

    void begin(Actor* a, State* s) override
    {
        ePhysicable::begin(a, s); // the first object makes the world and its meshes
        body = dBodyCreate(theOdeWorld.world);
        dMass mass;
        dMassSetSphereTotal(&mass, 1.0, kRadius);
        dBodySetMass(body, &mass);
        eOdeWorld::setBodyPos(body, node->localSRP.position);
        eOdeWorld::setBodyRot(body, node->localSRP.rotation);
        dGeomID geom = dCreateSphere(theOdeWorld.space, kRadius);
        eOdeWorld::setSensorID(geom, kBallSensor);
        theOdeWorld.addBody(body, geom, eString("ball"), true);
    }

    void copyPositionFromOdeToMorlakin(float, eOdeWorldBase*) override
    {
        eOdeWorld::copyXformFromBody(node, body, nullptr);
    }

    eRef<eTransform> node;
    dBodyID body = nullptr;
};

// Lives as long as its level: the world keeps a pointer to it until the
// level ends.
eDemoBall* g_ball = nullptr;

} // namespace

void startDemoBall(eScene* scene)
{
    eNode* n = scene ? findNode(scene, eString("ball")) : nullptr;
    if (!n || !n->instanceOf(&eTransform::_TypeInfo))
        return;
    // Only a plain transform: a level's scripted object that happens to be
    // called "ball" (its actor, or the proxy that loads one) moves by its own
    // gadgets, and a second writer of its place would drag it through the
    // ground under this body's gravity.
    if (n->instanceOf(&Actor::_TypeInfo) || n->instanceOf(&eProxy::_TypeInfo))
        return;
    if (g_ball)
        return;
    g_ball = new eDemoBall(static_cast<eTransform*>(n));
    g_ball->addRef();
    g_ball->begin(nullptr, nullptr);
}

void endDemoBall()
{
    if (!g_ball)
        return;
    g_ball->end(nullptr, nullptr);
    g_ball->release();
    g_ball = nullptr;
}
