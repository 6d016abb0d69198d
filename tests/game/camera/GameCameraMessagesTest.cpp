// The game camera's script side: the stack of camera zones handed to the
// follow controller, the near and far planes, keyed and spring shakes, the
// stick's steering values with the steering-impossible icon, and the zone
// packet's archive record.
#include "engine/anim/CombineCtrl.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/app/InputManager.h"
#include "engine/app/MiscINI.h"
#include "engine/core/Archive.h"
#include "engine/core/FS.h"
#include "engine/core/Msg.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/GameCamera.h"
#include "platform/disc/disc.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A follow controller that records the zones it is given and answers the
// steering questions as told.
class ZoneFollow : public eCameraTarget, public eCameraCtrl2
{
public:
    void setCameraZonePacket(eCameraZonePacket* p, eTransform* parent) override
    {
        packets.push_back(p);
        parents.push_back(parent);
    }
    bool makeBlend() override { return true; }
    void makeCut() override { ++cuts; }
    void resetTarget() override {}
    void eval(float) override {}
    ePoint3 getFinalEye() override { return ePoint3(0.0f, -500.0f, 100.0f); }
    ePoint3 getLookAtPt() override { return ePoint3(0.0f, 0.0f, 100.0f); }
    float getFovYAngle() override { return 1.0f; }
    float getRollAngle() override { return 0.0f; }
    void notifyCutToOtherCamera(eCamera*) override {}
    eObject* queryInterface(const eTypeInfo*) override { return this; }
    bool isLowPassFilterEnabled() override { return false; }
    void preEval(float, float) override {}
    void applyLookAtPoint(eGameCamera* c, ePoint3 lookAt, float) override
    {
        c->setDir((lookAt - c->localSRP.position).normalize());
    }
    bool canSteerX(bool) override { return steerX; }
    bool canSteerY(bool) override { return steerY; }
    bool canShowIcon(bool) override { return showIcon; }
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("followOnly"))
            return 7;
        return eCameraTarget::vhandler(msg);
    }

    std::vector<eCameraZonePacket*> packets;
    std::vector<eTransform*> parents;
    int cuts = 0;
    bool steerX = true, steerY = true, showIcon = true;
};

// A zone node that counts the "disable" it is sent.
class ZoneNode : public eGroup
{
public:
    int vhandler(eMsg* msg) override
    {
        if (msg->equals("disable"))
            ++disabled;
        return eGroup::vhandler(msg);
    }
    int disabled = 0;
};

// A game camera after a scene restart, following a ZoneFollow.
struct CameraWorld
{
    CameraWorld()
    {
        cam = new eGameCamera(eString("$observer"));
        follow = new ZoneFollow;
        cam->preRestart();
        cam->setFollowCtrl(follow.get(), true, false);
        cam->restart(nullptr);
        frame();
    }
    ~CameraWorld() { eInputManager::pad[0].cur.rightStick = ePoint2(0.0f, 0.0f); }
    void frame(float dt = 1.0f) { cam->stepObserver(dt, 0.0f); }
    // A zone node under a transform of its own, as levels place them.
    ZoneNode* zone(const char* name)
    {
        eTransform* parent = new eTransform();
        parent->setName(name);
        ZoneNode* z = new ZoneNode();
        parent->attachChild(z, -1);
        zones.push_back(parent);
        return z;
    }
    int send(eObject* from, const char* name, eRefCounter* value = nullptr)
    {
        if (value)
        {
            eRefMsg m(name, value);
            return from->send(cam.get(), &m);
        }
        eMsg m{eString(name)};
        return from->send(cam.get(), &m);
    }
    ePoint3 localAxis(const ePoint3& a) const { return cam->localSRP.rotation * a; }

    eRef<eGameCamera> cam;
    eRef<ZoneFollow> follow;
    std::vector<eRef<eTransform>> zones;
};

eCameraZonePacket* packet(float h, float r)
{
    eCameraZonePacket* p = new eCameraZonePacket;
    p->optimalH = h;
    p->optimalR = r;
    return p;
}

