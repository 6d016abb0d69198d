/*
 * Turns a camera's placement, angles and projection settings into what a frame needs: a
 * projection, a view matrix and clip planes. During update the controller moves the observer first
 * and the transform step follows; later the draw context calls apply through the installed hook.
 * Pitch and yaw are the source of the orientation: setPitchYaw derives the three axis vectors and
 * the local rotation from them, and the other orientation setters go through it. Window size and
 * projection matrices come from hooks of the application layer. The billboard rotations are cached
 * behind two flag bits, which have to be cleared whenever the local rotation changes.
 */
#include "engine/scene/Observer.h"

#include "engine/anim/Animate.h"
#include "engine/core/Log.h"
#include "engine/core/Timer.h"
#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/MPGame.h"

#include <cmath>
#include <cstring>

E_TYPE_IMPL(eCameraCtrl, eRefCounter, 0x202122, TYPE_ABSTRACT, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eObserver, eTransform, 0x5000, TYPE_CLASS, &eObserver::handler, nullptr, 0)

eObserver::Hooks eObserver::_Hooks;
float eObserver::_FovMultiplier = 1.0f;
ObserverState g_observer;

// The draw context applies the observer of every frame it begins.
void installObserverApply()
{
    eDrawContext::_Hooks.applyObserver = [](eObserver* o, eDrawContext* dc) { o->apply(dc); };
}

namespace
{
constexpr float kDegPerRad = 57.29578f;
constexpr float kRadPerDeg = 0.0174533f;

int windowWidth()
{
    return eObserver::_Hooks.windowWidth ? eObserver::_Hooks.windowWidth() : 640;
}

int windowHeight()
{
    return eObserver::_Hooks.windowHeight ? eObserver::_Hooks.windowHeight() : 480;
}

float windowAspect()
{
    return eObserver::_Hooks.windowAspect ? eObserver::_Hooks.windowAspect() : 4.0f / 3.0f;
}
} // namespace

// The factor is 65536 / 360, the 16-bit units in one degree: 90 degrees gives 16384 and 1 degree
// gives 182 after truncation.
eQuat eObserver_axisRotation(const ePoint3& axis, float degrees)
{
    return eQuat(eAxisAngle(axis, eFloatToInt(degrees * 182.04445f), true));
}

// ---------------------------------------------------------------------------
// Life cycle

eObserver::eObserver(const eString&, const ePoint3& position, float p, float y)
    : eTransform(), lookAt0(false), lookAtPoint(0.0f), ortho(false), orthoRight(200.0f), orthoLeft(-200.0f),
      orthoBottom(-200.0f), orthoTop(200.0f), fovY(75.0f), nearDist(32.0f), farDist(220000.0f), dir(0.0f, 1.0f, 0.0f),
      up(0.0f, 0.0f, 1.0f), right(1.0f, 0.0f, 0.0f), pitch(0.0f), yaw(0.0f),
      zBillboardRot(eQuat::identityQuat), fullBillboardRot(eQuat::identityQuat)
{
    // A plane with a zero normal and w = 1 gives every point the distance 1, so nothing counts as
    // outside until the first setupFrustumClipPlanes.
    for (ePoint4& pl : frustumPlanes)
        pl = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    for (ePoint4& pl : guardPlanes)
        pl = ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
    localSRP.position = position;
    setPitchYaw(p, y);
    // setOrtho and setPersp both write the ortho flag, so setPersp has to come last for the
    // observer to start in perspective; the orthographic extents stay stored.
    setOrtho(-200.0f, 200.0f, -200.0f, 200.0f);
    setRange(32.0f, 220000.0f);
    setPersp(75.0f);
    name = "Observer";
    flags |= D3 | NO_VFC;
    setVisible(true);
}

