/*
 * Places a chase camera behind an actor: an eye point at horizontal distance _currentR and height
 * _currentH from the target, turned and lifted by stick, zones, second targets and collision.
 * Script messages reach handler, which mostly sets flags and overrides that the next update
 * consumes. Each frame eval runs update, which carries a Step through a fixed chain of methods,
 * then filters the raw _eye into _finalEye and hands that to the game camera; applyLookAtPoint
 * later aims the camera. Cuts and blends restart the same state, so the previous-target fields,
 * the filter and R and H must be renewed together. makeCurrent has to attach a game camera before
 * the stick, second targets and deflectors have any effect.
 */
#include "game/camera/FollowCameraCtrl.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/ClosestTracer.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/FloatPair.h"
#include "engine/core/MathUtil.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/app/Application.h"
#include "engine/app/FrameGlue.h"
#include "game/camera/Binoculars.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/GameCamera.h"
#include "game/input/PadGadget.h"
#include "game/physics/StrafePhysics.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/classes/State.h"

#include <cmath>
#include <cstddef>
#include <cstring>

E_TYPE_IMPL(eFollowCameraCtrl, eCameraTarget, 0x12455672, TYPE_CLASS, &eFollowCameraCtrl::handler, nullptr, 0)

const ePoint3 eFollowCameraCtrl::BACK_VEC(0.0f, 1.0f, 0.0f);
// holdAtPrecipice compares this with the z of the floor normal. For a unit normal that z is the
// cosine of the slope, so a floor steeper than 70 degrees counts as no floor.
const float eFollowCameraCtrl::precipiceAngleLimit = 0.34202015f; // sin 20 degrees

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kRadToDeg = 57.2957763671875f;
// A zone transform whose name holds this switches the collision off.
const char* const CH_TOTAL_NO_COLLIDE_NAME = "CH-no_collide";

float sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

float wrapAngle(float a)
{
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a < -kPi)
        a += 2.0f * kPi;
    return a;
}

// Lands exactly on the goal instead of passing it: 276 towards 280 with a step of 6 answers 280.
// blendToOptimalRH depends on that, because it ends its blend with an exact comparison. The step
// must not be negative, or the value would move away.
float moveTowards(float v, float to, float step)
{
    if (v < to)
        return v + step < to ? v + step : to;
    if (v > to)
        return v - step > to ? v - step : to;
    return v;
}

// The horizontal unit direction of v, or none (false) when it has none.
bool horizontalUnit(const ePoint3& v, ePoint3& out)
{
    const float l = length2D(v);
    // Written as a negated comparison so that a NaN length is refused too. On refusal out keeps
    // what the caller put there, which several callers use by loading it with a default direction
    // first.
    if (!(l > 0.0f))
        return false;
    out = ePoint3(v.x / l, v.y / l, 0.0f);
    return true;
}

} // namespace

// Negative durations and kCameraUnset mark things as not in force: a _behindDuration of -1 means
// no turn is running, and unset overrides let the default R and H through. A blendable value is
// given its start value in the body.
eFollowCameraCtrl::eFollowCameraCtrl()
    : _dt(1.0f), _targetRot(0.0f, 0.0f, 0.0f, 1.0f), _zone(nullptr), _zoneTransform(nullptr),
      _zoneInterpTime(0.0f), _zoneInterpTotal(0.0f), _zoneInterpRatio(0.0f), _prevZone(nullptr),
      _prevZoneTransform(nullptr), _isFrozen(false), _frozenByMsg(false), _eye(0.0f), _forceViewYaw(-1.0f),
      _useTargetPitch(false), _currentDist(0.0f), _currentPitch(0.0f), _svEnabled(false), _svInterpTotal(30.0f),
      _svInterpTime(0.0f), _svToggleTime(15.0f), _svActorShown(true), _svBinocularsShown(false), _svRatio(1.0f),
      _svEaseFrom(25.0f), _svEaseTo(25.0f), _svPitchLerpBgn(2.0f), _svPitchSpeed(4.0f), _svYawSpeed(5.0f),
      _svBinoculars(nullptr), _perspFov(75.0f), _svFov(75.0f), _svPitch(0.0f), _svOffsetZ(0.0f), _targetDist(0.0f),
      _behindTime(-1.0f), _behindDuration(-1.0f), _behindSign(0.0f), _behindAngle(0.0f), _behindApplied(0.0f),
      _prevTargetPos(0.0f), _currentR(280.0f), _currentH(180.0f), _defaultOptimalR(280.0f), _defaultOptimalH(180.0f),
      _keepDirection(false), _rsXDegsPerFrame(7.0f), _rsYDegsPerFrame(1.0f), _rsYMinPitch(-15.0f),
      _rsYMaxPitch(60.0f), _rsActive(true), _rsXActive(true), _rsYActive(true), _optimalROverride(kCameraUnset),
      _optimalHOverride(kCameraUnset), _rhBlendPending(false), _cdrOffset(120.0f), _useCollision(true),
      _collisionsEnabled(true), _backPropagation(true), _skipWater(true), _inNoCollideZone(false),
      _secondTargetActive(false), _finalEye(0.0f), _rsCanShowIcon(true), _pad(nullptr), _disableZBlendOnce(false),
      _autoYRAngle(0.0f), _autoYRTime(9999.0f), _autoYRDuration(0.0f), _allowAutoYR(false), _requestAutoYR(false),
      _collisionFrames(0), _prevCdrTarget(0.0f), _zLocked(false), _zLockTargetPos(0.0f),
      _useDummyTargetForResponse(true), _wasUpdated(false), _closeLift(0.0f), _liftActorPos(0.0f),
      _forceCameraBehind(false), _strafeTarget(nullptr), _disableViewerFilter(false), _turningBehind(false),
      _useR2ToFB(false), _allowZLocking(true), _yawOffset(0.0f), _posRotYaw(kCameraUnset), _precipiceZLimit(800.0f),
      _initialSubjectiveViewFov(-1.0f), _forceSubjectiveView(false), _fov(75.0f), _useFovX(false),
      _throwRNode(nullptr), _allowRedundantChanges(false), _propFactorCtrl(0.95f), _testCamera(false),
      _testAngVel(0.0f), _testRot(0.0f, 0.0f, 0.0f, 1.0f), _testSpringVel(0.0f), _testSpringPos(0.0f),
      _smooth(0.0f), _testDistVel(0.0f), _testDist(350.0f), _mountSRP(eCtorIDENTITY)
{
    yawStep.set(0.0f);
    rStep.set(6.0f);
    hStep.set(6.0f);
    secondTargetInfluence.set(1.0f);
    fov.set(75.0f);
}

// The game camera holds a pointer to its follow controller, so it must let go before this object
// dies. The check leaves another controller alone when that one has taken over meanwhile.
eFollowCameraCtrl::~eFollowCameraCtrl()
{
    if (_gameCamera && _gameCamera->getFollowCtrl() == this)
        _gameCamera->setFollowCtrl(nullptr, false, true);
}

// ---------------------------------------------------------------------------
// Script interface

namespace
{
// One row ties a script name to the byte offset of an eFloatValue member and its default. The
// handler walks the table twice, once to enumerate and once to offer a message to each member, so
// a new blendable value needs a row here and an initial value in the constructor.
struct BlendableSlot
{
    const char* name;
    size_t offset;
    float dflt;
};
const BlendableSlot kBlendables[] = {
    {"secondTargetInfluence", offsetof(eFollowCameraCtrl, secondTargetInfluence), 1.0f},
    {"rStep", offsetof(eFollowCameraCtrl, rStep), 6.0f},
    {"hStep", offsetof(eFollowCameraCtrl, hStep), 6.0f},
    {"yawStep", offsetof(eFollowCameraCtrl, yawStep), 0.0f},
};

// The offset must come from kBlendables, because the cast trusts that an eFloatValue lies there.
eFloatValue& slot(eFollowCameraCtrl* c, size_t offset)
{
    return *reinterpret_cast<eFloatValue*>(reinterpret_cast<char*>(c) + offset);
}

// Checks the message type before the payload type, and answers null for a missing or foreign
// payload, so a caller needs a single test before it uses the transform.
const eTransform* carriedTransform(eMsg* msg)
{
    if (!msg->instanceOf(&eRefMsg::_TypeInfo))
        return nullptr;
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value;
    return v && v->instanceOf(&eTransform::_TypeInfo) ? static_cast<const eTransform*>(v) : nullptr;
}
} // namespace

