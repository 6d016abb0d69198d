// eWaterEffect: the gadget of a water actor. It holds the settings of a
// surface ripple and shimmer (wave amplitude and speed, alpha bounds and
// speed) and makes one vertex modifier, eWaterEffectModyfier, per triangle
// mesh of the actor. The effect is bound to the platform settings: on the
// default ones (the Wii switch on) begin stops at its platform check and the
// meshes are left alone, and where the check passes the vertex data is not
// captured; the modifiers are kept only in the gadget and never installed
// on a mesh, so no vertex of the water moves. Scripts still set the ripple
// settings, which every restart copies into the modifiers.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class eTriMesh;

// A ripple over captured vertex data: each vertex rises and falls by
// deformationPower along z with a phase taken from its rest position and
// its alpha swings between blendMin and blendMax (times its own alpha with
// useAlphaMulitplication). Time advances one frame per evaluation. Vertices
// beyond what was captured are left as they are.
class eWaterEffectModyfier : public eModifier
{
public:
    eWaterEffectModyfier() = default;
    ~eWaterEffectModyfier() override;

    void evalState(eGeoSet* g) override;

    eArray<ePoint2> texCoords;
    eArray<ePoint4> points;
    eArray<float> alphas;
    float time = 0.0f;
    bool useAlphaMulitplication = true;
    float blendMin = 0.2f;
    float blendMax = 0.8f;
    float deformationPower = 64.0f;
    float deformationSpeed = 1.0f;
    float blendingSpeed = 1.0f;
    bool deformUsingTextCoords = false;
};

class eWaterEffect : public Gadget
{
    E_TYPE(eWaterEffect)
    E_HANDLER(eWaterEffect)
public:
    eWaterEffect();
    ~eWaterEffect() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void update(eAnimate*) override {}

    eArray<eRef<eWaterEffectModyfier>> modifiers;
    bool useAlphaMulitplication;
    float blendMin, blendMax;
    float deformationPower;
    float deformationSpeed;
    float blendingSpeed;
    bool deformUsingTextCoords;

private:
    // The mesh's first texture coordinates, positions and vertex alphas.
    void capture(eWaterEffectModyfier* m, eTriMesh* mesh);
};

extern unsigned int eWaterEffect_ClassID;
