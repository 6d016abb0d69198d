/*
 * Holds two camera gadgets, the test for a cut between two camera poses, and a filter that limits
 * how fast a viewer swings round its target. The second target announces itself to the
 * application's observer on restart and withdraws in end and in its destructor. The cut fixer
 * samples a camera's controller at both ends of a frame window each update and moves the track
 * time off a cut. The viewer filter keeps its distance, yaw and pitch from call to call.
 */
#include "game/camera/CameraFilters.h"

#include "engine/anim/Animate.h"
#include "engine/anim/Ctrl.h"
#include "engine/app/Application.h"
#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "game/camera/Camera.h"
#include "game/camera/GameCamera.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstdint>
#include <sstream>

E_TYPE_IMPL(eSecondCameraTarget, Gadget, 0xCA3E7A20, TYPE_CLASS, &eSecondCameraTarget::handler, nullptr, 0)
E_TYPE_IMPL(eFixRapidCameraChanges, Gadget, 0x0793D07C, TYPE_CLASS, &eFixRapidCameraChanges::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// The cut test

namespace
{
struct AxisCode
{
    ePoint3 axis;
    int code; // 1/65536 of a turn
};

AxisCode axisCode(const eQuat& q)
{
    const ePoint3 v(q.x, q.y, q.z);
    const float l = v.length();
    // A rotation too small to have a usable axis gets the z axis and code 0, which avoids dividing
    // by almost nothing.
    if (l <= 0.000001f)
        return {ePoint3(0.0f, 0.0f, 1.0f), 0};
    // Rounding can push w just past 1, where acos gives NaN, hence the clamp. The half angle
    // becomes an integer before doubling, so codes are even: a 90 degree turn gives about 2 * 8192
    // = 16384.
    const float w = std::fmax(-1.0f, std::fmin(1.0f, q.w));
    return {v / l, 2 * eFloatToInt(std::acos(w) * 10430.3779296875f)};
}

// A rotation as the engine prints its axis and angle: "(axis, degrees)".
std::string axisAngleText(const eQuat& q)
{
    const eAxisAngle aa(q);
    std::ostringstream os;
    os << "(" << aa.axis << ", " << float(aa.angle) * (360.0f / 65536.0f) << ")";
    return os.str();
}
} // namespace

bool isRapidSRPChange(const eSRP& p, const eSRP& q)
{
    const bool debug = theGlobalSettings.isDebugRTC();
    const AxisCode a = axisCode(p.rotation), b = axisCode(q.rotation);
    // The factor is 360 / 65536, so the difference is in degrees. The first limit exceeded
    // decides: 30 against 36 degrees differs by 6 and answers true without a look at axis or
    // position.
    const float angleDiff = std::fabs(0.0054931640625f * float(a.code) - 0.0054931640625f * float(b.code));
    if (angleDiff > 5.0f)
    {
        if (debug)
            dprintf("eFixRapidCameraChanges: rapid rotation angle change: angleDiffDegrees=%g\n", double(angleDiff));
        return true;
    }
    // The sign is dropped, so opposite axes count as parallel; 0.7 corresponds to axes about 46
    // degrees apart.
    const float rotDot = std::fabs(a.axis % b.axis);
    if (rotDot < 0.7f)
    {
        if (debug)
            dprintf("eFixRapidCameraChanges: rapid rotation axis change: rotDot=%g\n", double(rotDot));
        return true;
    }
    if (rotDot < 0.99f && debug)
    {
        warningf("eFixRapidCameraChanges: POSSIBLE rapid rotation axis change: rotDot=%g", double(rotDot));
        warningf("eFixRapidCameraChanges: POSSIBLE rapid rotation axis change: %s vs %s",
                 axisAngleText(p.rotation).c_str(), axisAngleText(q.rotation).c_str());
    }
    const float posDist = (p.position - q.position).length();
    if (posDist > 10.0f)
    {
        if (debug)
            dprintf("eFixRapidCameraChanges: rapid position change: posDist=%g\n", double(posDist));
        return true;
    }
    if (posDist > 5.0f && debug)
        dprintf("eFixRapidCameraChanges: POSSIBLE rapid position change: posDist=%g\n", double(posDist));
    return false;
}

// ---------------------------------------------------------------------------
// eSecondCameraTarget

namespace
{
eGameCamera* applicationGameCamera()
{
    eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
    return o && o->instanceOf(&eGameCamera::_TypeInfo) ? static_cast<eGameCamera*>(o) : nullptr;
}
} // namespace

eSecondCameraTarget::eSecondCameraTarget()
    : active(false), deadZone(256.0f), maxRange(1024.0f), lowerHeight(-128.0f), upperHeight(128.0f),
      useCollision(true)
{
    yawStep.set(0.01f);
}

eSecondCameraTarget::~eSecondCameraTarget()
{
    unlist();
}

void eSecondCameraTarget::unlist()
{
    if (eGameCamera* cam = applicationGameCamera())
        cam->removeSecondTarget(this);
}

int eSecondCameraTarget::handler(eObject* self, eMsg* msg)
{
    const int yawOffset = int(offsetof(eSecondCameraTarget, yawStep));
    // Enumeration may have no instance, so a temporary eFloatValue describes yawStep in place of
    // the member.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumMsg("activate", nullptr);
        e->enumMsg("passivate", nullptr);
        e->enumAutoFProp3("deadZone", int(offsetof(eSecondCameraTarget, deadZone)), 256.0f);
        e->enumAutoFProp3("maxRange", int(offsetof(eSecondCameraTarget, maxRange)), 1024.0f);
        e->enumAutoFProp3("lowerHeight", int(offsetof(eSecondCameraTarget, lowerHeight)), -128.0f);
        e->enumAutoFProp3("upperHeight", int(offsetof(eSecondCameraTarget, upperHeight)), 128.0f);
        e->enumAutoBProp3("useCollision", int(offsetof(eSecondCameraTarget, useCollision)), true);
        eFloatValue().handler(self, yawOffset, "yawStep", msg, 0.01f);
        return Gadget::_TypeInfo.handler(self, msg);
    }
    if (!self)
        return Gadget::_TypeInfo.handler(self, msg);
    eSecondCameraTarget* t = static_cast<eSecondCameraTarget*>(self);
    // An activate on a target already active is not consumed here but goes on to yawStep and the
    // base handler; passivate does the same when inactive.
    if (msg->equals("activate") && !t->active)
    {
        t->active = true;
        return 1;
    }
    if (msg->equals("passivate") && t->active)
    {
        t->active = false;
        return 1;
    }
    if (t->yawStep.handler(self, yawOffset, "yawStep", msg, 0.01f) == 1)
        return 1;
    return Gadget::_TypeInfo.handler(self, msg);
}

