/*
 * Drives the game camera from the attitude of the actor it follows. Each update turns the actor's
 * rotation into roll, pitch and yaw, passes them through three followers with limited speed and
 * acceleration, and builds one rotation that fixes both the eye and the camera's orientation.
 * applyLookAtPoint reuses that stored rotation, so it shows what the last update computed. makeCut
 * lets the followers jump to their next input instead of gliding. A second gadget plots a plain
 * follower chasing a ramp; both gadgets pair their post-draw registration in begin and end through
 * _registered.
 */
#include "game/camera/FlyCameraCtrl.h"

#include "engine/app/FrameGlue.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/EulerAngles.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Matrix.h"
#include "engine/core/Msg.h"
#include "game/camera/GameCamera.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

E_TYPE_IMPL(eSmoothfTester, Gadget, 0x2FAAD, TYPE_CLASS, nullptr, nullptr, 0)
E_TYPE_IMPL(eFlyCameraCtrl, eFollowCameraCtrl, 0x12455673, TYPE_CLASS, &eFlyCameraCtrl::handler, nullptr, 0)

const ePoint3 eFlyCameraCtrl::HEADING_VEC(0.0f, -1.0f, 0.0f);
// Heading cross up is (0, -1, 0) x (0, 0, 1) = (-1, 0, 0), so right has to be -x to agree with the
// other two.
const ePoint3 eFlyCameraCtrl::RIGHT_VEC(-1.0f, 0.0f, 0.0f);
const ePoint3 eFlyCameraCtrl::UP_VEC(0.0f, 0.0f, 1.0f);

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
// Radians to tens of degrees: 90 degrees plots as 9, so a raw yaw of 90 degrees appears at 39.
constexpr float kToDeg10 = 180.0f / (10.0f * kPi);
// The euler order y, x, z with odd parity.
constexpr unsigned int kFlyEulerOrder = 0x61;
// The debug graph selector and its channel for the fly camera's angles.
constexpr int kGraphKey = 0x5C;
constexpr int kGraphChannel = 4;
// Debug key that turns the smoothing off, to see the raw angles.
constexpr int kNoSmoothingKey = 0x79;

// The axis must have unit length, or the result is not a unit quaternion.
eQuat axisRotation(const ePoint3& axis, float radians)
{
    const float s = std::sin(0.5f * radians);
    return eQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * radians));
}

bool graphChannel(int channel)
{
    // The low byte of the count cycles through 13 selections, so channel 4 shows at counts 4, 17,
    // 30 and so on.
    return (egetKeyToggleCount(kGraphKey) & 0xFF) % 13 == channel;
}
} // namespace

// ---------------------------------------------------------------------------
// Followers

float eSmoothf::update(float target, float dt)
{
    // A step without time passes the target through and leaves the state, a pending reset
    // included, untouched; it also keeps dt out of the divisions below as zero.
    if (dt <= 0.0f)
        return target;
    target = normalizeValue(target);
    // After a reset the follower starts at rest on the target, so this call returns the target
    // itself.
    if (_reset)
    {
        _v = _a = 0.0f;
        _p = target;
        _reset = false;
    }
    // For angles the difference is normalized too, so going from 170 to -170 degrees is a turn of
    // 20 degrees, not of -340.
    const float d = normalizeDelta(target - _p);
    // The distance covered while braking to rest at full deceleration: with _v = 4 and _maxAcc =
    // 0.4 it is 16 / 0.8 = 20.
    const float s = _v * _v / (2.0f * _maxAcc);
    const float ad = std::fabs(d);
    float raw;
    // Too close to stop in time: ask for a halt within this step and let the clamp below cut it to
    // full braking. With _v = 4 and dt = 1, -4 becomes -0.4 for a limit of 0.4.
    if (s > ad)
        raw = -_v / dt;
    else if (s == ad)
        raw = 0.0f;
    else
    {
        const float sigma = ad < 0.001f ? 0.0f : (d > 0.0f ? 1.0f : -1.0f);
        // Spends the distance left after this step's travel and the braking distance. From rest
        // with d = 1 and dt = 1 this gives 0.5, clamped to 0.4 for a limit of 0.4. The next line
        // drops a result pointing away from the target, so this branch coasts rather than brakes.
        raw = (d - _v * dt - sigma * s) / (2.0f * dt * dt);
        raw = d > 0.0f ? std::max(raw, 0.0f) : std::min(raw, 0.0f);
    }
    _a = std::clamp(raw, -_maxAcc, _maxAcc);
    // The position below moves by the velocity just updated, so an acceleration already shows in
    // the same step.
    _v = std::clamp(_v + dt * _a, -_maxVel, _maxVel);
    _p = normalizeValue(_p + dt * _v);
    if (_debug)
    {
        ++_counter;
        if ((_a < 0.0f && _v > 0.0f) || (_a > 0.0f && _v < 0.0f))
            dcolorRed();
        else if (_a != 0.0f)
            dcolorGreen();
        dprintf("%3i: d = %6.2f, _v = %6.2f, _a = %6.2f, _p = %6.2f, st = %6.2f, sPD = %6.2f, err = %6.2f, raw acc = "
                "%6.2f\n",
                int(_counter), target, _v, _a, _p, s, d, s - d, raw);
        dcolorNormal();
    }
    return _p;
}

