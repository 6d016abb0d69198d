// The follow camera on a compiled actor, driven by its game camera with the
// steering values set directly: stick pitch and its limits, zoom, the turn
// behind, the R/H overrides, yaw following and the subjective view.
#include "CameraWorld.h"

#include "engine/core/FloatPair.h"
#include "engine/core/MathFuncs.h"
#include "engine/scene/MPGame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kDeg = 0.01745329238474369f;
}

TEST(FollowCamera, CutPutsTheEyeBehindAndAboveTheTarget)
{
    FollowWorld w;
    ASSERT_TRUE(w.ctrl);
    EXPECT_EQ(w.camera->getFollowCtrl(), w.ctrl);
    // The actor faces -y: its back, and the eye, lie towards +y.
    // The final eye has been through the viewer filter, whose angles are
    // kept in 16-bit units (1/65536 of a turn, 0.03 units at this distance).
    const ePoint3 eye = w.ctrl->getFinalEye();
    EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
    EXPECT_NEAR(eye.y, 280.0f, 5e-2f);
    EXPECT_NEAR(eye.z, 180.0f, 5e-2f);
    EXPECT_NEAR(w.camera->localSRP.position.y, 280.0f, 5e-2f);
    EXPECT_LT(w.camera->dir.y, 0.0f); // looking at the actor
    EXPECT_EQ(w.ctrl->queryInterface(&eCameraTarget::_TypeInfo), w.ctrl);
    EXPECT_EQ(w.ctrl->queryInterface(&eGameCamera::_TypeInfo), nullptr);
}

TEST(FollowCamera, StickPitchClimbsADegreeAFrameAndStopsAtItsLimits)
{
    FollowWorld w;
    w.holdStick(0.0f, -1.0f); // full up
    const float p0 = w.pitch();
    w.frame();
    EXPECT_NEAR(w.pitch() - p0, kDeg, 1e-5f);
    const float d0 = w.distance();
    w.frame(60);
    EXPECT_NEAR(w.pitch(), 60.0f * kDeg, 1e-5f);
    EXPECT_NEAR(w.distance(), d0, 1e-2f);
    const float r = w.ctrl->_currentR;
    w.frame(5);
    EXPECT_EQ(w.ctrl->_currentR, r);

    // Above the limit (a zone put it there) the stick only lowers it.
    const float d = w.distance();
    w.ctrl->_currentR = d * std::cos(70.0f * kDeg);
    w.ctrl->_currentH = w.ctrl->_lookAtH + d * std::sin(70.0f * kDeg);
    w.frame();
    EXPECT_NEAR(w.pitch(), 70.0f * kDeg, 1e-5f);
    w.holdStick(0.0f, 1.0f);
    EXPECT_LT(w.pitch(), 70.0f * kDeg);
    const float p1 = w.pitch();
    w.frame();
    EXPECT_NEAR(w.pitch(), p1 - kDeg, 1e-5f);
    // And down to the lower limit, -15.
    w.frame(100);
    EXPECT_NEAR(w.pitch(), -15.0f * kDeg, 1e-5f);
}

TEST(FollowCamera, MaxPitchOfExactlyTwentyKeepsTheEyeBelowTheLookAt)
{
    FollowWorld w("  prop cam.rsYMaxPitch = 20.0\n");
    const float p0 = w.pitch();
    ASSERT_GT(p0, 0.0f);
    w.stick(0.0f, -1.0f);
    w.frame(10);
    EXPECT_EQ(w.pitch(), p0);
    w.stick(0.0f, 1.0f);
    w.frame(20);
    w.stick(0.0f, -1.0f);
    w.frame(20);
    EXPECT_NEAR(w.pitch(), 0.0f, 1e-5f);
}

