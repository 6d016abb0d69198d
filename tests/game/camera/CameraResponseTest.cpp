// The camera collision response: walls between eye and target met through
// the broad phase, and the eye each response settles on.
#include "engine/collision/MeshFixture.h"
#include "engine/core/MathFuncs.h"
#include "game/camera/CameraIsect.h"
#include "game/camera/CameraResponse.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {
// Looking along +y: the camera's right (+side) is -x.
const ePoint3 kEye(0.0f, -200.0f, 50.0f);
const ePoint3 kTarget(0.0f, 0.0f, 50.0f);
using RC = eCameraResponseContext;

// A vertical wall in the plane y, from x0 to x1 and z0 to z1 (two triangles).
std::vector<ePoint3> wall(float y, float x0, float x1, float z0, float z1)
{
    return {ePoint3(x0, y, z0), ePoint3(x1, y, z0), ePoint3(x1, y, z1),
            ePoint3(x0, y, z0), ePoint3(x1, y, z1), ePoint3(x0, y, z1)};
}

struct World
{
    eRef<eScene> scene = new eScene;
    eGroup* camera = nullptr;
    eALBox* box = nullptr;
    RC rc;

    void add(const std::vector<ePoint3>& points)
    {
        eGeoSet* g = triangles(points);
        g->buildAB();
        boxedMeshOf(scene, g);
    }
    // Runs one response with the camera's box round eye and target.
    bool run(ePoint3& eye, const ePoint3& desired, const ePoint3& target, float dt = 1.0f, bool rdTuning = false,
             float wanted = 0.0f)
    {
        if (!box)
        {
            camera = new eGroup(eString("camera"), scene);
            box = new eALBox(camera, eBox3(ePoint3(-1.0f), ePoint3(1.0f)));
            box->kind = eALBox::KIND_INTERACTIVE;
        }
        eBox3 b(ePoint3(1.0f, 0.0f, 0.0f), ePoint3(0.0f));
        b.extendBy(desired);
        b.extendBy(target);
        box->set(b.min - ePoint3(60.0f), b.max + ePoint3(60.0f));
        int mask = 0;
        return g_cameraIsect.action.main(eye, mask, &rc, desired, desired, target, target, box, rdTuning, false, wanted,
                                      false, dt);
    }
};

float yawBetween(const ePoint3& a, const ePoint3& b)
{
    return std::fabs(normalizeAngle(std::atan2(a.y, a.x) - std::atan2(b.y, b.x)));
}
} // namespace

TEST(CameraResponse, NothingInTheWayKeepsTheDesiredEye)
{
    World w;
    ePoint3 eye;
    EXPECT_TRUE(w.run(eye, kEye, kTarget));
    EXPECT_EQ(int(w.rc._responseType), RC::RT_NONE);
    expectNear(eye, kEye);
    EXPECT_FALSE(w.rc.wasRDResponse());
}

TEST(CameraResponse, AutomaticYawTurnsUnlessTheControllerTurnsAgainstIt)
{
    World w;
    ePoint3 eye;
    w.rc._yawVel = 0.5f;
    EXPECT_TRUE(w.run(eye, kEye, kTarget));
    const float a = -0.0523599f * ease(0.5f, 0.5f, 0.5f);
    expectNear(eye, kTarget + rotateZ(kEye - kTarget, a), 1e-3f);
    EXPECT_NEAR(w.rc._yawVel, 0.3f, 1e-6f);

    w.rc._frameYaw = 0.01f; // the controller turned the other way this frame
    EXPECT_TRUE(w.run(eye, kEye, kTarget));
    expectNear(eye, kEye, 1e-3f);
}

