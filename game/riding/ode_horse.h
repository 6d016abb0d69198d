// eOde_horse: the gadget that makes a horse actor one rigid body of the main
// physics world and rides it. The world asks it for the loads on its body
// every physics sub-step and has it copy the body's pose back to the actor;
// scripts drive it through its properties, methods and events.
//
// The player's horse (the actor "$hero") also owns the course of obstacles
// and the foal geoms; other horses ride on the same course data without
// owning it. Each live horse takes its own player index (0 to 4), which
// selects its sixteen sensor ids and its pair of collision bits, so that a
// horse's own geoms never collide with each other.
//
// The body's origin rides bodyHeight (100) above the actor's pivot. ODE keeps
// quaternions (w, x, y, z): an engine (x, y, z, w) goes in as (-w, x, y, z)
// and comes back as (x, y, z, -w).
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/render/DrawProxy.h"
#include "engine/script/gadgets/Physicable.h"

struct dxSpace;
struct dxBody;
struct dxGeom;
struct dxWorld;
class Actor;
class eNode;
class eHistory;
class ePadGadget;
class eAccelerometer;
class eTransform;
class eBezierSplineNode;
class eHorseAccessControl;
class eTail;
class eForeTop;
struct eSensorContact;

// One obstacle of the course, shared by every horse of the scene. Its frame
// is the obstacle actor's: x along the bar (posts at +-(halfWidth +
// postRadius)), y the approach axis with the jump zone on the +y side, z up.
struct eObstacleInfo
{
    Actor* actor = nullptr;
    float splineTime = 0.0f; // its parameter on the course spline, 0 without one
    float halfWidth = 0.0f;
    float postRadius = 0.0f; // half the length for an invisible obstacle
    int heightClass = 0;     // 100, 120, 130, 140 or the height its name carries
    // The jump zone measured from the posts' front face along +y, and the
    // accepted take-off range inside it.
    float zoneStart = 0.0f, zoneEnd = 0.0f;
    float zoneStartActual = 0.0f, zoneEndActual = 0.0f;
    dxGeom* leftPost = nullptr; // null for an invisible obstacle
    dxGeom* rightPost = nullptr;
    dxGeom* box = nullptr;
    ePoint3 groundPoints[16] = {};
    bool multi = false; // member of a double or treble
    int comboIndex = 0; // 1 to 3 within a combination, 0 alone
    bool passed = false;
    bool invisible = false; // sized by gizmo fields instead of its name
    bool isHole = false;
    eArray<eNode*> bars; // the transforms named "+belka..."
};

// The sizes a standardised obstacle script name carries in the form
// "gpobjects\obstacle_<height>_<width>_<post radius>...". False unless all
// three are there and above 0: level names are outside data.
struct eObstacleSizes
{
    int height = 0, width = 0, radius = 0;
};
bool parseObstacleSizes(const char* name, eObstacleSizes& out);
// The sizes of an invisible obstacle from its gizmo fields.
eObstacleSizes invisibleObstacleSizes(float gizmoWidth, float gizmoLength, float gizmoHeight);

// The take-off distance recorded by the jump recognition and the knocks.
struct eObstacleResult
{
    float distance = 0.0f;
    int faults = 0;
};

class eOde_horse : public ePhysicable, public eDrawProxyTarget, public ePostUpdateCallback
{
    E_TYPE(eOde_horse)
    E_HANDLER(eOde_horse)
public:
    enum
    {
        MAX_HORSES = 5,      // player indexes 0 to 4: sensor ids stay below 80
        MAX_FOALS = 16,
        MAX_OBSTACLES = 256,
        SENSOR_SLOTS = 16
    };
    // Material bits of the horse's geoms.
    enum : unsigned int
    {
        MAT_DEFAULT = 0x40000,
        MAT_GHOST = 0x80000,
        MAT_FOAL = 0x100000,
        MAT_HORSE = 0x200000,
        MAT_OBSTACLE = 0x400000
    };

