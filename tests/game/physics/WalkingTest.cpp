// The walking controller: speed ranges from the stick, backing up, the
// velocity percent and swimming.
#include "ControllerWorld.h"

#include "engine/core/MathFuncs.h"
#include "game/powerup/PowerUpManager.h"

#include <gtest/gtest.h>

#include <cmath>

// The default model's range after one frame.
TEST(Walking, StickAnglesChooseTheRange)
{
    enum
    {
        STAND = eWalkingPhysics::RANGE_STAND,
        SLOW = eWalkingPhysics::RANGE_SLOW,
        FAST = eWalkingPhysics::RANGE_FAST,
        BACK = eWalkingPhysics::RANGE_BACK
    };
    // One step from range "from" with the given stick. "stop" is the expected out flag, which
    // these rows raise only on entering BACK from another range: BACK to BACK leaves it false.
    struct Row
    {
        int from;
        float length, angle;
        bool idle;
        int to;
        bool stop;
    };
    // The rows sit on the limits. From STAND, 50.0 degrees still gives FAST and 50.1 gives SLOW,
    // with either sign of the angle. The range held before matters too: 120 degrees keeps FAST.
    // Backing needs a length above 0.6, so 0.6 at 180 degrees stays in STAND while 0.61 at 130
    // backs up.
    const Row rows[] = {
        {STAND, 1.0f, 50.0f, false, FAST, false},  {STAND, 1.0f, 50.1f, false, SLOW, false},
        {STAND, 0.5f, 135.0f, false, STAND, false}, {STAND, 0.5f, -134.9f, false, SLOW, false},
        {STAND, 1.0f, -50.0f, false, FAST, false}, {SLOW, 0.5f, 100.0f, false, SLOW, false},
        {SLOW, 0.5f, 10.0f, false, FAST, false},   {FAST, 0.5f, 120.0f, false, FAST, false},
        {BACK, 0.5f, 50.0f, false, FAST, false},   {BACK, 0.5f, 60.0f, false, STAND, false},
        {FAST, 0.0f, 0.0f, true, STAND, false},    {STAND, 0.61f, 130.0f, false, BACK, true},
        {FAST, 0.61f, -170.0f, false, BACK, true}, {BACK, 1.0f, 180.0f, false, BACK, false},
        {STAND, 0.6f, 180.0f, false, STAND, false},
    };
    for (const Row& r : rows)
    {
        // Fresh for each row, so a true from one row can't leak into the next.
        bool stop = false;
        EXPECT_EQ(eWalkingPhysics_stepRange(r.from, r.length, r.angle, r.idle, stop), r.to)
            << r.from << " " << r.length << " " << r.angle;
        EXPECT_EQ(stop, r.stop) << r.from << " " << r.angle;
    }
}

// Pulled back hard while walking: the horizontal speed drops to nothing
// once, then the character backs up without turning round.
TEST(Walking, PullingBackStopsOnce)
{
    ControllerWorld w(kWalker, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f), 3000.0f);
    w.begin();
    ControllerWorld::stick(0.0f, 1.0f);
    // Enough frames to pass speed 5, so that the later drop below 1 means something.
    w.frames(20);
    eWalkingPhysics* p = w.walking();
    EXPECT_EQ(p->velocityRange, eWalkingPhysics::RANGE_FAST);
    const float walking = std::hypot(p->velocity().x, p->velocity().y);
    EXPECT_GT(walking, 5.0f);
    const ePoint3 facing = w.actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    ControllerWorld::stick(0.0f, -1.0f);
    // Exactly one frame, because the speed builds up again from the next one.
    w.frames(1);
    EXPECT_EQ(p->velocityRange, eWalkingPhysics::RANGE_BACK);
    const float first = std::hypot(p->velocity().x, p->velocity().y);
    EXPECT_LT(first, 1.0f);
    w.frames(10);
    const float later = std::hypot(p->velocity().x, p->velocity().y);
    // Growing speed shows that the stop isn't repeated while the range stays BACK.
    EXPECT_GT(later, first);
    const ePoint3 after = w.actor->localSRP.rotation * ePoint3(0.0f, -1.0f, 0.0f);
    // The dot product of two unit vectors: 0.99 allows a turn of about 8 degrees.
    EXPECT_GT(facing % after, 0.99f) << "backs up facing the same way";
    EXPECT_TRUE(p->getStatus(eString("velocityRangeBack"), nullptr));
}

