// eDoubleSplineWalk: a route walker made of two bodies, a front body (the
// actor) that walks the route and a second body (a transform inside the
// actor, "+kon" unless named otherwise) that is turned every update to face
// the route point level with a point 300 units ahead of the actor: a cart
// behind its horse. The aim point is searched along the route from where it
// stood last, so it is kept between updates and starts over on restart.
#pragma once

#include "game/gadgets/routes/SplineWalk.h"

class eDoubleSplineWalk : public eSplineWalk
{
    E_TYPE(eDoubleSplineWalk)
    E_HANDLER(eDoubleSplineWalk)
public:
    eDoubleSplineWalk();
    ~eDoubleSplineWalk() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    eString secondBodyName;
    eTransform* secondBody; // inside the actor; not counted
    float secondTime;
};

extern unsigned int eDoubleSplineWalk_ClassID;
