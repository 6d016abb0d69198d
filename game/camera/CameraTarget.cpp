/*
 * Works out, for each sub-step of a frame, the point a camera follows, and turns a look-at point
 * into an eye position and direction. preUpdate probes the floor and stores the two trace points
 * that preEval blends between to move _targetPos; postUpdate then clears the height changes and
 * keeps the actor's position as the next start. Height jumps go straight into _targetPos while
 * _offsetValue takes the opposite amount and fades to zero, which hides the step. applyLookAtPoint
 * frames the actor and averages recent views. After a cut, resetTargetCT clears what would
 * otherwise glide from the old place.
 */
#include "game/camera/CameraTarget.h"

#include "engine/collision/ALBox.h"
#include "engine/collision/Probes.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/Msg.h"
#include "engine/app/FrameGlue.h"
#include "game/camera/GameCamera.h"
#include "game/camera/PathCamCtrl.h"
#include "game/physics/ExtraAlbox.h"
#include "game/physics/History.h"
#include "engine/render/Material.h"
#include "engine/scene/Geometry.h"
#include "engine/scene/MPGame.h"
#include "engine/scene/Scene.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/actor/GadgetIndex.h"
#include "engine/script/actor/Replicator.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eCameraTarget, Gadget, 0xCA3E7A10, TYPE_CLASS, &eCameraTarget::handler, nullptr, 0)

