// The camera node and the game camera: the camera's archive record, the
// blend queue of cuts and blends between a follow controller and placed
// cameras, the sub-steps of the look-at filter, and the projection of world
// points onto the UI plane.
#include "engine/anim/LeafCtrl.h"
#include "engine/core/Archive.h"
#include "engine/core/Msg.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho.h"
#include "support/ArchiveSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A follow controller with its camera target, as a follow camera is: it
// counts what the game camera asks of it.
class FakeFollow : public eCameraTarget, public eCameraCtrl2
{
public:
    void setCameraZonePacket(eCameraZonePacket*, eTransform*) override {}
    bool makeBlend() override
    {
        ++blends;
        return true;
    }
    void makeCut() override { ++cuts; }
    void resetTarget() override { ++resets; }
    void eval(float) override { ++evals; }
    ePoint3 getFinalEye() override { return eye; }
    ePoint3 getLookAtPt() override { return ePoint3(0.0f, 1000.0f, 0.0f); }
    float getFovYAngle() override { return 1.0f; }
    float getRollAngle() override { return 0.0f; }
    void notifyCutToOtherCamera(eCamera*) override {}
    eObject* queryInterface(const eTypeInfo*) override { return this; }
    bool isLowPassFilterEnabled() override { return lowPass; }
    void preEval(float, float fraction) override { fractions.push_back(fraction); }

    ePoint3 eye{0.0f, 0.0f, 100.0f};
    bool lowPass = false;
    int blends = 0, cuts = 0, resets = 0, evals = 0;
    std::vector<float> fractions;
};

eCamera* placedCamera(const ePoint3& at)
{
    eCamera* c = new eCamera;
    c->localSRP.position = at;
    c->worldSRP.position = at;
    c->attachCtrl(new ePathCamCtrl(c));
    return c;
}

struct QueueWorld
{
    QueueWorld()
    {
        cam = new eGameCamera(eString("$observer"));
        follow = new FakeFollow;
        a = placedCamera(ePoint3(1000.0f, 0.0f, 200.0f));
        b = placedCamera(ePoint3(-1000.0f, 0.0f, 200.0f));
        cam->setFollowCtrl(follow.get(), true, false);
        frame();
    }
    void frame(float dt = 1.0f) { cam->stepObserver(dt, 0.0f); }

    eRef<eGameCamera> cam;
    eRef<FakeFollow> follow;
    eRef<eCamera> a, b;
};
} // namespace

TEST(Camera, ArchiveRecordByVersion)
{
    eRef<eCamera> cam = new eCamera;
    cam->fovX = 1.0f;
    cam->rollCtrl = new eFloatLeafCtrl;
    cam->lookAtHero = false;
    cam->optimalDistance = 700.0f;
    cam->lookAtHeight = 55.0f;

    eRef<eCamera> back = loadRootAs<eCamera>(saveRoot(cam.get(), 177), 139, 177);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fovX, 1.0f);
    EXPECT_TRUE(back->rollCtrl);
    EXPECT_FALSE(back->lookAtHero);
    EXPECT_EQ(back->optimalDistance, 700.0f);
    EXPECT_EQ(back->lookAtHeight, 55.0f);

    // An older record has neither: the camera that held a roll controller
    // lets it go and takes the default field of view.
    eArchive out;
    out.saveBegin(144, false);
    cam->serialize(out);
    out.saveClose();
    eRef<eCamera> old = new eCamera;
    old->rollCtrl = new eFloatLeafCtrl;
    old->fovX = 0.5f;
    eArchive in;
    ASSERT_GE(in.loadFromMemory(out.data(), out.length()), 0);
    in.loadBegin(139, 144, false);
    old->serialize(in);
    in.loadClose();
    EXPECT_FALSE(old->rollCtrl);
    EXPECT_EQ(old->fovX, 1.3089969f);
    EXPECT_EQ(old->optimalDistance, 700.0f);
}

