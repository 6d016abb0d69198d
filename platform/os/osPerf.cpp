/*
 * Counts processor events around a piece of work with Linux perf_event descriptors. osPerfStart
 * closes any set still open, then opens, zeroes and enables a new one; osPerfStop reads and closes
 * it. The descriptors are shared without a lock, so measurements must not overlap. On other
 * platforms no counter is opened and the counts are 0.
 */
#include "platform/os/osPerf.h"

#include <cstring>

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
// The open counters of the process, for the length of the program.
struct PerfCounterState
{
    int fds[4] = {-1, -1, -1, -1};
};
PerfCounterState g_perfCounters;

#if defined(__linux__)
int openCounter(unsigned int type, unsigned long long config)
{
    perf_event_attr a;
    std::memset(&a, 0, sizeof a);
    a.size = sizeof a;
    a.type = type;
    a.config = config;
    // Created stopped, so that nothing is counted until osPerfStart enables it.
    a.disabled = 1;
    a.exclude_kernel = 1;
    a.exclude_hv = 1;
    // Pid 0 with cpu -1 follows the calling thread on whichever processor it runs. A refusal gives
    // -1, which the other functions skip.
    return int(syscall(SYS_perf_event_open, &a, 0, -1, -1, 0));
}
#endif

long long readAndClose(int& fd)
{
    long long v = 0;
#if defined(__linux__)
    if (fd >= 0)
    {
        ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
        if (read(fd, &v, sizeof v) != ssize_t(sizeof v))
            v = 0;
        close(fd);
    }
#endif
    // Forgotten once closed, so a second stop reads 0 and cannot close a descriptor number reused
    // elsewhere.
    fd = -1;
    return v;
}
} // namespace

void osPerfStart()
{
    osPerfStop();
#if defined(__linux__)
    const unsigned long long l1dRead = PERF_COUNT_HW_CACHE_L1D | (PERF_COUNT_HW_CACHE_OP_READ << 8) |
                                       (PERF_COUNT_HW_CACHE_RESULT_ACCESS << 16);
    g_perfCounters.fds[0] = openCounter(PERF_TYPE_HW_CACHE, l1dRead);
    g_perfCounters.fds[1] = openCounter(PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_MISSES);
    g_perfCounters.fds[2] = openCounter(PERF_TYPE_HARDWARE, PERF_COUNT_HW_CPU_CYCLES);
    g_perfCounters.fds[3] = openCounter(PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS);
    for (int fd : g_perfCounters.fds)
        if (fd >= 0)
        {
            ioctl(fd, PERF_EVENT_IOC_RESET, 0);
            ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
        }
#endif
}

osPerfCounts osPerfStop()
{
    osPerfCounts c;
    c.loadStores = readAndClose(g_perfCounters.fds[0]);
    c.missCycles = readAndClose(g_perfCounters.fds[1]);
    c.cycles = readAndClose(g_perfCounters.fds[2]);
    c.instructions = readAndClose(g_perfCounters.fds[3]);
    return c;
}