namespace
{
constexpr unsigned int kWaterMaterial = 0x10000000u;
constexpr float kDegToRad = 0.01745329238474369f;
constexpr float kTraceUp = 600.0f;
constexpr float kTraceDown = 5000.0f;
constexpr float kCeilingSplit = 50.0f;

bool isWater(eGeometry* geo)
{
    eMaterial* m = geo ? geo->getMaterial() : nullptr;
    return m && (m->physicProp.surface & kWaterMaterial) != 0;
}

// The camera's floor-and-ceiling probe. A water surface never counts as a
// floor; seen from below it is the ceiling of an actor under water, which
// the target then follows up to the surface. It counts the colliders it
// visits, for the statistics.
class eCameraVerticalTrace : public eVerticalTrace
{
public:
    int iterateColliders(eALBox* box) override
    {
        visited = 0;
        return eVerticalTrace::iterateColliders(box);
    }
    bool visitsCollider(eNode* node, eALBox* box) override
    {
        const bool v = eVerticalTrace::visitsCollider(node, box);
        visited += v ? 1 : 0;
        return v;
    }
    int isectMap(eGroup* map) override { return isectNode(map); }
    int hit(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override
    {
        // The point is in the geometry's own space and belowZ is a world height, so it is
        // transformed before the comparison. GO_ON drops this hit and lets the search reach a
        // floor beneath the water.
        if (isWater(geo) && (objectTransform * point).z <= belowZ)
            return GO_ON;
        return eVerticalTrace::hit(point, geo, tri, plane);
    }

    int visited = 0;
};

ePoint3 lerp(const ePoint3& a, const ePoint3& b, float t)
{
    return a + (b - a) * t;
}

bool isMPServer()
{
    return theMPGame.isMPServer();
}
} // namespace

// A character carried by a moving platform tells the camera target on its
// actor how far it was moved, so that the camera follows without lag.
void installCameraTargetFollow()
{
    eHistory::_Hooks.cameraFollow = [](Actor* a, const ePoint3& from, const ePoint3& to) {
        const int i = findGadgetIndex(a, &eCameraTarget::_TypeInfo);
        if (i >= 0)
            static_cast<eCameraTarget*>(a->gadgets[i].get())->notifyChange(from, to);
    };
}

// A negative _offsetInterpTotal means that no height easing is running, and a _groundId of -1 that
// no floor is known.
eCameraTarget::eCameraTarget()
    : _useTracePoint(true), _tracePointUsed(true), _keepTracePointMode(false), _rotateLookAtH(false),
      _lookAtH(120.0f), _sphBoundRadius(80.0f), _sphBoundOffset(70.0f), _slopeEpsilon(1.0f), _maxZVelocity(3.0f),
      _groundId(-1), _hasFloor(false), _tracePoint(0.0f), _isFixedPivotPt(false), _offsetInterpMult(1.0f),
      _offsetInterpTotal(-1.0f), _offsetInterpTime(0.0f), _offsetInterpDelta(0.0f), _offsetValue(0.0f),
      _offsetEaseFrom(10.0f), _offsetEaseTo(40.0f), _targetPos(0.0f), _floorNormal(0.0f, 0.0f, 1.0f),
      _gravityAccel(2.0f), _gravityZDist(20.0f), _gravityTime(0.0f), _sphBoundEnabled(true), _hasCeiling(false),
      _ceilingPoint(0.0f), _prevActorPos(0.0f), _actorPos(0.0f), _pendingHChange(0.0f), _appliedHChange(0.0f),
      _prevTracePoint(0.0f), _newTracePoint(0.0f), _numFilterSamples(8), _numSamples(0), _gadgetIndex(-1),
      _alBox(nullptr), slaveCameraBlendTime(45.0f), canBlendOnChange(false), _numColliders(0),
      canShowIconIfSteeringDisabled(false)
{
    // The script's declarations set these again; a target made in code
    // starts from the same values.
    offsetH.set(0.0f);
    offsetZ.set(0.0f);
}

eCameraTarget::~eCameraTarget()
{
    // A state archive may still hold this target's handle.
    ePathCamCtrl::forgetTarget(this);
}

int eCameraTarget::handler(eObject* self, eMsg* msg)
{
    eCameraTarget* t = static_cast<eCameraTarget*>(self);
    // This branch runs before the null test, so it works with offsets and temporary eFloatValue
    // objects and never touches t.
    if (msg->equals("enum"))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("useTracePoint", int(offsetof(eCameraTarget, _useTracePoint)), true);
        e->enumAutoFProp3("sphBoundOffset", int(offsetof(eCameraTarget, _sphBoundOffset)), 70.0f);
        e->enumAutoFProp3("sphBoundRadius", int(offsetof(eCameraTarget, _sphBoundRadius)), 80.0f);
        e->enumAutoFProp3("lookAtH", int(offsetof(eCameraTarget, _lookAtH)), 120.0f);
        e->enumAutoBProp3("rotateLookAtH", int(offsetof(eCameraTarget, _rotateLookAtH)), false);
        e->enumAutoFProp3("offsetInterpMult", int(offsetof(eCameraTarget, _offsetInterpMult)), 1.0f);
        e->enumAutoFProp3("offsetEaseFrom", int(offsetof(eCameraTarget, _offsetEaseFrom)), 10.0f);
        e->enumAutoFProp3("offsetEaseTo", int(offsetof(eCameraTarget, _offsetEaseTo)), 40.0f);
        e->enumAutoFProp3("slopeEpsilon", int(offsetof(eCameraTarget, _slopeEpsilon)), 1.0f);
        e->enumAutoFProp3("maxZVelocity", int(offsetof(eCameraTarget, _maxZVelocity)), 3.0f);
        e->enumAutoFProp3("gravityAccel", int(offsetof(eCameraTarget, _gravityAccel)), 2.0f);
        e->enumAutoFProp3("gravityZDist", int(offsetof(eCameraTarget, _gravityZDist)), 20.0f);
        e->enumAutoIProp3("numFilterSamples", int(offsetof(eCameraTarget, _numFilterSamples)), 8);
        e->enumAutoBProp3("keepTracePointMode", int(offsetof(eCameraTarget, _keepTracePointMode)), false);
        e->enumAutoFProp3("slaveCameraBlendTime", int(offsetof(eCameraTarget, slaveCameraBlendTime)), 45.0f);
        e->enumAutoBProp3("canBlendOnChange", int(offsetof(eCameraTarget, canBlendOnChange)), false);
        e->enumAutoBProp3("canShowIconIfSteeringDisabled",
                          int(offsetof(eCameraTarget, canShowIconIfSteeringDisabled)), false);
        e->enumMsg("disableSphBound", nullptr);
        e->enumMsg("enableSphBound", nullptr);
        e->enumMsg("setActorPosAsTracePoint", nullptr);
        eFloatValue().handler(self, int(offsetof(eCameraTarget, offsetH)), "offsetH", msg, 0.0f);
        eFloatValue().handler(self, int(offsetof(eCameraTarget, offsetZ)), "offsetZ", msg, 0.0f);
        return Gadget::handler(self, msg);
    }
    if (!t)
        return Gadget::handler(self, msg);
    if (msg->equals("disableSphBound"))
    {
        t->_sphBoundEnabled = false;
        return 1;
    }
    if (msg->equals("enableSphBound"))
    {
        t->_sphBoundEnabled = true;
        return 1;
    }
    if (msg->equals("setActorPosAsTracePoint"))
    {
        if (t->actor)
            t->_targetPos = t->_tracePoint = t->actor->worldSRP.position;
        return 1;
    }
    if (t->offsetH.handler(self, int(offsetof(eCameraTarget, offsetH)), "offsetH", msg, 0.0f) == 1)
        return 1;
    if (t->offsetZ.handler(self, int(offsetof(eCameraTarget, offsetZ)), "offsetZ", msg, 0.0f) == 1)
        return 1;
    return Gadget::handler(self, msg);
}

