// ePadLookAtCtrl: the look-at gadget of the player's character. The head
// glances at objects of interest that announce themselves through their
// eLookAtMeZun ("lookAtMePlease": now and then, by chance, for
// `lookAtTimeOut` after a pause of `notLookTimeOut`, and only within 70
// degrees; "lookAtMe": continuously, turned as far as 70 degrees allow,
// until "stopLooking"). Without an object of interest it glances, by chance
// after a pause, at a random direction: a glance of `rndLookTime` turns in
// over its first third, holds, and turns back over the last third.
//
// The heading turns about the base's pitchAxis, the elevation about
// `secondAxis`. Chances are per update. All timers count animation frames.
//
// While the network client re-runs predicted frames (_IsReplay, installed by
// the network layer) the gadget does nothing, so a glance is not advanced
// twice for one frame.
#pragma once

#include "engine/core/Ref.h"
#include "game/gadgets/look/LookAtCtrl.h"

#include <cstdint>

class eLookAtMeZun;
class ePadGadget;

class ePadLookAtCtrl : public eLookAtCtrl
{
    E_TYPE(ePadLookAtCtrl)
    E_HANDLER(ePadLookAtCtrl)
public:
    ePadLookAtCtrl();
    ~ePadLookAtCtrl() override;

    void begin(Actor* actor, State* state) override;
    void update(eAnimate* clock) override;
    void restart() override;
    bool isSimulated() override { return true; }

    void acquireTarget(eLookAtMeZun* target, bool forced);
    void releaseTarget();

    ePadGadget* _padGadget; // a gadget of the actor; not counted
    eRef<eLookAtMeZun> _lookTarget;
    bool usePadGadget;
    float frequency;
    float lookAtTimeOut;
    float notLookTimeOut;
    float _lookTimer;
    bool _looking;
    int secondAxis;
    float rndLookTime;
    float rndNotLookTimeOut;
    float _rndTimer;
    float rndFrequency;
    bool _rndLooking;
    int16_t _rndHeadingGoal, _rndElevationGoal;
    int16_t _rndHeading, _rndElevation;
    bool _forced;

    // True while the network layer re-runs frames (none installed: never).
    static bool (*_IsReplay)();

private:
    void lookAtTarget();
    void randomGlance();
};

extern unsigned int ePadLookAtCtrl_ClassID;
