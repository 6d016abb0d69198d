#include "main/DemoShadows.h"

#include "game/fx/ShadowCaster.h"
#include "engine/core/Ref.h"
#include "game/fx/ShadowManager.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"

namespace
{
// Lives as long as its level, as the manager keeps it.
eShadowCaster* g_caster = nullptr;
} // namespace

void startDemoShadows(eScene* scene)
{
    eNode* ball = scene ? findNode(scene, eString("ball")) : nullptr;
    eNode* sun = scene ? findNode(scene, eString("sun")) : nullptr;
    if (!ball || !ball->instanceOf(&eTransform::_TypeInfo) || !findNode(ball, eString("shadowBall")) || g_caster)
        return;
    // The actor takes the ball's place and holds it: the ball's subtree is
    // what the shadow manager draws after the shadows, so the ball does not
    // shade itself.
    eRef<eNode> keep = ball;
    eGroup* parent = ball->getParent();
    const int at = parent->indexOfChild(ball);
    Actor* actor = new Actor();
    actor->setName(eString("ballShadowCaster"));
    parent->detachChild(ball);
    parent->attachChild(actor, at);
    actor->attachChild(ball, -1);
    // The sun lights the gallery from its own environment; the actor's
    // environment names it too, without lighting anything.
    if (sun && sun->instanceOf(&eDirectionalLight::_TypeInfo))
    {
        eEnvironment* env = new eEnvironment(eString("ballShadowLight"));
        actor->attachChild(env, -1);
        env->addLight(static_cast<eLight*>(sun));
    }
    g_caster = new eShadowCaster();
    g_caster->addRef();
    g_caster->setName(eString("shadow"));
    g_caster->mesh = "shadow";
    g_caster->root = "ball";
    g_caster->sbOffsetZ = 0.0f;
    g_caster->sbRadius = 1.0f;
    g_caster->secondSphereDist = 2.0f;
    g_caster->begin(actor, nullptr);
}

void postBeginDemoShadows()
{
    if (!g_caster)
        return;
    g_caster->restart();
    eShadowManager::postBegin();
}

void endDemoShadows()
{
    if (!g_caster)
        return;
    g_caster->end(nullptr, nullptr);
    g_caster->release();
    g_caster = nullptr;
}