TEST(CameraResponse, LowWallPitchesTallWallYaws)
{
    {
        World w;
        w.add(wall(-100, -60, -10, 0, 45));
        ePoint3 eye;
        EXPECT_TRUE(w.run(eye, kEye, kTarget));
        EXPECT_EQ(int(w.rc._responseType), RC::RT_YRR_PRU);
        EXPECT_GT(eye.z, kEye.z + 1.0f);
        EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
    }
    {
        World w;
        w.add(wall(-100, -60, 20, 0, 200));
        ePoint3 eye;
        EXPECT_TRUE(w.run(eye, kEye, kTarget));
        EXPECT_EQ(int(w.rc._responseType), RC::RT_YRR_BT);
        // The turn is held to twice the sphere's angular radius, away from
        // the wall (+x).
        const float limit = 2.0f * std::atan2(29.0f, 200.0f);
        EXPECT_NEAR(yawBetween(eye - kTarget, kEye - kTarget), limit, 1e-4f);
        EXPECT_GT(eye.x, 0.0f);
        EXPECT_NEAR(w.rc._yawVel, 0.2f, 1e-6f);
    }
}

TEST(CameraResponse, PullInGrowsBackByAtMostSixPerCall)
{
    struct Case
    {
        float distance, dt, wanted, expected;
    };
    const Case cases[] = {
        {100, 1, 200, 104}, // 4 per frame
        {100, 3, 200, 106}, // but never more than 6 a call
        {198, 3, 200, 200}, // and never past the wanted distance
        {250, 1, 200, 250}, // an eye beyond it is left alone
    };
    for (const Case& c : cases)
    {
        World w;
        ePoint3 eye;
        const ePoint3 desired = kTarget + ePoint3(0, -c.distance, 0);
        EXPECT_TRUE(w.run(eye, desired, kTarget, c.dt, true, c.wanted));
        EXPECT_EQ(int(w.rc._responseType), RC::RT_RD_TUNING);
        EXPECT_NEAR(dist(eye, kTarget), c.expected, 1e-3f) << c.distance << " " << c.dt;
    }
}

TEST(CameraResponse, WallAcrossTheSightPullsInOrFails)
{
    {
        // Floor-down finds no floor below the eye, so the eye is pulled in
        // in front of the wall.
        World w;
        w.add(wall(-100, -200, 200, -100, 300));
        ePoint3 eye;
        EXPECT_TRUE(w.run(eye, kEye, kTarget));
        EXPECT_EQ(int(w.rc._responseType), RC::RT_SEP_RD);
        EXPECT_TRUE(w.rc.wasRDResponse());
        EXPECT_NEAR(dist(eye, kTarget), 100.0f - 29.0f, 0.5f);
    }
    {
        // A wall too close to the target leaves no room: the response fails.
        World w;
        w.add(wall(-20, -200, 200, -100, 300));
        ePoint3 eye;
        EXPECT_FALSE(w.run(eye, kEye, kTarget));
        EXPECT_EQ(int(w.rc._responseType), RC::RT_FAIL);
        EXPECT_FALSE(w.rc.wasRDResponse());
        expectNear(eye, kEye);
    }
}

TEST(CameraResponse, FloorDownLiftsTheEyeOverALedge)
{
    eCameraIsectAction& q = g_cameraIsect.action;
    const ePoint3 E(0, -200, 150), T(0, 0, 50);
    q.recomputeClipPlanes(E, T, 1.0f);
    q.resetResults();
    // A ledge polygon across the line of sight at y = -100, its top at 110.
    eCameraIsectAction::PolyInfo& p = q._polys[0];
    const ePoint3 v[4] = {ePoint3(-20, -100, 40), ePoint3(20, -100, 40), ePoint3(20, -100, 110),
                          ePoint3(-20, -100, 110)};
    p.first = 4;
    p.count = 4;
    for (int k = 0; k < 4; ++k)
        p.vertices[4 + k] = {v[k].x, v[k].y, v[k].z, 0u};
    p.plane = ePlane(ePoint3(0, 1, 0), 100.0f);
    q._numPolys = 1;
    ePoint3 out;
    EXPECT_TRUE(q.floorDown(out, E, T));
    // Lifted about the target until the sphere's bottom is level with the
    // ledge's top as seen from there.
    EXPECT_GT(out.z, 160.0f);
    EXPECT_NEAR(dist(out, T), dist(E, T), 1e-2f);
    q.recomputeClipPlanes(out, T, 1.0f);
    const ePoint3 bottom = out - T - q._up * 29.0f;
    EXPECT_NEAR(std::atan2(bottom.z, length2D(bottom)), std::atan2(60.0f, 100.0f), 1e-3f);
    // With the eye not 15 over the ledge there is nothing to lift it over.
    const ePoint3 low(0, -200, 120);
    q.recomputeClipPlanes(low, T, 1.0f);
    EXPECT_FALSE(q.floorDown(out, low, T));
    expectNear(out, low);
}

