// eHorseAccessControl: stands between the ridden horse's controls and whoever
// drives them. The horse takes its steering stick through it: the actor's
// pad gadget when the state declares one, else the gadget's own `stick`,
// which a non-player driver writes every frame. Scripts switch the rider's
// steering off and on through it and ask it threshold questions; every
// update it tells its actor "speed", or "brake" while a driver asks for it.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class ePadGadget;

class eHorseAccessControl : public Gadget
{
    E_TYPE(eHorseAccessControl)
    E_HANDLER(eHorseAccessControl)
public:
    eHorseAccessControl();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // The stick x that steers: the pad's left stick, else `stick`.
    float stickX() const;

    // Script-callable.
    void enableSteering();
    void disableSteering();
    bool leftXGt(float t);
    bool leftXLt(float t);
    bool stickLeft() { return false; }
    bool stickRight() { return false; }
    bool brake() { return brakeRequested; }
    bool stickQuery() { return false; }

    ePadGadget* pad;
    ePoint3 stick; // only x is read
    bool brakeRequested;

private:
    void toPad(const char* name);
};

extern unsigned int eHorseAccessControl_ClassID;