void expectNear(const ePoint3& a, const ePoint3& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A 2-D overlay as the UI manager builds it.
eGroup* overlayIn(eScene* scene)
{
    eGroup* ortho = new eGroup();
    ortho->setName("OrthoNode");
    eGroup* env = new eGroup();
    env->setName("UI Enviroment");
    ortho->attachChild(env, -1);
    ortho->attachChild(new eGroup(), -1);
    scene->attachChild(ortho, -1);
    return ortho;
}
} // namespace

TEST(GameCameraZones, TheInnermostZoneIsTheFollowCamerasAndAStrayLeaveClearsAll)
{
    CameraWorld w;
    eRef<eCameraZonePacket> a = packet(300.0f, 400.0f), b = packet(500.0f, 600.0f);
    ZoneNode* za = w.zone("A");
    ZoneNode* zb = w.zone("B");
    ZoneNode* stray = w.zone("C");
    w.follow->packets.clear();
    w.follow->parents.clear();

    EXPECT_EQ(w.send(za, "enterCameraZone", a.get()), 1);
    EXPECT_EQ(w.send(zb, "enterCameraZone", b.get()), 1);
    EXPECT_EQ(w.send(za, "leaveCameraZone"), 1);
    ASSERT_EQ(w.follow->packets.size(), 3u);
    EXPECT_EQ(w.follow->packets[0], a.get());
    EXPECT_EQ(w.follow->parents[0], w.zones[0].get());
    EXPECT_EQ(w.follow->packets[1], b.get());
    EXPECT_EQ(w.follow->packets[2], b.get()); // A left from under B
    EXPECT_EQ(w.follow->parents[2], w.zones[1].get());
    EXPECT_EQ(w.cam->getZoneCount(), 1);

    // Leaving a zone never entered clears the whole stack.
    testing::internal::CaptureStderr();
    w.send(stray, "leaveCameraZone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[MC1]::leaveHint(): Unable to pop. clearing everyting.\n");
    EXPECT_EQ(w.cam->getZoneCount(), 0);
    EXPECT_EQ(w.follow->packets.back(), nullptr);
    // An empty stack stays quiet.
    testing::internal::CaptureStderr();
    w.send(zb, "leaveCameraZone");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // "disableHintZone" leaves the innermost zone and tells it so.
    w.send(za, "enterCameraZone", a.get());
    EXPECT_EQ(w.send(zb, "disableHintZone"), 1);
    EXPECT_EQ(za->disabled, 1);
    EXPECT_EQ(w.cam->getZoneCount(), 0);
    EXPECT_EQ(w.follow->packets.back(), nullptr);

    // The scene's restart frees the stack (and the packets it held).
    w.send(za, "enterCameraZone", a.get());
    EXPECT_GT(a->getRefCount(), 1);
    w.cam->preRestart();
    EXPECT_EQ(w.cam->getZoneCount(), 0);
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST(GameCameraZones, PacketRecordKeepsItsHintFromVersion128)
{
    eRef<eCameraZonePacket> p = packet(250.0f, 700.0f);
    p->hintMode = 2;
    p->hintPoint = ePoint3(1.0f, 2.0f, 3.0f);
    eRef<eCameraZonePacket> back = loadRootAs<eCameraZonePacket>(saveRoot(p.get(), 128), 100, 128);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->optimalH, 250.0f);
    EXPECT_EQ(back->optimalR, 700.0f);
    EXPECT_EQ(back->hintMode, 2);
    EXPECT_EQ(back->hintPoint.z, 3.0f);

    // Before 128 the record ends after the two sizes: no hint.
    eRef<eCameraZonePacket> old = loadRootAs<eCameraZonePacket>(saveRoot(p.get(), 127), 100, 127);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->optimalR, 700.0f);
    EXPECT_EQ(old->hintMode, 0);

    // Without a hint the point is not stored: the record is 12 bytes shorter.
    eRef<eCameraZonePacket> plain = packet(1.0f, 2.0f);
    EXPECT_EQ(saveRoot(p.get(), 128).size(), saveRoot(plain.get(), 128).size() + 12);
}

