// The riding camera on a compiled actor without a horse body (it then
// follows the actor's own pose), driven by its game camera: the look-at
// shift spring, the eye spring's speed limit and its creep back after an
// obstruction, the paddock walls, the first-person eye and the static eye.
#include "../camera/CameraWorld.h"

#include "engine/collision/MeshFixture.h"
#include "engine/core/MathFuncs.h"
#include "game/riding/HorseCameraCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr float kTen = 0.17453292f;

// The twelve triangles of a closed box.
eGeoSet* colourlessBox(const eBox3& b)
{
    std::vector<ePoint3> pts;
    const auto quad = [&](int a, int c, int d, int e) {
        for (int i : {a, c, d, a, d, e})
            pts.push_back(b.corner(i));
    };
    quad(0, 1, 3, 2); // bottom
    quad(4, 5, 7, 6); // top
    quad(0, 1, 5, 4); // -y
    quad(2, 3, 7, 6); // +y
    quad(0, 2, 6, 4); // -x
    quad(1, 3, 7, 5); // +x
    return triangles(pts);
}

struct HorseCamWorld : DrivenCameraWorld<eHorseCameraCtrl>
{
    explicit HorseCamWorld(const std::string& props = "", bool paddock = false)
        : DrivenCameraWorld("actor Horse {\n  gadget eHorseCameraCtrl cam\n" + props + "}\n", ePoint3(0.0f))
    {
        if (!actor)
            return;
        floor(ePoint3(0.0f), 3000.0f);
        if (paddock)
        {
            // The paddock's marker: a box from (-500, -500) to (500, 500).
            eGeoSet* g = triangles({ePoint3(-500, -500, 0), ePoint3(500, -500, 0), ePoint3(500, 500, 300)});
            g->buildAB();
            eTriMesh* m = boxedMeshOf(scene.get(), g);
            m->setName(eString("+camera_paddock_1"));
        }
        drive();
    }
};
} // namespace

TEST(HorseCamera, SideSpringSaturatesAtTenDegreesAndFifty)
{
    HorseCamWorld w;
    eHorseCameraCtrl& c = *w.ctrl;
    // Any error beyond 10 degrees drives the spring as 10 degrees would.
    for (float e : {0.5f, 3.0f})
    {
        c.sideOffset = c.sideOffsetVelocity = 0.0f;
        c.updateSideOffset(e, 1.0f);
        const float s = c.sideOffset, v = c.sideOffsetVelocity;
        c.sideOffset = c.sideOffsetVelocity = 0.0f;
        c.updateSideOffset(kTen, 1.0f);
        EXPECT_EQ(c.sideOffset, s);
        EXPECT_EQ(c.sideOffsetVelocity, v);
    }
    // A shift running fast towards the side stops at 50.
    c.sideOffset = -45.0f;
    c.sideOffsetVelocity = -20.0f;
    c.updateSideOffset(-2.0f, 1.0f);
    EXPECT_EQ(c.sideOffset, -50.0f);
    c.sideOffset = 45.0f;
    c.sideOffsetVelocity = 20.0f;
    c.updateSideOffset(2.0f, 1.0f);
    EXPECT_EQ(c.sideOffset, 50.0f);
}

TEST(HorseCamera, YawFollowsTheActorAndARestartStepIsHarmless)
{
    HorseCamWorld w;
    // The game camera's restart evaluates with dt 0.
    w.ctrl->update(0.0f);
    EXPECT_TRUE(std::isfinite(w.ctrl->yawOutput));
    const eQuat quarter(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), 16384, true));
    w.actor->localSRP.rotation = w.actor->worldSRP.rotation = quarter;
    w.frame(60);
    EXPECT_NEAR(w.ctrl->yawOutput, computeYaw(quarter), 1e-3f);
}

// The camera looks at the horse, not at the floor under it: over a jump
// the look-at point rises with the horse, and no trace mode is switched
// (nor warned about) on the way.
TEST(HorseCamera, TheLookAtRisesWithTheHorseOverAJump)
{
    HorseCamWorld w;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w.frame(5);
    const float ground = w.ctrl->getLookAtPt().z;
    w.moveActor(ePoint3(0.0f, 0.0f, 150.0f));
    w.frame(20);
    const float high = w.ctrl->getLookAtPt().z;
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_GT(high - ground, 120.0f);
    EXPECT_EQ(out.find("tracePoint already"), std::string::npos) << out;
}