// A message passes through three stages: enumeration, the blendable values, then the named
// commands. Whatever none of them recognises goes on to the camera target's handler. An answer of
// 1 means the message was consumed, which also holds for a known command whose payload was
// unusable.
int eFollowCameraCtrl::handler(eObject* self, eMsg* msg)
{
    eFollowCameraCtrl* c = static_cast<eFollowCameraCtrl*>(self);
    // Enumeration comes before the null check on c because it reads no member of the controller:
    // properties are described by offset, and temporary eFloatValue objects describe the blendable
    // ones.
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
#define F_OFF(field) int(offsetof(eFollowCameraCtrl, field))
        e->enumAutoBProp3("useCollision", F_OFF(_useCollision), true);
        e->enumAutoBProp3("skipWater", F_OFF(_skipWater), true);
        e->enumAutoBProp3("isFrozen", F_OFF(_isFrozen), false);
        e->enumAutoBProp3("forceSubjectiveView", F_OFF(_forceSubjectiveView), false);
        e->enumAutoBProp3("useTargetPitch", F_OFF(_useTargetPitch), false);
        e->enumAutoFProp3("forceViewYaw", F_OFF(_forceViewYaw), -1.0f);
        e->enumAutoFProp3("svInterpTotal", F_OFF(_svInterpTotal), 30.0f);
        e->enumAutoFProp3("svToggleTime", F_OFF(_svToggleTime), 15.0f);
        e->enumAutoFProp3("svEaseFrom", F_OFF(_svEaseFrom), 25.0f);
        e->enumAutoFProp3("svEaseTo", F_OFF(_svEaseTo), 25.0f);
        e->enumAutoFProp3("svPitchLerpBgn", F_OFF(_svPitchLerpBgn), 2.0f);
        e->enumAutoFProp3("svPitchSpeed", F_OFF(_svPitchSpeed), 4.0f);
        e->enumAutoFProp3("svYawSpeed", F_OFF(_svYawSpeed), 5.0f);
        e->enumAutoFProp3("initialSubjectiveViewFov", F_OFF(_initialSubjectiveViewFov), -1.0f);
        e->enumAutoGProp3("svBinoculars", F_OFF(_svBinoculars), &eBinoculars::_TypeInfo);
        e->enumAutoFProp3("svOffsetZ", F_OFF(_svOffsetZ), 0.0f);
        e->enumEvent("beginSubjectiveView", nullptr);
        e->enumEvent("endSubjectiveView", nullptr);
        e->enumMsg("enableSubjectiveView", nullptr);
        e->enumMsg("disableSubjectiveView", nullptr);
        e->enumMsg("cut", nullptr);
        e->enumMsg("enterCameraZone", nullptr);
        e->enumMsg("leaveCameraZone", nullptr);
        e->enumMsg("makeCurrent", nullptr);
        e->enumMsg("scheduleCurrent", nullptr);
        e->enumAutoFProp3("defaultOptimalR", F_OFF(_defaultOptimalR), 280.0f);
        e->enumAutoFProp3("defaultOptimalH", F_OFF(_defaultOptimalH), 180.0f);
        e->enumAutoBProp3("keepDirection", F_OFF(_keepDirection), false);
        e->enumAutoFProp3("rsXDegsPerFrame", F_OFF(_rsXDegsPerFrame), 7.0f);
        e->enumAutoFProp3("rsYDegsPerFrame", F_OFF(_rsYDegsPerFrame), 1.0f);
        e->enumAutoFProp3("rsYMaxPitch", F_OFF(_rsYMaxPitch), 60.0f);
        e->enumAutoFProp3("rsYMinPitch", F_OFF(_rsYMinPitch), -15.0f);
        e->enumAutoBProp3("rsActive", F_OFF(_rsActive), true);
        e->enumAutoBProp3("rsXActive", F_OFF(_rsXActive), true);
        e->enumAutoBProp3("rsYActive", F_OFF(_rsYActive), true);
        e->enumAutoBProp3("rsCanShowIcon", F_OFF(_rsCanShowIcon), true);
        e->enumAutoFProp3("cdrOffset", F_OFF(_cdrOffset), 120.0f);
        e->enumAutoBProp3("backPropagation", F_OFF(_backPropagation), true);
        e->enumAutoFProp3("propFactorCtrl", F_OFF(_propFactorCtrl), 0.95f);
        e->enumAutoBProp3("testCamera", F_OFF(_testCamera), false);
        e->enumMsg("setOptimalRH", &eFloatPair::_TypeInfo);
        e->enumMsg("setDefaultRH", nullptr);
        e->enumMsg("enableCollisions", nullptr);
        e->enumMsg("disableCollisions", nullptr);
        e->enumMsg("disableZBlendOnce", nullptr);
        e->enumAutoBProp3("allowAutoYR", F_OFF(_allowAutoYR), false);
        e->enumAutoBProp3("useDummyTargetForResponse", F_OFF(_useDummyTargetForResponse), true);
        e->enumMsg("freezeCamera", nullptr);
        e->enumMsg("unfreezeCamera", nullptr);
        e->enumMsg("resetCameraTarget", nullptr);
        e->enumAutoBProp3("disableViewerFilter", F_OFF(_disableViewerFilter), false);
        e->enumAutoBProp3("useR2ToFB", F_OFF(_useR2ToFB), false);
        e->enumAutoBProp3("allowZLocking", F_OFF(_allowZLocking), true);
        e->enumMsg("setPosRotCamera", &eTransform::_TypeInfo);
        e->enumMsg("setPosRotCameraYaw", &eTransform::_TypeInfo);
        e->enumMsg("setCameraYawOffset", &eFloat::_TypeInfo);
        e->enumAutoFProp3("precipiceZLimit", F_OFF(_precipiceZLimit), 800.0f);
        e->enumAutoBProp3("allowRedundantChanges", F_OFF(_allowRedundantChanges), false);
        e->enumAutoBProp3("useFovX", F_OFF(_useFovX), false);
        eFloatValue().handler(self, F_OFF(fov), "fov", msg, 75.0f);
        for (const BlendableSlot& b : kBlendables)
            eFloatValue().handler(self, int(b.offset), b.name, msg, b.dflt);
#undef F_OFF
        return eCameraTarget::handler(self, msg);
    }
    if (!c)
        return eCameraTarget::handler(self, msg);
    // The blendable values see the message before the command names do, and the first one that
    // answers 1 ends the search.
    if (c->fov.handler(self, int(offsetof(eFollowCameraCtrl, fov)), "fov", msg, 75.0f) == 1)
        return 1;
    for (const BlendableSlot& b : kBlendables)
        if (slot(c, b.offset).handler(self, int(b.offset), b.name, msg, b.dflt) == 1)
            return 1;
    if (msg->equals("disableSubjectiveView"))
        c->_svEnabled = false;
    else if (msg->equals("enableSubjectiveView"))
        c->_svEnabled = true;
    else if (msg->equals("makeCurrent"))
        c->makeCurrent(false);
    else if (msg->equals("scheduleCurrent"))
        c->makeCurrent(true);
    else if (msg->equals("cut"))
        c->cut();
    else if (msg->equals("enterCameraZone") || msg->equals("leaveCameraZone"))
        return 1; // the game camera keeps the zones
    else if (msg->equals("setOptimalRH"))
    {
        // The pair holds R first and H second. Values are only stored here; the pending flag makes
        // blendToOptimalRH walk the current R and H towards them over the following updates.
        // Without a proper pair nothing changes.
        eRefCounter* v = msg->instanceOf(&eRefMsg::_TypeInfo) ? static_cast<eRefMsg*>(msg)->value : nullptr;
        if (v && v->instanceOf(&eFloatPair::_TypeInfo))
        {
            const eFloatPair* p = static_cast<const eFloatPair*>(v);
            c->_optimalROverride = p->first;
            c->_optimalHOverride = p->second;
            c->_rhBlendPending = true;
        }
    }
    else if (msg->equals("setDefaultRH"))
    {
        // A blend starts only if an override is in force. A needless one would matter, because
        // orbitAndZoom, propagateBack and new turns behind the target stay off while
        // _rhBlendPending is set.
        if (!(c->_optimalROverride == kCameraUnset && c->_optimalHOverride == kCameraUnset))
        {
            c->_optimalROverride = c->_optimalHOverride = kCameraUnset;
            c->_rhBlendPending = true;
        }
    }
    else if (msg->equals("enableCollisions"))
        c->_collisionsEnabled = true;
    else if (msg->equals("disableCollisions"))
        c->_collisionsEnabled = false;
    else if (msg->equals("disableZBlendOnce"))
        c->_disableZBlendOnce = true;
    else if (msg->equals("freezeCamera"))
        c->_frozenByMsg = true;
    else if (msg->equals("unfreezeCamera"))
        c->_frozenByMsg = false;
    else if (msg->equals("resetCameraTarget"))
        c->resetTargetCT();
    else if (msg->equals("forceCameraBehind"))
        c->_forceCameraBehind = true;
    else if (msg->equals("setPosRotCamera") || msg->equals("setPosRotCameraYaw"))
    {
        const bool yaw = msg->equals("setPosRotCameraYaw");
        if (const eTransform* t = carriedTransform(msg); t && c->actor)
        {
            eRefMsg setRot("setRot", const_cast<eTransform*>(t));
            c->actor->vhandler(&setRot);
            c->actor->vhandler(&setRot);
        }
        // _posRotYaw is an argument passed through a member: makeCut reaches
        // recomputeOptimalOrigin, which lets this yaw outrank the strafe target's and the forced
        // one. It must be unset again afterwards, or later cuts would keep using it.
        c->_posRotYaw = yaw ? c->_yawOffset : 0.0f;
        c->makeCut();
        c->_posRotYaw = kCameraUnset;
    }
    else if (msg->equals("setCameraYawOffset"))
    {
        float v = 0.0f;
        // A message that carries no number leaves the old offset in force. The offset itself is
        // used by setPosRotCameraYaw, not by the running camera.
        if (eGetMessageNumber(msg, v))
            c->_yawOffset = v;
    }
    else
        return eCameraTarget::handler(self, msg);
    return 1;
}

// ---------------------------------------------------------------------------
// Life

void eFollowCameraCtrl::begin(Actor* a, State* s)
{
    eCameraTarget::begin(a, s);
    // _perspFov keeps the normal field of view for the whole life of the controller: the
    // subjective view blends away from it, and leaving that view or restarting goes back to it.
    _perspFov = _fov = fov.computeValue();
    _throwRNode = nullptr;
    // The node is looked up only when the actor has a collision box. If it stays null, canTrace
    // lets any blend through without a trace.
    if (a && a->getALBox())
        _throwRNode = a->getChild(eString("+throwR"));
    const int strafe = findGadgetIndex(a, &eStrafeTarget::_TypeInfo);
    // The strafe target belongs to the actor and the pad gadget to the state. Both are plain
    // pointers looked up once here and dropped in end, so they must not be used outside that span.
    _strafeTarget = strafe >= 0 ? static_cast<eStrafeTarget*>(a->gadgets[strafe].get()) : nullptr;
    Gadget* pad = s ? findGadget(s, &ePadGadget::_TypeInfo) : nullptr;
    _pad = static_cast<ePadGadget*>(pad);
}

void eFollowCameraCtrl::end(Actor* a, State* s)
{
    // The controller takes itself off the game camera before it clears its pointers and before the
    // base class ends, so the camera does not keep asking a controller that has stopped.
    if (_gameCamera && _gameCamera->getFollowCtrl() == this)
        _gameCamera->setFollowCtrl(nullptr, false, true);
    _gameCamera = nullptr;
    _strafeTarget = nullptr;
    _pad = nullptr;
    eCameraTarget::end(a, s);
}

void eFollowCameraCtrl::restart()
{
    // Puts runtime state back to its start values while script settings such as the default R and
    // H stay. The blendable values are restarted on the current scene's clock, or with a null
    // clock when there is no scene.
    _currentR = _defaultOptimalR;
    _currentH = _defaultOptimalH;
    _optimalROverride = _optimalHOverride = kCameraUnset;
    _rhBlendPending = false;
    eAnimate* clock = nullptr;
    if (eScene* scene = eScene::current())
        clock = scene->getAnimate();
    secondTargetInfluence.restart(clock);
    rStep.restart(clock);
    hStep.restart(clock);
    yawStep.restart(clock);
    fov.restart(clock);
    eCameraTarget::restart();
    _targetRot = eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    _zone = _prevZone = nullptr;
    _zoneTransform = _prevZoneTransform = nullptr;
    _svEnabled = false;
    _behindTime = _behindDuration = -1.0f;
    _requestAutoYR = false;
    _collisionFrames = 0;
    _collisionsEnabled = true;
    _secondTargetActive = _inNoCollideZone = _disableZBlendOnce = _wasUpdated = _frozenByMsg = false;
    _turningBehind = _zLocked = false;
    _autoYRTime = 9999.0f;
    _autoYRAngle = 0.0f;
    _yawOffset = 0.0f;
    _posRotYaw = kCameraUnset;
    _fov = _perspFov;
    _testDistVel = 0.0f;
    _testDist = 350.0f;
    // The quiet form resets the subjective view's fields without sending endSubjectiveView or
    // touching the actor's visibility or the binoculars.
    svReset(true);
}

