// Anim: plays an actor's animation tracks as its script's states say. Every
// state may name a track ("loop " in front makes it repeat); entering the
// state starts that track on the actor's clock, cross-fading from the one
// before, and the end of a track reaches the script as the event "finished".
#pragma once

#include "engine/core/Gadget.h"
#include "engine/core/Msg.h"

class eAnimate;
class eNode;
class Script;

class Anim : public Gadget
{
    E_TYPE(Anim)
    E_HANDLER(Anim)
public:
    enum
    {
        LOOP_DEFAULT = -1,
        LOOP_SINGLE = 0,
        LOOP_REPEAT = 1,
        LOOP_QUARTZ = 2
    };

    Anim();
    ~Anim() override;

    void begin(Actor* actor, State* state) override;
    int getStatus(const eString& name, eObject* argument) override;
    void enter(State* s) override;
    void shift(State* s, ShiftInfo2& info) override;
    void update(eAnimate* clock) override;
    void restart() override;

    void playTrack(bool loop, int track, float blend, float timeOffset, float easeFrom, float easeTo);
    // The track a state plays: its own animation name or the nearest
    // enclosing state's; -1 when none resolves.
    int findTrackIDOrTranlationIDByState(bool& loop, eString& name, State* s, Actor* actor, bool report);
    static eString findAnimTrackName(State* s, Script* script);
    bool isTriMeshActive(eNode* mesh) const;
    // Reports each model of the actor's model set (when it has more than
    // one) whose track at index is not the one of that name.
    void reportModelsWithout(Actor* actor, const eString& trackName, const eString& name, int index);
    void sendAnimFinished(eAnimate* clock);
    float getFrame();
    float getRange();

    static bool _LightAnimCheck;
    static bool _ListUnreferencedAnims;

    float overrun;
    float loopCounter;
    float startFrame;
    float endFrame;
    eFloatMsg finishedMsg;
    int currentTrack;
    float blendEaseFrom;
    float blendEaseTo;
    float blendTime;
    float shiftBlendTime;
    unsigned char shiftEaseFrom;
    unsigned char shiftEaseTo;
    unsigned char shiftParamCount;
    bool allowLatencyTrackingSingle;
    bool allowLatencyTrackingRepeat;
    bool finished;
    bool useRandomFrame;
    bool sendFinishedInLooping;
    eString prefix;
    eString altGeoPrefix;
    float lastBlendTime;
    float lastEaseFrom;
    float lastEaseTo;
    int loopType;
    bool dirty;

private:
    eAnimate* clock() const;
};

// The root translation of the track's controller (the actor's multi-track
// controller) repeats with its per-cycle offset when the track repeats, and
// holds its ends otherwise.
void setupORTForPivotTranslation(Actor* actor, int track, bool repeat);
