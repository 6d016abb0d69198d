// eLinkToObject: makes its actor ride along with another scene transform
// without reparenting it. After "linkTo" the actor takes the target's world
// position (plus an offset in world axes) and, as configured, its rotation,
// once per frame after the scene update (an application post-update
// callback), or in the gadget's own update with `useUpdate`.
//
// The link starts with an eased blend from where the actor stood over
// `interpolationTime` frames, and "interpolateToAndUnlink" ends it with a
// blend from the target to a given placement before letting go. While
// linked the actor ignores its parent's transform: its local placement
// receives world values.
//
// The target is held weakly: once it is freed the link reads as gone and the
// actor stays where it was last put.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/SRP.h"
#include "engine/core/WeakHandle.h"

class eTransform;

class eLinkToObject : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eLinkToObject)
    E_HANDLER(eLinkToObject)
public:
    eLinkToObject();
    ~eLinkToObject() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void enter(State*) override {}
    void update(eAnimate* clock) override;
    void restart() override;
    void postUpdate() override;

    void link(eTransform* t);
    void unlink();
    void interpolateToAndUnlink(ePoint3 position, eQuat rotation);
    void setPosOffset(ePoint3 p) { posOffset = p; }
    eTransform* getTarget() const { return target.get(); }

    // b when t >= T, else a blended into b along an ease-out over T.
    static eSRP interpolateSRP(float t, float T, const eSRP& a, const eSRP& b);

    eWeakHandle<eTransform> target;
    ePoint3 posOffset;
    bool ignoreRotation;
    eQuat startRot;
    float rotationMaxInterpTime;
    float linkTime;
    bool disableSRPInheritance;
    eQuat targetStartRot;
    eSRP startSRP;
    eSRP destSRP;
    float interpClock;
    float interpolationTime;
    float unlinkClock; // -1 while no unlink blend runs
    bool keepStartRotation;
    bool useUpdate;

private:
    bool registered;
};

extern unsigned int eLinkToObject_ClassID;