void eCameraTarget::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    _gadgetIndex = findGadgetIndex(a, this);
    _numColliders = 0;
}

// Prepares state but places nothing: _targetPos and the trace points keep their values until
// resetTargetCT. setUpBox must come before the first findFloor, which probes with _alBox.
void eCameraTarget::restart()
{
    eAnimate* clock = nullptr;
    if (eScene* scene = eScene::current())
        clock = scene->getAnimate();
    offsetH.restart(clock);
    offsetZ.restart(clock);
    _tracePointUsed = _useTracePoint;
    _floorNormal = ePoint3(0.0f, 0.0f, 1.0f);
    _groundId = -1;
    _sphBoundEnabled = true;
    _pendingHChange = 0.0f;
    setUpBox();
    resetGravity();
}

void eCameraTarget::setUpBox()
{
    if (!actor)
        return;
    eALBox* box = nullptr;
    const int extra = findGadgetIndex(actor, &eExtraAlbox::_TypeInfo);
    if (extra >= 0)
        box = static_cast<eExtraAlbox*>(actor->gadgets[extra].get())->getBox();
    else
        box = actor->getALBox();
    if (!box)
        error("no ALBox. use /prop misc.sphere.radius = 1/ to create it...");
    _alBox = box;
}

// Height changes add up, because several may arrive before preEval spends them. A pivot event
// carries only a height; x and y keep coming from findFloor.
int eCameraTarget::dispatch(int call, eObject* parameter)
{
    float v = 0.0f;
    eGetNumber(parameter, v);
    switch (call)
    {
    case EVENT_H_CHANGE:
        _pendingHChange += v;
        return 1;
    case EVENT_FIX_PIVOT:
        _tracePoint.z = v;
        _isFixedPivotPt = true;
        return 1;
    case EVENT_RELEASE_PIVOT:
        _isFixedPivotPt = false;
        return 1;
    default:
        return -1;
    }
}

void eCameraTarget::recordEvent(int kind, float value)
{
    if (!actor)
        return;
    eRef<eFloat> f = new eFloat(value);
    theReplicator.record(actor, this, kind, f.get(), RPL_DISPATCH);
}

// ---------------------------------------------------------------------------
// Positions

void eCameraTarget::recomputeActorTransform()
{
    if (!actor)
        return;
    if (eTransform* parent = actor->getParentTransform())
        eSRP::concat(actor->worldSRP, parent->worldSRP, actor->localSRP);
    else
        actor->worldSRP = actor->localSRP;
}

void eCameraTarget::updatePosRotALBox()
{
    recomputeActorTransform();
    if (_alBox && actor)
        _alBox->setPos(actor->worldSRP.position);
}

ePoint3 eCameraTarget::getTargetPos()
{
    // _offsetValue is the part of a height jump not yet shown: after a rise of 30 it starts at
    // -30, so the returned height is at first unchanged.
    ePoint3 p = _targetPos;
    p.z += _offsetValue + offsetH.computeValue();
    return p;
}

eQuat eCameraTarget::getTargetRot()
{
    return actor ? actor->worldSRP.rotation : eQuat(0.0f, 0.0f, 0.0f, 1.0f);
}

eString eCameraTarget::getTargetName()
{
    return eString(getType()->name) + ": " + (actor ? actor->getName() : eString(""));
}

ePoint3 eCameraTarget::getLookAtPt()
{
    ePoint3 p = getTargetPos();
    const float h = _lookAtH + offsetZ.computeValue();
    // With _rotateLookAtH the height runs along the actor's own z axis: for an actor tipped over
    // by 90 degrees, 120 up becomes 120 sideways.
    if (_rotateLookAtH && actor)
        p += actor->localSRP.rotation * ePoint3(0.0f, 0.0f, h);
    else
        p.z += h;
    return p;
}

