// The console's 4-bit ADPCM sample format, decoded exactly and encoded by the
// project's own encoder.
//
// Data is a run of 8-byte frames: one header byte (coefficient pair in the
// high nibble, scale exponent in the low one), then 14 samples of 4 bits,
// high nibble first. Each sample is predicted from the two before it with
// the frame's coefficient pair (11-bit fixed point) and corrected by the
// nibble times the frame's scale. The decoder is what the voices play; the
// encoder exists so that the demo disc and the tests can make sample files
// from tones they synthesise.
#pragma once

#include <cstdint>
#include <vector>

constexpr int ADPCM_FRAME_BYTES = 8;
constexpr int ADPCM_FRAME_SAMPLES = 14;
constexpr int ADPCM_FRAME_NIBBLES = 16;

// What a decoder needs besides the frames: eight coefficient pairs and the
// state before the first sample (the first frame's header, two history
// samples).
struct adpcmInfo
{
    int16_t coefs[16] = {};
    uint16_t gain = 0;
    uint16_t predScale = 0;
    int16_t yn1 = 0, yn2 = 0;
};

// One sample from one signed nibble (-8..7) with the frame's header byte's
// coefficient pair c1, c2, the scale 1 << exponent and the two previous
// samples; the result saturates to 16 bits.
int16_t adpcmDecodeSample(int nibble, int scaleExponent, int c1, int c2, int yn1, int yn2);

// Decodes one 8-byte frame into 14 samples, updating the history.
void adpcmDecodeFrame(const uint8_t* frame, const int16_t coefs[16], int16_t& yn1, int16_t& yn2, int16_t out[14]);

// Encodes count samples into whole frames (the last one padded with
// silence). Fills info (coefficients, the first header, zero history) and
// returns the frames; the nibble count of the data is 2 + count + 2 per
// extra frame header, i.e. what adpcmNibbleCount gives.
std::vector<uint8_t> adpcmEncode(const int16_t* pcm, int count, adpcmInfo& info);

// The nibble count of count samples in frames: two header nibbles per frame.
uint32_t adpcmNibbleCount(int count);
// The nibble offset of sample i (counted from the data's start).
uint32_t adpcmNibbleOfSample(int i);
