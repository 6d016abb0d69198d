// The demo disc's music and script sounds. Two songs synthesised as stream
// files ("music/wii/<name>.raw": blocks of two channels of 8,192 bytes of
// big-endian 16-bit PCM at 32 kHz), which the gallery's "misc.ini" names as
// "music0" and "music1", and "empty.raw", the silent song of every level
// that names none. The script sounds: the bell's strike, a looped stereo
// rain through the scene's ambient emitter, and a greeting in two languages
// ("voices\en", "voices\de" beside the script's sound folder).
#pragma once

#include <string>

class eDiscWriter;

// The songs and the script sounds' samples.
void buildDemoMusic(eDiscWriter& disc);

// The notes of the first song: each lasts kDemoSongNoteSeconds, in turn,
// and the song loops after the last; the tests listen for them.
inline constexpr double kDemoSongNotes[4] = {330.0, 392.0, 440.0, 587.0};
constexpr double kDemoSongNoteSeconds = 0.5;
// The greeting's tone in each language, and the bell's strike.
constexpr double kDemoGreetingHzEn = 1200.0;
constexpr double kDemoGreetingHzDe = 1500.0;
constexpr double kDemoBellHz = 3000.0;
constexpr double kDemoRainHzLeft = 800.0, kDemoRainHzRight = 1000.0;
