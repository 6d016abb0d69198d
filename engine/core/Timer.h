// The platform's time base in seconds, for every module that times its work.
#pragma once

#include <cstdint>

// The current value of the time base.
uint64_t timerStart();
// Seconds elapsed since start.
float timerStop(uint64_t start);
