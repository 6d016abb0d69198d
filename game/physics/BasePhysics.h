// eBasePhysics: the base of every kinematic character controller (the hero
// on foot, animals, enemies). It owns the character's shape query
// (eTavikIA), binds the companions in the actor's state (the contact
// history, the pad gadget, optionally a neck, an edge-hanging gadget and an
// extra box) and fixes the order of one physics frame:
//   start pose (carried by the moving parent), root motion, padResponse
//   (the displacement the stick asks for), collisionResponse (the sweep
//   against the world), write-back, then the history's commit of events.
// It also holds the helpers the locomotion controllers share: velocity and
// gravity integration, the rotation spring, ground alignment, the sensor
// sphere, slope, precipice and ledge tests.
//
// ePhysics: the first concrete controller, and the base of the walking and
// the other locomotion controllers. Its pad response turns toward the stick
// and moves by the root motion (or a constant speed); its collision response
// cuts the move into sub-steps and pushes the shape out of the world step by
// step, raising the history's environment bits and recording the ground.
//
// Time is the animation delta of the sub-step (frames of 1/30 s): speeds
// are per frame. The companions that live in higher modules (neck, edge
// hanging, contact notifier, spline extension, effects) are found by their
// class names and driven through Hooks; without them those steps are skipped.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "game/physics/TavikIA.h"
#include "engine/scene/SRP.h"

class eHistory;
class ePadGadget;
class eExtraAlbox;
class eSphereResponseIA;
class eMsg;

class eBasePhysics : public Gadget
{
    E_TYPE(eBasePhysics)
    E_HANDLER(eBasePhysics)
public:
    eBasePhysics();
    ~eBasePhysics() override;

    void begin(Actor* actor, State* state) override;
    // Lets go of the companions of other actors.
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void leave(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    // --- In slot order after the gadget's ---
    virtual void attachHShape();
    virtual void collisionResponse() = 0;
    virtual void underWaterNeckSetting(float waterZ, bool under);
    virtual void precipiceCheck(const ePoint3& position);
    virtual void sendEvents();
    virtual ePoint3 padResponse() = 0;

    // --- Helpers of the controllers, on the current frame ---
    void computeVelocityXY(ePoint3 drive);
    void addGravityForce();
    eQuat integrateRotation(const eQuat& current, const eQuat& target);
    eQuat getQuatNormalToGround();
    ePoint3 computeEulerRPY(const eQuat& q);
    void compResVelocity(const ePoint3& response, float restitution);
    ePoint3 computeSensorResponse();
    bool checkIfSlope(const ePoint3& groundPoint, const ePoint3& groundNormal, const ePoint3& position);
    bool detectEdge();
    float getYawVel();
    bool isToKill() { return toKill; }
    bool wasDirty();
    void setNoDirty();
    bool isActorMovingIntoWall() { return actorMovingIntoWall; }
    bool isSensorMovingIntoWall() { return sensorMovingIntoWall; }

    // The actor's velocity (units per frame).
    ePoint3 velocity() const;
    void setActorVelocity(const ePoint3& v);
    // The scene's frame step (the current sub-step's animation delta).
    float sceneStep() const;
    // Sub-steps of the rotation spring at a frame step h.
    static int rotationSubSteps(float h);
    // How many sub-steps integrateRotation took last.
    int lastRotationSubSteps;

    // The frame's parts, for the derived controllers and tests.
    void updateNormalMode();
    void resetYaw();
    void discardRollPitch();

    eTavikIA query;
    float frameStep;
    eSRP startSRP;
    eSRP newSRP;
    eHistory* history;
    ePadGadget* pad;
    Gadget* neck; // a neck gadget, when the actor has one
    eSRP rootDelta;
    ePoint3 desiredMove;
    bool disableDirtyMoving;
    bool actorMovingIntoWall;
    bool sensorMovingIntoWall;
    float animRate;
    eRef<Gadget> contactNotifier;
    eRef<Gadget> splineExtension;
    float maxVelocityXY, maxYawVelocity, gravity, inertia, dragCoeff, rotMomentScale;
    bool targetingToLastEnemy;
    bool toKill;
    bool onSteepSlope;
    float heightOverGround;
    eRef<Gadget> fx;
    bool fxAtGroundPending;
    float groundSnap;
    Gadget* edgePhysics;
    float edgeDetectorR, edgeDetectorZ, edgeDetectorY;
    float edgeVCylR, edgeVCylH, edgeVCylOffset;
    bool skipExtraEdgeCheck;
    eExtraAlbox* extraAlbox;
    int precipiceState;
    float precipiceCheckTime;
    bool allowPrecipiceCheck;
    float precipiceFallTime;
    float maxPrecipiceFallingTime;
    float sensorOffsetX, sensorOffsetZ, sensorSphereRadius;
    bool collision;
    bool isParachute, isWii, isDogCart, isHorse;
    bool rtcRunning;

    // sin 20 degrees: a floor flatter than this holds the character.
    static const float precipiceLimit;
    // The sensor sphere's query, shared by every controller.
    static eSphereResponseIA& sensorQuery();

    // The companions that live above this module. Each is found in the
    // actor by its class name; unset slots skip the steps that use them.
    struct Hooks
    {
        // The neck's water top (eGiraffeNeck).
        void (*neckSetWaterTop)(Gadget* neck, float waterZ, bool under) = nullptr;
        // The spline constraint.
        void (*splineRollBack)(Gadget* spline, ePoint3& position) = nullptr;
        void (*splineTranslate)(Gadget* spline, ePoint3& position, const ePoint3& by) = nullptr;
        // The effect player.
        void (*playFX)(Gadget* fx, const eSRP& at) = nullptr;
    };
    static Hooks _Hooks;

protected:
    float step() const;
};

class ePhysics : public eBasePhysics
{
    E_TYPE(ePhysics)
    E_HANDLER(ePhysics)
public:
    ePhysics();
    ~ePhysics() override;

    void collisionResponse() override;
    ePoint3 padResponse() override;
    // The steps of collisionResponse, in order.
    void boundStepVertically(ePoint3& p, ePoint3& d, int& s, float totalH, float h);
    void flagTouchedMaterials();
    bool collideSubStep(ePoint3& p, ePoint3& V, ePoint3& H, float w, int s, float totalH);
    void settleVelocity(float h);

    // The sub-steps a displacement takes (1 to 5; 1 on a spline; 10 at an
    // acute edge while falling is on).
    int subStepCount(const ePoint3& move) const;
    // The sub-steps the last collision response took.
    int lastSubSteps;

    float constVel;
};

extern unsigned int eBasePhysics_ClassID;
extern unsigned int ePhysics_ClassID;
