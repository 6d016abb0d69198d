// eHorseCameraCtrl: the riding camera. A follow camera on the ridden horse's
// actor whose eye is carried by a damped spring towards a goal behind the
// horse, the goal pulled in along a traced ray when the world blocks it.
// Its heading follows the horse's through a yaw controller that discounts
// part of the spine's bend, and a small second spring shifts the look-at
// point sideways into turns. In a paddock (a box marked by a mesh named
// "+camera_paddock") and in front of obstacles ("+camera_obstacle...") the
// eye is clipped back towards the look-at point. A static eye at a fixed
// yaw from the horse frames shots; the first-person eye rides the rider's
// head.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "game/camera/FollowCameraCtrl.h"

class eOde_horse;
class eTriMesh;
class ePlane;

class eHorseCameraCtrl : public eFollowCameraCtrl
{
    E_TYPE(eHorseCameraCtrl)
    E_HANDLER(eHorseCameraCtrl)
public:
    eHorseCameraCtrl();
    ~eHorseCameraCtrl() override;

    void begin(Actor* actor, State* state) override;
    void restart() override;
    void applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll) override;
    ePoint3 getLookAtPt() override;
    bool isLowPassFilterEnabled() override { return true; }
    bool makeBlend() override;
    float getRollAngle() override;
    void resetCameraPosition() override;
    using eFollowCameraCtrl::update;
    void update(float dt) override;
    // The camera looks at the horse itself, not at the floor under it, so
    // that the look-at point rises with the horse over a jump.
    bool isTracePointUsed() override { return false; }

    // The node of that name and type under the actor; a missing one is a
    // fatal gadget error. dropController releases its transform controller.
    eNode* findChild(Actor* actor, const eString& name, bool dropController, const eTypeInfo* type);

    void updateSideOffset(float e, float dt);
    void computSpringCamPos(float dt);
    ePoint3 getStaticCameraEye();
    float calculateSplineSlopePitch();
    ePoint3 computeSphereResponse(bool removeVelocity);
    static void clipToPlane(ePoint3& eye, const ePoint3& lookAt, const ePoint3& normal, float d);
    void clipToAABox(ePoint3& eye, const ePoint3& lookAt, const eBox3& box);
    void clipToObstacles(ePoint3& eye, const ePoint3& lookAt, eTriMesh* mesh);
    // The goal trace: the nearest hit from `from` towards `to` that may pull
    // the eye in; false when nothing counts.
    bool traceGoal(const ePoint3& from, const ePoint3& to, ePoint3& hit);
    // Actors the eye looks through (the horse's companions and plants).
    static bool isIgnoredActorName(const char* name);
    // The rider's head in the world, sampled on the rider's clock.
    eSRP riderHeadSRP();

    // The horse's state, or the actor's pose and rest without a horse.
    ePoint3 horsePos() const;
    eQuat horseRot() const;
    ePoint3 horseVelocity() const;
    float horseBodyHeight() const;

    eFloatValue targetDist;
    eFloatValue targetDistExtra;
    eFloatValue pitch;
    eFloatValue sideOffsetExtra;
    float ratio;
    float rollFactor;
    float sideOffsetMultiplier;
    float zoom;
    float yawOffsetDegress;
    float ratioHeadSpineDeviationAngle;
    float dumpCam;
    float springCam;
    float normalDistance;
    float sideCoeff;
    float relPosZ;
    float trgOffssetZ;
    float trgOffssetY;
    bool canBlendTo;
    float yawOffset;
    float yawOutput;
    float yawPrevOutput;
    float Kd;
    float sideOffset;
    float sideOffsetVelocity;
    float cameraReturnRatio;
    float debugPrevDesired, debugPrevOutput;
    bool canUseCameraPaddockBox;
    eBox3 paddockBox;
    eOde_horse* horse;
    bool canUseSplineSlopePitch;
    eArray<eNode*> obstacleMeshes;
    ePoint3 springVel;
    ePoint3 springPos;
    Actor* riderActor;
    eTransform* riderHead;
    bool isFPPCam;
    bool obstacleHit;
    float obstacleClearance;
};

extern unsigned int eHorseCameraCtrl_ClassID;