// Finds the game camera of the viewport that shows this actor and installs the controller there.
// With schedule false the camera is asked to switch immediately, as the negated argument shows. In
// a network match the call returns quietly when the actor is not the one seen by the local player.
void eFollowCameraCtrl::makeCurrent(bool schedule)
{
    if (!actor)
        return;
    const int viewport = theMPGame.convertActorNameToMPViewportIndex(actor);
    int slotIndex = viewport;
    if (theMPGame.activeViewport >= 0)
    {
        // In a network match each console drives only its own player's
        // camera.
        const auto local = eApplication::_NetHooks.localClientIndex;
        slotIndex = local ? local() : -1;
        if (slotIndex < 0 || viewport < 0)
            return;
        // The local player's avatar names the viewport it sees through.
        const auto avatar = eMPGame::_Hooks.playerAvatar;
        // The viewport is in the low byte of the hook's answer. Without the hook the first
        // viewport is assumed.
        const int seen = avatar ? (avatar(slotIndex) & 0xFF) : 0;
        if (seen != viewport)
            return;
    }
    // Outside a network match an actor without a viewport of its own falls back to the first one.
    if (slotIndex < 0)
        slotIndex = 0;
    eObserver* o = slotIndex < theMPGame.numViewports ? theMPGame.getObserver(slotIndex) : nullptr;
    if (!o || !o->instanceOf(&eGameCamera::_TypeInfo))
        error("eGameCamera not found.");
    _gameCamera = static_cast<eGameCamera*>(o);
    _gameCamera->setFollowCtrl(this, !schedule, _allowRedundantChanges);
}

eObject* eFollowCameraCtrl::queryInterface(const eTypeInfo* type)
{
    return type == &eCameraTarget::_TypeInfo ? this : nullptr;
}

// ---------------------------------------------------------------------------
// Geometry

float eFollowCameraCtrl::getOptimalR()
{
    // The override is compared with the unset marker exactly, so any other number counts as an
    // override, zero and negative ones included.
    return _optimalROverride != kCameraUnset ? _optimalROverride : _defaultOptimalR;
}

float eFollowCameraCtrl::getOptimalH()
{
    return _optimalHOverride != kCameraUnset ? _optimalHOverride : _defaultOptimalH;
}

// R is horizontal and H is measured from the target, so the look-at height comes off H before the
// two are combined. With R 280, H 180 and a look-at height of 0 the distance is about 332.9, and
// getOptimalPitch gives about 32.7 degrees.
float eFollowCameraCtrl::getTargetDist()
{
    const float r = getOptimalR(), h = getOptimalH() - _lookAtH;
    return std::sqrt(r * r + h * h);
}

float eFollowCameraCtrl::getOptimalPitch()
{
    return std::atan2(getOptimalH() - _lookAtH, getOptimalR());
}

float eFollowCameraCtrl::computeCurrentDist() const
{
    const float h = _currentH - _lookAtH;
    return std::sqrt(_currentR * _currentR + h * h);
}

// Close to the target the bounding sphere's centre slides down to the look-at height. At a
// distance of 150 or more it sits at its full offset; at 75 it is halfway between the two.
// getSphBoundRadius shrinks by the same factor.
float eFollowCameraCtrl::getSphBoundOffset()
{
    const float k = std::fmin(computeCurrentDist() / 150.0f, 1.0f);
    return _lookAtH + k * (_sphBoundOffset - _lookAtH);
}

float eFollowCameraCtrl::getSphBoundRadius()
{
    // Once the subjective view is more than a tenth of the way in, a negative radius is answered
    // in place of a size.
    if (_svRatio < 0.9f)
        return -1.0f;
    return std::fmin(computeCurrentDist() / 150.0f, 1.0f) * _sphBoundRadius;
}

// The answer matches what yawByStick will accept, in that a zone with a direction hint owns the
// yaw and blocks the stick.
bool eFollowCameraCtrl::canSteerX(bool on)
{
    return on && _rsActive && _rsXDegsPerFrame != 0.0f && !hasDirectionHint();
}

bool eFollowCameraCtrl::canSteerY(bool on)
{
    return on && _rsActive && _rsYDegsPerFrame != 0.0f;
}

bool eFollowCameraCtrl::canShowIcon(bool on)
{
    // A state without a pad gadget has its steering enabled.
    if (_pad && _pad->steeringDisabled)
        return false;
    return on ? _rsCanShowIcon : true;
}

// _fov is held in degrees and answered in radians. When it is meant as the horizontal angle it is
// converted with the viewport's aspect times the window's, and 4:3 stands in when no window hook
// is installed.
float eFollowCameraCtrl::getFovYAngle()
{
    const float f = _fov * kDegToRad;
    if (!_useFovX)
        return f;
    const float window = eObserver::_Hooks.windowAspect ? eObserver::_Hooks.windowAspect() : 4.0f / 3.0f;
    return computeFovYFromFovX(f, eMPGame::getAspect() * window);
}

eStrafeTarget* eFollowCameraCtrl::activeStrafeTarget() const
{
    return _strafeTarget && _strafeTarget->isActive() ? _strafeTarget : nullptr;
}

// Callers in this class pass the target position, not the camera's eye, so the dummy target lifts
// the point from the actor's origin to target height. The ceiling limit leaves room for _cdrOffset
// plus 5. The actor's own height is applied last and wins: with a ceiling at 300 and an offset of
// 120 the limit is 175, but an actor standing at 200 keeps the point at 200.
ePoint3 eFollowCameraCtrl::getCDRTargetPt(const ePoint3& eye)
{
    ePoint3 p = _actorPos;
    if (_useDummyTargetForResponse && p.z < eye.z)
        p.z = eye.z;
    if (_isFixedPivotPt)
        p.z = _tracePoint.z;
    if (_hasCeiling)
    {
        const float limit = _ceilingPoint.z - 5.0f - _cdrOffset;
        if (p.z > limit)
            p.z = limit;
        if (p.z < _actorPos.z)
            p.z = _actorPos.z;
    }
    return p;
}

// Yaw here is atan2(x, y), so 0 lies along +y, the back axis. The difference is wrapped before it
// is capped, which makes the turn take the short way: from 170 to -170 degrees the raw -340
// becomes 20, and a cap of 15 turns by 15. The signed turn made is answered; the length and height
// of los are kept.
float eFollowCameraCtrl::rotateLOS(ePoint3& los, float yaw, float maxStep)
{
    const float current = std::atan2(los.x, los.y);
    if (yaw > kPi)
        yaw -= 2.0f * kPi;
    float d = wrapAngle(yaw - current);
    if (d > maxStep)
        d = maxStep;
    if (d < -maxStep)
        d = -maxStep;
    if (d == 0.0f)
        return 0.0f;
    rotateZ(los, los, d);
    return d;
}

// Caps the horizontal turn from d to los at 5 degrees per time unit. It mixes the two vectors by
// limit / angle and makes the result a unit vector, so both should come in as unit vectors. With
// dt 1 and 20 degrees between them the weight is 0.25, which approximates the 5 degree turn rather
// than hitting it exactly.
void eFollowCameraCtrl::applyRotationLimits(ePoint3& los, const ePoint3& d, float dt)
{
    const float limit = 5.0f * kDegToRad * dt;
    const float angle = computeAngle2D(los, d);
    if (angle > limit)
    {
        ePoint3 v = d + (los - d) * (limit / angle);
        ePoint3_unify(v);
        los = v;
    }
}

// ---------------------------------------------------------------------------
// Zones

bool eFollowCameraCtrl::hasDirectionHint() const
{
    return _zone && _zone->hintMode != 0;
}

// _zoneInterpTotal says what the zone blend is doing: positive while entering, negative while
// leaving, zero at rest. Here R and H overrides and the blend's clock are set;
// updateCameraZoneInterpRatio then advances it. A null packet means the camera left its zone.
void eFollowCameraCtrl::setCameraZonePacket(eCameraZonePacket* packet, eTransform* zoneParent)
{
    _prevZone = nullptr;
    _prevZoneTransform = nullptr;
    // Nothing to leave and nothing to enter, so a running R and H override set by script survives
    // the call.
    if (!packet && !_zone)
        return;
    _inNoCollideZone = zoneParent && std::strstr(zoneParent->getName().c_str(), CH_TOTAL_NO_COLLIDE_NAME) != nullptr;
    _rhBlendPending = true;
    if (packet)
    {
        _optimalROverride = packet->optimalR;
        _optimalHOverride = packet->optimalH;
    }
    else
        _optimalROverride = _optimalHOverride = kCameraUnset;
    if (_zone && packet)
    {
        // The old zone is remembered only if it steers the view and had finished blending in.
        // applyZoneDirection then uses its hint with the remaining share of the ratio.
        if (hasDirectionHint() && _zoneInterpTotal == 0.0f)
        {
            _prevZone = _zone;
            _prevZoneTransform = _zoneTransform;
        }
        if (packet == _zone && zoneParent == _zoneTransform)
        {
            _zoneInterpTotal = 30.0f;
            _zoneInterpTime = -_zoneInterpTime;
        }
        else
        {
            _zone = packet;
            _zoneTransform = zoneParent;
            _zoneInterpTotal = 30.0f;
            _zoneInterpTime = 0.0f;
        }
    }
    else if (_zone)
    {
        // _zone stays set while leaving, so its hint can fade out with the ratio.
        // updateCameraZoneInterpRatio clears it when the count from 30 has gone below zero.
        _zoneInterpTotal = -30.0f;
        _zoneInterpTime = 30.0f;
    }
    else
    {
        _zone = packet;
        _zoneTransform = zoneParent;
        _zoneInterpTotal = 30.0f;
        _zoneInterpTime = 0.0f;
    }
}

// Turns the blend's clock into an eased weight between 0 and 1. When leaving, both signs are
// turned round: 10 units after the start the time is 20 and the total -30, so the raw value is 20
// / 30. At rest the last weight is left as it stands.
void eFollowCameraCtrl::updateCameraZoneInterpRatio()
{
    float r = _zone ? 1.0f : 0.0f;
    if (_zoneInterpTotal > 0.0f)
    {
        _zoneInterpTime += _dt;
        if (_zoneInterpTime > _zoneInterpTotal)
        {
            _zoneInterpTotal = 0.0f;
            r = 1.0f;
        }
        else
            r = _zoneInterpTime / _zoneInterpTotal;
    }
    else if (_zoneInterpTotal < 0.0f)
    {
        _zoneInterpTime -= _dt;
        if (_zoneInterpTime < 0.0f)
        {
            _zoneInterpTotal = 0.0f;
            _zone = _prevZone = nullptr;
            _zoneTransform = _prevZoneTransform = nullptr;
            r = 0.0f;
        }
        else
            r = _zoneInterpTime / -_zoneInterpTotal;
    }
    else
        return;
    _zoneInterpRatio = ease(r, 0.5f, 0.5f);
}

