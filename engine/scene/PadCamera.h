// eXXXPadCamera: the free-flying camera controller. Attached to an observer,
// it moves and turns the camera straight from the active pad every update,
// without collision or target: the left stick flies along the view, two
// buttons rise and sink, two change the speed, the D-pad and the right stick
// turn. Movement is per update, not per second. The level loader attaches one
// to the free observer when a level has no player's camera.
#pragma once

#include "engine/scene/Observer.h"

class eXXXPadCamera : public eCameraCtrl
{
    E_TYPE(eXXXPadCamera)
public:
    // Logical buttons of the active pad that fly the camera.
    enum
    {
        BUTTON_PITCH_UP = 12,
        BUTTON_YAW_LEFT = 13,
        BUTTON_YAW_RIGHT = 14,
        BUTTON_PITCH_DOWN = 15,
        BUTTON_RISE = 21,
        BUTTON_FASTER = 22,
        BUTTON_SLOWER = 23,
        BUTTON_SINK = 24
    };

    // Speed 5; not entered in the object table.
    eXXXPadCamera();

    void eval(eObserver* observer, float dt, float t) override;

    float speed; // distance per update at full deflection; scales the turn buttons too

    // The active pad, read through the input manager, which installs these.
    // Unset: sticks at rest, no button down.
    struct Hooks
    {
        float (*getLX)() = nullptr;
        float (*getLY)() = nullptr;
        float (*getRX)() = nullptr;
        float (*getRY)() = nullptr;
        bool (*isDown)(int button) = nullptr;
    };
    static Hooks _Hooks;
};

extern unsigned int eXXXPadCamera_ClassID;
