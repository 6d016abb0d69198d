// The gesture gadget on a compiled script beside its pad gadget: the
// computations a sub-step, shakes, the estimators at rest, powers, knife
// hits, and its two helpers.
#include "PadWorld.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace
{
const char* const kGestureActor = "actor Tester {\n"
                                   "  gadget ePadGadget pad\n"
                                   "  gadget eAccelerometer moves\n"
                                   "  int _shakes\n"
                                   "  when moves.wiimoteShake() { _shakes = _shakes + 1 }\n"
                                   "}\n";

const ePoint3 kRest(0.0f, 0.0f, 1.0f);

// The sub-steps (of 1/60 s) until the actor receives the event, at most max.
int stepsUntil(PadWorld& w, const char* event, int max)
{
    for (int i = 1; i <= max; ++i)
    {
        w.step();
        const std::string e = w.events();
        if (e.find(event) != std::string::npos)
            return i;
    }
    return -1;
}

ePoint3 tilt(float degrees)
{
    const float r = degrees * E_PI / 180.0f;
    return ePoint3(0.0f, std::sin(r), std::cos(r));
}
} // namespace

TEST(Accelerometer, ComputationsPerSubStep)
{
    EXPECT_EQ(eAccelerometer::iterationsFor(1.0f), 2);  // 30 a second
    EXPECT_EQ(eAccelerometer::iterationsFor(0.5f), 1);  // 60 a second
    EXPECT_EQ(eAccelerometer::iterationsFor(1.5f), 3);  // 20 a second
    EXPECT_EQ(eAccelerometer::iterationsFor(3.0f), 4);  // 10 a second
    EXPECT_EQ(eAccelerometer::iterationsFor(0.0f), 1);

    PadWorld w(kGestureActor);
    eAccelerometer* g = w.gestures();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->padGadget, w.pad());
    w.step();
    EXPECT_EQ(g->iterations, 1);
    // Sub-steps of a whole frame: two computations of half a frame each,
    // which the Remote's trajectory records.
    const int before = g->trajectories[1].points.length();
    w.t += 1.0f;
    w.scene->update(1.0f, w.t);
    EXPECT_EQ(g->iterations, 2);
    EXPECT_EQ(g->trajectories[1].points.length(), before + 2);
    EXPECT_EQ(g->trajectories[0].points.length(), 0);
}

// A 3 g spike of a single sub-step: the Remote's shake once, more than 2
// frames after the crossing, and not again until the 20-frame reload has
// passed. Shakes cannot arm in the first 20 frames after the restart.
TEST(Accelerometer, RemoteShake)
{
    PadWorld w(kGestureActor);
    PadWorld::acc(ePoint3(0.0f, 0.0f, 3.0f), kRest);
    w.step();
    PadWorld::acc(kRest, kRest);
    EXPECT_EQ(stepsUntil(w, "wiimoteShake", 60), -1); // still reloading

    PadWorld::acc(ePoint3(3.0f, 0.0f, 0.0f), kRest);
    w.step();
    PadWorld::acc(kRest, kRest);
    // Armed at the crossing; raised on the 5th sub-step after it (2.5 frames).
    EXPECT_EQ(stepsUntil(w, "wiimoteShake", 20), 5);
    EXPECT_EQ(w.field("_shakes"), 1);

    // Within the reload: nothing, however long the spike.
    PadWorld::acc(ePoint3(3.0f, 0.0f, 0.0f), kRest);
    EXPECT_EQ(stepsUntil(w, "Shake", 30), -1);
    PadWorld::acc(kRest, kRest);
    w.step(12);
    PadWorld::acc(ePoint3(3.0f, 0.0f, 0.0f), kRest);
    EXPECT_GT(stepsUntil(w, "wiimoteShake", 20), 0);
    EXPECT_EQ(w.field("_shakes"), 2);
    EXPECT_EQ(w.events(), "");
}

// Both controllers above their thresholds: "doubleShake" every computation.
TEST(Accelerometer, DoubleShakeRepeatsWhileBothAreAbove)
{
    PadWorld w(kGestureActor);
    PadWorld::acc(ePoint3(3.0f, 0.0f, 0.0f), ePoint3(2.0f, 0.0f, 0.0f));
    w.step(3);
    EXPECT_EQ(w.events(), "doubleShake doubleShake doubleShake");
}

