// eSubActor: plays one extra animation track (a blink, say) on up to four
// sibling nodes of its actor, over whatever the actor itself plays, at
// random intervals or when the script asks, blended in and out.
//
// At begin it puts a pivot of its own ("#subActor") between those nodes and
// their parent. While the extra track is idle the pivot hands the actor's
// clock down unchanged (animation inheritance on); while it is active the
// pivot drives the nodes from its own clock, which starts from a copy of the
// actor's blend slots and plays the extra track on top. The pivot's clock
// lists the same tracks as the actor's (shared track objects), so a track
// index means the same to every controller under either clock; only a
// looping variant of the extra track is the pivot's own.
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Ref.h"

class ePivot;
class eNode;

class eSubActor : public Gadget
{
    E_TYPE(eSubActor)
    E_HANDLER(eSubActor)
public:
    eSubActor();
    ~eSubActor() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void activatePivot();
    void deactivatePivot();
    void blendOut();
    bool isActive() { return subActive; }
    bool isBlending();
    ePivot* getPivot() const { return subPivot.get(); }

    eRef<ePivot> subPivot;
    eString childName, child2Name, child3Name, child4Name;
    int trackIndex; // -1 when the actor has no track at all
    float trackLength;
    eString animName;
    float minRandomTime, maxRandomTime;
    float blendInTime, blendOutTime;
    float blendInEaseFrom, blendInEaseTo, blendOutEaseFrom, blendOutEaseTo;
    float nextActivationTime;
    bool subActive;
    bool blendingOut;
    bool canAutoBlendOut;
    bool looping;
    bool canShowWarnings;
};

extern unsigned int eSubActor_ClassID;
