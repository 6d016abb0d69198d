#include "net/Prediction.h"

#include "fx/FullScreenEffect.h"

#include "sound/ReadySteadyGo.h"

bool _IsReplay = false;

void installReplayFlag()
{
    eReadySteadyGo::_IsReplay = [] { return _IsReplay; };
    // Screen effects hold their blends while the frames are re-run.
    eFullScreenEffect::_IsReplay = [] { return _IsReplay; };
}
