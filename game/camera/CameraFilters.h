// Small pieces that shape what the follow camera sees or how an animated
// camera moves:
// - eSecondCameraTarget: a gadget that lists its actor with the game camera
//   as a second point the follow camera turns to keep in view.
// - eFixRapidCameraChanges: a gadget that keeps an animated camera from
//   sweeping through the in-between of a cut baked into its animation: near
//   such a change it snaps the actor's animation time to the nearer side.
// - eViewerFilter: limits how fast the follow camera's eye may swing around
//   its target (and how fast its distance may change).
// - eJitterFilter3: the follow camera's jitter filter, of which only the
//   reset is used.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/SRP.h"
#include "engine/script/gadgets/FloatValue.h"

class eCamera;

// Whether the change from one placement to the next is a cut rather than
// motion: rotation angles more than 5 degrees apart, rotation axes that
// differ (|dot| below 0.7), or positions more than 10 units apart.
bool isRapidSRPChange(const eSRP& p, const eSRP& q);

class eSecondCameraTarget : public Gadget
{
    E_TYPE(eSecondCameraTarget)
    E_HANDLER(eSecondCameraTarget)
public:
    eSecondCameraTarget();
    ~eSecondCameraTarget() override;

    void end(Actor* actor, State* state) override;
    // Passive again, and listed anew with the game camera (whose restart
    // empties its list).
    void restart() override;
    // The owner actor's world position (the argument is not used).
    virtual ePoint3 getPos(const ePoint3& from);

    bool active;
    float deadZone;
    eFloatValue yawStep;
    float maxRange;
    float lowerHeight;
    float upperHeight;
    bool useCollision;

private:
    void unlist();
};

class eFixRapidCameraChanges : public Gadget
{
    E_TYPE(eFixRapidCameraChanges)
    E_HANDLER(eFixRapidCameraChanges)
public:
    eFixRapidCameraChanges();

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override {}
    void update(eAnimate* clock) override;
    void setCamera(eCamera* c);

    // Counted, so that a camera deleted under the gadget is never read; let
    // go at begin and end.
    eRef<eCamera> camera;
    int step; // frames; below 1 counts as 1
};

class eViewerFilter
{
public:
    void restart(const ePoint3&) { restartPending = true; }
    // out = the eye, moved so that its angles around target turn at most
    // 10 degrees per frame (90 with fast) and its distance changes by at
    // most 40000.
    void filter(ePoint3& out, const ePoint3& eye, const ePoint3& target, float dt, bool fast);

    bool restartPending = true;
    float dist = 0.0f;
    float yaw = 0.0f;   // radians, atan2(dy, dx)
    float pitch = 0.0f; // radians, above the horizontal
};

class eJitterFilter3
{
public:
    void restart() { numSamples = 0; }
    int numSamples = 0;
};

extern unsigned int eSecondCameraTarget_ClassID;
extern unsigned int eFixRapidCameraChanges_ClassID;
