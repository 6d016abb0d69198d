// The snow camera on a compiled actor over floors of its own: the curved
// floor point, the held target height over drops and its end when the
// ground rises, the one-time warning for meshes without normals, and the
// calm under a marked roof until a cut.
#include "CameraWorld.h"

#include "game/camera/SnowCameraCtrl.h"
#include "engine/scene/GeoArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Started by drive() once the test has laid its floors; each frame steps
// the level before the camera.
struct SnowWorld : DrivenCameraWorld<eSnowCameraCtrl>
{
    explicit SnowWorld(const std::string& props = "  prop cam.disableNPatchTess = true\n")
        : DrivenCameraWorld("actor Skier {\n  gadget eSnowCameraCtrl cam\n" + props + "}\n")
    {
        stepLevel = true;
    }
    int send(const char* name)
    {
        eMsg m{eString(name)};
        return ctrl->vhandler(&m);
    }
    // Normals tilted outwards from the square's centre, as on a rounded
    // mound.
    static void roundNormals(eTriMesh* mesh, const ePoint3& c)
    {
        eGeoSet* g = mesh->getGeoSet();
        e3fXArray* n = new e3fXArray(g->pointArray->count);
        for (int i = 0; i < n->count; ++i)
        {
            const ePoint3 d = g->pointArray->items[i] - c;
            n->items[i] = ePoint3(d.x, d.y, 400.0f).normalize();
        }
        g->setNormalArray(n);
        g->flags |= eGeoSet::HAS_NORMALS;
    }
};

bool nearPoint(const ePoint3& a, const ePoint3& b, float tol)
{
    return (a - b).length() <= tol;
}
} // namespace

TEST(SnowCamera, TheCurvedTriangleKeepsCornersAndFlatPatchesAndBulgesAlongItsNormals)
{
    const ePoint3 p[3] = {ePoint3(0.0f, 0.0f, 0.0f), ePoint3(100.0f, 0.0f, 0.0f), ePoint3(0.0f, 100.0f, 0.0f)};
    const ePoint3 up[3] = {ePoint3(0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 1.0f), ePoint3(0.0f, 0.0f, 1.0f)};
    struct Case
    {
        float a, b, c;
    };
    for (const Case w : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{0.2f, 0.3f, 0.5f}, Case{0.5f, 0.5f, 0.0f}})
    {
        const ePoint3 flat = p[0] * w.a + p[1] * w.b + p[2] * w.c;
        EXPECT_TRUE(nearPoint(eSnowCameraCtrl::evalPNTriangle(p, up, w.a, w.b, w.c), flat, 1e-3f)) << w.a << w.b;
    }
    // Normals leaning out of the triangle lift its inside.
    const ePoint3 centre(100.0f / 3.0f, 100.0f / 3.0f, 0.0f);
    ePoint3 out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = ePoint3(p[i].x - centre.x, p[i].y - centre.y, 100.0f).normalize();
    const ePoint3 mid = eSnowCameraCtrl::evalPNTriangle(p, out, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    EXPECT_GT(mid.z, 1.0f);
    EXPECT_TRUE(nearPoint(eSnowCameraCtrl::evalPNTriangle(p, out, 1, 0, 0), p[0], 1e-3f));
}

TEST(SnowCamera, TheFloorTraceFollowsTheCurvedSurfaceUnlessSwitchedOff)
{
    for (const bool off : {false, true})
    {
        SnowWorld w(off ? "  prop cam.disableNPatchTess = true\n" : "");
        eTriMesh* mound = w.floor(ePoint3(0.0f), 400.0f);
        SnowWorld::roundNormals(mound, ePoint3(0.0f));
        w.drive();
        w.moveActor(ePoint3(30.0f, -60.0f, 0.0f));
        w.ctrl->updatePosRotALBox();
        EXPECT_TRUE(w.ctrl->findFloor());
        EXPECT_NEAR(w.ctrl->_tracePoint.x, 30.0f, off ? 1e-3f : 20.0f);
        if (off)
            EXPECT_NEAR(w.ctrl->_tracePoint.z, 0.0f, 1e-3f);
        else
            EXPECT_GT(w.ctrl->_tracePoint.z, 5.0f);
    }
}

TEST(SnowCamera, AMeshWithoutNormalsIsReportedOnceAndTracedFlat)
{
    g_snowCamera.noNormalsReported = false;
    SnowWorld w("");
    w.floor(ePoint3(0.0f), 400.0f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    w.drive();
    w.frame(5);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    const std::string line = "WARNING: mesh has no normals.";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(line, first + 1), std::string::npos);
    EXPECT_NEAR(w.ctrl->_tracePoint.z, 0.0f, 1e-3f);
}

