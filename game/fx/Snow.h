// eSnow and its kinds: weather fields that surround the camera with falling
// (rising, drifting) sprites. A flake is never simulated: it is a fixed
// record (a place in a unit box and a phase), and every frame its world
// position is computed in closed form from the camera position and the
// clock, wrapped so that the field always fills a box around the camera.
// Each visible flake fills four sprite slots of the particle geometry; the
// kinds differ only in parameters, sprite colours and sizes, sway and
// texture. Nothing but the geometry record is archived: a loaded field has
// its class's defaults. No allocation happens per frame.
#pragma once

#include "game/fx/ParticleGeometry.h"

class ePoint3;

class eSnow : public eParticleGeometry
{
    E_TYPE(eSnow)
    E_HANDLER(eSnow)
public:
    eSnow();
    // A copy with eSnow's parameters, whatever the source's kind: clones of
    // every kind are plain snow fields.
    eSnow(eSnow& source, eCloner& cloner);
    ~eSnow() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void update(eAnimate* clock, float dt, float time, const eSRP* parentWorld, bool parentMoved) override;
    void innerDraw(eDrawContext* dc) override;

    // --- Slots after the particle geometry's ---
    // The sway offset of sway group `group` at draw time t (frames).
    virtual void ofsFunction(ePoint3& out, float t, int group);
    // Flakes and sprite slots from the current parameters.
    virtual void create(bool loading);
    // The kind's default texture and transparency.
    virtual void setUpMaterial();

    // Every sprite of this frame, from the observer and the clock.
    void prepare(eDrawContext* dc);
    // The observer's placement and the clock prepare reads; split out so
    // that tests and benchmarks can drive the field without a frame.
    void prepareAt(const ePoint3& cameraPos, const ePoint3& viewDir, float t);
    // One fade step of innerDraw (the node switches itself off when faded).
    void fadeStep(float step);

    // Set by "-lqae": halves the flake count of every field created later.
    static bool _ParticleLowDetail;

    // --- Fields, in order ---
    eGeoArray<ePoint4> flakes; // x, y in [0, 1), start height, phase
    int flakeCount;
    int batchSize; // sprites per sway group
    float period;  // frames of one fall cycle
    float gravity;
    float fieldSize; // half-width of the box
    float heightOffset;
    float scale; // wrap divisor
    float speedSpread;
    float alpha;
    float targetAlpha;

protected:
    void setSnowDefaults();
    // The radians of a degrees, quantised to 1/65536 of a turn.
    static float quantisedAngle(float degrees);
    // A kind's texture as its material.
    void installTexture(const char* file, bool bmp, int transpMode);
};

class eForrestFlakes : public eSnow
{
    E_TYPE(eForrestFlakes)
public:
    eForrestFlakes();
    ~eForrestFlakes() override;
    int vhandler(eMsg* msg) override { return eSnow::handler(this, msg); }
    void ofsFunction(ePoint3& out, float t, int group) override;
    void create(bool loading) override;
    void setUpMaterial() override;
};

class eBubbleFlakes : public eForrestFlakes
{
    E_TYPE(eBubbleFlakes)
public:
    eBubbleFlakes();
    ~eBubbleFlakes() override;
    int vhandler(eMsg* msg) override { return eSnow::handler(this, msg); }
    void ofsFunction(ePoint3& out, float t, int group) override;
    void create(bool loading) override;
    void setUpMaterial() override;
};

class eLavaFlakes : public eSnow
{
    E_TYPE(eLavaFlakes)
public:
    eLavaFlakes();
    ~eLavaFlakes() override;
    int vhandler(eMsg* msg) override { return eSnow::handler(this, msg); }
    void create(bool loading) override;
    void setUpMaterial() override;
};

class ePlanktonFlakes : public eForrestFlakes
{
    E_TYPE(ePlanktonFlakes)
public:
    ePlanktonFlakes();
    ~ePlanktonFlakes() override;
    int vhandler(eMsg* msg) override { return eSnow::handler(this, msg); }
    void ofsFunction(ePoint3& out, float t, int group) override;
    void create(bool loading) override;
    void setUpMaterial() override;
};

extern unsigned int eSnow_ClassID;
