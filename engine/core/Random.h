// The engine's pseudo-random generator: one shared linear congruential
// sequence. Every draw, wherever it is made, advances the same seed, so the
// order of draws is part of the game's behaviour.
#pragma once

#include <cstdint>

class eRnd
{
public:
    static uint32_t randomSeed; // 18 at start

    // Advances the seed (seed * 214013 + 2531011, modulo 2^32) and returns it.
    static uint32_t next()
    {
        randomSeed = randomSeed * 214013u + 2531011u;
        return randomSeed;
    }
    // The next value in [0, 1]: the new seed times 2^-32, rounded to single
    // precision, so the largest seeds give exactly 1.0.
    static float ranf() { return float(next()) * 2.3283064365386963e-10f; }
    // a + (b - a) * ranf().
    static float uniformf(float a, float b) { return a + (b - a) * ranf(); }
    // One draw turned into an index below n (0 for n <= 0): a draw that
    // rounds to 1.0 still lands on the last index, never past it.
    static int index(int n);
};
