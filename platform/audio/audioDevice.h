// The sound device sink: the mixer's blocks played through SDL2's audio
// device at 32 kHz, stereo, signed 16-bit, and the test tone.
//
// push() copies a block into a ring of a tenth of a second; the device's
// callback (SDL's audio thread) takes from it. A full ring makes push wait
// for room, which paces the one pushing to the device's rate (and keeps the
// sound at most that tenth of a second behind the game); a device that
// takes nothing for half a second loses the block rather than hang the game.
// When the ring runs dry the device plays silence and the underrun is
// counted. SDL's audio starts only when the device is opened.
#pragma once

#include "platform/audio/audioSink.h"

#include <cstdint>
#include <string>

// Takes "-noaudio" and "-testtone"; true when arg was one.
bool audioDeviceParseOption(const char* arg);
// -noaudio: no sound device even with a window.
bool audioDeviceRefused();
bool audioTestToneWanted();
void audioSetOptions(bool noAudio, bool testTone);

// Opens the default device of SDL's audio driver (SDL_AUDIODRIVER chooses
// one); null with the reason when there is none or it will not take the
// format. The sink stays the device's until audioCloseDevice.
eAudioSink* audioOpenDevice(std::string* why);
void audioCloseDevice();

struct audioDeviceStats
{
    int rate, channels, bits;  // the format the device was opened with
    uint64_t framesPushed;     // handed to push()
    uint64_t framesPlayed;     // taken by the device from the ring
    uint64_t framesDropped;    // lost to a device that took nothing
    uint64_t underruns;        // callbacks that found the ring short
    double lastLatencyMs;      // from a push to the callback that began playing it
};
audioDeviceStats audioDeviceGetStats();

// What the device played last, for tests: copies up to maxFrames of the
// frames taken from the ring most recently (oldest first); answers how many.
int audioDeviceRecent(int16_t* frames, int maxFrames);

// The test tone: 1 kHz at -12 dBFS (peak), both channels, kAudioTestToneFrames
// frames (2 s).
constexpr int kAudioTestToneFrames = 2 * AUDIO_RATE;
constexpr double kAudioTestToneHz = 1000.0;
constexpr double kAudioTestToneDbfs = -12.0;
void audioMakeTestTone(int16_t* frames, int frameCount, int firstFrame);
// Pushes the whole tone to the sink in blocks; false when there is none.
bool audioPlayTestTone(eAudioSink* sink);
