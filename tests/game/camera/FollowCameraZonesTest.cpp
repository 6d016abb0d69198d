// The follow camera in the world: zone packets and their blends, the
// choice between blending and cutting, and the eye kept out of a wall by
// the collision response.
#include "CameraWorld.h"

#include "collision/MeshFixture.h"
#include "core/MathFuncs.h"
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
    // A wall across the y axis at y, from x0 to x1 and up to height z1.
    void wall(float y, float x0, float x1, float z1)
    {
        scene->setAsCurrent();
        eGeoSet* g = triangles({ePoint3(x0, y, 0), ePoint3(x1, y, 0), ePoint3(x1, y, z1), ePoint3(x0, y, 0),
                                ePoint3(x1, y, z1), ePoint3(x0, y, z1)});
        g->buildAB();
        boxedMeshOf(scene.get(), g);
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
