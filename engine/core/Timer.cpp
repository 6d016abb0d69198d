/*
 * Turns two readings of the platform's tick counter into elapsed seconds.
 */
#include "engine/core/Timer.h"

#include "platform/os/os.h"

uint64_t timerStart()
{
    return osGetTime();
}

float timerStop(uint64_t start)
{
    return float(double(osGetTime() - start) / double(osTicksPerSecond()));
}
