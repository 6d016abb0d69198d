// eWavSink: writes what the mixer makes to a WAV file, 16-bit stereo at
// 32 kHz (the "-wav=FILE" option). The header's sizes are brought up to date
// after every block, so the file is whole however the run ends.
#pragma once

#include "platform/audio/audioSink.h"

#include <cstdio>
#include <string>

class eWavSink : public eAudioSink
{
public:
    ~eWavSink() override;
    // Creates (or empties) the file and writes its header; false when it
    // cannot be written (lastError says why). Only a plain file is written.
    bool open(const char* path);
    void push(const int16_t* frames, int frameCount) override;
    void close() override;
    const char* name() const override { return "wav"; }
    // Why the file could not be opened or written, or "" while it is whole.
    // A write that fails ends the file where its last whole block did.
    const char* lastError() const { return error.c_str(); }
    uint64_t framesWritten() const { return frames; }

private:
    void writeSizes();
    void fail();

    FILE* file = nullptr;
    uint64_t frames = 0;
    std::string error;
};
