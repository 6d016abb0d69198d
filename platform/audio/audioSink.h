// Where the mixer's output goes on the host: blocks of 32 kHz stereo
// interleaved signed 16-bit frames, pushed by the mixer as it makes them.
// Headless runs push to no sink at all; a WAV file and the audio device are
// the others. One sink at a time, chosen at start-up from the host options.
#pragma once

#include <cstdint>

constexpr int AUDIO_RATE = 32000;
constexpr int AUDIO_CHANNELS = 2;

class eAudioSink
{
public:
    virtual ~eAudioSink() = default;
    // frameCount frames of AUDIO_CHANNELS samples each.
    virtual void push(const int16_t* frames, int frameCount) = 0;
    // Ends the output (a WAV file gets its final sizes, a device drains).
    virtual void close() {}
    virtual const char* name() const = 0;
};

// The sink the mixer pushes to; null for none. The caller keeps ownership.
void audioSetSink(eAudioSink* sink);
eAudioSink* audioSink();
