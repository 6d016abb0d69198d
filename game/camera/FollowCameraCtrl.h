// eFollowCameraCtrl: the third-person camera. A gadget on the followed
// actor that is at once its camera target (it inherits the floor-traced,
// eased target and the look-at filter) and a controller the game camera
// drives through eCameraCtrl2. It keeps the eye a horizontal distance R
// behind and a height H above the target point, lags behind a moving
// target, lets the stick orbit and zoom it, turns behind the target on
// request, returns its yaw on its own when it looks down too steeply,
// follows the target's yaw when told to, and blends into a subjective
// (first-person) view.
//
// "makeCurrent" registers it with the player's game camera, which calls
// makeCut or makeBlend when it switches to it and eval every sub-step.
// The game camera is held uncounted: the game camera outlives the level's
// actors, and a controller that ends hands over through setFollowCtrl.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "game/camera/CameraResponse.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/CameraFilters.h"
#include "game/camera/CameraTarget.h"

class eTransform;
class eNode;
class ePadGadget;
class eStrafeTarget;
class eBinoculars;

class eFollowCameraCtrl : public eCameraTarget, public eCameraCtrl2
{
    E_TYPE(eFollowCameraCtrl)
    E_HANDLER(eFollowCameraCtrl)
public:
    static const ePoint3 BACK_VEC;
    static const float precipiceAngleLimit;

    eFollowCameraCtrl();
    ~eFollowCameraCtrl() override;

    // --- Gadget ---
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;

    // --- eCameraCtrl2 ---
    void setCameraZonePacket(eCameraZonePacket* packet, eTransform* zoneParent) override;
    bool makeBlend() override;
    void makeCut() override;
    void resetTarget() override { resetTargetCT(); }
    void eval(float dt) override;
    ePoint3 getFinalEye() override { return _finalEye; }
    ePoint3 getLookAtPt() override { return eCameraTarget::getLookAtPt(); }
    float getFovYAngle() override;
    float getRollAngle() override { return 0.0f; }
    void notifyCutToOtherCamera(eCamera*) override { svReset(false); }
    eObject* queryInterface(const eTypeInfo* type) override;

    // --- The controller's own slots ---
    virtual void resetCameraPosition();
    virtual void update(float dt);
    // Derived controllers bound the line of sight here.
    virtual void applyLimitToLOS(ePoint3&) {}
    virtual ePoint3 getCDRTargetPt(const ePoint3& eye);
    // The eye pushed sideways and lifted round the game camera's
    // deflectors; target is raised by offset first.
    ePoint3 responseDeflector(ePoint3 target, float offset, const ePoint3& eye, float dt);

