// theSlowMotionCtrl: slows the whole game's simulation down for dramatic
// moments. While it tracks an enemy, time slows as the hero comes near it;
// after the enemy leader's death time runs down exponentially; a script's
// factor scales both. It sets the application's slow-motion rate after every
// simulation sub-step and never touches the cameras.
#pragma once

#include "app/Application.h"
#include "core/Gadget.h"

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
    void startTrackingEnemy(Actor* enemy) { trackedEnemy = enemy; }
    void stopTrackingEnemy() { trackedEnemy = nullptr; }
    bool isTrackingEnemy() { return trackedEnemy != nullptr; }
    void leaderDied() { leaderDead = true; }
    // While the application shows dead frames it applies no slow motion.
    void showDeadFrames(int n);
    // The rate for a sub-step of dt frames, handed to the application.
    void update(float dt);

    float slowDownFactor = 1.0f;
    Actor* trackedEnemy = nullptr; // not counted
    bool leaderDead = false;
    float timeSinceLeaderDied = 0.0f; // frames
    bool registered = false;
};

extern eSlowMotionCtrl theSlowMotionCtrl;
extern unsigned int eSlowMotionCtrl_ClassID;
