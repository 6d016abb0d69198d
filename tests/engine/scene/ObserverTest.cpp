/*
 * Exercises an observer from its angles to the frame drawn through it. Pitch and yaw are checked
 * against the three axes and the node rotation, then beginFrame is called and the frustum planes,
 * projection and view matrix that it leaves behind are compared with values worked out by hand.
 * Other tests pass the observer through an archive, a cloner, its controller and the cut_to_camera
 * message and check what state survives. The projection is read from the shared g_observer, so a
 * frame must have begun first. Observer angles are in degrees, while a camera's field of view is
 * in radians.
 */
#include "engine/anim/Animate.h"
#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "support/ArchiveSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float kEps = 1e-4f;

void expectNear(const ePoint3& a, const ePoint3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A plane holds its normal in x, y, z and its distance term in w, and a point v is inside when n *
// v + w >= 0. For the near plane (0, 0, -1, -32), a point at z = -100 gives 100 - 32 = 68 and is
// inside, while z = -32 gives 0.
void expectPlane(const ePoint4& p, float x, float y, float z, float d, float eps = 1e-5f)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
    EXPECT_NEAR(p.w, d, eps);
}

// Exact comparison without tolerance: a cached rotation has to come back unchanged. A quaternion
// and its negative count as different here, although they turn a vector the same way.
bool sameQuat(const eQuat& a, const eQuat& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Counts its evaluations; copies count on their own.
struct CountingCtrl : eCameraCtrl
{
    E_TYPE(CountingCtrl)
public:
    int evals = 0;
    eObserver* last = nullptr;
    void eval(eObserver* o, float, float) override
    {
        ++evals;
        last = o;
    }
    // Carries nothing over: the new controller starts with evals at 0 and last at null.
    eObject* clone(eCloner&) override { return new CountingCtrl; }
};

E_TYPE_IMPL(CountingCtrl, eCameraCtrl, 0x7E5A0C01, TYPE_CLASS, &eObject::handler, nullptr, 0)

eRef<eObserver> roundTrip(eObserver* o, int version)
{
    eObject* loaded = loadRoot(saveRoot(o, version), 0, 177, "observer.ar");
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns void.
    // The cast below relies on this type check.
    EXPECT_TRUE(loaded && loaded->instanceOf(&eObserver::_TypeInfo));
    return static_cast<eObserver*>(loaded);
}

// The normalised device coordinates of a camera-space point.
ePoint2 project(const ePoint3& v)
{
    // The matrix is stored by columns, so the x row is made of elements 0, 4, 8 and 12. The z row
    // is left out because only screen positions are compared.
    const float* m = g_observer._ProjectionMatrix;
    const float x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
    const float y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
    const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
    return ePoint2(x / w, y / w);
}
} // namespace

TEST(Observer, NewObserverDefaults)
{
    eRef<eObserver> o = new eObserver(eString("cam"), ePoint3(1, 2, 3), 0, 0);
    // The constructor is given "cam", yet the name is expected to be "Observer".
    EXPECT_EQ(o->getName(), eString("Observer"));
    EXPECT_FALSE(o->isOrtho());
    EXPECT_EQ(o->fovY, 75.0f);
    EXPECT_EQ(o->nearDist, 32.0f);
    EXPECT_EQ(o->farDist, 220000.0f);
    EXPECT_EQ(o->orthoTop, 200.0f);
    EXPECT_EQ(o->orthoLeft, -200.0f);
    // Comparing the masked value with the mask demands both bits and leaves the other flags open.
    EXPECT_EQ(o->flags & 0x40000040u, 0x40000040u);
    EXPECT_TRUE(o->isVisible());
    EXPECT_FALSE(o->lookAt0);
    EXPECT_EQ(o->getCtrl(), nullptr);
    expectNear(o->localSRP.position, ePoint3(1, 2, 3));

    eRef<eObserver> made = static_cast<eObserver*>(eObserver::_TypeInfo.factory());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getName(), eString("Observer"));
    EXPECT_EQ(eCameraCtrl::_TypeInfo.factory(), nullptr);
}

