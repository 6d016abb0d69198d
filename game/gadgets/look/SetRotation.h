// Two small look-at gadgets that drive their bone's controller directly:
//
// eSetRotation turns a bone about the base's pitchAxis to an angle a script
// asks for ("setRotation", degrees), linearly over `maxTime` animation
// frames from wherever the last turn stood. Asking for the angle the bone
// already has makes one full turn. The angle is kept unbounded; the 16-bit
// conversion takes it modulo a turn.
//
// eBoneMPAutoTargeting turns a bone, in world space, toward the heading of
// the first other player of the match (within 160 degrees either way), and
// back to 0 when there is none.
//
// Both need the bone as a transform node of the actor (a controller to
// drive); a bone reached only through the model stops at begin.
#pragma once

#include "game/gadgets/look/LookAtCtrl.h"

class eSetRotation : public eLookAtCtrl
{
    E_TYPE(eSetRotation)
    E_HANDLER(eSetRotation)
public:
    eSetRotation();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void setGoal(float degrees);

    float _startAngle, _goalAngle, _currentAngle; // degrees
    float _elapsed;                               // frames
    float maxTime;                                // frames
};

class eBoneMPAutoTargeting : public eLookAtCtrl
{
    E_TYPE(eBoneMPAutoTargeting)
    E_HANDLER(eBoneMPAutoTargeting)
public:
    eBoneMPAutoTargeting();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;

    float _maxAngle, _minAngle;
    Actor* _targetActor; // the player followed this update; not counted
    float _pitchMult;
};

extern unsigned int eSetRotation_ClassID;
extern unsigned int eBoneMPAutoTargeting_ClassID;
