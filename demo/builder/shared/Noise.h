// The demo builder's white noise: one linear congruential generator, so that
// every sound the disc synthesises from noise (splashes, crackles, wind, the
// swish) draws the same sequence for the same seed on every machine, and the
// disc's bytes never depend on the C library's rand().
#pragma once

#include <cstdint>

class WhiteNoise
{
public:
    explicit WhiteNoise(uint32_t seed) : _seed(seed) {}
    // The next sample, in [-1, 1).
    double next()
    {
        _seed = _seed * 1664525u + 1013904223u;
        return double(int32_t(_seed)) / 2147483648.0;
    }

private:
    uint32_t _seed;
};