TEST(Observer, PitchAndYawGiveTheAxesAndTheNodeLooksAlongItsMinusZ)
{
    eRef<eObserver> o = new eObserver;
    o->setPitchYaw(0, 0);
    expectNear(o->dir, ePoint3(0, 1, 0));
    expectNear(o->up, ePoint3(0, 0, 1));
    expectNear(o->right, ePoint3(1, 0, 0));

    const float cases[][2] = {{0, 0}, {30, 0}, {0, 90}, {-45, 135}, {20, -60}, {89, 10}};
    for (const auto& c : cases)
    {
        o->setPitchYaw(c[0], c[1]);
        const eQuat& r = o->localSRP.rotation;
        // The node's -z is the viewing direction, its y the up vector.
        expectNear(r * ePoint3(0, 0, -1), o->dir);
        expectNear(r * ePoint3(0, 1, 0), o->up);
        expectNear(r * ePoint3(1, 0, 0), o->right);
        // Pitch raises the view, yaw turns it clockwise seen from above.
        const float p = c[0] * 0.0174533f, y = c[1] * 0.0174533f;
        // For pitch 30 and yaw 0 this gives (0, 0.866, -0.5), so a positive pitch makes the z of
        // the direction negative. The tolerance is wider since the degree factor is rounded.
        expectNear(o->dir, ePoint3(std::cos(p) * std::sin(y), std::cos(p) * std::cos(y), -std::sin(p)), 1e-3f);
        // The angles come back from the direction.
        eRef<eObserver> back = new eObserver;
        // The way back needs a direction that is not vertical. At pitch 89 the horizontal part is
        // still about 0.017 long, enough to recover a yaw of 10; at 90 it would vanish and the yaw
        // with it.
        back->setDir(o->dir);
        EXPECT_NEAR(back->pitch, c[0], 0.05f);
        EXPECT_NEAR(back->yaw, c[1], 0.05f);
    }
}

TEST(Observer, RotateClampsThePitchAndWrapsTheYaw)
{
    struct Case
    {
        float pitch0, yaw0, dPitch, dYaw, pitch, yaw;
    } cases[] = {
        {0, 0, 100, 0, 89, 0},    {0, 0, -200, 0, -89, 0}, {0, 0, 0, 370, 0, 10},
        {0, 0, 0, -30, 0, -30},   {0, -350, 0, -20, 0, -10}, {80, 0, 5, 0, 85, 0},
    };
    for (const Case& c : cases)
    {
        eRef<eObserver> o = new eObserver;
        o->setPitchYaw(c.pitch0, c.yaw0);
        o->rotate(c.dPitch, c.dYaw);
        // The pitch stops at 89 on either side, so 0 + 100 gives 89. The yaw drops whole turns but
        // keeps its sign: 370 becomes 10, -350 - 20 = -370 becomes -10, and -30 stays as it is.
        EXPECT_FLOAT_EQ(o->pitch, c.pitch);
        EXPECT_FLOAT_EQ(o->yaw, c.yaw);
    }
}

TEST(Observer, ArchivedRangeIsReadAndDropped)
{
    eRef<eObserver> o = new eObserver;
    // Both values differ from the defaults of 32 and 220000, otherwise the checks after loading
    // could not tell a dropped range from a restored one.
    o->setRange(1.0f, 1000.0f);
    // The arguments run left, right, bottom, top, which is why -3 and 4 are expected back as
    // orthoLeft and orthoTop.
    o->setOrtho(-3, 3, -4, 4);
    o->fovY = 60.0f;
    o->setPitchYaw(10, 20);
    o->setLookAt0(true);
    o->localSRP.position = ePoint3(5, 6, 7);
    o->attachCtrl(new CountingCtrl);

    // Current records, an old record with the node part alone, and one
    // older than the look-at switch and the controller.
    for (int version : {177, 153, 18})
    {
        eRef<eObserver> l = roundTrip(o, version);
        EXPECT_EQ(l->nearDist, 32.0f) << version;
        EXPECT_EQ(l->farDist, 220000.0f) << version;
        EXPECT_TRUE(l->isOrtho());
        EXPECT_EQ(l->orthoTop, 4.0f);
        EXPECT_EQ(l->orthoLeft, -3.0f);
        EXPECT_EQ(l->fovY, 60.0f);
        EXPECT_EQ(l->pitch, 10.0f);
        EXPECT_EQ(l->yaw, 20.0f);
        expectNear(l->dir, o->dir);
        expectNear(l->localSRP.position, ePoint3(5, 6, 7));
        // The look-at switch is expected from version 19 and the controller from 24, so the record
        // of version 18 comes back with neither and 153 and 177 with both.
        EXPECT_EQ(l->lookAt0, version >= 19);
        EXPECT_EQ(l->getCtrl() != nullptr, version >= 24);
    }
}

