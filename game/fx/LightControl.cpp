/*
 * Computes a time of day and turns it into light colours and shared tints. begin links the named
 * lights and moves the curves of six of them into eLightDesc records; update evaluates those
 * records, rescales the lights from the colours saved at link time, and then derives the grass and
 * fog values from the results. The two tree lights keep their own controllers and are only read.
 * getDaytimeValue and getDaytimeDerivative evaluate the master curve themselves, so they depend on
 * begin but not on a preceding update.
 */
#include "game/fx/LightControl.h"

#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/app/FrameGlue.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/KeyToggles.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Property.h"
#include "engine/core/String2.h"
#include "game/shell/LevelList.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"
#include "engine/script/actor/Actor.h"
#include "engine/script/classes/NodeRefLinker.h"

#include <cmath>

E_TYPE_IMPL(eLightControl, Gadget, 0x42344324, TYPE_CLASS, &eLightControl::handler, nullptr, 0)

bool eLightControl::_ForceDay = false;

namespace
{
const int kSceneClockKey = 0x79;  // the curves follow the scene clock
const int kPlainTreesKey = 0x69;  // trees without the day's colour

ePoint4 scaled(const ePoint4& c, float m)
{
    return ePoint4(c.x * m, c.y * m, c.z * m, c.w * m);
}

// Lists the lights that still animate their own multipliers.
class AnimatedMultipliers : public eTraverseAction
{
public:
    int action(eNode* node) override
    {
        if (node->instanceOf(&eLight::_TypeInfo) && node->getVisCtrl())
        {
            // The heading is printed once, before the first match, so a scene without such lights
            // prints nothing.
            if (!found)
            {
                dcolorRed();
                dprintf("Following light(s) has animated multipliers: ");
                dcolorNormal();
                dprintf("\n");
                found = true;
            }
            dprintf("         ");
            dcolorGreen();
            dprintf("%s", node->getFullName().c_str());
            dcolorNormal();
            dprintf("\n");
        }
        return CONTINUE;
    }
    bool found = false;
};
} // namespace

eLightControl::eLightControl()
    : treesLightAdd(nullptr), treesLightAddBase(0.0f), treesLightMul(nullptr), fogColorNight(0),
      masterBaseMultiplier(0.0f), targetPeriod(0.0f), sourcePeriod(0.0f), verbose(false)
{
}

eLightControl::~eLightControl() = default;

// The result is not wrapped to one day; it keeps growing, and the curves' out-of-range modes
// decide what follows the last key. With sourcePeriod 1000 and targetPeriod 9000, a gameTotalTime
// of 0 gives 500 (midday), 150 gives 1000 and 300 gives 1500, one day after the start. A forced
// midday wins over the scene clock key.
float eLightControl::getDaytimeArg()
{
    const float midday = 0.5f * sourcePeriod;
    if (_ForceDay)
        return midday;
    if (eisKeyToggled(kSceneClockKey))
    {
        eScene* scene = eScene::current();
        return scene ? scene->getAnimate()->getOuterTime() : 0.0f;
    }
    const float t = sourcePeriod * (0.5f + 30.0f * theGame.gameTotalTime / targetPeriod);
    // A day of no length (targetPeriod 0) holds midday rather than feeding
    // the curves a value that is not a number.
    return std::isfinite(t) ? t : midday;
}

// Checks the type of the node it finds, so callers may downcast a result that is not null. An
// empty path or a node of another type gives null, which the callers take as an absent light, not
// as an error.
eNode* eLightControl::link(const char* propertyName, const eString& path, const eTypeInfo* type)
{
    eNode* found = nullptr;
    if (!path.isEmpty())
    {
        eNode* n = NodeRefLinker::link(eScene::current(), getActor(), getName() + eString(propertyName), path, type,
                                       nullptr, false, nullptr);
        found = n && n->instanceOf(type) ? n : nullptr;
    }
    if (verbose)
    {
        dcolorGreen();
        dprintf("%s%s: ", getName().c_str(), propertyName);
        dcolorWhite();
        dprintf("%s\n", found ? found->getFullName().c_str() : "<null>");
        dcolorNormal();
    }
    return found;
}

