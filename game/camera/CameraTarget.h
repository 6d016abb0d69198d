// eCameraTarget: the gadget through which a camera knows what it looks at.
// It turns the actor's raw position into a calm target: every frame it
// traces the floor under the actor and follows that floor point rather than
// the actor, eases sudden height changes out over a few frames, lets the
// target fall after a drop under a simple gravity, and supplies the look-at
// point above it. When the game camera applies the look-at it keeps a
// bounding sphere round the actor inside the vertical field of view and
// low-pass filters the view over the last few samples.
//
// The game camera drives the target of its queue entries: preUpdate once a
// frame, then per sub-step preEval, getLookAtPt and applyLookAtPoint, and
// postUpdate at the end. Follow cameras derive from it and add the eye.
// A target without an actor (a bare controller in a test) does nothing
// but point the camera at the look-at point.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "game/camera/CameraCtrl2.h"
#include "engine/script/gadgets/FloatValue.h"

class eGameCamera;
class eALBox;
class eIsectAction;

// The sentinel of an unset camera value (a zone override, a forced yaw).
constexpr float kCameraUnset = -19770210.0f;

class eCameraTarget : public Gadget, public eILookAtTarget
{
    E_TYPE(eCameraTarget)
    E_HANDLER(eCameraTarget)
public:
    // One entry of the look-at filter.
    struct LookAtSample
    {
        ePoint3 lookAt{0.0f};
        float pitch = 0.0f; // radians
        float dist2D = 0.0f;
        ePoint3 eye{0.0f};
    };
    enum
    {
        MAX_SAMPLES = 8
    };
    // The floor material under which the ceiling clamp does not hold.
    static constexpr int kNoClampGround = 0x2000000D;

    eCameraTarget();
    ~eCameraTarget() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    int dispatch(int call, eObject* parameter) override;

    virtual void resetTargetCT();
    virtual ePoint3 getTargetPos();
    virtual eQuat getTargetRot();
    virtual eString getTargetName();
    // Around every frame of the game camera and before each sub-step.
    virtual void preUpdate();
    virtual void preEval(float dt, float fraction);
    virtual void postUpdate();
    virtual bool isTracePointUsed() { return _tracePointUsed; }
    virtual float getSphBoundRadius() { return _sphBoundRadius; }
    virtual float getSphBoundOffset() { return _sphBoundOffset; }
    // Orients the game camera towards the look-at point.
    virtual void applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll);
    ePoint3 getLookAtPt() override;
    // The actor was moved by the world (a platform, a teleport).
    virtual void notifyChange(const ePoint3& from, const ePoint3& to);
    virtual bool wasUpdated() { return false; }
    // The game camera evaluates in up to three sub-steps while this is on.
    virtual bool isLowPassFilterEnabled() { return true; }
    virtual bool canSteerX(bool) { return false; }
    virtual bool canSteerY(bool) { return false; }
    virtual bool isInSubjectiveView() { return false; }
    virtual bool canShowIcon(bool) { return false; }
    virtual bool canUseR2ToFB() { return false; }
    virtual void resetTargetPos();
    virtual bool findFloor();
    // The jump the height easing absorbs when the trace mode switches.
    virtual float notifyHChange(float d) { return d; }
    virtual int getNumFilterSamples() { return _numFilterSamples; }

    // Empties the look-at filter's history.
    void resetSamples() { _numSamples = 0; }
    eILookAtTarget* getLookAtTarget() { return this; }
    void enableAndSetFixedPivotPt(const ePoint3& p);
    void disableFixedPivotPt();
    // The actor's world transform recomputed now, and its box moved there.
    void updatePosRotALBox();
    void resetFloor();
    bool isTargetOnGround() const;
    float computeGravityMovement(float dt);
    void resetGravity() { _gravityTime = 0.0f; }
    void recomputeOffset(float x);
    eALBox* getALBox() const { return _alBox; }
    int getNumSamples() const { return _numSamples; }
    const LookAtSample& sample(int i) const { return _samples[i]; }

    bool _useTracePoint;
    bool _tracePointUsed;
    bool _keepTracePointMode;
    bool _rotateLookAtH;
    float _lookAtH;
    float _sphBoundRadius;
    float _sphBoundOffset;
    float _slopeEpsilon;
    float _maxZVelocity;
    int _groundId; // -1: no floor
    bool _hasFloor;
    ePoint3 _tracePoint;
    bool _isFixedPivotPt;
    float _offsetInterpMult;
    float _offsetInterpTotal; // -1: no easing runs
    float _offsetInterpTime;
    float _offsetInterpDelta;
    float _offsetValue;
    float _offsetEaseFrom;
    float _offsetEaseTo;
    ePoint3 _targetPos;
    ePoint3 _floorNormal;
    float _gravityAccel;
    float _gravityZDist;
    float _gravityTime;
    bool _sphBoundEnabled;
    eFloatValue offsetH;
    eFloatValue offsetZ;
    bool _hasCeiling;
    ePoint3 _ceilingPoint;
    ePoint3 _prevActorPos;
    ePoint3 _actorPos;
    float _pendingHChange;
    float _appliedHChange;
    ePoint3 _prevTracePoint;
    ePoint3 _newTracePoint;
    int _numFilterSamples;
    LookAtSample _samples[MAX_SAMPLES];
    int _numSamples;
    int _gadgetIndex;
    eALBox* _alBox;
    float slaveCameraBlendTime; // frames
    bool canBlendOnChange;
    int _numColliders;
    bool canShowIconIfSteeringDisabled;

protected:
    // The actor's world transform from its local one and its parent's.
    void recomputeActorTransform();
    void setUpBox();
    // The plain look-at of a target with no actor to frame.
    static void pointAt(eGameCamera* camera, const ePoint3& lookAt, float roll);
    // The recorded events, replayed through dispatch.
    enum
    {
        EVENT_H_CHANGE = 1,
        EVENT_FIX_PIVOT = 2,
        EVENT_RELEASE_PIVOT = 3
    };
    void recordEvent(int kind, float value);
};

extern unsigned int eCameraTarget_ClassID;
