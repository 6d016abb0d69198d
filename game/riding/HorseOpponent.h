// eHorseOpponent: the computer rider of a race. Every frame it steers its
// horse towards the next of an ordered row of checkpoint nodes by writing a
// stick deflection into the state's eHorseAccessControl, asks for braking
// when another horse is about to cross its path nearer to the checkpoint,
// and once the last checkpoint is passed it brakes and tells its actor
// "finished" on every update.
//
// The hero and every opponent of a scene share one list of tracked horses,
// through which each opponent sees the others' per-frame velocities.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

#include <vector>

class eBezierSplineNode;
class eHorseAccessControl;
class eNode;

class eHorseOpponent : public Gadget
{
    E_TYPE(eHorseOpponent)
    E_HANDLER(eHorseOpponent)
public:
    eHorseOpponent();
    ~eHorseOpponent() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Script-callable.
    void setSpline(eBezierSplineNode* node) { spline = node; }
    int getCurrentCheckpoint() { return currentCheckpoint; }
    void startRace() { finishTime = 0.0f; }
    void collectCheckpoints(eString prefix);
    void randomizeCheckpointOffset() { checkpointOffset = ePoint3(0.0f); }

    struct HorseData
    {
        eNode* actor;
        ePoint3 velocity;
        ePoint3 prevPos;
    };
    // Entry 0 is the hero ("$hero" of the current scene, null when the
    // scene has none); then one entry per running opponent.
    static std::vector<HorseData> _horses;

    // The stick value towards direction a for the estimated heading h:
    // full deflection beyond 30 degrees, easing off quadratically inside.
    static float steering(float a, float h);

    eBezierSplineNode* spline;
    eArray<eNode*> checkpoints;
    int currentCheckpoint;
    ePoint3 checkpointOffset;
    int horseIndex;
    float finishTime;
    eHorseAccessControl* accessControl;
    float negativeSteerTime;
    float positiveSteerTime;

private:
    int ownEntry() const;
};

extern unsigned int eHorseOpponent_ClassID;
