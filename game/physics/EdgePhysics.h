// Hanging controllers.
//
// eEdgePhysics hangs the character from the ledge the base controller's
// edge detection recorded in the contact history: on entering it slides the
// character from where it was to the hang point under the edge over
// interpTotal, then keeps it there (following the edge set if it moves)
// while the script says "hanging". It is the jump controller in all but
// its class record, which names ePhysics as the parent: class tests against
// eJumpPhysics fail for it, and scripts rely on that.
//
// eEarWalkPhysics walks the character hanging under ceilings of the
// hangable kind: it moves by the root motion, turns toward the stick, and
// keeps hangHeight under the ceiling, sliding along the boundary edge of a
// hangable triangle and falling back to the last hang point rather than
// ever leaving the ceiling.
//
// The camera's fixed pivot on the edge belongs to the camera target, which
// this build does not have: the notifications are counted, and
// "wasCameraNotified" answers true as a character without one does.
#pragma once

#include "game/physics/JumpPhysics.h"

class State;

class eEdgePhysics : public eJumpPhysics
{
    E_TYPE(eEdgePhysics)
    E_HANDLER(eEdgePhysics)
public:
    eEdgePhysics();
    ~eEdgePhysics() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void restart() override;
    void collisionResponse() override;
    ePoint3 padResponse() override;

    // The hang pose on the history's edge: mode 0 only notifies the camera,
    // mode 2 notifies and computes, other modes compute only.
    void computeWorldEdgeNavy(ePoint3& pos, eQuat& rot, int mode);
    // The hanging controller a base controller was handed, when the gadget
    // is exactly one.
    static eEdgePhysics* of(Gadget* g);
    // Whether the character's shape meets a wall on the way between two
    // points (1 to 10 probes, one every 10 units).
    bool checkCutCollision(const ePoint3& from, const ePoint3& to);
    // The probes the last checkCutCollision took.
    int lastCutProbes;

    State* ownState;
    bool hanging;
    float d;
    float H;
    float interpTime;
    float interpTotal;
    ePoint3 enterPos;
    eQuat enterRot;
    int cameraNotifyCount;
};

class eEarWalkPhysics : public ePhysics
{
    E_TYPE(eEarWalkPhysics)
    E_HANDLER(eEarWalkPhysics)
public:
    enum : int
    {
        HANGABLE = 3 // the ceiling surface a character can hang from
    };

    eEarWalkPhysics();
    ~eEarWalkPhysics() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void collisionResponse() override;
    ePoint3 padResponse() override;

    // Slides a hang position along the boundary edge of the hangable
    // triangle above `from` by this step's move along it.
    bool getCeilSlidingPoint(ePoint3& out, ePoint3 from);
    // Sub-steps of a move: one every 5 units, 1 to 10.
    static int subStepCount(const ePoint3& move);

    float hangHeight;
    ePoint3 ceilPoint;
    ePoint3 hangPoint;
    State* ownState;
    bool inState;
    int lastSubSteps;
};

extern unsigned int eEdgePhysics_ClassID;
extern unsigned int eEarWalkPhysics_ClassID;