    // --- Camera-target slots ---
    float getSphBoundRadius() override;
    float getSphBoundOffset() override;
    void applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll) override;
    bool wasUpdated() override { return _wasUpdated; }
    bool canSteerX(bool on) override;
    bool canSteerY(bool on) override;
    bool isInSubjectiveView() override { return _svRatio != 1.0f; }
    bool canShowIcon(bool on) override;
    bool canUseR2ToFB() override { return _useR2ToFB; }

    // --- Becoming current, cuts and resets ---
    void makeCurrent(bool schedule);
    void cut();
    ePoint3 recomputeOptimalOrigin();
    void svReset(bool quiet);
    void svUpdate(bool enteringAllowed);
    bool isSubjectiveViewPossible();
    bool hasDirectionHint() const;
    void updateCameraZoneInterpRatio();
    void finishPendingCameraZoneSettingsInterpolation();
    bool isDistLT(const ePoint3& a, const ePoint3& b, float d);
    // A blend may end on e when one response pass moves it by less than 1.
    bool isSafe(const ePoint3& e);
    // Nothing of the "+throwR" node's world lies between a and b.
    bool canTrace(const ePoint3& a, const ePoint3& b);

    // --- Geometry ---
    float getOptimalR();
    float getOptimalH();
    float getTargetDist();
    float getOptimalPitch();
    float computeCurrentDist() const;
    // Turns los about the vertical towards yaw by at most maxStep; the
    // angle turned.
    static float rotateLOS(ePoint3& los, float yaw, float maxStep);
    // Bounds the horizontal turn from d to los to 5 degrees per frame.
    static void applyRotationLimits(ePoint3& los, const ePoint3& d, float dt);

    void setEye(const ePoint3& e) { _eye = e; }
    void updateFov() { _fov = fov.computeValue(); }
    void setPerspFov(float f) { _fov = f; }
    eGameCamera* getGameCamera() const { return _gameCamera.get(); }
    // The strafe target while it steers the view.
    eStrafeTarget* activeStrafeTarget() const;

    // Counted: the controller may outlive the camera it drives (a scene
    // torn down before its actors), and its destructor still asks it.
    eRef<eGameCamera> _gameCamera;
    float _dt;
    eQuat _targetRot;
    eCameraZonePacket* _zone;
    eTransform* _zoneTransform;
    float _zoneInterpTime;
    float _zoneInterpTotal;
    float _zoneInterpRatio;
    eCameraZonePacket* _prevZone;
    eTransform* _prevZoneTransform;
    bool _isFrozen;
    bool _frozenByMsg;
    ePoint3 _eye;
    float _forceViewYaw;
    bool _useTargetPitch;
    float _currentDist;
    float _currentPitch;
    bool _svEnabled;
    float _svInterpTotal;
    float _svInterpTime;
    float _svToggleTime;
    bool _svActorShown;
    bool _svBinocularsShown;
    float _svRatio;
    float _svEaseFrom;
    float _svEaseTo;
    float _svPitchLerpBgn;
    float _svPitchSpeed;
    float _svYawSpeed;
    eBinoculars* _svBinoculars; // the subjective view's frame; may be none
    float _perspFov;
    float _svFov;
    float _svPitch;
    float _svOffsetZ;
    float _targetDist;
    float _behindTime;
    float _behindDuration; // -1: no turn runs
    float _behindSign;
    float _behindAngle;
    float _behindApplied;
    ePoint3 _prevTargetPos;
    float _currentR;
    float _currentH;
    float _defaultOptimalR;
    float _defaultOptimalH;
    bool _keepDirection;
    float _rsXDegsPerFrame;
    float _rsYDegsPerFrame;
    float _rsYMinPitch;
    float _rsYMaxPitch;
    bool _rsActive;
    bool _rsXActive;
    bool _rsYActive;
    eFloatValue yawStep;
    float _optimalROverride;
    float _optimalHOverride;
    bool _rhBlendPending;
    eFloatValue rStep;
    eFloatValue hStep;
    float _cdrOffset;
    bool _useCollision;
    bool _collisionsEnabled;
    bool _backPropagation;
    bool _skipWater;
    bool _inNoCollideZone;
    eFloatValue secondTargetInfluence;
    bool _secondTargetActive;
    ePoint3 _finalEye;
    bool _rsCanShowIcon;
    ePadGadget* _pad;
    bool _disableZBlendOnce;
    float _autoYRAngle; // 0: none runs
    float _autoYRTime;
    float _autoYRDuration;
    bool _allowAutoYR;
    bool _requestAutoYR;
    int _collisionFrames;
    ePoint3 _prevCdrTarget;
    eCameraResponseContext _response;
    bool _zLocked;
    ePoint3 _zLockTargetPos;
    bool _useDummyTargetForResponse;
    bool _wasUpdated;
    float _closeLift;
    ePoint3 _liftActorPos;
    bool _forceCameraBehind;
    eStrafeTarget* _strafeTarget;
    bool _disableViewerFilter;
    bool _turningBehind;
    bool _useR2ToFB;
    bool _allowZLocking;
    float _yawOffset;
    float _posRotYaw;
    float _precipiceZLimit;
    float _initialSubjectiveViewFov;
    bool _forceSubjectiveView;
    float _fov; // degrees
    eFloatValue fov;
    bool _useFovX;
    eNode* _throwRNode;
    bool _allowRedundantChanges;
    float _propFactorCtrl;
    bool _testCamera;
    float _testAngVel;
    eQuat _testRot;
    float _testSpringVel;
    float _testSpringPos;
    float _smooth;
    float _testDistVel;
    float _testDist;
    eSRP _mountSRP;
    eViewerFilter _viewerFilter;   // smooths the final eye
    eJitterFilter3 _jitterFilter;
    eCameraResponder _responder;

protected:
    // The experimental spring camera's turn of the line of sight, and its
    // distance spring while collisions are off.
    void updateTestCamera(ePoint3& los, float dt);
    ePoint3 testCameraEye(const ePoint3& eye, float dt);
    // Turns the actor about the vertical to look along dir.
    void faceDirection(const ePoint3& dir);
    void setActorShown(bool shown);
    // The game camera's box as a cube round the actor reaching the eye.
    void boxAroundActor();
    // One collision pass from eye towards target, from rest.
    ePoint3 responsePass(eCameraResponseContext& rc, const ePoint3& eye, const ePoint3& target, bool steered,
                         float wanted);
    // The turn of the line of sight that a zone's direction hint asks for.
    // secondYaw, when given, is where a full-weight second target points
    // the view; the zone then bends that view by its ratio at once.
    void applyZoneDirection(ePoint3& los, const ePoint3& T, float dt, const float* secondYaw);
    // The first active full-weight second target in range: its yaw, and
    // whether it wants collision. False when there is none.
    bool findSecondTargetYaw(float& yaw, bool& useCollision);
    // Every active second target in range turns los towards it.
    void applySecondTargets(ePoint3& los, float dt);

    // One update, step by step (update() calls them in this order). Step
    // carries what the steps hand on: the stick's readings, the target and
    // the line of sight as it is built.
    struct Step;
    bool holdAtPrecipice();
    void blendToOptimalRH(float dt);
    void chooseCollision(Step& st);
    void readStick(Step& st);
    void orbitAndZoom(Step& st);
    void liftWithActor();
    void chooseDirectionMode(Step& st);
    void keepSide(Step& st);
    void lagLineOfSight(Step& st);
    void propagateBack(Step& st);
    void fitLineOfSight(Step& st);
    void turnBehind(Step& st);
    void yawByStick(Step& st);
    void returnYaw(Step& st);
    void applyDirectionSources(Step& st);
    ePoint3 keepOutOfScenery(Step& st);
    void updateFov(float zoom);
};

extern unsigned int eFollowCameraCtrl_ClassID;