float eAngleSmoothf::normalizeValue(float x)
{
    // fmod first brings any number of whole turns down to less than one before normalizeAngle sees
    // the value.
    return normalizeAngle(std::fmod(x, 2.0f * kPi));
}

float eAngleSmoothf::normalizeDelta(float d)
{
    return normalizeAngle(d);
}

// ---------------------------------------------------------------------------
// The fly camera

eFlyCameraCtrl::eFlyCameraCtrl()
    : _flyRoll(0.0f), _flyDist(1000.0f), _flyRot(0.0f, 0.0f, 0.0f, 1.0f), _pitchOffset(30.0f), _yawSmoothMaxVel(2.5f)
{
    // These limits hold until makeCut replaces them with ones converted from degrees.
    for (eSmoothf* f : {static_cast<eSmoothf*>(&_pitchSmooth), static_cast<eSmoothf*>(&_rollSmooth),
                        static_cast<eSmoothf*>(&_yawSmooth)})
    {
        f->_debug = false;
        f->_maxAcc = 0.1f;
        f->_maxVel = 2.0f;
    }
}

eFlyCameraCtrl::~eFlyCameraCtrl()
{
    // Covers destruction without a prior end, so that the application keeps no callback to a dead
    // object; end clears the flag, which prevents a second removal.
    if (_registered && eApplication::_Current)
        eApplication::_Current->removePostDrawCallback(this);
}

int eFlyCameraCtrl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The defaults repeat those of the constructor, so change both together.
        e->enumAutoFProp3("targetDist", int(offsetof(eFlyCameraCtrl, _flyDist)), 1000.0f);
        e->enumAutoFProp3("pitchOffset", int(offsetof(eFlyCameraCtrl, _pitchOffset)), 30.0f);
        e->enumAutoFProp3("yawSmoothMaxVel", int(offsetof(eFlyCameraCtrl, _yawSmoothMaxVel)), 2.5f);
    }
    return eFollowCameraCtrl::handler(self, msg);
}

void eFlyCameraCtrl::begin(Actor* a, State* s)
{
    eFollowCameraCtrl::begin(a, s);
    if (eApplication::_Current && !_registered)
    {
        eApplication::_Current->addPostDrawCallback(this);
        _registered = true;
    }
}

void eFlyCameraCtrl::end(Actor* a, State* s)
{
    if (_registered && eApplication::_Current)
        eApplication::_Current->removePostDrawCallback(this);
    _registered = false;
    // The follow camera's end also leaves the game camera, which would
    // otherwise keep driving an ended controller.
    eFollowCameraCtrl::end(a, s);
}

void eFlyCameraCtrl::restart()
{
    eFollowCameraCtrl::restart();
    _flyRoll = 0.0f;
}

void eFlyCameraCtrl::postDraw(eDrawContext*)
{
    // The key is polled so that its toggle is current; nothing is drawn.
    (void)egetKeyToggleCount(0x69);
}

