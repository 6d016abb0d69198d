// eRtcFile: the real-time cut-scene. At most one plays at a time, and its
// name stays in _AlreadyPlayedRtcName while it plays (empty when none): the
// music manager keeps the music at least as loud as the effects then, since
// the cut-scene's own audio streams through the music voices.
//
// The gadget names its files by rtcName. What the subtitles of a cut-scene
// (eMovie) read of it is here: its name, whether it plays, whether it still
// waits for its first animation frames, and its clock in animation frames.
#pragma once

#include "core/Gadget.h"
#include "core/String.h"

class eSRP;

class eRtcFile : public Gadget
{
    E_TYPE(eRtcFile)
    E_HANDLER(eRtcFile)
public:
    eRtcFile();
    ~eRtcFile() override;

    static eString _AlreadyPlayedRtcName;
    // Whether the change between two placements counts as a cut.
    static bool isRapidChange(const eSRP& p, const eSRP& q);

    // Between play and stop.
    bool isPlaying() const { return playing; }
    // Play was called and no animation has arrived yet.
    bool isStarting() const { return starting; }
    // The cut-scene's clock, in animation frames (30 a second).
    float getTime() const { return time; }

    eString rtcName;

protected:
    bool playing;
    bool starting;
    float time;
};

extern unsigned int eRtcFile_ClassID;
