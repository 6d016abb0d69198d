// The rate-limited followers and the fly camera that chases a flying actor
// with them: bounds on acceleration and speed, stopping on the target, the
// short way round for angles, roll damping in steep flight, and the eye
// behind the actor along its heading.
#include "CameraWorld.h"

#include "engine/core/KeyToggles.h"
#include "game/camera/FlyCameraCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kDeg = 3.14159265f / 180.0f;

eQuat yawQuat(float radians)
{
    return eQuat(0.0f, 0.0f, std::sin(0.5f * radians), std::cos(0.5f * radians));
}

struct FlyWorld : DrivenCameraWorld<eFlyCameraCtrl>
{
    explicit FlyWorld(const std::string& props = "")
        : DrivenCameraWorld("actor Flyer {\n  gadget eFlyCameraCtrl cam\n" + props + "}\n")
    {
        if (!actor)
            return;
        drive();
    }
    ~FlyWorld() { eresetKeyToggleCount(0x79); }
    void turn(float yaw) { actor->localSRP.rotation = actor->worldSRP.rotation = yawQuat(yaw); }
    // Where the eye belongs: dist behind the actor along its heading.
    ePoint3 behind(float dist) const
    {
        return actor->worldSRP.position - actor->worldSRP.rotation * eFlyCameraCtrl::HEADING_VEC * dist;
    }
    // The eye's direction from the actor, as a yaw about the vertical.
    float eyeYaw() const
    {
        const ePoint3 d = ctrl->_eye - actor->worldSRP.position;
        return std::atan2(d.x, d.y);
    }
};
} // namespace

TEST(Smoothf, FromRestItAcceleratesWithinBoundsAndStopsOnTheTarget)
{
    for (const float target : {10.0f, 100.0f})
    {
        eSmoothf f;
        f._reset = false;
        f._maxAcc = 0.4f;
        f._maxVel = 4.0f;
        float prevV = 0.0f;
        int steps = 0;
        for (; steps < 200; ++steps)
        {
            f.update(target, 1.0f);
            EXPECT_LE(std::fabs(f._v - prevV), 0.4f + 1e-5f) << target << " step " << steps;
            EXPECT_LE(std::fabs(f._v), 4.0f) << target;
            // Never past the target by more than one step's travel.
            EXPECT_LE((f._p - target) * (target > 0.0f ? 1.0f : -1.0f), std::fabs(f._v) + 1e-3f) << target;
            prevV = f._v;
            if (f._v == 0.0f && std::fabs(f._p - target) < 1e-3f)
                break;
        }
        EXPECT_LT(steps, 200) << target;
        EXPECT_NEAR(f._p, target, 1e-3f);
        EXPECT_EQ(f.update(target, 1.0f), f._p);
        EXPECT_NEAR(f._p, target, 1e-3f);
    }
}

TEST(Smoothf, NoTimeAnswersTheTargetAndLeavesTheFollowerAlone)
{
    eSmoothf f;
    f._reset = false;
    f.update(5.0f, 1.0f);
    const float p = f._p, v = f._v, a = f._a;
    for (const float dt : {0.0f, -1.0f})
    {
        EXPECT_EQ(f.update(42.0f, dt), 42.0f);
        EXPECT_EQ(f._p, p);
        EXPECT_EQ(f._v, v);
        EXPECT_EQ(f._a, a);
    }
    // A reset follower jumps to its target on the next real step.
    f._reset = true;
    EXPECT_EQ(f.update(7.0f, 1.0f), 7.0f);
    EXPECT_EQ(f._v, 0.0f);
}

TEST(Smoothf, AnAngleTurnsTheShortWayAcrossTheHalfTurn)
{
    eAngleSmoothf f;
    f._reset = false;
    f._p = 179.0f * kDeg;
    f._maxAcc = 0.1f * kDeg;
    f._maxVel = 1.0f * kDeg;
    for (int i = 0; i < 100; ++i)
    {
        const float p = f.update(-179.0f * kDeg, 1.0f);
        // Only through +-180, never back through 0.
        EXPECT_GT(std::fabs(p), 178.9f * kDeg) << i;
    }
    EXPECT_NEAR(f._p, -179.0f * kDeg, 1e-4f);
}

TEST(FlyCamera, SteepFlightDampsTheRoll)
{
    struct Case
    {
        float pitchDeg;
        float factor;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{50.0f, 1.0f}, Case{55.0f, 0.55f}, Case{60.0f, 0.1f}, Case{80.0f, 0.1f}})
        EXPECT_NEAR(eFlyCameraCtrl::dampRoll(0.5f, c.pitchDeg * kDeg), 0.5f * c.factor, 1e-5f) << c.pitchDeg;
}

TEST(FlyCamera, TheEyeSitsBehindTheActorAndFollowsItsTurnSmoothly)
{
    FlyWorld w("  prop cam.targetDist = 500.0\n  prop cam.pitchOffset = 0.0\n");
    ASSERT_TRUE(w.ctrl);
    EXPECT_EQ(w.ctrl->_flyDist, 500.0f);
    // Level flight along -y: the eye 500 behind, at the actor's height.
    EXPECT_NEAR(w.ctrl->_eye.x, 0.0f, 1e-2f);
    EXPECT_NEAR(w.ctrl->_eye.y, 500.0f, 1e-2f);
    EXPECT_NEAR(w.ctrl->_eye.z, 0.0f, 1e-2f);
    EXPECT_FALSE(w.ctrl->isLowPassFilterEnabled());

    // A quarter turn: the yaw follows at no more than 2.5 degrees a frame.
    w.turn(90.0f * kDeg);
    float prev = w.eyeYaw();
    for (int f = 0; f < 20; ++f)
    {
        w.frame();
        EXPECT_LE(std::fabs(w.eyeYaw() - prev), 2.5f * kDeg + 1e-4f) << f;
        prev = w.eyeYaw();
    }
    EXPECT_GT(std::fabs(prev), 1.0f * kDeg);
    w.frame(200);
    const ePoint3 want = w.behind(500.0f);
    EXPECT_NEAR(std::fabs(want.x), 500.0f, 1e-2f);
    EXPECT_NEAR(w.ctrl->_eye.x, want.x, 0.5f);
    EXPECT_NEAR(w.ctrl->_eye.y, want.y, 0.5f);

    // With the smoothing switched off by the debug key the eye jumps.
    esetKeyToggleCount(0x79, 1);
    w.turn(0.0f);
    w.frame();
    EXPECT_NEAR(w.ctrl->_eye.y, 500.0f, 1e-2f);
}
