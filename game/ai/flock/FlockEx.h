// eFlockEx: the flock controller. It walks one enemy of a group over the
// navigation meshes: every update it picks a target (the tracked actor, the
// attack place beside it, the place the group manager allocated, a place in
// the hero's camera view, a navigation point, the initial position), steers
// towards it while keeping clear of the other actors and of the mesh
// boundary, moves by a fixed speed or by its animation's root motion, keeps
// the actor on the meshes through the eNaviMeshHelper's locator and turns it
// towards its way or the tracked actor. Instead of walking it can hop along
// random splines, swoop, glide, climb, jump at the hero or drop.
//
// The class-wide part is shared with the group manager: the hero's place on
// the meshes and the camera-view tests (where the hero's camera looks from
// and to, whether a point lies in its horizontal view cone, in which quarter
// around an actor a point lies). Everything runs on the main thread.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include "game/ai/enemies/BaseCtrl.h"
#include "game/ai/navi/NaviMesh.h"

#include <vector>

class Actor;
class eBezierSplineNode;
class eNaviLocator;
class eNaviMeshHelper;
class eSpline3D;
class eTransform;
class State;

// One navigation point of the level ("DestPoint01", ...), shared by all
// flock controllers; the first to reach it marks it taken.
class eNaviProperties : public eRefCounter
{
public:
    eNaviProperties();
    ~eNaviProperties() override;

    eRef<eTransform> node;
    bool available = true;
};

class eFlockEx : public eBaseCtrl
{
    E_TYPE(eFlockEx)
    E_HANDLER(eFlockEx)
public:
    // Quarter codes of checkOrientation.
    enum : int
    {
        ORIENT_LEFT = 1,
        ORIENT_RIGHT = 2,
        ORIENT_FRONT = 4,
        ORIENT_BACK = 8
    };

    eFlockEx();
    ~eFlockEx() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // --- Class-wide camera tests (shared with the group manager) ---
    // The horizontal view direction of the camera of the application's
    // hero; (1, 0, 0) without one.
    static ePoint3 calculateCameraDir2D();
    // Where that camera is taken to stand: 470 behind the hero along the
    // view direction; without a hero, the application observer's position.
    static ePoint3 calculateFakeCameraEye();
    // p lies in the camera's horizontal view cone of half-angle `angle`
    // degrees, seen from the assumed eye.
    static bool posInsideCameraViewCone(const ePoint3& p, float angle);
    // The angle 0..2 pi from a's front-left diagonal to the direction of p
    // (or of a's last movement, when it moved more than 0.1).
    static void checkAngle2DestPos(Actor* a, const ePoint3& p, float& theta);
    // 4 front, 2 right, 8 back, 1 left.
    static void checkOrientation(Actor* a, const ePoint3& p, int& code);
    // 2 right, 1 left.
    static void checkOrientation2LR(Actor* a, const ePoint3& p, int& code);

    // --- Placement helpers ---
    // 1 when p lies on the clockwise side of the camera line (or on it), else -1.
    int checkSideAgainstCamera(ePoint3 p);
    // A place beside the tracked actor as the camera sees it.
    ePoint3 genPosInCameraViewCone();
    // Clamps p into the owner's factory box in the plane when it lies outside
    // (in any axis); true then.
    bool clampedToGizmo(ePoint3& p);
    // The mean mesh height under the four points d away from p; the height
    // of p's nearest mesh point when none lies over the mesh; 0 without a mesh.
    float getAvNM_Z(ePoint3 p, float d);

    // --- Separation ---
    // The plain repulsion from every other actor (p is not used).
    ePoint3 getSeparationVector(ePoint3 p);
    // Obstacle avoidance for the enemy at p1 heading for p2 along p3.
    ePoint3 getSeparationVector(ePoint3 p1, ePoint3 p2, ePoint3 p3);
    // The obstacle circle to avoid; radius 0 for none.
    void findNearestObstacle(ePoint3& centre, float& radius);

    // --- Flight ---
    // A spline through pts, each after the first lifted onto the mesh; null
    // when it gets fewer than two knots (or n <= 1).
    eSpline3D* createNewSpline(const ePoint3* pts, int n, float zRef);
    void calcInitVelocity();

