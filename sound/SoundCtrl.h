// Sound keys on animation tracks: at a time of a track a named sample is to
// be played (a hoof beat, a swish, a snort). A model's sound emitter holds
// one eMultiSoundCtrl with one eSoundCtrl per track of its actor's player;
// the animation clips carry the controllers and actor assembly plugs them
// into the emitters.
//
// Here the keys with their archive record and the per-track array; playing
// them belongs to the sound library, which is not part of this build yet.
#pragma once

#include "anim/Ctrl.h"
#include "core/Array.h"
#include "core/Ref.h"
#include "core/String.h"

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

    int oortBefore; // eOORT
    int oortAfter;  // eOORT; also inside the interval
    float start, end;
    eArray<eSoundKey> keys; // sorted by time
};

struct eMultiSoundCtrlHistory;

// One controller per animation track; no class of its own.
struct eMultiSoundCtrl
{
    // Replaces a track's controller; the entry must exist.
    void setTrack(int track, eSoundCtrl* ctrl);
    // Appends empty entries up to count.
    void grow(int count);

    eArray<eRef<eSoundCtrl>> tracks;
    eMultiSoundCtrlHistory* history = nullptr; // set by the owner
};

// Appends empty entries until the controller has count of them, and gives
// every empty entry one shared new empty controller.
void fixMultiSoundCtrl(eMultiSoundCtrl* ctrl, int count);

extern unsigned int eSoundCtrl_ClassID;