TEST(HorseCamera, EyeSpringIsLimitedAndCreepsBackAfterAnObstruction)
{
    HorseCamWorld w;
    eHorseCameraCtrl& c = *w.ctrl;
    // Far from its goal the spring's speed stops at 55 units a frame.
    c.setEye(ePoint3(20000.0f, 0.0f, 0.0f));
    c.springVel = ePoint3(0.0f);
    for (int i = 0; i < 5; ++i)
    {
        c.computSpringCamPos(1.0f);
        EXPECT_LE(c.springVel.length(), 55.0f + 1e-3f);
    }
    EXPECT_NEAR(c.springVel.length(), 55.0f, 1e-2f);

    // A wall between the ray's start and the goal (360 behind): the goal is
    // pulled in to it and the clearance shrinks to the hit.
    eTriMesh* block = w.wall(250.0f, -400.0f, 400.0f, 1000.0f);
    c.computSpringCamPos(1.0f);
    ASSERT_TRUE(c.obstacleHit);
    const float clearance = c.obstacleClearance;
    EXPECT_LT(clearance, 300.0f);
    block->detach();
    // The first step after it still runs on the shortened goal; then the
    // clearance grows by 20 a frame.
    c.computSpringCamPos(1.0f);
    EXPECT_FALSE(c.obstacleHit);
    EXPECT_EQ(c.obstacleClearance, clearance);
    for (int i = 1; i <= 3; ++i)
    {
        c.computSpringCamPos(1.0f);
        EXPECT_NEAR(c.obstacleClearance, clearance + 20.0f * float(i), 1e-3f);
    }
}

TEST(HorseCamera, ActorsThatNeverPullTheEyeIn)
{
    struct Case
    {
        const char* name;
        bool ignored;
    };
    const Case cases[] = {{"horseTame01", true}, {"HORSETAME", true},     {"gp_aloe_big", true},
                          {"C_FOAL_CROSSED_2", true}, {"horse", false}, {"a_gp_Aloe", false}};
    for (const Case& k : cases)
        EXPECT_EQ(eHorseCameraCtrl::isIgnoredActorName(k.name), k.ignored) << k.name;
}

TEST(HorseCamera, PaddockWallsClipOnlyWhileTheHorseIsInside)
{
    HorseCamWorld w("", true);
    eHorseCameraCtrl& c = *w.ctrl;
    // The marker gave the box and left the scene.
    EXPECT_EQ(w.scene->findNode(eString("+camera_paddock_1")), nullptr);
    EXPECT_NEAR(c.paddockBox.min.x, -500.0f, 1.0f);
    EXPECT_NEAR(c.paddockBox.max.y, 500.0f, 1.0f);

    struct Case
    {
        ePoint3 actor, lookAt, eye, expected;
    };
    const ePoint3 mid(0.0f, 0.0f, 100.0f);
    const Case cases[] = {
        // Inside: an eye beyond the +y wall comes back onto it.
        {ePoint3(0, 0, 0), mid, ePoint3(0, 1000, 100), ePoint3(0, 500, 100)},
        // Eye and look-at less than 1 apart across the wall: left alone.
        {ePoint3(0, 0, 0), ePoint3(0, 499.7f, 100), ePoint3(0, 500.5f, 100), ePoint3(0, 500.5f, 100)},
        // Outside the box nothing is clipped; its bounds count as inside.
        {ePoint3(600, 0, 0), mid, ePoint3(0, 1000, 100), ePoint3(0, 1000, 100)},
        {ePoint3(500, 0, 0), mid, ePoint3(0, -1000, 100), ePoint3(0, -500, 100)},
    };
    for (const Case& k : cases)
    {
        w.moveActor(k.actor);
        ePoint3 eye = k.eye;
        c.clipToAABox(eye, k.lookAt, c.paddockBox);
        EXPECT_NEAR(dist(eye, k.expected), 0.0f, 1e-2f) << k.actor.x << " " << k.eye.y;
    }
}

