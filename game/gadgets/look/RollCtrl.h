// eRollCtrl: banks a transform of its actor sideways while the actor turns
// (turn-rate mode: the roll follows how far the actor turned since the last
// update, scaled by `rollFactor` and, with a pad gadget, by the stick, and
// limited to `maxRoll` degrees), or lets it sway like a damped spring under
// the actor's accelerations (`useVelocityInCalcul`). It drives the transform
// given by "setTransform" through an eExtraRotMultiCtrl that it places on
// the transform (or shares, when the transform already has one).
//
// The actor must have an eHistory gadget. A zero or negative animation step
// leaves the spring as it is (there is no acceleration to take from it).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"

class eExtraRotMultiCtrl;
class eHistory;
class ePadGadget;
class eTransform;

class eRollCtrl : public Gadget
{
    E_TYPE(eRollCtrl)
    E_HANDLER(eRollCtrl)
public:
    eRollCtrl();
    ~eRollCtrl() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setTransform(eTransform* t);

    float rollFactor;
    float maxRoll; // degrees
    float interpolation;
    bool _active;
    int axsis;
    eRef<eTransform> _transform;
    eQuat _prevRot;
    eRef<eExtraRotMultiCtrl> _rotCtrl;
    ePadGadget* _padGadget; // not counted
    eHistory* _history;     // a gadget of the actor; not counted
    float _rollVel, _roll, _pitchVel, _pitch;
    ePoint3 _prevVelocity;
    bool useVelocityInCalcul;

private:
    void updateSpring();
    void updateTurnRate(const eQuat& A);
};

extern unsigned int eRollCtrl_ClassID;
