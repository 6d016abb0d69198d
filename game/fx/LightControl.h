// eLightControl: runs a level's day and night. The level's lights carry
// animated multiplier curves authored over one day of sourcePeriod frames;
// the gadget takes the curves over from six named lights (the lights keep
// none, so only this gadget changes their colours) and every update
// evaluates them at the time of day, derived from the game's running total
// time so that one day of the curves lasts targetPeriod frames of play. It
// scales each light's ambient and diffuse colours by its curve, drives its
// own actor's clock to the time of day, and publishes the grass, tree and fog
// colours of the day (g_globalLightColors).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eLight;
template <class T>
class eCtrl;

// What the day looks like now: 1 at the start of the master curve, falling
// to 0 where it crosses zero, and how fast it changes.
class eDaytimeSource
{
public:
    virtual ~eDaytimeSource() = default;
    virtual float getDaytimeValue() = 0;
    virtual float getDaytimeDerivative() = 0;
};

// One light taken over: its colours when linked and the curve moved from it.
struct eLightDesc
{
    ePoint4 ambient{0.0f, 0.0f, 0.0f, 0.0f};
    ePoint4 diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    eRef<eCtrl<float>> multiplierCtrl;
    eLight* light = nullptr; // not counted
    eString name;            // the node path, a script property
    float multiplier = 0.0f; // the curve's value at the last update
};

class eLightControl : public Gadget, public eDaytimeSource
{
    E_TYPE(eLightControl)
    E_HANDLER(eLightControl)
public:
    eLightControl();
    ~eLightControl() override;

    // Links the lights; fatal when the master ambient light has no curve,
    // one that does not start below 0, or one that is not a keyed curve.
    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;

    float getDaytimeValue() override;
    float getDaytimeDerivative() override;

    // The time of day in frames of the light curves.
    float getDaytimeArg();
    eNode* link(const char* propertyName, const eString& path, const eTypeInfo* type);
    void link(const char* propertyName, eLightDesc& record);
    void clearAllSideEffects();
    void checkAnimatedMultipliers();

    eLight* treesLightAdd; // not counted
    eString treesLightAddName;
    float treesLightAddBase; // its multiplier at begin
    eLight* treesLightMul;   // not counted
    eString treesLightMulName;
    unsigned int fogColorNight; // 0xAARRGGBB
    float masterBaseMultiplier; // the master curve at time 0; negative
    float targetPeriod;         // frames of play for one day
    float sourcePeriod;         // frames of the curves for one day
    eLightDesc masterAmbient, groundAmbient, masterProxyDiffuse, secondaryProxyDiffuse, skyAmbient1, skyAmbient2;
    bool verbose;

    // Set by the option "-day": always midday.
    static bool _ForceDay;
};

extern unsigned int eLightControl_ClassID;
