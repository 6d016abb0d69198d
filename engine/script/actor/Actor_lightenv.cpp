// An actor's private light environment: two directional lights and an
// ambient colour copied from the shared light file, so that the actor is lit
// the same way wherever it stands.
#include "engine/script/actor/Actor.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/Factory.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"

#include <cstdio>

// One copy for all actors: loadActorLightEnv rewrites it on each call and initActorLightEnvAmbient
// reads the ambient back, so a load must come first.
ActorLightEnvState g_actorLightEnv;

// Loader callback for theFactory.get below; an archive that fails to load, or whose root is not an
// eRefCounter, gives a null reference.
eRef<eRefCounter> Actor::loadLightEnvArchive(const char* name)
{
    eArchive ar;
    eObject* loaded = ar.load(name, eScene::AR_VERSION_MINIMAL, eScene::AR_VERSION_CURRENT, false);
    if (loaded && loaded->instanceOf(&eRefCounter::_TypeInfo))
        return eRef<eRefCounter>(static_cast<eRefCounter*>(loaded));
    return eRef<eRefCounter>();
}

void Actor::loadActorLightEnv()
{
    // Loading a scene can change the current one, so it is remembered here and put back after the
    // block, once the held reference has been let go.
    eScene* remembered = eScene::current();
    {
        eRef<eRefCounter> held =
            theFactory.get(theGlobalSettings.getOutputARName("fx\\Actor_Misc_Light_Env"), loadLightEnvArchive);
        eScene* lights = held && held->instanceOf(&eScene::_TypeInfo) ? static_cast<eScene*>(held.get()) : nullptr;
        const ePoint4 ambient = lights ? lights->globalAmbient : ePoint4(0, 0, 0, 0);
        g_actorLightEnv._Actor_lightEnv_ambient[0] = ambient.x;
        g_actorLightEnv._Actor_lightEnv_ambient[1] = ambient.y;
        g_actorLightEnv._Actor_lightEnv_ambient[2] = ambient.z;
        g_actorLightEnv._Actor_lightEnv_ambient[3] = ambient.w;
        for (int i = 0; i < 2; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "Direct%02i", i + 1);
            // The names come out as Direct01 and Direct02. The lookup asks for the light type,
            // which the unchecked cast below relies on; null passes through it.
            eNode* n = lights ? findNodeByNameAndType(lights, eString(name), &eDirectionalLight::_TypeInfo) : nullptr;
            eDirectionalLight* l = static_cast<eDirectionalLight*>(n);
            // A missing light is a black one.
            const ePoint3 d = l ? l->getWorldDirection().normalize() : ePoint3(0.0f);
            const ePoint4 zero(0, 0, 0, 0);
            const ePoint4& spec = l ? l->specular : zero;
            const ePoint4& diff = l ? l->diffuse : zero;
            for (int k = 0; k < 3; ++k)
                g_actorLightEnv._Actor_lightEnv_lightsDirection[i][k] = d[k];
            const float s[4] = {spec.x, spec.y, spec.z, spec.w}, f[4] = {diff.x, diff.y, diff.z, diff.w};
            for (int k = 0; k < 4; ++k)
            {
                g_actorLightEnv._Actor_lightEnv_lightsSpecular[i][k] = s[k];
                g_actorLightEnv._Actor_lightEnv_lightsDiffuse[i][k] = f[k];
            }
        }
    }
    eScene::currentScene = remembered;

    eEnvironment* env = nullptr;
    // An actor whose single child is already an environment keeps it and has its light list
    // refilled, so a repeated call does not nest a second environment.
    const bool reuse = numChildren() == 1 && getIthChild(0)->instanceOf(&eEnvironment::_TypeInfo);
    if (reuse)
    {
        env = static_cast<eEnvironment*>(getIthChild(0));
        env->lights.empty();
    }
    else
    {
        env = new eEnvironment(eString("UntitledEnvironment"));
        env->setName("global_env");
    }
    // Holds a new environment, which has no parent until the end of the function, while lights and
    // children are attached to it.
    eRef<eEnvironment> keep(env);
    for (int i = 0; i < 2; ++i)
    {
        eDirectionalLight* l = new eDirectionalLight(eString(i ? "Direct02" : "Direct01"), nullptr);
        const float* d = g_actorLightEnv._Actor_lightEnv_lightsDirection[i];
        const float* f = g_actorLightEnv._Actor_lightEnv_lightsDiffuse[i];
        const float* s = g_actorLightEnv._Actor_lightEnv_lightsSpecular[i];
        l->direction = ePoint3(d[0], d[1], d[2]);
        l->diffuse = ePoint4(f[0], f[1], f[2], f[3]);
        l->specular = ePoint4(s[0], s[1], s[2], s[3]);
        // A starting value: initActorLightEnvAmbient replaces it on the first light of the list.
        l->ambient = ePoint4(0, 0, 0, 1);
        l->flags &= ~0x400u;
        l->setEyeSpaceMode(true);
        env->attachChild(l, -1);
        env->addLight(l);
    }
    if (!reuse)
    {
        // The loop ends because attaching a child to env takes it away from the actor; the local
        // reference holds the child during the move. env itself is attached only afterwards, or
        // the loop would meet it as a child.
        while (numChildren() > 0)
        {
            eRef<eNode> child(getIthChild(0));
            env->attachChild(child, -1);
        }
        attachChild(env, -1);
    }
}

void Actor::initActorLightEnvAmbient()
{
    eScene* scene = eScene::current();
    if (!scene)
        return;
    for (int i = 0; i < numChildren(); ++i)
    {
        eNode* c = getIthChild(i);
        if (!c->instanceOf(&eEnvironment::_TypeInfo))
            continue;
        eEnvironment* env = static_cast<eEnvironment*>(c);
        if (env->lights.length() == 0 || !env->lights[0])
            return;
        eLight* l = env->lights[0];
        const ePoint4& a = scene->globalAmbient;
        const float* shared = g_actorLightEnv._Actor_lightEnv_ambient;
        // Stores the difference, so that scene and light ambient add up to the shared value: 0.5
        // shared and 0.2 in the scene give 0.3. It goes negative when the scene is the brighter
        // one, and a later change of the scene's ambient needs another call.
        l->ambient = ePoint4(shared[0] - a.x, shared[1] - a.y, shared[2] - a.z, shared[3] - a.w);
        return;
    }
}
