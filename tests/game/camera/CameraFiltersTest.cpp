// What shapes the follow camera from outside: the viewer filter's limited
// swing, the rapid-change fixer on an animated camera with a cut baked in,
// second targets and deflectors listed with the application's game camera.
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/app/Application.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/Msg.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/CameraFilters.h"
#include "game/camera/GameCamera.h"
#include "engine/script/actor/Actor.h"
#include "game/sound/RtcFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kDeg = 0.01745329238474369f;

float yawOf(const ePoint3& v)
{
    return std::atan2(v.y, v.x);
}

// An application whose observer is a game camera, as the game has.
struct AppWithCamera
{
    AppWithCamera()
    {
        cam = new eGameCamera(eString("$observer"));
        app.observer = cam.get();
    }
    ~AppWithCamera() { app.observer = nullptr; }
    eApplication app;
    eRef<eGameCamera> cam;
};
} // namespace

TEST(ViewerFilter, TheEyeSwingsTenDegreesAFrameTheShortWayRound)
{
    const ePoint3 target(100.0f, 200.0f, 50.0f);
    eViewerFilter f;
    ePoint3 out;
    f.filter(out, target + ePoint3(500.0f, 0.0f, 0.0f), target, 1.0f, false);
    EXPECT_NEAR((out - target).x, 500.0f, 0.05f);

    // A quarter turn round the target, and farther away: the distance
    // follows at once, the angle 10 degrees a call (1820 of the 65536
    // angle units a turn).
    const ePoint3 turned = target + ePoint3(0.0f, 700.0f, 0.0f);
    const float step = 1820.0f * 6.2831855f / 65536.0f;
    for (int call = 1; call <= 9; ++call)
    {
        f.filter(out, turned, target, 1.0f, false);
        EXPECT_NEAR((out - target).length(), 700.0f, 0.01f);
        EXPECT_NEAR(yawOf(out - target), float(call) * step, 2e-4f) << call;
    }
    f.filter(out, turned, target, 1.0f, false);
    EXPECT_NEAR(yawOf(out - target), 90.0f * kDeg, 2e-4f);

    // Fast (turning behind): a quarter turn at once.
    f.filter(out, target + ePoint3(-700.0f, 0.0f, 0.0f), target, 1.0f, true);
    EXPECT_NEAR(std::fabs(yawOf(out - target)), 180.0f * kDeg, 2e-4f);

    // Across +-180 degrees the shorter way: from 170 to -170 passes 180.
    eViewerFilter g;
    const auto at = [&](float deg) { return target + ePoint3(std::cos(deg * kDeg), std::sin(deg * kDeg), 0.0f) * 300.0f; };
    g.filter(out, at(170.0f), target, 1.0f, false);
    g.filter(out, at(-170.0f), target, 1.0f, false);
    EXPECT_NEAR(std::fabs(yawOf(out - target)), 180.0f * kDeg, 2e-4f);
    g.filter(out, at(-170.0f), target, 1.0f, false);
    EXPECT_NEAR(yawOf(out - target), -170.0f * kDeg, 5e-4f);

    // Pitch is limited the same way; a restart takes the eye as it is.
    g.restart(out);
    g.filter(out, target + ePoint3(0.0f, 0.0f, 300.0f), target, 1.0f, false);
    EXPECT_NEAR((out - target).z, 300.0f, 0.05f);
}

