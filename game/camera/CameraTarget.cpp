#include "game/camera/CameraTarget.h"

#include "game/camera/GameCamera.h"

E_TYPE_IMPL(eCameraTarget, Gadget, 0xCA3E7A10, TYPE_CLASS, &Gadget::handler, nullptr, 0)

eCameraTarget::eCameraTarget()
    : lookAtPt(0.0f), numSamples(0), slaveCameraBlendTime(45.0f), canBlendOnChange(false),
      canShowIconIfSteeringDisabled(false)
{
}

void eCameraTarget::applyLookAtPoint(eGameCamera* camera, ePoint3 lookAt, float roll)
{
    ePoint3 d = lookAt - camera->localSRP.position;
    const float l = d.length();
    if (l > 0.0f)
        d = d / l;
    camera->setDirRoll(d, roll);
}
