// eCameraTarget: the gadget through which a follow camera knows what it
// looks at; the game camera asks it for the look-at point of its queue
// entries, lets it orient the camera, and hands its look-at side to path
// cameras. Here is the side the game camera calls; the floor tracing,
// height easing and look-at filter come with the follow cameras, which
// fill in these operations.
#pragma once

#include "core/Gadget.h"
#include "core/Point.h"
#include "game/camera/CameraCtrl2.h"

class eGameCamera;

class eCameraTarget : public Gadget, public eILookAtTarget
{
    E_TYPE(eCameraTarget)
public:
    eCameraTarget();

    // Around every frame of the game camera and before each sub-step.
    virtual void preUpdate() {}
    virtual void preEval(float /*dt*/, float /*fraction*/) {}
    virtual void postUpdate() {}
    ePoint3 getLookAtPt() override { return lookAtPt; }
    // Orients the game camera towards the look-at point.
    virtual void applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll);
    // The game camera evaluates in up to three sub-steps while this is on.
    virtual bool isLowPassFilterEnabled() { return true; }
    virtual bool isInSubjectiveView() { return false; }
    // Empties the look-at filter's history.
    virtual void resetSamples() { numSamples = 0; }
    eILookAtTarget* getLookAtTarget() { return this; }

    ePoint3 lookAtPt;
    int numSamples;
    float slaveCameraBlendTime; // frames
    bool canBlendOnChange;
    bool canShowIconIfSteeringDisabled;
};

extern unsigned int eCameraTarget_ClassID;