// ---------------------------------------------------------------------------
// The floor

bool eCameraTarget::findFloor()
{
    if (!actor)
        return false;
    const ePoint3 P = actor->worldSRP.position;
    eCameraVerticalTrace trace;
    trace.setPtFromToRef(P, -kTraceDown, kTraceUp, kCeilingSplit);
    trace.setNoCollideMask(0);
    if (_alBox)
        trace.iterateColliders(_alBox);
    _numColliders = trace.visited;
    const bool floor = trace.floorSurface != -1;
    const bool ceiling = trace.ceilSurface != -1;
    const bool waterCeiling = ceiling && (unsigned(trace.ceilSurface) & kWaterMaterial) != 0;
    _groundId = floor ? trace.floorSurface : -1;
    _hasFloor = floor || waterCeiling;
    _hasCeiling = true;
    // Without a solid ceiling the point lies 600 above the actor, so it is usable in either case.
    _ceilingPoint = ceiling && !waterCeiling ? trace.ceilPoint : P + ePoint3(0.0f, 0.0f, kTraceUp);
    if (waterCeiling)
    {
        _tracePoint = trace.ceilPoint;
        // The higher of the two is followed: a surface at 100 and a floor at 120 give 120.
        if (floor && trace.floorPoint.z > _tracePoint.z)
            _tracePoint.z = trace.floorPoint.z;
        _floorNormal = ePoint3(0.0f, 0.0f, 1.0f);
        return true;
    }
    if (floor)
    {
        _tracePoint = trace.floorPoint;
        _floorNormal = trace.floorNormal;
        return true;
    }
    // With no floor the height is left alone, so the target keeps its last ground level instead of
    // dropping.
    _tracePoint.x = P.x;
    _tracePoint.y = P.y;
    return false;
}

void eCameraTarget::resetFloor()
{
    updatePosRotALBox();
    // Start and end are made equal, here and for the trace points below, so that preEval has
    // nothing to interpolate across after a cut.
    if (actor)
        _actorPos = _prevActorPos = actor->worldSRP.position;
    if (!findFloor())
    {
        dprintf("eCameraTarget::resetFloor(): no ground: %d\n", _groundId);
        _tracePoint = _actorPos;
    }
    _newTracePoint = _prevTracePoint = _tracePoint;
}

void eCameraTarget::resetTargetPos()
{
    _targetPos = isTracePointUsed() ? _tracePoint : _actorPos;
}

// resetFloor must run before resetTargetPos, which copies one of its results, and before
// _hasCeiling is cleared, because findFloor sets that flag. Dropping the samples makes
// applyLookAtPoint start its average from the first new view.
void eCameraTarget::resetTargetCT()
{
    _offsetInterpTotal = -1.0f;
    _offsetValue = 0.0f;
    resetGravity();
    _hasFloor = false;
    _pendingHChange = 0.0f;
    _isFixedPivotPt = false;
    resetFloor();
    resetTargetPos();
    _hasCeiling = false;
    _numSamples = 0;
}

// The band reaches from 50 below the floor point to 5 above it: with the floor at 100, an actor at
// 105 is on the ground and one at 106 is not.
bool eCameraTarget::isTargetOnGround() const
{
    if (_groundId == -1 || _groundId == kNoClampGround)
        return false;
    return _actorPos.z >= _tracePoint.z - 50.0f && _actorPos.z <= _tracePoint.z + 5.0f;
}

void eCameraTarget::enableAndSetFixedPivotPt(const ePoint3& p)
{
    // Repeating the same fixed height records nothing. The test reads the old values, so it has to
    // precede the assignments.
    if (isMPServer() && !(_isFixedPivotPt && _tracePoint.z == p.z))
        recordEvent(EVENT_FIX_PIVOT, p.z);
    _isFixedPivotPt = true;
    _tracePoint = p;
}

void eCameraTarget::disableFixedPivotPt()
{
    _isFixedPivotPt = false;
    if (isMPServer())
        recordEvent(EVENT_RELEASE_PIVOT, 0.0f);
}