void eSecondCameraTarget::end(Actor* a, State* s)
{
    unlist();
    Gadget::end(a, s);
}

void eSecondCameraTarget::restart()
{
    Gadget::restart();
    yawStep.restart(actor ? actor->getAnimate() : nullptr);
    // Each restart leaves the target inactive until the next activate, and offers it again to the
    // observer, of whatever kind, by message.
    active = false;
    if (eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr)
    {
        eRefMsg m("set2ndTarget", this);
        send(o, &m);
    }
}

ePoint3 eSecondCameraTarget::getPos(const ePoint3&)
{
    return actor ? actor->worldSRP.position : ePoint3(0.0f);
}

// ---------------------------------------------------------------------------
// eFixRapidCameraChanges

eFixRapidCameraChanges::eFixRapidCameraChanges() : step(1) {}

int eFixRapidCameraChanges::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        enumMethod<&eFixRapidCameraChanges::setCamera>(e, "setCamera", &_TypeInfo);
        e->enumAutoIProp3("step", int(offsetof(eFixRapidCameraChanges, step)), 1);
    }
    return Gadget::_TypeInfo.handler(self, msg);
}

void eFixRapidCameraChanges::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // A camera set before begin is forgotten, so setCamera has to follow it.
    camera = nullptr;
}

void eFixRapidCameraChanges::end(Actor* a, State* s)
{
    camera = nullptr;
    Gadget::end(a, s);
}