TEST(GameCameraShakes, SpringShakeMovesTheEyeAlongTheCamerasOwnAxes)
{
    CameraWorld w;
    const ePoint3 eye = w.cam->localSRP.position;
    const ePoint3 x = w.localAxis(ePoint3(1.0f, 0.0f, 0.0f));
    eRef<eFloatTriple> dir = new eFloatTriple(ePoint3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(w.send(w.cam.get(), "shake", dir.get()), 1);
    w.frame();
    // Velocity -0.5, displacement 0.5 of the direction (5, 0, 0).
    expectNear(w.cam->localSRP.position, eye - x * 2.5f, 1e-3f);
    // The look-at direction is the blend's, not moved by the shake.
    expectNear(w.localAxis(ePoint3(1.0f, 0.0f, 0.0f)), x, 1e-5f);
    // It swings through rest and settles.
    bool crossed = false;
    for (int f = 0; f < 400; ++f)
    {
        w.frame();
        crossed = crossed || (w.cam->localSRP.position - eye) % x > 0.1f;
    }
    EXPECT_TRUE(crossed);
    expectNear(w.cam->localSRP.position, eye, 1e-3f);
}

TEST(GameCameraShakes, KeyedShakesTakeThreeSlotsForTwentyOneFrames)
{
    CameraWorld w;
    const ePoint3 eye = w.cam->localSRP.position;
    const ePoint3 z = w.localAxis(ePoint3(0.0f, 0.0f, 1.0f));
    eRef<ePoint3LeafCtrl> up = new ePoint3LeafCtrl;
    up->defaultValue = ePoint3(0.0f, 0.0f, 10.0f);
    w.cam->setActiveShakeCtrl(up.get());
    // Amplitudes 1 (no value), 2, 3; the fourth finds no free slot.
    w.send(w.cam.get(), "shake");
    for (float a : {2.0f, 3.0f, 4.0f})
    {
        eFloatMsg m("shake", a);
        w.cam->send(w.cam.get(), &m);
    }
    int shaken = 0;
    for (int f = 0; f < 30; ++f)
    {
        w.frame();
        const float along = (w.cam->localSRP.position - eye) % z;
        if (along > 1.0f)
        {
            EXPECT_NEAR(along, 60.0f, 1e-3f) << f;
            ++shaken;
        }
    }
    EXPECT_EQ(shaken, 21);

    // A scene restart frees every slot at once: three new shakes start.
    for (int i = 0; i < 3; ++i)
        w.send(w.cam.get(), "shake");
    w.cam->preRestart();
    w.cam->setFollowCtrl(w.follow.get(), true, false);
    w.cam->restart(nullptr);
    w.cam->setActiveShakeCtrl(up.get());
    for (int i = 0; i < 3; ++i)
        w.send(w.cam.get(), "shake");
    w.frame();
    EXPECT_NEAR((w.cam->localSRP.position - eye) % z, 30.0f, 1e-3f);

    // A shake started from code without a curve (the menhir's) takes the
    // default curve rather than leaving the eye still.
    w.cam->preRestart();
    w.cam->setFollowCtrl(w.follow.get(), true, false);
    w.cam->restart(nullptr);
    w.cam->defaultShakeCtrl = up.get();
    w.cam->shake(2.0f, nullptr);
    w.frame();
    EXPECT_NEAR((w.cam->localSRP.position - eye) % z, 20.0f, 1e-3f);
}

TEST(GameCameraShakes, TheDemoDiscsShakeLoadsAndBrokenOnesStop)
{
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
    eRef<eCtrl<ePoint3>> demo = eGameCamera::loadShakingCameraOffsetCtrl("shaking_camera_offset.ar");
    ASSERT_TRUE(demo);
    EXPECT_GT(demo->getValue(0.0f).length(), 1.0f);
    EXPECT_EQ(demo->getValue(20.0f).length(), 0.0f);

    // Files of the effect-object form, each broken one way.
    const std::string root = makeTempDir("shakes");
    auto write = [&](const char* name, eNode* top) {
        eRef<eScene> scene = new eScene();
        scene->attachChild(top, -1);
        eArchive ar;
        ar.saveBegin(eScene::AR_VERSION_CURRENT, false);
        eObject* o = scene.get();
        ar.serializeObject(o);
        ar.saveClose();
        std::string path = eProxy::_Hooks.outputARName(eString("fx/") + name).c_str();
        for (char& c : path)
            c = c == '\\' ? '/' : char(std::tolower((unsigned char)c));
        ASSERT_TRUE(writeTestFile(root + "/media/" + path, ar.data(), size_t(ar.length())));
    };
    eGroup* other = new eGroup();
    other->setName("+Dummy02");
    write("nodummy", other);
    eGroup* plainGroup = new eGroup();
    plainGroup->setName("+Dummy01");
    write("notransform", plainGroup);
    eTransform* noCombine = new eTransform();
    noCombine->setName("+Dummy01");
    write("nocombine", noCombine);
    discSetRoot(root.c_str());
    eFS::shutdown();
    EXPECT_FATAL(eGameCamera::loadShakingCameraOffsetCtrl("nodummy.ar"), "nodummy.ar: dummy '+Dummy01' not found.");
    EXPECT_FATAL(eGameCamera::loadShakingCameraOffsetCtrl("notransform.ar"),
                 "notransform.ar: dummy '+Dummy01' must be eTransform.");
    EXPECT_FATAL(eGameCamera::loadShakingCameraOffsetCtrl("nocombine.ar"),
                 "nocombine.ar: xform of dummy '+Dummy01' hasn't eSRPCombineCtrl.");
    // A disc without the file at all runs without a default shake.
    EXPECT_FALSE(eGameCamera::loadShakingCameraOffsetCtrl("missing.ar"));
    discSetRoot((binaryDir() + "/disc").c_str());
    eFS::shutdown();
}

TEST(GameCameraPlanes, NearAndFarComeFromTheLevelAndTheCommandLine)
{
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    scene->setAsCurrent();
    eGroup* ortho = overlayIn(scene.get());
    theMiscINI.loadFile("?nearPlane = 20\nfarPlane = 50000\n");
    {
        CameraWorld w;
        w.cam->begin();
        w.cam->preRestart();
        EXPECT_EQ(w.cam->nearDist, 20.0f);
        EXPECT_EQ(w.cam->farDist, 50000.0f);

        // "-fp=" counts only beyond the near plane.
        auto option = [&](const char* text) {
            eStringMsg m("parseOption", eString(text));
            return w.cam->vhandler(&m);
        };
        EXPECT_EQ(option("-fp=10"), 1);
        w.cam->preRestart();
        EXPECT_EQ(w.cam->farDist, 50000.0f);
        EXPECT_EQ(option("-fp=90000"), 1);
        w.cam->preRestart();
        EXPECT_EQ(w.cam->farDist, 90000.0f);
        eGameCamera::_CmdLineFarPlane = 0.0f;

        testing::internal::CaptureStderr();
        w.send(w.cam.get(), "setDefaultNear");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "me->depthNear = 16\n");
        EXPECT_EQ(w.cam->nearDist, 16.0f);
        eRef<eFloat> n = new eFloat(40.0f);
        testing::internal::CaptureStderr();
        w.send(w.cam.get(), "setNear", n.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "me->depthNear = 40\n");
        EXPECT_EQ(w.cam->nearDist, 40.0f);

        // The icon: under the environment, which now draws last, unseen.
        eNode* env = ortho->getIthChild(ortho->numChildren() - 1);
        EXPECT_EQ(env->getName(), "UI Enviroment");
        eNode* icon = w.cam->getSteeringIcon();
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->getName(), eGameCamera::STEERING_IMPOSSIBLE_ICON_NAME);
        EXPECT_EQ(icon->getParent(), env);
        EXPECT_EQ(icon->alpha, 0.0f);
        w.cam->end();
        EXPECT_FALSE(w.cam->getSteeringIcon());
    }
    theMiscINI.free();
    eScene::currentScene = previous;

    // Without the 2-D overlay the camera cannot show its icon.
    eRef<eScene> bare = new eScene();
    bare->setAsCurrent();
    {
        eRef<eGameCamera> cam = new eGameCamera(eString("$observer"));
        EXPECT_FATAL(cam->begin(), "no ortho 2D");
    }
    eScene::currentScene = previous;
}