TEST(Observer, PerspectiveFrustumMatchesTheProjection)
{
    eDrawContext dc;
    eRef<eObserver> o = new eObserver;
    o->setPersp(75.0f);
    dc.beginFrame(o);
    const float a = gleWindowAspect();
    const float half = 37.5f * 0.0174533f;
    // The aspect scales the tangent and not the angle. At 4:3, tan(37.5) = 0.767 becomes 1.023, a
    // horizontal half angle of about 45.7 degrees.
    const float hx = std::atan(std::tan(half) * a);
    // The four side planes pass through the eye, so their distance term is 0, and their normals
    // point inwards: a point 100 units straight ahead gives 100 * sin(37.5), about 60.9, for top
    // and bottom.
    expectPlane(o->frustumPlanes[eObserver::PLANE_BOTTOM], 0, std::cos(half), -std::sin(half), 0);
    expectPlane(o->frustumPlanes[eObserver::PLANE_TOP], 0, -std::cos(half), -std::sin(half), 0);
    expectPlane(o->frustumPlanes[eObserver::PLANE_LEFT], std::cos(hx), 0, -std::sin(hx), 0);
    expectPlane(o->frustumPlanes[eObserver::PLANE_RIGHT], -std::cos(hx), 0, -std::sin(hx), 0);
    expectPlane(o->frustumPlanes[eObserver::PLANE_NEAR], 0, 0, -1, -32);
    expectPlane(o->frustumPlanes[eObserver::PLANE_FAR], 0, 0, 1, 220000);
    // The draw context culls with the same planes.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dc.frustumPlanes[i].x, o->frustumPlanes[i].x);

    // The side planes pass through the screen's edges.
    const float z = -100.0f;
    const float ty = std::tan(half) * 100.0f, tx = std::tan(hx) * 100.0f;
    struct Edge
    {
        ePoint3 v;
        int plane;
        float ndcX, ndcY;
    } edges[] = {
        {{0, ty, z}, eObserver::PLANE_TOP, 0, 1},
        {{0, -ty, z}, eObserver::PLANE_BOTTOM, 0, -1},
        {{tx, 0, z}, eObserver::PLANE_RIGHT, 1, 0},
        {{-tx, 0, z}, eObserver::PLANE_LEFT, -1, 0},
    };
    for (const Edge& e : edges)
    {
        const ePoint4& p = o->frustumPlanes[e.plane];
        // The same point must lie on the plane and at 1 or -1 on the screen, which ties culling to
        // what is drawn.
        EXPECT_NEAR(p.x * e.v.x + p.y * e.v.y + p.z * e.v.z + p.w, 0.0f, 1e-3f);
        const ePoint2 s = project(e.v);
        EXPECT_NEAR(s.x, e.ndcX, 1e-4f);
        EXPECT_NEAR(s.y, e.ndcY, 1e-4f);
    }
    // The guard planes are wider than the frustum.
    EXPECT_LT(o->guardPlanes[eObserver::PLANE_LEFT].x, o->frustumPlanes[eObserver::PLANE_LEFT].x);
    dc.endFrame();
}

