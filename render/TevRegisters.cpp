/*
 * Keeps the ambient colour, opacity and occlusion colour that the texture combiner stages read,
 * and loads them into two of its colour registers. Ambient light and opacity share REG2, colour in
 * rgb and opacity in alpha, so a change of either loads the whole register again. The mode
 * switches call ets_reconfigure only when their value really changes.
 */
#include "render/TevRegisters.h"

#include "core/MathUtil.h"
#include "core/Point.h"
#include "render/DrawContext.h"
#include "render/LightSlots.h"

ePoint4 _GlobalAmb(0, 0, 0, 0);
ePoint4 _AmbLightTable[4] = {ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0)};
gfxColor _GlobalAmbAsCXColor = {0, 0, 0, 0};
unsigned char _opacityAsByte = 255;
gfxColor _occColor = {255, 255, 255, 255};
bool _tme = false, _occ = false, _fast = false, _spo = false, _lm = false;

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
    if (fast != _fast)
    {
        _fast = fast;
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
    // Only stores the value: the register and the byte colour follow at the next
    // ets_recomputeAmbient.
    _GlobalAmb = c;
}

gfxColor ets_getGlobalAmbientAsCXColor()
{
    return _GlobalAmbAsCXColor;
}

void ets_recomputeAmbient(eDrawContext* dc)
{
    ePoint4 sum(0, 0, 0, 0);
    // At most four lights are summed, the size of the table. The step i == n then adds the global
    // ambient: with two lights, steps 0 and 1 read the table and step 2 reads _GlobalAmb.
    const int n = _numActiveA3DLights < 4 ? _numActiveA3DLights : 4;
    for (int i = 0; i <= n; ++i)
    {
        const ePoint4& a = i < n ? _AmbLightTable[i] : _GlobalAmb;
        sum.x += a.x;
        sum.y += a.y;
        sum.z += a.z;
        sum.w += a.w;
    }
    sum.x = clamp01(sum.x);
    sum.y = clamp01(sum.y);
    sum.z = clamp01(sum.z);
    // The sum's w is not clamped, but the alpha it gives is replaced by the opacity before this
    // colour is loaded into REG2.
    _GlobalAmbAsCXColor = gfxColor{toByte(sum.x), toByte(sum.y), toByte(sum.z), toByte(sum.w)};
    if (lightingOn(dc))
    {
        gfxColor c = _GlobalAmbAsCXColor;
        c.a = _opacityAsByte;
        loadReg2(c);
    }
}

void ets_setGlobalAmbAndOpacity(gfxColor c)
{
    c.a = _opacityAsByte;
    loadReg2(c);
}

void ets_setOpacity(float opacity, eDrawContext* dc)
{
    opacity = clamp01(opacity);
    _opacityAsByte = (unsigned char)eFloatToInt(255.0f * opacity);
    // With lighting off the register holds black, so full opacity gives (0, 0, 0, 255), the one
    // value that turns _fast on. An opacity of 0.5 truncates to alpha 127.
    gfxColor c = lightingOn(dc) ? _GlobalAmbAsCXColor : gfxColor{0, 0, 0, 0};
    c.a = _opacityAsByte;
    loadReg2(c);
    if (_occ)
    {
        _occColor.a = _opacityAsByte;
        gfxSetTevColor(GFX_TEVREG0, _occColor);
    }
}

void ets_setOccColor(gfxColor c)
{
    _occColor = gfxColor{c.r, c.g, c.b, _opacityAsByte};
    gfxSetTevColor(GFX_TEVREG0, _occColor);
}

void ets_setOccMode(bool on)
{
    if (on == _occ)
        return;
    // The colour is loaded before the switch changes, so the new configuration never starts with
    // an old REG0.
    gfxSetTevColor(GFX_TEVREG0, _occColor);
    _occ = on;
    ets_reconfigure();
}

void ets_setTexEnable(bool on)
{
    setSwitch(_tme, on);
}

void ets_setSeparateOpacityEnable(bool on)
{
    setSwitch(_spo, on);
}

void ets_setLuminanceMapEnable(bool on)
{
    setSwitch(_lm, on);
}

void ets_reconfigure() {}
void ets_setVtxAlphaMode(bool) {}
void ets_setColorClipBugFix(bool) {}