    eOde_horse();
    ~eOde_horse() override;

    // --- Gadget ---
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void launch() override {}

    // --- Physics ---
    void calcLoads(float frames, eOdeWorldBase* world) override;
    void copyPositionFromOdeToMorlakin(float frames, eOdeWorldBase* world) override;
    void updateJoints(eOdeWorldBase*) override {}
    void debugDraw(eDrawContext*, eOdeWorldBase*) override {}

    // --- Other bases ---
    void draw(eDrawContext*) override {}
    void postUpdate() override {}

    // --- Start-up ---
    dxBody* createBodies(dxWorld* world, dxSpace* space, dxSpace* staticSpace);
    void setCategoryAndCollideBits(dxGeom* geom, unsigned int bits);
    eNode* findChild(eString name, bool dropController, const eTypeInfo* type);
    void setupNoga();

    // --- Placement ---
    void restartAttributes();
    void restartAfterRespawn();
    void resetPositions();
    void checkDirtyMove();
    void findWater();
    void setPosP(const ePoint3& p);
    void setRotQ(const eQuat& q);

    // --- Accessors ---
    ePoint3 getPos() const;
    eQuat getRot() const;
    ePoint3 getVelocity() const;
    Actor* getActiveObstacle();
    Actor* getCurrentObstacle();
    Actor* getIthObstacleTransform(int i);
    int getHeightObstacle();
    int checkIfIsMulti();
    bool checkCorrectGate();
    void setupMaxVel(float f);
    void setupFitJump(float f) { fitJumpFactor = f; }
    float getSpeed();
    float getVelocityPercent();
    bool canDismountLeft();
    bool canDismountRight();
    bool stick();
    void enterJump();
    void setJump(bool on);
    void leaveObstacle();
    void setKindMotionAtSpline(bool on) { kindMotionAtSpline = on; }
    void endDrawFT(const char*) {}
    // One-line script accessors.
    void setEndBrake(bool on);
    void setRotate(bool on);
    void turnOnVibration(float time);
    bool isObstacle();
    int getNumPassedObstacles();
    int getNumRightJump();
    int getPenaltyPoints();
    bool isBraking();
    bool isMovingBack();
    bool isJumpZone();
    bool isOpponent();
    bool isAvatarInFollowZone();
    bool isWrongWay();
    bool canJump();
    bool rotateRight();
    bool checkIfCanRotateLeft();
    bool checkIfCanRotateRight();
    bool checkIfFreeJumping();
    bool getOpinionJump();
    void checkifIsPlane(bool on);
    void setColumnRadius(float r);
    bool isExpertMode();
    bool isBoarding();
    bool checkBackContact();
    bool checkTouchGalop();
    float getTurnSter();
    float getBrakeSter();
    float getAngleHit();
    float getHandForce();
    float getSpineDeviation();
    float getSpineAngle();
    void setMovingBack(bool on);
    void setRotatePlot(bool on);
    void setStartCompetition();
    bool isEnableEasyMode();
    void setPlot(bool on);
    bool isAtEndSpline();

    // --- Calls into the motion, course and prop code ---
    void setVibration(bool on);
    void setRaysGround();
    void setupCourse();
    void addObstacleGeoms(int i);
    void findGroundPointsForZones();
    // The zone and accepted range of one obstacle from the bases, the
    // height factors and succesPercentZone; the range is scaled by `fit`.
    void updateJumpZone(eObstacleInfo& o, float fit);
    // --- The course, each physics sub-step and after jumps ---
    void checkObstacleGeoms();
    void checkObstacle();
    void findObstacle();
    void countObstacles();
    void checkIfFallen();
    void freeRecognition(float dt);
    void orderRecognition(float dt);
    // The free-jump drive of a step: vz the animation's vertical speed.
    void pureJumpDrive(float dt, float vz);
    // One result record per obstacle of the course.
    void syncObstacleResults();
    float cyclicSplinePlaneIntegrate(float start, const ePoint3& point, const ePoint3& normal, float eps);
    float cyclicSplineSphere3DIntegrate(float start, const ePoint3& centre, float radius, float eps);
    void restartTailAndForelock();

