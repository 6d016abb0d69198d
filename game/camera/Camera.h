// eCamera: the named camera node that levels place in their scenes and that
// scripts address: an observer with look-at settings, a horizontal field of
// view and roll (optionally animated) and the parameters a path controller
// on the node reads. The frame is not drawn through it directly: the
// application's observer takes over its view ("cut_to_camera").
//
// The same file holds the two projections of world points onto the 2-D UI
// plane (ORTHO_W x ORTHO_H, origin top left, y down) through the frame's
// view and the last projection built, which HUD markers use.
#pragma once

#include "engine/core/MathFuncs.h" // computeFovYFromFovX
#include "engine/scene/Observer.h"

template <class T>
class eCtrl;

class eCamera : public eObserver
{
    E_TYPE(eCamera)
    E_HANDLER(eCamera)
public:
    static int _InstanceCount;

    eCamera();
    eCamera(eCamera& source, eCloner& cloner);
    ~eCamera() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    // The observer's update, then the animated roll and field of view.
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    // Roll from its controller (0 without one), field of view from its
    // controller when it has one.
    void restart(eAnimate* clock) override;
    // Hands the pivot to the attached controller.
    void setLookAtTarget(ePivot* p) override;
    // A plain camera node does nothing of its own each frame.
    bool stepObserver(float, float) override { return false; }

    // 2 atan(tan(fovX / 2) / a) in radians: a is the display aspect when the
    // horizontal field is constrained, else 4:3.
    float getCurrentFovY() const;

    void setTarget(eTransform* t) { target = t; }
    void setFovXCtrl(eCtrl<float>* c) { fovXCtrl = c; }
    void setRollCtrl(eCtrl<float>* c) { rollCtrl = c; }
    eTransform* getTarget() const { return target; }
    void setLookAtHero(bool on) { lookAtHero = on; }
    bool isLookAtHero() const { return lookAtHero; }
    void setConstrainFovX() { constrainFovX = true; }
    void setConstrainFovY() { constrainFovX = false; }

    bool lookAtHero;
    eRef<eTransform> target;
    eRef<eCtrl<float>> fovXCtrl;
    float fovX; // radians
    eRef<eCtrl<float>> rollCtrl;
    float roll; // radians
    float lookAtHeight;
    float optimalDistance;
    float reservedParam;
    float maxPathSpeed;
    bool constrainFovX;
};

// The point in front of the camera within margin (in normalised device
// units, the edge counting as inside) becomes its place on the UI plane with
// z 0; otherwise it is left as it was and the answer is false.
bool convert3DPointInto2DScreenSpace(ePoint3& p, float margin);
// Always places the point: a point behind the eye, or within one unit of
// it, lands on the bottom edge with its horizontal place scaled down, and
// from 100 units on the ordinary projection holds, the two blended between;
// z is the depth. The answer is whether it lies within the margin.
bool convert3DPointInto2DScreenSpaceFrontBack(ePoint3& p, float margin);

extern unsigned int eCamera_ClassID;