TEST(HorseCamera, FirstPersonEyeRidesTheHeadAndLooksFarAhead)
{
    // Without the viewer filter the camera stands at the eye at once; with
    // it, the jump to the head would be swung round at 10 degrees a frame.
    HorseCamWorld w("  prop cam.isFPPCam = true\n  prop cam.disableViewerFilter = true\n");
    eRef<eTransform> head = new eTransform(eString("E_B_head"), nullptr);
    head->worldSRP = eSRP(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(10.0f, 20.0f, 230.0f), 1.0f);
    w.ctrl->riderHead = head.get();
    w.frame();
    const ePoint3 eye = ePoint3(10.0f, 20.0f, 230.0f) + ePoint3(20.0f, -20.0f, 0.0f);
    EXPECT_NEAR(dist(w.camera->localSRP.position, eye), 0.0f, 1e-3f);
    EXPECT_EQ(w.ctrl->springVel.length(), 0.0f);
    // The look-at point is 900 ahead along the head's -y.
    const ePoint3 d = w.camera->dir;
    EXPECT_LT(d.y, -0.95f);
    EXPECT_NEAR(std::atan2(d.x, -d.y), 0.0f, 0.05f);
    w.ctrl->riderHead = nullptr;
}

TEST(HorseCamera, StaticEyeAboveOneDegreeOfYawOffset)
{
    HorseCamWorld w("  prop cam.yawOffsetDegress = 90.0\n  prop cam.targetDist = 1000.0\n");
    w.frame(3);
    const ePoint3 la = w.ctrl->getLookAtPt();
    // No ahead and lowering offsets: the plain look-at point.
    EXPECT_NEAR(dist(la, w.ctrl->eCameraTarget::getLookAtPt()), 0.0f, 1e-3f);
    EXPECT_NEAR(dist(w.ctrl->_eye, la), 1000.0f, 1e-1f);
    EXPECT_NEAR(w.ctrl->_eye.z, la.z, 1e-2f);
}

TEST(HorseCamera, TheEyeNeverEntersAWallBesideTheWay)
{
    HorseCamWorld w;
    // A wall 35 thick beside the way, as on the demo's riding-camera ride;
    // the actor rides along -y past it and turns left, which swings the
    // goal behind it towards the wall.
    const eBox3 box(ePoint3(-150.0f, -1000.0f, 0.0f), ePoint3(-115.0f, -150.0f, 260.0f));
    w.scene->setAsCurrent();
    eGeoSet* g = colourlessBox(box);
    g->buildAB();
    boxedMeshOf(w.scene.get(), g);
    ePoint3 at(0.0f);
    float heading = 0.0f; // radians to the left of -y
    int inside = 0, pulled = 0;
    for (int f = 0; f < 200; ++f)
    {
        if (f >= 60 && f < 90)
            heading += 1.5f * 3.14159265f / 180.0f;
        at += ePoint3(-std::sin(heading) * -1.0f, -std::cos(heading), 0.0f) * 6.0f;
        const eQuat q(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), -int(heading * 65536.0f / 6.2831853f), true));
        w.actor->localSRP = w.actor->worldSRP = eSRP(q, at, 1.0f);
        w.frame();
        const ePoint3 e = w.camera->localSRP.position;
        inside += e.x > box.min.x && e.x < box.max.x && e.y > box.min.y && e.y < box.max.y && e.z < box.max.z;
        pulled += w.ctrl->obstacleHit ? 1 : 0;
    }
    EXPECT_GT(pulled, 0) << "the wall never blocked the goal";
    EXPECT_EQ(inside, 0);
}

TEST(HorseCamera, SideViewLooksAtTheHorseFromItsSide)
{
    HorseCamWorld w("  prop cam.canBlendTo = true\n");
    w.frame(200);
    // The goal lies 0.45 x 800 along the horse's +x, at the goal height.
    EXPECT_NEAR(w.ctrl->_eye.x, 360.0f, 5.0f);
    EXPECT_NEAR(w.ctrl->_eye.y, 0.0f, 5.0f);
    EXPECT_NEAR(w.ctrl->_eye.z, 250.0f, 5.0f);
}
