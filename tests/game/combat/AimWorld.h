// A compiled actor in a scene of its own that a game application runs as the
// frame loop does (scene update, then the post-update callbacks), for the
// gadgets that work after the update: the power arrow, the fire-position
// aiming. Frames are of one animation frame each.
#pragma once

#include "engine/script/support/CompileSupport.h"

#include "engine/anim/Animate.h"
#include "game/shell/GameApplication.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <string>

namespace
{
// The rotation about axis by degrees.
[[maybe_unused]] eQuat turned(const ePoint3& axis, float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(h);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
}

// The heading of a rotation about z, in degrees (sign-free quaternion).
[[maybe_unused]] float headingOf(const eQuat& q)
{
    const float s = q.w < 0.0f ? -1.0f : 1.0f;
    return 2.0f * std::atan2(s * q.z, s * q.w) * 180.0f / 3.14159265f;
}

struct AimWorld : ScriptActorWorld
{
    eGameApplication* app = new eGameApplication();

    // body: the lines inside the actor's declaration.
    explicit AimWorld(const std::string& body, bool start = true)
    {
        // The application forgets the current scene when it is made.
        scene->setAsCurrent();
        app->scene = scene.get();
        if (!compileActor("actor Aimer {\n" + body + "}\n"))
            return;
        actor->localSRP = actor->worldSRP = eSRP(eCtorIDENTITY);
        if (start)
            begin();
    }
    ~AimWorld()
    {
        if (actor && begun)
        {
            actor->end();
            begun = false;
        }
        app->scene = nullptr;
        delete app;
    }
    // n frames as the application runs them.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            t += 1.0f / 30.0f;
            app->update(1.0f / 30.0f, t);
        }
    }
    bool listensAfterUpdate(ePostUpdateCallback* c) const
    {
        for (int i = 0; i < app->postUpdateCallbacks.length(); ++i)
            if (app->postUpdateCallbacks[i] == c)
                return true;
        return false;
    }
    int send(Gadget* g, const char* name)
    {
        eMsg m{eString(name)};
        return g->vhandler(&m);
    }
};
} // namespace
