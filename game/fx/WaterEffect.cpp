/*
 * Gives a gadget's triangle meshes a sine ripple in height and alpha. The gadget's begin looks for
 * the meshes under the actor and makes one modifier for each usable one, and restart hands the
 * script settings to those modifiers and rewinds their clocks. A modifier works from rest
 * positions and alphas stored by capture, so each evaluation starts from the same base and the
 * waves don't accumulate.
 */
#include "game/fx/WaterEffect.h"

#include "engine/app/GlobalSettings.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/scene/Traverse.h"
#include "engine/scene/TriMesh.h"
#include "engine/script/actor/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

E_TYPE_IMPL(eWaterEffect, Gadget, 0xfac12a43, TYPE_CLASS, &eWaterEffect::handler, nullptr, 0)

// ---------------------------------------------------------------------------
// eWaterEffectModyfier

eWaterEffectModyfier::~eWaterEffectModyfier() = default;

void eWaterEffectModyfier::evalState(eGeoSet* g)
{
    time += 1.0f;
    e3fXArray* out = g->getPointArray();
    // Bounded by both arrays, so a modifier with nothing captured gives n = 0 and leaves the
    // positions untouched.
    const int n = out ? std::min(out->count, points.count) : 0;
    for (int i = 0; i < n; ++i)
    {
        const ePoint4& p = points[i];
        // The x + y term shifts the phase by one radian per 100 units, so the wave runs diagonally
        // over the surface. At deformationSpeed 1 a full cycle takes about 63 evaluations, since
        // each adds 0.1 radian.
        const float wave = std::sin(time * deformationSpeed * 0.1f + (p.x + p.y) * 0.01f);
        out->items[i] = ePoint3(p.x, p.y, p.z + deformationPower * wave);
    }
    eColorArray* colours = g->getColorArray();
    const int c = colours ? std::min(colours->count, alphas.count) : 0;
    for (int i = 0; i < c; ++i)
    {
        // A vertex with a captured alpha but no captured position takes the origin, which means a
        // zero phase offset.
        const ePoint4& p = i < points.count ? points[i] : ePoint4(0.0f, 0.0f, 0.0f, 1.0f);
        // Remaps the sine from -1..1 to 0..1 so that it can blend between the two bounds. Using x
        // - y makes the shimmer run across the ripple rather than along with it.
        const float swing = 0.5f + 0.5f * std::sin(time * blendingSpeed * 0.1f + (p.x - p.y) * 0.01f);
        float a = blendMin + (blendMax - blendMin) * swing;
        if (useAlphaMulitplication)
            a *= alphas[i];
        // The bounds come from scripts and may lie outside 0..1, so the value is clamped before
        // the cast, where it would otherwise wrap. With blendMax 0.8, a captured alpha of 1 and
        // swing at 1, the result is 204.
        colours->items[i].a = (unsigned char)std::clamp(eFloatToInt(255.0f * a), 0, 255);
    }
}

// ---------------------------------------------------------------------------
// eWaterEffect

eWaterEffect::eWaterEffect()
    : useAlphaMulitplication(true), blendMin(0.2f), blendMax(0.8f), deformationPower(64.0f), deformationSpeed(1.0f),
      blendingSpeed(1.0f), deformUsingTextCoords(false)
{
}

eWaterEffect::~eWaterEffect() = default;

int eWaterEffect::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        // The defaults given here repeat those of the constructor, so change both together.
        e->enumAutoBProp3("useAlphaMulitplication", E_OFFSETOF(eWaterEffect, useAlphaMulitplication), true);
        e->enumAutoFProp3("blendMin", E_OFFSETOF(eWaterEffect, blendMin), 0.2f);
        e->enumAutoFProp3("blendMax", E_OFFSETOF(eWaterEffect, blendMax), 0.8f);
        e->enumAutoFProp3("deformationPower", E_OFFSETOF(eWaterEffect, deformationPower), 64.0f);
        e->enumAutoFProp3("deformationSpeed", E_OFFSETOF(eWaterEffect, deformationSpeed), 1.0f);
        e->enumAutoFProp3("blendingSpeed", E_OFFSETOF(eWaterEffect, blendingSpeed), 1.0f);
        e->enumAutoBProp3("deformUsingTextCoords", E_OFFSETOF(eWaterEffect, deformUsingTextCoords), false);
    }
    return eObject::handler(self, msg);
}