void eLightControl::link(const char* propertyName, eLightDesc& r)
{
    r.light = static_cast<eLight*>(link(propertyName, r.name, &eLight::_TypeInfo));
    if (!r.light)
        return;
    // The counted reference is taken before the light lets go of its controller; in the other
    // order the curve could be destroyed.
    r.multiplierCtrl = r.light->getVisCtrl();
    r.light->setVisCtrl(nullptr);
    // These stay the unscaled base. update multiplies them afresh each time, so the scaling does
    // not build up from frame to frame.
    r.ambient = r.light->ambient;
    r.diffuse = r.light->diffuse;
}

// Called at begin and at end, so that the grass tint and the fog blend do not outlast the gadget.
// The tree tints are not touched here; begin sets those.
void eLightControl::clearAllSideEffects()
{
    for (int i = 0; i < 3; ++i)
    {
        g_globalLightColors.grassColorAdd3f[i] = 0.0f;
        g_globalLightColors.grassColorAdd3i[i] = 0;
    }
    g_globalLightColors.fogColorInterp = 0.0f;
}

// Has to run after the links: the lights taken over have lost their controllers by then and are
// not listed.
void eLightControl::checkAnimatedMultipliers()
{
    AnimatedMultipliers list;
    if (eScene* scene = eScene::current())
        scene->traverse(list);
}

void eLightControl::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    clearAllSideEffects();
    link("masterAmbientName", masterAmbient);
    link("groundAmbientName", groundAmbient);
    link("masterProxyDiffuseName", masterProxyDiffuse);
    link("secondaryProxyDiffuseName", secondaryProxyDiffuse);
    link("skyAmbient1Name", skyAmbient1);
    link("skyAmbient2Name", skyAmbient2);
    // Linked as a plain node, without an eLightDesc, so this light keeps its controller.
    treesLightAdd = static_cast<eLight*>(link(".treesLightAddName", treesLightAddName, &eLight::_TypeInfo));
    if (treesLightAdd)
        treesLightAddBase = getMultiplier(treesLightAdd);
    // An added 0 here and a factor of 1 below are neutral: they leave the tree colours as they are
    // while no tree light is linked.
    for (float& c : g_globalLightColors.treeColorAdd)
        c = 0.0f;
    treesLightMul = static_cast<eLight*>(link(".treesLightMulName", treesLightMulName, &eLight::_TypeInfo));
    for (float& c : g_globalLightColors.treeColorMul)
        c = 1.0f;
    if (masterAmbient.light)
    {
        eCtrl<float>* c = masterAmbient.multiplierCtrl.get();
        if (!c)
            error("no animated multiplier in masterAmbient");
        masterBaseMultiplier = c->getValue(0.0f);
        // This value becomes the divisor in update and getDaytimeValue, so it must not be 0. The
        // negated comparison also rejects a value that is not a number.
        if (!(masterBaseMultiplier < 0.0f))
            error("negative multiplier required at the begining of animation in object masterProxyAmb (got %.2f).",
                  double(masterBaseMultiplier));
        // getDaytimeDerivative reads the keys directly, so the curve has to be of the keyed class.
        if (!c->instanceOf(&eFloatLeafCtrl::_TypeInfo))
            error("no eLeafCtrl<eFloatKey> multiplier in masterAmbient (got %s)", c->getType()->name);
    }
    if (verbose)
        checkAnimatedMultipliers();
}

void eLightControl::end(Actor* a, State* s)
{
    clearAllSideEffects();
    Gadget::end(a, s);
}

