// eCRand: the generator that stands where the game draws from the C
// library's rand (random outfits, grooming timings, dirty spots). The host's
// own rand differs between platforms and is seeded from the clock, so the
// game keeps one sequence of its own with a fixed algorithm:
// s := s * 1103515245 + 12345 (mod 2^32), the draw (s >> 16) & 0x7FFF, from
// s = 1 at start. Like the C library's, it is one sequence for every caller.
#pragma once

#include <cstdint>

class eCRand
{
public:
    static uint32_t seed; // 1 at start

    static int rand()
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7FFF);
    }
    static void srand(uint32_t s) { seed = s; }
};
