// eEnvironment: the group that lights and fogs a part of the scene. While
// its subtree draws, each of its lights holds one of the four light slots
// (infinite lights from the bottom, omni lights from the top) and its fog is
// current; afterwards everything is given back, so environments nest and an
// inner one adds its lights to those of the outer ones.
//
// eFogEnv: the description of a fog: its colour and three values carried for
// content tools.
#pragma once

#include "engine/scene/Group.h"

#include "engine/core/Point.h"

class eLight;

class eFogEnv : public eRefCounter
{
    E_TYPE(eFogEnv)
public:
    eFogEnv();
    ~eFogEnv() override;

    // Reading clamps the last value into [0, 1].
    void serialize(eArchive& ar) override;

    float red, green, blue; // the fog colour, 0..1
    float start, end;       // carried only
    float density;          // carried only; kept within [0, 1]
};

class eEnvironment : public eGroup
{
    E_TYPE(eEnvironment)
    E_HANDLER(eEnvironment)
public:
    enum : unsigned int
    {
        HAS_FOG = 0x1000 // the fog is archived and made current
    };

    static int _InstanceCount; // live environments

    eEnvironment();
    explicit eEnvironment(eString name);
    eEnvironment(eEnvironment& source, eCloner& cloner);
    ~eEnvironment() override;

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;
    void dump(std::ostream& os, int indent) override;
    void innerDraw(eDrawContext* dc) override;

    // No check for duplicates.
    void addLight(eLight* light);
    void setEmissiveColor(float v) { emissive = ePoint4(v, v, v, 1); }
    void setFog(eFogEnv* f);
    eFogEnv* getFog() const { return fog.get(); }
    void setHasFog(bool on);
    bool hasFog() const { return (flags & HAS_FOG) != 0; }

    eArray<eRef<eLight>> lights;
    ePoint4 emissive; // archived and cloned; not drawn
    eRef<eFogEnv> fog;
};

// Lights skipped because no slot was free, by kind; environments account for
// them when they give their slots back. They live as long as the program.
struct SkippedLightsState
{
    int _SkippedInfiniteLights = 0;
    int _SkippedOmniLights = 0;
};
extern SkippedLightsState g_skippedLights;

extern unsigned int eEnvironment_ClassID;
extern unsigned int eFogEnv_ClassID;