void eLightControl::update(eAnimate* clock)
{
    const float t = getDaytimeArg();
    // This loop has to come before the grass sum, which reads the ambient colours scaled here.
    for (eLightDesc* r : {&masterProxyDiffuse, &secondaryProxyDiffuse, &masterAmbient, &groundAmbient, &skyAmbient1,
                          &skyAmbient2})
    {
        if (!r->light || !r->multiplierCtrl)
            continue;
        const float m = r->multiplierCtrl->getValue(t);
        r->multiplier = m;
        r->light->ambient = scaled(r->ambient, m);
        r->light->diffuse = scaled(r->diffuse, m);
    }
    if (clock)
        clock->setTime(t);

    // The sum is not clamped, and a negative curve value makes a light's share negative: an
    // ambient red of 0.5 under a multiplier of -0.5 contributes -0.25.
    float grass[3] = {0.0f, 0.0f, 0.0f};
    for (eLight* l : {groundAmbient.light, masterAmbient.light})
        if (l)
        {
            grass[0] += l->ambient.x;
            grass[1] += l->ambient.y;
            grass[2] += l->ambient.z;
        }
    for (int i = 0; i < 3; ++i)
    {
        g_globalLightColors.grassColorAdd3f[i] = grass[i];
        g_globalLightColors.grassColorAdd3i[i] = eFloatToInt(grass[i] * 255.0f);
    }
    // The blend is 1 at the curve's starting value and 0 where the curve is zero: a base of -0.8
    // and a current value of -0.4 give 0.5. begin has made sure that the divisor is negative.
    if (masterAmbient.light)
        g_globalLightColors.fogColorInterp = masterAmbient.multiplier / masterBaseMultiplier;
    if (treesLightAdd)
    {
        // Only the change since begin is added: with a base of 0.25, an alpha of 0.75 and an
        // ambient red of 0.5, the trees gain 0.25 of red.
        const float rise = treesLightAdd->getAlpha() - treesLightAddBase;
        g_globalLightColors.treeColorAdd[0] = treesLightAdd->ambient.x * rise;
        g_globalLightColors.treeColorAdd[1] = treesLightAdd->ambient.y * rise;
        g_globalLightColors.treeColorAdd[2] = treesLightAdd->ambient.z * rise;
    }
    if (treesLightMul)
    {
        if (eisKeyToggled(kPlainTreesKey))
        {
            for (float& c : g_globalLightColors.treeColorMul)
                c = 1.0f;
            glePrintf("dcm = 1,1,1");
        }
        else
        {
            const float m = treesLightMul->getAlpha();
            g_globalLightColors.treeColorMul[0] = treesLightMul->diffuse.x * m;
            g_globalLightColors.treeColorMul[1] = treesLightMul->diffuse.y * m;
            g_globalLightColors.treeColorMul[2] = treesLightMul->diffuse.z * m;
        }
    }
    // The top byte, alpha, is dropped. 0xFF000066 yields 0, 0 and 102 / 255 = 0.4.
    g_globalLightColors.fogColorNight[0] = float((fogColorNight >> 16) & 0xFF) / 255.0f;
    g_globalLightColors.fogColorNight[1] = float((fogColorNight >> 8) & 0xFF) / 255.0f;
    g_globalLightColors.fogColorNight[2] = float(fogColorNight & 0xFF) / 255.0f;
}

float eLightControl::getDaytimeValue()
{
    if (!masterAmbient.light || !masterAmbient.multiplierCtrl)
        return 1.0f;
    return 1.0f - masterAmbient.multiplierCtrl->getValue(getDaytimeArg()) / masterBaseMultiplier;
}

