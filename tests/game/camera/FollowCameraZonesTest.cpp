// The follow camera in the world: zone packets and their blends, the
// choice between blending and cutting, and the eye kept out of a wall by
// the collision response.
#include "CameraWorld.h"

#include "engine/collision/MeshFixture.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/CameraZonePacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A follow world whose game camera carries a box in the scene, as the game
// gives it one, so the collision response meets the level's geometry.
struct CollidingWorld : FollowWorld
{
    explicit CollidingWorld(const std::string& props = "") : FollowWorld(props)
    {
        scene->attachChild(camera.get(), -1);
        new eALBox(camera.get(), eBox3(ePoint3(-50.0f), ePoint3(50.0f)));
        camera->setNoCollisionFlags(0xFF);
    }
};
} // namespace

TEST(FollowCameraZones, PacketsOverrideRHAndLeavingBlendsBackFromThirty)
{
    FollowWorld w;
    eRef<eCameraZonePacket> zone = new eCameraZonePacket();
    zone->optimalR = 400.0f;
    zone->optimalH = 300.0f;
    eRef<eTransform> parent = new eTransform(eString("zone"), nullptr);
    w.ctrl->setCameraZonePacket(zone.get(), parent.get());
    EXPECT_EQ(w.ctrl->getOptimalR(), 400.0f);
    EXPECT_EQ(w.ctrl->getOptimalH(), 300.0f);
    EXPECT_TRUE(w.ctrl->_rhBlendPending);
    w.frame(10);
    EXPECT_NEAR(w.ctrl->_zoneInterpTime, 10.0f, 1e-4f);

    // Leaving after 10 frames: the ratio falls from 1, not from where the
    // entering blend had got to.
    w.ctrl->setCameraZonePacket(nullptr, nullptr);
    EXPECT_EQ(w.ctrl->_zoneInterpTotal, -30.0f);
    EXPECT_EQ(w.ctrl->_zoneInterpTime, 30.0f);
    EXPECT_EQ(w.ctrl->getOptimalR(), w.ctrl->_defaultOptimalR);
    w.frame();
    EXPECT_NEAR(w.ctrl->_zoneInterpRatio, ease(29.0f / 30.0f, 0.5f, 0.5f), 1e-5f);

    // Entering the zone being left again negates the elapsed time: the
    // ratio first sinks back, then climbs over 30 frames.
    w.ctrl->setCameraZonePacket(zone.get(), parent.get());
    EXPECT_EQ(w.ctrl->_zoneInterpTotal, 30.0f);
    EXPECT_NEAR(w.ctrl->_zoneInterpTime, -29.0f, 1e-4f);
    w.frame(59);
    EXPECT_NEAR(w.ctrl->_zoneInterpRatio, ease(30.0f / 30.0f, 0.5f, 0.5f), 1e-5f);
    w.frame();
    EXPECT_EQ(w.ctrl->_zoneInterpTotal, 0.0f);
    EXPECT_EQ(w.ctrl->_zoneInterpRatio, 1.0f);

    // A transform named "CH-no_collide" switches collisions off inside.
    eRef<eTransform> quiet = new eTransform(eString("a_CH-no_collide_zone"), nullptr);
    w.ctrl->setCameraZonePacket(zone.get(), quiet.get());
    EXPECT_TRUE(w.ctrl->_inNoCollideZone);
}

TEST(FollowCameraZones, ADirectionHintTurnsTheViewAtMostFourDegreesAFrame)
{
    FollowWorld w;
    eRef<eCameraZonePacket> zone = new eCameraZonePacket();
    zone->optimalR = w.ctrl->_defaultOptimalR;
    zone->optimalH = w.ctrl->_defaultOptimalH;
    zone->hintMode = 1;
    zone->hintPoint = ePoint3(1000.0f, 0.0f, 0.0f); // look from +x
    eRef<eTransform> parent = new eTransform(eString("zone"), nullptr);
    w.ctrl->setCameraZonePacket(zone.get(), parent.get());
    w.ctrl->finishPendingCameraZoneSettingsInterpolation();
    EXPECT_TRUE(w.ctrl->hasDirectionHint());
    const auto yaw = [&] {
        const ePoint3 los = w.ctrl->_eye - w.ctrl->getTargetPos();
        return std::atan2(los.x, los.y);
    };
    const float y0 = yaw();
    w.frame();
    EXPECT_NEAR(yaw() - y0, 4.0f * 3.14159265f / 180.0f, 1e-3f);
    w.frame(40);
    EXPECT_NEAR(yaw(), 0.5f * 3.14159265f, 1e-3f);
}

