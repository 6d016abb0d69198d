// eGCAdpcm: the reader of one "dsp" sample file, used on the stack while a
// sample is made (SampleGCN.h); writeDspFile, its writer, which the demo
// disc and the tests use to make such files from synthesised tones.
//
// A "dsp" file: N (u32, little-endian) and N 16-bit speech values (the
// envelope the speaking gadgets read), zero padding up to a multiple of 32
// bytes, a 96-byte ADPCM header (big-endian), then the 8-byte ADPCM frames.
// The file comes from the disc and is not trusted: every count and offset
// is checked against its size before anything is read, and a bad file stops
// with an error naming it.
#pragma once

#include "engine/core/String.h"
#include "platform/audio/audio.h"

#include <cstdint>
#include <vector>

class eGCAdpcm
{
public:
    enum
    {
        HEADER_BYTES = 96
    };

    eGCAdpcm() = default;
    ~eGCAdpcm();
    eGCAdpcm(const eGCAdpcm&) = delete;
    eGCAdpcm& operator=(const eGCAdpcm&) = delete;

    // Reads and checks the whole file; returns 1 (a bad file is fatal).
    int load(const eString& path);
    // The same on bytes already in memory (fuzzing, tests); false with a
    // reason instead of the fatal error. The bytes are copied.
    bool loadFromMemory(const eString& path, const unsigned char* bytes, unsigned int size, const char** why);

    int getLength() const { return length; }
    int getLoopStart() const { return loopStart; }
    int getLoopEnd() const { return loopEnd; }
    int getFreq() const { return frequency; }
    const eString& getName() const { return name; }
    const unsigned char* getAdpcmData() const { return header + HEADER_BYTES; }
    // The header's coefficients, gain, predictor/scale and history.
    audioAdpcm getAdpcmDescriptor() const;
    // A new array of the N speech values (null for none) and N.
    void createSpeechBuffer(unsigned short** values, unsigned int* count) const;
    // Gives the file buffer back.
    void freeData();

    eString name;
    unsigned char* fileBuffer = nullptr;
    unsigned int fileSize = 0;
    int length = 0;
    int loopEnd = 0;
    int loopStart = 0;
    int frequency = 0;
    const unsigned char* header = nullptr;
    unsigned short* speechValues = nullptr; // native order, inside fileBuffer
    unsigned int speechCount = 0;

private:
    bool parse(const char** why);
};

// A whole "dsp" file of count 16-bit samples at rate Hz, encoded by the
// project's ADPCM encoder; looped samples loop over all their data.
std::vector<unsigned char> writeDspFile(const int16_t* pcm, int count, int rate, bool looped,
                                        const unsigned short* speech = nullptr, unsigned int speechCount = 0);
