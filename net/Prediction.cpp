#include "net/Prediction.h"

#include "sound/ReadySteadyGo.h"

bool _IsReplay = false;

void installReplayFlag()
{
    eReadySteadyGo::_IsReplay = [] { return _IsReplay; };
}