TEST(Observer, OrthographicProjectionUsesTheTopExtentOnly)
{
    eDrawContext dc;
    eRef<eObserver> o = new eObserver;
    o->setOrtho(-1, 1, -2, 2);
    dc.beginFrame(o);
    const float a = gleWindowAspect();
    // The half width comes from the top extent times the aspect, 2 * a, or about 2.67 at 4:3. The
    // side extents of -1 and 1 passed above have no effect.
    const ePoint2 corner = project(ePoint3(2 * a, 2, -100));
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    const ePoint2 other = project(ePoint3(-2 * a, -2, -100));
    EXPECT_NEAR(other.x, -1.0f, 1e-5f);
    EXPECT_NEAR(other.y, -1.0f, 1e-5f);
    // Near: z <= -near; far: z >= -far.
    expectPlane(o->frustumPlanes[eObserver::PLANE_NEAR], 0, 0, -1, -32);
    expectPlane(o->frustumPlanes[eObserver::PLANE_FAR], 0, 0, 1, 220000);
    expectPlane(o->frustumPlanes[eObserver::PLANE_LEFT], 1, 0, 0, 2 * a);
    expectPlane(o->frustumPlanes[eObserver::PLANE_BOTTOM], 0, 1, 0, 2);
    dc.endFrame();
}

TEST(Observer, ViewMatrixAndLookAtPoint)
{
    eDrawContext dc;
    eRef<eObserver> o = new eObserver(eString(), ePoint3(0, -10, 0), 0, 0);
    // With this switch the observer is kept at its distance from the world origin, facing it. It
    // already stands 10 units behind the origin along its view, so the first frame leaves it in
    // place.
    o->setLookAt0(true);
    dc.beginFrame(o);
    expectNear(o->localSRP.position, ePoint3(0, -10, 0));
    // The origin lies straight ahead, 10 units down -z.
    ePoint3 v;
    dc.modelview.getTop().xform43(v, ePoint3(0, 0, 0));
    expectNear(v, ePoint3(0, 0, -10));
    dc.endFrame();

    o->setPitchYaw(0, 90);
    dc.beginFrame(o);
    // Yaw 90 looks along +x, so the observer has swung round to (-10, 0, 0) with its distance of
    // 10 unchanged.
    expectNear(o->localSRP.position, o->dir * -10.0f);
    EXPECT_NEAR(o->localSRP.position.length(), 10.0f, kEps);
    dc.endFrame();
}

TEST(Observer, BillboardsAreComputedOncePerUpdate)
{
    eRef<eObserver> o = new eObserver;
    o->setPitchYaw(0, 30);
    const eQuat z1 = o->getZBindBillboardRot();
    const eQuat f1 = o->getFullBillboard();
    // The first turns about world z only.
    EXPECT_EQ(z1.x, 0.0f);
    EXPECT_EQ(z1.y, 0.0f);

    // Written directly, past the observer's methods, so the billboards kept from before must still
    // be returned until update() runs.
    o->localSRP.rotation = eQuat::identityQuat;
    EXPECT_TRUE(sameQuat(o->getZBindBillboardRot(), z1));
    EXPECT_TRUE(sameQuat(o->getFullBillboard(), f1));
    o->update(nullptr, 1, 1, nullptr, false);
    EXPECT_FALSE(sameQuat(o->getZBindBillboardRot(), z1));
    EXPECT_FALSE(sameQuat(o->getFullBillboard(), f1));
}

TEST(Observer, ControllerRunsEachUpdateUnlessTheClockIsPausedAndIsCloned)
{
    eRef<eObserver> o = new eObserver;
    // A plain pointer with no reference of the test's own, so nothing reads it after detachCtrl()
    // below.
    CountingCtrl* c = new CountingCtrl;
    o->attachCtrl(c);
    o->attachCtrl(nullptr); // no change
    EXPECT_EQ(o->getCtrl(), c);

    eAnimate clock;
    o->update(&clock, 1, 1, nullptr, false);
    o->update(&clock, 1, 2, nullptr, false);
    EXPECT_EQ(c->evals, 2);
    EXPECT_EQ(c->last, o.get());
    clock.pause();
    o->update(&clock, 1, 3, nullptr, false);
    EXPECT_EQ(c->evals, 2);

    o->setPitchYaw(15, 25);
    o->fovY = 50;
    eCloner cloner;
    eRef<eObserver> copy = static_cast<eObserver*>(cloner.cloneObject(o));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getCtrl(), nullptr);
    // The clone gets a controller of its own through CountingCtrl::clone, not a share in this one.
    EXPECT_NE(copy->getCtrl(), c);
    EXPECT_EQ(copy->pitch, 15.0f);
    EXPECT_EQ(copy->fovY, 50.0f);
    expectNear(copy->dir, o->dir);

    o->detachCtrl();
    EXPECT_EQ(o->getCtrl(), nullptr);
}

