// eTicker: a script metronome. Once started it raises "tick" on its actor
// every `interval` frames of the actor's animation clock (so a slowed clock
// ticks slower), or on every update when the interval is 0. At most one tick
// is raised per update; a long step leaves its backlog for the next updates.
#pragma once

#include "engine/core/Gadget.h"

class eTicker : public Gadget
{
    E_TYPE(eTicker)
    E_HANDLER(eTicker)
public:
    eTicker();

    void update(eAnimate* clock) override;
    void restart() override;

    void start();
    void stop() { active = false; }
    bool isActive() { return active; }

    bool active;
    float accumulated; // clock frames since the last tick
    float interval;    // frames between ticks; 0: every update
};

extern unsigned int eTicker_ClassID;