TEST(FollowCamera, ZoomInStopsTwentyFromTheLookAtHeight)
{
    // Without collisions: they keep the eye 60 from the look-at point.
    FollowWorld w("  prop cam.useCollision = false\n");
    const float p = w.pitch();
    for (int f = 0; f < 200; ++f)
        w.steeredFrame(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(w.distance(), 20.0f, 1e-3f);
    EXPECT_NEAR(w.pitch(), p, 1e-4f);
    for (int f = 0; f < 10; ++f)
        w.steeredFrame(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(w.distance(), 60.0f, 1e-3f);
}

TEST(FollowCamera, HalfTurnBehindTakesFiveAndAHalfEasedFrames)
{
    FollowWorld w;
    // The actor turns round: its back now faces the other way, -y.
    const eQuat half(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), 32768, true));
    w.actor->localSRP.rotation = w.actor->worldSRP.rotation = half;
    w.frame();
    ASSERT_GT(w.ctrl->_eye.y, 0.0f);
    EXPECT_EQ(w.send("forceCameraBehind"), 1);
    std::vector<float> yaws;
    for (int f = 0; f < 6; ++f)
    {
        w.frame();
        if (f == 0)
        {
            EXPECT_NEAR(w.ctrl->_behindDuration, 5.3125f, 1e-3f);
        }
        const ePoint3 los = w.ctrl->_eye - w.ctrl->getTargetPos();
        yaws.push_back(std::atan2(los.x, los.y));
    }
    EXPECT_EQ(w.ctrl->_behindDuration, -1.0f);
    const ePoint3 los = w.ctrl->_eye - w.ctrl->getTargetPos();
    EXPECT_NEAR(los.y / length2D(los), -1.0f, 1e-4f);
    // Eased at both ends: the first and last steps are the smallest.
    std::vector<float> steps;
    float prev = 0.0f;
    for (float y : yaws)
    {
        float s = std::fabs(normalizeAngle(y - prev));
        if (s > 3.14159265f)
            s = 2.0f * 3.14159265f - s;
        steps.push_back(s);
        prev = y;
    }
    EXPECT_LT(steps[0], steps[2]);
    EXPECT_LT(steps[5], steps[3]);
}

TEST(FollowCamera, OptimalRHOverridesStartABlendOnlyWhenSomethingChanges)
{
    FollowWorld w;
    EXPECT_EQ(w.send("setDefaultRH"), 1);
    EXPECT_FALSE(w.ctrl->_rhBlendPending);

    eRef<eFloatPair> rh = new eFloatPair(400.0f, 300.0f);
    eRefMsg m("setOptimalRH", rh.get());
    EXPECT_EQ(w.ctrl->vhandler(&m), 1);
    EXPECT_TRUE(w.ctrl->_rhBlendPending);
    w.frame(5);
    EXPECT_NEAR(w.ctrl->_currentR, 310.0f, 1e-3f); // 6 a frame
    w.frame(30);
    EXPECT_FALSE(w.ctrl->_rhBlendPending);
    EXPECT_EQ(w.ctrl->_currentR, 400.0f);
    EXPECT_EQ(w.ctrl->_currentH, 300.0f);
    w.send("setDefaultRH");
    EXPECT_TRUE(w.ctrl->_rhBlendPending);
}

TEST(FollowCamera, NegativeViewYawWithAYawStepWarnsEveryUpdateAndFollows)
{
    FollowWorld w("  prop cam.yawStep = 6.0\n");
    // The actor turns 90 degrees; the eye follows its back at 6 degrees a
    // frame, less the one degree of the view yaw.
    const eQuat quarter(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), 16384, true));
    w.actor->localSRP.rotation = w.actor->worldSRP.rotation = quarter;
    testing::internal::CaptureStderr();
    w.frame(40);
    const std::string out = testing::internal::GetCapturedStderr();
    const std::string warning = "WARNING: please specify non-negative frontViewYaw(-1.0) for nonzero yawStep(6.0)\n";
    int count = 0;
    for (size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1))
        ++count;
    // Every update: each of the frame's sub-steps.
    EXPECT_EQ(w.camera->lastSubSteps(), 3);
    EXPECT_EQ(count, 40 * 3);
    const ePoint3 back = quarter * eFollowCameraCtrl::BACK_VEC;
    const ePoint3 los = w.ctrl->_eye - w.ctrl->getTargetPos();
    EXPECT_NEAR(normalizeAngle(std::atan2(los.x, los.y) - std::atan2(back.x, back.y)), -1.0f * kDeg, 1e-3f);
}

