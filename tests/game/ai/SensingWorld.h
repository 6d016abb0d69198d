// A compiled enemy actor in a scene of its own, begun as the game begins it,
// with the game application whose hero its sensing gadgets ask for.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"

#include <cmath>
#include <string>

namespace
{
[[maybe_unused]] eQuat yawQuat(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return eQuat(0.0f, 0.0f, std::sin(h), std::cos(h));
}

// The heading of a rotation's forward vector (0, -1, 0) in degrees, measured
// as atan2(-f.x, -f.y).
[[maybe_unused]] float headingDegrees(const eQuat& q)
{
    const ePoint3 f = q * ePoint3(0.0f, -1.0f, 0.0f);
    return std::atan2(-f.x, -f.y) * 180.0f / 3.14159265f;
}

struct SensingWorld : ScriptActorWorld
{
    eGameApplication* app = new eGameApplication();
    eRef<Actor> hero;

    // body: the lines inside the actor's declaration.
    explicit SensingWorld(const std::string& body, bool start = true)
    {
        if (!compileActor("actor Sentry {\n" + body + "}\n"))
            return;
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        actor->initialSRP = actor->localSRP;
        if (start)
            begin();
    }
    ~SensingWorld()
    {
        theMPGame.detachAllPlayers();
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        delete app;
    }
    // A hero (a plain actor) standing at p, facing rotation q.
    Actor* makeHero(const ePoint3& p, const eQuat& q = eQuat::identityQuat)
    {
        if (!hero)
        {
            hero = new Actor();
            hero->setName("hero");
            scene->attachChild(hero.get(), -1);
            app->setHero(hero.get());
        }
        hero->localSRP = hero->worldSRP = eSRP(q, p, 1.0f);
        return hero.get();
    }
    static void place(eTransform* t, const ePoint3& p, const eQuat& q = eQuat::identityQuat)
    {
        t->localSRP = t->worldSRP = eSRP(q, p, 1.0f);
    }
};
} // namespace
