// Move-to and bobbing: the flight's speed over its time limit, arrival
// within the notify distance, the time-out that still arrives, the
// approach factor's shrinking, and the throw of the bobbing gadget.
#include "ControllerWorld.h"

#include "game/physics/MoveTo.h"
#include "game/powerup/PowerUp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kItem = "actor Item {\n"
                          "  gadget ePowerUp item\n"
                          "  gadget eMoveTo fly\n"
                          "}\n";
const char* const kBobber = "actor Bobber {\n"
                            "  gadget eGoUpAndDown bob\n"
                            "}\n";

// An item at the origin and its collector `distance` away along x.
struct FlightWorld : ControllerWorld
{
    explicit FlightWorld(float distance) : ControllerWorld(kItem, ePoint3(0.0f))
    {
        collector = new Actor();
        scene->attachChild(collector.get(), -1);
        collector->localSRP = collector->worldSRP =
            eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(distance, 0.0f, -50.0f), 1.0f);
        if (ePowerUp* p = gadget<ePowerUp>())
            p->targetActor = collector;
    }
    ~FlightWorld() { scene->detachChild(collector.get()); }
    eMoveTo* fly() const { return gadget<eMoveTo>(); }
    void start()
    {
        eMsg m{eString("start")};
        eMoveTo::handler(fly(), &m);
    }
    eRef<Actor> collector;
};

int count(const std::string& events, const char* name)
{
    int n = 0;
    for (size_t at = events.find(name); at != std::string::npos; at = events.find(name, at + 1))
        ++n;
    return n;
}
} // namespace

// The speed falls linearly from initialVelocity to endVelocity over
// maxTime: half way at 25 of 50; a flight that cannot arrive in time still
// ends with "targetReached".
TEST(MoveTo, SpeedFallsOverTheTimeLimitAndTimeOutArrives)
{
    FlightWorld w(1e6f);
    eMoveTo* m = w.fly();
    ASSERT_TRUE(m && m->powerUp);
    w.start();
    EXPECT_NEAR(m->initialDist, std::sqrt(1e12f + 2500.0f), 1.0f);
    w.frames(25);
    EXPECT_NEAR(m->speed(), 50.0f, 1e-3f);
    EXPECT_TRUE(m->started);
    // The first step went 100 * (1 - 1/50), then less each step.
    EXPECT_GT(w.actor->worldSRP.position.x, 25.0f * 50.0f);
    EXPECT_LT(w.actor->worldSRP.position.x, 25.0f * 100.0f);
    w.events();
    w.frames(25);
    EXPECT_EQ(w.events(), "");
    w.frames(1);
    EXPECT_EQ(w.events(), "targetReached");
    EXPECT_FALSE(m->started);
    w.frames(3);
    EXPECT_EQ(w.events(), "") << "once";
}

// A target closer than notifyDistance is reached at the next update, as
// is one the next step would overshoot.
TEST(MoveTo, CloseTargetsAreReachedAtOnce)
{
    for (float distance : {10.0f, 60.0f})
    {
        FlightWorld w(distance);
        eMoveTo* m = w.fly();
        ASSERT_TRUE(m);
        w.start();
        w.frames(1);
        EXPECT_EQ(count(w.events(), "targetReached"), 1) << distance;
        EXPECT_FALSE(m->started);
        EXPECT_EQ(w.actor->worldSRP.position.x, 0.0f) << "no step taken";
    }
}

// By distance with minDistScale 200: the item keeps its size while further
// than 200 and shrinks every step closer in.
TEST(MoveTo, ShrinksOnlyWithinTheScaleDistance)
{
    FlightWorld w(600.0f);
    eMoveTo* m = w.fly();
    ASSERT_TRUE(m);
    m->useDistanceScale = true;
    m->minDistScale = 200.0f;
    m->initialVelocity = m->endVelocity = 20.0f;
    m->maxTime = 1000.0f;
    w.start();
    float lastScale = 1.0f;
    bool shrunk = false;
    for (int i = 0; i < 40 && m->started; ++i)
    {
        w.frames(1);
        const ePoint3 aim = w.collector->worldSRP.position + ePoint3(0.0f, 0.0f, m->moveToZOffset);
        const float dist = (aim - w.actor->worldSRP.position).length();
        const float scale = w.actor->worldSRP.scale;
        if (dist > 220.0f)
        {
            EXPECT_EQ(scale, 1.0f) << dist;
        }
        if (dist < 180.0f && m->started)
        {
            EXPECT_LT(scale, lastScale) << dist;
            shrunk = true;
        }
        lastScale = scale;
    }
    EXPECT_TRUE(shrunk);
}

// The defaults rise at 30 under gravity -1: 400 above the base at time 40,
// where the throw stops with "stopped".
TEST(MoveTo, BobbingStopsAtItsTimeLimit)
{
    ControllerWorld w(kBobber, ePoint3(10.0f, 20.0f, 30.0f));
    eGoUpAndDown* b = w.gadget<eGoUpAndDown>();
    ASSERT_TRUE(b);
    eMsg go{eString("startActivity")};
    EXPECT_EQ(eGoUpAndDown::handler(b, &go), 1);
    w.frames(30);
    EXPECT_NEAR(w.actor->localSRP.position.z, 30.0f + 450.0f, 1e-3f);
    w.frames(10);
    EXPECT_NEAR(w.actor->localSRP.position.z, 30.0f + 400.0f, 1e-3f);
    EXPECT_EQ(w.events(), "");
    w.frames(1);
    EXPECT_EQ(w.events(), "stopped");
    EXPECT_FALSE(b->active);
    EXPECT_NEAR(w.actor->localSRP.position.z, 430.0f, 1e-3f);
    EXPECT_EQ(w.actor->localSRP.position.x, 10.0f);
}
