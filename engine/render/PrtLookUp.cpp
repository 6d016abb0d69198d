/*
 * Fills the first 4500 sines; entry 300, for 30 degrees, is about 0.5.
 */
#include "engine/render/PrtLookUp.h"

#include <cmath>

float ePrtLookUp::sinfTbl[ePrtLookUp::TABLE_SIZE];

void ePrtLookUp::initialize()
{
    const float degToRad = float(3.14159265358979323846 / 180.0);
    for (int i = 0; i < FILLED; ++i)
        sinfTbl[i] = float(std::sin(double(degToRad * (float(i) / 10.0f))));
}
