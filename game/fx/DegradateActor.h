// eDegradateActor: switches its actor off while the camera is far from it
// and on again when the camera comes near. After every simulation sub-step
// (the application's post-update callbacks) it compares the distance from
// the current observer to the actor with "distant" and hides the actor's
// node ("useVisible") or disables it. Scripts suspend the check with
// "disableDegradation"; the actor then keeps whatever state it was left in.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"

class eDegradateActor : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eDegradateActor)
    E_HANDLER(eDegradateActor)
public:
    eDegradateActor();
    ~eDegradateActor() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    void enableDegradation() { checking = true; }
    void disableDegradation() { checking = false; }

    float distant;
    bool checking; // off until the first restart or "enableDegradation"
    bool useVisible;

private:
    eApplication* registeredWith = nullptr; // not counted
};

extern unsigned int eDegradateActor_ClassID;