eObserver::eObserver(eObserver& source, eCloner& cloner)
    : eTransform(source, cloner), lookAt0(source.lookAt0), lookAtPoint(source.lookAtPoint), ortho(source.ortho),
      orthoRight(source.orthoRight), orthoLeft(source.orthoLeft), orthoBottom(source.orthoBottom),
      orthoTop(source.orthoTop), fovY(source.fovY), nearDist(source.nearDist), farDist(source.farDist),
      dir(source.dir), up(source.up), right(source.right), pitch(source.pitch), yaw(source.yaw),
      zBillboardRot(eQuat::identityQuat), fullBillboardRot(eQuat::identityQuat)
{
    for (int i = 0; i < 6; ++i)
        frustumPlanes[i] = source.frustumPlanes[i];
    for (int i = 0; i < 4; ++i)
        guardPlanes[i] = source.guardPlanes[i];
    // The controller goes through the cloner instead of being taken over as a pointer from the
    // source.
    ctrl = static_cast<eCameraCtrl*>(cloner.cloneObject(source.ctrl.get()));
    // The caches are rebuilt at the first request.
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
}

eObserver::~eObserver()
{
    ctrl = nullptr;
}

eObject* eObserver::clone(eCloner& cloner)
{
    return new eObserver(*this, cloner);
}

// ---------------------------------------------------------------------------
// Archive

void eObserver::serialize(eArchive& ar)
{
    // The order and the version tests define the record layout, and loading and saving share this
    // path. A quick save uses the short form at any version: placement and its controller, without
    // the node part.
    const int v = ar.getVersion();
    if (v >= 154 && !ar.isQuickSave())
    {
        eTransform::serialize(ar);
    }
    else
    {
        // Older records carry the node part alone, without children.
        if (v >= 20 && !ar.isQuickSave())
            eNode::serialize(ar);
        ar << localSRP << worldSRP;
        // Previous and current placement start out equal, so the load itself does not look like a
        // movement.
        if (ar.isLoading())
            prevWorldSRP = worldSRP;
        if (v >= 66)
            ar << srpCtrl;
    }
    ar << ortho << orthoRight << orthoLeft << orthoBottom << orthoTop << fovY;
    // The range is written but not taken back: a loaded observer keeps the
    // one it was made with.
    float n = nearDist, f = farDist;
    ar << n << f;
    // The vectors and the angles are archived separately and read back as stored; setPitchYaw is
    // not run on loading.
    ar << dir.x << dir.y << dir.z << up.x << up.y << up.z << right.x << right.y << right.z;
    ar << pitch << yaw;
    if (v >= 19)
        ar << lookAt0;
    else if (ar.isLoading())
        lookAt0 = false;
    if (v >= 24)
        ar << ctrl;
}

// ---------------------------------------------------------------------------
// The protocol

void eObserver::update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved)
{
    // The rotations may change in this step, so both caches are dropped before the controller
    // runs. The controller goes ahead of the transform's update so that the update works with the
    // new local placement. A null clock counts as running; while paused, lastObserverTime keeps
    // its last value.
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
    if (!clock || !clock->isPaused())
    {
        const uint64_t t0 = timerStart();
        stepObserver(dt, time);
        g_observer.lastObserverTime = timerStop(t0);
    }
    eTransform::update(clock, dt, time, parentWorld, parentMoved);
}

void eObserver::innerDraw(eDrawContext* dc)
{
    // Calls the group's drawing directly and so bypasses the transform's own innerDraw.
    eGroup::innerDraw(dc);
}

bool eObserver::stepObserver(float dt, float t)
{
    if (ctrl)
        ctrl->eval(this, dt, t);
    return false;
}

void eObserver::attachCtrl(eCameraCtrl* c)
{
    if (!c || c == ctrl.get())
        return;
    // Assigning the handle also gives up the reference to the previous controller.
    ctrl = c;
}

void eObserver::detachCtrl()
{
    ctrl = nullptr;
}

// ---------------------------------------------------------------------------
// Projection and orientation

void eObserver::setPersp(float f)
{
    ortho = false;
    fovY = f;
}