    // --- Motion, each physics sub-step ---
    void computeLoads(float dt);
    // Its steps, in order.
    void updateContactState(float dt);
    void followCourseSpline(float dt, const eQuat& q, const ePoint3& p);
    void followMotionSpline(const ePoint3& p);
    void recogniseJumps(float dt);
    bool nearbyFoalRuns(const ePoint3& p, float& foalSpeed) const;
    void updateSpeedTarget(float dt, const ePoint3& v, bool foalRuns, float foalSpeed);
    float alignGain(bool mh) const;
    void stopSideways(float dt, const eQuat& q, const ePoint3& vl);
    ePoint3 rootMotionSpeed() const;
    void followRootMotion(const eQuat& q, const ePoint3& rm, const ePoint3& v);
    void turnOnTheSpot(float dt, const eQuat& q);
    ePoint3 holdHeight(float dt);
    // The impulse-to-force rule: the force that changes the body's velocity
    // by dv over a sub-step of dt frames.
    ePoint3 impulseToForce(const ePoint3& dv, float dt) const;
    void steering(float dt);
    ePoint3 getLeftStick();
    // The over-speed correction or the turning drive; true when the
    // over-speed branch was taken.
    bool drive(float dt, const ePoint3& v, const ePoint3& vl, const ePoint3& lateral, bool mh);
    void drag(const ePoint3& v);
    void integrateTurnSpring(float dt);
    eQuat getQuatGround();
    void alignHorse(float gain);
    bool hasHorseContact();
    void checkContact(float dt);
    bool hasRayContact();
    void rotateHeadAndSpine(float dt);
    // Places the horse on the motion spline at the point nearest its body,
    // heading along it.
    void setRotationAtStartSpline();
    // Sensor records of this horse's slots in the main world.
    unsigned int sensorBits(int slot) const;
    const eSensorContact& sensorContact(int slot) const;

    // The ground fit of a pose (position p, rotation r), shared by the
    // restarts: the point under p, then the points in front and behind.
    void groundFit(ePoint3& p, eQuat& r);
    // The height of the ground under p, or keep when nothing is under it.
    float traceHeight(const ePoint3& p, float keep, float* secondZ = nullptr);
    bool isHero() const;

    // Class statics, shared by all horses of the scene.
    static eArray<eObstacleInfo> _obstacleInfos;
    static eArray<Actor*> _tableFoals;
    // Which player indexes live horses hold (a bit each).
    static unsigned int _playerIndexesInUse;