// Works from the keys of the master curve, so it has to treat times outside the keyed range
// itself, by the curve's own mode, before it differentiates the segment that holds the time. A
// missing curve, one of another class or one with fewer than two keys gives 0.
float eLightControl::getDaytimeDerivative()
{
    eCtrl<float>* c = masterAmbient.light ? masterAmbient.multiplierCtrl.get() : nullptr;
    if (!c || !c->instanceOf(&eFloatLeafCtrl::_TypeInfo))
        return 0.0f;
    eArray<eFloatKey>& keys = static_cast<eFloatLeafCtrl*>(c)->keys;
    const int n = keys.count;
    if (n < 2)
        return 0.0f;
    float t = getDaytimeArg();
    const float t0 = keys[0].time, tn = keys[n - 1].time;
    const float span = tn - t0;
    // ortAfter is picked for times between the keys too, so the branches below have to let those
    // pass on to the segment search.
    const int mode = t <= t0 ? static_cast<eFloatLeafCtrl*>(c)->ortBefore : static_cast<eFloatLeafCtrl*>(c)->ortAfter;
    switch (mode)
    {
    case ORT_HOLD:
        // A held value does not change, so its slope is 0 outside the keys.
        if (t <= t0 || t >= tn)
            return 0.0f;
        break;
    case ORT_CYCLE:
    case ORT_LOOP:
    case ORT_RELATIVE_REPEAT:
        if (span > 0.0f)
            t = t0 + inRangeTime(t - t0, span);
        if (t >= tn)
            return keys[n - 1].getOut();
        break;
    case ORT_PING_PONG:
    {
        const float u = span > 0.0f ? inRangeTime(t - t0, 2.0f * span) : 0.0f;
        if (u >= span)
            return keys[n - 1].getOut();
        t = t0 + u;
        break;
    }
    case ORT_LINEAR:
        if (t <= t0)
            return keys[0].getIn();
        if (t >= tn)
            return keys[n - 1].getOut();
        break;
    default:
        break;
    }
    int i = eLeafCtrl_find(t, keys);
    // Clamped so that keys[i] and keys[i + 1] both exist; n is at least 2 here.
    if (i > n - 2)
        i = n - 2;
    if (i < 0)
        i = 0;
    const eFloatKey& a = keys[i];
    const eFloatKey& b = keys[i + 1];
    const float len = b.time - a.time;
    // Two keys at the same time leave no length to divide by.
    if (!(len > 0.0f))
        return 0.0f;
    const float s = (t - a.time) / len;
    // The cubic Hermite form differentiated by s, the fraction of the segment, so this is the rate
    // of change per whole segment. With zero tangents, values of -1 and 1 and s = 0.5 it gives
    // -1.5 * -1 + 1.5 * 1 = 3.
    return (6.0f * s * s - 6.0f * s) * a.getValue() + (6.0f * s - 6.0f * s * s) * b.getValue() +
           (3.0f * s * s - 4.0f * s + 1.0f) * a.getOut() + (3.0f * s * s - 2.0f * s) * b.getIn();
}

int eLightControl::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("parseOption") && msg->instanceOf(&eRefMsg::_TypeInfo))
    {
        eRefCounter* v = static_cast<eRefMsg*>(msg)->getParam();
        // Only "-day" is consumed here, by returning 1; other options go on to the base handler.
        // The flag is static and so holds for every eLightControl.
        if (v && v->instanceOf(&eString2::_TypeInfo) && static_cast<eString2*>(v)->value == "-day")
        {
            _ForceDay = true;
            return 1;
        }
        return eObject::handler(self, msg);
    }
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->enumAutoBProp3("verbose", E_OFFSETOF(eLightControl, verbose), false);
        e->enumAutoSProp3("treesLightAddName", E_OFFSETOF(eLightControl, treesLightAddName), "");
        e->enumAutoSProp3("treesLightMulName", E_OFFSETOF(eLightControl, treesLightMulName), "");
        e->beginEditableProps();
        e->enumAutoCProp3("fogColorNight", E_OFFSETOF(eLightControl, fogColorNight), 0xFF000066u);
        // With 9000 here and 1000 for sourcePeriod, one frame of play advances the curves by a
        // ninth of a frame.
        e->enumAutoFProp3("targetPeriod", E_OFFSETOF(eLightControl, targetPeriod), 9000.0f);
        e->endEditableProps();
        e->enumAutoFProp3("sourcePeriod", E_OFFSETOF(eLightControl, sourcePeriod), 1000.0f);
        e->enumAutoSProp3("masterAmbientName", E_OFFSETOF(eLightControl, masterAmbient.name), "");
        e->enumAutoSProp3("groundAmbientName", E_OFFSETOF(eLightControl, groundAmbient.name), "");
        e->enumAutoSProp3("masterProxyDiffuseName", E_OFFSETOF(eLightControl, masterProxyDiffuse.name), "");
        e->enumAutoSProp3("secondaryProxyDiffuseName", E_OFFSETOF(eLightControl, secondaryProxyDiffuse.name), "");
        e->enumAutoSProp3("skyAmbient1Name", E_OFFSETOF(eLightControl, skyAmbient1.name), "");
        e->enumAutoSProp3("skyAmbient2Name", E_OFFSETOF(eLightControl, skyAmbient2.name), "");
    }
    return eObject::handler(self, msg);
}
