// eUIParticleEmiter: a UI node that hosts a particle emitter asset (sparkles,
// glows) inside a screen, runs it on the UI's clock and draws it at the
// node's place, scaled with the node and faded with its blend. The layout
// names the asset file; each node gets its own copy. The clip rectangle is
// not applied to particles, and the node takes no layout space.
//
// eUIParticleAction: an effect that starts or stops the emitter of such a
// node when an effect tree passes it, so that emission is timed with the
// screen's other effects. An action is armed by a restart (a forward play
// from the start), fires once on the next forward step and is re-armed by
// firing on a backward step: an effect tree played forward and back fires
// each action once each way. It ends at once, holding no sibling back.
//
// The node and the actions live here, with the particles, above the UI:
// the UI's colour effect reaches the node through the hooks this file
// installs (eUIColorEffect::_Hooks).
#pragma once

#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIEffect.h"
#include "engine/ui/UINode.h"

class eParticleEmiter;

class eUIParticleEmiter : public eUINode
{
    E_TYPE(eUIParticleEmiter)
public:
    eUIParticleEmiter();
    ~eUIParticleEmiter() override;

    void restart() override;
    void update(float step) override;
    ePoint2 getSpaceNeeded() override { return ePoint2(0.0f, 0.0f); }
    void drawContent(eDrawContext* dc, const ePoint4& clip, float blend) override;

    // Switches the emitter's colour override on, with this colour.
    void setColor(const ePoint3& rgb);

    eParticleEmiter* getEmiter() const { return _particleAsset.get(); }
    void setEmiter(eParticleEmiter* e);
    float getTime() const { return time; }

    eRef<eParticleEmiter> _particleAsset;
    float time; // frames
};

class eUIParticleAction : public eUIEffect
{
    E_TYPE(eUIParticleAction)
public:
    enum ActivationDirection : int
    {
        BACKWARD = 0,
        FORWARD = 1,
        BOTH = 2
    };

    eUIParticleAction();

    float update(float step) override;
    void restart() override;
    virtual void performForwardAction(eParticleEmiter* e) = 0;
    virtual void performBackwardAction(eParticleEmiter* e) = 0;

    void setNode(eUIParticleEmiter* node) { _node = node; }
    bool isArmed() const { return armed; }

    static const eINgEnumDesc& activationDirectionDesc();

    int _activationDirection; // ActivationDirection
    eUIParticleEmiter* _node; // weak
    bool armed;
};

// Forward: the emitter restarts and emits again; backward: it stops
// emitting and its live particles die out.
class eUIParticleStartAction : public eUIParticleAction
{
    E_TYPE(eUIParticleStartAction)
public:
    void performForwardAction(eParticleEmiter* e) override;
    void performBackwardAction(eParticleEmiter* e) override;
};

// Forward: the emitter stops emitting; backward: nothing.
class eUIParticleFinishAction : public eUIParticleAction
{
    E_TYPE(eUIParticleFinishAction)
public:
    void performForwardAction(eParticleEmiter* e) override;
    void performBackwardAction(eParticleEmiter*) override {}
};

// Installs the colour effect's way to the particle nodes.
void installUIParticleColor();

extern unsigned int eUIParticleEmiter_ClassID;
extern unsigned int eUIParticleAction_ClassID;
extern unsigned int eUIParticleStartAction_ClassID;
extern unsigned int eUIParticleFinishAction_ClassID;
