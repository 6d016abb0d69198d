// eTuneFXPostProcess: tunes global look settings of a level: a fog colour
// override and fog blending, a blur amount for the shader factory, and the
// front-specular light. The level's specular directional light
// "Direct02spec" is kept shining along the camera's view direction at a fixed
// pitch by moving its target every update, so that shiny surfaces catch a
// highlight from the viewer's side. The fog and blur settings reach the draw
// context only when the properties are edited or loaded (postEdit).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"

class eDirectionalLight;

class eTuneFXPostProcess : public Gadget
{
    E_TYPE(eTuneFXPostProcess)
    E_HANDLER(eTuneFXPostProcess)
public:
    eTuneFXPostProcess();
    ~eTuneFXPostProcess() override;

    // The defaults, and the light with a target picked once.
    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    bool postEdit() override;

    // The override colour as the engine's colour properties pack it:
    // 0xAARRGGBB with alpha 255, each channel times 255 truncated.
    static unsigned int packColor(const ePoint3& c);

    bool _isFogColorOverridden;
    ePoint3 _fogColorOverride; // r, g, b in 0..1
    bool _isBlendFog;
    float blurSize;
    float blurStrength;
    float _motionBlurStrength;
    bool _useFrontSpecular;
    float _specularAngleDegrees;
    ePoint3 targetRestPosition; // the light target's world position at begin
    eDirectionalLight* light;   // not counted; null without one that has a target
    float _blurrAmount;
};

extern unsigned int eTuneFXPostProcess_ClassID;
