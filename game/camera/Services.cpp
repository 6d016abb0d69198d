#include "game/camera/Services.h"

#include "app/Registration.h"
#include "game/camera/SlowMotionCtrl.h"

void registerGameCameraServices()
{
    thePackageHooks.slowMotionCtrl = &theSlowMotionCtrl;
}
