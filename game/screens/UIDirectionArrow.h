// eUIDirectionArrow: a small 3-D arrow in the HUD that turns, relative to
// the player's own actor, towards a target actor (the next goal of a ride or
// a quest). The arrow is a private copy of an effect object ("fxName",
// default "Direction_Arrow") whose transform "rotName" (default "+rot")
// turns about its z axis; it is drawn through a draw proxy in the actor's UI
// group with its own little camera (the model's "Camera01" when it has one).
//
// After every simulation step the arrow turns at most 910 angle units
// (65,536 to a turn, just under 5 degrees) along the shorter arc towards the
// target's bearing in the own actor's frame, and snaps onto it when closer.
// The bearing is converted to 16-bit units through a 32-bit integer and
// wrapped, so half a turn (which single precision makes exactly 32768) is
// -32768: from its reset state the arrow turns towards a target straight
// ahead by decreasing units.
//
// The model is drawn over a cleared depth buffer (the scene's depths, from
// another camera, would cut it) and kept up to date by the gadget, as it is
// not in the scene. The proxy leaves the UI group when the gadget ends or is
// destroyed, so the overlay never draws through a gadget that is gone. The target is held
// counted and counts as no target once it has left the scene.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/render/DrawProxy.h"

#include <cstdint>

class Actor;
class eNode;
class eTransform;

class eUIDirectionArrow : public Gadget, public eDrawProxyTarget, public ePostUpdateCallback
{
    E_TYPE(eUIDirectionArrow)
    E_HANDLER(eUIDirectionArrow)
public:
    // The largest turn of one step, in 16-bit angle units.
    static constexpr int MAX_STEP = 910;

    eUIDirectionArrow();
    ~eUIDirectionArrow() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate*) override {}
    void restart() override;
    void draw(eDrawContext* dc) override;
    void postUpdate() override;

    // --- Script interface ---------------------------------------------------------
    void setTarget(Actor* target);
    void hide() { shown = false; }
    void show() { shown = true; }

    // Radians to 16-bit angle units, through int32 and wrapped.
    static int16_t toUnits(float radians);
    // One step from current towards desired (both in units).
    static int16_t turn(int16_t current, int16_t desired);
    int16_t getCurrentUnits() const { return currentUnits; }
    Actor* getTarget() const;
    eNode* getModel() const { return model.get(); }
    eTransform* getRotNode() const { return rotNode; }
    eDrawProxy* getDrawProxy() const { return drawProxy.get(); }

    eRef<Actor> targetActor;
    eTransform* rotNode = nullptr; // inside model
    eRef<eNode> model;
    eString rotName;
    eString fxName;
    bool shown = true;
    bool lookForward = false;
    float currentAngle;
    float clipMin = 300.0f;
    float clipMax = 10000000.0f;
    ePoint3 eye;
    ePoint3 lookAt;
    float fovY = 60.0f;

private:
    void loadAndAttach();
    void updateModel();
    void removeProxy();
    void unregister();

    // The current angle in units; currentAngle is derived from it, so the
    // steps stay exact.
    int16_t currentUnits;
    eRef<eDrawProxy> drawProxy;
    bool registered = false;
};

extern unsigned int eUIDirectionArrow_ClassID;