TEST(GameCamera, BlendsQueueUpAndTheNewestFullyBlendedWins)
{
    QueueWorld w;
    ASSERT_EQ(w.cam->getBlendCount(), 1);
    EXPECT_EQ(w.follow->cuts, 1);

    w.cam->blendTo(w.a.get(), PATH_SEARCH_NONE);
    w.frame();
    w.cam->blendTo(w.b.get(), PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->getBlendCount(), 3);
    EXPECT_EQ(w.cam->entry(2).duration, 45.0f);

    // A reaches weight 1 45 frames after it was added; B one frame later.
    int frames = 1;
    while (w.cam->getBlendCount() == 3 && frames < 100)
    {
        w.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 46);
    EXPECT_EQ(w.cam->getBlendCount(), 2);
    EXPECT_EQ(w.cam->entry(0).camera, w.a.get());
    w.frame();
    EXPECT_EQ(w.cam->getBlendCount(), 1);
    EXPECT_EQ(w.cam->getSlaveCamera(), w.b.get());
    // The picture is B's.
    EXPECT_NEAR(w.cam->localSRP.position.x, -1000.0f, 1e-3f);
}

TEST(GameCamera, CutsBlendBackAndRefusals)
{
    QueueWorld w;
    w.follow->slaveCameraBlendTime = 10.0f;
    w.cam->blendTo(w.a.get(), PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->entry(1).duration, 10.0f);
    w.frame();
    // Blending to the camera already shown changes nothing.
    w.cam->blendTo(w.a.get(), PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->getBlendCount(), 2);
    // A cut mid-blend leaves the cut alone at the head.
    w.cam->cutTo(w.b.get(), PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->getBlendCount(), 1);
    EXPECT_EQ(w.cam->getBlendHead(), 0);
    EXPECT_EQ(w.cam->getSlaveCamera(), w.b.get());
    // Back to the follow camera always over 45 frames.
    w.cam->blendTo(nullptr, PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->getBlendCount(), 2);
    EXPECT_EQ(w.cam->entry(1).duration, 45.0f);
    EXPECT_EQ(w.cam->getSlaveCamera(), nullptr);

    // A camera without a controller, or a blend back without a follow
    // controller, is refused.
    eRef<eCamera> bare = new eCamera;
    w.cam->cutTo(bare.get(), PATH_SEARCH_NONE);
    w.cam->blendTo(bare.get(), PATH_SEARCH_NONE);
    EXPECT_EQ(w.cam->getBlendCount(), 2);
    eRef<eGameCamera> lone = new eGameCamera(eString("lone"));
    lone->blendTo(nullptr, PATH_SEARCH_NONE);
    lone->cutTo(nullptr, PATH_SEARCH_NONE);
    EXPECT_EQ(lone->getBlendCount(), 0);

    // A level's default camera, which has no controller, is not queued: the
    // game camera takes over its view once.
    eRef<eCamera> still = new eCamera;
    still->localSRP.position = ePoint3(5.0f, 6.0f, 7.0f);
    const int count = w.cam->getBlendCount();
    eRefMsg view("cut_to_camera", still.get());
    w.cam->vhandler(&view);
    EXPECT_EQ(w.cam->getBlendCount(), count);
    EXPECT_EQ(w.cam->localSRP.position.x, 5.0f);
    EXPECT_EQ(w.cam->localSRP.position.z, 7.0f);

    // The script messages reach the same operations.
    eRefMsg cut("cut_to_camera", w.a.get());
    EXPECT_EQ(w.cam->vhandler(&cut), 1);
    EXPECT_EQ(w.cam->getSlaveCamera(), w.a.get());
    eMsg back("cut_to_game_camera");
    EXPECT_EQ(w.cam->vhandler(&back), 1);
    EXPECT_FALSE(w.cam->hasSlaveCamera());
}

TEST(GameCamera, AFullQueueDropsItsOldestEntry)
{
    QueueWorld w;
    for (int i = 0; i < 33; ++i)
        w.cam->addCameraBlend(nullptr, i % 2 ? w.a.get() : w.b.get(), w.cam->getBlendClock(), 45.0f);
    EXPECT_EQ(w.cam->getBlendCount(), 32);
    // The cut entry and the first blend went; the last blend is the newest.
    EXPECT_EQ(w.cam->entry(31).camera, w.b.get());
    EXPECT_EQ(w.cam->entry(0).camera, w.a.get());
    w.frame();
    EXPECT_EQ(w.cam->getBlendCount(), 32);
}

