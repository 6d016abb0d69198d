#include "engine/render/TevRegisters.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Point.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LightSlots.h"

constinit TevRegistersState g_tevRegisters;

namespace
{
bool lightingOn(eDrawContext* dc)
{
    return dc && dc->isA3DEnabled();
}

// Every load of REG2 first notes whether the colour is black and opaque.
void loadReg2(gfxColor c)
{
    const bool fast = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255;
    if (fast != g_tevRegisters.fast)
    {
        g_tevRegisters.fast = fast;
        ets_reconfigure();
    }
    gfxSetTevColor(GFX_TEVREG2, c);
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

unsigned char toByte(float v)
{
    // Truncated toward zero; values past 1 keep their low eight bits.
    return (unsigned char)eFloatToInt(v * 255.0f);
}

void setSwitch(bool& sw, bool on)
{
    if (sw == on)
        return;
    sw = on;
    ets_reconfigure();
}
} // namespace

void ets_setGlobalAmbient(const ePoint4& c)
{
    g_tevRegisters.globalAmb = c;
}

gfxColor ets_getGlobalAmbientAsCXColor()
{
    return g_tevRegisters.globalAmbAsCXColor;
}

void ets_recomputeAmbient(eDrawContext* dc)
{
    ePoint4 sum(0, 0, 0, 0);
    const int n = g_lightSlots.numActiveA3DLights < 4 ? g_lightSlots.numActiveA3DLights : 4;
    for (int i = 0; i <= n; ++i)
    {
        const ePoint4& a = i < n ? g_tevRegisters.ambLightTable[i] : g_tevRegisters.globalAmb;
        sum.x += a.x;
        sum.y += a.y;
        sum.z += a.z;
        sum.w += a.w;
    }
    sum.x = clamp01(sum.x);
    sum.y = clamp01(sum.y);
    sum.z = clamp01(sum.z);
    g_tevRegisters.globalAmbAsCXColor = gfxColor{toByte(sum.x), toByte(sum.y), toByte(sum.z), toByte(sum.w)};
    if (lightingOn(dc))
    {
        gfxColor c = g_tevRegisters.globalAmbAsCXColor;
        c.a = g_tevRegisters.opacityAsByte;
        loadReg2(c);
    }
}

void ets_setGlobalAmbAndOpacity(gfxColor c)
{
    c.a = g_tevRegisters.opacityAsByte;
    loadReg2(c);
}

void ets_setOpacity(float opacity, eDrawContext* dc)
{
    opacity = clamp01(opacity);
    g_tevRegisters.opacityAsByte = (unsigned char)eFloatToInt(255.0f * opacity);
    gfxColor c = lightingOn(dc) ? g_tevRegisters.globalAmbAsCXColor : gfxColor{0, 0, 0, 0};
    c.a = g_tevRegisters.opacityAsByte;
    loadReg2(c);
    if (g_tevRegisters.occ)
    {
        g_tevRegisters.occColor.a = g_tevRegisters.opacityAsByte;
        gfxSetTevColor(GFX_TEVREG0, g_tevRegisters.occColor);
    }
}

void ets_setOccColor(gfxColor c)
{
    g_tevRegisters.occColor = gfxColor{c.r, c.g, c.b, g_tevRegisters.opacityAsByte};
    gfxSetTevColor(GFX_TEVREG0, g_tevRegisters.occColor);
}

void ets_setOccMode(bool on)
{
    if (on == g_tevRegisters.occ)
        return;
    gfxSetTevColor(GFX_TEVREG0, g_tevRegisters.occColor);
    g_tevRegisters.occ = on;
    ets_reconfigure();
}

void ets_setTexEnable(bool on)
{
    setSwitch(g_tevRegisters.tme, on);
}

void ets_setSeparateOpacityEnable(bool on)
{
    setSwitch(g_tevRegisters.spo, on);
}

void ets_setLuminanceMapEnable(bool on)
{
    setSwitch(g_tevRegisters.lm, on);
}

void ets_reconfigure() {}
// The alpha channel's material colour comes from the vertices instead of the
// channel's register while the mode is on, so that a primitive's own alpha
// (a fading rectangle) reaches the combiner. Off is the standing state every
// other drawing relies on: switching off when it was never on loads nothing.
void ets_setVtxAlphaMode(bool on)
{
    if (!on && !g_tevRegisters.vtxAlpha)
        return;
    g_tevRegisters.vtxAlpha = on;
    gfxSetChanCtrl(GFX_ALPHA0, false, GFX_SRC_VTX, on ? GFX_SRC_VTX : GFX_SRC_REG, GFX_LIGHT_NULL, GFX_DF_CLAMP,
                   GFX_AF_SPOT);
}
void ets_setColorClipBugFix(bool) {}
