// eSkyColorModyfier: the sky actor's gadget that tints the sky dome and the
// clouds for an effect and sets them turning, the clouds one way and the
// dome the other. Scripts pick the effect's colours with a message and
// switch the effect on and off; the colours fade over 20 seconds.
//
// eVertexColorModyfier: the vertex modifier that carries the colour to a
// mesh, rewriting its vertex colours only when the wanted colour changes;
// vertices with alpha 0 (the edges artists fade out) keep theirs.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class eTransform;

class eVertexColorModyfier : public eModifier
{
public:
    static eTypeInfo _TypeInfo;
    static eObject* newObject();
    static const eTypeInfo* getClassType() { return &_TypeInfo; }
    const eTypeInfo* getType() const override;

    eVertexColorModyfier();
    ~eVertexColorModyfier() override;
    void evalState(eGeoSet* g) override;

    ePoint4 color;        // wanted
    ePoint4 appliedColor; // last written to the vertices
};

class eSkyColorModyfier : public Gadget
{
    E_TYPE(eSkyColorModyfier)
    E_HANDLER(eSkyColorModyfier)
public:
    // Seconds of a full fade in or out.
    static constexpr float kFadeTime = 20.0f;

    eSkyColorModyfier();
    ~eSkyColorModyfier() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    // One step of dt seconds.
    void step(float dt);

    enum ColorSet
    {
        POTION,
        TWISTER,
        SPHERE,
        MENHIR_RAIN
    };
    void setColorSet(ColorSet set);

    eRef<eTransform> cloudsTransform;
    eRef<eTransform> skyTransform;
    eRef<eVertexColorModyfier> cloudModifier;
    eRef<eVertexColorModyfier> skyModifier;
    ePoint4 skyEffectColor;
    ePoint4 skyNormalColor;
    ePoint4 cloudEffectColor;
    ePoint4 cloudNormalColor;
    float time;  // seconds, 0 to 20
    float angle; // degrees
    bool enabled;
    bool active;
};

extern unsigned int eSkyColorModyfier_ClassID;
