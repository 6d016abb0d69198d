#include "game/gadgets/attach/AnimNotyfier.h"

#include "engine/anim/Animate.h"
#include "engine/core/EnumMsg.h"
#include "engine/core/Log.h"
#include "engine/core/Msg.h"
#include "engine/core/Property.h"
#include "engine/script/actor/Actor.h"

#include <cmath>
#include <cstddef>

E_TYPE_IMPL(eAnimNotyfier, Gadget, 0x3B272876, TYPE_CLASS, eAnimNotyfier::handler, nullptr, 0)

namespace
{
// Just before frame 0, so that a frame 0 fires at a track's first update.
constexpr float kBeforeStart = -0.01f;
const char* const kEvents[4] = {"notifyFrameA", "notifyFrameB", "notifyFrameC", "notifyFrameD"};
} // namespace

eAnimNotyfier::eAnimNotyfier()
    : enableDebug(false), frameA(-1), frameB(-1), frameC(-1), frameD(-1), prevTime(kBeforeStart), prevTrack(-1)
{
}

int eAnimNotyfier::handler(eObject* self, eMsg* msg)
{
    if (msg->equals("enum") && msg->instanceOf(&eEnumMsg::_TypeInfo))
    {
        eEnumMsg* e = static_cast<eEnumMsg*>(msg);
        for (const char* ev : kEvents)
            e->enumEvent(ev, nullptr);
        e->enumAutoIProp3("frameA", E_OFFSETOF(eAnimNotyfier, frameA), -1);
        e->enumAutoIProp3("frameB", E_OFFSETOF(eAnimNotyfier, frameB), -1);
        e->enumAutoIProp3("frameC", E_OFFSETOF(eAnimNotyfier, frameC), -1);
        e->enumAutoIProp3("frameD", E_OFFSETOF(eAnimNotyfier, frameD), -1);
        e->enumAutoBProp3("enableDebug", E_OFFSETOF(eAnimNotyfier, enableDebug), false);
    }
    return Gadget::handler(self, msg);
}

void eAnimNotyfier::begin(Actor* a, State* s)
{
    Gadget::begin(a, s);
}

void eAnimNotyfier::restart()
{
    Gadget::restart();
    prevTime = kBeforeStart;
    prevTrack = -1;
}

void eAnimNotyfier::update(eAnimate* clock)
{
    // A clock that did not move passes no frame and changes nothing; the
    // watch goes on when it moves again.
    if (!clock || clock->getDelta() == 0.0f)
        return;
    const eAnimState& s = clock->newest();
    const int k = s.trackIndex;
    if (k != prevTrack)
        prevTime = kBeforeStart;
    prevTrack = k;
    // The track's own interval (a state may play another); a missing track
    // falls back to the state's.
    const eTrack* track = k >= 0 && k < clock->tracks.length() ? clock->tracks[k].get() : nullptr;
    const eInterval& span = track ? track->interval : s.interval;
    const float length = span.max - span.min;
    // A zero-length track has no frames to pass; fmod would give NaN.
    const float t = length != 0.0f ? std::fmod(s.time, length) : 0.0f;
    if (enableDebug)
        dprintf("CT = %g PT = %g\n", t, prevTime);
    const int frames[4] = {frameA, frameB, frameC, frameD};
    const float rate = clock->computeRate();
    for (int i = 0; i < 4; ++i)
    {
        const float f = float(frames[i]);
        if (frames[i] == -1)
            continue;
        bool fire;
        if (rate < 0.0f)
            fire = t <= f && f < prevTime;
        else
        {
            if (i == 0 && enableDebug)
                dprintf("CT = %g PT =  %g FRAME =%g\n", t, prevTime, f);
            fire = prevTime < f && f <= t;
        }
        if (fire)
            sendv(actor, kEvents[i]);
    }
    prevTime = t;
}