void eCameraTarget::notifyChange(const ePoint3& from, const ePoint3& to)
{
    // Clearing the sum after recording keeps the next call from recording the same change again.
    _pendingHChange += to.z - from.z;
    if (_pendingHChange != 0.0f && isMPServer())
    {
        recordEvent(EVENT_H_CHANGE, _pendingHChange);
        _pendingHChange = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The frame

void eCameraTarget::preUpdate()
{
    if (!actor)
        return;
    _appliedHChange = 0.0f;
    recomputeActorTransform();
    // The last trace point starts this frame's interpolation, so it is saved before findFloor
    // overwrites it. A fixed pivot keeps its height but still follows the probe in x and y.
    _prevTracePoint = _tracePoint;
    const float frozenZ = _tracePoint.z;
    findFloor();
    if (_isFixedPivotPt)
        _tracePoint.z = frozenZ;
    _newTracePoint = _tracePoint;
}

void eCameraTarget::postUpdate()
{
    if (!actor)
        return;
    // Any height change not yet applied is dropped here, so only a last preEval with t at 1
    // applies it in full.
    _appliedHChange = 0.0f;
    _pendingHChange = 0.0f;
    _prevActorPos = actor->worldSRP.position;
}

// Restarts the easing for a target height jump of x without a visible step. What an earlier easing
// still had to show is folded in: with _offsetValue at -10 and x at 30, d is 40 and the offset
// becomes -40, so target plus offset is the same before and after.
void eCameraTarget::recomputeOffset(float x)
{
    const float d = x - _offsetValue;
    const float a = std::fabs(d);
    // With a multiplier of 1, a jump of 40 takes 5 * ln(41), about 18.6. Below about 4 units the
    // linear term is the smaller, so a jump of 1 takes 2. A jump of 0 gives 0, which preEval
    // treats as no easing.
    _offsetInterpTotal = _offsetInterpMult * std::fmin(5.0f * std::log(1.0f + a), 2.0f * a);
    _offsetInterpTime = 0.0f;
    _offsetInterpDelta = d;
    _offsetValue = -d;
}

// Returns the distance fallen between two times, so the total does not depend on the step size.
// With an acceleration of 2, two steps of 1 give 1 and 3, and one step of 2 gives the same 4.
float eCameraTarget::computeGravityMovement(float dt)
{
    const float t0 = _gravityTime;
    const float t1 = t0 + dt;
    _gravityTime = t1;
    return _gravityAccel * (t1 * t1 - t0 * t0) / 2.0f;
}

void eCameraTarget::preEval(float dt, float t)
{
    if (!actor)
        return;
    // 1. What the world moved the actor by, spread over the frame.
    const float h = t * _pendingHChange;
    // Only the share not yet applied is added: a change of 12 with t at 0.5 and then 1 adds 6 and
    // 6. Moving _targetPos along keeps step 6 from easing the platform's movement as a jump.
    _tracePoint.z += h - _appliedHChange;
    _targetPos.z += h - _appliedHChange;
    _appliedHChange = h;

    // 2, 3. This sub-step's trace point and actor position.
    const float pivotZ = _tracePoint.z;
    // This overwrites the height from step 1, which therefore lasts in _tracePoint only under a
    // fixed pivot. Taking the end point itself at t = 1 avoids rounding error.
    _tracePoint = t == 1.0f ? _newTracePoint : lerp(_prevTracePoint, _newTracePoint, t);
    if (_isFixedPivotPt)
        _tracePoint.z = pivotZ;
    const ePoint3 actorNow = actor->worldSRP.position;
    _actorPos = t == 1.0f ? actorNow : lerp(_prevActorPos, actorNow, t);

    // 4. The running height easing.
    if (_offsetInterpTotal > 0.0f)
    {
        _offsetInterpTime += dt;
        if (_offsetInterpTime >= _offsetInterpTotal)
        {
            _offsetInterpTotal = -1.0f;
            _offsetValue = 0.0f;
        }
        else
        {
            // As e rises from 0 to 1, a jump of 40 leaves an offset of -40, then -20 at e = 0.5,
            // then 0.
            const float e = ease(_offsetInterpTime / _offsetInterpTotal, _offsetEaseFrom, _offsetEaseTo);
            _offsetValue = -(1.0f - e) * _offsetInterpDelta;
        }
    }

    // 5. A change of trace mode eases the height jump it makes.
    if (!_keepTracePointMode && _useTracePoint != isTracePointUsed())
    {
        if (_useTracePoint)
        {
            if (_tracePointUsed)
                warn("tracePoint already enabled");
            else
            {
                const float d = _tracePoint.z - _actorPos.z;
                if (d > 0.0f)
                    recomputeOffset(-notifyHChange(d));
                _tracePointUsed = true;
            }
        }
        else if (!_tracePointUsed)
            warn("tracePoint already disabled");
        else
        {
            // Measured before _targetPos is overwritten, since this is the height the switch takes
            // away.
            const float d = _targetPos.z - _actorPos.z;
            recomputeOffset(-notifyHChange(d));
            _targetPos = _actorPos;
            _tracePointUsed = false;
        }
    }

    // 6. The target point.
    if (!isTracePointUsed())
    {
        _targetPos = _actorPos;
        return;
    }
    const ePoint3 T(_actorPos.x, _actorPos.y, _tracePoint.z);
    ePoint3 P = _targetPos;
    const float hn = length2D(_floorNormal);
    // 0.766 is the cosine of 40 degrees, so this applies to steeper slopes. hn is a divisor below
    // and must not be near 0.
    if (std::fabs(_floorNormal.z) < 0.766f && _groundId >= 0 && hn > 0.0001f)
    {
        // On steep ground the height first follows the slope.
        const ePoint3 m = T - P;
        const float ml = m.length();
        if (ml > 0.0f)
        {
            const ePoint3 mu = m / ml;
            const float side = _floorNormal.z >= 0.0f ? -1.0f : 1.0f;
            // u points uphill, and hn is the sine of the slope. On a 45 degree slope a step of 10
            // across and 10 up raises P by 0.707 * 10 * 0.707, about 5, and leaves the other 5 for
            // the test below.
            const ePoint3 u(side * _floorNormal.x / hn, side * _floorNormal.y / hn, 0.0f);
            P.z += hn * length2D(m) * (mu % u);
        }
    }
    ePoint3 target;
    // Higher ground, or an actor standing on the floor, is followed at once. The other branch is
    // for an airborne actor over ground no higher than the target, so a jump does not lift the
    // target.
    if (T.z > P.z || isTargetOnGround())
    {
        target = T;
        const float d = T.z - P.z;
        // With the defaults 1 and 3 and a dt of 1, a difference up to 1 is followed directly, one
        // up to 3 starts an easing only when none is running, and a larger one restarts it.
        // Restarting for small differences too would keep putting off the easing's end.
        if (std::fabs(d) > _slopeEpsilon * dt)
        {
            resetGravity();
            if (std::fabs(d) > _maxZVelocity * dt || _offsetInterpTotal <= 0.0f)
                recomputeOffset(d);
        }
        else
            resetGravity();
    }
    else
    {
        // The old height is held until the actor is more than _gravityZDist below it: from 100
        // with a distance of 20, an actor at 85 changes nothing and one at 75 makes the target
        // fall. fmax stops the fall at floor height.
        target = ePoint3(T.x, T.y, P.z);
        if (!_isFixedPivotPt && _hasFloor && P.z - _actorPos.z > _gravityZDist)
            target.z = std::fmax(T.z, P.z - computeGravityMovement(dt));
        else
            resetGravity();
    }
    // On ground less steep than 70 degrees, whose cosine is 0.342, the target stays within 400
    // above the actor even when its fall lags behind.
    if (target.z - _actorPos.z > 400.0f && _groundId >= 0 && _groundId != kNoClampGround &&
        std::fabs(_floorNormal.z) > 0.342f)
        target.z = _actorPos.z + 400.0f;
    _targetPos = target;
}

// ---------------------------------------------------------------------------
// Applying the look-at

void eCameraTarget::pointAt(eGameCamera* camera, const ePoint3& lookAt, float roll)
{
    ePoint3 d = lookAt - camera->localSRP.position;
    const float l = d.length();
    if (l > 0.0f)
        d = d / l;
    camera->setDirRoll(d, roll);
}

void eCameraTarget::applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll)
{
    if (!actor)
    {
        pointAt(camera, lookAt, roll);
        return;
    }
    const ePoint3 eye = camera->localSRP.position;
    const ePoint3 v = lookAt - eye;
    float dist2D = length2D(v);
    float pitch = std::atan2(v.z, dist2D);

    // Framing: the sphere round the actor stays inside the vertical view.
    const float radius = getSphBoundRadius();
    if (radius >= 0.0f && _sphBoundEnabled)
    {
        const ePoint3 centre = _actorPos + ePoint3(0.0f, 0.0f, getSphBoundOffset());
        const ePoint3 c = centre - eye;
        const float cl = c.length();
        const float sphPitch = std::atan2(c.z, length2D(c));
        const float half = std::atan2(radius, cl);
        const float f2 = camera->getCurrentFovY() * 0.5f;
        const float rel = sphPitch - pitch;
        if (rel >= 0.0f)
        {
            const float top = rel + half;
            // Only the overshoot is corrected: with half a view of 20 degrees, a centre 15 above
            // the look-at direction and a radius covering 10, the top is at 25 and the pitch rises
            // by 5.
            if (top > f2)
                pitch += top - f2;
        }
        else
        {
            const float bottom = -rel + half;
            if (bottom > f2)
                pitch -= bottom - f2;
        }
    }

    // The filter's history, newest first.
    for (int i = MAX_SAMPLES - 1; i > 0; --i)
        _samples[i] = _samples[i - 1];
    // The pitch is stored after framing, so the average smooths that correction too.
    _samples[0].lookAt = lookAt;
    _samples[0].pitch = pitch;
    _samples[0].dist2D = dist2D;
    _samples[0].eye = eye;
    if (_numSamples < MAX_SAMPLES)
        ++_numSamples;

    // A script may ask for no samples or more than are kept: at least the
    // newest one and at most the whole history are averaged.
    int n = getNumFilterSamples();
    n = n < _numSamples ? n : _numSamples;
    n = n < 1 ? 1 : (n > MAX_SAMPLES ? MAX_SAMPLES : n);
    if (!(wasUpdated() && isLowPassFilterEnabled()))
        n = 1;

    float sumPitch = 0.0f, sumDist = 0.0f, sumZ = 0.0f;
    ePoint3 dir(0.0f);
    for (int i = 0; i < n; ++i)
    {
        sumPitch += _samples[i].pitch;
        sumDist += _samples[i].dist2D;
        sumZ += _samples[i].eye.z;
        const ePoint3 d = _samples[i].lookAt - _samples[i].eye;
        // Summing vectors instead of angles avoids the wrap at 180 degrees: equally long vectors
        // heading 170 and -170 average to 180, not 0.
        dir += ePoint3(d.x, d.y, 0.0f);
    }
    const float fn = float(n);
    const float avgPitch = sumPitch / fn;
    const float avgDist = sumDist / fn;
    const float avgZ = sumZ / fn;
    const float dl = dir.length();
    if (dl > 0.0f)
        dir = dir / dl;
    // The sum is zero when the views are vertical or their headings cancel out, and a fixed
    // direction then has to serve.
    if (dir.norm() < 0.5f)
    {
        dprintf("WARNING: assert fail cmaDir2D.isNormalized()\n");
        dir = ePoint3(1.0f, 0.0f, 0.0f);
    }
    const float cp = std::cos(avgPitch);
    camera->setDirRoll(ePoint3(dir.x * cp, dir.y * cp, std::sin(avgPitch)), roll);
    // Heading, distance and height are averages, but the look-at point is the newest, so the
    // filter does not let the eye trail behind a moving target.
    ePoint3 pos = lookAt - dir * avgDist;
    pos.z = avgZ;
    camera->localSRP.position = pos;

    // Samples beyond the window become copies of the oldest one used, so a wider window later does
    // not average in outdated views. With n at 1 the whole history becomes the newest view.
    for (int i = n; i < MAX_SAMPLES; ++i)
        _samples[i] = _samples[n - 1];

    if (eisKeyToggled(0x29))
    {
        glePrintf("tracePoint/floor: %6.2f, %6.2f, %10.6f", _tracePoint.x, _tracePoint.y, _tracePoint.z);
        glePrintf("    targetPos: %6.2f, %6.2f, %16.12f", _targetPos.x, _targetPos.y, _targetPos.z);
        glePrintf("_offsetValue = %6.2f, offsetH = %6.1f, offsetZ = %6.1f, lookAtH = %6.1f", _offsetValue,
                  offsetH.computeValue(), offsetZ.computeValue(), _lookAtH);
        glePrintf("isFixedPivotPt = %i", int(_isFixedPivotPt));
        glePrintf("isCeil:    %i, cpt.z: %6.2f", int(_hasCeiling), _ceilingPoint.z);
        glePrintf("isGround: %i, fpt.z: %6.2f", int(_hasFloor), _tracePoint.z);
        glePrintf("cma pitch = %6.2f", pitch / kDegToRad);
    }
}
