// eTraceGadget: line-of-sight and probe queries of an actor against the
// level's collision geometry. canTraceTo answers whether a straight segment
// (to a point, a transform or the hero) is free; trace casts a probe from a
// start node along one of its axes, straight up or down, or toward the hero,
// and the statuses then tell whether it met ground, water or anything.
//
// Both run one reusable segment trace over the colliders the actor's own
// axis-list box lists, so that box must hold the traced segments (an end
// outside it warns "albox is too small"). Main thread only: queries share
// the embedded trace and must not overlap.
#pragma once

#include "engine/collision/Probes.h"
#include "engine/core/Gadget.h"

class eTransform;

class eTraceGadget : public Gadget
{
    E_TYPE(eTraceGadget)
    E_HANDLER(eTraceGadget)
public:
    eTraceGadget();

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State*) override {}
    void update(eAnimate*) override {}

    bool canTraceTo(eTransform* t);
    bool canTraceTo(const ePoint3& from, eTransform* t);
    // True when nothing lies on the segment a..b, both raised by
    // targetZOffset.
    bool canTraceTo(const ePoint3& a, const ePoint3& b);
    // False without a hero.
    bool canTraceToHero();
    // The probe of length d from the start node; read through the statuses.
    void trace(float d);

    bool isWaterPoint() const;
    bool isAnyPoint() const;
    bool isCollision() const;

    eFreeDirTrace _trace;
    eTransform* _startNode; // the actor or a node under it; not counted
    float traceAxsis;
    float targetZOffset;
    bool autotargetingZ;
    bool excludeHero;
    bool clampTraceToTargetDistant;
    float interpolationFactorAtStart;

private:
    void run(const ePoint3& from, const ePoint3& to, eNode* excluded);
};

extern unsigned int eTraceGadget_ClassID;

// Lets the flock controllers (in ai) find an actor's trace gadget and ask it
// whether a hop between two points is free.
void installFlockTrace();