TEST(GameCameraSteering, ThePitchStickIsFilteredOverFourFrames)
{
    CameraWorld w;
    // Inside the dead zone nothing moves.
    eInputManager::pad[0].cur.rightStick = ePoint2(0.4f, -0.4f);
    w.frame();
    EXPECT_EQ(w.cam->steerX, 0.0f);
    EXPECT_EQ(w.cam->steerY, 0.0f);

    // Full up: 0.4, 0.7, 0.9, 1.0 of the input.
    eInputManager::pad[0].cur.rightStick = ePoint2(0.0f, -1.0f);
    for (float expected : {0.4f, 0.7f, 0.9f, 1.0f, 1.0f})
    {
        w.frame();
        EXPECT_NEAR(w.cam->steerY, expected, 1e-6f);
    }
    EXPECT_EQ(w.cam->steerZoom, 0.0f); // zoom only in the subjective view

    // Yaw builds up with inertia and dies away after the stick is let go.
    eInputManager::pad[0].cur.rightStick = ePoint2(1.0f, 0.0f);
    w.frame();
    const float first = w.cam->steerX;
    EXPECT_LT(first, 0.0f);
    w.frame(5.0f);
    EXPECT_LT(w.cam->steerX, first);
    eInputManager::pad[0].cur.rightStick = ePoint2(0.0f, 0.0f);
    for (int f = 0; f < 200 && w.cam->steerX != 0.0f; ++f)
        w.frame();
    EXPECT_EQ(w.cam->steerX, 0.0f);
}

