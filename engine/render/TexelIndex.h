// How a float coordinate times a bitmap's size becomes a texel index, shared
// by eBitmap::getPixel and readers that fetch texels in place of calling it.
#pragma once

#include <climits>

// Toward zero, saturating, NaN to 0: the graphics processor's conversion.
inline int texelIndex(float f)
{
    if (f != f)
        return 0;
    if (f >= 2147483647.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return int(f);
}
