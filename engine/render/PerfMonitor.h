#pragma once
// The graphics processor's performance monitor: one pair of metrics is
// measured per frame, cycling through a fixed table, and the collected
// numbers can be printed with their descriptions. The host's software
// pipeline has no such counters, so on the host every count reads zero.
#include <cstdint>
#include <cstdio>

struct perfRecord
{
    int32_t metric;          // metric number of this record's counter
    uint32_t count;          // last value read
    const char* description; // null: not printed
};

constexpr int PERF_PAIR_COUNT = 34;

// The monitor's state, for the length of the program.
struct PerfMonitorState
{
    // Each pair: the counter-0 record, then the counter-1 record.
    perfRecord settings[PERF_PAIR_COUNT][2];
    int current = 0;      // the pair measured this frame
    bool working = false; // a measurement has begun
};
extern PerfMonitorState g_perfMonitor;

void perfMonitorInit();
void perfMonitorBegin();
void perfMonitorEnd();
void perfMonitorDump();
void perfMonitorDump(std::FILE* out);
