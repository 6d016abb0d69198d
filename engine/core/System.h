// The system's time, sleeping, and memory and time reports.
#pragma once

#include <cstdint>

class eSystem
{
public:
    // The time base in microseconds.
    static uint64_t getHardwareTimeUS();
    static void microSleep(unsigned int microseconds);
    // Writes the text unchanged to standard output.
    static void print(const char* text);
    // "TIMEINFO: %30s: %.3f s"
    static void printTimeInfo(const char* name, float seconds);
    // The memory figures of both heaps and the program image, in MB.
    static void printMemInfo(const char* name);

    // Bytes in use: what both heaps have given out since they were made.
    static int getUsedMemory();
    // Free bytes at heap creation plus the program image; -1 when unknown.
    static int getInitialFreeMemory();
};
