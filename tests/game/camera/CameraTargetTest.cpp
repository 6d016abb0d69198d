// The camera target on a compiled actor over real floors: the traced
// target point, the eased height after a step, the fall off a ledge, the
// ceiling clamp, the sub-step interpolation and the look-at filter.
#include "CameraWorld.h"

#include "engine/core/MathFuncs.h"
#include "game/physics/History.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const char* const kTarget = "actor Looker {\n  gadget eCameraTarget cam\n}\n";
}

TEST(CameraTarget, StepUpIsEasedOutOverTheLogOfItsHeight)
{
    CameraWorld w(kTarget, ePoint3(0.0f, 0.0f, 0.0f));
    w.floor(ePoint3(-500.0f, 0.0f, 0.0f), 480.0f);
    w.floor(ePoint3(500.0f, 0.0f, 100.0f), 480.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    w.moveActor(ePoint3(-100.0f, 0.0f, 0.0f));
    t->resetTargetCT();
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->getTargetPos().z, 0.0f);

    w.moveActor(ePoint3(100.0f, 0.0f, 100.0f));
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->_tracePoint.z, 100.0f);
    EXPECT_EQ(t->_offsetValue, -100.0f);
    EXPECT_NEAR(t->_offsetInterpTotal, 5.0f * std::log(101.0f), 1e-4f);
    EXPECT_FLOAT_EQ(t->getTargetPos().z, 0.0f); // seen where it was

    // The eased curve: slow at first, then towards 0, reached after 24
    // frames (the easing lasts 23.08).
    float prev = t->_offsetValue;
    for (int f = 1; f <= 23; ++f)
    {
        CameraWorld::targetFrame(t);
        const float e = ease(float(f) / t->_offsetInterpTotal, 10.0f, 40.0f);
        EXPECT_NEAR(t->_offsetValue, -(1.0f - e) * 100.0f, 1e-3f) << f;
        EXPECT_GE(t->_offsetValue, prev);
        prev = t->_offsetValue;
    }
    EXPECT_LT(t->_offsetValue, 0.0f);
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->_offsetValue, 0.0f);
    EXPECT_EQ(t->getTargetPos().z, 100.0f);
}

TEST(CameraTarget, TargetWaitsOffALedgeThenFallsUnderGravityToTheFloor)
{
    CameraWorld w(kTarget, ePoint3(0.0f, 0.0f, 200.0f));
    w.floor(ePoint3(-500.0f, 0.0f, 200.0f), 480.0f);
    w.floor(ePoint3(500.0f, 0.0f, 0.0f), 480.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    w.moveActor(ePoint3(-100.0f, 0.0f, 200.0f));
    t->resetTargetCT();
    CameraWorld::targetFrame(t);

    // Off the edge, still within 20 of the actor: the target stays up.
    w.moveActor(ePoint3(100.0f, 0.0f, 190.0f));
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->getTargetPos().z, 200.0f);
    EXPECT_EQ(t->_tracePoint.z, 0.0f);

    // Farther below, it falls by accel * (t1^2 - t0^2) / 2 each frame:
    // 1, 3, 5, ... with the default acceleration 2.
    w.moveActor(ePoint3(100.0f, 0.0f, 150.0f));
    const float expected[] = {199.0f, 196.0f, 191.0f, 184.0f};
    for (float z : expected)
    {
        CameraWorld::targetFrame(t);
        EXPECT_EQ(t->getTargetPos().z, z);
    }
    // It never goes below the floor.
    w.moveActor(ePoint3(100.0f, 0.0f, 0.0f));
    for (int f = 0; f < 30; ++f)
        CameraWorld::targetFrame(t);
    EXPECT_GE(t->_targetPos.z, 0.0f);
    EXPECT_EQ(t->_targetPos.z, 0.0f);
}

TEST(CameraTarget, PivotFarAboveIsHeldAt400ExceptOverTheUnclampedMaterial)
{
    for (unsigned int surface : {0u, unsigned(eCameraTarget::kNoClampGround)})
    {
        CameraWorld w(kTarget, ePoint3(0.0f));
        w.floor(ePoint3(0.0f), 400.0f, surface);
        w.begin();
        eCameraTarget* t = w.target<eCameraTarget>();
        t->resetTargetCT();
        t->enableAndSetFixedPivotPt(ePoint3(0.0f, 0.0f, 450.0f));
        for (int f = 0; f < 40; ++f)
            CameraWorld::targetFrame(t);
        EXPECT_EQ(t->_groundId, int(surface));
        EXPECT_EQ(t->_targetPos.z, surface ? 450.0f : 400.0f) << std::hex << surface;
    }
}

