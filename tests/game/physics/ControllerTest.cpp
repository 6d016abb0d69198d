// The physics controller on a compiled character: sub-steps, falling onto
// floors, walls, the collision switch, the statuses and the integrators.
#include "ControllerWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool status(eBasePhysics* p, const char* name, float x)
{
    eRef<eFloat> arg(new eFloat(x));
    return p->getStatus(eString(name), arg.get()) != 0;
}
} // namespace

TEST(Controller, SubStepsFollowTheMove)
{
    ControllerWorld w(kPhysics);
    ePhysics* p = static_cast<ePhysics*>(w.physics());
    ASSERT_TRUE(p);
    struct Row
    {
        ePoint3 move;
        int steps;
    };
    const Row rows[] = {{ePoint3(25.0f, 0.0f, 0.0f), 3}, {ePoint3(60.0f, 0.0f, 0.0f), 5},
                        {ePoint3(0.0f, 0.0f, 150.0f), 5}, {ePoint3(0.0f, 0.0f, -35.0f), 2},
                        {ePoint3(0.0f), 1},               {ePoint3(6.0f, 8.0f, 0.0f), 1}};
    for (const Row& r : rows)
        EXPECT_EQ(p->subStepCount(r.move), r.steps) << r.move;
    // A frame standing still is one sub-step.
    w.frames(1);
    EXPECT_EQ(p->lastSubSteps, 1);
}

// Falling onto a floor lands on it; a floor that gives no response is
// fallen through with the hurt bit and "wall_hurtObject".
TEST(Controller, FallingOntoFloors)
{
    struct Row
    {
        unsigned int surface;
        bool landed;
    };
    for (const Row& r : {Row{0u, true}, Row{eMaterialService::HURT_NO_RESPONSE, false}})
    {
        ControllerWorld w(kWalker, ePoint3(0.0f, 0.0f, 100.0f), false);
        w.floor(ePoint3(0.0f), 300.0f, r.surface);
        w.begin();
        // No ground within reach at the start: the walker falls.
        std::string events;
        for (int i = 0; i < 30; ++i)
        {
            w.frames(1);
            events += " " + w.events();
        }
        if (r.landed)
        {
            EXPECT_NEAR(w.position().z, 0.0f, 0.5f);
            EXPECT_TRUE(w.history()->getStatus(eString("ground_normal"), nullptr));
        }
        else
        {
            EXPECT_LT(w.position().z, -10.0f);
            EXPECT_NE(events.find("wall_hurtObject"), std::string::npos) << events;
        }
    }
}

// With the collision switched off the character moves exactly as asked,
// through walls; with it on the wall stops it.
TEST(Controller, TheCollisionSwitch)
{
    for (bool collide : {true, false})
    {
        ControllerWorld w(kPhysics, ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 500.0f);
        w.wall(ePoint3(-300.0f, -60.0f, 0.0f), ePoint3(300.0f, -60.0f, 0.0f), -10.0f, 300.0f);
        w.begin();
        ePhysics* p = static_cast<ePhysics*>(w.physics());
        p->collision = collide;
        p->constVel = 10.0f;
        w.frames(12);
        if (collide)
            EXPECT_GT(w.position().y, -60.0f + 25.0f) << "stopped by the wall";
        else
            EXPECT_NEAR(w.position().y, -120.0f, 0.5f);
    }
}

TEST(Controller, OverGroundHeight)
{
    ControllerWorld w(kPhysics);
    eBasePhysics* p = w.physics();
    struct Row
    {
        bool steep;
        float height;
        float x;
        bool answer;
    };
    const Row rows[] = {{true, 10.0f, 35.0f, true},   {true, 10.0f, 34.9f, false}, {false, 10.0f, 35.0f, false},
                        {false, 36.0f, 35.0f, true}, {true, 50.0f, 34.9f, true}};
    for (const Row& r : rows)
    {
        p->onSteepSlope = r.steep;
        p->heightOverGround = r.height;
        EXPECT_EQ(status(p, "overGroundHeightGT", r.x), r.answer) << r.steep << " " << r.height << " " << r.x;
    }
}

// A vertical speed below -78.9 marks the character to be killed, and the
// mark stays until restart.
TEST(Controller, FastFallsKill)
{
    ControllerWorld w(kPhysics);
    eBasePhysics* p = w.physics();
    for (float vz : {-78.9f, -79.0f})
    {
        p->restart();
        p->startSRP = p->newSRP = w.actor->localSRP;
        p->setActorVelocity(ePoint3(0.0f, 0.0f, vz));
        p->addGravityForce();
        EXPECT_EQ(p->isToKill(), vz < -78.9f) << vz;
    }
    p->setActorVelocity(ePoint3(0.0f));
    p->addGravityForce();
    EXPECT_TRUE(p->isToKill());
}

// Gravity pulls an airborne character with quadratic drag.
TEST(Controller, GravityAndDrag)
{
    ControllerWorld w(kPhysics);
    eBasePhysics* p = w.physics();
    p->gravity = 2.0f;
    w.history()->groundType = -1;
    p->startSRP = p->newSRP = w.actor->localSRP;
    p->setActorVelocity(ePoint3(0.0f, 0.0f, -30.0f));
    const float h = p->sceneStep();
    p->addGravityForce();
    const float expected = -30.0f + h * (-(1.0f / 1350.0f) * -30.0f * 30.0f - 2.0f);
    EXPECT_NEAR(p->velocity().z, expected, 1e-4f);
    EXPECT_NEAR(p->newSRP.position.z, h * expected, 1e-4f);
}

// The rotation spring takes 1 to 4 sub-steps by frame step, and the yaw
// rate never leaves the limit.
TEST(Controller, RotationSpring)
{
    const float steps[] = {0.5f, 1.0f, 1.5f, 2.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(eBasePhysics::rotationSubSteps(steps[i]), i + 1) << steps[i];

    ControllerWorld w(kWalker);
    w.walking()->rotMomentScale = 5.0f;
    ControllerWorld::stick(1.0f, 0.0f);
    float most = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        w.frames(1);
        most = std::max(most, std::fabs(w.history()->yawRate));
    }
    EXPECT_GT(most, 0.0f);
    EXPECT_LE(most, 0.065f + 1e-6f);
    // Released: the spring only brakes.
    ControllerWorld::stick(0.0f, 0.0f);
    w.frames(1);
    const float r0 = std::fabs(w.history()->yawRate);
    w.frames(1);
    EXPECT_LE(std::fabs(w.history()->yawRate), r0);
}

// The controller's frame: the pad moves the walker forward along its
// facing over the floor, and the events of its contacts reach the script.
TEST(Controller, WalksAndTellsTheScript)
{
    ControllerWorld w(kWalker, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 2000.0f);
    w.floor(ePoint3(0.0f, -1000.0f, 0.5f), 100.0f, 1); // an ice patch ahead
    w.begin();
    w.events();
    ControllerWorld::stick(0.0f, 1.0f); // forward: -y
    std::string events;
    for (int i = 0; i < 90; ++i)
    {
        w.frames(1);
        const std::string e = w.events();
        if (!e.empty())
            events += (events.empty() ? "" : " ") + e;
    }
    EXPECT_LT(w.position().y, -1000.0f);
    EXPECT_NEAR(w.physics()->velocity().length(), 12.5f, 1.0f);
    EXPECT_NE(events.find("ground_ice"), std::string::npos) << events;
}
