#include "core/Platform.h"

#include "core/Timer.h"
#include "platform/os/os.h"

#include <cmath>

float eDeltaTimer::getNextDeltaTime()
{
    float dt = m_start == 0 ? 1.0f : 30.0f * timerStop(m_start);
    m_start = timerStart();
    return dt;
}

namespace {
osSemaphore& loadingSema()
{
    static osSemaphore sema;
    return sema;
}
} // namespace

void initLoadingSema()
{
    loadingSema().init(1);
}

void waitLoadingSema()
{
    loadingSema().wait();
}

void releaseLoadingSema()
{
    loadingSema().signal();
}

bool tryWaitLoadingSema()
{
    return loadingSema().tryWait();
}

float eSqrt(float x0)
{
    // A negative has no root: the refinement below falls back to x0 and gives
    // x0 * x0. Taken here, the host's square root does not leave EDOM in errno.
    if (x0 < 0.0f)
        return x0 * x0;
    // The estimate: the host's exact reciprocal square root stands in for the
    // console's table; the refinement and the special cases are the console's.
    float e = 1.0f / std::sqrt(x0);
    float r = (e * 0.5f) * (3.0f - e * e * x0);
    if (!(r >= 0.0f))
        r = x0;
    return x0 * r;
}

double eSqrt(double x)
{
    return double(eSqrt(float(x)));
}

void testWii() {}
