// _IsReplay: true while the network client re-runs the local player's
// predicted simulation frames after a server update, false otherwise. The
// client's prediction sets and clears it around the re-run; gadgets below
// the network layer that must not act twice for one frame (the race
// countdown) read it through the hook installed here.
#pragma once

struct PredictionState
{
    bool _IsReplay = false;
};
extern PredictionState g_prediction;

// Installs the flag's reader into the sound gadgets.
void installReplayFlag();
