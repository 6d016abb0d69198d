// eParentListener: the gadget of an actor that another actor carries (the
// hero on a mount, in a vehicle, on a carrier). The carrier's eHeroParent
// fills in the link (parent, link node, flags) and calls activate; from then
// on each update places the actor on the link node: blending there (or
// flying there in a ballistic jump, or drifting to a stop where it is),
// walking to the access point beside the hero, following the mount and
// dismount clips inside their frame windows, or glued to the node. While
// linked it replays the parent's translated animations, sweeps the hero
// shape along the path moved so that pick-ups on the way are touched, and
// gives the actor a velocity. After the release the actor's tilt fades out.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"
#include "game/physics/TavikIA.h"

class Anim;
class eHistory;
class eTransform;
class ePowerUpManager;

class eParentListener : public Gadget
{
    E_TYPE(eParentListener)
    E_HANDLER(eParentListener)
public:
    eParentListener();
    ~eParentListener() override;

    void begin(Actor* actor, State* state) override;
    // Lets go of the parent, the hero and the navigation actor.
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void playParentAnim(bool loop, int track, float blend, float offset, float easeFrom, float easeTo);
    void playParentAnim();
    void activate();
    void startPreMounting();
    void startPreMountingRight();
    void findGroundPt();
    void findOtherGroundPt();
    void computeInitVel();
    eQuat integrateRotation(const eQuat& current, const eQuat& target);
    // The positions the path sweep of a move tests (1 to 5).
    static int sweepSteps(const ePoint3& move);
    // The share of a frame window [start, stop] done after `time` inside
    // it; a window of no length is done at once.
    static float windowShare(float time, float start, float stop);
    // Sends one of the listener's events to its own actor.
    void event(const char* name);
    // The parent releases the actor: no link, "unlink", and the tilt fades.
    // Not named release(): that would hide the count's release, and a
    // counted pointer to a listener would unlink it instead of letting go.
    void releaseFromParent();

    eRef<eTransform> linkNode; // counted: the parent's bone may end first
    eRef<Actor> hero;
    eRef<Actor> parent;
    bool linked;
    Anim* anim; // a gadget of the same actor
    State* state;
    int pendingTrack;
    float pendingTiming[4];
    bool pendingLoop;
    bool ignoreParentAnim;
    bool stayInPoint;
    bool jumpPending;
    bool checkPowerUps;
    eTavikIA heroQuery;
    eHistory* history; // a gadget of the same actor
    bool queryNeedsInit;
    int savedTrack;
    float savedTiming[4];
    bool savedLoop;
    bool naviEnabled;
    ePoint3 naviPos;
    bool pressOtoUseEnabled;
    bool steeringEnabled;
    eRef<Actor> naviActor;
    float unlinkTimer;
    eQuat tilt;
    bool interpolate;
    ePoint3 startPos;
    eQuat startRot;
    ePoint3 accessPos;
    eQuat accessRot;
    eQuat dismountFrom, dismountTo;
    float linkElapsed;
    float linkDuration;
    float mountStart, mountStop;
    float dismountStart, dismountStop;
    float dismountTime, mountTime;
    bool approaching;
    float approachDuration, approachElapsed;
    ePoint3 approachStartPos;
    eQuat approachStartRot;
    bool jumpOnBiped;
    bool leftSide;
    ePowerUpManager* powerUpManager; // a gadget of the same actor
    bool cutscenePlaying;
    // The positions the last path sweep tested.
    int lastSweepSteps;

    static bool _AttachWarned;

private:
    void startPreMountingSide(float side);
    void findGroundSide(float side);
};

extern unsigned int eParentListener_ClassID;
