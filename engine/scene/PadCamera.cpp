/*
 * Flies an observer from the pad: eval reads sticks and buttons through the static hooks and
 * writes straight to the observer's local position and rotation. It moves first, then changes the
 * speed, then turns, so a speed button alters the button turn of the same call but the movement
 * only from the next call on.
 */
#include "engine/scene/PadCamera.h"

#include "engine/core/MathFuncs.h"

E_TYPE_IMPL(eXXXPadCamera, eCameraCtrl, 0x202126, TYPE_CLASS, &eObject::handler, nullptr, 0)

eXXXPadCamera::Hooks eXXXPadCamera::_Hooks;

namespace {

const float kDeadZone = 0.2f;

float stick(float (*read)())
{
    return applyDeadZone(read ? read() : 0.0f, kDeadZone);
}

bool down(int button)
{
    return eXXXPadCamera::_Hooks.isDown && eXXXPadCamera::_Hooks.isDown(button);
}

} // namespace

eXXXPadCamera::eXXXPadCamera() : speed(5.0f) {}

void eXXXPadCamera::eval(eObserver* obs, float, float)
{
    ePoint3& position = obs->localSRP.position;
    const float lx = stick(_Hooks.getLX);
    const float ly = stick(_Hooks.getLY);
    position += obs->right * (speed * lx);
    position += obs->dir * (speed * ly);
    if (down(BUTTON_RISE))
        position += obs->up * speed;
    if (down(BUTTON_SINK))
        position -= obs->up * speed;
    // Compounds on each call while held: 5, 5.5, 6.05.
    if (down(BUTTON_FASTER))
        speed = speed + 0.1f * speed;
    if (down(BUTTON_SLOWER))
        speed = speed - 0.1f * speed;
    const float turn = 0.25f * speed;
    if (down(BUTTON_PITCH_UP))
        obs->rotate(turn, 0.0f);
    if (down(BUTTON_PITCH_DOWN))
        obs->rotate(-turn, 0.0f);
    if (down(BUTTON_YAW_RIGHT))
        obs->rotate(0.0f, turn);
    if (down(BUTTON_YAW_LEFT))
        obs->rotate(0.0f, -turn);
    const float rx = stick(_Hooks.getRX);
    const float ry = stick(_Hooks.getRY);
    // Full deflection gives 180 * 5 / 200 = 4.5 per call whatever the speed; a button at speed 5
    // gives 1.25.
    obs->rotate(180.0f * (-5.0f * ry) / 200.0f, 180.0f * (5.0f * rx) / 200.0f);
}
