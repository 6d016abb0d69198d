// Sound keys on animation tracks: at a time of a track a named sample is to
// be played (a hoof beat, a swish, a snort). A model's sound emitter holds
// one eMultiSoundCtrl with one eSoundCtrl per track of its actor's player;
// the animation clips carry the controllers and actor assembly plugs them
// into the emitters.
//
// A controller emits the keys a window of track time crosses, repeating
// them as its out-of-range types say (loop, ping-pong); the per-actor
// history keeps two emitters or two updates from playing the same stretch
// of a track twice.
#pragma once

#include "engine/anim/Ctrl.h"
#include "engine/core/Array.h"
#include "engine/core/Ref.h"
#include "engine/core/String.h"
#include "engine/script/models/SoundCtrlHistory.h"

#include <iosfwd>

struct eSoundKey
{
    float time = 0.0f; // animation frames
    eString sampleName; // relative to the model's sound folder
    float volume = 1.0f;
    unsigned char randomize = 0;
    unsigned char looped = 0; // set when the samples load; not archived

    // folder + "/_sound/" + sampleName.
    eString getExpandedSampleName(const eString& folder) const;
};

// A controller side's behaviour outside its interval.
enum eOORT
{
    OORT_NONE = 0,
    OORT_LOOP = 2,
    OORT_PINGPONG = 3
};

class eAnimate;
class eSndEmiter;

class eSoundCtrl : public eCtrlBase
{
    E_TYPE(eSoundCtrl)
public:
    eSoundCtrl();
    ~eSoundCtrl() override;

    void serialize(eArchive& ar) override;
    // One line: "SoundCtrl: ", both sides' types, "(start, end)".
    void dump(std::ostream& os, int indent) override;
    static const char* oortToString(int oort);

    // Loads every key's sample (folder + "/_sound/" + name) and marks the
    // looped ones; a controller with one looped key keeps it alive as long
    // as the track plays (a loop over [time, time + 30]).
    void uploadSamples(const eString& folder);
    // Plays on the emitter every key whose time lies in [from, to) after
    // applying the out-of-range types.
    void emit(float from, float to, eSndEmiter* emitter);
    // The first key at or after t (counting cycles past the end).
    int find(int& cycle, float t, int mode);

    int oortBefore; // eOORT
    int oortAfter;  // eOORT; also inside the interval
    float start, end;
    eArray<eSoundKey> keys; // sorted by time
};

// One controller per animation track; no class of its own.
struct eMultiSoundCtrl
{
    // Replaces a track's controller; the entry must exist.
    void setTrack(int track, eSoundCtrl* ctrl);
    // Appends empty entries up to count.
    void grow(int count);
    void uploadSamples(const eString& folder);
    // Emits the keys that the clock's current track crossed since its last
    // update (the two floats are not used).
    void emit(float, float, eAnimate* clock, eSndEmiter* emitter);

    eArray<eRef<eSoundCtrl>> tracks;
    eMultiSoundCtrlHistory* history = nullptr; // set by the owner
};

// Appends empty entries until the controller has count of them, and gives
// every empty entry one shared new empty controller.
void fixMultiSoundCtrl(eMultiSoundCtrl* ctrl, int count);

extern unsigned int eSoundCtrl_ClassID;
