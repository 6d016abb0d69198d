// eFloatObject: a log or raft floating on water that the hero can stand on.
// The hero's physics reports stepping with "tavik_stepped_onto" (the
// stepping speed) and "tavik_stepped_out"; the object then sinks with a
// damped bounce as deep as the landing was hard, tilts towards where the
// steppers stand and bobs while they walk, and once they have been off for
// `fallDownInertiaTime` frames rises back to its rest height and rotation.
// It places its actor alone: its animation controller is dropped at enter.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Quat.h"
#include "engine/core/Ref.h"

class eFloatObject : public Gadget
{
    E_TYPE(eFloatObject)
    E_HANDLER(eFloatObject)
public:
    eFloatObject();
    ~eFloatObject() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void steppedOnto(eObject* sender, float speed);
    void steppedOut(eObject* sender);

    float bounceTime;
    float wavePhase;
    ePoint3 restPosition;
    bool sinking;
    bool rising;
    float bounceDepth;
    float bounceBase;
    float bounceDuration;
    float offTime;
    float timeSpeed;
    float waveAmplitude;
    eQuat restRotation;
    bool steppedOn;
    bool settled;
    float fallDownInertiaTime;
    float totalTime;
    float numCycles;
    float dumpWave;
    float objectLength;
    float downAngleInterpolation;
    float upAngleInterpolation;
    float deep;
    float emergeTime;
    float weight;
    ePoint3 lastStepperPosition;
    eArray<eRef<eRefCounter>> steppers; // counted while they stand on it

private:
    void raise(const char* name);
};

extern unsigned int eFloatObject_ClassID;
