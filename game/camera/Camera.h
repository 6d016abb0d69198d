// eCamera: the named camera node that levels place in their scenes and that
// scripts address: an observer with look-at settings, a horizontal field of
// view and roll (optionally animated) and the parameters a path controller
// on the node reads. The frame is not drawn through it directly: the
// application's observer takes over its view ("cut_to_camera").
//
// This is the part the scene graph needs: the fields with their archive
// record and copies, and the vertical field of view.
#pragma once

#include "core/MathFuncs.h" // computeFovYFromFovX
#include "scene/Observer.h"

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

    // 2 atan(tan(fovX / 2) / a) in radians: a is the display aspect when the
    // horizontal field is constrained, else 4:3.
    float getCurrentFovY() const;

    void setTarget(eTransform* t) { target = t; }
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

extern unsigned int eCamera_ClassID;
