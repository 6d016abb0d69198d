// eElectricityModyfier: the vertex modifier behind electric arcs. It builds
// a triangle-strip geo set once (set-up) and, every time its mesh is drawn,
// rewrites the vertex positions from a 256-entry noise table and the scene
// clock, so the arcs flicker without allocating anything per frame. Four
// strips make two crossed ribbons along a main arc and two narrower ones
// along a second, differently displaced arc.
//
// eElectricity: the gadget a script declares to put crackling arcs between
// two corners of a box on its actor. It owns the arc mesh and its modifier,
// runs an active/inactive cycle it only reports to the script ("isActive",
// "isNotActive"), and may play a looped crackle from an omni emitter while
// the script has the arcs enabled.
//
// The shaft arcs (eShaftElectricityModyfier) derive from the modifier and
// reuse its noise, its geo-set layout and its set-up.
#pragma once

#include "engine/core/Box.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/scene/GeoSet.h"

class eTriMesh;
class eSndEmiterOmni;
class eSound;
class eSample;

class eElectricityModyfier : public eModifier
{
    E_TYPE(eElectricityModyfier)
public:
    eElectricityModyfier();
    ~eElectricityModyfier() override;

    // Builds the geo set of `strips` strips of 2n vertices, installs it and
    // this modifier on the mesh, draws the phase, writes texture coordinates
    // and colours and refills the shared noise table. n below 1 is taken as
    // 1: a script's segment count must never give an empty or negative set.
    void setUp(eTriMesh* mesh, int n, float radius, float width, const ePoint4& start, const ePoint4& end, int strips);
    static eGeoSet* createGeoSet(int n, int strips);

    // Six octaves of smoothed value noise, persistence 0.6.
    static float perlinNoise(float x);
    // The table entry for trunc(x) mod 256 (callers pass x >= 0).
    static float fastPerlinNoise(float x);
    // The integer lattice value in [-1, 1]; computed in unsigned 32-bit
    // arithmetic so that the wrap is defined.
    static float noise1(int k);

    void evalState(eGeoSet* g) override;

    eTriMesh* mesh; // not counted: the mesh holds this modifier
    int numSegments;
    float radius;
    float width;
    float phase;
    ePoint4 start;
    ePoint4 end;

    static float perlinNoiseLookUp[256];
};

class eElectricity : public Gadget
{
    E_TYPE(eElectricity)
    E_HANDLER(eElectricity)
public:
    eElectricity();
    ~eElectricity() override;

    void begin(Actor* actor, State* state) override;
    void enter(State* state) override;
    void leave(State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void enableElectricity();
    void disableElectricity();

    // Script properties.
    bool alwaysActive;
    bool emitSound;
    int numSegments;
    float minX, minY, minZ;
    float maxX, maxY, maxZ;
    float preDelay;
    int blendMode;
    eString textureName;
    float activeTime;
    float notActiveTime;
    float radiusProp;
    float widthProp;

    eRef<eTriMesh> mesh;
    eRef<eElectricityModyfier> modifier;
    eBox3 box;
    float timer;
    bool active;
    float countdown;
    eSndEmiterOmni* emitter; // held by the actor as its child
    // Counted: the emitter drops a finished sound, which then reads as ended
    // instead of being written through after it is freed.
    eRef<eSound> sound;
    eSample* sample; // held by the sample cache
};

extern unsigned int eElectricity_ClassID;
extern unsigned int eElectricityModyfier_ClassID;