TEST(FollowCameraZones, BlendOrCutDependsOnDistanceSafetyAndTrace)
{
    CollidingWorld w;
    const ePoint3 T = w.ctrl->getTargetPos();
    const float R = w.ctrl->getOptimalR(), H = w.ctrl->getOptimalH();
    // The candidate eye is T + (0, R, H); the camera stands d behind it.
    const auto blendFrom = [&](float d) {
        w.camera->localSRP.position = T + ePoint3(0.0f, R + d, H);
        testing::internal::CaptureStderr();
        const bool blended = w.ctrl->makeBlend();
        return std::make_pair(blended, testing::internal::GetCapturedStderr());
    };
    auto near = blendFrom(1023.9f);
    EXPECT_TRUE(near.first) << near.second;
    // Without a "+throwR" node nothing is traced.
    EXPECT_TRUE(w.ctrl->canTrace(T, T + ePoint3(0.0f, 5000.0f, 0.0f)));
    auto far = blendFrom(1024.0f);
    EXPECT_FALSE(far.first);
    EXPECT_NE(far.second.find("using makeCut(): NOT isDistLT(1024), dist = 1024"), std::string::npos) << far.second;

    // A wall just behind the candidate eye: the response would move it, so
    // the blend is refused for a cut.
    w.wall(T.y + R + 10.0f, -600.0f, 600.0f, 800.0f);
    auto walled = blendFrom(200.0f);
    EXPECT_FALSE(walled.first);
    EXPECT_NE(walled.second.find("using makeCut(): NOT isSafe, response dist = "), std::string::npos)
        << walled.second;
}

TEST(FollowCameraZones, TheResponseKeepsTheEyeInFrontOfAWall)
{
    for (bool collide : {true, false})
    {
        CollidingWorld w(collide ? "" : "  prop cam.useCollision = false\n");
        const ePoint3 T = w.ctrl->getTargetPos();
        // The eye stands 280 behind the target (+y); a wall at 150 cuts the
        // line of sight.
        w.wall(T.y + 150.0f, -600.0f, 600.0f, 1200.0f);
        w.frame(5);
        if (collide)
            EXPECT_LT(w.ctrl->_eye.y, T.y + 150.0f - 20.0f) << "the eye is pulled in front of the wall";
        else
            EXPECT_NEAR(w.ctrl->_eye.y, T.y + w.ctrl->getOptimalR(), 1.0f) << "the eye stays behind the wall";
    }
}

TEST(FollowCameraZones, PrecipiceLockHoldsTheEyeWhileTheTargetFallsAway)
{
    FollowWorld w("  prop cam.precipiceZLimit = 300.0\n");
    w.frame(3);
    const ePoint3 eye = w.ctrl->_eye;
    // Far below the eye and with no floor under it: the eye waits and the
    // camera keeps looking at where the target was, in x and y.
    w.moveActor(ePoint3(150.0f, 0.0f, -5000.0f));
    w.frame(3);
    EXPECT_TRUE(w.ctrl->_zLocked);
    EXPECT_EQ(w.ctrl->_eye.x, eye.x);
    EXPECT_EQ(w.ctrl->_eye.y, eye.y);
    EXPECT_EQ(w.ctrl->_eye.z, eye.z);
    // Back on the floor the lock lets go.
    w.moveActor(ePoint3(0.0f));
    w.frame(3);
    EXPECT_FALSE(w.ctrl->_zLocked);
}

namespace
{
constexpr float kHalfPi = 1.5707963f;

// An actor at p carrying a gadget listed with the world's game camera, as
// the gadget's own restart does in the game.
struct Prop
{
    eRef<Actor> actor = new Actor;
    explicit Prop(const ePoint3& p) { actor->localSRP.position = actor->worldSRP.position = p; }
};

float losYaw(const FollowWorld& w)
{
    const ePoint3 los = w.ctrl->_eye - w.ctrl->getTargetPos();
    return std::atan2(los.x, los.y);
}
} // namespace