float eFlyCameraCtrl::dampRoll(float roll, float pitch)
{
    const float limit = 50.0f * kDegToRad;
    // Roll fades as pitch goes from 50 to 60 degrees: at 55 the factor is 1 - 0.9 * 0.5 = 0.55,
    // and from 60 on it stays at 0.1. Negative pitch leaves roll alone.
    if (pitch > limit)
        roll *= 1.0f - 0.9f * std::min((pitch - limit) / (10.0f * kDegToRad), 1.0f);
    return roll;
}

void eFlyCameraCtrl::update(float dt)
{
    _wasUpdated = true;
    // Must come before the angles are read, since it recomputes the actor's world transform.
    updatePosRotALBox();
    float roll = 0.0f, pitch = 0.0f, yaw = 0.0f;
    if (actor)
    {
        eEulerAngles angles(kFlyEulerOrder);
        angles.fromMatrix(eMatrix4(actor->worldSRP.rotation));
        roll = -angles.x;
        pitch = -angles.y;
        yaw = -angles.z;
    }
    const bool plot = graphChannel(kGraphChannel);
    if (plot)
    {
        g_application.userYName = "30.f + toDeg_10 * actorYaw";
        g_application.userYData = 30.0f + kToDeg10 * yaw;
        g_application.userBName = "50.f + toDeg_10 * actorPitch";
        g_application.userBData = 50.0f + kToDeg10 * pitch;
        g_application.userGName = "70.f + toDeg_10 * actorRoll";
        g_application.userGData = 70.0f + kToDeg10 * roll;
    }
    // With smoothing off the followers are not stepped, so they resume from their old state when
    // it comes back on. Inside, the damping must see the raw pitch, before its follower changes
    // it.
    if (!eisKeyToggled(kNoSmoothingKey))
    {
        roll = dampRoll(roll, pitch);
        // Copied on every smoothed update so that an edited property, in degrees, takes effect at
        // once.
        _yawSmooth._maxVel = _yawSmoothMaxVel * kDegToRad;
        yaw = _yawSmooth.update(yaw, dt);
        pitch = _pitchSmooth.update(pitch, dt);
        roll = _rollSmooth.update(roll, dt);
    }
    if (plot)
    {
        g_application.userRName = "32.f + toDeg_10 * actorYaw";
        g_application.userRData = 32.0f + kToDeg10 * yaw;
        g_application.userPName = "52.f + toDeg_10 * actorPitch";
        g_application.userPData = 52.0f + kToDeg10 * pitch;
        g_application.userWName = "72.f + toDeg_10 * actorRoll";
        g_application.userWData = 72.0f + kToDeg10 * roll;
    }
    // Only half of the actor's pitch and roll reach the camera, while yaw passes in full. With the
    // default offset a pitch of 20 degrees gives 10 - 30 = -20 degrees about x.
    const eQuat rot = axisRotation(UP_VEC, yaw) *
                      axisRotation(ePoint3(1.0f, 0.0f, 0.0f), 0.5f * pitch - _pitchOffset * kDegToRad) *
                      axisRotation(ePoint3(0.0f, 1.0f, 0.0f), 0.5f * roll);
    _flyRoll = 0.5f * roll;
    // Stepping back along the heading keeps the actor on the view axis at _flyDist.
    const ePoint3 eye = _actorPos - (rot * HEADING_VEC) * _flyDist;
    _flyRot = rot;
    setEye(eye);
    if (_gameCamera)
    {
        _gameCamera->localSRP.position = eye;
        _gameCamera->localSRP.rotation = rot;
        // The placement was written straight into localSRP, so the bounds have to be marked stale
        // here.
        _gameCamera->dirtySphBound();
    }
}

void eFlyCameraCtrl::makeCut()
{
    eFollowCameraCtrl::makeCut();
    // The reset makes the next smoothed update snap to the actor's angles instead of sweeping
    // across the cut. At 5 degrees per time unit and 0.1 of acceleration, stopping takes 25 / 0.2
    // = 125 degrees.
    for (eSmoothf* f : {static_cast<eSmoothf*>(&_pitchSmooth), static_cast<eSmoothf*>(&_rollSmooth)})
    {
        f->_reset = true;
        f->_maxAcc = 0.1f * kDegToRad;
        f->_maxVel = 5.0f * kDegToRad;
    }
    _yawSmooth._reset = true;
    _yawSmooth._maxAcc = 0.1f * kDegToRad;
    _yawSmooth._maxVel = _yawSmoothMaxVel * kDegToRad;
}

