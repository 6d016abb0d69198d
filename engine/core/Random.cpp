/*
 * Holds the shared seeds and draws indices, advancing randomSeed even when n <= 0.
 */
#include "engine/core/Random.h"
#include "engine/core/CRand.h"

#include "engine/core/MathUtil.h"

uint32_t eRnd::randomSeed = 18;
uint32_t eCRand::seed = 1;

int eRnd::index(int n)
{
    float u = ranf();
    if (n <= 0)
        return 0;
    int i = eFloatToInt(u * float(n));
    return i < n ? i : n - 1;
}
