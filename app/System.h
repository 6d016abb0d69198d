// Memory figures of the running program.
#pragma once

class eSystem
{
public:
    // Bytes in use: what both heaps have given out since they were made.
    static int getUsedMemory();
    // Free bytes at heap creation plus the program image; -1 when unknown.
    static int getInitialFreeMemory();
};