void eObserver::setOrtho(float left, float r, float bottom, float top)
{
    ortho = true;
    orthoLeft = left;
    orthoRight = r;
    orthoBottom = bottom;
    orthoTop = top;
}

void eObserver::setRange(float n, float f)
{
    nearDist = n;
    farDist = f;
}

// The pitch about x applies first and the yaw about world z second, which keeps right level at any
// pitch. Everything derived from the angles is rewritten here, so a vector set by hand survives
// only if it is stored after this call.
void eObserver::setPitchYaw(float p, float y)
{
    pitch = p;
    yaw = y;
    const eQuat qPitch = eObserver_axisRotation(ePoint3(1.0f, 0.0f, 0.0f), p);
    const eQuat qYaw = eObserver_axisRotation(ePoint3(0.0f, 0.0f, 1.0f), y);
    const eQuat q = qPitch * qYaw;
    right = q * ePoint3(1.0f, 0.0f, 0.0f);
    dir = q * ePoint3(0.0f, 1.0f, 0.0f);
    up = q * ePoint3(0.0f, 0.0f, 1.0f);
    // -16384 units are -90 degrees. The turn is about the already rotated right vector, so it
    // leaves that axis where it is and tips the node's -z axis onto dir.
    const eQuat turn(eAxisAngle(right.normalize(), -16384, true));
    localSRP.rotation = q * turn;
    flags &= ~unsigned(Z_BILLBOARD_VALID | FULL_BILLBOARD_VALID);
}

void eObserver::rotate(float dPitch, float dYaw)
{
    // Pitch 80 plus 15 is held at 89, and yaw 350 plus 20 becomes 10, while -370 becomes -10.
    // Stopping short of 90 keeps dir off the vertical, where setDirUpRight could not find a yaw.
    float p = pitch + dPitch;
    if (p < -89.0f)
        p = -89.0f;
    else if (p > 89.0f)
        p = 89.0f;
    setPitchYaw(p, std::fmod(yaw + dYaw, 360.0f));
}

void eObserver::setDirUpRight(const ePoint3& d, const ePoint3&, const ePoint3&)
{
    // Yaw is measured from world y towards x, and a positive pitch looks down: (1, 0, 0) gives yaw
    // 90 and pitch 0, (0, 1, -1) gives yaw 0 and pitch 45. Dividing by the length lets d have any
    // length except zero.
    const float y = std::atan2(d.x, d.y) * kDegPerRad;
    const float p = -std::asin(d.z / d.length()) * kDegPerRad;
    setPitchYaw(p, y);
}

void eObserver::setDir(const ePoint3& d)
{
    setDirUpRight(d, up, right);
    // Has to follow the call above, which overwrites dir with the vector rebuilt from the rounded
    // angles. Callers should pass a unit vector, because apply scales dir by a distance.
    dir = d;
}

void eObserver::apply(eDrawContext* dc)
{
    // In this mode the eye orbits lookAtPoint: its distance is kept and it is placed behind the
    // point along dir. With the point at the origin, a distance of 100 and dir (0, 1, 0), the eye
    // lands at (0, -100, 0). This must precede the view matrix, which reads the position.
    if (lookAt0)
    {
        const float d = (localSRP.position - lookAtPoint).length();
        localSRP.position = lookAtPoint - dir * d;
    }
    dc->setPerspective(applyProjection());
    // The eye is the local position, so a parent transform has no part in the view.
    const ePoint3 eye = localSRP.position;
    dc->modelview.lookAt(eye, eye + dir * 1024.0f, up);
    // Rebuilt for each frame, because the field of view, its multiplier, the range or the window
    // may have changed since the last one.
    setupFrustumClipPlanes();
    dc->setViewPlanes(frustumPlanes, guardPlanes);
}

