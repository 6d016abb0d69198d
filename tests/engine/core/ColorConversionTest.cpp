// RGB and HSV both ways, with the hue sectors taken as they come (a hue of
// 360 and negative hues give the sixth sector's colour), and blends through
// HSV whose hue is not wrapped.
#include "engine/core/ColorConversion.h"
#include "engine/core/Point.h"
#include "support/TestSupport.h"

TEST(ColorConversion, RGBtoHSV)
{
    struct Case
    {
        float r, g, b, h, s, v;
    } cases[] = {
        {1, 0, 0, 0, 1, 1},          {0, 0, 1, 240, 1, 1},        {0, 1, 0, 120, 1, 1},
        {0, 0, 0, 0, 0, 0},          {0.4f, 0.4f, 0.4f, 0, 0, 0.4f}, {1, 0, 1, 300, 1, 1},
        {1, 0, 0.5f, 330, 1, 1},     {1, 1, 0, 60, 1, 1}, // a tie of red and green goes to red
        {0, 1, 1, 180, 1, 1},        {0.5f, 0.25f, 0, 30, 1, 0.5f},
    };
    for (const Case& k : cases)
    {
        float h = -1, s = -1, v = -1;
        eColorConversion::RGBtoHSV(k.r, k.g, k.b, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, k.h) << k.r << " " << k.g << " " << k.b;
        EXPECT_FLOAT_EQ(s, k.s) << k.r << " " << k.g << " " << k.b;
        EXPECT_FLOAT_EQ(v, k.v) << k.r << " " << k.g << " " << k.b;
    }
}

TEST(ColorConversion, HSVtoRGBBySector)
{
    struct Case
    {
        float h, s, v, r, g, b;
    } cases[] = {
        {0, 1, 1, 1, 0, 0},       {30, 1, 1, 1, 0.5f, 0},   {90, 1, 1, 0.5f, 1, 0},   {150, 1, 1, 0, 1, 0.5f},
        {210, 1, 1, 0, 0.5f, 1},  {270, 1, 1, 0.5f, 0, 1},  {330, 1, 1, 1, 0, 0.5f},  {200, 0, 0.3f, 0.3f, 0.3f, 0.3f},
        // Outside 0..360 no wrapping: the sixth sector's (v, p, q) with f from
        // the hue's own fraction.
        {360, 1, 1, 1, 0, 1},     {-90, 1, 1, 1, 0, 0.5f},  {-30, 1, 1, 1, 0, 0.5f},  {420, 1, 1, 1, 0, 1},
        {60, 0.5f, 0.8f, 0.8f, 0.8f, 0.4f},
    };
    for (const Case& k : cases)
    {
        float r = -1, g = -1, b = -1;
        eColorConversion::HSVtoRGB(&r, &g, &b, k.h, k.s, k.v);
        EXPECT_FLOAT_EQ(r, k.r) << k.h;
        EXPECT_FLOAT_EQ(g, k.g) << k.h;
        EXPECT_FLOAT_EQ(b, k.b) << k.h;
    }
}

TEST(ColorConversion, InterpolateThroughHSV)
{
    const ePoint3 orange(1.0f, 0.5f, 0.0f), teal(0.0f, 0.4f, 0.4f);
    EXPECT_TRUE(eColorConversion::interpolateRGB(orange, teal, 0.0f).equals(orange, 1e-6f));
    EXPECT_TRUE(eColorConversion::interpolateRGB(orange, teal, 1.0f).equals(teal, 1e-6f));

    // Hue 350 to hue 10 goes the long way: half-way is hue 180, cyan.
    float r0, g0, b0, r1, g1, b1;
    eColorConversion::HSVtoRGB(&r0, &g0, &b0, 350.0f, 1.0f, 1.0f);
    eColorConversion::HSVtoRGB(&r1, &g1, &b1, 10.0f, 1.0f, 1.0f);
    const ePoint3 mid = eColorConversion::interpolateRGB(ePoint3(r0, g0, b0), ePoint3(r1, g1, b1), 0.5f);
    EXPECT_TRUE(mid.equals(ePoint3(0.0f, 1.0f, 1.0f), 1e-5f)) << mid.x << " " << mid.y << " " << mid.z;

    // Saturation and value blend too: red to a dark grey.
    const ePoint3 half = eColorConversion::interpolateRGB(ePoint3(1, 0, 0), ePoint3(0.2f, 0.2f, 0.2f), 0.5f);
    EXPECT_TRUE(half.equals(ePoint3(0.6f, 0.3f, 0.3f), 1e-6f)) << half.x << " " << half.y << " " << half.z;
}
