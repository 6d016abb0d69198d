// eBinoculars: the frame drawn over the picture in the follow camera's
// subjective view. It owns an animated 2-D model in the scene's orthographic
// overlay, opened and closed by playing its animation forwards and
// backwards and paused at either end. In a game of several players it also
// wraps the owner actor's children in an eInvisibilitySwitch, so that the
// player does not see their own character while the others still do.
//
// eInvisibilitySwitch: a group that skips its children in the viewport of
// its owner's player while hidden (everywhere, outside per-viewport
// drawing).
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/scene/Group.h"

class ePivot;
class eDrawContext;

class eInvisibilitySwitch : public eGroup
{
    E_TYPE(eInvisibilitySwitch)
public:
    eInvisibilitySwitch() = default;
    eInvisibilitySwitch(const eString& name, eGroup* parent) : eGroup(name, parent) {}

    bool canDraw() const;
    void innerDraw(eDrawContext* dc) override;

    bool visible = true;
    unsigned char ownerViewport = 255;
};

class eBinoculars : public Gadget
{
    E_TYPE(eBinoculars)
    E_HANDLER(eBinoculars)
public:
    eBinoculars();
    ~eBinoculars() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    // Opening resumes a frame that is still enabled from its current time;
    // a disabled frame opens from its first frame.
    void show();
    void hide();
    void disable();
    void showActor();
    void hideActor();

    eRef<ePivot> model;
    eString name;
    eInvisibilitySwitch* invisibilitySwitch; // held by the actor
};

extern unsigned int eBinoculars_ClassID;
extern unsigned int eInvisibilitySwitch_ClassID;
