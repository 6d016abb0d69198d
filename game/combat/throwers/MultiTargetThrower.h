// eMultiTargetThrower: an actor (a player character, a cannon, a bot)
// carries eggs of an eggs factory at one of its bones and throws them at
// targets. Targets are the eEggTarget gadgets of other actors, all in one
// class-wide list; the thrower picks one by a cone round its own or the
// camera's forward direction, or the player picks up to ten with a screen
// cursor ("cannon" mode). A sight model marks the chosen target. On "throw"
// the carried egg receives a fixed series of messages (owner, orientation,
// position, target, power, count, "startFly") that its own flight gadgets
// turn into a flight.
//
// The target list holds no references: a target leaves it when it ends,
// and then also leaves every thrower's acquired list. The current target is
// an index into the list that another target's leaving may shift, so it is
// checked against the list on every use (out of range means no target).
//
// On a network client the throwers leave to the server what it replicates:
// an egg's replicated thrower index reaches the named thrower through
// throwActor and detachActor, and an index naming an egg its pool does not
// hold is answered with a warning, never a stop.
//
// Split over MultiTargetThrower.cpp (script interface and life cycle),
// _targets (target list and searches), _cursor (cannon mode, sight and the
// post-update) and _throw (carrying, throwing, replication).
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/classes/CreateGadgetsAction.h"

class Actor;
class eEggTarget;
class eEggsFactory;
class eGroup;
class eNode;
class eObserver;
class ePadGadget;
class ePowerArrowGadget;
class eParentListener;
class eRefCounter;
class eScene;
class eTransform;
class eTriMesh;

// Cost of aiming from a at p (lower is better; negative: rejected): -1
// without the player's camera when useCamera, -2 beyond maxDist, -3 outside
// the yaw cone, -4 too steep.
float calculateTargetCost(Actor* a, ePoint3 p, bool useCamera, float maxDist);

class eMultiTargetThrower : public eActorThrower, public ePostUpdateCallback
{
    E_TYPE(eMultiTargetThrower)
    E_HANDLER(eMultiTargetThrower)
public:
    enum
    {
        MAX_ACQUIRED = 10
    };

    eMultiTargetThrower();
    ~eMultiTargetThrower() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isReplicable() override { return false; }
    void throwActor(Actor* a) override;
    void detachActor(Actor* a) override;
    void postUpdate() override;

    // --- After the thrower's operations ---
    virtual void throwObject();

    // Targets.
    static void addTarget(eEggTarget* t);
    static void removeTarget(eEggTarget* t);
    eEggTarget* getBestTarget();
    void getNextTarget();
    void discardTarget();
    void updateActiveTarget();
    // The current target, or null (also when the index left the list).
    eEggTarget* getCurrentTarget();
    int findNextTargetInPlayerCone();
    int findNextTargetInCameraCone(bool useCamera);
    bool isCandidate(eEggTarget* t, bool skipPartners);

    // Cannon mode.
    void tryToAcquireCannontarget();
    // The first candidate projected less than 64 ortho units from the
    // cursor, or null.
    eEggTarget* findTargetUnderCursor();
    void updateMultiTargetDisplay();
    void updateSight();
    void hideSight();

    // Steps of begin.
    void registerPostUpdate();
    void makeEggGroup(Actor* a);
    void makeSight(Actor* a, eScene* scene);
    void requestBulletEntry();
    void updateBeforeEggs(Actor* a);
    void makeCursorFrames(eScene* scene);

    // Carrying and throwing.
    void showObjectAtBone();
    void attachObject();
    void reparentAll();
    bool areMyEggsReleased();
    eEggTarget* chooseThrowTarget();
    // The node whose rotation the throw takes, aimed along the camera.
    eTransform* cameraAimNode();

    eEggsFactory* getFactory() const { return factory; }
    Actor* getEggToBeThrown() const { return carriedEgg.get(); }
    int getThrowerSlot() const { return registryIndex; }
    static bool isNetworkClient();

    eNode* gunNode;
    eString gunXformName;
    ePoint3 linkedBoneLocalOffset;
    eParentListener* parentListenerGadget;
    ePoint3 cursor;
    bool findTargetUsing2DProjection;
    eTransform* directionBone;
    eTransform* linkBone;
    bool throwRequested;
    float throwTimer;
    float showTimer;
    float waitToThrowTime;
    float waitToShowTime;
    bool carrying;
    eRef<eRefCounter> forwardParam;
    bool autoTargetSearching;
    int current;
    bool hasTarget;
    bool useCameraDirection;
    float coneH;
    float coneV;
    float distanceLimit;
    float minStrafeTargetDistance;
    float minAutoTargetDistance;
    float maxTargetingDist;
    bool autoRetarget;
    bool multiFactory;
    eEggsFactory* factory;
    Gadget* factoryProp; // the "factory" property
    eRef<Actor> carriedEgg;
    eGroup* eggGroup;
    Actor* lastThrownEgg; // not counted
    bool attachToSceneRoot;
    bool autoShow;
    eString sightArName;
    eRef<eTransform> sight;
    bool sightEnabled;
    bool insideEgg;
    bool recalcWorldSRPDuringThrow;
    float maxThrowDistant;
    float minThrowDistant;
    bool useOrientationFromCamera;
    bool reserve;
    bool usePositionFromActor;
    bool enableMultiTargetDisplay;
    bool canEggsInheritLighting;
    eArray<eEggTarget*> acquired;
    eArray<eRef<eTriMesh>> cursorMeshes;
    eArray<eRef<eTransform>> cursorFrames;
    ePowerArrowGadget* powerArrowGadget;
    ePadGadget* padGadget;
    int numToThrow;

    bool postUpdateRegistered;
    eRef<eTransform> aimNode; // the camera-aimed orientation of the last throw

    // Every target that has begun, in the order they began (last moves into
    // a leaving one's place).
    static eArray<eEggTarget*> _Targets;
    // Every thrower alive, so that a leaving target leaves their lists.
    static eArray<eMultiTargetThrower*> _Throwers;
};

extern unsigned int eMultiTargetThrower_ClassID;
