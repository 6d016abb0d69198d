// eVirtualSound: the hardware voice of one playing sound (eSound). It takes
// a voice when the sound starts and gives it back when it stops, and turns
// the sound's volume, pan and pitch into the mixer's levels by the engine's
// laws: parameters reach the voice only when they change (volume beyond
// 0.001, pan and pitch on any change).
//
// At most 128 voices play effects (one channel slot each) and at most nine
// of them play one sample; a start beyond either limit does nothing.
#pragma once

#include "engine/core/Array.h"

class eSample;
class eSound;
struct audioVoice;

class eVirtualSound
{
public:
    enum
    {
        MAX_CHANNELS = 128,
        MAX_VOICES_PER_SAMPLE = 9
    };

    explicit eVirtualSound(eSound* sound);
    ~eVirtualSound();

    void play();
    void stop();
    // Volume law: v' = v x mVol; input = truncate(-900 a - 20) with
    // a = -ln(22170 v' / 25273.6) / 18 for v' > 0.0001, else 1.
    void setVolume(float v);
    void setAll(float volume, float pan, float pitch);
    void pause();
    void resume();
    bool isPlaying() const;
    int getNumPlayedSamples() const;

    static int findFreeChannel();
    static void removePlayedSound(eVirtualSound* v);
    // Start of every frame: every playing voice is dirty until its sound is
    // updated.
    static void setDirtyFlagForSounds();
    // After the frame: the sounds whose emitters did not run.
    static void updateSoundsFromPausedEmiters(float delta, float time);
    // The library went down: no voice is held any more.
    static void forgetAllVoices();

    static eArray<eVirtualSound*> playedSounds;

    unsigned char paused;
    audioVoice* voice;
    const unsigned char* sampleBuffer; // the sample's frames
    eSample* sample;
    eSound* sound;
    unsigned char acquired;
    int channel;
    float lastVolume;
    float lastPan;
    float lastPitch;
    float resumePitch;
    unsigned char dirty;
};