eMatrix4 eObserver::applyProjection()
{
    const float a = windowAspect() * eMPGame::getAspect();
    eMatrix4 m;
    if (ortho)
    {
        // x spans the top extent times the aspect, y the top extent.
        const float t = orthoTop;
        if (!_Hooks.orthoProjection)
            errorf("eObserver: no window to project to");
        // The hook takes top, bottom, left, right, unlike setOrtho, which starts with left and
        // right. With orthoTop 200 and an aspect of 4/3, x runs from about -266.7 to 266.7.
        m = _Hooks.orthoProjection(t, -t, -t * a, t * a, nearDist, farDist);
    }
    else
    {
        if (!_Hooks.perspProjection)
            errorf("eObserver: no window to project to");
        // The angle is handed over in degrees; setupFrustumClipPlanes converts the same product to
        // radians for itself.
        m = _Hooks.perspProjection(fovY * _FovMultiplier, a, nearDist, farDist);
    }
    std::memcpy(g_observer._ProjectionMatrix, m.m, sizeof(g_observer._ProjectionMatrix));
    return m;
}

// A point is inside a plane when x*a + y*b + z*c + d is not negative. With a near distance of 32,
// a point at z = -100 gives 100 - 32 = 68 for the near plane and is inside.
void eObserver::setupFrustumClipPlanes()
{
    const float w = float(windowWidth()) * 0.5f;
    const float h = float(windowHeight()) * 0.5f;
    if (ortho)
    {
        const float t = orthoTop;
        const float a = windowAspect();
        frustumPlanes[PLANE_BOTTOM] = ePoint4(0.0f, 1.0f, 0.0f, t);
        frustumPlanes[PLANE_TOP] = ePoint4(0.0f, -1.0f, 0.0f, t);
        frustumPlanes[PLANE_LEFT] = ePoint4(1.0f, 0.0f, 0.0f, t * a);
        frustumPlanes[PLANE_RIGHT] = ePoint4(-1.0f, 0.0f, 0.0f, t * a);
        frustumPlanes[PLANE_NEAR] = ePoint4(0.0f, 0.0f, -1.0f, -nearDist);
        frustumPlanes[PLANE_FAR] = ePoint4(0.0f, 0.0f, 1.0f, farDist);
        // t / h is the number of world units per pixel, so the guard planes lie 1500 pixels from
        // the centre of the window. For t = 200 and a height of 480 that is 1250 units. The guard
        // array has no near or far entry and shares the first four plane indices, so their order
        // must stay.
        const float gv = 1500.0f * t / h;
        const float gh = 1500.0f * t * a / w;
        guardPlanes[PLANE_BOTTOM] = ePoint4(0.0f, 1.0f, 0.0f, gv);
        guardPlanes[PLANE_TOP] = ePoint4(0.0f, -1.0f, 0.0f, gv);
        guardPlanes[PLANE_LEFT] = ePoint4(1.0f, 0.0f, 0.0f, gh);
        guardPlanes[PLANE_RIGHT] = ePoint4(-1.0f, 0.0f, 0.0f, gh);
        return;
    }
    const float half = fovY * _FovMultiplier * kRadPerDeg / 2.0f;
    const float a = windowAspect() * eMPGame::getAspect();
    // The aspect scales the tangent, not the angle: a 75 degree field has a half angle of 37.5 and
    // a tangent of 0.767; times 4/3 that is 1.023, or about 45.7 degrees.
    const float hx = std::atan(std::tan(half) * a);
    const float ch = std::cos(half), sh = std::sin(half);
    const float cx = std::cos(hx), sx = std::sin(hx);
    // The side planes pass through the eye, hence w = 0, and sine and cosine make their normals
    // unit length.
    frustumPlanes[PLANE_BOTTOM] = ePoint4(0.0f, ch, -sh, 0.0f);
    frustumPlanes[PLANE_TOP] = ePoint4(0.0f, -ch, -sh, 0.0f);
    frustumPlanes[PLANE_LEFT] = ePoint4(cx, 0.0f, -sx, 0.0f);
    frustumPlanes[PLANE_RIGHT] = ePoint4(-cx, 0.0f, -sx, 0.0f);
    frustumPlanes[PLANE_NEAR] = ePoint4(0.0f, 0.0f, -1.0f, -nearDist);
    frustumPlanes[PLANE_FAR] = ePoint4(0.0f, 0.0f, 1.0f, farDist);
    // The same 1500 pixel reach, expressed as an angle: 1500 * 0.767 / 240 is about 4.80, which
    // gives roughly 78 degrees for a window 480 high.
    const float gv = std::atan(1500.0f * std::tan(half) / h);
    const float gh = std::atan(1500.0f * std::tan(hx) / w);
    guardPlanes[PLANE_BOTTOM] = ePoint4(0.0f, std::cos(gv), -std::sin(gv), 0.0f);
    guardPlanes[PLANE_TOP] = ePoint4(0.0f, -std::cos(gv), -std::sin(gv), 0.0f);
    guardPlanes[PLANE_LEFT] = ePoint4(std::cos(gh), 0.0f, -std::sin(gh), 0.0f);
    guardPlanes[PLANE_RIGHT] = ePoint4(-std::cos(gh), 0.0f, -std::sin(gh), 0.0f);
}