TEST(SnowCamera, ADeepDropHoldsTheHeightAndRisingGroundEndsTheHold)
{
    // The target's own trace-point easing is off, so that the snow camera's
    // easing is seen alone.
    SnowWorld w("  prop cam.disableNPatchTess = true\n  prop cam.useTracePoint = false\n");
    w.floor(ePoint3(0.0f), 400.0f);
    w.floor(ePoint3(1200.0f, 0.0f, -60.0f), 400.0f);
    w.floor(ePoint3(-1200.0f, 0.0f, 30.0f), 400.0f);
    w.floor(ePoint3(0.0f, 1200.0f, -30.0f), 400.0f);
    w.drive();
    EXPECT_EQ(w.ctrl->_holdFrames, -1);

    // A step down of 30 is followed at once, and so is the way back up.
    w.moveActor(ePoint3(0.0f, 1200.0f, -30.0f));
    w.frame();
    EXPECT_EQ(w.ctrl->_holdFrames, -1);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.z, -30.0f, 1e-3f);
    w.moveActor(ePoint3(0.0f));
    w.frame();
    EXPECT_EQ(w.ctrl->_holdFrames, -1);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.z, 0.0f, 1e-3f);

    // Off a ledge of 60, in the air 30 above the old ground: the height holds.
    w.moveActor(ePoint3(1200.0f, 0.0f, 30.0f));
    w.frame();
    EXPECT_GE(w.ctrl->_holdFrames, 0);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.z, 0.0f, 1e-3f);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.x, 1200.0f, 1e-3f);
    const ePoint3 P = w.ctrl->_snowTargetPos + ePoint3(0.0f, 0.0f, w.ctrl->_offsetValue);
    EXPECT_TRUE(nearPoint(w.ctrl->getTargetPos(), P + (w.actor->worldSRP.position - P) * 0.6f, 1e-3f));
    // Falling below the held height takes it down with the actor.
    w.moveActor(ePoint3(1200.0f, 0.0f, -20.0f));
    w.frame(100);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.z, -20.0f, 1e-3f);
    EXPECT_GE(w.ctrl->_holdFrames, 100);
    ASSERT_EQ(w.ctrl->_offsetValue, 0.0f);

    // Ground 50 above the held height: an easing of that rise, holding ends.
    w.moveActor(ePoint3(-1200.0f, 0.0f, 30.0f));
    w.frame();
    EXPECT_EQ(w.ctrl->_holdFrames, -1);
    EXPECT_NEAR(w.ctrl->_snowTargetPos.z, 30.0f, 1e-3f);
    EXPECT_NEAR(w.ctrl->_offsetInterpDelta, 50.0f, 1e-3f);
}

TEST(SnowCamera, LongUnderAMarkedRoofFreezesTheTraceUntilACut)
{
    SnowWorld w;
    w.floor(ePoint3(0.0f), 400.0f);
    w.floor(ePoint3(1200.0f, 0.0f, -40.0f), 400.0f);
    eTriMesh* roof = w.floor(ePoint3(0.0f, 0.0f, 300.0f), 400.0f);
    roof->setNoCollisionFlags(0x20);
    w.drive();
    w.frame(5);
    EXPECT_GT(w.ctrl->_roofTime, 0.0f);
    // Under the roof the target is the trace point.
    EXPECT_TRUE(nearPoint(w.ctrl->getTargetPos(), w.ctrl->_tracePoint, 1e-4f));
    w.frame(8);
    ASSERT_GT(w.ctrl->_roofTime, 10.0f);
    const float heldZ = w.ctrl->_tracePoint.z;
    // Out from under the roof, over lower ground: still frozen.
    w.moveActor(ePoint3(1200.0f, 0.0f, -40.0f));
    w.frame(3);
    EXPECT_FALSE(w.ctrl->findFloor());
    EXPECT_NEAR(w.ctrl->_tracePoint.x, 1200.0f, 1e-3f);
    EXPECT_NEAR(w.ctrl->_tracePoint.z, heldZ, 1e-3f);
    // A cut lets the trace see the ground again.
    w.ctrl->makeCut();
    EXPECT_EQ(w.ctrl->_roofTime, 0.0f);
    EXPECT_TRUE(w.ctrl->findFloor());
    EXPECT_NEAR(w.ctrl->_tracePoint.z, -40.0f, 1e-3f);
}

TEST(SnowCamera, RelativeSteeringAimsAtTheTracePoint)
{
    SnowWorld w;
    w.floor(ePoint3(0.0f), 400.0f);
    w.drive();
    EXPECT_EQ(w.send("enableRelativeSteering"), 1);
    EXPECT_TRUE(w.ctrl->isTracePointUsed());
    w.moveActor(ePoint3(10.0f, 0.0f, 80.0f));
    w.frame();
    EXPECT_TRUE(nearPoint(w.ctrl->getTargetPos(), w.ctrl->_tracePoint, 1e-4f));
    EXPECT_EQ(w.send("disableRelativeSteering"), 1);
    EXPECT_FALSE(w.ctrl->_relativeSteering);
}
