#include "net/Prediction.h"

#include "fx/FullScreenEffect.h"
#include "game/gadgets/PadLookAtCtrl.h"

#include "sound/ReadySteadyGo.h"

PredictionState g_prediction;

void installReplayFlag()
{
    eReadySteadyGo::_IsReplay = [] { return g_prediction._IsReplay; };
    // Screen effects hold their blends while the frames are re-run.
    eFullScreenEffect::_IsReplay = [] { return g_prediction._IsReplay; };
    // The player's head does not glance twice for one frame.
    ePadLookAtCtrl::_IsReplay = [] { return g_prediction._IsReplay; };
}