// ---------------------------------------------------------------------------
// Billboards

const eQuat& eObserver::getZBindBillboardRot()
{
    if (!(flags & Z_BILLBOARD_VALID))
    {
        // The node's x axis is the camera's right vector, since the -90 degree turn in setPitchYaw
        // is about that very axis.
        const ePoint3 v = localSRP.rotation * ePoint3(1.0f, 0.0f, 0.0f);
        // 10430.378 is 65536 / (2 * pi), units per radian, and 0x4000 adds 90 degrees. A right
        // vector of (1, 0, 0) gives 0 + 16384, a quarter turn about z.
        const int units = eFloatToInt(10430.378f * std::atan2(v.y, v.x)) + 0x4000;
        zBillboardRot = eQuat(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), units, true));
        flags |= Z_BILLBOARD_VALID;
    }
    return zBillboardRot;
}

const eQuat& eObserver::getFullBillboard()
{
    if (!(flags & FULL_BILLBOARD_VALID))
    {
        // This quarter turn about x cancels the -90 degrees built into the local rotation, which
        // leaves the plain pitch and yaw orientation.
        const eQuat turn(eAxisAngle(ePoint3(1.0f, 0.0f, 0.0f), 0x4000, true));
        fullBillboardRot = turn * localSRP.rotation;
        flags |= FULL_BILLBOARD_VALID;
    }
    return fullBillboardRot;
}

// ---------------------------------------------------------------------------
// Messages

int eObserver::handler(eObject* self, eMsg* msg)
{
    // The type test guards the cast to eRefMsg below; without the cameraView hook the message goes
    // straight to the transform's handler.
    if (self && msg->equals("cut_to_camera") && msg->instanceOf(&eRefMsg::_TypeInfo) && _Hooks.cameraView)
    {
        eObserver* o = static_cast<eObserver*>(self);
        // The hook fills temporaries, so the observer stays as it was when the view is refused.
        float fovRad = 0.0f;
        ePoint3 position, direction;
        if (eRefCounter* camera = static_cast<eRefMsg*>(msg)->value;
            camera && camera->instanceOf(&eObserver::_TypeInfo) &&
            _Hooks.cameraView(static_cast<eObserver*>(camera), fovRad, position, direction))
        {
            // Takes over the view once; the camera is not followed afterwards. The observer keeps
            // its own range and its controller, which can move it again at the next update.
            o->ortho = false;
            o->fovY = fovRad * kDegPerRad;
            o->localSRP.position = position;
            o->setDir(direction);
        }
    }
    // The transform's handler sees the message as well, whether or not the cut took place.
    return eTransform::handler(self, msg);
}
