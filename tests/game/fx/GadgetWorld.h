// A small world for the effect gadgets that run after every update: an
// application (whose post-update callbacks they join), a current scene with
// a clock, an observer, and a script actor in the scene.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Ref.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"

struct GadgetWorld
{
    eApplication app;
    eRef<eScene> scene = new eScene();
    eScene* keptScene = eScene::current();
    eRef<Actor> actor = new Actor();

    GadgetWorld()
    {
        scene->setAsCurrent();
        scene->getAnimate()->setDelta(1.0f);
        app.scene = scene.get();
        app.observer = new eObserver();
        actor->setName(eString("hero"));
        scene->attachChild(actor.get(), -1);
    }
    ~GadgetWorld() { eScene::currentScene = keptScene; }

    eObserver* observer() { return app.getObserver(); }
    // World positions as an update would leave them.
    static void place(eTransform* t, const ePoint3& p)
    {
        t->localSRP.position = p;
        t->worldSRP.position = p;
    }
    // One simulation sub-step of dt frames as far as these gadgets see it.
    void step(float dt = 1.0f)
    {
        scene->getAnimate()->setDelta(dt);
        app.postUpdateAllCallbacks();
    }
};

// Points compared component by component (to float precision).
#define EXPECT_POINT_EQ(a, b)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        const ePoint3 got_ = (a), want_ = (b);                                                                         \
        EXPECT_FLOAT_EQ(got_.x, want_.x);                                                                              \
        EXPECT_FLOAT_EQ(got_.y, want_.y);                                                                              \
        EXPECT_FLOAT_EQ(got_.z, want_.z);                                                                              \
    } while (0)
