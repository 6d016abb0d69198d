// eOMB: a trail of ghost copies behind a fast-moving actor (or a part of its
// model). At begin it moves what it copies under a transform "#original"
// and clones that a fixed number of times ("#copy#1" ...); after every
// application update it records where "#original" stands in the world and
// places the copies at the poses of the last frames, the oldest faintest,
// so that a quick movement leaves a fading smear. The copies are rigid:
// frozen clones of the model as it stood at begin, hidden until the trail
// fills, drawn blended without alpha test. end puts the tree back as it was.
//
// The copy count is taken from "numSteps" at begin and never changes while
// the gadget runs; a state that sets the property later changes nothing
// until the next begin, so the ring of poses and the copies always agree.
#pragma once

#include "engine/app/Application.h"
#include "engine/core/Gadget.h"
#include "engine/core/SRP.h"
#include "engine/script/gadgets/FloatValue.h"

class eGeometry;
class eGroup;
class eTransform;

class eOMB : public Gadget, public ePostUpdateCallback
{
    E_TYPE(eOMB)
    E_HANDLER(eOMB)
public:
    enum
    {
        MAX_STEPS = 20 // the model plus at most 19 copies
    };

    eOMB();
    ~eOMB() override;

    void begin(Actor* actor, State* state) override;
    void end(Actor* actor, State* state) override;
    void restart() override;
    void postUpdate() override;

    // "clear": the copies hidden, the recorded poses forgotten.
    void clear();

    // Script properties.
    int numSteps;
    bool useScale;
    bool slaveMode;
    eString rootNode;

    int steps;     // numSteps as begin took it
    int shown;     // copies in use, 0 to steps - 1
    int recorded;  // poses recorded since the last reset
    eGroup* root;  // whose children are copied; null when begin made nothing
    eGeometry* geometry; // the named geometry put under a dummy group, or null
    Actor* master; // whose pool mark can switch the trail off
    eTransform* space; // copies are placed relative to its world placement
    eSRP poses[MAX_STEPS - 1];
    eFloatValue alpha; // "masterAlpha"

private:
    void hideCopies();
    eApplication* registeredWith = nullptr; // not counted
};

extern unsigned int eOMB_ClassID;
