// theSlowMotionCtrl: slows the whole game's simulation down for dramatic
// moments. While it tracks an enemy, time slows as the hero comes near it;
// after the enemy leader's death time runs down exponentially; a script's
// factor scales both. It sets the application's slow-motion rate after every
// simulation sub-step and never touches the cameras.
//
// The rate never drops below kMinSlowRate: a script factor of zero or less
// would otherwise stop the sub-steps, and with them the only code that could
// raise the rate again. The tracked enemy is held weakly: the controller
// keeps a counted reference only to read it safely, and lets go as soon as
// it is the last holder, so an enemy removed from the level ends the
// tracking instead of being kept alive or read after its deletion.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class Actor;

class eSlowMotionCtrl : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eSlowMotionCtrl)
    E_HANDLER(eSlowMotionCtrl)
public:
    eSlowMotionCtrl();
    ~eSlowMotionCtrl() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    void setSlowDownFactor(float f) { slowDownFactor = f; }
    void startTrackingEnemy(Actor* enemy);
    void stopTrackingEnemy();
    bool isTrackingEnemy();
    void leaderDied() { leaderDead = true; }
    // While the application shows dead frames it applies no slow motion.
    void showDeadFrames(int n);
    // The rate for a sub-step of dt frames, handed to the application.
    void update(float dt);

    float slowDownFactor = 1.0f;
    eRef<Actor> trackedEnemy; // weak: dropped once nothing else holds it
    bool leaderDead = false;
    float timeSinceLeaderDied = 0.0f; // frames
    bool registered = false;
};

constexpr float kMinSlowRate = 0.01f;

extern eSlowMotionCtrl theSlowMotionCtrl;
extern unsigned int eSlowMotionCtrl_ClassID;
