// eColorConversion: stateless conversions between RGB and HSV, and a blend of
// two RGB colours through HSV. Components are in 0..1, the hue in degrees
// (0 for greys). The hue is never wrapped: HSVtoRGB takes any hue and gives
// every sector outside 0..5 (a hue of exactly 360, negative hues) the sixth
// sector's colour, and interpolateRGB blends hues as plain numbers, so a
// blend from 350 to 10 passes through 180. Level colour correction and effect
// colours depend on exactly these results.
#pragma once

class ePoint3;

class eColorConversion
{
public:
    static void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v);
    static void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v);
    // a + t (b - a) in hue, saturation and value, back to RGB.
    static ePoint3 interpolateRGB(const ePoint3& a, const ePoint3& b, float t);
};
