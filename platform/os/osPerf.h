// The processor's event counters around one piece of work, for measurements
// the engine prints once. The host's counters come from the kernel's
// performance events; a count the host does not give (no permission, no
// such event) reads 0.
#pragma once

struct osPerfCounts
{
    long long loadStores;   // data-cache accesses
    long long missCycles;   // cache misses
    long long cycles;
    long long instructions;
};

// Zeroes and starts the four counters (the calling thread, user mode only).
void osPerfStart();
// Stops them and reads them; all 0 without a start.
osPerfCounts osPerfStop();