// At rest (gravity only) the jerk and both powers are 0 as soon as the
// smoothed input stands still; the velocity then decays by 0.4 of itself a frame.
TEST(Accelerometer, RestKeepsTheEstimatorsStill)
{
    PadWorld w(kGestureActor);
    eAccelerometer* g = w.gestures();
    const eAccelerometer::Motion& m = g->motion[eAccelerometer::WIIMOTE];
    // The smoothing's history fills in six computations (one a sub-step
    // here); from the next the input stands still.
    w.step(6);
    EXPECT_NE(m.jerkIntegral.z, 0.0f);
    w.step();
    EXPECT_EQ(m.jerkIntegral.length(), 0.0f);
    EXPECT_EQ(g->powerWiimote, 0.0f);
    EXPECT_EQ(g->powerNunchuck, 0.0f);
    const float v = m.velocity.z;
    w.step();
    EXPECT_FLOAT_EQ(m.velocity.z, v * 0.8f); // half a frame
    EXPECT_EQ(g->getPowerSum(), 0.0f);

    // A stopped clock moves nothing and divides by nothing.
    PadWorld::acc(ePoint3(5.0f, 1.0f, 0.0f), ePoint3(0.0f));
    const ePoint3 before = m.velocity;
    w.scene->update(0.0f, w.t);
    EXPECT_EQ(m.velocity.z, before.z);
    EXPECT_TRUE(std::isfinite(g->knifePrevAngle));
    w.step(3);
    EXPECT_TRUE(std::isfinite(m.velocity.x));
    EXPECT_TRUE(std::isfinite(g->knifePrevAngle));
}

TEST(Accelerometer, Powers)
{
    PadWorld w(kGestureActor);
    eAccelerometer* g = w.gestures();
    w.step();
    g->powerWiimote = -5.0f;
    g->powerNunchuck = 1.0f;
    EXPECT_FLOAT_EQ(g->getPowerWiimote(), 5.0f);
    EXPECT_FLOAT_EQ(g->getPowerSum(), 0.35f);
    g->useSingleKeyOrOnlyNunchuck = true;
    EXPECT_FLOAT_EQ(g->getPowerSum(), 0.2f);
    g->powerWiimote = 100.0f;
    EXPECT_FLOAT_EQ(g->getPowerSum(), 0.2f);

    // Only mostly vertical swings feed the power line; each call advances it.
    g->powerLine = 0.0f;
    g->motion[eAccelerometer::WIIMOTE].velocity = ePoint3(0.0f, 10.0f, 0.0f);
    g->motion[eAccelerometer::NUNCHUCK].velocity = ePoint3(10.0f, 1.0f, 0.0f);
    const float first = g->getPowerLine();
    EXPECT_FLOAT_EQ(first, 0.5f * 0.2f);
    const float second = g->getPowerLine();
    EXPECT_FLOAT_EQ(second, first + 0.5f * (0.2f - 0.15f * first));
    EXPECT_TRUE(g->hasWiimote());
}

// A knife hit needs the Nunchuk's tilt to grow faster than 60 degrees a
// frame; a falling tilt or a slower one is none, and the reload holds the
// next one back. Without a tilt to measure the angle stays.
TEST(Accelerometer, KnifeHit)
{
    PadWorld w(kGestureActor);
    eAccelerometer* g = w.gestures();
    w.step(12); // past the 5-frame reload
    w.events();
    g->getPowerKnifeWii(tilt(-40.0f)); // falling: 80 degrees a frame the wrong way
    EXPECT_EQ(w.events(), "");
    g->getPowerKnifeWii(tilt(-15.0f)); // rising 50 degrees a frame
    EXPECT_EQ(w.events(), "");
    g->getPowerKnifeWii(tilt(20.0f)); // rising 70 degrees a frame
    EXPECT_EQ(w.events(), "knifeHit");
    g->getPowerKnifeWii(tilt(-20.0f));
    g->getPowerKnifeWii(tilt(20.0f));
    EXPECT_EQ(w.events(), ""); // reloading
    const float angle = g->knifePrevAngle;
    g->getPowerKnifeWii(ePoint3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(g->knifePrevAngle, angle);
    EXPECT_EQ(g->knifeRate, 0.0f);
}

TEST(Accelerometer, NeedsAPadGadget)
{
    PadWorld w("actor Tester {\n"
               "  gadget eAccelerometer moves\n"
               "}\n",
               false);
    EXPECT_EQ(FATAL_TEXT(w.begin()), "Need ePadGadget...\n\nactor:  $/tester\nscript: \ngadget: eAccelerometer moves");
    w.begun = false;
}

TEST(Accelerometer, BoxFilterAndTrajectory)
{
    eBoxFilter f;
    const ePoint3 one(1.0f, 2.0f, 3.0f);
    const float sums[6] = {0.3f, 0.5f, 0.65f, 0.8f, 0.9f, 1.0f};
    for (float s : sums)
        EXPECT_NEAR(f.filter(one, 1.0f).y, 2.0f * s, 1e-6f);
    f.restart();
    EXPECT_FLOAT_EQ(f.filter(one, 7.0f).x, 0.3f);

    eDrawTrajectory t;
    for (int i = 0; i < 40; ++i)
        t.addVec(ePoint3(float(i)));
    ASSERT_EQ(t.points.length(), 32);
    EXPECT_EQ(t.points[0].x, 8.0f);
    EXPECT_EQ(t.points[31].x, 39.0f);
    t.restart();
    EXPECT_EQ(t.points.length(), 0);
}
