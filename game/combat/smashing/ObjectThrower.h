// eObjectThrower: a character's hand that picks up a throwable object (an
// actor registered with theObjectThrowerPool), carries it, aims and throws
// it at the nearest egg target inside its aiming cone or at the other
// player. The flight is the object's own: at the throw the thrower hands it
// the launch data as messages ("prepareToFly", "eagle", "position",
// "aim_to", "powerL", "powerZ", "startFly") and lets go. While carrying, it
// keeps a target indicator shown on the target it would throw at.
//
// Runs as a gadget (aiming time, indicator) and as a post-update callback
// after the scene update (carrying and the throw itself). Never replicated.
// The carried object and the indicated target are weak links: either may be
// freed while held, and then reads as gone.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/String.h"
#include "engine/core/WeakHandle.h"

class eEggTarget;
class eTransform;
template <class T>
class eArray;

class eObjectThrower : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eObjectThrower)
    E_HANDLER(eObjectThrower)
public:
    eObjectThrower();
    ~eObjectThrower() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isReplicable() override { return false; }
    void postUpdate() override;

    // --- Script methods ---
    bool isCarryingThrowable();
    bool isObjectNearHand();
    bool isObjectInFront(float d);
    bool takeObjectNow();
    void startAim();
    void throwObject();
    void lookAtPartner();
    void detachObject();
    void sendMsgToCarriedObject(const eString& name);

    // The pool object nearest to p, a height difference counting one fifth,
    // when within catchDist; null otherwise.
    Actor* pickBestObject(const ePoint3& p);
    // The nearest egg target of the throwers' list inside the aiming cone.
    eEggTarget* getBestTarget();
    eEggTarget* getBestTarget(const eArray<eEggTarget*>& targets);
    // Whether the horizontal direction d lies within autoAimingAngle of the
    // actor's facing.
    bool checkCone(ePoint3 d);
    void setObjectPositionIfLinked();
    void sendEventsToObject();
    void updateTargetIndicators();
    void showTargetIndicator(eEggTarget* t);
    void hideTargetIndicator();
    void delayedHideTargetIndicator();

    Actor* carried() const { return _throwableObject.get(); }
    eEggTarget* indicated() const { return _targetIndicator.get(); }

    // --- Fields ---
    eWeakHandle<Actor> _throwableObject;
    float _carryTime;
    ePoint3 _carryStartPos;
    eQuat _carryStartRot;
    bool _aiming;
    float setMaxTime;
    float _aimTime;
    float startFrame;
    bool _throwRequested;
    float _powerL;
    float _powerZ;
    eWeakHandle<eEggTarget> _targetIndicator;
    eTransform* _hand; // a node of the actor's model; not counted
    eString _handName;
    float catchDist;
    float autoAimingAngle;

private:
    bool _registered;
};

extern unsigned int eObjectThrower_ClassID;
