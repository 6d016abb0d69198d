#include "engine/app/Application.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/FloatPair.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "engine/scene/Spline.h"
#include "support/ArchiveSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FixedTarget : eILookAtTarget
{
    ePoint3 at;
    explicit FixedTarget(ePoint3 p) : at(p) {}
    ePoint3 getLookAtPt() override { return at; }
};

// A straight spline from a to b: with its control points at the thirds the
// point moves uniformly with the parameter.
eBezierSplineNode* line(ePoint3 a, ePoint3 b, int knots = 2)
{
    eBezierSplineNode* node = new eBezierSplineNode;
    eSpline3D* s = new eSpline3D;
    if (knots >= 2)
    {
        const ePoint3 third = (b - a) / 3.0f;
        s->addKnot(a, a - third, a + third, eString("start"));
        s->addKnot(b, b - third, b + third, eString("end"));
    }
    else if (knots == 1)
        s->addKnot(a, a, a, eString("only"));
    node->addSpline(s);
    return node;
}

// A master camera with a slave observer riding the master's spline, the
// followed target at the origin (look-at height 0 so T is the target).
struct Rig
{
    eRef<eCamera> master = new eCamera;
    eRef<eCamera> slave = new eCamera;
    eRef<ePathCamCtrl> ctrl;
    FixedTarget target{ePoint3(0.0f)};

    explicit Rig(eBezierSplineNode* path)
    {
        master->lookAtHeight = 0.0f;
        master->optimalDistance = 600.0f;
        master->maxPathSpeed = 200.0f;
        ctrl = new ePathCamCtrl(master.get());
        ctrl->path = path;
        ctrl->setCameraTarget(&target);
    }
    float dist(float t) { return ctrl->targetDistance(ctrl->getWSPathPoint(t), ctrl->targetPos(), t); }
};

} // namespace

TEST(PathCamCtrl, ArchiveRecordRoundTripsAndOldRecordsTakeDefaults)
{
    eRef<eCamera> m = new eCamera;
    ePathCamCtrl* c = new ePathCamCtrl(m.get());
    m->attachCtrl(c);
    c->path = line(ePoint3(0.0f), ePoint3(1000.0f, 0.0f, 0.0f));
    c->actPathPos = 0.25f;
    c->eyeMode = 3;
    c->distanceMode = 1;
    c->use3D = true;
    c->detachAtEnd = false;
    c->startPos = ePoint3(1.0f, 2.0f, 3.0f);
    c->height = 42.0f;
    c->pastStart = true;
    c->pastEnd = false;

    eRef<eCamera> back = loadRootAs<eCamera>(saveRoot(m.get(), 177), 139, 177);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->ctrl && back->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo));
    ePathCamCtrl* b = static_cast<ePathCamCtrl*>(back->ctrl.get());
    EXPECT_EQ(b->masterCma(), back.get());
    ASSERT_TRUE(b->path);
    EXPECT_EQ(b->path->getWSPoint(1.0f).x, 1000.0f);
    EXPECT_EQ(b->actPathPos, 0.25f);
    EXPECT_EQ(b->eyeMode, 3);
    EXPECT_EQ(b->distanceMode, 1);
    EXPECT_TRUE(b->use3D);
    EXPECT_FALSE(b->detachAtEnd);
    EXPECT_EQ(b->startPos.z, 3.0f);
    EXPECT_EQ(b->height, 42.0f);
    EXPECT_TRUE(b->pastStart);
    EXPECT_FALSE(b->pastEnd);

    // Before version 124 the record ends with the start position.
    eRef<ePathCamCtrl> lone = new ePathCamCtrl;
    lone->height = 42.0f;
    eArchive out;
    out.saveBegin(123, false);
    lone->serialize(out);
    out.saveClose();
    eRef<ePathCamCtrl> old = new ePathCamCtrl;
    old->height = 1.0f;
    old->pastStart = true;
    old->pastEnd = true;
    eArchive in;
    ASSERT_GE(in.loadFromMemory(out.data(), out.length()), 0);
    in.loadBegin(100, 123, false);
    old->serialize(in);
    in.loadClose();
    EXPECT_EQ(old->height, 180.0f);
    EXPECT_FALSE(old->pastStart);
    EXPECT_FALSE(old->pastEnd);
}

