// eFlyingEgg: the gadget of an egg, a projectile carried and dropped or
// launched by another actor (its eagle). While idle it measures the velocity
// it inherits from being carried; "release" drops it with a vertical speed
// blending from startZVelocity to endZVelocity plus a forward push, and
// raises "released" every update once releaseTime frames have passed;
// "fly" sends it straight along its orientation, accelerating up to
// maxVelocity and, with autoTargeting, steering toward its target. From
// flight on, each update tests a sphere of 200 around the new position and
// every actor it meets is sent "touch".
//
// The carrier and the target are held weakly: an egg whose eagle or target
// is freed reads them as gone.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Quat.h"
#include "game/combat/thrown/EggTarget.h"
#include "engine/core/WeakHandle.h"

class eALBox;

class eFlyingEgg : public Gadget
{
    E_TYPE(eFlyingEgg)
    E_HANDLER(eFlyingEgg)
public:
    enum
    {
        IDLE = 0,
        RELEASED = 1,
        FLYING = 2,
        FLYING_AT_TARGET = 3
    };

    eFlyingEgg();

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;

    void setTarget(eEggTarget* t);
    bool anyWorldCollision();
    eEggTarget* getTarget() const { return _target.get(); }
    Actor* getEagle() const { return _eagle.get(); }
    void setEagle(Actor* a) { _eagle = a; }

    int _flyState;
    eWeakHandle<eEggTarget> _target;
    eQuat _orientation;
    float _speed;
    float maxVelocity;
    float acceleration;
    float _zVelocity;
    float startZVelocity;
    float endZVelocity;
    float extraVelocity;
    float _releaseTimer;
    float releaseTime;
    float _dt;
    ePoint3 _lastPos;
    ePoint3 _velocity;
    bool autoTargeting;
    float maxDistance;
    bool _worldCollision;
    eWeakHandle<Actor> _eagle;
    eWeakHandle<eALBox> _albox;
};

extern unsigned int eFlyingEgg_ClassID;
