// The combiner's colour registers that no material owns: REG2 holds the
// ambient colour with the current opacity in its alpha, and REG0 the
// occlusion colour while occlusion drawing is on. The material shaders read
// both; the draw context, the environments and the particle geometry keep
// them current through these functions.
#pragma once

#include "engine/core/Point.h"
#include "platform/gfx/gfx.h"

class eDrawContext;

// The global ambient colour (0..1 floats); loads nothing.
void ets_setGlobalAmbient(const ePoint4& c);
gfxColor ets_getGlobalAmbientAsCXColor();
// Sums the active ambient lights and the global ambient into the ambient
// colour; loads REG2 when the draw context's lighting is on.
void ets_recomputeAmbient(eDrawContext* dc);
// Loads c into REG2 with the current opacity as its alpha.
void ets_setGlobalAmbAndOpacity(gfxColor c);
// Opacity 0..1 (clamped) into REG2's alpha, and into REG0's while occlusion
// drawing is on.
void ets_setOpacity(float opacity, eDrawContext* dc);
void ets_setOccColor(gfxColor c);
void ets_setOccMode(bool on);
void ets_setTexEnable(bool on);
void ets_setSeparateOpacityEnable(bool on);
void ets_setLuminanceMapEnable(bool on);
// Hooks of other combiner configurations; nothing to do with these shaders.
void ets_reconfigure();
// On: the unlit alpha channel takes the vertices' alpha rather than the
// channel's material register. Callers switch it off again after drawing.
void ets_setVtxAlphaMode(bool on);
void ets_setColorClipBugFix(bool on);

// The combiner's registers as the shaders last set them, readable by tests
// and statistics. They live as long as the program; each material's set-up
// overwrites them.
struct TevRegistersState
{
    ePoint4 globalAmb = ePoint4(0, 0, 0, 0);
    ePoint4 ambLightTable[4] = {ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0), ePoint4(0, 0, 0, 0)};
    gfxColor globalAmbAsCXColor = {0, 0, 0, 0};
    unsigned char opacityAsByte = 255;
    gfxColor occColor = {255, 255, 255, 255};
    bool tme = false, occ = false, fast = false, spo = false, lm = false;
    bool vtxAlpha = false; // the alpha channel reads vertex alpha
};
extern TevRegistersState g_tevRegisters;
