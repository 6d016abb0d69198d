// Pushing: ePushableObject sits on a crate, block or barrel the hero can
// push, drag or walk round while holding it; ePushPhysics is the hero's
// walking controller specialised for holding one.
//
// The hero's power-up manager is the broker: pushables register with the
// managers of all players, and the manager offers each in turn to its push
// controller (acceptPushable), which takes hold of the first one the hero
// faces, stands level with, walks into and (with handles) stands at.
//
// While held, the controller's step first walks the hero onto the hold
// point over correctionTime, then turns the stick into a force on the
// object, integrates the object's velocity with friction (never reversing
// it), moves hero and object together, tilts the object toward the world's
// response and refuses a move that would put the object into the world, as
// a whole ("endSnd"). A loose object slides and falls on its own when it has
// gravity, and follows the ground it stands on.
//
// A pushable unregisters from every manager and lets its controller go at
// end; a controller holds its candidate counted and lets it go and leaves
// its manager at end, so a crate (or hero) removed during a
// level leaves nothing dangling.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "game/physics/SphereResponse.h"
#include "game/physics/WalkingPhysics.h"

class ePowerUpManager;
class ePushPhysics;
class eTransform;
class eGeometry;

class ePushableObject : public Gadget, public eResponseItemProcessor
{
    E_TYPE(ePushableObject)
    E_HANDLER(ePushableObject)
public:
    enum
    {
        MAX_PLAYERS = 8
    };

    ePushableObject();
    ~ePushableObject() override;

    void begin(Actor* actor, State* state) override;
    // Unregisters from every manager and lets the holding controller go.
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void processResponseItem(eResponseItem* item) override;

    // The script's methods.
    bool isWallResponse() { return wallResponse; }
    bool isEndPtReached() { return endPtReached; }
    bool isFalling() { return falling; }
    bool isFallVertical() { return fallVertical; }
    bool isStable() { return stable; }
    bool isSide2Choosen() { return side2Chosen; }
    void resetPrevGeo() { prevGeo = nullptr; }

    bool checkHeroAlignment(Actor* hero, ePushPhysics* physics);
    void linkedToPhysics(ePushPhysics* physics);
    void unlinkedFromPhysics();
    void setPushing(bool on);
    void setPosRot(const ePoint3& pos, const eQuat& rot);
    // Corrects pos out of the world; returns the response.
    ePoint3 computeResponse(ePoint3& pos, Actor* ignored, float dt, const ePoint3& velocity);
    // Whether the object's cylinder at pos + delta meets the world.
    bool checkWorldCollision(ePoint3 pos, ePoint3 delta, Actor* ignored);
    // The script's check: a sphere that tells what it touches.
    bool scriptCheckWorldCollision();
    float getDistFromInitialPosTo(const ePoint3& p);
    float getDistFromInitialPosToEndPt();
    void updatePosFromLinkedObject();
    void registerWithManagers(bool on);
    void showArrow(bool on, float yaw);

    float cylinderR, cylinderH;
    float sideLimit;
    float sideOffset1, sideOffset2;
    bool side2Chosen;
    int _numHandles;
    bool canPush, canDrag, canRotate, canBeLinked;
    bool pushing, linked;
    bool wallResponse, falling, fallVertical;
    eString arrowName;
    eTransform* arrowXform; // a node below the actor
    ePowerUpManager* powerUpManagers[MAX_PLAYERS];
    eQuat initialRot;
    ePushPhysics* pushPhysics;
    bool canDetachByJumping;
    bool _takeEndPtFromAnim;
    bool copyAnimationFromProxy;
    bool endPtReached;
    bool _autoContinue;
    ePoint3 endPt;
    float holdOfs;
    bool disableMoving;
    ePoint3 looseVelocity;
    float gravity;
    bool stable;
    eGeometry* prevGeo; // the ground last stood on; cleared at restart and end
    ePoint3 prevGeoPos;
    bool doNotInheritParentPos;
    bool noGround;
    ePoint3 groundNormal;
    float radiusCollision;
    float offsetCollisionZ;
};

class ePushPhysics : public eWalkingPhysics
{
    E_TYPE(ePushPhysics)
    E_HANDLER(ePushPhysics)
public:
    ePushPhysics();
    ~ePushPhysics() override;

    void begin(Actor* actor, State* state) override;
    // Lets the held object go and leaves the power-up manager.
    void end(Actor* actor, State* state) override;
    void enter(State* state) override;
    void restart() override;
    void collisionResponse() override;
    void sendEvents() override;
    ePoint3 padResponse() override;

    bool acceptPushable(Gadget* object);
    bool canPushObject(float cosLimit);
    bool checkAxis(int axis, bool sideA, bool sideB, float cosLimit);
    void setRotationAndContactPt(const eQuat& rot, const ePoint3& contact);
    void detachPushable();
    // The script's methods.
    float getLocalAngularVel() { return angularVel * 57.29578f; }
    float getLocalLinearVel() { return _wVelocity.length(); }
    bool canDetachByJumping() { return pushable && pushable->canDetachByJumping; }
    // The filtered stick heading (radians) for a heading y this step.
    float filterStickYaw(float y, bool active, float ds);
    // The steps of padResponse while an object is held, in order.
    void groundUnderObject(Actor* obj);
    ePoint3 walkOntoHoldPoint(float ds);
    void readPushStick(ePoint3& stickDir, float& len, eQuat& so);
    bool startAutoContinuedPush(ePushableObject* o, bool active, ePoint3& stickDir, float& len);
    ePoint3 walkRoundObject(float heading, float ds);
    void applyPushForce(ePushableObject* o, const ePoint3& stickDir, float s, bool active, float ds);
    void keepToHandleAxis(ePushableObject* o);
    void applyPushFriction(float ds);
    void plotPush() const;
    void stopAtAnimationEndPoint(ePushableObject* o, ePoint3& d);
    eQuat tiltTowardResponse(ePushableObject* o, const ePoint3& R) const;
    bool acceptsPushMove(ePushableObject* o, const ePoint3& objectTarget, const ePoint3& d);

    // The object offered or held; counted, so that a candidate refused
    // and then ended is never read after it is gone.
    eRef<ePushableObject> pushable;
    bool detachRequested;
    eQuat goalRot;
    ePoint3 _woffset;
    float holdDist;
    float orbitAngle;
    ePoint3 _lPushingDir;
    ePoint3 alignPos;
    float holdOfs;
    ePoint3 _wVelocity;
    float angularVel;
    ePoint3 correctionOffset;
    eQuat correctionStartRot;
    ePoint3 correctionDone;
    float correctionTimer;
    float correctionTime;
    bool interpRot;
    ePoint3 responseOffset;
    bool pushStartedSent;
    float stickYaw;
    bool stickWasActive;
    bool yawWrapped;
    ePoint3 groundNormal;
    ePowerUpManager* manager; // a gadget of the same actor

    // Set once the friction's reversal was reported: the line is printed
    // once in a program run.
    static bool _FrictionReported;
};

extern unsigned int ePushableObject_ClassID;
extern unsigned int ePushPhysics_ClassID;
