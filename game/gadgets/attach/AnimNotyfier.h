// eAnimNotyfier: turns frames of the actor's playing animation into script
// events. Up to four frames (A to D, -1 for none) are watched; when the
// newest blend slot's track time passes one of them between two updates the
// actor receives "notifyFrameA" to "notifyFrameD". A track change starts the
// watch again from just before frame 0. (The class keeps the spelling the
// scripts know it by.)
#pragma once

#include "engine/core/Gadget.h"

class eAnimNotyfier : public Gadget
{
    E_TYPE(eAnimNotyfier)
    E_HANDLER(eAnimNotyfier)
public:
    eAnimNotyfier();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    bool enableDebug;
    int frameA, frameB, frameC, frameD;
    float prevTime; // track time at the previous update
    int prevTrack;  // track seen at the previous update; -1 for none
};

extern unsigned int eAnimNotyfier_ClassID;