TEST(Observer, CutToCameraTakesOverTheCamerasView)
{
    eRef<eObserver> o = new eObserver;
    eRef<eCamera> cam = new eCamera;
    cam->localSRP.position = ePoint3(10, 0, 5);
    cam->setPitchYaw(0, -90);
    // 75 degrees in radians, measured horizontally.
    cam->fovX = 1.3089969f;

    eRef<eRefMsg> msg = new eRefMsg(eString("cut_to_camera"), cam.get());
    o->vhandler(msg);
    EXPECT_FALSE(o->isOrtho());
    // The horizontal angle is turned into a vertical one through the tangent: 0.767 / 1.333 =
    // 0.5755, whose arctangent doubled is about 59.8 degrees.
    EXPECT_NEAR(o->fovY, 2.0f * std::atan(std::tan(1.3089969f / 2) / 1.3333334f) * 57.29578f, 1e-3f);
    expectNear(o->localSRP.position, ePoint3(10, 0, 5));
    expectNear(o->dir, cam->dir);

    // With a target the view turns towards the target's world position.
    eRef<eTransform> target = new eTransform;
    // Only the world position is set, as the target hangs in no tree. Seen from (10, 0, 5) it lies
    // along +y, so the yaw becomes 0 in place of the camera's own -90.
    target->worldSRP.position = ePoint3(10, 20, 5);
    cam->setTarget(target);
    o->vhandler(msg);
    expectNear(o->dir, ePoint3(0, 1, 0));
    EXPECT_NEAR(o->yaw, 0.0f, 1e-3f);

    // Another kind of object leaves the observer as it was.
    o->setOrtho(-1, 1, -1, 1);
    // The observer itself serves as the object that is no camera. Orthographic mode is the
    // witness, since an accepted cut would switch it off as in the first part.
    eRef<eRefMsg> other = new eRefMsg(eString("cut_to_camera"), o.get());
    o->vhandler(other);
    EXPECT_TRUE(o->isOrtho());
}

TEST(Observer, CameraSetTargetStopsLookingAtTheHero)
{
    eRef<eCamera> cam = new eCamera;
    eRef<eTransform> t = new eTransform;
    ASSERT_TRUE(cam->isLookAtHero());
    eRefMsg set("setTarget", t.get());
    EXPECT_EQ(cam->vhandler(&set), 1);
    EXPECT_EQ(cam->getTarget(), t.get());
    // Taking a target also turns off the hero switch, which a new camera has on.
    EXPECT_FALSE(cam->isLookAtHero());
    // An empty value clears the target.
    eRefMsg clear("setTarget", nullptr);
    EXPECT_EQ(cam->vhandler(&clear), 1);
    EXPECT_EQ(cam->getTarget(), nullptr);
}

// A camera told to cut to itself has the application's observer take over its
// view; without that observer the message stays with the camera.
TEST(Observer, CameraCutReachesTheApplicationsObserver)
{
    eRef<eCamera> cam = new eCamera;
    cam->localSRP.position = ePoint3(7, 8, 9);
    eMsg cut("cut_to_camera");
    // Sent before an application exists, so this call has to return without an observer to cut.
    cam->vhandler(&cut);

    eApplication app;
    eRef<eObserver> view = new eObserver(eString("view"), ePoint3(0, 0, 0), 0, 0);
    // Set so that the switch to perspective shows that the message arrived.
    view->ortho = true;
    app.observer = view.get();
    cam->vhandler(&cut);
    EXPECT_FALSE(view->ortho);
    expectNear(view->localSRP.position, ePoint3(7, 8, 9));
    EXPECT_NEAR(view->fovY, cam->getCurrentFovY() * 57.29578f, 1e-3f);
    // view is declared after app and so goes first; clearing the pointer keeps app from being
    // destroyed with its observer still set.
    app.observer = nullptr;
}
