/*
 * Computes each sine in double precision, then rounds it once to float.
 */
#include "engine/core/SinTable.h"

#include <cmath>

SinTableState g_sinTable;

void initSinCosTable()
{
    for (int i = 0; i < SIN_TABLE_SIZE; ++i)
        g_sinTable.values[i] = float(std::sin(double(i) * 16.0 * 6.283185307179586 / 65536.0));
}