TEST(Walking, VelocityPercent)
{
    ControllerWorld w(kWalker);
    eWalkingPhysics* p = w.walking();
    struct Row
    {
        float maxV;
        ePoint3 v;
        float percent;
    };
    // Only x and y count, so the 9.0 in z is ignored. The first row gives 0.8, not 0.8 / 0.5
    // capped to 1, so a maximum below 1 isn't used as the divisor. Then 8.5 / 17 = 0.5, and speed
    // 50 over 17 is capped at 1.
    const Row rows[] = {{0.5f, ePoint3(0.8f, 0.0f, 9.0f), 0.8f}, {17.0f, ePoint3(0.0f, 8.5f, 0.0f), 0.5f},
                        {17.0f, ePoint3(30.0f, 40.0f, 0.0f), 1.0f}};
    for (const Row& r : rows)
    {
        p->maxVelocityXY = r.maxV;
        p->setActorVelocity(r.v);
        EXPECT_NEAR(p->getVelocityPercent(), r.percent, 1e-6f);
    }
}

// A swimmer whose water surface is less than 50 above it is told
// "swimOutOfWater" every frame; deep under the surface it is not.
TEST(Walking, SwimmersNearTheSurfaceAreToldEveryFrame)
{
    struct Row
    {
        float surface; // above the swimmer
        int events;
    };
    for (const Row& r : {Row{30.0f, 5}, Row{100.0f, 0}})
    {
        ControllerWorld w(kWalker, ePoint3(0.0f), false);
        w.floor(ePoint3(0.0f, 0.0f, r.surface), 400.0f, 0x1000000A);
        w.begin();
        eWalkingPhysics* p = w.walking();
        // The swimming state is set by hand, since the test calls swimming() directly instead of
        // walking into the water.
        w.history()->skipWater = false;
        w.history()->isSwimming = true;
        p->testResponse = false;
        // Drops the events gathered so far, so the loop reads only those of its own calls.
        w.events();
        int told = 0;
        for (int i = 0; i < 5; ++i)
        {
            p->startSRP = p->newSRP = w.actor->localSRP;
            // swimming() changes the point it is given, so each pass hands it a new copy.
            ePoint3 at = w.position();
            p->swimming(at);
            const std::string e = w.events();
            // The exact match also demands that the event comes once per call.
            told += e == "swimOutOfWater";
            EXPECT_TRUE(e.empty() || e == "swimOutOfWater") << e;
        }
        EXPECT_EQ(told, r.events) << r.surface;
    }
}

// Deep under the surface the swimmer floats up under buoyancy.
TEST(Walking, BuoyancyLiftsADeepSwimmer)
{
    ControllerWorld w(kWalker, ePoint3(0.0f), false);
    w.floor(ePoint3(0.0f, 0.0f, 150.0f), 400.0f, 0x1000000A);
    w.begin();
    eWalkingPhysics* p = w.walking();
    w.history()->skipWater = false;
    w.history()->groundType = -1;
    // Starting from rest, any upward speed afterwards comes from the single swimming() call.
    p->setActorVelocity(ePoint3(0.0f));
    ePoint3 at(0.0f);
    p->swimming(at);
    EXPECT_GT(p->velocity().z, 0.0f);
    EXPECT_GT(at.z, 0.0f);
}

// Blocking turns the walker toward the actor that hit it last, as its
// power-up manager recorded it; without a hit it keeps its start facing.
TEST(Walking, ABlockFacesTheLastAttackerThePowerUpManagerRecorded)
{
    ControllerWorld w("actor Knight {\n"
                      "  gadget eHistory hist\n"
                      "  gadget ePadGadget pad\n"
                      "  gadget ePowerUpManager power\n"
                      "  gadget eWalkingPhysics phys\n"
                      "}\n");
    eWalkingPhysics* p = w.walking();
    ePowerUpManager* power = w.gadget<ePowerUpManager>();
    ASSERT_TRUE(p && power);
    w.frames(1);
    p->isUnderAttackInBlock();
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(p->attackRotation.w), 1.0f, 1e-5f); // no attacker: unturned
    eRef<Actor> attacker = new Actor();
    attacker->worldSRP.position = ePoint3(100.0f, 0.0f, 0.0f);
    power->attacker = attacker;
    p->isUnderAttackInBlock();
    // From the attacker to the walker: 0 - 100 = -100 in x. The walker's front is its local -y, so
    // the yaw is built from the direction pointing away from the attacker.
    const ePoint3 d(-100.0f, 0.0f, 0.0f);
    const eQuat want = buildYawQuatFromDir2D(&d.x);
    const eQuat& r = p->attackRotation;
    // The dot product of two unit quaternions is 1 or -1 when they describe the same rotation.
    EXPECT_NEAR(std::fabs(r.x * want.x + r.y * want.y + r.z * want.z + r.w * want.w), 1.0f, 1e-5f);
    power->attacker = nullptr;
}
