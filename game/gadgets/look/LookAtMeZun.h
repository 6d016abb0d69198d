// eLookAtMeZun: marks an object the player's character may look at. Its
// script sends "lookAtMePlease" (the hero may glance at it now and then),
// "lookAtMe" (the hero keeps looking) or "stopLooking"; the gadget passes
// each on to the hero actor, carrying itself, so that the hero's pad look-at
// knows the point to look at: the node named "boneName" (the actor itself
// when empty) moved by the offset (x, y, z) in that node's axes. Without a
// hero nothing is sent.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Point.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

class eTransform;

class eLookAtMeZun : public Gadget
{
    E_TYPE(eLookAtMeZun)
    E_HANDLER(eLookAtMeZun)
public:
    eLookAtMeZun();
    ~eLookAtMeZun() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;

    // The world point to look at.
    ePoint3 getLookPoint() const;

    ePoint3 offset;
    eString boneName;
    eRef<eTransform> _node;
};

extern unsigned int eLookAtMeZun_ClassID;
