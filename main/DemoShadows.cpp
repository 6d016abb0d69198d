#include "main/DemoShadows.h"

#include "fx/ShadowCaster.h"
#include "fx/ShadowManager.h"
#include "scene/Environment.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/Traverse.h"
#include "script/runtime/Actor.h"

namespace
{
// Lives as long as the game, as the manager keeps it.
eShadowCaster* g_caster = nullptr;
} // namespace

void startDemoShadows(eScene* scene)
{
    eNode* ball = scene ? findNode(scene, eString("ball")) : nullptr;
    eNode* sun = scene ? findNode(scene, eString("sun")) : nullptr;
    if (!ball || !ball->instanceOf(&eTransform::_TypeInfo) || !findNode(ball, eString("shadowBall")) || g_caster)
        return;
    Actor* actor = new Actor();
    actor->setName(eString("ballShadowCaster"));
    static_cast<eTransform*>(ball)->attachChild(actor, -1);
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
    g_caster->root = "..";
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