TEST(CameraTarget, OnlyAFullFractionTakesTheCurrentPosition)
{
    CameraWorld w(kTarget, ePoint3(0.0f));
    w.floor(ePoint3(0.0f), 2000.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    t->resetTargetCT();
    CameraWorld::targetFrame(t);
    w.moveActor(ePoint3(1000.0f, 0.0f, 0.0f));
    t->preUpdate();
    t->preEval(1.0f, 0.999f);
    EXPECT_NE(t->_actorPos.x, 1000.0f);
    EXPECT_NEAR(t->_actorPos.x, 999.0f, 1e-3f);
    t->preEval(0.0f, 1.0f);
    EXPECT_EQ(t->_actorPos.x, 1000.0f);
    EXPECT_EQ(t->_targetPos.x, 1000.0f);
}

TEST(CameraTarget, PlainTargetLooksWithoutLagAndFramesItsActor)
{
    CameraWorld w(kTarget + std::string(), ePoint3(0.0f));
    w.floor(ePoint3(0.0f), 2000.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    ASSERT_EQ(t->getNumFilterSamples(), 8);
    t->resetTargetCT();
    eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
    cam->localSRP.position = ePoint3(0.0f, 500.0f, 300.0f);
    for (float x : {0.0f, 300.0f, -200.0f})
    {
        w.moveActor(ePoint3(x, 0.0f, 0.0f));
        CameraWorld::targetFrame(t);
        const ePoint3 eye = cam->localSRP.position;
        const ePoint3 at = t->getLookAtPt();
        t->applyLookAtPoint(cam.get(), at, 0.0f);
        // One sample: the camera looks straight at the point (the sphere
        // round the actor is inside the view from here).
        const ePoint3 want = (at - eye).normalize();
        EXPECT_NEAR(cam->dir.x, want.x, 1e-4f);
        EXPECT_NEAR(cam->dir.y, want.y, 1e-4f);
        EXPECT_NEAR(cam->dir.z, want.z, 1e-4f);
        EXPECT_NEAR(cam->localSRP.position.z, eye.z, 1e-3f);
    }
    EXPECT_EQ(t->getNumSamples(), 3);

    // Seen from right above, the framing sphere tips the view down.
    cam->localSRP.position = ePoint3(-200.0f, 60.0f, 120.0f);
    CameraWorld::targetFrame(t);
    t->applyLookAtPoint(cam.get(), t->getLookAtPt(), 0.0f);
    EXPECT_LT(cam->dir.z, -0.5f);
}

TEST(CameraTarget, ActorWithoutBoxStopsWithTheHint)
{
    CameraWorld w(kTarget, ePoint3(0.0f), false);
    const std::string text = FATAL_TEXT(w.begin());
    EXPECT_NE(text.find("no ALBox. use /prop misc.sphere.radius = 1/ to create it..."), std::string::npos) << text;
}

TEST(CameraTarget, TraceModeSwitchEasesTheJump)
{
    CameraWorld w(kTarget, ePoint3(0.0f, 0.0f, 60.0f));
    w.floor(ePoint3(0.0f), 1000.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    w.moveActor(ePoint3(0.0f, 0.0f, 60.0f));
    t->resetTargetCT();
    CameraWorld::targetFrame(t);
    ASSERT_TRUE(t->isTracePointUsed());
    EXPECT_EQ(t->_targetPos.z, 0.0f); // the floor under the jumping actor

    // Off: the target takes the actor, its height jump eased from where it
    // was seen.
    t->_useTracePoint = false;
    CameraWorld::targetFrame(t);
    EXPECT_FALSE(t->isTracePointUsed());
    EXPECT_EQ(t->_targetPos.z, 60.0f);
    EXPECT_EQ(t->_offsetValue, -60.0f);
    EXPECT_FLOAT_EQ(t->getTargetPos().z, 0.0f);

    // Back on with the floor below the actor: no easing starts for a drop.
    t->_offsetInterpTotal = -1.0f;
    t->_offsetValue = 0.0f;
    t->_useTracePoint = true;
    CameraWorld::targetFrame(t);
    EXPECT_TRUE(t->isTracePointUsed());
    EXPECT_EQ(t->_offsetValue, 0.0f);

    // With keepTracePointMode the mode never switches.
    t->_keepTracePointMode = true;
    t->_useTracePoint = false;
    CameraWorld::targetFrame(t);
    EXPECT_TRUE(t->isTracePointUsed());
    EXPECT_EQ(t->_targetPos.z, 60.0f); // waiting above the jumping actor
}

TEST(CameraTarget, ReplayedEventsMoveTheTargetAndFixThePivot)
{
    CameraWorld w(kTarget, ePoint3(0.0f));
    w.floor(ePoint3(0.0f), 1000.0f);
    w.begin();
    eCameraTarget* t = w.target<eCameraTarget>();
    t->resetTargetCT();
    CameraWorld::targetFrame(t);

    // The world lifts the actor twice by 30: spread over the frame's
    // sub-steps, then spent.
    eRef<eFloat> lift = new eFloat(30.0f);
    EXPECT_EQ(t->dispatch(1, lift.get()), 1);
    EXPECT_EQ(t->dispatch(1, lift.get()), 1);
    EXPECT_EQ(t->_pendingHChange, 60.0f);
    t->preUpdate();
    t->preEval(0.5f, 0.5f);
    EXPECT_EQ(t->_appliedHChange, 30.0f);
    t->preEval(0.5f, 1.0f);
    EXPECT_EQ(t->_appliedHChange, 60.0f);
    t->postUpdate();
    EXPECT_EQ(t->_pendingHChange, 0.0f);

    eRef<eFloat> pivot = new eFloat(250.0f);
    EXPECT_EQ(t->dispatch(2, pivot.get()), 1);
    EXPECT_TRUE(t->_isFixedPivotPt);
    EXPECT_EQ(t->_tracePoint.z, 250.0f);
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->_tracePoint.z, 250.0f); // the floor trace does not move it
    EXPECT_EQ(t->dispatch(3, nullptr), 1);
    EXPECT_FALSE(t->_isFixedPivotPt);
    CameraWorld::targetFrame(t);
    EXPECT_EQ(t->_tracePoint.z, 0.0f);
    EXPECT_EQ(t->dispatch(7, nullptr), -1);

    // A character's history reports the platform's move of the actor.
    ASSERT_TRUE(eHistory::_Hooks.cameraFollow);
    eHistory::_Hooks.cameraFollow(w.actor, ePoint3(0.0f, 0.0f, 10.0f), ePoint3(5.0f, 0.0f, 35.0f));
    EXPECT_EQ(t->_pendingHChange, 25.0f);
}