    // --- Fields ---
    ePadGadget* pad;
    eHorseAccessControl* accessControl;
    dxSpace* horseSpace;
    dxBody* body;
    dxGeom* boxGeom;
    dxGeom* boxGeomTransform;
    dxGeom* headGeom;
    dxGeom* headGeomTransform;
    dxGeom* kickGeom;
    dxGeom* kickGeomTransform;
    dxGeom* leftPostGeoms[MAX_OBSTACLES];
    dxGeom* rightPostGeoms[MAX_OBSTACLES];
    dxGeom* rayFront;
    dxGeom* rayAhead;
    dxGeom* rayFore;
    dxGeom* rayHind;
    dxGeom* avatarGeom;
    dxGeom* avatarGeomTransformSlot; // the avatar box's transform
    dxGeom* avatarRay;
    dxGeom* foalGeoms[MAX_FOALS];
    eArray<eObstacleResult> obstacleResults;
    int playerIndex; // -1 until begin takes one
    bool isActive;
    bool jumpArmed, jumpInFlight;
    bool pureJump;
    eAccelerometer* accelerometer;
    bool jumpZone;
    bool movingBack;
    eTail* tail;
    eForeTop* foreTop;
    eHistory* history;
    eTransform *spine2Pivot, *neckPivot, *neck1Pivot;
    eQuat spine2Rest, neckRest, neck1Rest;
    ePoint3 centerOfMass;
    float turnRate, headYawRate, headYaw, turnAngle;
    float maxVelocityXY;
    float accCoeff;
    ePoint3 prevVelocity;
    bool obstacleAhead;
    float vibrationTime;
    float inertia[3];
    float columnRadius;
    bool braking;
    float turnSter, brakeSter, brakeSterVel, turnInput;
    bool rightSwing, leftSwing;
    bool horseContact, wallAhead, obstacleLeft, obstacleRight;
    eRef<eDrawProxy> drawProxy;
    float speedTarget, sinceHorseContact;
    bool isWii;
    bool easyMode;
    bool expertMode;
    eBezierSplineNode* spline;
    float splineTime;
    ePoint3 splinePoint, splineTangent;
    int nextObstacle;
    int currentObstacle;
    bool koniecSent;
    float turnSpringTarget, turnSpringPos, turnSpringVel;
    bool turnSpringOn;
    float spineAngleRate, spineAngle, spineDeviationRate, spineDeviation;
    float obstacleDistance;
    bool spineBendOn;
    float frameCounter;
    bool plot, rotate, rotatingRight, rotatePlot;
    bool canRotateLeft, canRotateRight;
    float turnScale, turnForce, turnSpring;
    bool strongRevTurn;
    float revTurnScale;
    int numRightJumps, penaltyPoints;
    float zoneStartBase, zoneEndBase;
    float z100, z120, z130, z140, succesPercentZone;
    bool motionFromMH, isGalop, isBrakeOut;
    float motionSplineTime;
    ePoint3 motionSplinePoint, motionSplineTangent;
    eQuat motionSplineRot;
    bool kindMotionAtSpline, onMotionSpline;
    eBezierSplineNode* motionSpline;
    bool atEndSpline;
    bool isPlane;
    bool fault;
    ePoint3 takeoffPosition;
    float jumpSpread;
    bool pureJumpStarted, pureJumpLatch, obstaclesCounted;
    bool inTakeoffZone;
    float courseEndTimer;
    bool timeStopSent;
    float farHoofDist;
    bool animateTail;
    eTransform* tailBone;
    bool loadsStarted;
    float maxVelocityFactor, fitJumpFactor;
    bool standRot, standRotLeft;
    bool canJumpNow;
    bool freeJumping;
    Actor* heroActor;
    bool avatarInFollowZone;
    bool heightHoldOn;
    bool jumpOpinion;
    bool backContact;
    bool autoFollow, skokGalop;
    Actor *ballActor, *messengerActor;
    float angleHit;
    bool pureJumpDown;
    bool competitionStarted;
    bool wrongWay;
    float wrongWayTimer;
    float handForce;
    bool stateKoniec;
    bool opponent;
    bool inWater;
    eTransform *spinePivot, *spine1Pivot;
    eQuat spineRest, spine1Rest;
    eTransform* neck2Pivot;
    eQuat neck2Rest;
    eTransform *leftHipPivot, *rightHipPivot;
    eQuat leftHipRest, rightHipRest;
    eTransform *leftShoulderPivot, *rightShoulderPivot;
    eQuat leftShoulderRest, rightShoulderRest;
    eTransform* neckBasePivot;
    eQuat neckBaseRest;
    float neckNodRate, neckNod;
    bool canHitTail;
    bool touchGalop;
    bool cutsceneActive;
    float bodyHeight;
    int touchedObstacle;
    bool ownsCourse; // this horse built the course and empties it at its end

    // The time of the actor's active animation state: turning on the spot,
    // the fence turn and the free-jump drive follow the clip they play
    // (0 while nothing plays).
    float activeAnimTime() const;
};

extern unsigned int eOde_horse_ClassID;
