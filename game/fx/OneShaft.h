// eOneShaft: one short-lived electric arc from a moving transform (a bone,
// an actor) to a world point or to another moving transform, with a
// particle emitter sparkling at its far end. It is made once (create) and
// fired any number of times: set the start, then the end, then the life
// (setTimeOut), and call update every frame; the shaft registers itself
// nowhere. While alive it keeps its geometry between the ends and fades its
// vertex alpha with its remaining life; an arc longer than 2000 stays
// hidden; after its life it keeps the end emitter for five more frames
// (the tail) and then goes idle (timeLeft -1000). Users treat a shaft as
// free only when it is idle.
//
// eShaftElectricityModyfier: the arc geometry, a variant of the electric
// arc modifier with two tapering crossed ribbons that bow upwards in the
// middle, a fading alpha and a choice of jitter axes. It evaluates the
// six-octave noise directly, twice per inner cross-section and draw.
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "game/fx/Electricity.h"

class eGroup;
class eMaterial;
class eParticleEmiter;
class eTransform;
class eTriMesh;

class eShaftElectricityModyfier : public eElectricityModyfier
{
public:
    eShaftElectricityModyfier();
    ~eShaftElectricityModyfier() override;

    void evalState(eGeoSet* g) override;

    float intensity; // vertex alpha factor, 1 = opaque
    float timeScale; // noise speed when the axes are inverted
    bool invertAxis;
};

class eOneShaft : public eRefCounter
{
public:
    enum
    {
        // Segments below two would divide by zero in the arc evaluation.
        MIN_SEGMENTS = 2
    };
    // The life of an idle shaft, and the bound below which it counts idle.
    static constexpr float kIdle = -1000.0f;
    static constexpr float kIdleBelow = -999.0f;

    eOneShaft();
    ~eOneShaft() override;

    void create(eMaterial* material, eParticleEmiter* emitterTemplate, int numSegments, eGroup* group);
    void update(float dt);
    void restart();
    void setStartPoint(eTransform* t) { start = t; }
    void setEndXForm(eTransform* t);
    void setEndPoint(const ePoint3& p);
    void setTimeOut(float t);
    void setTimeScale(float s);
    void setBlendFactor(float f) { blendFactor = f; }
    void invertAxis(bool on);
    void setRadius(float r);
    void setWidth(float w);
    void setParticleScl(float s);
    void calculateSphereBound(const ePoint3& a, const ePoint3& b);

    bool isIdle() const { return timeLeft <= kIdleBelow; }

    // What the users of shafts share: a private copy of the electricity
    // emitter ("particle//fx//electricity.ar"), and the additive two-sided
    // material of the arcs on a bitmap, its texture without mipmaps (with
    // filter mode 0 when asked). An empty name gives an untextured material.
    static eRef<eParticleEmiter> loadEmitterTemplate();
    static eRef<eMaterial> makeMaterial(const eString& bitmapName, bool filterMode0);

    eRef<eTriMesh> mesh;
    eRef<eShaftElectricityModyfier> modifier;
    eTransform* start;        // not counted
    eTransform* endTransform; // not counted
    ePoint3 endPoint;
    float timeLeft;
    float timeOut;
    eRef<eTransform> endHolder;
    eRef<eParticleEmiter> endEmitter;
    eGroup* group; // not counted
    float blendFactor;
};
