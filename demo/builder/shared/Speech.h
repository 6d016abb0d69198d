// Spoken lines for the demo disc's voices: espeak-ng, which the build has
// installed, speaks a line into a WAV file that is read back as samples.
// espeak-ng is started directly with its arguments (no shell reads the
// text) and writes into a folder of this run's own, made afresh and removed
// after, so no other program can put its file in place of ours.
#pragma once

#include <string>
#include <vector>

// One line spoken by espeak-ng in a voice ("en", "de"): 16-bit mono
// samples at the rate it returns. Fatal when espeak-ng cannot speak it.
std::vector<short> speakLine(const char* voice, const char* text, int& rate);

// The 16-bit mono samples of a WAV file espeak-ng wrote; fatal on anything
// else.
std::vector<short> readSpokenWav(const std::string& path, int& rate);
