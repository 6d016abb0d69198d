// eALBoxRebuilder: keeps an actor's own axis-list box large enough to hold
// one of its geometry nodes (a swinging or extending part) while that node
// is enabled, and gives the box back its first size once when the node is
// disabled or missing. The box stays centred on the actor.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eGeometry;

class eALBoxRebuilder : public Gadget
{
    E_TYPE(eALBoxRebuilder)
    E_HANDLER(eALBoxRebuilder)
public:
    eALBoxRebuilder();
    ~eALBoxRebuilder() override;

    // Fatal for an actor without an axis-list box.
    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override {}
    // Back to the first size, once after the node stops being enclosed.
    void resizeToPPBound();

    eGeometry* geoNode; // property "geoNode"
    ePoint3 _halfMin, _halfMax;
    unsigned char _atInitialSize;
};

extern unsigned int eALBoxRebuilder_ClassID;
