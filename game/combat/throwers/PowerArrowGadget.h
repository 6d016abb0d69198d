// ePowerArrowGadget: the throw-power pointer shown at its owner while the
// player charges a throw. Shown, the pointer follows the owner's position
// and scale after every update, turns half of the remaining way towards the
// owner's facing (always the shorter way) and counts the animation frames
// since it was shown; the multi-target thrower reads that count (`timer`)
// when it throws to scale the throw's reach.
//
// The pointer is an actor of its own made at begin ("pointer.ar" under a
// static switch of the scene); the gadget holds it and detaches it at end.
// It works after the scene update, as a post-update callback of the
// running application, registered at begin and removed at end (and by the
// destructor when end never ran).
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class Actor;

class ePowerArrowGadget : public Gadget, public ePostUpdateCallback
{
    E_TYPE(ePowerArrowGadget)
    E_HANDLER(ePowerArrowGadget)
public:
    ePowerArrowGadget();
    ~ePowerArrowGadget() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void postUpdate() override;

    // The script's messages.
    void showPowerArrow();
    void hidePowerArrow();

    eRef<Actor> arrow; // the pointer actor, made at begin
    float timer;       // animation frames since the last showPowerArrow

private:
    bool registered;
};

extern unsigned int ePowerArrowGadget_ClassID;
