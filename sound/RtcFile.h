// eRtcFile: the real-time cut-scene. At most one plays at a time, and its
// name stays in _AlreadyPlayedRtcName while it plays (empty when none): the
// music manager keeps the music at least as loud as the effects then, since
// the cut-scene's own audio streams through the music voices.
#pragma once

#include "core/String.h"

class eSRP;

class eRtcFile
{
public:
    static eString _AlreadyPlayedRtcName;
    // Whether the change between two placements counts as a cut.
    static bool isRapidChange(const eSRP& p, const eSRP& q);
};
