// The jump controller: the resting test over the last ten vertical speeds,
// the jump down when walled in, hits with and without an attacker, and the
// facing switch.
#include "ControllerWorld.h"

#include "game/physics/JumpPhysics.h"
#include "game/powerup/PowerUpManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kJumper = "actor Jumper {\n"
                            "  gadget eHistory hist\n"
                            "  gadget ePadGadget pad\n"
                            "  gadget eJumpPhysics phys\n"
                            "}\n";
const char* const kHitJumper = "actor HitJumper {\n"
                               "  gadget eHistory hist\n"
                               "  gadget ePadGadget pad\n"
                               "  gadget ePowerUpManager pum\n"
                               "  gadget eJumpPhysics phys\n"
                               "}\n";

bool status(eBasePhysics* p, const char* name, float x)
{
    eRef<eFloat> arg(new eFloat(x));
    return p->getStatus(eString(name), arg.get()) != 0;
}

int send(eJumpPhysics* p, const char* name)
{
    eMsg m{eString(name)};
    return eJumpPhysics::handler(p, &m);
}

void expectNear(const ePoint3& a, const ePoint3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << a << " " << b;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << a << " " << b;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << a << " " << b;
}

eJumpPhysics* jump(ControllerWorld& w)
{
    return static_cast<eJumpPhysics*>(w.physics());
}
} // namespace

// A fall fills the ring one speed a frame: the resting test answers only
// from the tenth frame on, and never while gravity is off.
TEST(Jump, RestingNeedsTenFramesOfGravity)
{
    ControllerWorld w(kJumper, ePoint3(0.0f, 0.0f, 2000.0f));
    eJumpPhysics* p = jump(w);
    ASSERT_TRUE(p);
    p->gravity = 1.0f;
    for (int i = 1; i <= 9; ++i)
    {
        w.frames(1);
        EXPECT_FALSE(status(p, "absAverageZVelocityLT", 1e6f)) << "frame " << i;
    }
    w.frames(1);
    EXPECT_TRUE(status(p, "absAverageZVelocityLT", 1e6f));
    EXPECT_FALSE(status(p, "absAverageZVelocityLT", 0.5f)) << "still falling";
    EXPECT_LT(p->getAverageSoftLockVelocity(), -1.0f);
    EXPECT_TRUE(status(p, "absLastGroundPointDiffGT", 1000.0f));

    p->gravity = 0.0f;
    w.frames(15);
    EXPECT_EQ(p->softLockCount, 0);
    EXPECT_FALSE(status(p, "absAverageZVelocityLT", 1e6f));

    // A restart empties the ring again and drops the delta scale.
    p->gravity = 1.0f;
    w.frames(12);
    eFloatMsg scale(eString("setDeltaScale"), 3.0f);
    EXPECT_EQ(eJumpPhysics::handler(p, &scale), 1);
    EXPECT_EQ(p->deltaScale, 3.0f);
    p->restart();
    EXPECT_EQ(p->softLockCount, 0);
    EXPECT_EQ(p->deltaScale, 1.0f);
}