TEST(GameCamera, LowPassFilterSubSteps)
{
    QueueWorld w;
    w.follow->lowPass = true;
    struct Case
    {
        float dt;
        std::vector<float> fractions;
    } cases[] = {{1.0f, {1.0f / 3.0f, 2.0f / 3.0f, 1.0f}}, {0.3f, {0.5f, 1.0f}}, {0.1f, {1.0f}}};
    for (const Case& c : cases)
    {
        w.follow->fractions.clear();
        w.frame(c.dt);
        EXPECT_EQ(w.cam->lastSubSteps(), int(c.fractions.size())) << c.dt;
        EXPECT_EQ(w.follow->fractions, c.fractions) << c.dt;
    }
    w.follow->lowPass = false;
    w.follow->fractions.clear();
    w.frame(1.0f);
    EXPECT_EQ(w.cam->lastSubSteps(), 1);
}

TEST(GameCamera, OrientsAlongTheMixedViewAndMarksItsController)
{
    QueueWorld w;
    // The follow target looks at (0, 1000, 0) from (0, 0, 100).
    const ePoint3 d = w.cam->dir;
    const ePoint3 expected = ePoint3(0.0f, 1000.0f, -100.0f).normalize();
    EXPECT_NEAR(d.x, expected.x, 1e-4f);
    EXPECT_NEAR(d.y, expected.y, 1e-4f);
    EXPECT_NEAR(d.z, expected.z, 1e-4f);
    EXPECT_NEAR(w.cam->fovY, 57.29578f, 1e-3f);
    // The game camera carries no controller of its own, only a marker.
    EXPECT_NE(w.cam->getCtrl(), nullptr);
    EXPECT_FALSE(w.cam->ctrl);
    // After a quick load the follow controller cuts.
    const int cuts = w.follow->cuts;
    w.cam->postQuickSaveLoad();
    EXPECT_EQ(w.follow->cuts, cuts + 1);
}

TEST(Camera, ProjectionOntoTheUIPlane)
{
    const float savedW = ORTHO_W, savedH = ORTHO_H;
    ORTHO_W = 448.0f * 4.0f / 3.0f;
    ORTHO_H = 448.0f;
    eDrawContext* previous = eDrawContext::_Current;
    {
        eRef<eDrawContext> dc = new eDrawContext();
        eRef<eObserver> o = new eObserver(eString("o"), ePoint3(100.0f, 200.0f, 300.0f), 0.0f, 30.0f);
        o->setRange(10.0f, 10000.0f);
        dc->beginFrame(o.get());
        const ePoint3 eye = o->localSRP.position;

        ePoint3 centre = eye + o->dir * 500.0f;
        EXPECT_TRUE(convert3DPointInto2DScreenSpace(centre, 1.0f));
        EXPECT_NEAR(centre.x, 298.6667f, 1e-2f);
        EXPECT_NEAR(centre.y, 224.0f, 1e-2f);
        EXPECT_EQ(centre.z, 0.0f);

        ePoint3 self = eye;
        EXPECT_FALSE(convert3DPointInto2DScreenSpace(self, 1.0f));
        EXPECT_EQ(self.x, eye.x);
        EXPECT_EQ(self.y, eye.y);
        EXPECT_EQ(self.z, eye.z);

        // Straight behind: the bottom edge, off the screen.
        ePoint3 behind = eye - o->dir * 500.0f;
        EXPECT_FALSE(convert3DPointInto2DScreenSpaceFrontBack(behind, 0.95f));
        EXPECT_NEAR(behind.y, 448.0f, 1e-3f);
        EXPECT_NEAR(behind.x, 298.6667f, 1e-2f);

        // Far in front both forms agree.
        ePoint3 far = eye + o->dir * 2000.0f + o->right * 100.0f;
        ePoint3 far2 = far;
        EXPECT_TRUE(convert3DPointInto2DScreenSpace(far, 1.0f));
        EXPECT_TRUE(convert3DPointInto2DScreenSpaceFrontBack(far2, 1.0f));
        EXPECT_NEAR(far.x, far2.x, 1e-2f);
        EXPECT_NEAR(far.y, far2.y, 1e-2f);
        EXPECT_GT(far.x, 298.6667f);
        dc->endFrame();
    }
    eDrawContext::_Current = previous;
    ORTHO_W = savedW;
    ORTHO_H = savedH;
}
