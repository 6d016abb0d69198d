/*
 * Lights and fogs a subtree while it draws. innerDraw claims a hardware slot for each light that
 * fits, makes the fog current, draws the children, then undoes all of it in reverse. The slot
 * counters in g_lightSlots and the skip counts in g_skippedLights are shared by nested
 * environments, so each one has to leave them as it found them. The rest keeps the light list free
 * of null entries on adding and loading, and answers script messages.
 */
#include "engine/scene/Environment.h"

#include "engine/core/Archive.h"
#include "engine/core/Cloner.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LightSlots.h"
#include "engine/render/TevRegisters.h"
#include "engine/scene/Light.h"

#include <ostream>

E_TYPE_IMPL(eFogEnv, eRefCounter, 0x3F800002, TYPE_CLASS, &eObject::handler, nullptr, 0)
E_TYPE_IMPL(eEnvironment, eGroup, 0x3F800001, TYPE_CLASS, &eEnvironment::handler, nullptr, 0)

int eEnvironment::_InstanceCount = 0;
SkippedLightsState g_skippedLights;

// The draw context asks the fog object for its colour through this hook.
void installFogColour()
{
    // The colour is read straight from fe, so the hook must be given a fog object, not null.
    eDrawContext::_Hooks.fogEnvColor = [](const eFogEnv* fe, float rgb[3]) {
        rgb[0] = fe->red;
        rgb[1] = fe->green;
        rgb[2] = fe->blue;
    };
}

namespace
{
// Each warning shows once in a run: a level that overflows its slots would
// otherwise print it every frame.
struct LightWarningsState
{
    bool infinite = false;
    bool omni = false;
};
LightWarningsState g_lightWarnings;

// The flag belongs to the kind of light, not to the environment, so only the first environment to
// overflow is named.
void warnOnce(bool& warned, const char* text, eEnvironment* env)
{
    if (warned)
        return;
    warned = true;
    dcolorRed();
    dprintf("%s%s\n", text, env->getFullName().c_str());
    dcolorNormal();
}
} // namespace

// ---------------------------------------------------------------------------
// eFogEnv

eFogEnv::eFogEnv() : red(1), green(0), blue(1), start(-1), end(-1), density(1) {}

eFogEnv::~eFogEnv() = default;

void eFogEnv::serialize(eArchive& ar)
{
    eRefCounter::serialize(ar);
    ar << red << green << blue << start << end << density;
    // Only loading clamps: an archived 1.5 becomes 1 and -0.2 becomes 0, while writing stores the
    // value as it stands.
    if (ar.isLoading())
        density = density < 0.0f ? 0.0f : (density > 1.0f ? 1.0f : density);
}

// ---------------------------------------------------------------------------
// eEnvironment

eEnvironment::eEnvironment() : eEnvironment(eString("UntitledEnvironment")) {}

// The default constructor delegates here, so it must not count the instance itself.
eEnvironment::eEnvironment(eString n) : eGroup(n, nullptr), emissive(0, 0, 0, 1)
{
    ++_InstanceCount;
}

eEnvironment::eEnvironment(eEnvironment& source, eCloner& cloner) : eGroup(source, cloner), emissive(source.emissive)
{
    ++_InstanceCount;
    lights.grow(source.lights.count);
    // Lights go through the cloner, so the copy holds what the cloner returns for each one, in the
    // same order.
    for (eRef<eLight>& l : source.lights)
        lights.add(eRef<eLight>(static_cast<eLight*>(cloner.cloneObject(l.get()))));
}

eEnvironment::~eEnvironment()
{
    lights.empty();
    fog = nullptr;
    --_InstanceCount;
}

eObject* eEnvironment::clone(eCloner& cloner)
{
    return new eEnvironment(*this, cloner);
}

void eEnvironment::addLight(eLight* light)
{
    // A script can pass a null reference; every entry is drawn and dumped
    // as a light, so a null one is not kept (as loading drops them too).
    if (!light)
    {
        warningf("eEnvironment::addLight: no light given, env: %s\n", getFullName().c_str());
        return;
    }
    lights.add(eRef<eLight>(light));
}

void eEnvironment::setFog(eFogEnv* f)
{
    fog = f;
}

void eEnvironment::setHasFog(bool on)
{
    if (on)
        flags |= HAS_FOG;
    else
        flags &= ~unsigned(HAS_FOG);
}

void eEnvironment::serialize(eArchive& ar)
{
    eGroup::serialize(ar);
    ar << lights;
    if (ar.isLoading())
    {
        // Every entry is drawn as a light: a null reference cannot stay.
        eArray<eRef<eLight>> kept;
        for (eRef<eLight>& l : lights)
            if (l)
                kept.add(l);
        lights.swap(kept);
    }
    ar << emissive.x << emissive.y << emissive.z << emissive.w;
    // The fog is in the record only when the flag is set, so the flag decides how much is read.
    // Loading without it drops a fog held from before.
    if (flags & HAS_FOG)
        ar << fog;
    else if (ar.isLoading())
        fog = nullptr;
}

void eEnvironment::dump(std::ostream& os, int indent)
{
    eString pad(' ', indent);
    os << pad << "* Environment" << '\n';
    for (int i = 0; i < lights.count; ++i)
        os << pad << "  #" << i << " - \"" << lights[i]->getFullName().c_str() << "\"" << '\n';
    eGroup::dump(os, indent);
}

