// eLisajoux: magic sparks that swirl out of a point and stream into a
// target. The gadget keeps a small pool of curve instances; each "attachTo"
// starts the next one at a transform. An instance drives numCurveXforms
// carriers (transforms named "Lisajous", each holding a copy of the particle
// effect) along three-dimensional oscillating curves that differ by a phase,
// blends them from the curve to the target over 50 units of curve time,
// tells the emitters to finish when they arrive and switches the carriers
// off once the curve time passes 200. The carriers live in one group of the
// scene per gadget, "lisajoux: <actor> / <gadget>", and outlive the gadget.
//
// The curve keeps its odd form on purpose, since effects were tuned on it:
// the time factors use 3.14 rather than pi, and the x term adds the phase in
// degrees to an argument in radians.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Array.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"

class eGroup;
class eParticleEmiter;
class eTransform;

// One curve instance: its carriers and where it stands on the curve.
class eLisajouxInstace : public eRefCounter
{
public:
    eArray<eRef<eTransform>> transforms; // the carriers
    float time = 0.0f;                   // curve time, timeScale per frame
    float weight = 0.0f;                 // 0 idle, 1 running
    float phase = 0.0f;                  // degrees in [0, 360)
    eRef<eTransform> anchor;             // where the curve starts
    bool finishing = false;              // the emitters were told to finish
};

class eLisajoux : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eLisajoux)
    E_HANDLER(eLisajoux)
public:
    enum
    {
        TIME_LINEAR = 0,
        TIME_SQUARE = 1,
        TIME_SINF = 2
    };

    eLisajoux();
    ~eLisajoux() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void enter(State*) override {}
    void update(eAnimate*) override {}

    // The curve point of carrier k at curve time t with phase q (degrees).
    virtual ePoint3 lisajouxFunction(float t, float k, float phase);
    void postUpdate() override;

    // "attachTo": the next instance starts at t.
    void attachTo(eTransform* t);
    void setTarget(Actor* a) { target = a; }
    // The first child of a carrier when it is a particle emitter.
    static eParticleEmiter* emiterOf(eTransform* carrier);

    // Script properties.
    eString particleName;
    int numCurveXforms;
    int numCurves;
    float rx, ry, rz;
    float goUp;
    float timeScale;
    float scale;
    int timeBase;

    eArray<eRef<eLisajouxInstace>> instances;
    eRef<eGroup> group;
    int next;
    eRef<Actor> target;

private:
    eApplication* registeredWith = nullptr; // not counted
};

extern unsigned int eLisajoux_ClassID;