void eWaterEffect::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    const eGlobalSettings& settings = theGlobalSettings;
    // The Xbox switch overrides the other two: with both Wii and Xbox on, begin carries on.
    if ((settings.isWiiOrSim() || settings.isPS2OrSim()) && !settings.isXboxOrSim())
    {
        if (settings.isDebugFX())
            informationf("INFO: no water modifier on this platform");
        return;
    }
    eArray<eNode*> meshes;
    // The type filter is what makes the static_cast in the loop below valid.
    collectNodesByNameStartsWith(meshes, a, eString(), &eTriMesh::_TypeInfo);
    if (meshes.count == 0)
        cerrorf("eWaterEffect in actor %s cannot found any trimesh !", a->getName().c_str());
    for (eNode* n : meshes)
    {
        eTriMesh* mesh = static_cast<eTriMesh*>(n);
        eGeoSet* g = mesh->getGeoSet();
        if (g && g->getVertexDataFormat() != 0)
        {
            dcolorRed();
            warningf("WARNING: eWatterEffect tri mesh found %s, but has unsupported vertex format",
                     mesh->getName().c_str());
            dcolorNormal();
            continue;
        }
        if (settings.isDebugFX())
        {
            dcolorGreen();
            informationf("INFO: eWatterEffect tri mesh found %s  Deform using textcords %d", mesh->getName().c_str(),
                         deformUsingTextCoords ? 1 : 0);
            dcolorNormal();
        }
        eRef<eWaterEffectModyfier> m = new eWaterEffectModyfier();
        modifiers.add(m);
        // On PC and Xbox the modifier keeps empty arrays, so evaluating it would advance its time
        // and change no vertex.
        if (!settings.isPCOrSim() && !settings.isXboxOrSim())
            capture(m.get(), mesh);
    }
}

void eWaterEffect::capture(eWaterEffectModyfier* m, eTriMesh* mesh)
{
    eGeoSet* g = mesh->getGeoSet();
    eColorArray* colours = g ? g->getColorArray() : nullptr;
    if (!colours)
        errorf(" Trimesg %s has no collor array !", mesh->getName().c_str());
    e3fXArray* points = g->getPointArray();
    eTexCoordArray* uv = g->getTexCoordArray(0);
    // One entry goes into all three arrays per vertex, with a default where a source array is
    // missing or short, so the same index means the same vertex in each.
    for (int i = 0; i < g->getNumVerts(); ++i)
    {
        m->texCoords.add(uv && i < uv->count ? uv->items[i] : ePoint2(0.0f, 0.0f));
        const ePoint3 p = points && i < points->count ? points->items[i] : ePoint3(0.0f);
        m->points.add(ePoint4(p.x, p.y, p.z, 1.0f));
        m->alphas.add(i < colours->count ? float(colours->items[i].a) / 255.0f : 1.0f);
    }
}

// Settings changed by a script after this call reach the modifiers only at the next restart.
void eWaterEffect::restart()
{
    for (eRef<eWaterEffectModyfier>& m : modifiers)
    {
        m->useAlphaMulitplication = useAlphaMulitplication;
        m->blendMin = blendMin;
        m->blendMax = blendMax;
        m->deformationPower = deformationPower;
        m->deformationSpeed = deformationSpeed;
        m->blendingSpeed = blendingSpeed;
        m->deformUsingTextCoords = deformUsingTextCoords;
        m->time = 0.0f;
    }
}

void eWaterEffect::end(Actor* a, State* s)
{
    // begin appends without clearing, so dropping the modifiers here keeps a later begin from
    // adding to the old set.
    modifiers.empty();
    Gadget::end(a, s);
}
