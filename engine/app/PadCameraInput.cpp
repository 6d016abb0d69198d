// The free pad camera of the scene graph reads the active pad through the
// input manager, installed here.
#include "engine/app/InputManager.h"
#include "engine/scene/PadCamera.h"

namespace {

bool isDown(int button)
{
    return eInputManager::isDown(button);
}

} // namespace

void installPadCameraInput()
{
    eXXXPadCamera::_Hooks.getLX = &eInputManager::getLX;
    eXXXPadCamera::_Hooks.getLY = &eInputManager::getLY;
    eXXXPadCamera::_Hooks.getRX = &eInputManager::getRX;
    eXXXPadCamera::_Hooks.getRY = &eInputManager::getRY;
    eXXXPadCamera::_Hooks.isDown = &isDown;
}
