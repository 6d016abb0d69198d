// eSoundDevice: the bottom of the sound system. It brings the host's audio
// library up and down, starts the two looping music voices and feeds them
// from the audio frame callback, and keeps the sample cache and the surface
// translation table. Every sound effect reaches the voices through
// eVirtualSound (VirtualSoundWii.h); samples through createSmpl
// (SampleGCN.h).
//
// The music voices play the stream output block's two buffers; the stream
// source, the music driver (musicDriverWii.h), fills the half of each buffer
// that is not playing. While the music is silenced the halves are filled
// with silence.
#pragma once

#include "engine/core/Array.h"
#include "game/sound/translationTable.h"

#include <cstdint>

class eSample;
struct audioVoice;

class eSoundDevice
{
public:
    eSoundDevice() = delete;

    // Brings the library up and clears isNoSound. Start-up calls it before
    // the options are parsed, so "-nosound" switches sound off afterwards.
    static void initialize(void* unused);
    // Releases every cached sample and takes the library down.
    static void terminate();
    // Takes the library down and up again: every voice is dropped. Called
    // when a level is freed, after removeSmpls.
    static void purgeCache();
    // Drops the cache's reference on every cached sample.
    static void removeSmpls();

    static bool isNoSound;            // sound is off: no samples, no voices
    static eArray<eSample*> samples;  // the cache; one reference each
    static eTranslationTable transTbl; // surface variants of footsteps
};

// Who fills the music voices' free halves: true when it wrote stream data.
class eStreamSource
{
public:
    virtual bool streamCallback2(void* second, void* first, unsigned int bytes) = 0;

protected:
    ~eStreamSource() = default;
};

// The two music voices and their looping buffers (two halves of 8192 bytes
// of big-endian 16-bit samples each).
struct eStreamOutput
{
    enum : unsigned int
    {
        BUFFER_BYTES = 16384,
        HALF_BYTES = 8192
    };
    alignas(32) unsigned char buffer1[BUFFER_BYTES];
    alignas(32) unsigned char buffer2[BUFFER_BYTES];
    uint32_t boundary1 = 0, boundary2 = 0; // last sample of each first half
    audioVoice* voice1 = nullptr;
    audioVoice* voice2 = nullptr;
    eStreamSource* source = nullptr;       // null: silence
    unsigned char* lastHalf = nullptr;     // first-channel half filled last
    uint8_t silence = 0;
    uint32_t fillCount = 0;
};

// The output block the library set-up starts; lives for the program.
extern eStreamOutput theStreamOutput;

// The device's state between the library's set-up and its end.
struct SoundDeviceState
{
    bool isInitialized4 = false;    // the library is up
    bool soundInitFinished = false; // the frame callback may run
    bool forceMonoOutput = false;   // mono sound mode: every effect at the centre
    float mVol = 1.0f;              // master factor of effect volumes (1.0)
    bool isSoundSystemPaused = false;
};
extern SoundDeviceState g_soundDevice;

void setSoundSystemPaused(bool paused);
bool isSoundSystemPaused();
void pauseAll();
void resumeAll();
// The music volume law: -ln(x * 22170 / 22976) / 11.437 for x > 0.0001,
// else 1.0.
float linearToLogScale(float x);
// Runs once per audio frame (registered with the library).
void callbackAudioFrame();