    // The tracked actor: the helper's hero, or the killer's last attacker.
    Actor* trackedActor() const;
    // The helper's hero without that substitution.
    Actor* helperHero() const;
    eNaviMesh* currentMesh() const;

    // The script messages.
    void recalcSpeedToHeroFromAnim();
    void freeCurrentNavi();

    float forceSpeed;
    bool gotoInitialPos;
    ePoint3 targetPoint;
    eNaviLocator* locator;
    bool useVerticalTrace;
    bool onGround;
    bool useZOffsetInterpolation;
    float zOffsetInterpolation;
    float zOffset;
    float subtractFromAnimLength;
    bool gotoCameraViewCone;
    float offsetToPosInCVC;
    bool enableRotation;
    bool useETargetingFuncionality;
    bool inverseETargeting;
    bool gotoNaviPoint;
    bool useNaviPtFromNmh;
    eNaviProperties* currentNavi;
    eNaviMeshHelper* naviHelper;
    Gadget* killer;
    bool setupRotFromInitial;
    bool useLastAttackerInsteadOfHero;
    bool treatHeroAsObstacle;
    int32_t ownSide;
    int32_t desolatedSide;
    bool jumpToHero;
    float initSpeed;
    bool fall;
    bool preserveDir;
    float jumpH;
    float jumpSc;
    bool gotoAllocatedPos;
    bool gotoHeroAttackPos;
    bool useGravity;
    bool freeFall;
    bool freeFall2Hero;
    std::vector<float> progressWindow;
    eRef<eSpline3D> spline;
    float splineParam;
    ePoint3 jumpVelocity;
    ePoint3 dir;
    float separation;
    float forceField;
    float targetForce;
    float forcesInterpolation;
    float fallH;
    float eyeReach;
    float rotationInterpolation;
    bool disableDummyScaling;
    bool invertDir;
    bool setupDirFromRot;
    bool setupDirFromHeroYaw;
    bool setupDirPerpendicularToInitHeroVec;
    bool setupDirFromActorToHeroVec;
    bool useOldSeparation;
    State* ownState;
    bool enableEnterExecuteInSubstates;
    ePoint3 lastPos;
    bool travelUp;
    bool traceHeroSpeed;
    int32_t traceGadgetIndex;
    eString nodeName;
    eString nodeAxis;
    eRef<eBezierSplineNode> bezierNode;

    // The level's navigation points.
    static std::vector<eRef<eNaviProperties>> _naviTable;
    // Controllers with gotoNaviPoint begun and not ended: the table is
    // emptied only when the last of them ends, so no other still points
    // into it.
    static int _naviTableUsers;
    // The hero's place on the meshes; (null, -1) off them and after the
    // navigation world drops its meshes.
    static eNaviInfo _HeroNaviInfo;

private:
    void activate();
    bool findFreeNavi();

    // The update's steps, in their order; UpdateStep carries what one step
    // hands to the next.
    struct UpdateStep;
    bool pickTarget(UpdateStep& u);
    void aimAtTarget(UpdateStep& u);
    void steer(UpdateStep& u);
    void takeStep(UpdateStep& u);
    void sidestepOwnerBox(UpdateStep& u);
    bool arrive(UpdateStep& u);
    // The flight modes replace N; S is this update's weighted
    // separation, M the walking step.
    void flight(ePoint3& n, const ePoint3& s, const ePoint3& m, float dt, Actor* t);
    void placeByVerticalTrace(UpdateStep& u);
    void placeOnMeshes(UpdateStep& u);
    void keepInOwnerBox(UpdateStep& u);
    void turn(UpdateStep& u);
    void recordProgress(UpdateStep& u);
    void warnOnce(int bit, const char* text);

    bool _naviUser;   // counted in _naviTableUsers
    unsigned _warned; // warnings already given, one bit each
};

// The trace gadget of an actor lies above this module; the flock reaches it
// through these. Unset: no actor has one.
struct eFlockTraceHooks
{
    int (*traceGadgetIndex)(Actor* a) = nullptr;
    bool (*canTraceTo)(Actor* a, int index, const ePoint3& from, const ePoint3& to) = nullptr;
};
extern eFlockTraceHooks theFlockTraceHooks;