// Takes a running blend to its end at once: a zone being left is dropped, a zone being entered
// gets its full weight. Cuts call this before they read _zone, so that a half-left zone does not
// supply R and H.
void eFollowCameraCtrl::finishPendingCameraZoneSettingsInterpolation()
{
    if (_zoneInterpTotal < 0.0f)
    {
        _zone = nullptr;
        _zoneTransform = nullptr;
    }
    _prevZone = nullptr;
    _prevZoneTransform = nullptr;
    _zoneInterpTime = _zoneInterpTotal = 0.0f;
    _zoneInterpRatio = _zone ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// Cuts and blends

ePoint3 eFollowCameraCtrl::recomputeOptimalOrigin()
{
    const eQuat actorRot = actor ? actor->worldSRP.rotation : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
    // Sources of yaw, strongest first: a pending position message, an active strafe target, then
    // the forced view yaw. A negative result means none applies, and _targetRot stays as the
    // caller left it.
    float yawDeg = _forceViewYaw;
    if (_posRotYaw != kCameraUnset)
        yawDeg = _posRotYaw;
    else if (activeStrafeTarget())
        yawDeg = 0.0f;
    if (yawDeg >= 0.0f)
    {
        // Whole even angle units: a multiple of 1/32768 of a turn.
        int units = eFloatToInt(yawDeg * (65536.0f / 360.0f));
        units &= ~1;
        const eQuat turn(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), units, true));
        _targetRot = turn * actorRot;
    }
    // _useTargetPitch caps the distance at 400, otherwise _targetDist caps it outside the
    // subjective view, so callers must set _targetDist beforehand. _svRatio then pulls the eye in,
    // down to the look-at point when the view is fully subjective.
    float d = std::fmax(getTargetDist(), 28.0f);
    if (_useTargetPitch)
        d = std::fmin(d, 400.0f);
    else if (!isInSubjectiveView())
        d = std::fmin(d, _targetDist);
    _currentDist = _svRatio * d;
    // The offset is built in the target's own frame: y runs backwards, z upwards, and the current
    // pitch splits the distance between them.
    const ePoint3 offset(0.0f, _currentDist * std::cos(_currentPitch),
                         _currentDist * std::sin(_currentPitch) + _lookAtH);
    eQuat rot = _targetRot;
    // While the subjective view is partly in, the base rotation leans towards the actor's own by
    // the same share of the blend time.
    if (_svInterpTime > 0.0f && _svInterpTotal > 0.0f)
        rot.slerp(_targetRot, actorRot, _svInterpTime / _svInterpTotal);
    // With target pitch the whole rotation applies, so the eye rises and falls as the target
    // tilts.
    if (_useTargetPitch)
        return getTargetPos() + rot * offset;
    // Only the turn about the vertical: the offset, which lies in the
    // back-up plane, goes along the horizontal back axis.
    ePoint3 b(0.0f, 1.0f, 0.0f);
    horizontalUnit(rot * BACK_VEC, b);
    return getTargetPos() + ePoint3(b.x * offset.y, b.y * offset.y, offset.z);
}

void eFollowCameraCtrl::resetCameraPosition()
{
    // Pitch and both distances must be set before recomputeOptimalOrigin, which reads them to
    // place the eye.
    _currentPitch = getOptimalPitch();
    _currentDist = _targetDist = getTargetDist();
    _dt = 1.0f;
    if (actor)
        _targetRot = actor->worldSRP.rotation;
    _eye = recomputeOptimalOrigin();
}

// Drops lag, blends and the subjective view and puts the eye in its ideal place, without regard to
// collision; makeCut adds that. The order matters: the target is reset before its position is
// stored, and the zone blend is finished before _zone chooses R and H.
void eFollowCameraCtrl::cut()
{
    _dt = 1.0f;
    resetTargetCT();
    finishPendingCameraZoneSettingsInterpolation();
    if (actor)
        _targetRot = actor->worldSRP.rotation;
    // With the previous target equal to the present one, the next update sees no movement and does
    // not drag the eye across the cut.
    _prevTargetPos = getTargetPos();
    if (_zone)
    {
        _currentH = _optimalHOverride = _zone->optimalH;
        _currentR = _optimalROverride = _zone->optimalR;
    }
    else
    {
        _currentH = _defaultOptimalH;
        _currentR = _defaultOptimalR;
        _optimalROverride = _optimalHOverride = kCameraUnset;
    }
    _rhBlendPending = false;
    // Must come before the eye is placed, because it puts _svRatio back to 1 and so restores the
    // full distance. It is the loud form: actor, binoculars and script learn that the subjective
    // view is over.
    svReset(false);
    resetCameraPosition();
}

// Hard cut: places the eye, lets the collision response correct it and restarts the smoothing from
// there. A frozen camera keeps its eye, yet the filter and the spring state still restart, so
// nothing glides in from an earlier position.
void eFollowCameraCtrl::makeCut()
{
    updatePosRotALBox();
    if (!(_isFrozen || _frozenByMsg))
    {
        finishPendingCameraZoneSettingsInterpolation();
        cut();
        boxAroundActor();
        const ePoint3 T = getTargetPos();
        const ePoint3 K = getCDRTargetPt(T);
        _response.restart();
        if (_useCollision && _collisionsEnabled && !_inNoCollideZone)
        {
            // Three passes from rest: each starts where the one before left
            // the eye, so a turn and a pull-in can both apply.
            for (int pass = 0; pass < 3; ++pass)
                _eye = responsePass(_response, _eye, K, pass == 0, -1.0f);
            // The corrected eye becomes the current orbit. Otherwise the next update would fit the
            // line of sight back to the uncorrected R and H.
            _currentH = _eye.z - T.z;
            _currentR = length2D(_eye - T);
        }
        _prevCdrTarget = K;
    }
    _finalEye = _eye;
    _viewerFilter.restart(_finalEye);
    _responder.restart();
    _zLocked = false;
    _closeLift = 0.0f;
    _liftActorPos = actor ? actor->worldSRP.position : ePoint3(0.0f);
    _forceCameraBehind = false;
    _testRot = _targetRot;
    _testAngVel = _testSpringVel = _testSpringPos = _smooth = 0.0f;
    _testDist = 350.0f;
    _testDistVel = 0.0f;
}

// Compares squared lengths, since norm() is the square of the length. A distance of exactly d
// counts as too far. The root is taken only for the log line.
bool eFollowCameraCtrl::isDistLT(const ePoint3& a, const ePoint3& b, float d)
{
    if ((a - b).norm() < d * d)
        return true;
    dprintf("using makeCut(): NOT isDistLT(%g), dist = %g\n", double(d), double((a - b).length()));
    return false;
}

// Makes the game camera's collision box a cube around the actor that reaches as far as the eye. It
// reads _eye, so the eye must be set before the box is used in a response.
void eFollowCameraCtrl::boxAroundActor()
{
    if (!_gameCamera || !actor)
        return;
    if (eALBox* box = _gameCamera->getALBox())
    {
        const ePoint3 a = actor->worldSRP.position;
        const float r = dist(_eye, a);
        box->set(a - ePoint3(r), a + ePoint3(r));
    }
}

// Runs the collision response for a motionless camera: the same eye and the same target are passed
// as both the new and the previous ones, with a time step of 0 and the subjective view off.
// Answers where the response leaves the eye.
ePoint3 eFollowCameraCtrl::responsePass(eCameraResponseContext& rc, const ePoint3& eye, const ePoint3& target,
                                        bool steered, float wanted)
{
    ePoint3 out = eye;
    eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
    rc.cdr(out, eye, eye, target, target, box, _cdrOffset, steered, _skipWater, wanted, false, 0.0f);
    return out;
}

// Tests a place by letting the response act on it: a shift of less than 1 unit passes. As a side
// effect _eye becomes the tested point, because boxAroundActor sizes the box from it. makeBlend
// overwrites _eye afterwards on either path.
bool eFollowCameraCtrl::isSafe(const ePoint3& e)
{
    _response.restart();
    _eye = e;
    const ePoint3 K = getCDRTargetPt(getTargetPos());
    boxAroundActor();
    const ePoint3 moved = responsePass(_response, e, K, false, -1.0f);
    const float d2 = (moved - e).norm();
    if (d2 < 1.0f)
        return true;
    dprintf("using makeCut(): NOT isSafe, response dist = %g\n", double(std::sqrt(d2)));
    return false;
}

bool eFollowCameraCtrl::canTrace(const ePoint3& a, const ePoint3& b)
{
    if (!_throwRNode)
        return true;
    eALBox* box = _throwRNode->getALBox();
    if (!box)
        return true;
    // Geometry flagged 0x08, 0x10 or 0x20 is invisible to this trace.
    eClosestDistanceTracer tracer(0x38);
    if (tracer.test(box, a, b))
        return true;
    dprintf("using makeCut(): NOT canTrace\n");
    return false;
}

// Tries to glide from the camera's present place to the ideal orbit, and answers false when it had
// to cut instead. The new eye keeps the camera's current side of the target and takes the optimal
// R and H. A frozen camera answers true and stays put.
bool eFollowCameraCtrl::makeBlend()
{
    if (_isFrozen || _frozenByMsg)
    {
        _forceCameraBehind = false;
        return true;
    }
    updatePosRotALBox();
    _dt = 1.0f;
    finishPendingCameraZoneSettingsInterpolation();
    svReset(false);
    const ePoint3 T = getTargetPos();
    _prevTargetPos = T;
    _prevCdrTarget = getCDRTargetPt(T);
    const ePoint3 C = _gameCamera ? _gameCamera->localSRP.position : _eye;
    if (actor)
        _targetRot = actor->worldSRP.rotation;
    if (_gameCamera)
    {
        // A view looking down has a negative z, which the minus sign turns into a positive pitch,
        // the sense used for an eye above its target.
        const ePoint3 v = _gameCamera->dir;
        _currentPitch = -std::atan2(v.z, length2D(v));
    }
    _currentDist = _targetDist = (C - T).length();
    ePoint3 h(0.0f, 1.0f, 0.0f);
    horizontalUnit(C - T, h);
    const float R = getOptimalR(), H = getOptimalH();
    const ePoint3 E = T + ePoint3(h.x * R, h.y * R, H);
    _currentH = H;
    _currentR = R;
    // The tests run in this order and stop at the first failure, so the collision response is not
    // run for a goal 1024 or more away.
    if (isDistLT(E, C, 1024.0f) && isSafe(E) && canTrace(E, C))
    {
        _eye = E;
        // The raw eye jumps to the goal while the filter starts from the old camera position. The
        // visible glide is the filter closing that gap.
        _finalEye = C;
        _viewerFilter.restart(C);
        _zLocked = false;
        _forceCameraBehind = false;
        return true;
    }
    makeCut();
    return false;
}

// ---------------------------------------------------------------------------
// Subjective view

bool eFollowCameraCtrl::isSubjectiveViewPossible()
{
    return _svEnabled && !_secondTargetActive && !(_gameCamera && _gameCamera->hasSlaveCamera());
}