TEST(PathCamCtrl, DegenerateSplineWarnsOnceAndEnds)
{
    // Runs first: the warning is printed once per run.
    // Both knots on one point: every distance is the same and too far.
    Rig r(line(ePoint3(1000.0f, 0.0f, 0.0f), ePoint3(1000.0f, 0.0f, 0.0f)));
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string warning = "WARNING: (ePathCamCtrl::findNextOptimal.1) Deadlock detected in _forward_ movement. "
                                "Spline is probably degenerated. SOFT BROKEN...";
    const size_t at = out.find(warning);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(warning, at + 1), std::string::npos) << out;
    // Each frame walks at most 0.101 forward.
    EXPECT_LE(r.ctrl->actPathPos, 3 * 0.101f + 1e-4f);
}

TEST(PathCamCtrl, NextOptimalKeepsDistanceWithinTheFramesBudget)
{
    Rig r(line(ePoint3(0.0f), ePoint3(1000.0f, 0.0f, 0.0f)));

    // Exactly at the optimal distance: no search, no move.
    r.ctrl->actPathPos = 0.5f;
    r.master->optimalDistance = r.dist(0.5f);
    ePathCamCtrl::_Evaluations = 0;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    EXPECT_EQ(r.ctrl->actPathPos, 0.5f);
    EXPECT_EQ(ePathCamCtrl::_Evaluations, 2); // the start and the eye
    EXPECT_NEAR(r.slave->localSRP.position.x, 500.0f, 1e-3f);

    // dt 0 allows no movement at all.
    r.master->optimalDistance = 600.0f;
    r.ctrl->eval(r.slave.get(), 0.0f, 0.0f);
    EXPECT_EQ(r.ctrl->actPathPos, 0.5f);

    // Too close: moves out to 600 when the budget allows, else by the budget
    // (50 units of path); a search stays within its evaluation bound. (The
    // budgets keep the walk away from the target short of its step bound.)
    r.master->maxPathSpeed = 90.0f;
    r.ctrl->actPathPos = 0.55f;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    EXPECT_NEAR(r.ctrl->actPathPos, 0.6f, 1e-4f);
    EXPECT_NEAR(r.slave->localSRP.position.x, 600.0f, 0.1f);
    r.ctrl->actPathPos = 0.5f;
    r.master->maxPathSpeed = 50.0f;
    ePathCamCtrl::_Evaluations = 0;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    EXPECT_NEAR(r.ctrl->actPathPos, 0.55f, 2e-3f);
    EXPECT_LE(ePathCamCtrl::_Evaluations, 1 + 2 * 101 + 102 + 1);
    testing::internal::CaptureStdout();

    // Too far: comes back in from the other side.
    r.master->maxPathSpeed = 90.0f;
    r.ctrl->actPathPos = 0.65f;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    EXPECT_NEAR(r.ctrl->actPathPos, 0.6f, 1e-4f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PathCamCtrl, FirstPositionBySearchType)
{
    // Along x from -1000 to 1000: 600 from the origin at 0.2 and 0.8.
    struct Case
    {
        ePathSearchType type;
        float observerX;
        float expected;
    } cases[] = {
        {PATH_SEARCH_BIDIR, 700.0f, 0.8f}, {PATH_SEARCH_BIDIR, -700.0f, 0.2f}, {PATH_SEARCH_FWD, 700.0f, 0.2f},
        {PATH_SEARCH_BKW, -700.0f, 0.8f},  {PATH_SEARCH_NONE, 700.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Rig r(line(ePoint3(-1000.0f, 0.0f, 0.0f), ePoint3(1000.0f, 0.0f, 0.0f)));
        r.ctrl->actPathPos = 0.5f;
        r.slave->localSRP.position = ePoint3(c.observerX, 0.0f, 0.0f);
        r.ctrl->reset2(r.slave.get(), c.type);
        EXPECT_NEAR(r.ctrl->actPathPos, c.expected, 1e-4f) << c.type << " " << c.observerX;
        EXPECT_NEAR(r.slave->localSRP.position.x, -1000.0f + 2000.0f * c.expected, 0.2f);
    }

    // Fewer than two knots: parameter 0, nothing searched.
    for (int knots : {0, 1})
    {
        Rig r(line(ePoint3(5.0f, 0.0f, 0.0f), ePoint3(0.0f), knots));
        r.ctrl->actPathPos = 0.5f;
        ePathCamCtrl::_Evaluations = 0;
        r.ctrl->reset2(r.slave.get(), PATH_SEARCH_BIDIR);
        EXPECT_EQ(r.ctrl->actPathPos, 0.0f);
        EXPECT_LE(ePathCamCtrl::_Evaluations, 1); // placing the eye only
    }
}

TEST(PathCamCtrl, EyeModesAndSideLimits)
{
    // At 0.5 the spline point is (0, 0, 50), heading +x; the target at
    // (300, 200, 0) raised by 80.
    struct Case
    {
        int mode;
        float sideMin, sideMax;
        ePoint3 eye;
    } cases[] = {
        {0, -9999.0f, 9999.0f, ePoint3(0.0f, 0.0f, 50.0f)},   {1, -9999.0f, 9999.0f, ePoint3(0.0f, 0.0f, 260.0f)},
        {2, -9999.0f, 9999.0f, ePoint3(0.0f, 200.0f, 260.0f)}, {3, -9999.0f, 9999.0f, ePoint3(0.0f, 200.0f, 50.0f)},
        {7, -9999.0f, 9999.0f, ePoint3(0.0f, 200.0f, 260.0f)}, {3, -50.0f, 50.0f, ePoint3(0.0f, 50.0f, 50.0f)},
        {3, 50.0f, -50.0f, ePoint3(0.0f, -50.0f, 50.0f)},
    };
    for (const Case& c : cases)
    {
        Rig r(line(ePoint3(-1000.0f, 0.0f, 50.0f), ePoint3(1000.0f, 0.0f, 50.0f)));
        r.target.at = ePoint3(300.0f, 200.0f, 0.0f);
        r.master->lookAtHeight = 80.0f;
        r.ctrl->eyeMode = c.mode;
        r.ctrl->setSideMoveLimits(c.sideMin, c.sideMax);
        r.ctrl->actPathPos = 0.5f;
        r.ctrl->updateEyeOnPath(r.slave.get());
        EXPECT_TRUE(r.slave->localSRP.position.equals(c.eye, 1e-2f)) << c.mode << " " << r.slave->localSRP.position;
    }
}

// Scripts set the side limits on the placed camera: its controller takes
// the message first, and whatever it does not know still reaches the camera.
TEST(PathCamCtrl, SideLimitsReachTheControllerThroughItsCamera)
{
    Rig r(line(ePoint3(-1000.0f, 0.0f, 50.0f), ePoint3(1000.0f, 0.0f, 50.0f)));
    r.master->attachCtrl(r.ctrl.get());
    r.target.at = ePoint3(300.0f, 200.0f, 0.0f);
    r.ctrl->eyeMode = 3;
    eRef<eFloatPair> limits = new eFloatPair(-50.0f, 50.0f);
    eRefMsg side(eString("setSideMoveLimits"), limits.get());
    EXPECT_EQ(r.master->vhandler(&side), 1);
    EXPECT_EQ(r.ctrl->sideMin, -50.0f);
    EXPECT_EQ(r.ctrl->sideMax, 50.0f);
    r.ctrl->actPathPos = 0.5f;
    r.ctrl->updateEyeOnPath(r.slave.get());
    EXPECT_TRUE(r.slave->localSRP.position.equals(ePoint3(0.0f, 50.0f, 50.0f), 1e-2f)) << r.slave->localSRP.position;

    // A value of another kind changes nothing but is still taken.
    eRef<eFloatPair> none;
    eRefMsg empty(eString("setSideMoveLimits"), none.get());
    EXPECT_EQ(r.master->vhandler(&empty), 1);
    EXPECT_EQ(r.ctrl->sideMax, 50.0f);

    eRef<eTransform> node = new eTransform(eString("target"), nullptr);
    eRefMsg aim(eString("setTarget"), node.get());
    EXPECT_EQ(r.master->vhandler(&aim), 1);
    EXPECT_EQ(r.master->target.get(), node.get());
}

TEST(PathCamCtrl, WithoutTargetShowsTheMastersPoseAndStateKeepsTheTarget)
{
    Rig r(line(ePoint3(0.0f), ePoint3(1000.0f, 0.0f, 0.0f)));
    r.master->worldSRP.position = ePoint3(7.0f, 8.0f, 9.0f);
    r.ctrl->setCameraTarget(nullptr);
    r.ctrl->actPathPos = 0.3f;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    EXPECT_TRUE(r.slave->localSRP.position.equals(r.master->worldSRP.position, 1e-4f));
    EXPECT_EQ(r.ctrl->actPathPos, 0.3f);

    // The state carries the parameter and a handle that resolves to the same
    // target; a forgotten target or a foreign handle resolves to none.
    r.ctrl->setCameraTarget(&r.target);
    eArchive out;
    out.saveBegin(177, false);
    r.ctrl->swapState(out);
    out.saveClose();
    auto load = [&](eArchive& in) {
        r.ctrl->actPathPos = 0.0f;
        r.ctrl->setCameraTarget(nullptr);
        EXPECT_GE(in.loadFromMemory(out.data(), out.length()), 0);
        in.loadBegin(177, 177, false);
        r.ctrl->swapState(in);
        in.loadClose();
    };
    eArchive in1;
    load(in1);
    EXPECT_EQ(r.ctrl->actPathPos, 0.3f);
    EXPECT_EQ(r.ctrl->cameraTarget, &r.target);
    ePathCamCtrl::forgetTarget(&r.target);
    eArchive in2;
    load(in2);
    EXPECT_EQ(r.ctrl->cameraTarget, nullptr);
    EXPECT_EQ(ePathCamCtrl::targetFromHandle(0x7fffffffu), nullptr);
}

TEST(PathCamCtrl, CopiedMasterGetsItsOwnControllerOnACopiedPath)
{
    eRef<eCamera> m = new eCamera;
    ePathCamCtrl* c = new ePathCamCtrl(m.get());
    m->attachCtrl(c);
    c->path = line(ePoint3(0.0f), ePoint3(1000.0f, 0.0f, 0.0f));
    c->eyeMode = 2;
    c->height = 42.0f;
    c->actPathPos = 0.7f;
    FixedTarget t(ePoint3(0.0f));
    c->setCameraTarget(&t);

    eCloner cloner;
    eRef<eCamera> copy = static_cast<eCamera*>(cloner.cloneObject(m.get()));
    ASSERT_TRUE(copy && copy->ctrl && copy->ctrl->instanceOf(&ePathCamCtrl::_TypeInfo));
    ePathCamCtrl* cc = static_cast<ePathCamCtrl*>(copy->ctrl.get());
    EXPECT_NE(cc, c);
    EXPECT_EQ(cc->masterCma(), copy.get());
    ASSERT_TRUE(cc->path);
    EXPECT_NE(cc->path.get(), c->path.get());
    EXPECT_EQ(cc->path->getWSPoint(1.0f).x, 1000.0f);
    EXPECT_EQ(cc->eyeMode, 2);
    EXPECT_EQ(cc->height, 42.0f);
    EXPECT_EQ(cc->actPathPos, 0.0f);
    EXPECT_EQ(cc->cameraTarget, nullptr);
}

TEST(PathCamCtrl, DebugKeyPrintsTheSearchAndTheGraphPlotsIt)
{
    Rig r(line(ePoint3(0.0f), ePoint3(1000.0f, 0.0f, 0.0f)));
    r.master->maxPathSpeed = 90.0f;
    r.master->optimalDistance = 600.0f;
    r.ctrl->actPathPos = 0.55f;
    esetKeyToggleCount(')', 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    esetKeyToggleCount(')', 0);
    EXPECT_NE(out.find("ePathCamCtrl::eval(): _masterCma: '"), std::string::npos) << out;
    EXPECT_NE(out.find("optDist:    600.00000000, actDist:"), std::string::npos) << out;
    EXPECT_NE(out.find("curTime[actPos]/post:   0.6000 actDist/post-optDist:"), std::string::npos) << out;

    // Selector 4 of the graph key: the walks, the new place and its error.
    esetKeyToggleCount(0x5C, 4);
    r.ctrl->actPathPos = 0.55f;
    r.ctrl->eval(r.slave.get(), 1.0f, 0.0f);
    esetKeyToggleCount(0x5C, 0);
    EXPECT_STREQ(g_application.userGName, "_actPathPos");
    EXPECT_NEAR(g_application.userGData, 0.6f, 1e-4f);
    EXPECT_GT(g_application.userYData + g_application.userBData, 0.0f);
    EXPECT_NEAR(g_application.userRData, 0.0f, 0.5f);
}
