// eMouseInteraction: lets a player point the remote at actors of the world.
// Every sub-step it casts a segment from the camera through the pointer
// position of its actor's pad gadget, takes the closest actor hit (among
// the colliders its collision box, or an extra box's, lists), keeps that
// actor selected ("mouseSelected" / "mouseDeselected" on the actors
// concerned) and, while the accept button is held, sends
// "MouseInteractionPressed" to it.
//
// Only actors whose script marks them (field cell 6 non-zero) can be
// selected; an unmarked actor in front hides whatever lies behind it. The
// selection is held weakly, so a freed actor is never told anything.
#pragma once

#include "engine/collision/ClosestTracer.h"
#include "engine/core/Gadget.h"
#include "engine/core/WeakHandle.h"

class ePadGadget;
class eExtraAlbox;

// The closest-distance tracer that remembers the actor of its nearest hit.
class eMouseInteractionTracer : public eClosestDistanceTracer
{
public:
    explicit eMouseInteractionTracer(int noCollideMask);
    int hitAccepted(const ePoint3& point, eGeometry* geo, int tri, ePlane& plane) override;

    ePoint3 hitPoint; // world point of the nearest hit
    Actor* hitActor;  // its actor, or null
};

class eMouseInteraction : public Gadget
{
    E_TYPE(eMouseInteraction)
    E_HANDLER(eMouseInteraction)
public:
    eMouseInteraction();

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void setSelection(Actor* a, bool sendEvents, bool accept);
    void setActive(bool on) { active = on; }
    void setForceActive(bool on) { forceActive = on; }
    Actor* getSelected() const { return selected.get(); }

    // Whether an actor's script lets the pointer select it.
    static bool isSelectable(Actor* a);
    // The segment of this sub-step's pick, in the world.
    bool pickSegment(ePoint3& from, ePoint3& to) const;

    ePadGadget* padGadget;
    eWeakHandle<Actor> selected;
    float range;
    eExtraAlbox* extraAlbox;
    bool active;
    bool forceActive;
};

extern unsigned int eMouseInteraction_ClassID;