void eFlyCameraCtrl::applyLookAtPoint(eGameCamera* camera, ePoint3)
{
    if (!camera)
        return;
    // The look-at point is ignored: the view comes from _flyRot, which is the identity until the
    // first update.
    camera->setDirUpRightOrient(_flyRot * HEADING_VEC, _flyRot * UP_VEC, _flyRot * RIGHT_VEC, _flyRot);
}

// ---------------------------------------------------------------------------
// The follower's test plot

void eSmoothfTester::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    esetKeyToggleCount(0x46, 0);
    esetKeyToggleCount(0x72, 1);
    if (eApplication::_Current && !_registered)
    {
        eApplication::_Current->addPostDrawCallback(this);
        _registered = true;
    }
}

void eSmoothfTester::end(Actor* a, State* s)
{
    if (_registered && eApplication::_Current)
        eApplication::_Current->removePostDrawCallback(this);
    _registered = false;
    Gadget::end(a, s);
}

void eSmoothfTester::restart()
{
    _printOnce = true;
    _drawing = false;
    _lastMovingTime = 0.0f;
}

void eSmoothfTester::postDraw(eDrawContext*)
{
    _drawing = true;
    gleSetupOrthoProjection(300.0f, -200.0f, -200.0f, 200.0f, -1.0f, 1.0f);
    // A new follower replays the whole run at every draw, and with _reset off it does not snap to
    // the first target. Its debug trace is printed only on the first draw after a restart.
    eSmoothf f;
    f._reset = false;
    f._maxVel = 4.0f;
    f._maxAcc = 0.4f;
    f._debug = _printOnce;
    _printOnce = false;
    const float sign = eisKeyToggled(0x73) ? 1.0f : -1.0f;
    // Scales full speed to the ramp's height, 4 * 10 = 40; the extra factor 10 below does the same
    // for acceleration, 0.4 * 100 = 40.
    const float velScale = 40.0f / f._maxVel;
    ePoint3 prevRamp(0.0f), prevValue(0.0f), prevVel(0.0f), prevAcc(0.0f);
    if (!eisKeyToggled(0x34))
        gleLine(ePoint3(-5.0f, 0.0f, 0.0f), ePoint3(110.0f, 0.0f, 0.0f));
    for (int t = -5; t <= 110; ++t)
    {
        // Flat at 0 until t = 0, then half a unit per step up to 40 at t = 80, and flat again so
        // that the settling shows.
        const float ramp = sign * 40.0f * std::clamp(float(t) / 80.0f, 0.0f, 1.0f);
        const float value = f.update(ramp, 1.0f);
        if (f._v != 0.0f)
            _lastMovingTime = float(t);
        const ePoint3 r(float(t), ramp, 0.0f), v(float(t), value, 0.0f), w(float(t), f._v * velScale, 0.0f),
            a(float(t), f._a * velScale * 10.0f, 0.0f);
        // The first sample has no predecessor and only seeds the previous points.
        if (t > -5)
        {
            if (!eisKeyToggled(0x35))
                gleLine(prevRamp, r);
            if (!eisKeyToggled(0x36))
                gleLine(prevValue, v);
            if (!eisKeyToggled(0x38))
                gleLine(prevVel, w);
            // The acceleration as a polyline, or as bars from the axis.
            if (eisKeyToggled(0x32))
                gleLine(ePoint3(a.x, 0.0f, 0.0f), a);
            else if (!eisKeyToggled(0x30))
                gleLine(prevAcc, a);
        }
        prevRamp = r;
        prevValue = v;
        prevVel = w;
        prevAcc = a;
    }
    char text[32];
    std::snprintf(text, sizeof text, "tpe = %6.2f", _lastMovingTime);
    gleText(-190.0f, 280.0f, text);
    _drawing = false;
}