TEST(FollowCamera, SubjectiveViewBlendsTheFovHidesTheActorAndComesBack)
{
    FollowWorld w("  prop cam.forceSubjectiveView = 1\n  prop cam.initialSubjectiveViewFov = 30.0\n");
    w.frame(3);
    EXPECT_EQ(w.eventCount("beginSubjectiveView"), 0); // not enabled yet
    EXPECT_EQ(w.send("enableSubjectiveView"), 1);
    float prevFov = w.ctrl->getFovYAngle();
    for (int f = 1; f <= 30; ++f)
    {
        w.frame();
        EXPECT_EQ(w.eventCount("beginSubjectiveView"), 1);
        EXPECT_LE(w.ctrl->getFovYAngle(), prevFov);
        prevFov = w.ctrl->getFovYAngle();
        if (f != 15)
        {
            EXPECT_EQ(w.actor->isVisible(), f < 15) << f;
        }
    }
    EXPECT_NEAR(w.ctrl->getFovYAngle(), 30.0f * kDeg, 1e-5f);
    EXPECT_TRUE(w.ctrl->isInSubjectiveView());

    w.ctrl->_forceSubjectiveView = false;
    for (int f = 1; f <= 30; ++f)
    {
        w.frame();
        // Shown again below 3 frames from the end (at exactly 3 the sum
        // of three sub-steps of a third decides).
        if (f != 27)
        {
            EXPECT_EQ(w.actor->isVisible(), f > 27) << f;
        }
        EXPECT_EQ(w.eventCount("endSubjectiveView"), f == 30 ? 1 : 0) << f;
    }
    EXPECT_FALSE(w.ctrl->isInSubjectiveView());
    EXPECT_NEAR(w.ctrl->getFovYAngle(), 75.0f * kDeg, 1e-5f);
}

TEST(FollowCamera, FilterSampleCountOutsideItsRangeIsClamped)
{
    for (int n : {0, -3, 40})
    {
        FollowWorld w("  prop cam.numFilterSamples = " + std::to_string(n) + "\n");
        w.frame(12);
        EXPECT_EQ(w.ctrl->getNumSamples(), 8);
        EXPECT_TRUE(std::isfinite(w.camera->localSRP.position.x));
        EXPECT_TRUE(std::isfinite(w.camera->dir.z));
    }
}

TEST(FollowCamera, MakeCurrentFindsThePlayersGameCamera)
{
    CameraWorld w("actor Rider {\n  gadget eFollowCameraCtrl cam\n}\n", ePoint3(0.0f));
    w.floor(ePoint3(0.0f), 1000.0f);
    w.begin();
    eFollowCameraCtrl* ctrl = w.target<eFollowCameraCtrl>();
    eMsg make{eString("makeCurrent")};
    theMPGame.detachAllPlayers();
    EXPECT_NE(FATAL_TEXT(ctrl->vhandler(&make)).find("eGameCamera not found."), std::string::npos);

    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    theMPGame.attachPlayer(w.actor, cam.get());
    EXPECT_EQ(ctrl->vhandler(&make), 1);
    EXPECT_EQ(ctrl->getGameCamera(), cam.get());
    cam->stepObserver(1.0f, 0.0f);
    EXPECT_EQ(cam->getFollowCtrl(), ctrl);
    EXPECT_EQ(cam->getFollowCameraTarget(), ctrl);
    EXPECT_NEAR(cam->localSRP.position.y, 280.0f, 1e-2f);
    theMPGame.detachAllPlayers();
    cam->setFollowCtrl(nullptr, false, true);
    cam->stepObserver(1.0f, 0.0f);
    ctrl->_gameCamera = nullptr;
}

TEST(FollowCamera, TheControllerMayOutliveItsGameCamera)
{
    // The camera is let go first (as when a scene goes before its actors);
    // the controller's destructor still asks it whether it drives it, which
    // the sanitizer would catch on a freed camera.
    eRef<eFollowCameraCtrl> ctrl = new eFollowCameraCtrl();
    {
        eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
        ctrl->_gameCamera = cam.get();
        cam->setFollowCtrl(ctrl.get(), false, true);
        cam->checkFollowCtrlChange();
    }
    ASSERT_TRUE(ctrl->getGameCamera());
    EXPECT_EQ(ctrl->getGameCamera()->getFollowCtrl(), ctrl.get());
    ctrl = nullptr;
}

TEST(FollowCamera, BlendIsRefusedForAFarCamera)
{
    FollowWorld w;
    // Near: the controller blends in from where the camera is.
    w.camera->localSRP.position = ePoint3(300.0f, 400.0f, 200.0f);
    EXPECT_TRUE(w.ctrl->makeBlend());
    EXPECT_NEAR(w.ctrl->_eye.x / w.ctrl->_eye.y, 300.0f / 400.0f, 1e-3f);
    // 1024 or more away: a cut, and the console says why.
    w.camera->localSRP.position = ePoint3(0.0f, 1300.0f + 280.0f, 180.0f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(w.ctrl->makeBlend());
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("using makeCut(): NOT isDistLT(1024), dist = "), std::string::npos) << out;
    EXPECT_NEAR(w.ctrl->_eye.y, 280.0f, 1e-2f);
}
