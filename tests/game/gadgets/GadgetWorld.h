// A compiled actor with a small bone tree (neck, and a head under it) in a
// scene of its own, begun and stepped as the game does it (frames of 1),
// and the hero, camera and players the look-at gadgets look for.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Ctrl.h"
#include "engine/app/Application.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <string>

namespace
{
// A bone's own animation that stands still.
struct FixedSRP : eCtrl<eSRP>
{
    explicit FixedSRP(const eSRP& v) : value(v) {}
    eSRP getValue(float) override { return value; }
    using eCtrl<eSRP>::getValue;
    eSRP value;
};

eQuat about(const ePoint3& axis, float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(h);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
}

[[maybe_unused]] bool same(const eQuat& a, const eQuat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The angle between two rotations in degrees (either sign of a quaternion).
[[maybe_unused]] float degreesBetween(const eQuat& a, const eQuat& b)
{
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = d > 1.0f ? 1.0f : d;
    return 2.0f * std::acos(d) * 180.0f / 3.14159265f;
}

struct GadgetWorld : ScriptActorWorld
{
    eTransform* neck = nullptr;
    eTransform* head = nullptr;
    eGameApplication* app = nullptr;
    eRef<eObserver> camera = new eObserver();
    eRef<Actor> hero;

    // gadgets: the lines inside the actor's declaration.
    explicit GadgetWorld(const std::string& gadgets, bool start = true, bool withApp = true)
    {
        if (withApp)
        {
            app = new eGameApplication();
            app->observer = camera.get();
        }
        if (!compileActor("actor Looker {\n" + gadgets + "}\n"))
            return;
        neck = new eTransform(eString("neck"), actor);
        neck->localSRP = eSRP(eQuat::identityQuat, ePoint3(0.0f, 0.0f, 10.0f), 1.0f);
        head = new eTransform(eString("head"), neck);
        head->localSRP = eSRP(about(ePoint3(1.0f, 0.0f, 0.0f), 20.0f), ePoint3(0.0f, -5.0f, 0.0f), 1.0f);
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        if (start)
            begin();
    }
    ~GadgetWorld()
    {
        theMPGame.detachAllPlayers();
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        delete app;
    }
    // A hero (a plain actor) standing at p.
    Actor* makeHero(const ePoint3& p)
    {
        hero = new Actor();
        hero->setName("hero");
        scene->attachChild(hero.get(), -1);
        hero->localSRP = hero->worldSRP = eSRP(eQuat::identityQuat, p, 1.0f);
        if (app)
            app->setHero(hero.get());
        return hero.get();
    }
    // Frames of 1: the animation step counts frames.
    void frames(int n) { step(n, 1.0f); }
    // The gadget of class G named name.
    template <class G>
    G* named(const char* name) const
    {
        for (int i = 0; i < actor->gadgets.length(); ++i)
            if (Gadget* g = actor->gadgets[i].get(); g && g->getName() == name && g->instanceOf(&G::_TypeInfo))
                return static_cast<G*>(g);
        return nullptr;
    }
};
} // namespace
