// eFullScreenEffect: shows an animated effect scene (a pivot archive of the
// "fx/" folder) over the whole picture. The gadget loads a private copy once
// at begin and hangs it into its actor's UI group, drawn in the 2-D overlay
// pass; "showEffect" places it in the middle of the overlay at the chosen
// scale and plays its first animation from the start, "blendEffect" fades it
// out over a number of frames and hides it.
//
// A blend stands still while the network manager replays received frames:
// the replayed steps are not frames the player sees. Whether it replays is
// the network layer's (_IsReplay), which lies above this module.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eGroup;
class ePivot;

class eFullScreenEffect : public Gadget
{
    E_TYPE(eFullScreenEffect)
    E_HANDLER(eFullScreenEffect)
public:
    eFullScreenEffect();
    ~eFullScreenEffect() override;

    // Fatal when a multi-player viewport is active and the actor has no UI
    // group, when the archive holds no pivot, and when nothing loads.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    // Hidden, no blend, a blend length of 15 frames.
    void restart() override;
    void update(eAnimate* clock) override;

    void showEffect();
    void hideEffect();
    // Starts a fade over the given frames; null keeps the last length.
    void blendEffect(const float* frames);

    eGroup* uiGroup; // not counted
    eString effectName; // the script's "name": the archive without ".ar"
    eRef<ePivot> effect;
    float scale;
    float blendElapsed;  // frames since the blend started
    float blendDuration; // frames
    float blending;      // 1 while a blend runs, else 0

    // True while the network manager replays received frames; unset, never.
    static bool (*_IsReplay)();
};

extern unsigned int eFullScreenEffect_ClassID;