// Walled in on every side the jump down goes straight up: 30, or 40 when
// running faster than 10; the sideways speed is dropped, the forward kept.
// With the back open over a floor it jumps backward.
TEST(Jump, JumpDownChoosesAFreeDirection)
{
    struct Row
    {
        bool openBack;
        ePoint3 velocity;
        float up;
        ePoint3 kept;
    };
    const Row rows[] = {
        {false, ePoint3(3.0f, -5.0f, 0.0f), 30.0f, ePoint3(0.0f, -5.0f, 0.0f)},
        {false, ePoint3(0.0f, -12.0f, 0.0f), 40.0f, ePoint3(0.0f, -12.0f, 0.0f)},
        {false, ePoint3(12.0f, 0.0f, 0.0f), 30.0f, ePoint3(0.0f)},
    };
    for (const Row& r : rows)
    {
        ControllerWorld w(kJumper, ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f), 500.0f);
        w.wall(ePoint3(-100.0f, -100.0f, 0.0f), ePoint3(100.0f, -100.0f, 0.0f), -10.0f, 600.0f);
        w.wall(ePoint3(100.0f, -100.0f, 0.0f), ePoint3(100.0f, 100.0f, 0.0f), -10.0f, 600.0f);
        w.wall(ePoint3(100.0f, 100.0f, 0.0f), ePoint3(-100.0f, 100.0f, 0.0f), -10.0f, 600.0f);
        w.wall(ePoint3(-100.0f, 100.0f, 0.0f), ePoint3(-100.0f, -100.0f, 0.0f), -10.0f, 600.0f);
        w.begin();
        eJumpPhysics* p = jump(w);
        p->setActorVelocity(r.velocity);
        p->enterZeskok();
        expectNear(p->zeskokDirection, ePoint3(0.0f, 0.0f, 1.0f));
        const ePoint3 v = p->velocity();
        expectNear(v, r.kept + ePoint3(0.0f, 0.0f, r.up));
    }
    ControllerWorld w(kJumper, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 1000.0f);
    w.wall(ePoint3(-100.0f, -100.0f, 0.0f), ePoint3(100.0f, -100.0f, 0.0f), -10.0f, 600.0f);
    w.begin();
    eJumpPhysics* p = jump(w);
    p->enterZeskok();
    expectNear(p->zeskokDirection, ePoint3(0.0f, 1.0f, 0.0f));
    const ePoint3 v = p->velocity();
    EXPECT_NEAR(v.y, 30.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(v.z, 30.0f * std::sqrt(0.5f), 1e-3f);
}

// A hit with no attacker known says so and changes nothing; with one the
// character is pushed away from it at 10 and drifts while in the air.
TEST(Jump, HitFromTheLastAttacker)
{
    {
        ControllerWorld w(kJumper);
        eJumpPhysics* p = jump(w);
        p->setActorVelocity(ePoint3(1.0f, 2.0f, 3.0f));
        testing::internal::CaptureStderr();
        p->startHit();
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(out.find("getAlignActorFromBackSender: <null>"), std::string::npos) << out;
        expectNear(p->velocity(), ePoint3(1.0f, 2.0f, 3.0f));
        EXPECT_FALSE(p->hitSource);
        p->startAlign(); // without an attacker: nothing to face
        EXPECT_FALSE(p->isByWall());
    }
    ControllerWorld w(kHitJumper, ePoint3(0.0f, 0.0f, 500.0f));
    eJumpPhysics* p = jump(w);
    ePowerUpManager* m = w.gadget<ePowerUpManager>();
    ASSERT_TRUE(p && m);
    eRef<Actor> enemy(new Actor());
    w.scene->attachChild(enemy, -1);
    enemy->worldSRP.position = enemy->localSRP.position = ePoint3(300.0f, 400.0f, 500.0f);
    m->attacker = enemy.get();
    p->startHit();
    EXPECT_EQ(p->hitSource.get(), enemy.get());
    EXPECT_NEAR(p->velocity().x, -6.0f, 1e-4f);
    EXPECT_NEAR(p->velocity().y, -8.0f, 1e-4f);
    p->isHit = true;
    p->gravity = 1.0f;
    w.frames(1);
    EXPECT_LT(w.position().x, 0.0f);
    EXPECT_LT(w.position().z, 500.0f);
    // The attacker is dropped at restart.
    p->restart();
    EXPECT_FALSE(p->hitSource);
}

// With rotation disabled the stick still drives the character but the
// facing stays; enabled, it turns toward the stick.
TEST(Jump, DisabledRotationKeepsTheFacing)
{
    for (bool disabled : {true, false})
    {
        ControllerWorld w(kJumper, ePoint3(0.0f, 0.0f, 500.0f));
        eJumpPhysics* p = jump(w);
        EXPECT_EQ(send(p, disabled ? "disableRotation" : "enableRotation"), 1);
        const eQuat start = w.actor->localSRP.rotation;
        ControllerWorld::stick(0.0f, 1.0f);
        w.frames(10);
        const eQuat q = w.actor->localSRP.rotation;
        const float dot = std::fabs(q.x * start.x + q.y * start.y + q.z * start.z + q.w * start.w);
        if (disabled)
            EXPECT_NEAR(dot, 1.0f, 1e-6f);
        else
            EXPECT_LT(dot, 0.9999f);
        EXPECT_GT(std::hypot(w.position().x, w.position().y), 1.0f) << "the stick drives in both";
    }
}
