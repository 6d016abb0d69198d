// eSample: one sound effect or speech line in memory, in the ADPCM form the
// voices play, with its loop and its optional speech envelope. Samples are
// made only by createSmpl, which keeps each named sample once in the
// device's cache (eSoundDevice::samples) for the level, and loads the
// surface variants of footstep and landing samples with it.
//
// The cache holds one reference on every sample; createSmpl returns a
// sample without adding one, and sounds keep plain pointers, so samples live
// until the cache is emptied (removeSmpls, terminate).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/String.h"
#include "platform/audio/audio.h"

class eGCAdpcm;

class eSample : public eRefCounter
{
public:
    eSample(eGCAdpcm& loader, bool wantSpeech, bool noData);
    ~eSample() override;

    const audioAdpcm* getAdpcmDescriptor() const { return &adpcm; }
    const eString& getName() const { return name; }
    void setName(const eString& n) { name = n; }
    bool isLooped() const { return loopStart != loopEnd; }
    // The address of the frames.
    void duplicateSB(const unsigned char** buffer) const { *buffer = data; }

    int sampleRate;
    unsigned char* data; // owned, length bytes
    int endOffset;       // nibble offset of the last nibble
    unsigned short* speechBuffer;
    unsigned int speechCount;
    unsigned char noData;
    audioAdpcm adpcm;
    eString name; // the cache key
    int length;
    int loopStart, loopEnd;

private:
    void copyData(eGCAdpcm& loader, bool wantSpeech);
};

// The only way to obtain a sample: name is a wave name as scripts and levels
// write it ("a/b.wav"); the file read is the same path with backslashes and
// the extension "dsp". Null while sound is off.
eSample* createSmpl(const eString& name, bool wantSpeech, bool noData);
// The cached sample of a wave name, or null: no file is touched. Null while
// sound is off.
eSample* findSmpl(const eString& name);
// Whether the file createSmpl would read for the wave name is on the disc.
bool smplFileExists(const eString& name);