void eFollowCameraCtrl::setActorShown(bool shown)
{
    // The binoculars hide the actor in its own player's view only; without
    // them the actor's own node is hidden.
    if (_svBinoculars)
    {
        if (shown)
            _svBinoculars->showActor();
        else
            _svBinoculars->hideActor();
    }
    else if (actor)
        actor->setVisible(shown);
    _svActorShown = shown;
}

// Gives the actor a pure turn about the vertical, so any pitch or roll it had is lost. A direction
// without a horizontal part is ignored. For (1, 0, 0) the yaw is -90 degrees, or -16384 units;
// both signs are tried, and the one whose forward axis has the larger dot product with dir is
// kept.
void eFollowCameraCtrl::faceDirection(const ePoint3& dir)
{
    if (!actor || length2D(dir) <= 0.0f)
        return;
    // The actor's forward axis is its local -y; the turn is whole even
    // angle units, whichever way round the axis-angle form counts them.
    const float yaw = std::atan2(-dir.x, -dir.y);
    int units = eFloatToInt(yaw * (65536.0f / (2.0f * kPi)));
    units &= ~1;
    eQuat q(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), units, true));
    const eQuat q2(eAxisAngle(ePoint3(0.0f, 0.0f, 1.0f), -units, true));
    const ePoint3 fwd(0.0f, -1.0f, 0.0f);
    if ((q2 * fwd) % dir > (q * fwd) % dir)
        q = q2;
    actor->localSRP.rotation = q;
    actor->worldSRP.rotation = q;
}

// Order counts in the loud form: the flags say what still has to be undone, so actor, binoculars
// and field of view are restored before the flags are reset below.
void eFollowCameraCtrl::svReset(bool quiet)
{
    if (!quiet)
    {
        if (_svInterpTime != 0.0f && actor)
            sendv(actor, "endSubjectiveView");
        if (!_svActorShown)
            setActorShown(true);
        if (_svBinocularsShown)
        {
            if (_svBinoculars)
                _svBinoculars->disable();
            _fov = _perspFov;
        }
    }
    _svInterpTime = 0.0f;
    _svActorShown = true;
    _svBinocularsShown = false;
    _svRatio = 1.0f;
}

// Moves the blend clock up towards _svInterpTotal or back to 0 and fires events as it crosses
// marks. With the default 30 and 15 and a dt of 1, the actor is hidden at 16 on the way in; on the
// way out the binoculars go at 19 and the actor returns at 2. applyLookAtPoint passes false, which
// lets the view fade out but not begin.
void eFollowCameraCtrl::svUpdate(bool enteringAllowed)
{
    if (_dt == 0.0f)
        return;
    const bool wanted = enteringAllowed && _forceSubjectiveView && isSubjectiveViewPossible();
    if (wanted)
    {
        // A clock at exactly 0 means a fresh entry, so pitch and field of view start over. Coming
        // back in halfway through an exit keeps them and sends no second beginSubjectiveView.
        if (_svInterpTime == 0.0f)
        {
            _svPitch = 0.0f;
            _svFov = _initialSubjectiveViewFov > 0.0f ? _initialSubjectiveViewFov : _perspFov;
            if (actor)
                sendv(actor, "beginSubjectiveView");
        }
        _svInterpTime = std::fmin(_svInterpTime + _dt, _svInterpTotal);
        if (_svInterpTime > _svToggleTime)
        {
            if (_svActorShown)
                setActorShown(false);
            if (!_svBinocularsShown && _svBinoculars)
            {
                _svBinoculars->show();
                _svBinocularsShown = true;
            }
        }
    }
    else if (_svInterpTime > 0.0f)
    {
        _svInterpTime = std::fmax(_svInterpTime - _dt, 0.0f);
        if (_svInterpTime == 0.0f)
        {
            if (actor)
                sendv(actor, "endSubjectiveView");
            _fov = _perspFov;
            if (_svBinoculars)
                _svBinoculars->disable();
        }
        if (_svInterpTime < 20.0f && _svBinocularsShown)
        {
            if (_svBinoculars)
                _svBinoculars->hide();
            _svBinocularsShown = false;
        }
        if (_svInterpTime < 3.0f && !_svActorShown)
        {
            setActorShown(true);
            // A view almost straight up or down gives no dependable heading, so the actor then
            // keeps the one it had.
            if (_gameCamera && std::fabs(_gameCamera->dir.z) < 0.9999f)
                faceDirection(_gameCamera->dir);
        }
    }
    // The total can be set by script, so a value of zero or less is replaced before the division.
    // _svRatio is 1 in the normal view and 0 when fully subjective.
    const float total = _svInterpTotal > 0.0f ? _svInterpTotal : 1.0f;
    _svRatio = 1.0f - ease(_svInterpTime / total, 0.2f * _svEaseFrom, 0.2f * _svEaseTo);
}

// ---------------------------------------------------------------------------
// The frame

void eFollowCameraCtrl::update(eAnimate*)
{
    // In a network game the server turns a player seen in subjective view
    // to where that player's own camera looks.
    if (!actor || !_forceSubjectiveView || !theMPGame.isMPServer())
        return;
    if (eObserver* o = theMPGame.getObserverByActor(actor))
        faceDirection(o->dir);
}

void eFollowCameraCtrl::eval(float dt)
{
    if (_isFrozen || _frozenByMsg)
        return;
    update(dt);
    // The filter works on a copy. _eye stays unfiltered because the next update measures movement
    // and collision from it; feeding the smoothed point back would add lag upon lag.
    _finalEye = _eye;
    if (!_disableViewerFilter)
        _viewerFilter.filter(_finalEye, _finalEye, getTargetPos() + ePoint3(0.0f, 0.0f, _lookAtH), dt, _turningBehind);
    if (_gameCamera)
        _gameCamera->localSRP.position = _finalEye;
    if (eisKeyToggled(0x29) && actor)
        glePrintf("[%s] %s [%s]", getType()->name, actor->getName().c_str(), getName().c_str());
}

// What the steps of one update hand on to each other.
struct eFollowCameraCtrl::Step
{
    float dt = 0.0f;
    // Set by use of the pitch or yaw stick, by the subjective view and by a running turn behind
    // the target. It goes to the collision response and keeps a pull-in from requesting an
    // automatic yaw return.
    bool steered = false;
    // The collision switch and a full-weight second target's yaw.
    bool collide = false;
    // Holds a yaw only while haveSecondYaw is true.
    float secondYaw = 0.0f;
    bool haveSecondYaw = false;
    bool pitchBlocked = false;
    // The stick, and the pitch limits in radians.
    float zoom = 0.0f, yawRate = 0.0f, pitchRate = 0.0f, lo = 0.0f, hi = 0.0f;
    bool inSV = false; // in the subjective view
    // The target, the line of sight from it, the target's move since the
    // last update, the eye's offset from where the target was, and the
    // point the collision response keeps the eye towards.
    ePoint3 T, los, move, fromPrev, C;
    // The direction mode.
    float viewYaw = 0.0f, ys = 0.0f;
    bool keep = false;
    eStrafeTarget* strafe = nullptr;
};

void eFollowCameraCtrl::update(float dt)
{
    // Set even if the precipice lock returns early, so that applyLookAtPoint does not advance the
    // subjective view by itself in a frame that was updated.
    _wasUpdated = true;
    if (holdAtPrecipice())
        return;
    // The zone blend and svUpdate read _dt rather than a parameter, so it has to be stored before
    // either runs.
    _dt = dt;
    updateCameraZoneInterpRatio();
    boxAroundActor();
    svUpdate(true);
    blendToOptimalRH(dt);

    Step st;
    st.dt = dt;
    chooseCollision(st);
    readStick(st);
    orbitAndZoom(st);
    _svPitch += st.pitchRate * dt;
    st.T = getTargetPos();
    // May raise _eye, so it must run before the line of sight and fromPrev are taken from the eye.
    liftWithActor();
    st.los = _eye - st.T;
    st.move = st.T - _prevTargetPos;
    chooseDirectionMode(st);
    st.fromPrev = _eye - _prevTargetPos;
    keepSide(st);
    lagLineOfSight(st);
    propagateBack(st);
    fitLineOfSight(st);
    turnBehind(st);
    yawByStick(st);
    returnYaw(st);
    applyDirectionSources(st);
    applyLimitToLOS(st.los);
    const ePoint3 eye = keepOutOfScenery(st);
    // The old eye, target and response point are replaced only now, because keepOutOfScenery needs
    // them as the start of this frame's movement.
    _prevCdrTarget = st.C;
    _prevTargetPos = st.T;
    _eye = eye;
    updateFov(st.zoom);

    if (eisKeyToggled(0x29))
    {
        glePrintf("cR: %.2f, cH: %.2f, targetDist: %.2f", _currentR, _currentH, getTargetDist());
        glePrintf("oR: %.2f, oH: %.2f", getOptimalR(), getOptimalH());
        glePrintf("eye at (%7.2f, %7.2f, %7.2f)", _eye.x, _eye.y, _eye.z);
    }
}

// Precipice lock: the eye waits while the target falls far below.
bool eFollowCameraCtrl::holdAtPrecipice()
{
    // Holds while the eye is more than _precipiceZLimit above the actor and there is no floor, or
    // a nearly vertical one. The target position is stored once, at the start, and
    // applyLookAtPoint keeps looking at its x and y while the height still follows.
    if (_allowZLocking && _eye.z - _actorPos.z > _precipiceZLimit &&
        (!_hasFloor || std::fabs(_floorNormal.z) < precipiceAngleLimit))
    {
        if (!_zLocked)
        {
            _zLockTargetPos = getTargetPos();
            _zLocked = true;
        }
        return true;
    }
    _zLocked = false;
    return false;
}

// R and H move to the optimal values.
void eFollowCameraCtrl::blendToOptimalRH(float dt)
{
    // An automatic yaw return also drives R and H, though it does not set the flag. With the usual
    // step of 6 per time unit, R goes from 180 to 280 in 17 steps of dt 1, the last one shortened.
    if (_rhBlendPending || _autoYRAngle != 0.0f)
    {
        const float R = getOptimalR(), H = getOptimalH();
        _currentR = moveTowards(_currentR, R, rStep.computeValue() * dt);
        _currentH = moveTowards(_currentH, H, hStep.computeValue() * dt);
        if (_currentR == R && _currentH == H)
            _rhBlendPending = false;
    }
}

// Collision switch. A full-weight second target fixes the view's yaw; one
// that does without collision also holds the pitch stick.
void eFollowCameraCtrl::chooseCollision(Step& st)
{
    st.collide = _useCollision && _collisionsEnabled && !_inNoCollideZone;
    bool secondCollides = true;
    // secondCollides is written only when such a target is found, so its start value of true keeps
    // the collision on otherwise.
    st.haveSecondYaw = findSecondTargetYaw(st.secondYaw, secondCollides);
    st.pitchBlocked = st.haveSecondYaw && !secondCollides;
    if (st.pitchBlocked)
        st.collide = false;
}