void eEnvironment::innerDraw(eDrawContext* dc)
{
    // With a single, disabled child, return before any slot, counter or fog is touched.
    if (children.count == 1 && !children[0]->isEnabled())
        return;

    ++dc->frameCounters[2];
    eEnvironment* savedEnv;
    dc->pushEnvironment(savedEnv);
    dc->currentEnvironment = this;
    eFogEnv* savedFog = dc->currentFogEnv;

    // Read once and used by both loops: the light list must not change while the subtree draws, or
    // the slots given back would not match those taken.
    const int n = lights.count;
    bool anyInfinite = false;
    if (n > 0)
    {
        dc->frameCounters[3] += n;
        for (int i = 0; i < n; ++i)
        {
            eLight* l = lights[i];
            if (l->isInfinity())
            {
                // Infinite lights climb from slot 0 while omni lights descend from slot 3. With
                // omni lights in 3 and 2, omniLightIndex is 1: infinite lights may take 0 and 1,
                // and a third finds k = 2 above 1 and is skipped.
                const int k = g_lightSlots.numActiveA3DLights;
                // Slot k must lie below the omni lights' slots.
                if (k > 3 || k > g_lightSlots.omniLightIndex)
                {
                    warnOnce(g_lightWarnings.infinite, "WARNING: more than 4 directional lights in hierarchy. env: ", this);
                    ++g_skippedLights._SkippedInfiniteLights;
                    continue;
                }
                g_lightSlots.numActiveA3DLights = k + 1;
                anyInfinite = true;
                l->apply(dc, k);
                // The slot is claimed even when A3D is off; only the hardware switch depends on
                // it, so the count stays balanced.
                if (dc->isA3DEnabled())
                    GXEnableLight((unsigned char)(1u << k));
            }
            else
            {
                // omniLightIndex is the next slot to take. It is free while it is not below
                // numActiveA3DLights, the first slot the infinite lights have not used.
                const int j = g_lightSlots.omniLightIndex;
                if (j >= g_lightSlots.numActiveA3DLights)
                {
                    GXEnableLight((unsigned char)(1u << j));
                    l->apply(dc, j);
                    g_lightSlots.omniLightIndex = j - 1;
                }
                else
                {
                    warnOnce(g_lightWarnings.omni, "WARNING: too many omni lights in hierarchy. env: ", this);
                    ++g_skippedLights._SkippedOmniLights;
                }
            }
        }
    }
    if (anyInfinite)
        ets_recomputeAmbient(dc);

    const bool withFog = (flags & HAS_FOG) != 0;
    if (withFog)
    {
        ++dc->frameCounters[4];
        dc->setFogEnv(fog.get());
    }

    eGroup::innerDraw(dc);
    // Must come before the fog and lights are given back, so that it runs under this environment's
    // state.
    dc->flushMultiMatrix(this);

    if (withFog)
        dc->setFogEnv(savedFog);

    // Within one kind, once a light is skipped all later ones are too, since the free range only
    // shrinks. Walking backwards therefore meets the skipped lights first, and the counts tell how
    // many to pass over. With five infinite lights and empty slots, the fifth was skipped: it uses
    // up the count, and the other four free slots 3 to 0.
    for (int i = n - 1; i >= 0; --i)
    {
        eLight* l = lights[i];
        if (l->isInfinity())
        {
            if (g_skippedLights._SkippedInfiniteLights > 0)
            {
                --g_skippedLights._SkippedInfiniteLights;
                continue;
            }
            const int k = --g_lightSlots.numActiveA3DLights;
            if (dc->isA3DEnabled())
                GXDisableLight((unsigned char)(1u << k));
        }
        else
        {
            if (g_skippedLights._SkippedOmniLights > 0)
            {
                --g_skippedLights._SkippedOmniLights;
                continue;
            }
            // At 3 no omni slot is taken, so the index never climbs past the top slot.
            if (g_lightSlots.omniLightIndex < 3)
            {
                const int j = ++g_lightSlots.omniLightIndex;
                GXDisableLight((unsigned char)(1u << j));
            }
        }
    }
    // Runs after the slots are returned, so the outer environment's lights are the ones in force
    // again.
    if (anyInfinite)
        ets_recomputeAmbient(dc);

    dc->popEnvironment(savedEnv);
}

int eEnvironment::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum"))
    {
        if (msg->instanceOf(&eEnumMsg::_TypeInfo))
        {
            auto* em = static_cast<eEnumMsg*>(msg);
            em->enumMsg("setEmissiveColor", &eFloat::_TypeInfo);
            enumMethod<&eEnvironment::addLight>(em, "addLight", &_TypeInfo);
        }
        return eGroup::handler(self, msg);
    }
    // A message without a number, or one with no object, falls through to the group's handler.
    if (self && msg->equals("setEmissiveColor"))
    {
        // Scripts send the value boxed in an object message; native code
        // may send a float message.
        if (float v = 0.0f; eGetMessageNumber(msg, v))
        {
            static_cast<eEnvironment*>(self)->setEmissiveColor(v);
            return 1;
        }
    }
    return eGroup::handler(self, msg);
}
