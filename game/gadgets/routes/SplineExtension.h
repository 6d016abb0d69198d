// eSplineExtension: keeps a physically moved character on a route. The
// character's physics does not walk the route itself: each step it hands
// the gadget the displacement it wants, which the gadget turns into a move
// along the route, writing back the constrained position; when a collision
// cancels the step the physics asks it to roll back. The route position is
// checkpoint state: the gadget is one of the application's commitables,
// stores its times when a checkpoint is committed and returns to them when
// the level restarts.
//
// The walking physics reaches it through its spline hooks, which
// installSplineExtension() fills.
#pragma once

#include "engine/app/Application.h"
#include "game/gadgets/routes/SplineBase.h"

class eSplineExtension : public eSplineBase, public eCommitable
{
    E_TYPE(eSplineExtension)
    E_HANDLER(eSplineExtension)
public:
    eSplineExtension();
    ~eSplineExtension() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void update(eAnimate* clock) override;
    void restart() override;
    void commit() override;

    void restoreCommited();
    void translate(ePoint3& position, const ePoint3& displacement);
    void rollBack(ePoint3& position);
    // The time reached by moving the displacement's length along the
    // route from t, in the displacement's direction; p gets the point (left
    // alone for a move across the route). Steps taken are in lastSteps.
    float integrateOffset(float t, const ePoint3& displacement, ePoint3& p);

    float committedTime, committedPrevTime, committedBackTime;
    float backTime;
    bool movementEnabled;
    bool registered; // with the application's commitables
    int lastSteps;
};

// Fills the walking physics' spline hooks.
void installSplineExtension();

extern unsigned int eSplineExtension_ClassID;