void eFixRapidCameraChanges::setCamera(eCamera* c)
{
    camera = c;
}

void eFixRapidCameraChanges::update(eAnimate*)
{
    eCtrl<eSRP>* ctrl = camera ? camera->getSRPCtrl() : nullptr;
    if (!ctrl || !actor)
        return;
    eAnimate* player = actor->getAnimate();
    eAnimState& state = player->newest();
    // A window of at least one frame: 0 would divide by zero, a negative
    // one would turn the window round.
    const float w = float(step < 1 ? 1 : step);
    // With step 4 and a time of 10.5 the window is 8 to 12. If a cut lies between its ends, 2.5
    // frames past the start is over half, so the time snaps to 12; exactly half goes back to 8.
    const float t = state.innerTime;
    const float t0 = std::floor(t / w) * w;
    const float t1 = t0 + w;
    // Sampling moves the player's own track time, so both branches at the end must set it again;
    // otherwise the player would be left at t1.
    state.setCurrInnerTrackTime(t0);
    const eSRP a = ctrl->getValue(player);
    state.setCurrInnerTrackTime(t1);
    const eSRP b = ctrl->getValue(player);
    if (isRapidSRPChange(a, b))
        state.setCurrInnerTrackTime(t - t0 <= w * 0.5f ? t0 : t1);
    else
        state.setCurrInnerTrackTime(t);
}

// ---------------------------------------------------------------------------
// eViewerFilter

namespace
{
// Radians to 16-bit angle units: truncated towards zero, wrapped to 16 bits.
uint16_t toUnits(float a)
{
    // The unsigned types make the wrap well defined for negative angles: -90 degrees becomes about
    // 49152, which fromUnits reads back as negative.
    return uint16_t(uint32_t(eFloatToInt(a * 10430.378f)));
}

float fromUnits(uint16_t u)
{
    return float(int16_t(u)) * (6.2831855f / 65536.0f);
}

// Moves from o towards n by at most m units, the short way round.
float limitAngle(float oldAngle, float newAngle, int m)
{
    const uint16_t o = toUnits(oldAngle), n = toUnits(newAngle);
    if (m == 0)
        return fromUnits(o);
    // Reading the 16-bit difference as signed picks the short way: from 170 to -170 degrees it is
    // +20 degrees, not -340. With m at 10 degrees the result is about 180.
    const int d = int(int16_t(uint16_t(n - o)));
    if (std::abs(d) < m)
        return fromUnits(n);
    return fromUnits(d < 0 ? uint16_t(o - uint16_t(m)) : uint16_t(o + uint16_t(m)));
}
} // namespace

void eViewerFilter::filter(ePoint3& out, const ePoint3& eye, const ePoint3& target, float dt, bool fast)
{
    const ePoint3 v = eye - target;
    float d = v.length();
    const float newYaw = std::atan2(v.y, v.x);
    const float newPitch = std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y));
    // A pending restart takes the new values as the old ones, so this call gives back the eye's
    // own place, apart from angle rounding.
    if (restartPending)
    {
        dist = d;
        yaw = newYaw;
        pitch = newPitch;
        restartPending = false;
    }
    // Per unit of dt the angles may turn 10 degrees, or 90 when fast, with 90 as the most in one
    // call. That cap also keeps m within half a 16-bit turn.
    const float limit = std::fmin(dt * (fast ? 1.5707964f : 0.17453292f), 1.5707964f);
    // The distance follows at once unless it jumps by more than 40000: from 500 to 50000 it
    // becomes 40500.
    if (std::fabs(d - dist) >= 40000.0f)
        d = d > dist ? dist + 40000.0f : dist - 40000.0f;
    if (d < 0.0f)
        d = 0.0f;
    const int m = eFloatToInt(limit * 10430.378f);
    pitch = limitAngle(pitch, newPitch, m);
    yaw = limitAngle(yaw, newYaw, m);
    dist = d;
    const float cp = std::cos(pitch);
    out = target + ePoint3(cp * std::cos(yaw), cp * std::sin(yaw), std::sin(pitch)) * dist;
}
