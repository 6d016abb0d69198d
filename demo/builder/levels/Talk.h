// The demo disc's talk: a level of its own ("levels/talk") where two
// puppets with a jaw and a head hold a short voiced dialogue, a text line is
// written letter by letter and a hint opens in its panel. The voices are
// spoken at build time by espeak-ng (English and German), measured into
// their loudness envelope (two values a frame: the peak of each 1/60 s) and
// written as "dsp" speech samples "voices_<lang>/<tag>.dsp" by the
// project's ADPCM encoder. The hint panel's four pictures are drawn here.
#pragma once

#include <vector>

class eDiscWriter;

// Writes the level's scene, its hero script, its settings, the voices and
// the hint pictures.
void buildTalkLevel(eDiscWriter& disc);

// The loudness envelope of 16-bit samples at rate: the largest magnitude in
// each 1/60 s.
std::vector<unsigned short> speechEnvelope(const std::vector<short>& pcm, int rate);

// The level's disk name.
extern const char* const kTalkLevel;