TEST(RapidCameraChanges, TheAnimationSnapsToTheNearerSideOfACut)
{
    // A camera animated along x, with a 1000-unit jump between 10 and 11.
    eRef<ePoint3LeafCtrl> path = new ePoint3LeafCtrl;
    path->addKey(ePoint3Key(0.0f, ePoint3(0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    path->addKey(ePoint3Key(10.0f, ePoint3(5.0f, 0.0f, 0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    path->addKey(ePoint3Key(11.0f, ePoint3(1005.0f, 0.0f, 0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    path->addKey(ePoint3Key(30.0f, ePoint3(1010.0f, 0.0f, 0.0f), ePoint3(0.0f), ePoint3(0.0f)));
    eSRPCombineCtrl* xform = new eSRPCombineCtrl;
    xform->positionCtrl = path.get();
    eRef<eCamera> camera = new eCamera;
    camera->setSRPCtrl(xform);

    eRef<Actor> actor = new Actor;
    eRef<eFixRapidCameraChanges> fix = new eFixRapidCameraChanges;
    fix->begin(actor.get(), nullptr);
    eAnimState& state = actor->getAnimate()->newest();
    const auto fixedAt = [&](float t) {
        state.innerTime = t;
        fix->update(nullptr);
        return state.innerTime;
    };
    // No camera yet: the animation is left alone.
    EXPECT_EQ(fixedAt(10.4f), 10.4f);

    fix->setCamera(camera.get());
    EXPECT_EQ(fixedAt(10.4f), 10.0f);
    EXPECT_EQ(fixedAt(10.6f), 11.0f);
    EXPECT_EQ(fixedAt(3.5f), 3.5f); // plain motion
    // A step of 0 or less counts as 1: no division by zero.
    fix->step = 0;
    EXPECT_EQ(fixedAt(10.6f), 11.0f);
    fix->step = -4;
    EXPECT_EQ(fixedAt(10.4f), 10.0f);
    // A camera whose transform has no controller is left alone too.
    camera->setSRPCtrl(nullptr);
    EXPECT_EQ(fixedAt(10.4f), 10.4f);
    fix->end(actor.get(), nullptr);
    EXPECT_FALSE(fix->camera);
}

TEST(RapidCameraChanges, TheCutTestOfTwoPlacements)
{
    const eSRP base(eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(0.0f), 1.0f);
    const struct
    {
        eQuat rotation;
        ePoint3 position;
        bool cut;
    } cases[] = {
        {eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(9.0f, 0.0f, 0.0f), false},
        {eQuat(0.0f, 0.0f, 0.0f, 1.0f), ePoint3(10.5f, 0.0f, 0.0f), true},
        {eQuat(0.0f, 0.0f, std::sin(2.0f * kDeg), std::cos(2.0f * kDeg)), ePoint3(0.0f), false},  // 4 degrees
        {eQuat(0.0f, 0.0f, std::sin(3.0f * kDeg), std::cos(3.0f * kDeg)), ePoint3(0.0f), true},   // 6 degrees
    };
    for (const auto& c : cases)
        EXPECT_EQ(eRtcFile::isRapidChange(base, eSRP(c.rotation, c.position, 1.0f)), c.cut)
            << c.position.x << " " << c.rotation.z;
    // Same angle about axes far apart.
    const float s = std::sin(20.0f * kDeg), w = std::cos(20.0f * kDeg);
    EXPECT_TRUE(isRapidSRPChange(eSRP(eQuat(s, 0.0f, 0.0f, w), ePoint3(0.0f), 1.0f),
                                 eSRP(eQuat(0.0f, 0.0f, s, w), ePoint3(0.0f), 1.0f)));
}

TEST(RapidCameraChanges, DebugRtcNamesBothRotationsOfAPossibleAxisChange)
{
    // 20 degrees about z, then about an axis 25 degrees off it: no cut, but
    // a possible axis change, printed with both rotations under -debugrtc.
    const float h = 10.0f * kDeg, tilt = 25.0f * kDeg;
    const eSRP a(eQuat(0.0f, 0.0f, std::sin(h), std::cos(h)), ePoint3(0.0f), 1.0f);
    const eSRP b(eQuat(std::sin(tilt) * std::sin(h), 0.0f, std::cos(tilt) * std::sin(h), std::cos(h)), ePoint3(0.0f),
                 1.0f);
    const bool saved = theGlobalSettings._isDebugRTC;
    for (bool debug : {false, true})
    {
        theGlobalSettings._isDebugRTC = debug;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(isRapidSRPChange(a, b));
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        if (!debug)
        {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_NE(out.find("POSSIBLE rapid rotation axis change: rotDot=0.906"), std::string::npos) << out;
        EXPECT_NE(out.find("POSSIBLE rapid rotation axis change: ((0, 0, 1), 19.99"), std::string::npos) << out;
        EXPECT_NE(out.find(" vs ((0.422618, 0, 0.906308), 19.99"), std::string::npos) << out;
    }
    theGlobalSettings._isDebugRTC = saved;
}

TEST(SecondCameraTarget, ListsItselfAtEveryRestartAndLeavesAtItsEnd)
{
    AppWithCamera a;
    eRef<Actor> actor = new Actor;
    actor->worldSRP.position = ePoint3(10.0f, 20.0f, 30.0f);
    eRef<eSecondCameraTarget> t = new eSecondCameraTarget;
    t->begin(actor.get(), nullptr);
    t->restart();
    t->restart();
    ASSERT_EQ(a.cam->secondTargets.length(), 1); // once, however often
    EXPECT_FALSE(t->active);
    EXPECT_EQ(t->getPos(ePoint3(0.0f)).z, 30.0f);

    eMsg activate{eString("activate")}, passivate{eString("passivate")};
    EXPECT_EQ(t->vhandler(&passivate), -1);
    EXPECT_EQ(t->vhandler(&activate), 1);
    EXPECT_TRUE(t->active);
    EXPECT_EQ(t->vhandler(&activate), -1); // already active
    EXPECT_EQ(t->vhandler(&passivate), 1);

    // The game camera's restart empties its list; the next restart lists
    // the target again, passive.
    t->vhandler(&activate);
    a.cam->preRestart();
    EXPECT_EQ(a.cam->secondTargets.length(), 0);
    t->restart();
    EXPECT_EQ(a.cam->secondTargets.length(), 1);
    EXPECT_FALSE(t->active);

    t->end(actor.get(), nullptr);
    EXPECT_EQ(a.cam->secondTargets.length(), 0);
}

TEST(CameraDeflector, EntryHeightEasesAwayAndTheFacesStopColliding)
{
    AppWithCamera a;
    eRef<Actor> house = new Actor;
    eGroup* faces = new eGroup();
    faces->setName("!invisibleface");
    house->attachChild(faces, -1);
    eNode* wood = new eGroup();
    wood->setName("!invisibleface_wood");
    faces->attachChild(wood, -1);
    eNode* plain = new eGroup();
    plain->setName("!invisibleface");
    faces->attachChild(plain, -1);
    wood->setNoCollisionFlags(0x01);

    eRef<eCameraDeflector> d = new eCameraDeflector;
    d->begin(house.get(), nullptr);
    d->begin(house.get(), nullptr);
    EXPECT_EQ(a.cam->deflectors.length(), 1);
    EXPECT_EQ(d->_invisibleFaceWood, wood);
    EXPECT_EQ(d->_invisibleFace, plain);
    d->restart();
    EXPECT_FALSE(d->isInside());
    EXPECT_EQ(d->getExtraHeight(), 0.0f);

    d->targetIsInside(0.0f, 200.0f);
    EXPECT_EQ(d->_easeTime, 35.0f);
    EXPECT_EQ(d->getExtraHeight(), 200.0f);
    EXPECT_EQ(wood->noCollisionFlags, 0x09);
    EXPECT_EQ(plain->noCollisionFlags & 0x08, 0x08);
    d->targetIsInside(17.5f, 999.0f); // the entry height stays
    EXPECT_NEAR(d->getExtraHeight(), 100.0f, 1e-3f);
    d->targetIsInside(17.5f, 0.0f);
    EXPECT_EQ(d->getExtraHeight(), 0.0f);

    // Leaving without restoring keeps the faces ignored; with, they count.
    d->targetIsOutside(false);
    EXPECT_EQ(wood->noCollisionFlags, 0x09);
    d->targetIsInside(1.0f, 600.0f);
    EXPECT_EQ(d->_easeTime, 45.0f);
    d->targetIsOutside(true);
    EXPECT_EQ(wood->noCollisionFlags, 0x01);
    EXPECT_EQ(plain->noCollisionFlags & 0x08, 0);

    d->end(house.get(), nullptr);
    EXPECT_EQ(a.cam->deflectors.length(), 0);

    // An actor without the faces works; only the flags are skipped.
    eRef<Actor> tree = new Actor;
    eRef<eCameraDeflector> bare = new eCameraDeflector;
    bare->begin(tree.get(), nullptr);
    bare->targetIsInside(1.0f, 100.0f);
    EXPECT_EQ(bare->_easeTime, 25.0f);
    bare->end(tree.get(), nullptr);
}
