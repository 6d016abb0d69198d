// The devices of the live pads as SDL reports them: keys and mouse buttons
// through the key map, the mouse over the picture, game controllers (opened
// as they come, channel 0 first) and their rumble. Called only on the
// window's thread, which owns every SDL event and controller call.
#pragma once

union SDL_Event;

// The picture's rectangle in the window and whether the window has the
// keyboard's focus, for the mouse pointer.
struct padSdlView
{
    int x, y, w, h;
    bool focused;
};

void padSdlHandleEvent(const SDL_Event& e, const padSdlView& view);
// Starts and stops the controllers' motors as the game asks (padControlMotor).
void padSdlUpdateRumble();
// Closes every controller opened (the window closes).
void padSdlCloseAll();
