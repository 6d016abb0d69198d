// eBoidsBase: the gadget every flocking animal carries. It holds the
// animal's flocking tuning, keeps every begun animal of the level in one
// shared registry of eBoidInfo records (so that flocks of different kinds
// can see each other and one animal can be the predator they all flee),
// takes the script's gait commands and declares the gait events. It moves
// nothing itself: concrete flocks derive from it and do the flocking.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class Actor;

struct eBoidInfo
{
    enum : int
    {
        NONE = 0,
        STAND = 1,
        WALK = 2,
        RUN = 3
    };

    eRef<Actor> actor;
    float speed = 0.0f; // world units per animation frame
    ePoint3 dir = ePoint3(0.0f);
    bool predator = false;
    bool completed = false; // the animal has reached its goal
    bool paused = false;    // a paused animal never takes fright
    int state = 0;          // the gait: STAND, WALK or RUN
    int command = 0;        // the pending gait; NONE once state equals it
    int index = 0;          // the registry's size when the animal was added
    unsigned int classId = 0;
};

template <>
struct eIsRelocatable<eBoidInfo> : std::true_type
{
};

class eBoidsBase : public Gadget
{
    E_TYPE(eBoidsBase)
    E_HANDLER(eBoidsBase)
public:
    eBoidsBase();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate* clock) override;

    // This animal's record; fatal when it has none (before begin, after end).
    eBoidInfo& getBoid();

    // Script-callable gait commands.
    void run();
    void walk();
    void standby();
    // Stands the animal still and keeps it from taking fright until the
    // next restart.
    void pause();

    bool predator;
    float mateDistance;
    float minPredatorEscapeDistance;
    float predatorFactor;
    float randomFactor; // offered to scripts; no rule reads it
    float velocityRun;
    float velocityWalk;
    float separation;
    float cohesion;
    float alignment;
    float boundInfluence;
    float dirInterpolationFactor;
    float rotationInterpolationFactor;
    float velocityInterpolationFactorAfraid;
    float velocityInterpolationFactorEasy;
    float timeAccumulator; // animation time not yet simulated
    ePoint3 prevPos;       // position at the start of the previous step

    // Every begun animal of every flock, in order of begin.
    static eArray<eBoidInfo> _Boids;
    // The level's flocking area, from its misc.ini ("mapMin", "mapMax").
    static eBox2 _LevelBounds;
};

extern unsigned int eBoidsBase_ClassID;
