/*
 * Steers a named directional light from the camera and hands fog and blur settings to the
 * renderer. begin sets defaults, finds the light and remembers where its target stood; update then
 * moves that target on each call, or puts it back when the front specular is switched off.
 * postEdit is a separate path: it copies the current property values to the draw context and the
 * shader factory, and update never does so.
 */
#include "game/fx/TuneFXPostProcess.h"
#include "engine/core/Log.h"

#include "engine/app/Application.h"
#include "engine/core/Attribute.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/MathFuncs.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Property.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Shader.h"
#include "engine/scene/Light.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Traverse.h"

#include <cstdio>

namespace
{
eFloatMinMaxStepAttribute theMotionBlurAttribute(0.0f, 1.0f, 0.05f);

// blurStrength and blurSize are not in this table; the handler lists them when an enum message
// arrives.
const ePropDesc s_tuneProps[] = {
    ePropDesc::field("_isFogColorOverridden", PT_BOOL, E_OFFSETOF(eTuneFXPostProcess, _isFogColorOverridden)),
    ePropDesc::field("_isBlendFog", PT_BOOL, E_OFFSETOF(eTuneFXPostProcess, _isBlendFog)),
    ePropDesc::field("_fogColorOverride", PT_COLOR3F, E_OFFSETOF(eTuneFXPostProcess, _fogColorOverride)),
    ePropDesc::field("_specularAngleDegrees", PT_FLOAT, E_OFFSETOF(eTuneFXPostProcess, _specularAngleDegrees)),
    ePropDesc::field("_useFrontSpecular", PT_BOOL, E_OFFSETOF(eTuneFXPostProcess, _useFrontSpecular)),
    ePropDesc::field("_motionBlurStrength", PT_FLOAT, E_OFFSETOF(eTuneFXPostProcess, _motionBlurStrength), nullptr,
                     &theMotionBlurAttribute),
    ePropDesc::field("_blurrAmount", PT_FLOAT, E_OFFSETOF(eTuneFXPostProcess, _blurrAmount)),
};

const char* const kSpecularLight = "Direct02spec";
const float kTargetDistance = 300.0f;
// Pi / 180, turning the pitch property from degrees into radians.
const float kDegrees = 0.017453292f;

ePoint3 worldPosition(eTransform* t)
{
    return t ? computeWorldSRP(t).position : ePoint3(0.0f);
}

unsigned int channel(float v)
{
    // The mask keeps a value outside 0..1 from spilling into the neighbouring channels of the
    // packed colour.
    return unsigned(eFloatToInt(v * 255.0f)) & 0xFFu;
}
} // namespace

E_TYPE_IMPL(eTuneFXPostProcess, Gadget, 0x4830edd, TYPE_CLASS, &eTuneFXPostProcess::handler, s_tuneProps,
            E_COUNTOF(s_tuneProps))

eTuneFXPostProcess::eTuneFXPostProcess()
    : _isFogColorOverridden(false), _fogColorOverride(0.0f), _isBlendFog(false), blurSize(0.0f), blurStrength(0.0f),
      _motionBlurStrength(0.0f), _useFrontSpecular(false), _specularAngleDegrees(0.0f), targetRestPosition(0.0f),
      light(nullptr), _blurrAmount(0.0f)
{
}

eTuneFXPostProcess::~eTuneFXPostProcess() = default;

unsigned int eTuneFXPostProcess::packColor(const ePoint3& c)
{
    // The default fog colour (68, 72, 125) packs to 0xFF44487D.
    return 0xFF000000u | (channel(c.x) << 16) | (channel(c.y) << 8) | channel(c.z);
}

void eTuneFXPostProcess::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
    // These assignments replace whatever values the properties held before. They change only the
    // members; the draw context and shader factory get them at the next postEdit.
    _isFogColorOverridden = false;
    _fogColorOverride = ePoint3(0.26666668f, 0.28235295f, 0.49019608f); // (68, 72, 125)
    _useFrontSpecular = true;
    _specularAngleDegrees = 20.0f;
    _blurrAmount = 0.0f;
    eScene* scene = eScene::current();
    eNode* found = scene ? findNodeByNameAndType(scene, kSpecularLight, &eDirectionalLight::_TypeInfo) : nullptr;
    light = static_cast<eDirectionalLight*>(found);
    // The rest position has to be read before update first moves the target. A light without a
    // target is dropped, which turns update into a no-op.
    if (light && light->getTarget())
        targetRestPosition = worldPosition(light->getTarget());
    else
        light = nullptr;
    _motionBlurStrength = 1.0f;
}

void eTuneFXPostProcess::update(eAnimate*)
{
    if (!light)
        return;
    // The target is asked for again on each update rather than kept, so a light that has lost its
    // target is simply skipped.
    eTransform* target = light->getTarget();
    if (!target)
        return;
    if (_useFrontSpecular)
    {
        eObserver* o = eApplication::_Current ? eApplication::_Current->getObserver() : nullptr;
        if (!o)
            return;
        // A copy is pitched, so the observer's own direction stays unchanged.
        ePoint3 d = o->dir;
        setPitchToVec(d, _specularAngleDegrees * kDegrees);
        // The light's direction, from its target to its parent, becomes the
        // raised view direction.
        const ePoint3 p = worldPosition(light->getParentTransform());
        // If the pitched d is (0.6, 0, 0.8) and p is the origin, the target goes to (-180, 0,
        // -240), and the way from target to parent is again 300 * d.
        target->setPos(p - d * kTargetDistance);
    }
    else
        target->setPos(targetRestPosition);
    // Both branches have moved the target, so its bounding sphere is marked stale in either case.
    target->dirtySphBound();
}

bool eTuneFXPostProcess::postEdit()
{
    informationf("postEdit: _isBlendFog=%d, _isFogColorOverridden=%d, _fogColorOverride=(%g, %g, %g)",
                 _isBlendFog ? 1 : 0, _isFogColorOverridden ? 1 : 0, double(_fogColorOverride.x),
                 double(_fogColorOverride.y), double(_fogColorOverride.z));
    // Properties can be edited while there is no draw context or shader factory; each is tested by
    // itself, so one still gets its values without the other.
    if (eDrawContext* dc = eDrawContext::_Current)
    {
        dc->enableFogColorOverride(_isFogColorOverridden);
        dc->setFogColorOverride(packColor(_fogColorOverride));
        dc->setBlendFog(_isBlendFog);
    }
    if (theShaderFactory)
        theShaderFactory->setBlurrAmount(_blurrAmount);
    return eObject::postEdit();
}

int eTuneFXPostProcess::handler(eObject* self, eMsg* msg)
{
    // The type test makes the cast valid. The message still goes on to eObject::handler after the
    // two blur entries are added.
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        e->beginEditableProps();
        e->enumAutoFProp3("blurStrength", E_OFFSETOF(eTuneFXPostProcess, blurStrength), 1.0f);
        e->enumAutoFProp3("blurSize", E_OFFSETOF(eTuneFXPostProcess, blurSize), 1.5f);
        e->endEditableProps();
    }
    return eObject::handler(self, msg);
}
