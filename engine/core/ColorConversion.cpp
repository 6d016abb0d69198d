/*
 * Converts colours by splitting the hue circle into six sectors of 60 degrees. The blend takes
 * both colours to HSV, mixes the three components separately and converts back once.
 */
#include "engine/core/ColorConversion.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Point.h"

#include <cmath>

void eColorConversion::RGBtoHSV(float r, float g, float b, float* h, float* s, float* v)
{
    float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    float delta = max - min;
    *v = max;
    // Black would divide by zero below, so its saturation and hue are set to 0.
    if (max == 0.0f)
    {
        *s = 0.0f;
        *h = 0.0f;
        return;
    }
    *s = delta / max;
    if (delta == 0.0f)
    {
        *h = 0.0f;
        return;
    }
    // Ties go to red, then green.
    float hue;
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = 2.0f + (b - r) / delta;
    else
        hue = 4.0f + (r - g) / delta;
    hue *= 60.0f;
    // Between magenta and red the first formula goes negative: (1, 0, 0.5) gives -0.5, then -30,
    // which becomes 330.
    if (hue < 0.0f)
        hue += 360.0f;
    *h = hue;
}

void eColorConversion::HSVtoRGB(float* r, float* g, float* b, float h, float s, float v)
{
    if (s == 0.0f)
    {
        *r = *g = *b = v;
        return;
    }
    const float x = h / 60.0f;
    const float fl = std::floor(x);
    // The sector through the saturating conversion: a huge or NaN hue lands
    // in the default sector like any other out-of-range one.
    const int i = eFloatToInt(fl);
    const float f = x - fl;
    // Hue 90 with s = v = 1 gives sector 1 and f = 0.5, so p = 0, q = 0.5 and the colour is (0.5,
    // 1, 0).
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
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

// t is not clamped. A grey enters with hue 0, so halfway from grey to pure blue (240) the hue is
// 120, a green.
ePoint3 eColorConversion::interpolateRGB(const ePoint3& a, const ePoint3& b, float t)
{
    float h0, s0, v0, h1, s1, v1;
    RGBtoHSV(a.x, a.y, a.z, &h0, &s0, &v0);
    RGBtoHSV(b.x, b.y, b.z, &h1, &s1, &v1);
    ePoint3 out;
    HSVtoRGB(&out.x, &out.y, &out.z, h0 + t * (h1 - h0), s0 + t * (s1 - s0), v0 + t * (v1 - v0));
    return out;
}
