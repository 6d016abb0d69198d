// The animation player that every animated pivot, and the scene root, carries
// by value: the owner's list of named tracks, up to four playing states that
// cross-fade from older to newer, a playback rate that can ramp to a new
// value, and an outer clock the owner reports as its time.
//
// Controllers evaluate themselves against the player: a single-track one at
// the newest state's inner time, a multi-track one over every active state
// from the oldest to the newest, mixing by the states' weights. All times are
// animation frames (30 to the second).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Box.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"

#include <iosfwd>

class eArchive;

// What a state does at the ends of its interval.
enum eAnimLoopType : int
{
    ANIM_ONCE = 0,   // plays once and holds at the end
    ANIM_REPEAT = 1, // wraps into the interval
    ANIM_CLOCK = 2   // free-running: the interval is not applied
};

// A named track: an interval of frames and a loop type, shared by players.
class eTrack : public eRefCounter
{
    E_TYPE(eTrack)
public:
    eTrack();
    eTrack(const eString& name, float first, float last, eAnimLoopType loop);
    eTrack(eTrack& source, eCloner& cloner);

    void serialize(eArchive& ar) override;
    eObject* clone(eCloner& cloner) override;

    const eString& getName() const { return name; }

    eString name;
    eInterval interval;
    eAnimLoopType loopType;
    bool clipFlag; // made per model by the clip loader; not archived
};

extern unsigned int eTrack_ClassID;

class eAnimate;

// One playing track in a blend slot.
struct eAnimState
{
    int trackIndex;
    float stateFactor; // 1 after every start; archived, read by nothing
    float time;        // the state's own clock
    float innerTime;   // where the track is evaluated
    float prevInnerTime;
    float outerTrackTime; // unwrapped position
    float prevOuterTrackTime;
    float blendTime; // cross-fade length; 0 or less: none
    float blendStart;
    float weight;
    eInterval interval;
    eAnimLoopType loopType;
    float easeIn;
    float easeOut;

    void play(int track, float blendTime, float startTime, eAnimLoopType loop, const eInterval& interval,
              float blendStart, float step);
    // Advances by step; true when the state's blend is complete.
    bool update(float step);
    void restart();
    void setCurrInnerTrackTime(float t) { innerTime = t; }
    void dump(std::ostream& os, eAnimate* player);
};

// fmod(t, length), made non-negative.
float inRangeTime(float t, float length);

class eAnimate
{
public:
    enum
    {
        NUM_STATES = 4
    };

    eAnimate();
    ~eAnimate();
    eAnimate(const eAnimate&) = delete;
    eAnimate& operator=(const eAnimate&) = delete;

    // Plays a track over its own interval and loop type.
    void play(int track, float blendTime, float startTime, float blendStart);
    void play(int track, float blendTime, float startTime, float blendStart, const eInterval& interval,
              float easeIn, float easeOut, eAnimLoopType loop);
    // Plays the track as a free-running clock from 0, alone.
    void quartz(int track, float blendTime);
    // Advances the player by step frames (the other arguments are unused).
    void update(float step, float time = 0.0f, eAnimate* parent = nullptr);

    void setRate(float rate, float time);
    float computeRate();
    void pause() { paused = true; }
    void resume() { paused = false; }
    bool isPaused() const { return paused; }

    void restart();
    void resetPlayedAnimsToDefaultState();
    bool isAtEndOfTrack() const;
    bool wasStateChanged();
    // The first track named name, or named name followed by "-"; -1 for none.
    int getAnimByName(const eString& name) const;

    void setTime(float t);
    void setDelta(float d) { delta = d; }
    float getDelta() const { return delta; }
    void setOuterTime(float t) { outerTime = t; }
    float getOuterTime() const { return outerTime; }
    void restartOuterAnim()
    {
        outerTime = 0.0f;
        outerClockRunning = true;
    }
    void pauseOuterAnim() { outerClockRunning = false; }
    void resumeOuterAnim() { outerClockRunning = true; }

    int numTracks() const { return tracks.count; }
    eAnimState& newest() { return states[newestIndex]; }
    const eAnimState& newest() const { return states[newestIndex]; }
    // Ring index of the oldest active state.
    int oldestIndex() const { return (newestIndex - activeCount + 1 + NUM_STATES) & (NUM_STATES - 1); }

    void serialize(eArchive& ar);
    void dumpState(std::ostream& os);
    void dumpTracks(std::ostream& os);

    eArray<eRef<eTrack>> tracks;
    eAnimState states[NUM_STATES];
    bool paused;
    float delta; // the last step applied (step x rate)
    float outerTime;
    float rateFrom, rateTo, rateElapsed, rateDuration;
    float startFrame; // where restart plays track 0 from
    bool playOnRestart;
    bool outerClockRunning;
    int activeCount; // 1..4
    int newestIndex; // 0..3

private:
    eAnimState& allocateAnimState(bool noBlend);
};