// The stick, slowed in the subjective view as its field of view narrows.
void eFollowCameraCtrl::readStick(Step& st)
{
    const float x = _gameCamera ? _gameCamera->steerX : 0.0f;
    const float y = _gameCamera ? _gameCamera->steerY : 0.0f;
    st.zoom = _gameCamera ? _gameCamera->steerZoom : 0.0f;
    st.inSV = isInSubjectiveView();
    if (st.inSV)
        st.steered = true;
    // The factor is 1 at 75 degrees and falls to about 0.07 at 5 degrees, so a zoomed view turns
    // at a matching pace. Both rates are in degrees per time unit, while the limits below are in
    // radians.
    const float k = st.inSV ? std::sin(0.5f * _svFov * kDegToRad) / std::sin(37.5f * kDegToRad) : 1.0f;
    st.yawRate = x * _rsXDegsPerFrame * k;
    st.pitchRate = y * _rsYDegsPerFrame * k;
    st.lo = _rsYMinPitch * kDegToRad;
    st.hi = _rsYMaxPitch * kDegToRad;
    // A maximum of exactly 20 acts as a switch: the upper limit becomes 0, level with the look-at
    // height, and keepOutOfScenery leaves out its extra lift.
    if (_rsYMaxPitch == 20.0f)
        st.hi = 0.0f;
}

// Orbit and zoom.
void eFollowCameraCtrl::orbitAndZoom(Step& st)
{
    if (!_rsActive || _rhBlendPending || st.inSV)
        return;
    const float dt = st.dt;
    if (_rsYActive && !st.pitchBlocked && st.pitchRate != 0.0f)
    {
        // Pitch moves the eye along an arc of constant distance, so R and H change together. From
        // R 280 and H 180, with a look-at height of 0, one degree up gives about 276.8 and 184.9.
        const float dh = _currentH - _lookAtH;
        const float d = std::sqrt(_currentR * _currentR + dh * dh);
        const float p = std::atan2(dh, _currentR);
        float np = p + st.pitchRate * dt * kDegToRad;
        bool moves = false;
        // Movement is allowed only while the pitch is inside the limit it heads for. A view
        // already beyond a limit is not pulled back, but it can be steered back.
        if (st.pitchRate < 0.0f && p > st.lo)
        {
            moves = true;
            np = np < st.lo ? st.lo : np;
        }
        else if (st.pitchRate > 0.0f && p < st.hi)
        {
            moves = true;
            np = np > st.hi ? st.hi : np;
        }
        if (moves)
        {
            const float oldH = _currentH;
            _currentR = d * std::cos(np);
            _currentH = _lookAtH + d * std::sin(np);
            if (_currentH != oldH)
                st.steered = true;
        }
    }
    // Zoom keeps the pitch and changes the distance by 4 per time unit at full stick value 1, with
    // 20 as the least distance.
    if (st.zoom != 0.0f)
    {
        const float dh = _currentH - _lookAtH;
        const float p = std::atan2(dh, _currentR);
        float d = std::sqrt(_currentR * _currentR + dh * dh) + 4.0f * st.zoom * dt;
        d = d < 20.0f ? 20.0f : d;
        _currentR = d * std::cos(p);
        _currentH = _lookAtH + d * std::sin(p);
    }
}

// The eye lifted with an actor that rises close by.
void eFollowCameraCtrl::liftWithActor()
{
    if (!actor)
        return;
    const ePoint3 A = actor->worldSRP.position;
    const ePoint3 V = ePoint3(A.x, A.y, A.z + _lookAtH) - _eye;
    const float v2 = length2D(V);
    // Applies only when the eye is within 60 of the actor's look-at point and not exactly above or
    // below it. A sinking actor does not pull the eye down.
    if (v2 > 0.0f && v2 < 60.0f && V.length() < 60.0f)
    {
        const float rise = A.z - _liftActorPos.z;
        if (rise > 0.0f)
        {
            _eye.z += rise;
            _currentH += rise;
        }
    }
    // Renewed even when nothing was lifted. Otherwise an actor that climbed far from the eye would
    // pass on the whole climb at once on coming near.
    _liftActorPos = A;
}

// Direction mode: a strafe target's, or the front view's yaw and step.
void eFollowCameraCtrl::chooseDirectionMode(Step& st)
{
    st.strafe = activeStrafeTarget();
    if (st.strafe)
    {
        st.viewYaw = 0.0f;
        st.keep = true;
        st.ys = 15.0f;
        return;
    }
    st.viewYaw = _forceViewYaw;
    st.keep = _keepDirection;
    st.ys = yawStep.computeValue();
    // A yaw of -1 with a step of 0 is the resting state and passes silently. Other negative yaws
    // are reported, and the values are used all the same.
    if (st.viewYaw < 0.0f && !(st.viewYaw == -1.0f && st.ys == 0.0f))
    {
        dcolorRed();
        dprintf("WARNING: please specify non-negative frontViewYaw(%.1f) for nonzero yawStep(%.1f)\n",
                double(st.viewYaw), double(st.ys));
        dcolorNormal();
    }
}

// Keep direction: the eye stays on the side it was on.
void eFollowCameraCtrl::keepSide(Step& st)
{
    if (!st.keep || _secondTargetActive)
        return;
    // Replaces the horizontal part of the line of sight by the offset the eye had from the
    // previous target, so the eye travels along with the target instead of swinging round. The
    // longer of the two lengths is kept, and the height is not touched. _secondTargetActive still
    // holds the last update's answer here.
    const float oldLen = length2D(st.los);
    ePoint3 h(st.fromPrev.x, st.fromPrev.y, 0.0f);
    const float hl = length2D(h);
    if (oldLen > hl && hl > 0.0f)
        h = h * (oldLen / hl);
    st.los.x = h.x;
    st.los.y = h.y;
}

// Lag: the line of sight turns from where the eye was.
void eFollowCameraCtrl::lagLineOfSight(Step& st)
{
    ePoint3& los = st.los;
    ePoint3 d = st.fromPrev;
    ePoint3_unify(d);
    float len = los.length();
    const float l2 = length2D(los);
    // Tests the new pitch against the stick limits. Outside them the new direction is kept with
    // the old length; inside, the new yaw and length are combined with the old pitch, so movement
    // of the target does not tilt the view.
    const bool outside = los.z > 0.0f ? los.z > l2 * std::tan(st.hi) : los.z < l2 * std::tan(st.lo);
    if (outside)
    {
        ePoint3_unify(los);
        len = st.fromPrev.length();
    }
    else
    {
        ePoint3 h;
        if (horizontalUnit(los, h))
        {
            // The horizontal part that goes with d.z in a unit vector. The fmax guards the root
            // when rounding takes d.z slightly beyond 1.
            const float c = std::sqrt(std::fmax(0.0f, 1.0f - d.z * d.z));
            los = ePoint3(h.x * c, h.y * c, d.z);
        }
        else
            ePoint3_unify(los);
    }
    // los must be a unit vector at this point, as the limiter mixes it with the unit vector d. The
    // length goes back on afterwards.
    applyRotationLimits(los, d, st.dt);
    los = los * len;
}

// Back propagation: the eye dragged along regains its distance.
void eFollowCameraCtrl::propagateBack(Step& st)
{
    const bool pitchIdle = st.pitchRate == 0.0f || !_rsActive || !_rsYActive;
    if (!_backPropagation || _rhBlendPending || !(st.move.norm() > 0.0f) || !pitchIdle)
        return;
    // Compares the horizontal distance before and after the target moved. With R 200 of an optimal
    // 280 and a gain of 10, R becomes 210; H 220 over an optimal 180 shrinks to 180 + 40 * 200 /
    // 210, about 218. A shrinking distance takes only an R above the optimum down, and stops
    // there.
    const float oldLen = length2D(st.fromPrev);
    const float newLen = length2D(st.los);
    const float delta = newLen - oldLen;
    const float R = getOptimalR(), H = getOptimalH();
    if (delta > 0.0f)
    {
        if (_currentR < R)
            _currentR = std::fmin(_currentR + delta, R);
        if (newLen > 0.0f)
            _currentH = H + (_currentH - H) * oldLen / newLen;
    }
    else if (_currentR > R)
        _currentR = std::fmax(_currentR + delta, R);
}

// The line of sight takes exactly R and H.
void eFollowCameraCtrl::fitLineOfSight(Step& st)
{
    ePoint3& los = st.los;
    // Small differences are left alone, so rounding does not rewrite the vector each frame. An eye
    // straight above the target has no horizontal direction to scale, and its line of sight stays
    // unchanged.
    if (std::fabs(los.z - _currentH) >= 0.0001f || std::fabs(length2D(los) - _currentR) >= 0.0001f)
    {
        ePoint3 h;
        if (horizontalUnit(los, h))
            los = ePoint3(h.x * _currentR, h.y * _currentR, _currentH);
    }
}

// Turn behind: a requested turn starts, and a running one goes on.
void eFollowCameraCtrl::turnBehind(Step& st)
{
    ePoint3& los = st.los;
    _turningBehind = false;
    if (_forceCameraBehind)
    {
        // The request is used up even when it cannot be met: a pending R and H blend, a turn
        // already running or a disabled stick drops it.
        _forceCameraBehind = false;
        if (!_rhBlendPending && !(_behindDuration > 0.0f) && _rsActive && _rsXActive)
        {
            const ePoint3 back = getTargetRot() * BACK_VEC;
            _behindAngle = computeAngle2D(los, back);
            if (_behindAngle > 0.001f)
            {
                // The z of a cross product: positive when the short way to the back axis increases
                // the yaw counted as atan2(x, y).
                const float cz = back.x * los.y - back.y * los.x;
                // Straight in front of the target either way round is as
                // short: the turn goes one way rather than nowhere.
                _behindSign = std::fabs(cz) < 0.001f ? (_behindAngle > 0.5f * kPi ? 1.0f : 0.0f) : sign(cz);
                _behindTime = _behindApplied = 0.0f;
                // The time grows with the angle, from a small base: half a turn takes 5 * 17 / 16,
                // about 5.3 time units, a quarter about 2.8.
                _behindDuration = 5.0f * (_behindAngle + kPi / 16.0f) / kPi;
            }
            _optimalROverride = _optimalHOverride = kCameraUnset;
            _rhBlendPending = true;
        }
    }
    if (_behindDuration > 0.0f)
    {
        _behindTime += st.dt;
        float r;
        if (_behindTime >= _behindDuration)
        {
            r = 1.0f;
            _behindDuration = -1.0f;
        }
        else
            r = _behindTime / _behindDuration;
        // Each step turns by the difference between the eased total and what was applied so far,
        // so the steps add up to _behindAngle whatever the frame times. Under a zone's direction
        // hint the clock runs on without turning the view.
        const float total = _behindAngle * ease(r, 0.5f, 0.5f);
        const float stepAngle = _behindSign * (total - _behindApplied);
        _behindApplied = total;
        st.steered = true;
        if (!hasDirectionHint())
        {
            rotateZ(los, los, stepAngle);
            _turningBehind = true;
        }
    }
}

