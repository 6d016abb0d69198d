// Small services that sit on the platform: the frame delta timer, the loading
// semaphore and the engine's own square root.
#pragma once

#include <cstdint>

// Measures the time between two calls in frames of 1/30 s.
class eDeltaTimer
{
public:
    eDeltaTimer() : m_start(0) {}
    // 1.0 on the first call; afterwards 30 x the seconds since the previous call.
    float getNextDeltaTime();

private:
    uint64_t m_start;
};

// The one lock shared by the main thread and the loading-screen thread: it
// guards the graphics processor. Not re-entrant.
void initLoadingSema();
void waitLoadingSema();
void releaseLoadingSema();
// True when the semaphore could be taken without waiting (and it was taken).
bool tryWaitLoadingSema();
// Called by long work between two self-contained steps (an archive's
// objects, a level's proxies): when the calling thread holds the semaphore
// and another thread waits for it, the waiter gets it for one turn and the
// caller takes it back. A loading screen keeps its pace through a long load
// stage this way. Does nothing otherwise.
void yieldLoadingSema();
// The calling thread's holds of the semaphore since its last reset, in
// microseconds: the longest unbroken hold and all holds together.
void loadingSemaHoldTimes(long long& longest, long long& total);
void resetLoadingSemaHoldTimes();

// The engine's square root, in single precision: one Newton-Raphson
// refinement of a reciprocal square root estimate. sqrt(0) = 0, sqrt(+inf) =
// +inf, and a negative argument gives the square of its value, as on the
// console. Named apart from the C library's sqrt, which other libraries use.
float eSqrt(float x);
double eSqrt(double x);

// Start-up hardware test: nothing to test on the host.
void testWii();
