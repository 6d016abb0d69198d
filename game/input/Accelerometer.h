// eAccelerometer: motion gestures from the accelerations that the actor's
// pad gadget reads of the Remote and the Nunchuk. Each controller's
// acceleration is smoothed, differentiated and integrated twice with leaks
// into a velocity estimate; from those it raises "wiimoteShake",
// "nunchuckShake", "doubleShake", "knifeHit" and "sideHandMove" on its actor
// and offers swing powers to scripts. The riding code calls the two velocity
// operations itself every sub-step and steers by the result.
//
// Units: accelerations in g, times in animation frames (30 to a second).
// Each update runs 1 to 4 computations, so that a computation always spans
// about half a frame whatever the sub-step rate.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class ePadGadget;

// A six-tap weighted moving average of vectors (weights 0.3 for the input,
// then 0.2, 0.15, 0.15, 0.1, 0.1 for the five inputs before it).
class eBoxFilter
{
public:
    // The weight is not used: callers pass 1.
    ePoint3 filter(ePoint3 x, float weight);
    void restart();

    ePoint3 e1{0.0f}, e2{0.0f}, e3{0.0f}, e4{0.0f}, e5{0.0f}; // e1 newest
};

// The last 32 points of a trajectory, for a debug drawing that shows
// nothing on this platform.
class eDrawTrajectory
{
public:
    enum
    {
        MAX_POINTS = 32
    };

    void addVec(const ePoint3& p);
    void draw(ePoint3, float, float, float) {}
    // Frees the points.
    void restart();
    void setUseBndBoxCenter(bool on) { useBndBoxCenter = on; }

    eArray<ePoint3> points;
    bool useBndBoxCenter = false;
};

class eAccelerometer : public Gadget
{
    E_TYPE(eAccelerometer)
    E_HANDLER(eAccelerometer)
public:
    enum
    {
        WIIMOTE = 0,
        NUNCHUCK = 1
    };

    // One controller's estimator.
    struct Motion
    {
        ePoint3 prevAcc{0.0f, 0.0f, 1.0f};
        ePoint3 jerkIntegral{0.0f};
        ePoint3 velocity{0.0f};
        ePoint3 position{0.0f};
        float shakeArmTimer = 0.0f;
        float shakeReloadTimer = 0.0f;
        bool shakeArmed = false;
    };

    eAccelerometer();
    ~eAccelerometer() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // One gesture computation for a controller with the acceleration acc;
    // returns its velocity estimate. A step of zero or less (a paused clock)
    // changes nothing.
    ePoint3 computeWiiLocVelocities(ePoint3 acc);
    ePoint3 computeNunchuckLocVelocities(ePoint3 acc);
    // The knife-hit detector on the smoothed Nunchuk acceleration.
    void getPowerKnifeWii(ePoint3 acc);
    float getPowerLineWii();

    // Script-callable.
    float getPowerWiimote();
    float getPowerNunchuck();
    float getPowerSum();
    float getPowerLine();
    bool hasWiimote() { return true; }

    // The computations of one update for a sub-step of frames animation
    // frames.
    static int iterationsFor(float frames);

    eDrawTrajectory trajectories[3];
    eBoxFilter wiimoteFilter;
    eBoxFilter nunchuckFilter;
    ePadGadget* padGadget; // a gadget of the same actor
    bool useBothShifts;
    bool useSingleKeyOrOnlyNunchuck;
    bool isWii;
    Motion motion[2];
    float timeoutReloadWiimote;
    float timeoutReloadNunchuck;
    float thresholdNunchuckShake;
    float thresholdWiimoteShake;
    float powerWiimote;
    float powerNunchuck;
    float powerLine;
    float knifeSideMove;
    float knifeTimer;
    int iterations;
    float timeoutReloadKnife;
    float knifePrevAngle;
    float knifeRate;

private:
    float step() const;
    void raise(const eString& event);
    // The shared part of one controller's computation; returns the smoothed
    // acceleration.
    ePoint3 computeMotion(int which, const ePoint3& raw, const ePoint3& acc, float dt);
};

extern unsigned int eAccelerometer_ClassID;