TEST(CameraResponse, GeometryBehindTheEyeLimitsLeftAndRightTurnsAlike)
{
    eCameraIsectAction& q = g_cameraIsect.action;
    float angles[2];
    for (int side = 0; side < 2; ++side)
    {
        q.recomputeClipPlanes(kEye, kTarget, 1.0f);
        q.resetResults();
        // Behind the eye, on the camera's right (-x) or its mirror image.
        const float s = side == 0 ? -1.0f : 1.0f;
        eCameraIsectAction::PolyInfo& p = q._polys[0];
        const ePoint3 v[3] = {ePoint3(10 * s, -220, 20), ePoint3(40 * s, -220, 20), ePoint3(25 * s, -220, 80)};
        p.first = 9;
        p.count = 3;
        for (int k = 0; k < 3; ++k)
            p.vertices[9 + k] = {v[k].x, v[k].y, v[k].z, 0u};
        const ePoint3 n = cross(v[1] - v[0], v[2] - v[0]).normalize();
        p.plane = ePlane(n, -(n % v[0]));
        ePoint3 out;
        q.yawRotate(out, kEye, kTarget, side == 0 ? eCameraIsectAction::Right : eCameraIsectAction::Left, nullptr,
                    1, true);
        angles[side] = normalizeAngle(std::atan2(out.y, out.x) - std::atan2(kEye.y, kEye.x));
    }
    EXPECT_GT(std::fabs(angles[0]), 0.01f);
    EXPECT_NEAR(angles[0], -angles[1], 1e-5f);
    // Turned away from the geometry: right-side geometry sends the eye to +x.
    EXPECT_LT(std::fabs(angles[0]), 2.0f * std::atan2(29.0f, 200.0f) + 1e-5f);
}

TEST(CameraResponse, SweptSphereMeetsFaceEdgeAndCorner)
{
    eCameraIsectAction& q = g_cameraIsect.action;
    eCameraIsectAction::PolyInfo p;
    const ePoint3 v[3] = {ePoint3(-50, 100, -50), ePoint3(50, 100, -50), ePoint3(0, 100, 50)};
    p.first = 9;
    p.count = 3;
    for (int k = 0; k < 3; ++k)
        p.vertices[9 + k] = {v[k].x, v[k].y, v[k].z, 0u};
    p.plane = ePlane(ePoint3(0, -1, 0), 100.0f);
    struct Case
    {
        ePoint3 start;
        float expected; // 3.37e38 for a miss
    };
    const Case cases[] = {
        {ePoint3(0, 0, 0), 71.0f},                                      // face
        {ePoint3(0, 0, -70), 100.0f - std::sqrt(841.0f - 400.0f)},      // bottom edge, 20 below it
        {ePoint3(0, 0, -90), 3.37e38f},                                 // passes under
        {ePoint3(-60, 0, -50), 100.0f - std::sqrt(841.0f - 100.0f)},    // corner, 10 beside it
    };
    for (const Case& c : cases)
    {
        float t = 3.37e38f;
        q.responseSpherePoly(t, c.start, ePoint3(0, 1, 0), p);
        EXPECT_NEAR(t, c.expected, 1e-2f) << c.start.x << " " << c.start.z;
    }
}

TEST(CameraResponse, FloorDownReachedThroughTheResponseIsNoPullIn)
{
    // A wall across the whole sight with its top below the eye: both sides
    // are equally far, so the response tries the floor-down lift first.
    World w;
    const ePoint3 eye0(0, -200, 300), target(0, 0, 50);
    w.add(wall(-100, -300, 300, 0, 230));
    ePoint3 eye;
    EXPECT_TRUE(w.run(eye, eye0, target));
    EXPECT_EQ(int(w.rc._responseType), RC::RT_FLOOR_DOWN);
    EXPECT_FALSE(w.rc.wasRDResponse());
    EXPECT_GT(eye.z, eye0.z);
    EXPECT_NEAR(dist(eye, target), dist(eye0, target), 1e-2f);
}