// Stick yaw.
void eFollowCameraCtrl::yawByStick(Step& st)
{
    if (st.yawRate != 0.0f && _rsActive && _rsXActive && !hasDirectionHint())
    {
        // The rate is in degrees per time unit, so it is scaled by the time step and converted
        // here.
        rotateZ(st.los, st.los, st.yawRate * st.dt * kDegToRad);
        st.steered = true;
    }
}

// Automatic yaw return: a view too steep (or walled in) turns aside,
// towards the side where the collision response leaves the eye more room.
void eFollowCameraCtrl::returnYaw(Step& st)
{
    ePoint3& los = st.los;
    const ePoint3& T = st.T;
    if (_autoYRAngle == 0.0f)
    {
        // Steep means more than 45 degrees above the look-at height. The request comes from
        // keepOutOfScenery in the update before, after the eye was held close for several frames.
        const bool steep = _currentH - _lookAtH > _currentR;
        if ((steep && _allowAutoYR) || _requestAutoYR)
        {
            const float angle = steep ? 0.5f * kPi : 0.25f * kPi;
            float room[2] = {0.0f, 0.0f};
            ePoint3 h;
            if (horizontalUnit(los, h))
                for (int side = 0; side < 2; ++side)
                {
                    ePoint3 d = h;
                    rotateZ(d, d, side == 0 ? -angle : angle);
                    const ePoint3 candidate = T + ePoint3(d.x * getOptimalR(), d.y * getOptimalR(), getOptimalH());
                    // Each side is tried with a response context of its own, so the probes do not
                    // disturb the state _response carries from frame to frame. The side that
                    // leaves the eye farther from the raised target wins, and a tie goes to the
                    // positive angle.
                    eCameraResponseContext fresh;
                    const ePoint3 out = responsePass(fresh, candidate, T, true, 1000.0f);
                    room[side] = dist(T + ePoint3(0.0f, 0.0f, _cdrOffset), out);
                }
            _autoYRAngle = room[0] > room[1] ? -angle : angle;
            // A steep view turns 90 degrees over 15 time units, a walled-in one 45 degrees over 5.
            // A nonzero _autoYRAngle also marks the return as running and lets blendToOptimalRH
            // move back to the defaults.
            _autoYRDuration = steep ? 15.0f : 5.0f;
            _autoYRTime = 0.0f;
            _optimalROverride = _optimalHOverride = kCameraUnset;
        }
    }
    if (_autoYRAngle != 0.0f)
    {
        rotateZ(los, los, _autoYRAngle * st.dt / _autoYRDuration);
        _autoYRTime += st.dt;
        if (_autoYRTime >= _autoYRDuration)
            _autoYRAngle = 0.0f;
    }
}

// Direction sources. Whether a second target turned the view is decided
// anew here; until now the last update's answer held.
void eFollowCameraCtrl::applyDirectionSources(Step& st)
{
    ePoint3& los = st.los;
    const float dt = st.dt;
    _secondTargetActive = false;
    // Sources in order of precedence: a zone's hint, then the strafe target, then second targets.
    // The test camera and the yaw step come after those, and the yaw step gives way to an active
    // second target.
    if ((_prevZone && _prevZone->hintMode != 0) || hasDirectionHint())
        applyZoneDirection(los, st.T, dt, st.haveSecondYaw ? &st.secondYaw : nullptr);
    else if (st.strafe)
    {
        eStrafeTarget* strafe = st.strafe;
        if (actor && strafe->center && strafe->center->getActor())
        {
            // Points from the strafe centre to the actor, so the eye moves to the far side and
            // sees the actor with the centre beyond it.
            const ePoint3 v = actor->worldSRP.position - strafe->center->getActor()->worldSRP.position;
            rotateLOS(los, std::atan2(v.x, v.y), 15.0f * kDegToRad * dt);
        }
    }
    else
    {
        applySecondTargets(los, dt);
        if (_testCamera)
            updateTestCamera(los, dt);
        else if (!_secondTargetActive && st.ys > 0.0f)
        {
            const ePoint3 b = getTargetRot() * BACK_VEC;
            const float yaw = wrapAngle(std::atan2(b.x, b.y) + st.viewYaw * kDegToRad);
            rotateLOS(los, yaw, st.ys * dt * kDegToRad);
        }
    }
}

// The collision response keeps the eye out of the scenery; answers the eye.
ePoint3 eFollowCameraCtrl::keepOutOfScenery(Step& st)
{
    const ePoint3& T = st.T;
    const float dt = st.dt;
    const bool steered = st.steered;
    ePoint3 eye = T + st.los;
    _requestAutoYR = false;
    // Computed before the early return because update stores it as the previous point whether or
    // not collision ran.
    st.C = getCDRTargetPt(T);
    const ePoint3& C = st.C;
    if (!st.collide)
    {
        _collisionFrames = 0;
        if (_testCamera)
            eye = testCameraEye(eye, dt);
        return eye;
    }
    const float actorZ = actor ? actor->worldSRP.position.z : T.z;
    ePoint3 L = getLookAtPt();
    // The point to stay clear of is never lower than the actor's own look-at height.
    L.z = std::fmax(L.z, actorZ + _lookAtH);
    ePoint3 V = L - eye;
    const ePoint3 viewDir = _gameCamera ? _gameCamera->dir : ePoint3(0.0f);
    const float vh = length2D(V);
    // Skipped while the target moves along the view direction, since it is then drawing away from
    // the eye by itself. A target at rest passes the test.
    if (st.move % viewDir <= 0.0f)
    {
        // Too close: the eye rises over the look-at point and keeps 60 away
        // from it.
        if (vh > 0.0f && vh < 60.0f)
        {
            // The lift grows with the time spent this close, up to 42.43, so the eye climbs
            // gradually. When the eye is raised V.z is set to match, so V stays the vector from
            // eye to look-at point. With 30 horizontally and a lift of 10, V is 31.6 long and is
            // stretched to 60.
            const float lift = _rsYMaxPitch == 20.0f ? 0.0f : std::fmin(_closeLift, 42.43f);
            if (L.z > eye.z)
            {
                eye.z = L.z + lift;
                V.z = -lift;
            }
            const float vl = V.length();
            if (vl < 60.0f && vl > 0.0f)
                eye = L - V * (60.0f / vl);
            _currentH = eye.z - T.z;
            _currentR = length2D(eye - T);
            _closeLift += dt;
        }
        else if (vh >= 60.0f)
            _closeLift = 0.0f;
    }
    // Order matters: the deflectors shift the wished eye first, and the scenery response comes
    // last, so a deflector's push is also checked against the scenery.
    eye = responseDeflector(C, _cdrOffset, eye, dt);
    eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
    _responder.process(box, dt, eye, _eye, C, _prevCdrTarget, _cdrOffset);
    const float before = computeCurrentDist();
    ePoint3 out = eye;
    const bool pulled = _response.cdr(out, eye, _eye, C, _prevCdrTarget, box, _cdrOffset, steered, _skipWater,
                                      getTargetDist(), isInSubjectiveView(), dt);
    // During the subjective view the eye is drawn in on purpose, so R and H are left as they were.
    if (_svRatio == 1.0f)
    {
        // R and H are re-derived only from a moved eye: rounding would
        // otherwise keep them from ever equalling their optimal values.
        if ((out - eye).norm() > 0.0f)
        {
            _currentH = out.z - T.z;
            _currentR = length2D(out - T);
        }
        float after = computeCurrentDist();
        if (after > before && after > 0.0f)
        {
            // The response never lengthens the view.
            const float k = before / after;
            // Scales R and the height above the look-at point alike, which keeps the pitch. A
            // distance that went from 300 to 330 is scaled by 300 / 330.
            _currentR *= k;
            _currentH = _lookAtH + (_currentH - _lookAtH) * k;
            after = before;
        }
        _collisionFrames = pulled ? _collisionFrames + 1 : 0;
        // Needs at least six pulled updates in a row and a distance under about 41 percent of the
        // wanted one, for example below 135 of 332.9. returnYaw acts on the request in the next
        // update.
        if (_collisionFrames > 5 && after < before && !steered && after < 0.40678f * getTargetDist())
            _requestAutoYR = true;
    }
    return out;
}

// Field of view: the subjective view's zooms with the stick.
void eFollowCameraCtrl::updateFov(float zoom)
{
    if (isInSubjectiveView())
    {
        // The stick zooms only once the view is fully subjective, within 5 to 75 degrees. On the
        // way in or out the angle is mixed by _svRatio: at 0.5, with 55 and 75, it is 65.
        if (_svRatio == 0.0f)
        {
            _svFov -= 0.5f * zoom;
            _svFov = _svFov < 5.0f ? 5.0f : (_svFov > 75.0f ? 75.0f : _svFov);
        }
        _fov = _svFov + _svRatio * (_perspFov - _svFov);
    }
    else
        _fov = fov.computeValue();
}

void eFollowCameraCtrl::applyZoneDirection(ePoint3& los, const ePoint3& T, float dt, const float* secondYaw)
{
    // A remembered previous zone is used before the current one, with the complement of the ratio,
    // so its pull weakens as the new zone's weight grows.
    const bool previous = _prevZone && _prevZone->hintMode != 0;
    eCameraZonePacket* zone = previous ? _prevZone : _zone;
    eTransform* frame = previous ? _prevZoneTransform : _zoneTransform;
    const float ratio = previous ? 1.0f - _zoneInterpRatio : _zoneInterpRatio;
    if (!zone || zone->hintMode == 0)
        return;
    // The hint point is local to the zone's transform, or in world space without one. Mode 3 takes
    // the fixed direction from the zone to the point, other modes the direction from the target to
    // it; mode 2 reverses that, which puts the eye on the opposite side.
    const ePoint3 p = frame ? frame->worldSRP * zone->hintPoint : zone->hintPoint;
    ePoint3 d = zone->hintMode == 3 && frame ? p - frame->worldSRP.position : p - T;
    if (zone->hintMode == 2)
        d = -d;
    if (length2D(d) <= 0.0f)
        return;
    const float zoneYaw = std::atan2(d.x, d.y);
    if (secondYaw)
    {
        // The second target's view, bent towards the zone's by the ratio,
        // taken at once.
        const float yaw = wrapAngle(*secondYaw + wrapAngle(zoneYaw - *secondYaw) * ratio);
        rotateLOS(los, yaw, 2.0f * kPi);
        return;
    }
    // The ratio scales the speed, up to 4 degrees per time unit, so the pull of a zone sets in and
    // ends softly.
    rotateLOS(los, zoneYaw, ratio * 4.0f * kDegToRad * dt);
}