TEST(GameCameraSteering, TheIconShowsWhenTheCameraMayNotBeSteered)
{
    eRef<eScene> scene = new eScene();
    eScene* previous = eScene::current();
    scene->setAsCurrent();
    overlayIn(scene.get());
    {
        CameraWorld w;
        w.cam->begin();
        eNode* icon = w.cam->getSteeringIcon();
        ASSERT_TRUE(icon);

        // A steerable camera shows nothing.
        eInputManager::pad[0].cur.rightStick = ePoint2(0.0f, -1.0f);
        w.frame();
        EXPECT_EQ(icon->alpha, 0.0f);

        // Pitch may not be steered: the icon fades in over 15 frames, holds
        // until 30 and fades out again over the last 15.
        w.follow->steerY = false;
        w.frame();
        EXPECT_NEAR(icon->alpha, std::sin(1.5707964f / 15.0f), 1e-5f);
        eInputManager::pad[0].cur.rightStick = ePoint2(0.0f, 0.0f);
        for (int f = 0; f < 3; ++f)
            w.frame(); // the filter's tail still steers, and asks again
        w.frame();
        EXPECT_EQ(w.cam->steerY, 0.0f);
        w.frame(10.0f); // 15 frames shown
        EXPECT_EQ(icon->alpha, 1.0f);
        w.frame(15.0f); // at 30: the fade-out begins
        w.frame(15.0f);
        EXPECT_EQ(icon->alpha, 1.0f);
        w.frame(15.0f);
        EXPECT_EQ(icon->alpha, 0.0f);

        // Steering not allowed at all: the stick yields nothing.
        w.follow->showIcon = false;
        eInputManager::pad[0].cur.rightStick = ePoint2(1.0f, -1.0f);
        for (int f = 0; f < 5; ++f)
        {
            w.frame();
            EXPECT_EQ(w.cam->steerX, 0.0f);
            EXPECT_EQ(w.cam->steerY, 0.0f);
        }

        // Disabled, the icon stays unseen whatever the steering.
        w.follow->showIcon = true;
        w.send(w.cam.get(), "disableSteeringImpossibleIcon");
        for (int f = 0; f < 5; ++f)
            w.frame();
        EXPECT_EQ(icon->alpha, 0.0f);
        w.cam->end();
    }
    eScene::currentScene = previous;
}

TEST(GameCameraMessages, OtherMessagesGoToTheFollowCameraWhenThereIsOne)
{
    CameraWorld w;
    EXPECT_EQ(w.send(w.cam.get(), "followOnly"), 7);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w.send(w.cam.get(), "look_at_zun"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "eGameCamera::setLookAtTarget(): deprecated.\n");

    // Without a follow target the camera node answers: nothing dangles.
    eRef<eGameCamera> alone = new eGameCamera(eString("$observer"));
    eMsg m{eString("followOnly")};
    EXPECT_EQ(alone->vhandler(&m), -1);
    eRefMsg shake("shake", nullptr);
    EXPECT_EQ(alone->vhandler(&shake), 1);
}
