/*
 * Converts by way of the six 60-degree sectors of the hue circle, in both directions.
 */
#include "core/ColorConversion.h"

#include <cmath>

void eColorConversion::RGBtoHSV(float r, float g, float b, float* h, float* s, float* v)
{
    float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float delta = max - min;
    *v = max;
    *s = max > 0.0f ? delta / max : 0.0f;
    // Greys leave here, before the divisions by delta.
    if (delta <= 0.0f)
    {
        *h = 0.0f;
        return;
    }
    float hue;
    if (r >= max)
        hue = (g - b) / delta;
    else if (g >= max)
        hue = 2.0f + (b - r) / delta;
    else
        hue = 4.0f + (r - g) / delta;
    hue *= 60.0f;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5, then -30, then 330.
    if (hue < 0.0f)
        hue += 360.0f;
    *h = hue;
}

void eColorConversion::HSVtoRGB(float* r, float* g, float* b, float h, float s, float v)
{
    if (s <= 0.0f)
    {
        *r = *g = *b = v;
        return;
    }
    // Any hue is brought into [0, 360).
    h = std::fmod(h, 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    h /= 60.0f;
    int i = int(h);
    // A tiny negative hue plus 360 can round to 360 itself, which makes i 6. Held at 5, f becomes
    // 1 and the result is still red.
    if (i > 5)
        i = 5;
    float f = h - float(i);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (i)
    {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}
