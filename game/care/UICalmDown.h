// eUICalmDown: the panel of the calm-down activity. A "calm_down" node
// shakes by a sine whose amplitude eases towards the one the script sets,
// and a pulsation plays while the amplitude stays above a minimum, each
// pulse the longer the calmer the horse. The script feeds the amplitude;
// the panel only shows it.
#pragma once

#include "engine/ui/UIRoot.h"

class eUIEffect;
class eUINode;

class eUICalmDown : public eUIRoot
{
    E_TYPE(eUICalmDown)
    E_HANDLER(eUICalmDown)
public:
    eUICalmDown();
    ~eUICalmDown() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void showPanel(bool on);
    // The target, within 0 to maxAmplitude.
    void setAmplitude(float a);
    // One update of the shown panel by dt animation frames.
    void step(float dt);

    // --- Fields, in order ---
    eUINode* calmDown; // a node of the layout
    bool shown;
    float amplitude;
    float updAmplitude;
    float maxAmplitude;
    float minAmplitude;
    eUIEffect* pulsator; // an effect of the layout
    bool pulsating;
    float rotation;
    float phaseClock;
    float angularSpeed;
    float approachRate;
};

extern unsigned int eUICalmDown_ClassID;
