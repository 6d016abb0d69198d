/*
 * Stops fatally when a negative or too large count is reserved.
 */
#include "game/net/Wire.h"

#include "engine/core/Log.h"

void eWireWriter::reserve(int n, const char* what)
{
    if (n < 0 || end - p < n)
        errorf("%s", what);
}
