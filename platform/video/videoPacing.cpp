// Pacing: retraces against the host's clock (-realtime, and always in a
// window), and the time base that counts retraces instead (-fixedtime).
#include "platform/video/videoInternal.h"

#include "platform/os/os.h"

#include <chrono>

namespace
{
vidState& v = vidG;

uint64_t hostMicroseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint64_t retraceTicks()
{
    uint32_t rate = vidGetRefreshRate();
    return uint64_t(v.retraces) * osTicksPerSecond() / rate;
}

} // namespace

void vidPaceRetrace()
{
    // The host's clock, whichever time base the game reads.
    const uint64_t now = hostMicroseconds();
    if (!v.pacingStarted)
    {
        v.pacingStarted = true;
        v.paceStart = now;
        v.paceRetraces = v.retraces;
    }
    uint64_t due = v.paceStart + uint64_t(v.retraces - v.paceRetraces) * 1000000ull / vidGetRefreshRate();
    // Far behind (a level loading): pace on from now rather than race
    // through the frames missed.
    if (now > due + 250000)
    {
        v.paceStart = now;
        v.paceRetraces = v.retraces;
        due = now;
    }
    if (due > now)
        osSleepMicroseconds(due - now);
}

void vidSetRealTimePacing(bool on)
{
    v.realTime = on;
}

void vidUseRetraceTimeBase(bool on)
{
    v.retraceTime = on;
    if (on)
    {
        osSetTimeSource(&retraceTicks);
        return;
    }
    // Give the clock back only when it is ours: another time source (a
    // test's) stays in place.
    osTimeSource previous = osSetTimeSource(nullptr);
    if (previous != &retraceTicks)
        osSetTimeSource(previous);
}
