// Colour conversions between RGB and HSV. Components are in 0..1, the hue in
// degrees 0..360 (0 for greys).
#pragma once

class eColorConversion
{
public:
    static void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v);
    static void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v);
};
