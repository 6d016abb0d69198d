// ePadRot: the player aims a bone with the left stick. The stick turns a yaw
// (about the base's pitchAxis) and a pitch (about `secondAxis`) within their
// limits, and the look-at base hands the rotation to the bone's controller;
// the gadget works on a transform node of the actor only. Steps are degrees
// per frame at full stick: the animation clock's step counts frames, so a
// yawStep of 10 turns 300 degrees a second at 30 frames a second, before
// the limits stop it.
//
// Every aiming gadget of a scene shares one crosshair, the overlay node
// "ortho sight root" in the middle of the screen. The first gadget to begin
// builds it; each gadget holds a use of it, and the last one to end takes it
// off the overlay.
#pragma once

#include "engine/core/Ref.h"
#include "game/gadgets/look/LookAtCtrl.h"

class ePadGadget;
class eTransform;

class ePadRot : public eLookAtCtrl
{
    E_TYPE(ePadRot)
    E_HANDLER(ePadRot)
public:
    ePadRot();
    ~ePadRot() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setSightVisible(bool visible);
    // How many gadgets use the shared sight (0 when none is built).
    static int getSightUsers() { return _SightUsers; }

    ePadGadget* _padGadget; // a gadget of the actor; not counted
    float maxYaw, minYaw;
    float maxPitch, minPitch;
    float _yaw, _pitch;
    float yawStep, pitchStep;
    int secondAxis;
    bool _fast;
    bool allowPadManipulation;
    bool showSight; // stored only: the messages show and hide the sight
    eRef<eTransform> _sight;

private:
    void acquireSight();
    void releaseSight();
    bool _holdsSight;
    // The shared sight and the number of gadgets that hold it.
    static eTransform* _SharedSight;
    static int _SightUsers;
};

extern unsigned int ePadRot_ClassID;