namespace
{
// The yaw that puts the eye on the far side of the actor from a second
// target's point, when that point lies in the target's range.
bool secondTargetInRange(eSecondCameraTarget* t, const ePoint3& actorPos, float& yaw)
{
    if (!t || !t->active)
        return false;
    const ePoint3 v = actorPos - t->getPos(actorPos);
    const float d = v.length();
    // Both bounds are exclusive, and yaw is written only when the target is in range.
    if (!(d > t->deadZone && d < t->maxRange))
        return false;
    yaw = std::atan2(v.x, v.y);
    return true;
}
} // namespace

bool eFollowCameraCtrl::findSecondTargetYaw(float& yaw, bool& useCollision)
{
    if (!_gameCamera || !actor)
        return false;
    // The first target in the camera's list with a yaw step of exactly 1 and the actor in its
    // range decides. Neither output is written when none fits.
    const ePoint3 A = actor->worldSRP.position;
    for (int i = 0; i < _gameCamera->secondTargets.length(); ++i)
    {
        eSecondCameraTarget* t = _gameCamera->secondTargets[i];
        if (t && t->active && t->yawStep.computeValue() == 1.0f && secondTargetInRange(t, A, yaw))
        {
            useCollision = t->useCollision;
            return true;
        }
    }
    return false;
}

void eFollowCameraCtrl::applySecondTargets(ePoint3& los, float dt)
{
    if (!_gameCamera || !actor)
        return;
    const ePoint3 A = actor->worldSRP.position;
    const float influence = secondTargetInfluence.computeValue();
    for (int i = 0; i < _gameCamera->secondTargets.length(); ++i)
    {
        eSecondCameraTarget* t = _gameCamera->secondTargets[i];
        float yaw;
        if (!secondTargetInRange(t, A, yaw))
            continue;
        _secondTargetActive = true;
        const float value = t->yawStep.computeValue();
        // A yaw step of 1 reaches its goal in one update at full influence. Smaller values are a
        // share of half a turn per time unit: 0.05 gives 9 degrees. Targets act one after another
        // on the same vector, so a later one turns what the earlier ones left.
        const float maxStep = value == 1.0f ? 2.0f * kPi * influence : dt * value * kPi * influence;
        rotateLOS(los, yaw, maxStep);
    }
}

// Steers the eye sideways round the deflectors and keeps it above their slopes. Shifts add up,
// since each deflector works on the result of the one before. Without a game camera there is no
// list, and the eye comes back unchanged.
ePoint3 eFollowCameraCtrl::responseDeflector(ePoint3 target, float offset, const ePoint3& eye, float dt)
{
    target.z += offset;
    const ePoint3 los = eye - target;
    const float r = eCameraResponseContext::getRADIUS();
    ePoint3 result = eye;
    if (!_gameCamera)
        return result;
    const bool draw = eisKeyToggled(0x77);
    for (int i = 0; i < _gameCamera->deflectors.length(); ++i)
    {
        eCameraDeflector* def = _gameCamera->deflectors[i];
        if (!def || !def->actor)
            continue;
        if (draw)
            def->debugDraw();
        const ePoint3 P = def->actor->worldSRP.position;
        const ePoint3 D = P - target;
        const float dh = length2D(D);
        const bool below = std::fmin(target.z, eye.z) + r < P.z + std::fmin(def->h1, def->h1 + def->h12);
        // A target clear of the outer radius by more than the response radius leaves the eye
        // alone; the deflector is still told, so it can update itself.
        if (dh > r + def->r2)
        {
            def->targetIsOutside(below);
            continue;
        }
        // The side of the deflector the line of sight already leans to.
        const ePoint3 left(-D.y, D.x, 0.0f), right(D.y, -D.x, 0.0f);
        ePoint3 side = left.x * los.x + left.y * los.y >= right.x * los.x + right.y * los.y ? left : right;
        const float sl = length2D(side);
        // Acts only when the line of sight leans towards the deflector's side of the target. A
        // target exactly at its centre has no sideways direction and is left out.
        if (sl > 0.0f && D.x * los.x + D.y * los.y >= 0.0f)
        {
            side = side * (1.0f / sl);
            const float reach = std::fmax(length2D(los), 150.0f);
            const ePoint3 aim(target.x + side.x * reach, target.y + side.y * reach, eye.z);
            ePoint3 v = aim - result;
            const float vl = v.length();
            // The eye moves at most a third of the response radius per call, so it slides round
            // over several frames instead of jumping.
            if (vl > r / 3.0f)
                v = v * (r / 3.0f / vl);
            result = result + v;
        }
        if (dh <= def->r2)
            def->targetIsInside(dt, result.z - (P.z + def->h1 + def->h12 - r));
        else
            def->targetIsOutside(below);
        // The floor the eye keeps above: h1 inside r1, sloping by h12 out
        // to r2.
        const float rd = length2D(result - P);
        bool floorSet = true;
        float h = 0.0f;
        // With h1 100, h12 50 and radii 100 and 200, an eye 150 out gets a floor of 125. The
        // radius comparison comes first so that equal radii do not divide by zero.
        if (rd <= def->r2)
            h = rd <= def->r1 || def->r2 <= def->r1 ? def->h1
                                                     : def->h1 + def->h12 * (rd - def->r1) / (def->r2 - def->r1);
        else if (dh <= def->r2)
            h = def->h1 + def->h12;
        else
            floorSet = false;
        if (floorSet)
            result.z = std::fmax(result.z, P.z + h - r + def->getExtraHeight());
    }
    return result;
}

// ---------------------------------------------------------------------------
// The experimental spring camera

void eFollowCameraCtrl::updateTestCamera(ePoint3& los, float dt)
{
    if (!actor)
        return;
    const eQuat ref = actor->localSRP.rotation;
    _mountSRP = actor->localSRP;
    const float e = computeYaw(ref * _testRot.inverse());
    // Squares the yaw error but keeps its sign, so small errors turn the view gently and large
    // ones strongly.
    float ep = e * std::fabs(e);
    // The velocity spring: it softens the turn while the actor stands.
    float acc = -0.1f * _testSpringPos - 0.004f * _testSpringVel * std::fabs(_testSpringVel) - 0.4f * _testSpringVel;
    const ePoint3 localVel = ref.inverse() * (actor->worldSRP.position - actor->prevWorldSRP.position);
    if (localVel.y > 0.0f)
        acc -= 0.1f;
    _testSpringVel += acc * dt;
    _testSpringPos += _testSpringVel * dt;
    _smooth += dt * (_testSpringPos - sign(_smooth) * _smooth * _smooth / 25.0f);
    // The gain runs from a fifth when _smooth is 0 to the full value when it reaches 5, so the
    // turn gathers strength gradually.
    ep *= 0.2f + 0.8f * std::fabs(_smooth) / 5.0f;
    _testAngVel += dt * (ep - 2.0f * std::sqrt(0.1f) * _testAngVel);
    const eQuat step = buildQuat(0.0f, 0.0f, 1.0f, _testAngVel * dt);
    _testRot = step * _testRot;
    // Repeated multiplication lets the quaternion's length drift, so it is brought back to 1 each
    // step. The guard avoids dividing by zero.
    const float n = std::sqrt(_testRot.norm());
    if (n > 0.0f)
        _testRot = _testRot / n;
    const float want = computeYaw(_testRot);
    // The line of sight looks at the actor from behind: its yaw is the
    // heading turned half a turn.
    const float have = wrapAngle(std::atan2(los.x, los.y) + kPi);
    rotateZ(los, los, computePInterpFactor(_propFactorCtrl, dt) * wrapAngle(-want - have));
}

ePoint3 eFollowCameraCtrl::testCameraEye(const ePoint3& eye, float dt)
{
    // The follower is for a camera without collision; where collision is generally enabled and
    // merely held off by a second target, the eye passes through unchanged.
    if (!actor || (_useCollision && _collisionsEnabled && !_inNoCollideZone))
        return eye;
    const ePoint3 S = actor->localSRP.position + ePoint3(0.0f, 0.0f, 170.0f);
    const float d = (eye - S).length();
    _testDistVel += dt * ((d - _testDist) - 2.0f * _testDistVel) / 2.0f;
    // The limits differ on purpose of direction: the distance may shrink three times as fast as it
    // may grow.
    _testDistVel = _testDistVel < -60.0f ? -60.0f : (_testDistVel > 20.0f ? 20.0f : _testDistVel);
    _testDist += _testDistVel * dt / 2.0f;
    ePoint3 u = eye - S;
    if (!ePoint3_unify(u))
        return eye;
    return S + u * _testDist;
}

// ---------------------------------------------------------------------------
// Applying the look-at

void eFollowCameraCtrl::applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll)
{
    // The test camera aims at a point above the actor that rises as the distance shrinks: 125 at
    // 350, 135 at 250. It bypasses the precipice lock and the subjective view.
    if (_testCamera && actor)
    {
        const ePoint3 at = actor->localSRP.position + ePoint3(0.0f, 0.0f, 125.0f + (350.0f - _testDist) / 10.0f);
        pointAt(camera, at, roll);
        _wasUpdated = false;
        return;
    }
    if (_zLocked)
    {
        lookAt.x = _zLockTargetPos.x;
        lookAt.y = _zLockTargetPos.y;
    }
    // No update ran since the last call, as when the camera is frozen. The subjective view is
    // stepped with the last _dt here, and it may only fade out.
    if (!_wasUpdated)
        svUpdate(false);
    // Must run first, because the blend below starts from the direction it gives the camera.
    eCameraTarget::applyLookAtPoint(camera, lookAt, roll);
    if (_svInterpTime > 0.0f)
    {
        const float d = (lookAt - _eye).length();
        const ePoint3 dir = camera->dir;
        // The clamp keeps asin defined when rounding leaves the z slightly beyond 1. The pitch
        // then moves from the normal view's to the stick's as _svRatio goes to 0; a _svPitch of
        // 200 stands for 45 degrees.
        const float p0 = std::asin(std::fmax(-1.0f, std::fmin(1.0f, dir.z)));
        const float p1 = std::atan2(_svPitch, 200.0f);
        const float p = p0 + (1.0f - _svRatio) * (p1 - p0);
        ePoint3 h(0.0f, 1.0f, 0.0f);
        horizontalUnit(dir, h);
        const ePoint3 nd(h.x * std::cos(p), h.y * std::cos(p), std::sin(p));
        // Horizontally the camera closes in on the look-at point as the ratio falls and sits over
        // it at 0. The height is eased separately from _eye.z to the look-at height without
        // offsetZ, plus _svOffsetZ.
        ePoint3 pos = lookAt - ePoint3(nd.x, nd.y, 0.0f) * (_svRatio * d);
        pos.z = _eye.z + ease(1.0f - _svRatio, 0.5f, 1.0f) *
                             (lookAt.z - offsetZ.computeValue() + _svOffsetZ - _eye.z);
        camera->localSRP.position = pos;
        camera->setDir(nd);
    }
    // Cleared once the aim is applied, so the next call can tell whether an update came in
    // between.
    _wasUpdated = false;
    (void)kRadToDeg;
}
