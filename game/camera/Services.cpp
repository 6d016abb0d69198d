#include "game/camera/Services.h"

#include "engine/app/Registration.h"
#include "game/camera/SlowMotionCtrl.h"

// Each installer lives beside what it installs, in the file named.
void installCameraView(); // Camera.cpp: observers read a camera's view
void installGameCameras(); // GameCamera.cpp: the game application makes and drives players' cameras
void installCameraTargetFollow(); // CameraTarget.cpp: a character's history reports platform moves

void registerGameCameraServices()
{
    installCameraView();
    installGameCameras();
    installCameraTargetFollow();
    thePackageHooks.slowMotionCtrl = &theSlowMotionCtrl;
}