TEST(FollowCameraSecondTargets, TargetsInRangeTurnTheViewByTheirWeight)
{
    // The eye starts behind the actor at +y (yaw 0); a point at -x asks for
    // the eye at +x (yaw 90 degrees).
    struct Case
    {
        const char* what;
        ePoint3 at;
        bool active;
        float weight;
        float yaw; // after one frame
        bool turned;
    };
    const float slow = 0.01f * 3.14159265f; // dt x weight x pi
    const Case cases[] = {
        {"full weight turns at once", ePoint3(-600.0f, 0.0f, 0.0f), true, 1.0f, kHalfPi, true},
        {"a small weight turns by it", ePoint3(-600.0f, 0.0f, 0.0f), true, 0.01f, slow, true},
        {"inside the dead zone", ePoint3(-200.0f, 0.0f, 0.0f), true, 1.0f, 0.0f, false},
        {"beyond the range", ePoint3(-1100.0f, 0.0f, 0.0f), true, 1.0f, 0.0f, false},
        {"passive", ePoint3(-600.0f, 0.0f, 0.0f), false, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        FollowWorld w;
        Prop p(c.at);
        eRef<eSecondCameraTarget> t = new eSecondCameraTarget;
        t->begin(p.actor.get(), nullptr);
        t->active = c.active;
        t->yawStep.set(c.weight);
        w.camera->addSecondTarget(t.get());
        ASSERT_NEAR(losYaw(w), 0.0f, 1e-4f) << c.what;
        w.frame();
        EXPECT_NEAR(losYaw(w), c.yaw, 1e-3f) << c.what;
        EXPECT_EQ(w.ctrl->_secondTargetActive, c.turned) << c.what;
        // A camera that sees a second point offers no subjective view.
        w.ctrl->_svEnabled = true;
        EXPECT_EQ(w.ctrl->isSubjectiveViewPossible(), !c.turned) << c.what;
        w.camera->removeSecondTarget(t.get());
        t->end(p.actor.get(), nullptr);
    }
}

TEST(FollowCameraSecondTargets, WithoutCollisionTheEyeStaysBehindAWallAndThePitchStickIsHeld)
{
    for (bool useCollision : {true, false})
    {
        CollidingWorld w;
        // The point ahead of the actor keeps the eye where it is (+y).
        Prop p(ePoint3(0.0f, -600.0f, 0.0f));
        eRef<eSecondCameraTarget> t = new eSecondCameraTarget;
        t->begin(p.actor.get(), nullptr);
        t->active = true;
        t->yawStep.set(1.0f);
        t->useCollision = useCollision;
        w.camera->addSecondTarget(t.get());
        const ePoint3 T = w.ctrl->getTargetPos();
        w.wall(T.y + 150.0f, -600.0f, 600.0f, 1200.0f);
        w.frame(5);
        if (useCollision)
            EXPECT_LT(w.ctrl->_eye.y, T.y + 150.0f - 20.0f);
        else
            EXPECT_NEAR(w.ctrl->_eye.y, T.y + w.ctrl->getOptimalR(), 1.0f);
        const float before = w.pitch();
        w.steeredFrame(0.0f, 1.0f, 0.0f);
        EXPECT_EQ(w.pitch() == before, !useCollision) << "the pitch stick is held only without collision";
        w.camera->removeSecondTarget(t.get());
        t->end(p.actor.get(), nullptr);
    }
}

TEST(FollowCameraSecondTargets, AZoneHintBendsAFullWeightTargetsViewByTheBlendRatio)
{
    FollowWorld w;
    Prop p(ePoint3(0.0f, -600.0f, 0.0f)); // asks for yaw 0
    eRef<eSecondCameraTarget> t = new eSecondCameraTarget;
    t->begin(p.actor.get(), nullptr);
    t->active = true;
    t->yawStep.set(1.0f);
    w.camera->addSecondTarget(t.get());
    eRef<eCameraZonePacket> zone = new eCameraZonePacket();
    zone->optimalR = w.ctrl->_defaultOptimalR;
    zone->optimalH = w.ctrl->_defaultOptimalH;
    zone->hintMode = 1;
    zone->hintPoint = ePoint3(1000.0f, 0.0f, 0.0f); // asks for yaw 90 degrees
    eRef<eTransform> parent = new eTransform(eString("zone"), nullptr);
    w.ctrl->setCameraZonePacket(zone.get(), parent.get());
    // No four-degree limit: the view is the mix of the two at once.
    for (int f = 1; f <= 3; ++f)
    {
        w.frame();
        EXPECT_NEAR(losYaw(w), kHalfPi * ease(f / 30.0f, 0.5f, 0.5f), 1e-3f) << f;
    }
    w.camera->removeSecondTarget(t.get());
        t->end(p.actor.get(), nullptr);
}

TEST(FollowCameraViewerFilter, TheFinalEyeSwingsTenDegreesAFrameUnlessDisabled)
{
    for (bool disabled : {false, true})
    {
        FollowWorld w(disabled ? "  prop cam.disableViewerFilter = true\n" : "");
        ASSERT_EQ(w.ctrl->_disableViewerFilter, disabled);
        Prop p(ePoint3(-600.0f, 0.0f, 0.0f));
        eRef<eSecondCameraTarget> t = new eSecondCameraTarget;
        t->begin(p.actor.get(), nullptr);
        t->active = true;
        t->yawStep.set(1.0f);
        w.camera->addSecondTarget(t.get());
        w.frame();
        // The eye jumps 90 degrees round; the final eye follows at once
        // only without the filter.
        const ePoint3 L = w.ctrl->getTargetPos() + ePoint3(0.0f, 0.0f, w.ctrl->_lookAtH);
        const ePoint3 f = w.ctrl->_finalEye - L;
        const float turned = kHalfPi - std::atan2(f.y, f.x);
        EXPECT_NEAR(turned, disabled ? kHalfPi : 10.0f * 3.14159265f / 180.0f, 2e-3f);
        // A cut starts the filter from the eye.
        w.ctrl->makeCut();
        EXPECT_TRUE(w.ctrl->_viewerFilter.restartPending || disabled);
        w.camera->removeSecondTarget(t.get());
        t->end(p.actor.get(), nullptr);
    }
}

TEST(FollowCameraDeflectors, TheEyeIsPushedAsideAndLiftedOverTheDeflectorsFloor)
{
    FollowWorld w;
    const float r = eCameraResponseContext::getRADIUS();
    const ePoint3 target(0.0f, 0.0f, 0.0f);
    const ePoint3 eye(20.0f, 280.0f, 100.0f);
    struct Case
    {
        const char* what;
        ePoint3 at;
        bool inside;
    };
    const Case cases[] = {
        {"ahead: pushed aside, over h1", ePoint3(0.0f, 300.0f, 0.0f), true},
        {"behind: only the sloping floor", ePoint3(0.0f, -300.0f, 0.0f), true},
        {"just past r2: nothing", ePoint3(0.0f, -770.0f, 0.0f), false},
        {"10 beyond r + r2: nothing", ePoint3(0.0f, -(750.0f + r + 10.0f), 0.0f), false},
    };
    for (const Case& c : cases)
    {
        Prop p(c.at);
        eRef<eCameraDeflector> d = new eCameraDeflector;
        d->begin(p.actor.get(), nullptr);
        w.camera->registerDeflector(d.get());
        d->restart();
        const ePoint3 out = w.ctrl->responseDeflector(target, 0.0f, eye, 1.0f);
        EXPECT_EQ(d->isInside(), c.inside) << c.what;
        if (c.at.y > 0.0f)
        {
            // D ahead along the line of sight: a step of r/3 towards the
            // side the view leans to (+x), then at least h1 - r high.
            EXPECT_NEAR(length2D(out - eye), r / 3.0f, 0.5f) << c.what;
            EXPECT_GT(out.x, eye.x) << c.what;
            EXPECT_NEAR(out.z, 180.0f - r, 1e-3f) << c.what;
        }
        else if (c.inside)
        {
            const float rd = length2D(eye - c.at);
            const float h = 180.0f - 30.0f * (rd - 470.0f) / (750.0f - 470.0f);
            EXPECT_EQ(out.x, eye.x) << c.what;
            EXPECT_NEAR(out.z, h - r, 1e-3f) << c.what;
        }
        else
            EXPECT_TRUE(out.x == eye.x && out.y == eye.y && out.z == eye.z) << c.what;
        w.camera->unregisterDeflector(d.get());
        d->end(p.actor.get(), nullptr);
    }
}

TEST(FollowCameraDeflectors, AnUpdateLiftsTheEyeAndLeavingRestoresTheFaces)
{
    FollowWorld w;
    const ePoint3 eye0 = w.ctrl->_eye;
    Prop p(ePoint3(eye0.x, eye0.y, 0.0f));
    eGroup* faces = new eGroup();
    faces->setName("!invisibleface");
    p.actor->attachChild(faces, -1);
    eNode* plain = new eGroup();
    plain->setName("!invisibleface");
    faces->attachChild(plain, -1);
    eRef<eCameraDeflector> d = new eCameraDeflector;
    d->h1 = 600.0f;
    d->begin(p.actor.get(), nullptr);
    w.camera->registerDeflector(d.get());
    d->restart();
    w.frame();
    EXPECT_TRUE(d->isInside());
    EXPECT_EQ(plain->noCollisionFlags & eCameraDeflector::CAMERA_NO_COLLIDE, eCameraDeflector::CAMERA_NO_COLLIDE);
    EXPECT_GE(w.ctrl->_eye.z, 600.0f - eCameraResponseContext::getRADIUS() - 1e-3f);
    // Left with the camera above the deflector's top, the faces stay
    // ignored; left beside it, they count again.
    for (float z : {-2000.0f, 0.0f})
    {
        p.actor->localSRP.position = p.actor->worldSRP.position = ePoint3(5000.0f, 0.0f, z);
        w.frame();
        EXPECT_FALSE(d->isInside());
        EXPECT_EQ(plain->noCollisionFlags & eCameraDeflector::CAMERA_NO_COLLIDE,
                  z < 0.0f ? eCameraDeflector::CAMERA_NO_COLLIDE : 0u);
    }
    w.camera->unregisterDeflector(d.get());
        d->end(p.actor.get(), nullptr);
}
